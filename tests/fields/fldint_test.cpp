// Confinement factors: TROMB on integrals known by hand and its stopping
// rule; FLDINT on a symmetric three-layer TE guide against the closed-form
// field (cos in the core, exponential tails) and its closed-form factors;
// the layer selection by GAMCALC/LAYOUT, untreated modes, GAMMA, the
// complex factors, the guards (zero field, LAYER outside the table, more
// than 30 layers) and the report lines.
#include "fields/fldint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "common/index.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/fields.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;

// ------------------------------------------------------------ TROMB

int gCalls = 0;  // integrand evaluations of the current TROMB call

struct TrombCase {
  const char* name;
  Integrand f;
  double a, b, eps;
  double val;     // expected VAL
  int halvings;   // expected halvings; 2**halvings + 1 evaluations
};

// T(N+1) of x**2 on [0, 1] is 1/3 + 1/(6*4**N) (trapezoid error h**2/6);
// the halving change relative to T(N+1) is 1/(2*4**N*T(N+1)): 1.46E-3 at
// N = 5, 3.66E-4 at N = 6, so GAMEPS = 1E-3 stops at N = 6.
double square(double x) { return ++gCalls, x * x; }
double linear(double x) { return ++gCalls, x; }
double zero(double) { return ++gCalls, 0.0; }
// Equal at 0, 1/2 and 1: two levels agree at once, far from the integral 0.
double cos4pi(double x) { return ++gCalls, std::cos(4.0 * std::numbers::pi * x); }
double notANumber(double) { return ++gCalls, std::nan(""); }

TEST(Tromb, HalvingsAndValues) {
  const double t6 = 1.0 / 3.0 + 1.0 / (6.0 * 4096.0);
  const double t14 = 1.0 / 3.0 + 1.0 / (6.0 * std::pow(4.0, 14));
  const TrombCase cases[] = {
      {"linear is exact at once", linear, 0.0, 1.0, 1e-3, 0.5, 1},
      {"square stops at N=6", square, 0.0, 1.0, 1e-3, t6, 6},
      {"reversed limits", square, 1.0, 0.0, 1e-3, -t6, 6},
      {"zero integrand stops at once", zero, 0.0, 1.0, 1e-3, 0.0, 1},
      {"empty interval", square, 2.0, 2.0, 1e-3, 0.0, 1},
      {"stops on agreement, not on accuracy", cos4pi, 0.0, 1.0, 1e-3, 1.0, 1},
      {"GAMEPS 0 runs to the cap", square, 0.0, 1.0, 0.0, t14, 14},
      {"negative GAMEPS runs to the cap", square, 0.0, 1.0, -1.0, t14, 14},
  };
  for (const TrombCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCalls = 0;
    double val = -7.0;
    int n = -1;
    TROMB(c.a, c.b, c.f, val, c.eps, &n);
    EXPECT_NEAR(val, c.val, 1e-15);
    EXPECT_EQ(n, c.halvings);
    EXPECT_EQ(gCalls, (1 << c.halvings) + 1);
  }
  // An integrand that never settles ends at the cap too.
  gCalls = 0;
  double val = 0.0;
  int n = 0;
  TROMB(0.0, 1.0, notANumber, val, 1e-3, &n);
  EXPECT_EQ(n, 14);
  EXPECT_TRUE(std::isnan(val));
}

TEST(Tromb, SmoothIntegralWithinItsStoppingChange) {
  // e**x on [0, 1]: the change at the stop is below GAMEPS, and the error
  // of a trapezoid sum is a third of the last change.
  double val = 0.0;
  int n = 0;
  auto exp = [](double x) { return std::exp(x); };
  TROMB(0.0, 1.0, exp, val, 1e-6, &n);
  const double exact = std::numbers::e - 1.0;
  EXPECT_LT(std::fabs(val - exact) / exact, 1e-6 / 3.0 * 1.1);
  EXPECT_GT(n, 1);
}

