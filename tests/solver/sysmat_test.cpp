// The layer kernel SYSMAT (with LAYMAT and AQ) and the eigen-condition
// EIGEQF. The kernel is checked against identities it must satisfy (det of
// the stack matrix is 1, a layer split in two gives the same matrix, the
// sin(p)/p series agrees with sin p / p), against hand-made boundary
// formulas, and through EIGEQF against the closed-form dispersion relation
// of the three-layer slab, solved here independently of the kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/units.h"
#include "deck/caserec.h"
#include "solver/eigeqf.h"
#include "solver/matsys.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/inproc.h"
#include "support/run.h"
#include "support/state.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr Complex kI{0.0, 1.0};

struct Layer {
  Complex qn;       // square of the complex index
  double tl = 0.0;  // thickness, um (ignored for the two bounding layers)
};

void setBranch(SolverRecord& st, double apb1, double apb2) {
  st.BDYCON_MOD.VPB1 = {std::cos(apb1 * kPi), std::sin(apb1 * kPi)};
  st.BDYCON_MOD.VPB2 = {std::cos(apb2 * kPi), std::sin(apb2 * kPi)};
}

// Fills the structure record the way the set-up does for PM = KF = 1:
// KO = 2*pi/WVL, YN = 1 (TE) or 1/QN (TM), TR = KO*TL in single precision;
// boundaries between the bounding layers and the stack, branch angle 0.25;
// then resets the kernel.
void setStack(SolverRecord& st, double wvl, int kpol, std::initializer_list<Layer> layers,
              Complex kc = {1.0, 0.0}) {
  StructRecord& S = st.STRUCT_MOD;
  S = {};
  double ko = 2.0 * kPi / wvl;
  S.KS = ko;
  S.KCC = kc;
  S.KF = {1.0, 0.0};
  int l = 0;
  for (const Layer& y : layers) {
    ++l;
    S.QN[l] = y.qn;
    S.YN[l] = kpol < 2 ? Complex{1.0, 0.0} : 1.0 / y.qn;
    S.TR[l] = Complex(double(float(ko * y.tl)), 0.0);
  }
  S.LM = l;
  S.LL = l - 1;
  S.LK = l - 2;
  st.BDYCON_MOD.KPOL = kpol;
  st.BDYCON_MOD.L1 = 1;
  st.BDYCON_MOD.L2 = l - 1;
  setBranch(st, 0.25, 0.25);
  SYSMAT(st, {}, kc, 0);
}

// Product of two layer matrices given as (C, CL2, CL3): b after a.
struct Mat {
  Complex m11, m21, m12, m22;
};
Mat layerMat(Complex c, Complex cl2, Complex cl3) { return {c, cl2, cl3, c}; }
Mat times(const Mat& b, const Mat& a) {
  return {b.m11 * a.m11 + b.m12 * a.m21, b.m21 * a.m11 + b.m22 * a.m21,
          b.m11 * a.m12 + b.m12 * a.m22, b.m21 * a.m12 + b.m22 * a.m22};
}

