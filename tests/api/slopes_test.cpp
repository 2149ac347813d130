// A mode's derivatives (group index, dispersion, sensitivities) against
// closed forms (the slab's group index from its power shares, the surface
// plasmon's index as a function of both permittivities) and against
// differences of the program's own n_eff at shifted inputs, extrapolated
// (Richardson) so that their own error stays far below the tolerance: TE,
// TM, lossy, gain, leaky, metal, and layers of material models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/slab.h"
#include "luntar98/luntar98.h"
#include "support/run.h"

namespace {

using namespace luntar98;
using t98::Slab;
using t98::Sandbox;
using t98::example;

constexpr double kPi = std::numbers::pi;

// The mode of `options`' solve of s nearest to neff.
Complex nearest(const Stack& s, Complex neff, const Options& o) {
  const Point p = solve(s, o);
  Complex best{NAN, NAN};
  for (const Mode& m : p.modes)
    if (m.converged && !(std::abs(m.neff - neff) >= std::abs(best - neff))) best = m.neff;
  return best;
}

// d/dh and d2/dh2 of f at 0, central differences at h and h/2 extrapolated
// to an error of order h**4.
Complex slope(const std::function<Complex(double)>& f, double h) {
  const Complex d1 = (f(h) - f(-h)) / (2.0 * h), d2 = (f(h / 2) - f(-h / 2)) / h;
  return (4.0 * d2 - d1) / 3.0;
}
Complex curvature(const std::function<Complex(double)>& f, double h) {
  const Complex f0 = f(0.0);
  const Complex c1 = (f(h) - 2.0 * f0 + f(-h)) / (h * h);
  const Complex c2 = (f(h / 2) - 2.0 * f0 + f(-h / 2)) / (h * h / 4.0);
  return (4.0 * c2 - c1) / 3.0;
}

void near(Complex exact, Complex reference, double rel, const std::string& what) {
  EXPECT_LE(std::abs(exact - reference), rel * std::abs(reference) + 1e-10)
      << what << ": " << exact << " against " << reference;
}

TEST(Slopes, SlabGroupIndexIsItsPowerWeightedIndex) {
  // A lossless TE guide of constant indices: v_g = P/W, so
  // n_g n_eff = n1**2 G + n2**2 (1 - G), G the core's share of |E|**2.
  const Slab s{3.6, 3.4, 2.0, 0.98, Polarisation::TE};
  const Point p = solve(s.stack());
  ASSERT_GE(p.modes.size(), 3u);
  for (int m = 0; m < 3; ++m) {
    const double ne = s.neff(m), G = s.coreShareTE(m, ne);
    const double ng = (s.n1 * s.n1 * G + s.n2 * s.n2 * (1.0 - G)) / ne;
    ASSERT_TRUE(p.modes[m].groupIndex);
    EXPECT_NEAR(p.modes[m].groupIndex->real(), ng, 1e-11 * ng) << "TE" << m;
    EXPECT_EQ(p.modes[m].groupIndex->imag(), 0.0);
  }
}

TEST(Slopes, SurfacePlasmonFollowsItsClosedForm) {
  // One face of silver (n = 0.055, loss for kappa = 4.0 at 0.633 um) on
  // glass: n**2 = e1 e2 / (e1 + e2), so
  //   2 n dn = (e2**2 de1 + e1**2 de2) / (e1 + e2)**2,
  // e = (n + i kappa)**2 with kappa = NLOSS WVL / (2 pi) (NLOSS held).
  const double wvl = 0.633, nd = 1.5, nm = 0.055, kappa = 4.0;
  const double loss = kappa * 2.0 * kPi / wvl;
  Stack s;
  s.wavelength = wvl;
  s.polarisation = Polarisation::TM;
  s.layers = {Layer::index(nd), Layer::index(nm, 0.0, loss)};
  const Point p = solve(s);
  ASSERT_EQ(p.modes.size(), 1u);
  const Mode& m = p.modes[0];
  const Complex e1 = nd * nd, mm(nm, kappa), e2 = mm * mm;
  const Complex n = std::sqrt(e1 * e2 / (e1 + e2));
  const Complex w = (e1 + e2) * (e1 + e2);
  auto dn = [&](Complex de1, Complex de2) { return (e2 * e2 * de1 + e1 * e1 * de2) / (w * 2.0 * n); };
  near(m.neff, n, 1e-12, "n_eff");
  ASSERT_EQ(m.dneffDindex.size(), 2u);
  near(m.dneffDindex[0], dn(2.0 * nd, 0.0), 1e-10, "dn/dn1");
  near(m.dneffDindex[1], dn(0.0, 2.0 * mm), 1e-10, "dn/dn2");
  // Along the wavelength only kappa moves: de2/dWVL = 2 m i NLOSS/(2 pi).
  const Complex dndWvl = dn(0.0, 2.0 * mm * Complex(0.0, loss / (2.0 * kPi)));
  ASSERT_TRUE(m.groupIndex);
  near(*m.groupIndex, n - wvl * dndWvl, 1e-10, "n_g");
}

// One parameter of a stack that a test shifts.
struct Knob {
  std::string name;
  std::function<void(Stack&, double)> shift;
  double h;
  std::function<Complex(const Mode&)> exact;
};

struct Case {
  std::string name;
  Stack stack;
  double maxLoss;
};

Stack stackOf(double wvl, Polarisation pol, std::vector<Layer> layers) {
  Stack s;
  s.wavelength = wvl;
  s.polarisation = pol;
  s.layers = std::move(layers);
  return s;
}

// Every derivative of every mode of the case against differences of solves.
void checkAgainstDifferences(const Case& c) {
  SCOPED_TRACE(c.name);
  Options o;
  o.maxLoss = c.maxLoss;
  const Point p = solve(c.stack, o);
  ASSERT_FALSE(p.modes.empty());
  if (c.maxLoss > 0.0) {
    EXPECT_EQ(p.modes[0].kind, "leaky");
  }
  const int LM = static_cast<int>(c.stack.layers.size());
  std::vector<Knob> knobs;
  for (int L = 0; L < LM; ++L) {
    const std::string at = " of layer " + std::to_string(L + 1);
    if (L > 0 && L + 1 < LM)
      knobs.push_back({"thickness" + at, [L](Stack& s, double h) { s.layers[L].thickness += h; },
                       std::min(1e-3, 0.01 * c.stack.layers[L].thickness),
                       [L](const Mode& m) { return m.dneffDthickness[L]; }});
    if (c.stack.layers[L].matsys)
      knobs.push_back({"x" + at, [L](Stack& s, double h) { s.layers[L].x += h; }, 5e-4,
                       [L](const Mode& m) { return m.dneffDx[L]; }});
    else
      knobs.push_back({"index" + at, [L](Stack& s, double h) { s.layers[L].n += h; }, 1e-3,
                       [L](const Mode& m) { return m.dneffDindex[L]; }});
  }
  // dn/dWVL = (n - n_g) / WVL.
  knobs.push_back({"wavelength", [](Stack& s, double h) { s.wavelength += h; }, 4e-3,
                   [&](const Mode& m) { return (m.neff - *m.groupIndex) / c.stack.wavelength; }});
  for (const Mode& m : p.modes) {
    SCOPED_TRACE(m.label + " " + m.kind);
    ASSERT_TRUE(m.converged);
    ASSERT_TRUE(m.groupIndex);
    ASSERT_EQ(static_cast<int>(m.dneffDindex.size()), LM);
    for (const Knob& k : knobs) {
      auto f = [&](double h) {
        Stack s = c.stack;
        k.shift(s, h);
        return nearest(s, m.neff, o);
      };
      near(k.exact(m), slope(f, k.h), 1e-7, k.name);
    }
    // beta2 = WVL**3 n'' / (2 pi c**2): n'' from the dispersion D = -WVL n''/c.
    auto f = [&](double h) {
      Stack s = c.stack;
      s.wavelength += h;
      return nearest(s, m.neff, o);
    };
    const double wvl = c.stack.wavelength, light = 299792458.0;
    const Complex d2n = curvature(f, 5e-3);
    near(*m.dispersion, -wvl * d2n * 1e12 / light, 1e-6, "D");
    near(*m.gvd, wvl * wvl * wvl * d2n * 1e21 / (2.0 * kPi * light * light), 1e-6, "beta2");
  }
}

// In TE without loss, 2 n_eff dn_eff = sum of d(n_k**2) G_k (the
// variational form of the eigenvalue): dn_eff/dn_k = n_k G_k / n_eff for
// every layer, claddings included, with G the exact confinement factors.
TEST(Slopes, TeIndexSlopesAreTheConfinementFactors) {
  Stack s;
  s.wavelength = 0.98;
  s.layers = {Layer::index(3.17), Layer::index(3.4, 0.3), Layer::index(3.55, 0.008),
              Layer::index(3.4, 0.3), Layer::index(3.3, 1.0), Layer::index(3.2)};
  const Point p = solve(s);
  ASSERT_FALSE(p.modes.empty());
  for (const Mode& m : p.modes) {
    SCOPED_TRACE(m.label);
    for (std::size_t k = 0; k < s.layers.size(); ++k)
      near(m.dneffDindex[k], s.layers[k].n * m.gamma[k] / m.neff.real(), 1e-11,
           "layer " + std::to_string(k + 1));
  }
}

// The slab's core factor G(d, n1) in closed form, its slopes by
// differences of that form (roots re-bisected), against gammaSlopes.
TEST(Slopes, GammaSlopesOfTheSlab) {
  const Slab s0{3.6, 3.4, 0.6, 0.98, Polarisation::TE};
  const Point p = solve(s0.stack());
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m);
    auto G = [m](Slab s) { return s.coreShareTE(m, s.neff(m)); };
    auto diff = [&](auto shift, double h) {
      auto f = [&](double d) {
        Slab s = s0;
        shift(s, d);
        return Complex(G(s));
      };
      return slope(f, h).real();
    };
    const GammaSlopes g = gammaSlopes(p.modes[m], 2);
    EXPECT_NEAR(g.thickness[1], diff([](Slab& s, double d) { s.d += d; }, 1e-3), 1e-8);
    EXPECT_NEAR(g.index[1], diff([](Slab& s, double d) { s.n1 += d; }, 1e-4), 1e-8);
    EXPECT_NEAR(g.index[0] + g.index[2], diff([](Slab& s, double d) { s.n2 += d; }, 1e-4), 1e-8);
    EXPECT_EQ(g.thickness[0], 0.0);
  }
  EXPECT_THROW(gammaSlopes(p.modes[0], 4), std::invalid_argument);
}

