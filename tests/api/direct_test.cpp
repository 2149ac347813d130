// The library's solve on the stack itself, against closed forms: a slab
// cut into a thousand layers of the same index is still the slab (every
// guided mode, its index and core share), the field Mode::field gives is
// the slab's cosine and exponential tails normalised to unit power, and a
// solve leaves no file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/slab.h"
#include "luntar98/luntar98.h"

namespace {

using namespace luntar98;
using t98::Slab;
// The complete search ends on a root finder's step of 1E-8 in QZ, far
// smaller in practice; the closed forms are bisected to rounding.
constexpr double kIndex = 1e-9;
// Exact integrals against closed forms: a few units of rounding per layer.
constexpr double kExact = 1e-11;

Stack cutSlab(const Slab& s, int slices) {
  Stack st;
  st.wavelength = s.wvl;
  st.layers.push_back(Layer::index(s.n2));
  for (int i = 0; i < slices; ++i) st.layers.push_back(Layer::index(s.n1, s.d / slices));
  st.layers.push_back(Layer::index(s.n2));
  return st;
}

TEST(Direct, AThousandLayersOfOneIndexAreTheSlab) {
  const Slab s{3.6, 3.4, 10.0, 0.85, Polarisation::TE};
  int guided = 0;
  while (!std::isnan(s.neff(guided))) ++guided;
  ASSERT_GT(guided, 10);
  Options guidedOnly;
  guidedOnly.maxLoss = 0.0;
  const Point p = solve(cutSlab(s, 998), guidedOnly);
  ASSERT_EQ(p.layers.size(), 1000u);
  ASSERT_EQ(static_cast<int>(p.modes.size()), guided);
  for (const Mode& m : p.modes) {
    SCOPED_TRACE(m.label);
    EXPECT_TRUE(m.converged);
    EXPECT_NEAR(m.neff.real(), s.neff(m.order), kIndex);
    double core = 0.0, all = 0.0;
    for (std::size_t L = 0; L < m.gamma.size(); ++L) {
      all += m.gamma[L];
      if (L > 0 && L + 1 < m.gamma.size()) core += m.gamma[L];
    }
    EXPECT_NEAR(all, 1.0, kExact);
    const double ne = m.neff.real(), k = s.kappa(ne), a = s.d / 2;
    const double sgn = m.order % 2 == 0 ? 1.0 : -1.0;
    const double edge = m.order % 2 == 0 ? std::cos(k * a) : std::sin(k * a);
    const double in = a + sgn * std::sin(2 * k * a) / (2 * k);
    EXPECT_NEAR(core, in / (in + edge * edge / s.gamma(ne)), 1e-9);
  }
}

TEST(Direct, FieldIsTheSlabsNormalisedToUnitPower) {
  const Slab s{3.6, 3.4, 1.2, 0.85, Polarisation::TE};
  const Point p = solve(cutSlab(s, 3));
  ASSERT_GE(p.modes.size(), 2u);
  std::vector<double> x;
  for (double v = -1.0; v <= 2.2; v += 0.05) x.push_back(v);
  for (const Mode& m : p.modes) {
    SCOPED_TRACE(m.label);
    const std::vector<Complex> e = m.field(x);
    ASSERT_EQ(e.size(), x.size());
    const double ne = m.neff.real();
    // The sign of a mode is free: the library makes it positive at x = 0.
    const double sign = s.fieldTE(m.order, ne, 0.0) > 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(e[i].real(), sign * s.fieldTE(m.order, ne, x[i]), 1e-9) << "x " << x[i];
      EXPECT_NEAR(e[i].imag(), 0.0, 1e-12) << "x " << x[i];
    }
  }
  EXPECT_THROW(Mode{}.field(x), EvaluationError);
}

TEST(Direct, ASolveCreatesNoFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("l98direct" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "tmp");
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  const Point p = solve(cutSlab({3.6, 3.4, 1.2, 0.85, Polarisation::TE}, 5));
  fs::current_path(cwd);
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_FALSE(p.modes.empty());
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) files += e.is_directory() ? 0 : 1;
  EXPECT_EQ(files, 0);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  fs::remove_all(dir);
}

}  // namespace
