// FTFELD and its helpers: WIDTH on curves whose half-power points are
// known, PFAIL's texts, int4ptWeights's weights against INT4PT and the closed
// integral of a cubic, the near and far field of a symmetric three-layer
// slab against its analytic TE field, the far field of a layered sampling
// against the integrals taken one by one, and the exact lines of the
// report and of the ".nf"/".ff" blocks for small hand-worked fields.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/consts.h"
#include "common/index.h"
#include "common/quad.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/ftfeld.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;
using Point = std::pair<double, Complex>;  // position (um), field

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

constexpr double kPi = 3.141592653589793;
constexpr double kRtodeg = 57.29577950560105;  // the angle scale of the far-field code

// ----------------------------------------------------------------- WIDTH

TEST(Width, HalfMaximumCrossingsOrZero) {
  struct Case {
    const char* what;
    std::vector<double> y;  // over x = 0, 1, 2, ...
    double fwhp;
  };
  const std::vector<Case> cases = {
      // Half of 2 is reached at x = 1 and x = 3.
      {"triangle", {0, 1, 2, 1, 0}, 2.0},
      // First lobe only: crossings at 0.5 and 1.5.
      {"two lobes", {0, 4, 0, 4, 0}, 1.0},
      {"zero everywhere", {0, 0, 0, 0}, 0.0},
      {"never falls back", {0, 1, 2, 3, 4}, 0.0},
      {"constant", {3, 3, 3, 3}, 0.0},
      {"never rises after the first point", {4, 1, 0, 0}, 0.0},
      {"level start above half, then falls", {4, 4, 0, 0}, 0.0},
      {"single point", {1}, 0.0},
  };
  for (const Case& c : cases) {
    std::vector<double> x{0.0}, y{0.0};
    for (std::size_t i = 0; i < c.y.size(); ++i) {
      x.push_back(double(i));
      y.push_back(c.y[i]);
    }
    double fwhp = -1;
    WIDTH(int(c.y.size()), x, y, fwhp);
    EXPECT_DOUBLE_EQ(fwhp, c.fwhp) << c.what;
  }
}

// --------------------------------------------------------------- int4ptWeights

// Positions 1-based, as the field routines hold them.
std::vector<double> oneBased(std::vector<double> x) {
  x.insert(x.begin(), 0.0);
  return x;
}

// Positions like a layered sampling: 0.1 steps over 0..1, 0.01 steps on
// to 1.1, then 0.25 steps to 3.1.
std::vector<double> layered() {
  std::vector<double> x;
  for (int j = 0; j <= 10; ++j) x.push_back(0.1 * j);
  for (int j = 1; j <= 10; ++j) x.push_back(1.0 + 0.01 * j);
  for (int j = 1; j <= 8; ++j) x.push_back(1.1 + 0.25 * j);
  return x;
}