// ------------------------------------------------------------ FLDINT

class Fldint : public t98::InProcessWith<State> {
 protected:
  std::FILE* ot = nullptr;

  void SetUp() override {
    t98::InProcess::SetUp();
    INITIALV(st);
  }
  void TearDown() override {
    if (ot) std::fclose(ot);
    t98::InProcess::TearDown();
  }
  // A stack of uniform index: thicknesses of the finite layers 2..LN-1.
  void stack(double n, const std::vector<double>& tl) {
    auto& c = st.LAYCOM_MOD;
    c.LN = static_cast<int>(tl.size()) + 2;
    for (int L = 1; L <= c.LN; ++L) st.QEFFIR_MOD.NREAL[at(L)] = n;
    for (std::size_t i = 0; i < tl.size(); ++i) c.TL[i + 2] = tl[i];
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
  }
  // Field FY = FYM at every interface, FZ = 0, for mode M. With QZ equal
  // to the uniform index squared the transverse wave number is 0, so FY is
  // that constant everywhere; F1 = F2 = DELW make each cladding reach 1 um.
  void constantField(int M, Complex fy, double n) {
    st.MODSET_MOD.QZM[at(M)] = Complex{n * n, 0.0};
    st.MODSET_MOD.KM[at(M)] = 7;
    for (int L = 1; L <= st.LAYCOM_MOD.LN - 1; ++L) {
      st.FIELD_MOD.FYM[at(M)][at(L)] = fy;
      st.FIELD_MOD.FZM[at(M)][at(L)] = Complex{};
    }
    st.CFINT_MOD.F1 = st.CFINT_MOD.F2 = 0.0001;
  }
  void openReport() {
    ot = std::fopen("fldint.ot", "w");
    st.UNITS_MOD.OT = ot;
    st.FILEFLAG_MOD.MODOUT = 1;
  }
  Lines report() {
    std::fclose(ot);
    ot = nullptr;
    st.UNITS_MOD.OT = nullptr;
    return readLines("fldint.ot");
  }
};

// The report header with the default GAMEPS (0.001 in single precision).
Lines header() {
  return {"", "", "", "", "", "     OUTPUT OF SUBROUTINE FLDINT:", "", "",
          "     GAMMA EPSILON=  0.1000E-02", ""};
}
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The closed form of the even TE mode of a symmetric slab: core index n2,
// cladding n1, thickness d, free-space wave number k0. u = kappa*d/2 solves
// u*tan(u) = sqrt(V**2 - u**2), V = k0*d/2*sqrt(n2**2 - n1**2).
struct Slab {
  double n1, n2, d, wvl;
  double k0 = 0, kappa = 0, gamma = 0, qz = 0;

  void solve() {
    k0 = 2.0 * std::numbers::pi / wvl;
    const double V = k0 * d / 2.0 * std::sqrt(n2 * n2 - n1 * n1);
    double lo = 0.0, hi = std::min(V, std::numbers::pi / 2.0) * (1.0 - 1e-15);
    for (int i = 0; i < 200; ++i) {
      const double u = 0.5 * (lo + hi);
      (u * std::tan(u) < std::sqrt(V * V - u * u) ? lo : hi) = u;
    }
    const double u = 0.5 * (lo + hi);
    kappa = 2.0 * u / d;
    gamma = std::sqrt(V * V - u * u) * 2.0 / d;
    qz = n2 * n2 - (kappa / k0) * (kappa / k0);
  }
  // FY = cos(kappa*(x - d/2)) in the core, cos(u)*exp(-gamma*dist) outside.
  double fy(double x) const {
    if (x < 0.0) return std::cos(kappa * d / 2.0) * std::exp(gamma * x);
    if (x > d) return std::cos(kappa * d / 2.0) * std::exp(-gamma * (x - d));
    return std::cos(kappa * (x - d / 2.0));
  }
  // Integrals of FY**2: the core and one cladding (to infinity).
  double core() const { return d / 2.0 + std::sin(kappa * d) / (2.0 * kappa); }
  double clad() const { return std::pow(std::cos(kappa * d / 2.0), 2) / (2.0 * gamma); }
};