double rel(Complex a, Complex b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

class Sysmat : public t98::WithState<SolverRecord> {
 protected:
  void SetUp() override { INITIALV(st); }
};

// The slab of the examples: 3.4 / 3.6 x 0.2 um / 3.4 at 0.85 um.
constexpr double kSlabWvl = 0.85, kSlabD = 0.2;
constexpr double kClad = 11.56, kCore = 12.96;

// ---------------------------------------------------------------- SYSMAT

TEST_F(Sysmat, StackDeterminantIsOneForALossyStack) {
  // Rounding of the 2x2 products, relative to the largest product CM1*CM4
  // that cancels down to 1 (an evanescent layer makes it about 1e4 here).
  constexpr double kDetTol = 1e-14;
  setStack(st, 0.85, 2,
           {{{10.0, 0.0}}, {{12.96, 0.02}, 0.3}, {{11.0, -0.01}, 0.15}, {{13.5, 0.05}, 0.05},
            {{9.0, 0.0}, 0.4}, {{12.2, 0.0}, 0.1}, {{11.56, 0.0}}},
           {1.0, 0.001});
  SYSMAT(st, {12.0, 0.01}, {1.0, 0.001}, 3);
  const MatsysRecord& M = st.MATSYS_MOD;
  double scale = std::max(1.0, std::abs(M.CM1 * M.CM4));
  EXPECT_GT(scale, 100.0);  // the check is not trivial
  EXPECT_LT(std::abs(M.DETC - 1.0), kDetTol * scale);
  EXPECT_LT(rel(M.DETNORM, 2.0 * M.CM1 * M.CM4 - 1.0), kDetTol * scale);
}

TEST_F(Sysmat, LosslessLayersBelowQzHaveRealCosAndImaginaryOffDiagonal) {
  setStack(st, 0.85, 1, {{{11.0}}, {{12.96}, 0.3}, {{12.5}, 0.02}, {{13.2}, 0.4}, {{11.56}}});
  SYSMAT(st, {12.1, 0.0}, {1.0, 0.0}, 3);
  const MatsysRecord& M = st.MATSYS_MOD;
  for (int l = 2; l <= 4; ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(M.CL1[l].imag(), 0.0);
    EXPECT_EQ(M.CL2[l].real(), 0.0);
    EXPECT_EQ(M.CL3[l].real(), 0.0);
    EXPECT_NE(M.CL3[l].imag(), 0.0);
  }
}

TEST_F(Sysmat, SplitLayerGivesTheSameStackMatrix) {
  // The halves use the series form of CL3, the whole layer the direct one:
  // agreement also checks the series. Rounding only.
  constexpr double kSplitTol = 1e-13;
  const Complex qz{12.0, 0.003}, kc{1.0, 0.0}, core{12.96, 0.01};
  setStack(st, 0.85, 2, {{{kClad}}, {core, 0.06}, {{kClad}}});
  SYSMAT(st, qz, kc, 3);
  MatsysRecord whole = st.MATSYS_MOD;
  EXPECT_GE(ABSQ(whole.PH[2]), 0.1);
  setStack(st, 0.85, 2, {{{kClad}}, {core, 0.03}, {core, 0.03}, {{kClad}}});
  SYSMAT(st, qz, kc, 3);
  const MatsysRecord& M = st.MATSYS_MOD;
  EXPECT_LT(ABSQ(M.PH[2]), 0.1);
  EXPECT_LT(rel(M.CM1, whole.CM1), kSplitTol);
  EXPECT_LT(rel(M.CM2, whole.CM2), kSplitTol);
  EXPECT_LT(rel(M.CM3, whole.CM3), kSplitTol);
  EXPECT_LT(rel(M.CM4, whole.CM4), kSplitTol);
  EXPECT_LT(rel(M.PHR, whole.PHR), kSplitTol);
}

TEST_F(Sysmat, StackMatrixMultipliesLowerLayersFromTheLeft) {
  constexpr double kProductTol = 1e-14;  // rounding of a 2x2 product
  const Complex qz{11.9, 0.0}, kc{1.0, 0.002};
  setStack(st, 0.85, 1, {{{kClad}}, {{12.96, 0.0}, 0.25}, {{10.24, 0.0}, 0.1}, {{kClad}}}, kc);
  SYSMAT(st, qz, kc, 3);
  const MatsysRecord& M = st.MATSYS_MOD;
  const StructRecord& S = st.STRUCT_MOD;
  Mat cl[4];  // layers 2 and 3; [0] and [1] unused
  for (int l = 2; l <= 3; ++l) {
    Complex c, cl2, cl3;
    LAYMAT(double(S.TR[l].real()), std::sqrt(S.QN[l] - qz), kc, S.YN[l], c, cl2, cl3);
    EXPECT_LT(rel(c, M.CL1[l]), kProductTol);
    EXPECT_LT(rel(cl2, M.CL2[l]), kProductTol);
    EXPECT_LT(rel(cl3, M.CL3[l]), kProductTol);
    cl[l] = layerMat(c, cl2, cl3);
  }
  Mat down = times(cl[3], cl[2]), up = times(cl[2], cl[3]);
  EXPECT_LT(rel(M.CM1, down.m11), kProductTol);
  EXPECT_LT(rel(M.CM2, down.m21), kProductTol);
  EXPECT_LT(rel(M.CM3, down.m12), kProductTol);
  EXPECT_LT(rel(M.CM4, down.m22), kProductTol);
  EXPECT_GT(rel(up.m11, down.m11), 1e-3);  // the order is visible in this stack
}

TEST_F(Sysmat, LaymatMatchesSinAndCosAcrossTheSeriesThreshold) {
  // The series stops at phi**10; the first term left out, |phi|**12/13!,
  // is below 2e-16 for |phi|**2 <= 0.1.
  constexpr double kSeriesTol = 1e-14;
  const Complex yn{2.0, 0.5};
  for (Complex phi : {Complex{0.05, 0.0}, Complex{0.2, 0.2}, Complex{0.0, 0.316},
                      Complex{0.3162, 0.0}, Complex{0.32, 0.0}, Complex{1.5, -0.5},
                      Complex{-0.1, 0.25}}) {
    SCOPED_TRACE(phi);
    Complex c, cl2, cl3;
    LAYMAT(1.0, phi, {1.0, 0.0}, yn, c, cl2, cl3);
    EXPECT_LT(rel(c, std::cos(phi)), kSeriesTol);
    EXPECT_LT(rel(cl2, kI * yn * phi * std::sin(phi)), kSeriesTol);
    EXPECT_LT(rel(cl3, kI * std::sin(phi) / (yn * phi)), kSeriesTol);
  }
}

TEST_F(Sysmat, LayerAtCutOffUsesTheSeries) {
  constexpr double kRoundTol = 1e-15;  // a few products of exact inputs
  const Complex qz{12.25, 0.04}, kc{1.0, 0.01};
  setStack(st, 0.85, 2, {{{kClad}}, {qz, 0.3}, {{kClad}}}, kc);  // QN = QZ: WX = 0
  SYSMAT(st, qz, kc, 3);
  const MatsysRecord& M = st.MATSYS_MOD;
  const StructRecord& S = st.STRUCT_MOD;
  Complex expected = kI * double(S.TR[2].real()) * kc / S.YN[2];
  EXPECT_EQ(M.WX[2], Complex{});
  EXPECT_EQ(M.CL1[2], Complex(1.0, 0.0));
  EXPECT_EQ(std::abs(M.CL2[2]), 0.0);
  EXPECT_LT(rel(M.CL3[2], expected), kRoundTol);
  EXPECT_LT(std::abs(M.DETC - 1.0), kRoundTol);
}

// The root of QN - QZ taken for an open bounding layer, by branch angle.
struct BranchCase {
  Complex qn;     // bounding layer, QZ = (12, 0)
  double apb;     // branch angle, units of pi
  Complex w;      // expected wave number
};

TEST_F(Sysmat, OpenBoundaryRootFollowsTheBranchVector) {
  constexpr double kRootRound = 1e-15;  // sqrt against cos/sin of the half angle
  const double r = std::sqrt(std::sqrt(1.01));  // |sqrt(-1 +- 0.1i)|
  const double re = r * std::cos(std::atan2(0.1, 1.0) / 2),
               im = r * std::sin(std::atan2(0.1, 1.0) / 2);
  const BranchCase cases[] = {
      // QX = (-1, -0.1): principal root (im, -re) points down and right.
      {{11.0, -0.1}, 0.0, {im, -re}},    // Re >= 0 keeps it
      {{11.0, -0.1}, 0.25, {-im, re}},   // Re + Im < 0: the other root
      {{11.0, -0.1}, 0.5, {-im, re}},    // Im >= 0
      // QX = (1, -0.1): principal root (re, -im).
      {{13.0, -0.1}, 0.0, {re, -im}},
      {{13.0, -0.1}, 0.25, {re, -im}},
      {{13.0, -0.1}, 0.5, {-re, im}},
      // QX = (-1, 0.1): principal root (im, re) suits every angle.
      {{11.0, 0.1}, 0.0, {im, re}},
      {{11.0, 0.1}, 0.25, {im, re}},
      {{11.0, 0.1}, 0.5, {im, re}},
      // QX on the negative real axis with a negative zero: still +i.
      {{11.0, -0.0}, 0.0, {0.0, 1.0}},
  };
  const Complex qz{12.0, 0.0}, neutral{11.0, 0.1};
  for (const BranchCase& c : cases) {
    for (int side = 1; side <= 2; ++side) {
      SCOPED_TRACE(testing::Message() << c.qn << " APB " << c.apb << " side " << side);
      // The other side gets the opposite branch vector, so that a mix-up
      // of the two vectors shows.
      setStack(st, 0.85, 1,
               {{side == 1 ? c.qn : neutral}, {{12.96}, 0.2}, {side == 2 ? c.qn : neutral}});
      setBranch(st, side == 1 ? c.apb : 1.0, side == 2 ? c.apb : 1.0);
      SYSMAT(st, {}, {1.0, 0.0}, 0);
      SYSMAT(st, qz, {1.0, 0.0}, 4);
      int l = side == 1 ? 1 : 3;
      EXPECT_LT(std::abs(st.MATSYS_MOD.WX[l] - c.w), kRootRound);
      EXPECT_EQ(st.MATSYS_MOD.YX[l], st.MATSYS_MOD.WX[l]);  // TE, PM = KF = 1: YN = 1
      EXPECT_EQ(side == 1 ? st.MATSYS_MOD.QX1 : st.MATSYS_MOD.QX2, c.qn - qz);
    }
  }
}

TEST_F(Sysmat, ArgumentsInQuarterTurns) {
  // pi/2 is taken to 14 digits: AQ of a negative real is 2 to about 4e-15.
  constexpr double kAqTol = 1e-14;
  struct {
    Complex qz;
    double aqz;
  } const cases[] = {{{-4.0, 0.0}, 2.0}, {{0.0, 1.0}, 1.0}, {{3.0, -3.0}, -0.5}, {{5.0, 0.0}, 0.0}};
  setStack(st, 0.85, 1, {{{kClad}}, {{kCore}, 0.2}, {{kClad}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qz);
    SYSMAT(st, c.qz, {1.0, 0.0}, 5);
    EXPECT_NEAR(st.MATSYS_MOD.AQZ, c.aqz, kAqTol);
    EXPECT_LT(rel(st.MATSYS_MOD.WZ, std::sqrt(c.qz)), kAqTol);
  }
  // QZ = 0 and a QZ under the 1E-12 floor give -0; QX1 = 11.56 - 12 is
  // a negative real.
  for (Complex qz : {Complex{0.0, 0.0}, Complex{4e-13, -4e-13}}) {
    SYSMAT(st, qz, {1.0, 0.0}, 5);
    EXPECT_EQ(st.MATSYS_MOD.AQZ, 0.0);
    EXPECT_TRUE(std::signbit(st.MATSYS_MOD.AQZ));
  }
  SYSMAT(st, {12.0, 0.0}, {1.0, 0.0}, 5);
  EXPECT_NEAR(st.MATSYS_MOD.AQX1, 2.0, kAqTol);
  EXPECT_NEAR(st.MATSYS_MOD.AQX2, 2.0, kAqTol);
  EXPECT_EQ(st.MATSYS_MOD.YZ[3], std::sqrt(Complex{12.0, 0.0}));
}

TEST_F(Sysmat, PhaseSumTakesEveryTermWithPositiveImaginaryPart) {
  constexpr double kRound = 1e-14;  // one square root and one product each
  const Complex qz{12.0, 0.05}, qa{12.96, 0.0}, qb{13.0, 0.2};
  setStack(st, 0.85, 1, {{{kClad}}, {qa, 0.3}, {qb, 0.1}, {{kClad}}});
  SYSMAT(st, qz, {1.0, 0.0}, 2);
  const StructRecord& S = st.STRUCT_MOD;
  Complex pa = double(S.TR[2].real()) * std::sqrt(qa - qz);  // Im < 0
  Complex pb = double(S.TR[3].real()) * std::sqrt(qb - qz);  // Im > 0
  ASSERT_LT(pa.imag(), 0.0);
  ASSERT_GT(pb.imag(), 0.0);
  const MatsysRecord& M = st.MATSYS_MOD;
  EXPECT_LT(rel(M.PH[2], pa), kRound);
  EXPECT_LT(rel(M.PHR, pa + pb), kRound);
  EXPECT_LT(rel(M.PHI, pb - pa), kRound);
}

TEST_F(Sysmat, LowerLevelLeavesHigherResultsInPlace) {
  setStack(st, 0.85, 1, {{{kClad}}, {{kCore}, 0.2}, {{kClad}}});
  SYSMAT(st, {12.1, 0.001}, {1.0, 0.0}, 4);
  const MatsysRecord before = st.MATSYS_MOD;
  SYSMAT(st, {12.5, 0.0}, {1.0, 0.0}, 2);
  const MatsysRecord& M = st.MATSYS_MOD;
  EXPECT_NE(M.PH[2], before.PH[2]);
  EXPECT_NE(M.PHR, before.PHR);
  EXPECT_NE(M.WX[2], before.WX[2]);
  for (auto f : {&MatsysRecord::SM1, &MatsysRecord::SM2, &MatsysRecord::SM3, &MatsysRecord::SM4,
                 &MatsysRecord::DETS, &MatsysRecord::CM1, &MatsysRecord::CM2, &MatsysRecord::CM3,
                 &MatsysRecord::CM4, &MatsysRecord::DETC, &MatsysRecord::FZ1, &MatsysRecord::QX2})
    EXPECT_EQ(M.*f, before.*f);
  EXPECT_EQ(M.CL3[2], before.CL3[2]);
}

// Every entry of the kernel's tables at its reset value: 0 at entry 0, and
// past it 0 for WX, PH, CL2, CL3 and 1 for YX, CL1, YZ.
void expectResetTables(const MatsysRecord& M) {
  using T = std::vector<Complex> MatsysRecord::*;
  for (T t : {&MatsysRecord::WX, &MatsysRecord::PH, &MatsysRecord::CL2, &MatsysRecord::CL3,
              &MatsysRecord::YX, &MatsysRecord::CL1, &MatsysRecord::YZ}) {
    const bool one = t == &MatsysRecord::YX || t == &MatsysRecord::CL1 || t == &MatsysRecord::YZ;
    const std::vector<Complex>& v = M.*t;
    ASSERT_EQ(v.size(), M.WX.size());
    EXPECT_EQ(v[0], Complex{});
    for (std::size_t l = 1; l < v.size(); ++l) {
      SCOPED_TRACE(l);
      EXPECT_EQ(v[l], one ? Complex(1.0, 0.0) : Complex{});
    }
  }
}

TEST_F(Sysmat, ResetRestoresEveryEntryTheCallsBeforeItWrote) {
  const std::initializer_list<Layer> seven = {
      {{10.0, 0.0}}, {{12.96, 0.02}, 0.3}, {{11.0, -0.01}, 0.15}, {{13.5, 0.05}, 0.05},
      {{9.0, 0.0}, 0.4}, {{12.2, 0.0}, 0.1}, {{11.56, 0.0}}};
  const std::initializer_list<Layer> three = {{{kClad}}, {{kCore}, 0.2}, {{kClad}}};
  const Complex qz{12.1, 0.001}, kc{1.0, 0.0};
  auto everyLevel = [&](const Structure& S, MatsysRecord& M) {
    for (int kdid = 1; kdid <= 5; ++kdid) SYSMAT(S, st.BDYCON_MOD, M, qz, kc, kdid);
  };
  {
    SCOPED_TRACE("a smaller structure after a larger one");
    setStack(st, 0.85, 1, seven);
    everyLevel(st.STRUCT_MOD, st.MATSYS_MOD);
    setStack(st, 0.85, 1, three);
    expectResetTables(st.MATSYS_MOD);
  }
  {
    SCOPED_TRACE("the same structure again");
    everyLevel(st.STRUCT_MOD, st.MATSYS_MOD);
    setStack(st, 0.85, 1, three);
    expectResetTables(st.MATSYS_MOD);
  }
  {
    SCOPED_TRACE("level 5 of more layers than the reset's structure has");
    setStack(st, 0.85, 1, seven);
    const StructRecord larger = st.STRUCT_MOD;
    setStack(st, 0.85, 1, three);
    SYSMAT(larger, st.BDYCON_MOD, st.MATSYS_MOD, qz, kc, 5);
    EXPECT_NE(st.MATSYS_MOD.YZ[7], Complex(1.0, 0.0));
    setStack(st, 0.85, 1, three);
    expectResetTables(st.MATSYS_MOD);
  }
  {
    SCOPED_TRACE("tables grown to the structure, then reset again");
    setStack(st, 0.85, 1, seven);
    MatsysRecord M(2);
    SYSMAT(st.STRUCT_MOD, st.BDYCON_MOD, M, {}, kc, 0);
    EXPECT_EQ(M.WX.size(), 8u);
    expectResetTables(M);
    everyLevel(st.STRUCT_MOD, M);
    SYSMAT(st.STRUCT_MOD, st.BDYCON_MOD, M, {}, kc, 0);
    expectResetTables(M);
  }
}

TEST_F(Sysmat, SingleInterfaceMatchesTheBoundingWavesDirectly) {
  // With no finite layer CM is the identity and the residuals are sums
  // and differences of the two bounding admittances.
  const Complex qz{12.0, 0.01}, q1{11.56, 0.0}, q2{10.0, 0.02};
  auto root = [](Complex qx) {  // the root with Re + Im >= 0 (angle 0.25)
    Complex w = std::sqrt(qx);
    return w.real() + w.imag() < 0 ? -w : w;
  };
  for (int kdid : {1, 2, 4, 5}) {
    SCOPED_TRACE(kdid);
    setStack(st, 0.85, 2, {{q1}, {q2}});
    st.MATSYS_MOD.PHR = st.MATSYS_MOD.PHI = {3.0, 4.0};
    st.MATSYS_MOD.CM2 = {5.0, 5.0};
    SYSMAT(st, qz, {1.0, 0.0}, kdid);
    const MatsysRecord& M = st.MATSYS_MOD;
    Complex y1 = root(q1 - qz) / q1, y2 = root(q2 - qz) / q2;  // TM: YN = 1/QN
    EXPECT_EQ(M.LP, 0);
    EXPECT_EQ(M.PHR, Complex(3.0, 4.0));
    EXPECT_EQ(M.PHI, Complex(3.0, 4.0));
    EXPECT_EQ(M.CM1, Complex(1.0, 0.0));
    EXPECT_EQ(M.CM2, Complex{});
    EXPECT_LT(rel(M.SM1, y2 + y1), 1e-15);
    EXPECT_LT(rel(M.SM2, y2 - y1), 1e-15);
    EXPECT_LT(rel(M.SM3, y2 - y1), 1e-15);
    EXPECT_LT(rel(M.SM4, y2 + y1), 1e-15);
    EXPECT_LT(rel(M.DETS, (y2 + y1) * (y2 + y1) - (y2 - y1) * (y2 - y1)), 1e-14);
    EXPECT_LT(rel(M.FZ1, -y1), 1e-15);  // outward at the top (KBD1 = 2)
    EXPECT_LT(rel(M.FZ2, y2), 1e-15);   // outward at the bottom (KBD2 = 2)
  }
}

// ---------------------------------------------------------------- EIGEQF

class Eigeqf : public Sysmat {};

// The symmetric slab's modes from its closed-form dispersion relation.
// With u = sqrt(qc - q), v = sqrt(q - qs) (Re v > 0: decaying cladding
// field) and a half-thickness phase h = k0*d/2, the field even about the
// core centre matches at the faces when u*tan(h*u) = r*v, r = 1 for TE and
// qc/qs for TM (continuity of H and of dH/dx / eps). Newton's method on
// u*sin(h*u) - r*v*cos(h*u), which has no poles.
Complex slabRoot(double k0d, Complex qc, Complex qs, int kpol, Complex q) {
  const Complex r = kpol < 2 ? Complex{1.0, 0.0} : qc / qs;
  const double h = k0d / 2;
  auto f = [&](Complex x) {
    Complex u = std::sqrt(qc - x), v = std::sqrt(x - qs);
    return u * std::sin(h * u) - r * v * std::cos(h * u);
  };
  for (int i = 0; i < 100; ++i) {
    const double dx = 1e-6;
    Complex step = f(q) * 2.0 * dx / (f(q + dx) - f(q - dx));
    q -= step;
    if (std::abs(step) < 1e-15 * std::abs(q)) break;
  }
  return q;
}

// A root of EIGEQF by the secant method from two nearby points.
Complex eigeqfRoot(SolverRecord& st, Complex q0, Complex q1) {
  Complex f0 = EIGEQF(st, q0, 1), f1 = EIGEQF(st, q1, 1);
  for (int i = 0; i < 100 && f1 != f0; ++i) {
    Complex q2 = q1 - f1 * (q1 - q0) / (f1 - f0);
    q0 = q1;
    f0 = f1;
    q1 = q2;
    if (std::abs(q1 - q0) < 1e-15 * std::abs(q1)) break;
    f1 = EIGEQF(st, q1, 1);
  }
  return q1;
}

TEST_F(Eigeqf, SlabResidualVanishesAtTheClosedFormRoots) {
  // The kernel and the closed form see the same single-precision k0*d, so
  // they agree to the conditioning of the residual near its root.
  constexpr double kRootTol = 1e-10;
  // The roots quoted for this slab carry six decimals, the phases five.
  constexpr double kQuotedRoot = 5e-7, kQuotedPhase = 5e-6;
  struct {
    int kpol;
    Complex core;
    Complex quoted;
    double phase;
  } const cases[] = {
      {1, {kCore, 0.0}, {12.113612, 0.0}, 0.43294},
      {2, {kCore, 0.0}, {12.064484, 0.0}, 0.44533},
      {1, {kCore, 0.01}, {12.113603, 0.006100}, 0.43294},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "KPOL " << c.kpol << " core " << c.core);
    setStack(st, kSlabWvl, c.kpol, {{{kClad}}, {c.core, kSlabD}, {{kClad}}});
    const double k0d = double(st.STRUCT_MOD.TR[2].real());
    Complex closed = slabRoot(k0d, c.core, kClad, c.kpol, {12.1, 0.0});
    EXPECT_LT(std::abs(closed - c.quoted), kQuotedRoot);
    Complex root = eigeqfRoot(st, closed + Complex{1e-4, 1e-5}, closed - Complex{1e-4, 0.0});
    EXPECT_LT(rel(root, closed), kRootTol);
    EXPECT_NEAR(st.EIGEQF_MOD.PHMM, c.phase, kQuotedPhase);
    // The phase integral of the even fundamental mode is 2*h*u/pi.
    EXPECT_NEAR(st.EIGEQF_MOD.PHMM, (k0d * std::sqrt(c.core - root)).real() / kPi, 1e-9);
  }
  // Off the TE root the residual is imaginary on the real axis, about
  // 0.00345i (three digits quoted).
  setStack(st, kSlabWvl, 1, {{{kClad}}, {{kCore}, kSlabD}, {{kClad}}});
  Complex f = EIGEQF(st, {12.114612, 0.0}, 1);
  EXPECT_EQ(f.real(), 0.0);
  EXPECT_NEAR(f.imag(), 0.00345, 5e-6);
}

TEST_F(Eigeqf, PicksTheResidualOfTheWaveDirections) {
  using P = Complex MatsysRecord::*;
  struct {
    int kbd1, kbd2, k1, k2;
    P sm;
  } const cases[] = {
      {2, 2, 2, 2, &MatsysRecord::SM4}, {1, 1, 1, 1, &MatsysRecord::SM1},
      {1, 2, 1, 2, &MatsysRecord::SM3}, {2, 1, 2, 1, &MatsysRecord::SM2},
      {0, 7, 1, 2, &MatsysRecord::SM3}, {5, -3, 2, 1, &MatsysRecord::SM2},
  };
  setStack(st, kSlabWvl, 1, {{{kClad}}, {{kCore, 0.01}, kSlabD}, {{kClad}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kbd1 << "," << c.kbd2);
    st.BDYCON_MOD.KBD1 = c.kbd1;
    st.BDYCON_MOD.KBD2 = c.kbd2;
    Complex f = EIGEQF(st, {12.05, 0.002}, 1);
    EXPECT_EQ(f, st.MATSYS_MOD.*c.sm);
    EXPECT_EQ(st.EIGEQF_MOD.K1, c.k1);
    EXPECT_EQ(st.EIGEQF_MOD.K2, c.k2);
    EXPECT_EQ(st.EIGEQF_MOD.WF, 1.0);
  }
  // The four residuals differ here, so a wrong pick cannot pass.
  const MatsysRecord& M = st.MATSYS_MOD;
  EXPECT_NE(M.SM1, M.SM2);
  EXPECT_NE(M.SM2, M.SM3);
  EXPECT_NE(M.SM3, M.SM4);
}

double sumSq(SolverRecord& st) {
  const MatsysRecord& M = st.MATSYS_MOD;
  return ABSQ(M.SM1) + ABSQ(M.SM2) + ABSQ(M.SM3) + ABSQ(M.SM4);
}

TEST_F(Eigeqf, NormalisesToUnitMeanSquare) {
  constexpr double kRound = 1e-14;
  setStack(st, kSlabWvl, 2, {{{kClad}}, {{kCore, 0.01}, kSlabD}, {{kClad}}});
  st.KASETS_MOD.KEIF = 2;
  Complex f = EIGEQF(st, {12.05, 0.002}, 1);
  Complex raw = st.MATSYS_MOD.SM4;
  // |F|**2 / |SM4|**2 is the scale; times the mean square it gives 1.
  EXPECT_NEAR(ABSQ(f) / ABSQ(raw) * sumSq(st) / 4.0, 1.0, kRound);
  EXPECT_NEAR(std::arg(f / raw), 0.0, kRound);
  EXPECT_NEAR(st.EIGEQF_MOD.WF * st.EIGEQF_MOD.WF * sumSq(st), 4.0, kRound);
}

TEST_F(Eigeqf, PenalisesPhasesOutsideTheModeBand) {
  // One finite layer with WX = 1: the phase integral is TR/pi, TR in single
  // precision, so PHMM is off by up to 1e-7 and the factor by 1e-4.
  constexpr double kFactorTol = 1e-4;
  struct {
    double phase;  // TR/pi
    int nr, mo;    // MM = NR + MO
    double aa, factor;
  } const cases[] = {
      {2.5, 1, 1, 0.0, 1.0},      // PHMM = MM + 0.5: inside the band
      {3.0, 1, 0, 1.0, 101.0},    // PHMM = MM + 2: 1 + WFMP
      {2.5, 1, -1, 1.5, 226.0},   // 1.5 above the band
      {2.5, 3, 1, 1.5, 226.0},    // 1.5 below it
      {2.25, 2, 1, 0.75, 57.25},  // MM = 3: 0.75 below
  };
  const Complex qz{12.0, 0.0};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << " MM " << c.nr + c.mo);
    setStack(st, kSlabWvl, 1, {{{kClad}}, {qz + 1.0, 0.0}, {{kClad}}});
    st.STRUCT_MOD.TR[2] = Complex(double(float(c.phase * kPi)), 0.0);
    st.KASETS_MOD.KEIF = 3;
    st.KASETS_MOD.MO = c.mo;
    Complex f = EIGEQF(st, qz, c.nr);
    EXPECT_EQ(st.EIGEQF_MOD.MM, double(c.nr + c.mo));
    EXPECT_NEAR(st.EIGEQF_MOD.AA, c.aa, 1e-6);
    EXPECT_NEAR(st.EIGEQF_MOD.WF, c.factor, kFactorTol);
    Complex normalised = st.MATSYS_MOD.SM4 * std::sqrt(4.0 / sumSq(st));
    EXPECT_LT(rel(f, normalised * c.factor), kFactorTol);
  }
}

