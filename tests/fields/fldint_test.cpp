// Confinement factors: the closed-form integrals of a layer and a cladding
// against quadrature of the field written here; FLDINT on symmetric
// three-layer guides in TE and TM against the closed-form field (cos in the
// core, exponential tails) and its closed-form power shares, through the
// search and FIELDS, and smooth across a fine sweep; the layer selection by
// GAMCALC/LAYOUT, untreated modes, GAMMA, the complex factors, the guards
// (zero field, LAYER outside the table, more than 30 layers) and the report
// lines.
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
#include "fields/profile.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;
constexpr Complex kI{0.0, 1.0};

// ------------------------------------------------------------ closed forms

// The integrals of |f|**2 and f**2 over [0, d] by the composite Simpson
// rule on n intervals.
FieldIntegral simpson(auto f, double d, int n) {
  FieldIntegral sum;
  const double h = d / n;
  for (int i = 0; i <= n; ++i) {
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
    const Complex v = f(i * h);
    sum.power += w * std::norm(v);
    sum.square += w * v * v;
  }
  sum.power *= h / 3.0;
  sum.square *= h / 3.0;
  return sum;
}

struct Stretch {
  const char* name;
  Complex wx, yn, fy, fz;
  double d;  // um
};

TEST(LayerIntegral, ClosedFormsAgainstQuadrature) {
  const double KO = 2.0 * std::numbers::pi / 0.98;
  const Complex KC{1.0, 0.0};
  // |q| d = KO |wx| d: at most 1 is the thin form, above it the thick one.
  const Stretch cases[] = {
      {"cut-off, q = 0", {0.0, 0.0}, 1.0, {1.0, 0.2}, {0.1, -0.3}, 0.5},
      {"thin, oscillating", {0.2, 0.0}, 1.0, {1.0, 0.2}, {0.1, -0.3}, 0.1},
      {"thin, lossy", {0.3, 0.05}, 1.0, {0.4, -0.7}, {-0.2, 0.5}, 0.4},
      {"thin, evanescent", {0.0, 0.25}, 1.0, {1.0, 0.0}, {0.0, 0.2}, 0.3},
      {"thin, TM admittance", {0.2, 0.01}, 1.0 / Complex(12.25, -0.1), {1.0, 0.0}, {0.0, 0.01}, 0.5},
      {"thick, oscillating", {1.0, 0.0}, 1.0, {1.0, 0.2}, {0.1, -0.3}, 2.0},
      {"thick, evanescent: e**15 in amplitude", {0.05, 0.8}, 1.0, {1.0, 0.0}, {0.0, 0.8}, 3.0},
      {"thick, growing and lossy", {0.9, -0.1}, 1.0, {0.3, 0.3}, {1.0, 0.0}, 1.5},
      {"thick, metal in TM", {0.02, 1.1}, 1.0 / Complex(-40.0, 2.0), {1.0, 0.0}, {0.0, -0.03}, 0.4},
  };
  for (const Stretch& c : cases) {
    SCOPED_TRACE(c.name);
    const Complex q = KO * KC * c.wx;
    const Complex cc = kI * c.fz * KO * KC / c.yn;
    const auto f = [&](double s) {
      return c.fy * std::cos(q * s) + (q == Complex{} ? cc * s : cc * std::sin(q * s) / q);
    };
    const FieldIntegral ref = simpson(f, c.d, 200000);
    const FieldIntegral got = layerIntegral(KO, KC, c.wx, c.yn, c.fy, c.fz, c.d);
    EXPECT_NEAR(got.power / ref.power, 1.0, 1e-10);
    EXPECT_LT(std::abs(got.square - ref.square), 1e-10 * ref.power);
  }

  // The two forms meet where |q| d = 1: the same integrals on either side.
  for (const Complex wx : {Complex(0.3, 0.0), Complex(0.1, 0.3), Complex(0.0, 0.5)}) {
    SCOPED_TRACE(testing::Message() << "wx = " << wx);
    const double d1 = 1.0 / (KO * std::abs(wx));
    const FieldIntegral thin = layerIntegral(KO, KC, wx, 1.0, {1.0, 0.3}, {0.2, -0.4}, d1 * (1.0 - 1e-12));
    const FieldIntegral thick = layerIntegral(KO, KC, wx, 1.0, {1.0, 0.3}, {0.2, -0.4}, d1 * (1.0 + 1e-12));
    EXPECT_NEAR(thin.power / thick.power, 1.0, 1e-11);
    EXPECT_LT(std::abs(thin.square - thick.square), 1e-11 * thin.power);
  }

  // A cladding: to infinity where the field decays, far past 40 decay
  // lengths in the quadrature; none where it does not.
  const Complex w{0.1, 0.4};
  const Complex fy{0.6, -0.2};
  const double reach = 40.0 / (KO * w.imag());
  const FieldIntegral ref =
      simpson([&](double s) { return fy * std::exp(kI * KO * w * s); }, reach, 200000);
  const FieldIntegral got = claddingIntegral(KO, KC, w, fy);
  EXPECT_NEAR(got.power / ref.power, 1.0, 1e-10);
  EXPECT_LT(std::abs(got.square - ref.square), 1e-10 * ref.power);
  EXPECT_TRUE(std::isinf(claddingIntegral(KO, KC, Complex(0.3, -0.01), fy).power));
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
  // A stack of uniform index: thicknesses of the finite layers 2..LN-1,
  // taken in full precision.
  void stack(double n, const std::vector<double>& tl) {
    st.KASETS_MOD.exact = 1;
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
  // A fresh case of the slab s, its mode solved in closed form.
  template <typename Guide>
  void fresh(Guide& s) {
    s.solve();
    INITIALV(st);
    s.into(st);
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

// The closed form of the even mode of a symmetric slab: core index n2,
// cladding n1, thickness d, free-space wave number k0. u = kappa*d/2 solves
// u*tan(u) = r*sqrt(V**2 - u**2), V = k0*d/2*sqrt(n2**2 - n1**2), r = 1 in
// TE and n2**2/n1**2 in TM (where FY is H_y and FY'/PE is continuous).
struct Slab {
  double n1, n2, d, wvl;
  bool tm = false;
  double k0 = 0, kappa = 0, gamma = 0, qz = 0;

  void solve() {
    k0 = 2.0 * std::numbers::pi / wvl;
    const double V = k0 * d / 2.0 * std::sqrt(n2 * n2 - n1 * n1);
    const double r = tm ? n2 * n2 / (n1 * n1) : 1.0;
    double lo = 0.0, hi = std::min(V, std::numbers::pi / 2.0) * (1.0 - 1e-15);
    for (int i = 0; i < 200; ++i) {
      const double u = 0.5 * (lo + hi);
      (u * std::tan(u) < r * std::sqrt(V * V - u * u) ? lo : hi) = u;
    }
    const double u = 0.5 * (lo + hi);
    kappa = 2.0 * u / d;
    gamma = std::sqrt(V * V - u * u) * 2.0 / d;
    qz = n2 * n2 - (kappa / k0) * (kappa / k0);
  }
  // Integrals of FY**2 = cos(kappa*(x - d/2))**2 in the core and
  // cos(u)**2*exp(-2*gamma*dist) in one cladding (to infinity).
  double core() const { return d / 2.0 + std::sin(kappa * d) / (2.0 * kappa); }
  double clad() const { return std::pow(std::cos(kappa * d / 2.0), 2) / (2.0 * gamma); }
  // The power flux carries FY**2 with the weight 1 in TE, 1/n**2 in TM.
  double weight(double n) const { return tm ? 1.0 / (n * n) : 1.0; }
  double coreShare() const {
    const double core_ = core() * weight(n2), clad_ = clad() * weight(n1);
    return core_ / (core_ + 2.0 * clad_);
  }
  double cladShare() const { return (1.0 - coreShare()) / 2.0; }
  std::string name() const {
    return std::string(tm ? "TM" : "TE") + ", core " + std::to_string(d) + " um at " +
           std::to_string(wvl) + " um";
  }
  void into(State& st) const {
    st.LAYCOM_MOD.WVL = wvl;
    st.LAYCOM_MOD.LN = 3;
    st.QEFFIR_MOD.NREAL[1] = st.QEFFIR_MOD.NREAL[3] = n1;
    st.QEFFIR_MOD.NREAL[2] = n2;
    st.LAYCOM_MOD.TL[2] = d;
    st.BDYCON_MOD.KPOL = tm ? 2 : 1;
    st.KASETS_MOD.exact = 1;
  }
};

// With PM = KF = 1: FZ = -i YN/KO * dFY/dx, YN = 1 (TE) or 1/PE (TM).
void slabInterfaces(State& st, const Slab& s) {
  const double c = std::cos(s.kappa * s.d / 2.0);
  const double z = s.kappa * std::sin(s.kappa * s.d / 2.0) / s.k0 * s.weight(s.n2);
  st.FIELD_MOD.FYM[1][1] = st.FIELD_MOD.FYM[1][2] = Complex{c, 0.0};
  st.FIELD_MOD.FZM[1][1] = Complex{0.0, -z};
  st.FIELD_MOD.FZM[1][2] = Complex{0.0, z};
}

const Slab kGuides[] = {{3.4, 3.6, 0.2, 0.85},        {3.2, 3.5, 0.6, 1.3},
                        {1.45, 1.5, 4.0, 1.55},       {3.4, 3.6, 0.2, 0.85, true},
                        {1.0, 3.5, 0.3, 1.55, true}};

TEST_F(Fldint, SymmetricSlabAgainstClosedForm) {
  for (Slab s : kGuides) {
    SCOPED_TRACE(s.name());
    fresh(s);
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    st.MODSET_MOD.QZM[1] = Complex{s.qz, 0.0};
    st.MODSET_MOD.KM[1] = 7;
    slabInterfaces(st, s);
    st.GAMSEL_MOD.GAMCALC = 1;
    st.GAMSEL_MOD.COMPGAM = 1;
    FLDINT(st);

    const auto& r = st.FLDINT_MOD.RATIO;
    EXPECT_NEAR(r[2] / s.coreShare(), 1.0, 1e-12);
    EXPECT_NEAR(r[1] / s.cladShare(), 1.0, 1e-12);
    EXPECT_NEAR(r[3] / s.cladShare(), 1.0, 1e-12);
    EXPECT_NEAR(r[1] + r[2] + r[3], 1.0, 1e-14);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(st.FIELD_MOD.RA[1][at(k)], r[at(k)]);
      // A real field: FY**2 = |FY|**2, so the complex factor is the real one.
      EXPECT_NEAR(st.FLDINT_MOD.CPXRAT[at(k)].real(), r[at(k)], 1e-14);
      EXPECT_NEAR(st.FLDINT_MOD.CPXRAT[at(k)].imag(), 0.0, 1e-14);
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
  // mode search: their scale is arbitrary, the shares are not; the root is
  // the search's, close to the closed form's.
  for (Slab s : kGuides) {
    SCOPED_TRACE(s.name());
    fresh(s);
    st.MODSET_MOD.QZM[1] = Complex{s.qz + 1e-3, 0.0};
    st.GAMSEL_MOD.GAMCALC = 1;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    ASSERT_EQ(SEARCH(st), Outcome::Go);
    ASSERT_GE(st.MODSET_MOD.KM[1], 5);
    ASSERT_NEAR(st.MODSET_MOD.QZM[1].real(), s.qz, 1e-9);
    FIELDS(st);
    FLDINT(st);
    // The search's root is the closed form's to about 1e-10, which moves
    // the shares by about ten times that.
    const auto& r = st.FLDINT_MOD.RATIO;
    EXPECT_NEAR(r[2] / s.coreShare(), 1.0, 1e-8);
    EXPECT_NEAR(r[1] / s.cladShare(), 1.0, 1e-8);
    EXPECT_NEAR(r[1] + r[2] + r[3], 1.0, 1e-14);
    EXPECT_EQ(st.QEFFIR_MOD.GAMMA[1], r[2]);
  }
}

TEST_F(Fldint, SmoothAcrossAFineSweep) {
  // A quantum well in a separate-confinement guide, its thickness stepped by
  // 0.1 nm: the well's share grows as smoothly as the mode changes, its
  // third differences those of a smooth function (Gamma''' h**3, about
  // 1e-9 here), not the noise of an integration rule.
  std::vector<double> gamma;
  for (int i = 0; i < 12; ++i) {
    INITIALV(st);
    st.LAYCOM_MOD.WVL = 0.98;
    st.LAYCOM_MOD.LN = 5;
    const double n[] = {3.37, 3.45, 3.60, 3.45, 3.37};
    const double tl[] = {0.0, 0.1, 0.008 + 1e-4 * i, 0.1, 0.0};
    for (int L = 1; L <= 5; ++L) {
      st.QEFFIR_MOD.NREAL[at(L)] = n[at(L) - 1];
      st.LAYCOM_MOD.TL[at(L)] = tl[at(L) - 1];
    }
    st.KASETS_MOD.exact = 1;
    st.MODSET_MOD.QZM[1] = Complex{11.8, 0.0};
    st.CFINT_MOD.LAYER = 3;
    st.GAMSEL_MOD.GAMCALC = 1;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    ASSERT_EQ(SEARCH(st), Outcome::Go);
    ASSERT_GE(st.MODSET_MOD.KM[1], 5);
    FIELDS(st);
    FLDINT(st);
    gamma.push_back(st.QEFFIR_MOD.GAMMA[1]);
  }
  for (std::size_t i = 1; i + 2 < gamma.size(); ++i) {
    EXPECT_GT(gamma[i + 1], gamma[i]);
    const double third = gamma[i + 2] - 3.0 * gamma[i + 1] + 3.0 * gamma[i] - gamma[i - 1];
    EXPECT_LT(std::fabs(third), 1e-6 * gamma[i]) << i;
  }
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