// TE with PM = KF = 1: FZ = -i/KO * dFY/dx.
void slabInterfaces(State& st, const Slab& s) {
  const double c = std::cos(s.kappa * s.d / 2.0);
  const double z = s.kappa * std::sin(s.kappa * s.d / 2.0) / s.k0;
  st.FIELD_MOD.FYM[1][1] = st.FIELD_MOD.FYM[1][2] = Complex{c, 0.0};
  st.FIELD_MOD.FZM[1][1] = Complex{0.0, -z};
  st.FIELD_MOD.FZM[1][2] = Complex{0.0, z};
}

TEST_F(Fldint, SymmetricSlabAgainstClosedForm) {
  const Slab guides[] = {{3.4, 3.6, 0.2, 0.85}, {3.2, 3.5, 0.6, 1.3}, {1.45, 1.5, 4.0, 1.55}};
  for (Slab s : guides) {
    SCOPED_TRACE(testing::Message() << "core " << s.d << " um at " << s.wvl << " um");
    s.solve();
    INITIALV(st);
    st.LAYCOM_MOD.WVL = s.wvl;
    st.LAYCOM_MOD.LN = 3;
    st.QEFFIR_MOD.NREAL[1] = st.QEFFIR_MOD.NREAL[3] = s.n1;
    st.QEFFIR_MOD.NREAL[2] = s.n2;
    st.LAYCOM_MOD.TL[2] = s.d;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    st.MODSET_MOD.QZM[1] = Complex{s.qz, 0.0};
    st.MODSET_MOD.KM[1] = 7;
    slabInterfaces(st, s);
    st.GAMSEL_MOD.GAMCALC = 1;
    st.GAMSEL_MOD.COMPGAM = 1;
    FLDINT(st);

    // The field rebuilt from the interfaces is the closed-form field, up
    // to the root's precision amplified by the growing wave in the tails.
    const ModeFieldAt field{st.STRUCT_MOD, st.BDYCON_MOD, st.MATSYS_MOD, st.FIELD_MOD.FYM[1],
                            st.FIELD_MOD.FZM[1]};
    for (double x : {-3.0 / s.gamma, -0.5 / s.gamma, 0.0, 0.3 * s.d, s.d, s.d + 2.0 / s.gamma})
      EXPECT_NEAR(AFY2(field, x), s.fy(x) * s.fy(x), 1e-9) << "x = " << x;

    const auto& r = st.FLDINT_MOD.RATIO;
    const double total = s.core() + 2.0 * s.clad();
    // 3E-3: TROMB stops when two halvings agree within GAMEPS = 1E-3.
    EXPECT_NEAR(r[2] / (s.core() / total), 1.0, 3e-3);
    EXPECT_NEAR(r[1] / (s.clad() / total), 1.0, 3e-3);
    // Mirror-image integrals of a mirror-image field: equal up to rounding.
    EXPECT_NEAR(r[1] / r[3], 1.0, 1e-9);
    // The four integrals each stop within GAMEPS of their last halving,
    // about GAMEPS/3 from their limits, and the layers exactly tile E1..E2.
    EXPECT_NEAR(r[1] + r[2] + r[3], 1.0, 1e-3);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(st.FIELD_MOD.RA[1][at(k)], r[at(k)]);
      // A real field: FY**2 = |FY|**2, so the complex factor is the real one.
      EXPECT_NEAR(st.FLDINT_MOD.CPXRAT[at(k)].real(), r[at(k)], 1e-12);
      EXPECT_NEAR(st.FLDINT_MOD.CPXRAT[at(k)].imag(), 0.0, 1e-12);
      EXPECT_EQ(st.FLDINT_MOD.MYCPXRAT[at(k)], st.FLDINT_MOD.CPXRAT[at(k)]);
    }
    EXPECT_EQ(st.QEFFIR_MOD.GAMMA[1], r[2]);  // LAYER = 2 by default
    // F1 = F2 = 6 decay lengths of the field amplitude beyond the interfaces.
    EXPECT_NEAR(st.FLDINT_MOD.E1, -6.0 / (s.gamma + 0.0001), 1e-9);
    EXPECT_NEAR(st.FLDINT_MOD.E2, s.d + 6.0 / (s.gamma + 0.0001), 1e-9);
  }
}