TEST_F(Eigeqf, LeavesAllZeroResidualsUnscaled) {
  // Closed boundaries with ZB = 0 and no finite layer: every residual is 0.
  for (int keif : {2, 3}) {
    SCOPED_TRACE(keif);
    setStack(st, kSlabWvl, 1, {{{kClad}}, {{kCore}}});
    st.BDYCON_MOD.KBC1 = st.BDYCON_MOD.KBC2 = 3;
    st.BDYCON_MOD.ZB1 = st.BDYCON_MOD.ZB2 = {0.0, 0.0};
    st.KASETS_MOD.KEIF = keif;
    Complex f = EIGEQF(st, {12.0, 0.0}, 1);
    EXPECT_EQ(sumSq(st), 0.0);
    EXPECT_EQ(f, Complex{});
    EXPECT_FALSE(std::isnan(f.real()) || std::isnan(f.imag()));
    EXPECT_EQ(st.EIGEQF_MOD.WF, 1.0);
  }
}

// ---------------------------------------------------------------- trace

class EigeqfTrace : public t98::InProcessWith<SolverRecord> {
 protected:
  void SetUp() override {
    InProcess::SetUp();
    INITIALV(st);
    // No finite layer and closed boundaries YB1, YB2: CM = I, so
    // SM1 = SM4 = YB2 + YB1 and SM2 = SM3 = YB2 - YB1, and PHR stays 0.
    setStack(st, kSlabWvl, 1, {{{kClad}}, {{kCore}}});
    st.BDYCON_MOD.KBC1 = st.BDYCON_MOD.KBC2 = 2;
    st.BDYCON_MOD.YB1 = {0.5, 0.25};
    st.BDYCON_MOD.YB2 = {2.0, -1.0};
    st.UNITS_MOD.OT = std::tmpfile();
    ASSERT_NE(st.UNITS_MOD.OT, nullptr);
  }
  void TearDown() override {
    std::fclose(st.UNITS_MOD.OT);
    InProcess::TearDown();
  }
  std::vector<std::string> report() {
    std::FILE* f = st.UNITS_MOD.OT;
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int ch; (ch = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(ch));
    return t98::splitLines(text);
  }
};