// A lossy TM guide and a metal film's plasmon: gammaSlopes against
// differences of the factors of solves at shifted stacks.
TEST(Slopes, GammaSlopesAgreeWithDifferencesOfSolves) {
  struct C {
    std::string name;
    Stack stack;
    double maxLoss;
  };
  const std::vector<C> cases = {
      {"lossy TM", stackOf(0.98, Polarisation::TM,
                           {Layer::index(3.2, 0.0, 0.5), Layer::index(3.5, 0.3, -0.2),
                            Layer::index(3.45, 0.6, 0.1), Layer::index(3.3)}),
       0.0},
      {"silver film, TM", stackOf(0.8, Polarisation::TM,
                                  {Layer::index(1.5), Layer::index(0.04, 0.03, 5.1 * 2.0 * kPi / 0.8),
                                   Layer::index(1.5)}),
       0.0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.maxLoss = c.maxLoss;
    const Point p = solve(c.stack, o);
    const Mode& m = p.modes[0];
    const int LM = static_cast<int>(c.stack.layers.size());
    for (int layer = 1; layer <= LM; ++layer) {
      const GammaSlopes g = gammaSlopes(m, layer);
      for (int k = 1; k < LM - 1; ++k) {
        auto f = [&](double h) {
          Stack s = c.stack;
          s.layers[k].thickness += h;
          const Point shifted = solve(s, o);
          const Mode* best = &shifted.modes.at(0);
          for (const Mode& q : shifted.modes)
            if (std::abs(q.neff - m.neff) < std::abs(best->neff - m.neff)) best = &q;
          return Complex(best->gamma[layer - 1]);
        };
        near(g.thickness[k], slope(f, std::min(1e-3, 0.01 * c.stack.layers[k].thickness)), 1e-7,
             "G" + std::to_string(layer) + "/thickness " + std::to_string(k + 1));
      }
    }
  }
}

TEST(Slopes, AgreeWithDifferencesOfSolves) {
  const auto TE = Polarisation::TE, TM = Polarisation::TM;
  const std::vector<Case> cases = {
      {"four layers, TE",
       stackOf(1.3, TE, {Layer::index(3.17), Layer::index(3.4, 0.4), Layer::index(3.3, 0.8),
                         Layer::index(3.17)}),
       0.0},
      {"lossy and gain layers, TM",
       stackOf(0.98, TM, {Layer::index(3.2, 0.0, 0.5), Layer::index(3.5, 0.3, -0.2),
                          Layer::index(3.45, 0.6, 0.1), Layer::index(3.3)}),
       0.0},
      {"laser on its substrate: leaky",
       stackOf(0.98, TE, {Layer::index(3.2), Layer::index(3.37, 0.8), Layer::index(3.5, 0.2),
                          Layer::index(3.37, 0.6), Layer::index(3.52)}),
       1000.0},
      {"silver film, TM plasmons",
       stackOf(0.8, TM, {Layer::index(1.5), Layer::index(0.04, 0.03, 5.1 * 2.0 * kPi / 0.8),
                         Layer::index(1.5)}),
       0.0},
      {"AlGaAs guide of material models",
       stackOf(0.98, TE, {Layer::model(0.0, 0.3, 0.0), Layer::model(0.0, 0.1, 0.0, 0.3),
                          Layer::model(0.2, 0.3, 0.0, 0.1), Layer::model(0.0, 0.35, 0.0)}),
       0.0},
      {"broadened AlGaAs model, TM",
       stackOf(0.9, TM, {Layer::model(0.1, 0.4, 0.0), Layer::model(0.1, 0.15, 0.0, 0.5),
                         Layer::model(0.1, 0.4, 0.0)}),
       0.0},
  };
  for (const Case& c : cases) checkAgainstDifferences(c);
}

// OUTPUT GROUPO=1 adds a line per converged mode to the report, after the
// search's, and the NG, BETA2 and D columns to the table; nothing else of
// the specified files moves. The report page shows the group index. GRADO=1 adds each layer's sensitivities to
// the JSON. The deck's group index is the library's for the same stack.
TEST(Slopes, DeckAsksForThemWithGroupoAndGrado) {
  Sandbox sb;
  sb.write("ingaasp.l98", example("ingaasp.l98"));
  ASSERT_EQ(sb.runArgs({"-q", "-o", "plain", "ingaasp.l98"}).status, 0);
  ASSERT_EQ(sb.runArgs({"-q", "--set", "OUTPUT.GROUPO=1", "--set", "OUTPUT.GRADO=1", "-o", "asked",
                        "ingaasp.l98"})
                .status,
            0);
  std::string without;
  std::vector<std::string> lines;
  for (const std::string& line : t98::splitLines(sb.read("asked.ot"))) {
    if (line.rfind(" MODE", 0) == 0 && line.find("GROUP INDEX NG=") != std::string::npos)
      lines.push_back(line);
    else
      without += line + "\n";
  }
  EXPECT_EQ(without, sb.read("plain.ot"));
  const auto json = nlohmann::json::parse(sb.read("asked.json"));
  const auto& modes = json["points"][0]["modes"];
  const luntar98::Point p = luntar98::solve(luntar98::Stack::fromDeck((sb.dir / "ingaasp.l98").string()));
  ASSERT_EQ(lines.size(), p.modes.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double ng = modes[i]["group_index"]["re"].get<double>();
    // The deck's root is the root finder's (unpolished): 1e-11 or so.
    EXPECT_NEAR(ng, p.modes[i].groupIndex->real(), 1e-9);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%10.6f", ng);
    EXPECT_NE(lines[i].find(printed), std::string::npos) << lines[i];
    const auto& dt = modes[i]["dneff_dthickness"];
    ASSERT_EQ(dt.size(), json["points"][0]["layers"].size());
    EXPECT_EQ(dt[0]["re"].get<double>(), 0.0);  // a cladding has no thickness
    for (std::size_t L = 0; L < dt.size(); ++L)
      EXPECT_NEAR(dt[L]["re"].get<double>(), p.modes[i].dneffDthickness[L].real(), 1e-9);
  }
  // The report page's modes table has the group index too.
  const std::string page = sb.read("asked.html");
  EXPECT_NE(page.find("<th>n<sub>g</sub></th>"), std::string::npos);
  char first[24];
  std::snprintf(first, sizeof first, "<td>%.6f</td>", p.modes[0].groupIndex->real());
  EXPECT_NE(page.find(first), std::string::npos) << first;
  const auto db = t98::splitLines(sb.read("asked.db"));
  ASSERT_GE(db.size(), 2u);
  EXPECT_NE(db[0].find("NG"), std::string::npos);
  EXPECT_NE(db[0].find("BETA2"), std::string::npos);
  EXPECT_EQ(t98::splitLines(sb.read("plain.db"))[0].find("BETA2"), std::string::npos);
}

}  // namespace