TEST_F(Fldint, SlabThroughSearchAndFields) {
  // The same comparison on the interface fields FIELDS leaves after the
  // mode search: their scale is arbitrary, the ratios are not.
  Slab s{3.4, 3.6, 0.2, 0.85};
  s.solve();
  st.LAYCOM_MOD.WVL = s.wvl;
  st.LAYCOM_MOD.LN = 3;
  st.QEFFIR_MOD.NREAL[1] = st.QEFFIR_MOD.NREAL[3] = s.n1;
  st.QEFFIR_MOD.NREAL[2] = s.n2;
  st.LAYCOM_MOD.TL[2] = s.d;
  st.MODSET_MOD.QZM[1] = Complex{12.0, 0.0};
  st.GAMSEL_MOD.GAMCALC = 1;
  ASSERT_EQ(PUTSIN(st), Outcome::Go);
  ASSERT_EQ(SEARCH(st), Outcome::Go);
  ASSERT_GE(st.MODSET_MOD.KM[1], 5);
  ASSERT_NEAR(st.MODSET_MOD.QZM[1].real(), s.qz, 1e-6);
  FIELDS(st);
  FLDINT(st);
  const auto& r = st.FLDINT_MOD.RATIO;
  const double total = s.core() + 2.0 * s.clad();
  EXPECT_NEAR(r[2] / (s.core() / total), 1.0, 3e-3);
  EXPECT_NEAR(r[1] / r[3], 1.0, 1e-6);  // the root's precision breaks the mirror
  EXPECT_NEAR(r[1] + r[2] + r[3], 1.0, 1e-3);
  EXPECT_EQ(st.QEFFIR_MOD.GAMMA[1], r[2]);
}

struct Selection {
  const char* name;
  int gamcalc;
  std::vector<int> layout;
  int layer;                 // LAYER
  std::vector<double> ra;    // RA(1, 1..4) after the call; -1 untreated
  double gamma;              // GAMMA(1); 0.9 is the RATIO left from before
};