// The weights reproduce INT4PT on any integrand (to rounding) and, as the
// rule does, integrate a cubic exactly, on even and uneven positions, the
// fewest the rule takes and decreasing ones.
TEST(Int4ptw, WeightsGiveTheRulesIntegral) {
  const std::vector<std::pair<const char*, std::vector<double>>> grids = {
      {"even", {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
      {"four points", {-1.0, -0.7, 0.2, 0.25}},
      {"five points", {0.0, 0.3, 0.4, 0.9, 1.5}},
      {"layered", layered()},
      {"decreasing", {2.0, 1.7, 1.5, 1.0, 0.9, 0.2, 0.0}},
  };
  auto cubic = [](double x) { return 1.0 - 2.0 * x + 3.0 * x * x - 0.5 * x * x * x; };
  auto cubicInt = [](double x) { return x - x * x + x * x * x - 0.125 * x * x * x * x; };
  const std::vector<std::pair<const char*, double (*)(double, int)>> integrands = {
      {"smooth", [](double x, int) { return std::sin(3.0 * x) + x * x; }},
      {"decaying", [](double x, int) { return std::exp(-4.0 * x * x); }},
      {"jagged", [](double x, int i) { return (i % 2 ? 1.0 : -0.5) + 0.1 * x; }},
  };
  for (const auto& [name, pos] : grids) {
    const std::vector<double> X = oneBased(pos);
    const int N = int(pos.size());
    std::vector<double> W(X.size(), -1.0);
    ASSERT_EQ(int4ptWeights(X, N, W), 0) << name;
    std::vector<double> F(X.size());
    for (const auto& [what, f] : integrands) {
      double sum = 0.0, mag = 0.0;
      for (int i = 1; i <= N; ++i) {
        F[at(i)] = f(X[at(i)], i);
        sum += W[at(i)] * F[at(i)];
        mag += std::fabs(W[at(i)] * F[at(i)]);
      }
      double ANS = 0.0, ER = 0.0;
      int FAIL = 0;
      INT4PT(X, F, N, ANS, ER, FAIL);
      ASSERT_EQ(FAIL, 0);
      EXPECT_NEAR(sum, ANS, 1e-14 * mag) << name << ", " << what;
    }
    double sum = 0.0;
    for (int i = 1; i <= N; ++i) sum += W[at(i)] * cubic(X[at(i)]);
    EXPECT_NEAR(sum, cubicInt(X[at(N)]) - cubicInt(X[1]), 1e-13) << name << ", cubic";
  }
}

// int4ptWeights refuses what INT4PT refuses, with its code.
TEST(Int4ptw, RefusesThePositionsTheRuleRefuses) {
  const std::vector<std::pair<const char*, std::vector<double>>> cases = {
      {"three points", {0.0, 1.0, 2.0}},
      {"repeated point in the first block", {0.0, 1.0, 1.0, 2.0, 3.0}},
      {"repeated point further on", {0.0, 1.0, 2.0, 3.0, 4.0, 4.0}},
      {"a step and its return", {0.0, 1.0, 0.0, 2.0, 3.0}},
  };
  for (const auto& [name, pos] : cases) {
    const std::vector<double> X = oneBased(pos);
    const int N = int(pos.size());
    std::vector<double> W(X.size()), F(X.size(), 1.0);
    double ANS = 0.0, ER = 0.0;
    int FAIL = 0;
    INT4PT(X, F, N, ANS, ER, FAIL);
    EXPECT_NE(FAIL, 0) << name;
    EXPECT_EQ(int4ptWeights(X, N, W), FAIL) << name;
  }
}

// ---------------------------------------------------------------- FTFELD

class FtfeldTest : public t98::InProcessWith<State> {
 protected:
  void SetUp() override {
    InProcess::SetUp();
    st.reset();
    st.UNITS_MOD.OT = std::fopen("t.ot", "w");
    st.UNITS_MOD.NF = std::fopen("t.nf", "w");
    st.UNITS_MOD.FF = std::fopen("t.ff", "w");
    ASSERT_TRUE(st.UNITS_MOD.OT && st.UNITS_MOD.NF && st.UNITS_MOD.FF);
  }
  void TearDown() override {
    for (std::FILE** f : {&st.UNITS_MOD.OT, &st.UNITS_MOD.NF, &st.UNITS_MOD.FF})
      if (*f) std::fclose(std::exchange(*f, nullptr));
    InProcess::TearDown();
  }
  void fresh() {
    TearDown();
    SetUp();
  }
  // The sampled field, and a three-layer stack whose core spans
  // 0..core (the beam centre is then core/2).
  void sample(const std::vector<Point>& pts, double dx, double core) {
    st.FIELD_MOD.ICNT = int(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      st.FIELD_MOD.XXFT[i + 1] = pts[i].first;
      st.FIELD_MOD.FYXFT[i + 1] = pts[i].second;
    }
    st.FIELD_MOD.DX = dx;
    st.LAYCOM_MOD.LN = 3;
    st.LAYCOM_MOD.KXTL = 1;
    st.LAYCOM_MOD.TL[2] = core;
  }
  void farField(double thetax, double dtheta) {
    st.PLOT_MOD.IFFPLT = 1;
    st.FOURTR_MOD.THETAX = thetax;
    st.FOURTR_MOD.DTHETA = dtheta;
    st.FOURTR_MOD.NTHETA = int(std::lround(thetax / dtheta));
  }
  Lines lines(std::FILE* f, const char* name) {
    std::fflush(f);
    return readLines(name);
  }
};

// The TE mode of a symmetric slab: core index n1 and thickness d, cladding
// n2, at wavelength 1 um. E = cos(kappa x) in the core, cos(kappa a)
// exp(-gamma (|x| - a)) outside, x from the core centre, a = d/2.
struct Slab {
  double n1 = 3.6, n2 = 3.4, d = 0.4, k0 = 2 * kPi;
  double a = d / 2, neff = 0, kappa = 0, gamma = 0;
  Slab() {
    // Fundamental mode: kappa tan(kappa a) = gamma, by bisection on neff.
    double lo = n2, hi = n1;
    for (int i = 0; i < 200; ++i) {
      neff = (lo + hi) / 2;
      kappa = k0 * std::sqrt(n1 * n1 - neff * neff);
      gamma = k0 * std::sqrt(neff * neff - n2 * n2);
      (kappa * std::tan(kappa * a) > gamma ? lo : hi) = neff;
    }
  }
  double E(double x) const {
    return std::fabs(x) <= a ? std::cos(kappa * x)
                             : std::cos(kappa * a) * std::exp(-gamma * (std::fabs(x) - a));
  }
  // Integral of E^2 over |x| <= a + L.
  double power(double L) const {
    const double c = std::cos(kappa * a);
    return a + std::sin(2 * kappa * a) / (2 * kappa) +
           c * c * (1 - std::exp(-2 * gamma * L)) / gamma;
  }
  // Integral of E(x) exp(i q x) over |x| <= a + L (real: E is even).
  double transform(double q, double L) const {
    const double core = std::fabs(kappa - q) < 1e-12
                            ? a + std::sin(2 * kappa * a) / (2 * kappa)
                            : std::sin((kappa - q) * a) / (kappa - q) +
                                  std::sin((kappa + q) * a) / (kappa + q);
    const Complex s{-gamma, q};
    const Complex tail = std::exp(Complex{0, q * a}) * (std::exp(s * L) - 1.0) / s;
    return core + 2 * std::cos(kappa * a) * tail.real();
  }
  // Full width where E^2 falls to half its peak.
  double nearFwhp() const {
    const double xc = kPi / (4 * kappa);
    if (xc <= a) return 2 * xc;
    const double c = std::cos(kappa * a);
    return 2 * (a + std::log(2 * c * c) / (2 * gamma));
  }
};

TEST_F(FtfeldTest, SymmetricSlabNearAndFarField) {
  const Slab g;
  const double h = g.d / 20;  // sampling step, um
  const int nd = 20, nL = int(std::ceil(4 / g.gamma / h));  // claddings: 4 decay lengths
  const double L = nL * h;
  // Positions from the top of the core; every interface sampled twice, the
  // upper layer's copy carrying a wrong value the later one must replace.
  std::vector<Point> pts;
  for (int i = -nL; i <= 0; ++i) pts.push_back({i * h, g.E(i * h - g.a)});
  pts.back().second = 5.0;
  for (int i = 0; i <= nd; ++i) pts.push_back({i * h, g.E(i * h - g.a)});
  pts.back().second = 5.0;
  for (int i = nd; i <= nd + nL; ++i) pts.push_back({i * h, g.E(i * h - g.a)});
  sample(pts, h, g.d);
  st.QEFFIR_MOD.PFIELD = 2.5;
  st.LAYCOM_MOD.KO = g.k0;
  st.MATSYS_MOD.WZ = g.neff;
  farField(90.0, 1.0);

  FTFELD(st);
  const FtfeldRecord& ftfeld = st.FTFELD_MOD;
  const FieldRecord& f = st.FIELD_MOD;

  // Merged: one point per position, the later field kept.
  ASSERT_EQ(ftfeld.N, int(pts.size()) - 2);
  for (int i = 2; i <= ftfeld.N; ++i) EXPECT_GT(f.XXFT[at(i)], f.XXFT[at(i - 1)]);
  const double scale = f.FYXFT[at(nL + 1 + nd / 2)].real();  // field at the centre, E = 1
  EXPECT_NEAR(f.FYXFT[at(nL + 1)].real() / scale, g.E(-g.a), 1e-12);
  EXPECT_NEAR(f.FYXFT[at(nL + 1 + nd)].real() / scale, g.E(g.a), 1e-12);

  // Power: the field is a multiple of E, so its power is scale^2 times the
  // closed-form integral. The cubics straddle the two interfaces, where
  // (E^2)'' jumps by 2 (kappa^2 + gamma^2) E^2: an O(h^3) error there,
  // bounded by ~1.5e-4 relative and ~1e-6 in fact.
  constexpr double kKinks = 1e-5;
  EXPECT_NEAR(scale * scale * g.power(L) / 2.5, 1.0, kKinks);
  EXPECT_NEAR(f.FWHPN, g.nearFwhp(), h);

  // Far field: 181 angles, 1 and phase 0 on the axis, even in angle.
  const int NT = 90;
  ASSERT_EQ(ftfeld.NTOTAL, 2 * NT + 1);
  EXPECT_EQ(ftfeld.FFIELD[at(NT + 1)], 1.0);
  EXPECT_EQ(ftfeld.FFPHAS[at(NT + 1)], 0.0);
  for (int k = 1; k <= NT; ++k) {
    EXPECT_EQ(ftfeld.FFIELD[at(NT + 1 + k)], ftfeld.FFIELD[at(NT + 1 - k)]) << k;
    EXPECT_DOUBLE_EQ(ftfeld.THETAA[at(NT + 1 + k)], k);
    EXPECT_DOUBLE_EQ(ftfeld.THETAA[at(NT + 1 - k)], -k);
  }

  // Against |g(theta) T(KO sin theta)|^2 of the analytic field over the
  // same window, normalised to its maximum.
  const double nb = st.FOURTR_MOD.NBARFF, b = g.neff / (g.k0 * nb);
  auto ref = [&](double deg) {
    const double th = deg / kRtodeg, st = std::sin(th), ct = std::cos(th);
    const double sr = std::sqrt(nb * nb - st * st);
    const double gt = 2 * ct * (sr + b) / (ct + sr);
    const double t = gt * g.transform(g.k0 * st, L);
    return t * t;
  };
  double refMax = 0;
  for (int k = -NT; k <= NT; ++k) refMax = std::max(refMax, ref(k));
  // The sampled integral against the closed form: 1e-3 of the maximum.
  constexpr double kFarTol = 1e-3;
  for (int k = -NT; k <= NT; ++k)
    EXPECT_NEAR(ftfeld.FFIELD[at(NT + 1 + k)], ref(k) / refMax, kFarTol) << k << " deg";

  // Far-field width: the half-maximum angle of the reference by bisection;
  // linear interpolation between 1-degree samples is within one step.
  double lo = 0, hi = 90;
  for (int i = 0; i < 60; ++i) ((ref((lo + hi) / 2) > refMax / 2) ? lo : hi) = (lo + hi) / 2;
  EXPECT_NEAR(f.FWHPF, 2 * lo, 1.0);
}

// A complex field sampled like a layered stack: steps of 0.02, 0.005 and
// 0.025 um over -5..5 um, positions counted from each layer's start as
// FIELDS counts them, every interface sampled from both sides. The far
// field at 181 angles (quadrature weights, phase factors carried along
// the even runs) against the four integrals taken one by one by INT4PT
// with directly evaluated factors, and the factors of the last angle
// against direct evaluation.
TEST_F(FtfeldTest, FarFieldOfLayeredSamplingAgainstDirectIntegrals) {
  std::vector<Point> pts;
  auto layer = [&](double x1, double x2, double dx) {
    for (int j = 0; x1 + j * dx <= x2 + 1e-9; ++j) {
      const double x = x1 + j * dx;
      pts.push_back({x, std::exp(-x * x / 1.44) * std::exp(Complex{0.0, 0.3 * x}) +
                            Complex{0.05 * x, 0.0} * std::exp(-x * x)});
    }
  };
  layer(-5.0, -1.0, 0.02);
  layer(-1.0, 1.0, 0.005);
  layer(1.0, 5.0, 0.025);
  // The kernel on its own: beam centre at 0.3, off the grid; its scratch
  // lent, to read the phase factors.
  Samples near{{0.0}, {Complex{}}, int(pts.size()), 0.005};
  for (const auto& [x, e] : pts) {
    near.XXFT.push_back(x);
    near.FYXFT.push_back(e);
  }
  FtfeldSettings set;
  set.farField = true;
  set.NTHETA = 90;
  set.PZERO = 0.3;
  const double KO = 2 * kPi / 0.85;
  const Complex WZ = 3.3 * KO;
  FtfeldWork ftfeld;
  const FtfeldResult f = FTFELD(set, near, KO, WZ, nullptr, {}, &ftfeld);
  const int N = f.N, NT = 90;
  ASSERT_EQ(N, int(pts.size()) - 2);
  ASSERT_EQ(f.NTOTAL, 2 * NT + 1);
  int carried = 0;  // points whose factors came by recurrence
  for (int I = 1; I <= N; ++I) carried += ftfeld.run[at(I)];
  EXPECT_GT(carried, N * 3 / 4);

  // The reference: the integrals of the products, one INT4PT each.
  std::vector<double> S(at(N + 1)), ref(at(2 * NT + 2)), refPhase(at(2 * NT + 2));
  auto integral = [&](auto&& g) {
    for (int I = 1; I <= N; ++I) S[at(I)] = g(I);
    double ANS = 0.0, ER = 0.0;
    int FAIL = 0;
    INT4PT(ftfeld.XFT, S, N, ANS, ER, FAIL);
    EXPECT_EQ(FAIL, 0);
    return ANS;
  };
  const double nb = set.NBARFF, bt = (WZ / (KO * nb)).real();
  double THETA = 0.0, q = 0.0, refMax = 0.0;
  for (int k = 0; k <= NT; ++k) {
    if (k > 0) THETA += 1.0 / k98::RTODEG;
    q = KO * std::sin(THETA);
    const auto Fr = [&](int I) { return f.FYXFT[at(I)].real(); };
    const auto Fi = [&](int I) { return f.FYXFT[at(I)].imag(); };
    const auto c = [&](int I) { return std::cos(q * ftfeld.XFT[at(I)]); };
    const auto s = [&](int I) { return std::sin(q * ftfeld.XFT[at(I)]); };
    const double A1 = integral([&](int I) { return Fr(I) * c(I); });
    const double A2 = integral([&](int I) { return Fr(I) * s(I); });
    const double A3 = integral([&](int I) { return Fi(I) * c(I); });
    const double A4 = integral([&](int I) { return Fi(I) * s(I); });
    const double ct = std::cos(THETA), sr = std::sqrt(nb * nb - std::sin(THETA) * std::sin(THETA));
    const double g = 2 * ct * (sr + bt) / (ct + sr);
    for (const int sign : {1, -1}) {
      const double im = sign * A2 + A3, re = A1 - sign * A4;
      const std::size_t j = at(NT + 1 + sign * k);
      ref[j] = (im * im + re * re) * g * g;
      refPhase[j] = std::atan2(im, re) * k98::RTODEG;
      refMax = std::max(refMax, ref[j]);
    }
  }
  for (int j = 1; j <= 2 * NT + 1; ++j) {
    EXPECT_NEAR(f.FFIELD[at(j)], ref[at(j)] / refMax, 1e-12) << f.THETAA[at(j)] << " deg";
    if (ref[at(j)] > 1e-8 * refMax) {
      EXPECT_NEAR(f.FFPHAS[at(j)], refPhase[at(j)], 1e-8) << f.THETAA[at(j)] << " deg";
    }
  }
  // The factors of the last angle, within a few roundings of the direct ones.
  for (int I = 1; I <= N; ++I) {
    EXPECT_NEAR(ftfeld.COSKXS[at(I)], std::cos(q * ftfeld.XFT[at(I)]), 1e-14) << I;
    EXPECT_NEAR(ftfeld.SINKXS[at(I)], std::sin(q * ftfeld.XFT[at(I)]), 1e-14) << I;
  }
}

// Four samples 0, -1+i, 1-i, 0 at x = 0..3: |F|^2 = 0, 2, 2, 0 lies on the
// cubic x(3-x), whose integral is 4.5, so PFIELD 4.5 keeps the field as it
// is; the half-power points are at 0.5 and 2.5.
TEST_F(FtfeldTest, NearFieldBlockAndReportTable) {
  const std::string row0 = "  0.0000E+00\t  0.0000E+00\t  0.0000E+00\t  0.0000E+00\t  0.0000E+00";
  const Lines block = {
      "        XXFT\t       NFINT\t       PHASE\t      NFREAL\t      NFIMAG", row0,
      "  1.0000E+00\t  2.0000E+00\t  1.3500E+02\t -1.0000E+00\t  1.0000E+00",
      "  2.0000E+00\t  2.0000E+00\t -4.5000E+01\t  1.0000E+00\t -1.0000E+00",
      "  3.0000E+00\t  0.0000E+00\t  0.0000E+00\t  0.0000E+00\t  0.0000E+00"};
  const std::string rule = " " + std::string(96, '-');
  const std::string zero = "( 0.000000E+00, 0.000000E+00)   0.000000E+00";
  const Lines report = {
      "1",
      "",
      " FWHP OF THE NEAR FIELD IS  0.200000E+01 MICRONS",
      rule,
      " " + sp(5) + "X COORD." + sp(8) + "NF REAL" + sp(7) + "NF IMAG." + sp(6) +
          "NF INTENSITY" + sp(4) + "THETA" + sp(3) + "FF INTENSITY",
      "+" + sp(108) + "PHASE",
      rule,
      "    1 X=    0.000   " + zero,
      " " + sp(105) + "   0.000",
      "    2 X=    1.000   (-0.100000E+01, 0.100000E+01)   0.200000E+01",
      " " + sp(105) + " 135.000",
      "    3 X=    2.000   ( 0.100000E+01,-0.100000E+01)   0.200000E+01",
      " " + sp(105) + " -45.000",
      "    4 X=    3.000   " + zero,
      " " + sp(105) + "   0.000",
      "1"};
  for (int cricket : {0, 1}) {
    fresh();
    sample({{0, 0}, {1, {-1, 1}}, {2, {1, -1}}, {3, 0}}, 1.0, 3.0);
    st.QEFFIR_MOD.PFIELD = 4.5;
    st.FOURTR_MOD.PRINTF = 1;
    st.OUTFLAG_MOD.CRICKET = cricket;
    FTFELD(st);
    Lines want = block;
    if (cricket == 1) want.insert(want.begin(), "*");
    EXPECT_EQ(lines(st.UNITS_MOD.NF, "t.nf"), want) << "CRICKET " << cricket;
    EXPECT_EQ(lines(st.UNITS_MOD.OT, "t.ot"), report);
    EXPECT_TRUE(lines(st.UNITS_MOD.FF, "t.ff").empty());
  }
}

// A field only at the beam centre x = 2 of 0..4: every integral is the
// same number times cos(0) = 1, so with NBARFF = 1 and WZ = 0 (obliquity
// factor cos theta) the far field is exactly cos^2 theta with phase 0.
// Half of it is crossed between 40 and 60 degrees, at
// 60 - 20 (0.5 - cos^2 60)/(cos^2 40 - cos^2 60) = 45.155456, width 90.31091;
// the near field's half-power points are 1.5 and 2.5.
TEST_F(FtfeldTest, FarFieldBlockAndReportLines) {
  const Lines block = {
      "       THETA\t      FFIELD\t     FFPHASE",
      " -6.0000E+01\t  2.5000E-01\t  0.0000E+00",
      " -4.0000E+01\t  5.8682E-01\t  0.0000E+00",
      " -2.0000E+01\t  8.8302E-01\t  0.0000E+00",
      "  0.0000E+00\t  1.0000E+00\t  0.0000E+00",
      "  2.0000E+01\t  8.8302E-01\t  0.0000E+00",
      "  4.0000E+01\t  5.8682E-01\t  0.0000E+00",
      "  6.0000E+01\t  2.5000E-01\t  0.0000E+00"};
  for (int cricket : {0, 1}) {
    fresh();
    sample({{0, 0}, {1, 0}, {2, 3.0}, {3, 0}, {4, 0}}, 1.0, 4.0);
    st.LAYCOM_MOD.KO = 2 * kPi;
    st.FOURTR_MOD.NBARFF = 1.0;
    st.FOURTR_MOD.PRINTF = 1;
    farField(60.0, 20.0);
    st.OUTFLAG_MOD.CRICKET = cricket;
    FTFELD(st);
    Lines want = block;
    if (cricket == 1) want.insert(want.begin(), "*");
    EXPECT_EQ(lines(st.UNITS_MOD.FF, "t.ff"), want) << "CRICKET " << cricket;

    const Lines ot = lines(st.UNITS_MOD.OT, "t.ot");
    ASSERT_GE(ot.size(), 5u);
    EXPECT_EQ(Lines(ot.begin(), ot.begin() + 5),
              (Lines{"1", "", " FWHP OF THE NEAR FIELD IS  0.100000E+01 MICRONS", "",
                     " FWHP OF THE FAR FIELD IS 0.903109E+02  DEGREES"}));
    // The table runs on over the two angles beyond the five samples: an
    // empty near-field line, then the angle and intensity.
    EXPECT_EQ(Lines(ot.end() - 5, ot.end()),
              (Lines{"", " " + sp(65) + " 40.000   0.586824E+00", "",
                     " " + sp(65) + " 60.000   0.250000E+00", "1"}));
  }
}

TEST_F(FtfeldTest, ZeroFieldGivesZeroWidthsWithoutDividing) {
  sample({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 1.0, 5.0);
  st.LAYCOM_MOD.KO = 2 * kPi;
  farField(2.0, 1.0);
  FTFELD(st);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(st.FIELD_MOD.FYXFT[at(i)], Complex(0.0));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(st.FTFELD_MOD.FFIELD[at(i)], 0.0) << i;
  EXPECT_EQ(st.FIELD_MOD.FWHPN, 0.0);
  EXPECT_EQ(st.FIELD_MOD.FWHPF, 0.0);
  EXPECT_EQ(lines(st.UNITS_MOD.FF, "t.ff")[3], "  0.0000E+00\t  0.0000E+00\t  0.0000E+00");
}

// Three samples, intensities 1, 4, 1: half-power points at 1/3 and 5/3;
// no normalisation, no far field, the previous far-field
// width kept, and nothing in the far-field file.
TEST_F(FtfeldTest, TooFewPointsForFarField) {
  sample({{0, 1.0}, {1, 2.0}, {2, 1.0}}, 1.0, 2.0);
  farField(90.0, 1.0);
  st.FIELD_MOD.FWHPF = 7.5;
  FTFELD(st);
  EXPECT_EQ(st.FIELD_MOD.FYXFT[2], Complex(2.0));
  EXPECT_EQ(st.FIELD_MOD.FWHPF, 7.5);
  EXPECT_EQ(lines(st.UNITS_MOD.OT, "t.ot"),
            (Lines{"", " FWHP OF THE NEAR FIELD IS  0.133333E+01 MICRONS",
                   " ---NOT ENOUGH POINTS FOR FAR FIELD CALCULATION"}));
  EXPECT_TRUE(lines(st.UNITS_MOD.FF, "t.ff").empty());
}

TEST_F(FtfeldTest, PfailLeavesItsTextForTheConsoleAndReportsIt) {
  const std::vector<std::pair<int, const char*>> cases = {
      {1, " LESS THAN 4 POINTS SUPPLIED"},
      {2, " POINTS NOT IN INCREASING OR DECREASING ORDER"},
      {3, " POINTS NOT ALL DISTINCT"}};
  for (const auto& [code, text] : cases) {
    fresh();
    PFAIL(st.UNITS_MOD.OT, st.notes, code);
    EXPECT_EQ(st.notes.lines, (Lines{"", text}));
    EXPECT_EQ(lines(st.UNITS_MOD.OT, "t.ot"), (Lines{"", text}));
  }
  fresh();
  PFAIL(st.UNITS_MOD.OT, st.notes, 0);
  PFAIL(st.UNITS_MOD.OT, st.notes, 4);
  EXPECT_TRUE(st.notes.empty());
  EXPECT_EQ(output(), "");
  EXPECT_TRUE(lines(st.UNITS_MOD.OT, "t.ot").empty());
}

}  // namespace