TEST_F(EigeqfTrace, WritesTheTrialPointAndTheResiduals) {
  st.KASETS_MOD.KOUE = 4;
  EIGEQF(st, {12.5, -0.003}, 2);  // MM = 2 + MO = 1
  EXPECT_EQ(report(),
            (std::vector<std::string>{
                "",
                " NR= 2  QZ=(  12.50000,  -0.00300) EIGEQF=( 0.25000E+01,-0.75000E+00) WF=   "
                "1.00000.  PHR=   0.00000PI  MM= 1",
                "        SM=  ( 0.2500E+01,-0.7500E+00) ( 0.1500E+01,-0.1250E+01) ( 0.1500E+01,"
                "-0.1250E+01) ( 0.2500E+01,-0.7500E+00)"}));
  EXPECT_TRUE(st.notes.empty());
  EXPECT_EQ(output(), "");
}

// In a Y pass the trace is a note for the console; EIGEQF itself never
// writes to the console.
TEST_F(EigeqfTrace, StaysSilentBelowItsLevelAndLeavesANoteInTwoD) {
  using Lines = std::vector<std::string>;
  struct {
    int koue, modout, lxyopt;
    Lines notes;
  } const cases[] = {{3, 1, 0, {}}, {4, 0, 0, {}}, {4, 1, 1, {"LEAVING EIGEQF"}},
                     {0, 1, 2, {"LEAVING EIGEQF"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.koue << " " << c.modout << " " << c.lxyopt);
    st.notes = {};
    st.KASETS_MOD.KOUE = c.koue;
    st.FILEFLAG_MOD.MODOUT = c.modout;
    st.QEFFIR_MOD.LXYOPT = c.lxyopt;
    EIGEQF(st, {12.5, 0.0}, 1);
    EXPECT_EQ(st.notes.lines, c.notes);
  }
  EXPECT_TRUE(report().empty());
  EXPECT_EQ(output(), "");
}

}  // namespace