TEST_F(Fldint, LayerSelectionAndGamma) {
  // Constant field over layers 1..4 = [-1,0], [0,1], [1,3], [3,4]: 1/5, 1/5, 2/5, 1/5.
  const Selection cases[] = {
      {"every layer", 1, {}, 2, {0.2, 0.2, 0.4, 0.2}, 0.2},
      {"listed inner layers", 0, {2, 3}, 3, {-1, 0.2, 0.4, -1}, 0.4},
      {"only the top layer", 0, {1}, 1, {0.2, -1, -1, -1}, 0.2},
      {"only the last layer", 0, {4}, 4, {-1, -1, -1, 0.2}, 0.2},
      {"every layer listed", 0, {1, 2, 3, 4}, 3, {0.2, 0.2, 0.4, 0.2}, 0.4},
      {"nothing listed", 0, {}, 2, {-1, -1, -1, -1}, 0.9},
      {"LAYER not treated keeps its old ratio", 0, {2}, 3, {-1, 0.2, -1, -1}, 0.9},
      {"negative GAMALL: both claddings and the list", -1, {3}, 1, {0.2, -1, 0.4, 0.2}, 0.2},
      {"LAYER 0 is outside the table", 1, {}, 0, {0.2, 0.2, 0.4, 0.2}, 0.0},
      {"LAYER 101 is outside the table", 1, {}, 101, {0.2, 0.2, 0.4, 0.2}, 0.0},
  };
  for (const Selection& c : cases) {
    SCOPED_TRACE(c.name);
    INITIALV(st);
    stack(3.5, {1.0, 2.0});
    constantField(1, {1.0, 0.0}, 3.5);
    st.GAMSEL_MOD.GAMCALC = c.gamcalc;
    st.LOOP_MOD.LAYCNT = static_cast<int>(c.layout.size());
    for (std::size_t i = 0; i < c.layout.size(); ++i) st.LOOP_MOD.LAYOUT[i + 1] = c.layout[i];
    st.CFINT_MOD.LAYER = c.layer;
    std::fill(st.FLDINT_MOD.RATIO.begin(), st.FLDINT_MOD.RATIO.end(), 0.9);
    for (int k = 1; k <= 4; ++k) st.FIELD_MOD.RA[1][at(k)] = -1.0;
    FLDINT(st);
    for (int k = 1; k <= 4; ++k)
      EXPECT_DOUBLE_EQ(st.FIELD_MOD.RA[1][at(k)], c.ra[at(k - 1)]) << "layer " << k;
    EXPECT_DOUBLE_EQ(st.QEFFIR_MOD.GAMMA[1], c.gamma);
  }
}

TEST_F(Fldint, PoorModeKeepsOldValuesAndKernelEndsOnLastMode) {
  stack(3.5, {1.0, 2.0});
  st.MODSET_MOD.NM = 2;
  constantField(1, {1.0, 0.0}, 3.5);
  st.MODSET_MOD.QZM[2] = Complex{12.0, 0.001};
  st.MODSET_MOD.KM[2] = 4;
  st.GAMSEL_MOD.GAMCALC = 1;
  for (int k = 1; k <= 4; ++k) st.FIELD_MOD.RA[2][at(k)] = -1.0;
  st.QEFFIR_MOD.GAMMA[2] = -2.0;
  FLDINT(st);
  EXPECT_DOUBLE_EQ(st.QEFFIR_MOD.GAMMA[1], 0.2);
  EXPECT_EQ(st.QEFFIR_MOD.GAMMA[2], -2.0);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(st.FIELD_MOD.RA[2][at(k)], -1.0);
  // The results table reads RA(MM, k), WZ and QZS: all of mode NM.
  EXPECT_EQ(st.FLDINT_MOD.MM, 2);
  EXPECT_EQ(st.MATSYS_MOD.QZS, st.MODSET_MOD.QZM[2]);
}

TEST_F(Fldint, ComplexFactorsBeyondThirtyLayers) {
  // 35 layers of 1 um (the claddings reach 1 um): every factor is 1/35;
  // the results-table copy stops at layer 30.
  stack(3.5, std::vector<double>(33, 1.0));
  constantField(1, {0.6, 0.8}, 3.5);  // FY**2 = -0.28 + 0.96i everywhere
  st.GAMSEL_MOD.GAMCALC = 1;
  st.GAMSEL_MOD.COMPGAM = 1;
  st.FLDINT_MOD.MYCPXRAT.fill(Complex{-1.0, -1.0});
  FLDINT(st);
  for (int k : {1, 2, 30, 34, 35}) {
    EXPECT_NEAR(st.FLDINT_MOD.RATIO[at(k)], 1.0 / 35.0, 1e-15) << k;
    EXPECT_NEAR(std::abs(st.FLDINT_MOD.CPXRAT[at(k)] - 1.0 / 35.0), 0.0, 1e-14) << k;
  }
  EXPECT_EQ(st.FLDINT_MOD.MYCPXRAT[1], st.FLDINT_MOD.CPXRAT[1]);
  EXPECT_EQ(st.FLDINT_MOD.MYCPXRAT[30], st.FLDINT_MOD.CPXRAT[30]);
}

TEST_F(Fldint, ReportLines) {
  stack(3.5, {1.0, 2.0});
  constantField(1, {1.0, 0.0}, 3.5);
  st.GAMSEL_MOD.GAMCALC = 1;
  openReport();
  FLDINT(st);
  const Lines every = header() + Lines{
                                     "  MODE  1:  LAYER= 1           GAMMA= 0.200000E+00",
                                     "  MODE  1:  LAYER= 2           GAMMA= 0.200000E+00",
                                     "  MODE  1:  LAYER= 3           GAMMA= 0.400000E+00",
                                     "  MODE  1:  LAYER= 4           GAMMA= 0.200000E+00",
                                 };
  EXPECT_EQ(report(), every);

  st.GAMSEL_MOD.GAMCALC = 0;
  st.GAMSEL_MOD.COMPGAM = 1;
  st.LOOP_MOD.LAYCNT = 1;
  st.LOOP_MOD.LAYOUT[1] = 3;
  openReport();
  FLDINT(st);
  const std::string pad23(23, ' ');
  const Lines complexForm =
      header() + Lines{
                     "  MODE  1:  LAYER= 3" + std::string(31, ' ') + "GAMMA= 0.400000E+00",
                     pad23 + "CMPLX GAM=( 0.400000E+00    0.000000E+00)",
                 };
  EXPECT_EQ(report(), complexForm);

  // Nothing with LXYOPT > 0 or MODOUT = 0, the factors all the same.
  for (int lxy : {1, 0}) {
    openReport();
    st.QEFFIR_MOD.LXYOPT = lxy;
    st.FILEFLAG_MOD.MODOUT = lxy ? 1 : 0;
    st.FLDINT_MOD.RATIO[3] = 0.0;
    FLDINT(st);
    EXPECT_TRUE(report().empty());
    EXPECT_DOUBLE_EQ(st.FLDINT_MOD.RATIO[3], 0.4);
  }
}

TEST_F(Fldint, ZeroFieldGivesZeroFactorsAndANote) {
  stack(3.5, {1.0, 2.0});
  constantField(1, {0.0, 0.0}, 3.5);  // e.g. a mode FIELDS did not solve
  st.GAMSEL_MOD.GAMCALC = 0;
  st.GAMSEL_MOD.COMPGAM = 1;
  st.LOOP_MOD.LAYCNT = 1;
  st.LOOP_MOD.LAYOUT[1] = 2;
  st.QEFFIR_MOD.GAMMA[1] = 0.5;
  st.FLDINT_MOD.CPXRAT[2] = st.FLDINT_MOD.MYCPXRAT[2] = Complex{0.5, 0.5};
  openReport();
  FLDINT(st);
  const Lines noted =
      header() + Lines{
                     "  MODE  1:  DENOM= 0 (FIELD IS ZERO), CONFINEMENT FACTORS SET TO 0.",
                     "  MODE  1:  DENRL= DENIM= 0, COMPLEX CONFINEMENT FACTORS SET TO 0.",
                     "  MODE  1:  LAYER= 2" + std::string(31, ' ') + "GAMMA= 0.000000E+00",
                     std::string(23, ' ') + "CMPLX GAM=( 0.000000E+00    0.000000E+00)",
                 };
  EXPECT_EQ(report(), noted);
  EXPECT_EQ(st.FLDINT_MOD.RATIO[2], 0.0);
  EXPECT_EQ(st.FLDINT_MOD.CPXRAT[2], Complex{});
  EXPECT_EQ(st.FLDINT_MOD.MYCPXRAT[2], Complex{});
  EXPECT_EQ(st.QEFFIR_MOD.GAMMA[1], 0.0);
  EXPECT_EQ(st.FIELD_MOD.RA[1][2], 0.0);
}

}  // namespace
