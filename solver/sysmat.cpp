// The layer propagation kernel SYSMAT, the partial-layer matrix LAYMAT and
// the complex helpers ABSQ and AQ (declared in matsys.h).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/consts.h"
#include "solver/matsys.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"

namespace {

constexpr Complex kI{0.0, 1.0};
constexpr double kHalfPi = k98::PI / 2.0;
constexpr double kAqFloor = 1.0E-12;         // below |Re|+|Im| of this the argument is not taken

// The Taylor coefficients of sin(p)/p = 1 - p**2/3! + p**4/5! - ...
constexpr double kC3 = 0.166666666666667;
constexpr double kC5 = 0.008333333333333;
constexpr double kC7 = 0.000198412698413;
constexpr double kC9 = 2.755731922E-6;
constexpr double kC11 = 2.5052108E-8;

// Every complex product of the kernel is formed as (ac - bd, ad + bc), so
// that its rounding does not depend on how the library multiplies.
inline Complex mul(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(),
          a.real() * b.imag() + a.imag() * b.real()};
}

// Principal square root (Re >= 0). A radicand on the negative real axis
// gets the root with positive imaginary part whatever the sign of its zero
// imaginary part: the difference QN - QZ can produce either zero.
inline Complex psqrt(Complex z) {
  if (z.imag() == 0.0) z.imag(0.0);
  return std::sqrt(z);
}

// sin(p)/p by its series to p**10, nested as
// 1 - p2*(c3 - p2*(c5 - p2*(c7 - p2*(c9 - p2*c11)))), p2 = p*p.
inline Complex sinc(Complex p) {
  Complex p2 = mul(p, p);
  Complex t{kC11, 0.0};
  t = Complex{kC9, 0.0} - mul(p2, t);
  t = Complex{kC7, 0.0} - mul(p2, t);
  t = Complex{kC5, 0.0} - mul(p2, t);
  t = Complex{kC3, 0.0} - mul(p2, t);
  return Complex{1.0, 0.0} - mul(p2, t);
}

// The wave number of an open bounding layer: the root of QX taken on the
// side of the branch vector VPB (Re W*Re VPB + Im W*Im VPB >= 0).
inline Complex branchRoot(Complex qx, Complex vpb) {
  Complex w = psqrt(qx);
  if (w.real() * vpb.real() + w.imag() * vpb.imag() < 0.0) w = -w;
  return w;
}

// One boundary's pair (U, Y): the field vector (FY, FZ) = (U, +-Y) of the
// bounding side. Open: the bounding layer's own wave, U = 1, Y = YX;
// KBC = 2: fixed admittance (TE) / impedance (TM) YB; KBC >= 3: fixed
// impedance (TE) / admittance (TM) ZB.
void boundaryPair(const Structure& S, MatsysRecord& M, int kbc, int layer, Complex qz, Complex vpb,
                  Complex yb, Complex zb, Complex& qx, Complex& u, Complex& y) {
  if (kbc <= 1) {
    qx = S.QN[layer] - qz;
    Complex w = branchRoot(qx, vpb);
    M.WX[layer] = w;
    M.YX[layer] = mul(S.YN[layer], w);
    u = {1.0, 0.0};
    y = M.YX[layer];
  } else if (kbc == 2) {
    u = {1.0, 0.0};
    y = yb;
    qx = {1.0, 0.0};
  } else {
    u = zb;
    y = {1.0, 0.0};
    qx = {1.0, 0.0};
  }
}

// Entries 1 to n-1 of the tables to their reset values: 0 for WX, PH, CL2
// and CL3, 1 for YX, CL1 and YZ.
void resetEntries(MatsysRecord& M, std::size_t n) {
  Complex *WX = M.WX.data(), *PH = M.PH.data(), *CL2 = M.CL2.data(), *CL3 = M.CL3.data();
  Complex *YX = M.YX.data(), *CL1 = M.CL1.data(), *YZ = M.YZ.data();
  for (std::size_t l = 1; l < n; ++l) {
    WX[l] = PH[l] = CL2[l] = CL3[l] = Complex{};
    YX[l] = CL1[l] = YZ[l] = Complex{1.0, 0.0};
  }
}

void reset(const Structure& S, const BdyconRecord& B, MatsysRecord& M) {
  M.LO = B.L1 + 1;
  M.LP = B.L2 - B.L1;
  M.PBV1 = B.VPB1;
  M.PBV2 = B.VPB2;
  const Complex negZero{-0.0, -0.0};
  M.PHR = M.PHI = Complex{};
  M.CM1 = M.CM4 = Complex{1.0, 0.0};
  M.CM2 = M.CM3 = Complex{};
  M.QX1 = M.QX2 = Complex{1.0, 0.0};
  M.DETC = M.DETNORM = negZero;
  M.SM1 = M.SM2 = M.SM3 = M.SM4 = negZero;
  M.DETS = Complex{};
  M.AQZ = M.AQX1 = M.AQX2 = -0.0;
  // Every entry a call since the last reset may have written goes back to
  // its reset value, so that no value of a larger earlier structure
  // survives into this one; the entries past those already hold it. The
  // tables grow to the structure when it has more layers than they hold.
  const std::size_t n = static_cast<std::size_t>(S.LM) + 1;
  if (n > M.WX.size()) {
    for (auto* t : {&M.WX, &M.PH, &M.CL2, &M.CL3}) t->assign(n, Complex{});
    for (auto* t : {&M.YX, &M.CL1, &M.YZ}) t->assign(n, Complex{1.0, 0.0});
  } else {
    resetEntries(M, std::min(M.written, M.WX.size()));
  }
  M.WX[0] = M.YX[0] = M.CL1[0] = M.YZ[0] = Complex{};
  // Levels 1 to 4 write the layers LO-1 to LO+LP, level 5 the layers 1 to LM.
  const int top = std::max({M.LO - 1, M.LO + M.LP, S.LM, 0});
  M.written = std::min(M.WX.size(), static_cast<std::size_t>(top) + 1);
}

// The loops below work on local pointers and sums: the tables live on
// the heap, and a store through a table could otherwise alias the record's
// own members and force them back to memory at every layer.

// Level 1: WX = sqrt(QN - QZ), YX = YN*WX of the finite layers. Only even
// functions of WX are built from them, so the principal root serves.
void waveNumbers(const Structure& S, MatsysRecord& M, Complex qz, int lo, int l2) {
  const Complex *QN = S.QN.data(), *YN = S.YN.data();
  Complex *WX = M.WX.data(), *YX = M.YX.data();
  for (int l = lo; l <= l2; ++l) {
    const Complex wx = psqrt(QN[l] - qz);
    WX[l] = wx;
    YX[l] = mul(YN[l], wx);
  }
}

// Level 2: PH = TR*WX*KC and the phase sums PHR (as is) and PHI (every
// term turned to Im >= 0).
void phases(const Structure& S, MatsysRecord& M, Complex kc, int lo, int l2) {
  const Complex *TR = S.TR.data(), *WX = M.WX.data();
  Complex* PH = M.PH.data();
  Complex phr{}, phi{};
  for (int l = lo; l <= l2; ++l) {
    const Complex ph = mul(mul(TR[l], WX[l]), kc);
    PH[l] = ph;
    phr += ph;
    phi += ph.imag() < 0.0 ? -ph : ph;
  }
  M.PHR = phr;
  M.PHI = phi;
}

// Level 3: the layer matrices and CM = CL(L2)*...*CL(LO).
void matrices(const Structure& S, MatsysRecord& M, Complex kc, int lo, int l2) {
  const Complex *TR = S.TR.data(), *YN = S.YN.data(), *PH = M.PH.data(), *YX = M.YX.data();
  Complex *CL1 = M.CL1.data(), *CL2 = M.CL2.data(), *CL3 = M.CL3.data();
  Complex m1{1.0, 0.0}, m2{}, m3{}, m4{1.0, 0.0};  // CM(1,1), CM(2,1), CM(1,2), CM(2,2)
  for (int l = lo; l <= l2; ++l) {
    const Complex phi = PH[l];
    Complex c, s;
    cosSin(phi, c, s);
    const Complex cl2 = mul(mul(kI, YX[l]), s);
    const Complex cl3 = ABSQ(phi) < 0.1 ? mul(mul(mul(kI, sinc(phi)), TR[l]), kc) / YN[l]
                                        : mul(kI, s) / YX[l];
    CL1[l] = c;
    CL2[l] = cl2;
    CL3[l] = cl3;
    const Complex n1 = mul(c, m1) + mul(cl3, m2), n2 = mul(cl2, m1) + mul(c, m2);
    const Complex n3 = mul(c, m3) + mul(cl3, m4), n4 = mul(cl2, m3) + mul(c, m4);
    m1 = n1;
    m2 = n2;
    m3 = n3;
    m4 = n4;
  }
  M.CM1 = m1;
  M.CM2 = m2;
  M.CM3 = m3;
  M.CM4 = m4;
  M.DETC = mul(m1, m4) - mul(m3, m2);
  M.DETNORM = mul(m1, m4) + mul(m3, m2);
}

// Level 4: boundary vectors and the residual matrix SM.
void boundaries(const Structure& S, const BdyconRecord& B, MatsysRecord& M, Complex qz) {
  Complex u1, y1, u2, y2;
  boundaryPair(S, M, B.KBC1, M.LO - 1, qz, M.PBV1, B.YB1, B.ZB1, M.QX1, u1, y1);
  M.FY1 = u1;
  M.FZ1 = B.KBD1 <= 1 ? y1 : -y1;
  // Both signs of the top vector carried to the bottom of the stack.
  Complex a1 = mul(M.CM1, u1) + mul(M.CM3, y1);
  Complex a3 = mul(M.CM1, u1) - mul(M.CM3, y1);
  Complex a2 = mul(M.CM2, u1) + mul(M.CM4, y1);
  Complex a4 = mul(M.CM2, u1) - mul(M.CM4, y1);
  boundaryPair(S, M, B.KBC2, M.LO + M.LP, qz, M.PBV2, B.YB2, B.ZB2, M.QX2, u2, y2);
  M.FY2 = u2;
  M.FZ2 = B.KBD2 <= 1 ? -y2 : y2;
  M.SM1 = mul(y2, a1) + mul(u2, a2);
  M.SM2 = mul(y2, a1) - mul(u2, a2);
  M.SM3 = mul(y2, a3) + mul(u2, a4);
  M.SM4 = mul(y2, a3) - mul(u2, a4);
  M.DETS = mul(M.SM1, M.SM4) - mul(M.SM2, M.SM3);
}

double guardedAq(Complex z) {
  return std::fabs(z.real()) + std::fabs(z.imag()) >= kAqFloor ? AQ(z) : -0.0;
}

// Level 5: WZ = sqrt(QZ), YZ = YN*WZ of every layer, and the arguments.
void longitudinal(const Structure& S, MatsysRecord& M, Complex qz) {
  const Complex wz = psqrt(qz);
  M.WZ = wz;
  const Complex* YN = S.YN.data();
  Complex* YZ = M.YZ.data();
  for (int l = 1; l <= S.LM; ++l) YZ[l] = mul(YN[l], wz);
  M.written = std::max(M.written, static_cast<std::size_t>(std::max(S.LM, 0)) + 1);
  M.AQZ = guardedAq(qz);
  M.AQX1 = guardedAq(M.QX1);
  M.AQX2 = guardedAq(M.QX2);
}

}  // namespace

// SYSMAT works in the normalised coordinate xi = KC*KO*x (x downward, layer
// 1 on top). In layer L the tangential pair (FY, FZ) of a field with
// effective index WZ = sqrt(QZ) obeys
//   d/dxi (FY, FZ) = i*(FZ/YN, YN*QX*FY),   QX = QN - QZ,
// so a layer of phase thickness PH = TR*WX*KC (WX = sqrt(QX), TR = KO times
// the thickness) carries (FY, FZ) from its upper to its lower face by
//
//        | cos PH           i*sin(PH)/YX |
//   CL = |                               |,   YX = YN*WX,
//        | i*YX*sin(PH)     cos PH       |
//
// and the stack by CM = CL(L2)*...*CL(L1+1). CL is even in WX, so inside
// the stack the principal root serves; det CL = 1, hence det CM = 1. For
// |PH|**2 < 0.1 the (1,2) element is taken as i*SINC(PH)*TR*KC/YN, which
// stays finite at cut-off (WX = 0).
//
// A bounding layer carries a single wave exp(-+i*W*xi) with admittance
// Y = YN*W, W = +-sqrt(QN - QZ) chosen on the side of the branch vector
// VPB (Re W*Re VPB + Im W*Im VPB >= 0, so Im W >= 0 decays away from the
// stack when VPB points up the imaginary axis). Top vector (FY, FZ) =
// (U1, +Y1) for KBD1 <= 1, (U1, -Y1) otherwise; bottom vector (U2, -Y2) for
// KBD2 <= 1, (U2, +Y2) otherwise. Open: U = 1, Y = YX of the bounding
// layer; closed: (U, Y) = (1, YB) for KBC = 2, (ZB, 1) for KBC >= 3.
// With (A1, A2) = CM*(U1, +-Y1) the residuals are
//   SM1 = Y2*A1 + U2*A2 and SM2 = Y2*A1 - U2*A2 from (U1, +Y1),
//   SM3 = Y2*A1 + U2*A2 and SM4 = Y2*A1 - U2*A2 from (U1, -Y1);
// SM1, SM3 vanish when the bottom field is a multiple of (U2, -Y2), SM2,
// SM4 when it is a multiple of (U2, +Y2).
//
// Levels: 0 resets and latches LO, LP, PBV1, PBV2; 1 wave numbers; 2 phase
// thicknesses and sums; 3 layer and stack matrices; 4 boundaries and SM;
// 5 WZ, YZ and the arguments. Each level includes the lower ones and
// overwrites only its own results. Without finite layers (LP <= 0) levels
// 1..3 reduce to CM = identity and the boundary level runs from level 1.
void SYSMAT(const Structure& S, const BdyconRecord& B, MatsysRecord& M, Complex QZ, Complex KC,
            int KDID) {
  M.QZS = QZ;
  M.KCS = KC;
  M.KDID = KDID;
  if (KDID <= 0) {
    reset(S, B, M);
    return;
  }
  int lo = M.LO, l2 = M.LO + M.LP - 1;
  if (M.LP > 0) {
    waveNumbers(S, M, QZ, lo, l2);
    if (KDID >= 2) phases(S, M, KC, lo, l2);
    if (KDID >= 3) matrices(S, M, KC, lo, l2);
    if (KDID >= 4) boundaries(S, B, M, QZ);
  } else {
    M.CM1 = M.CM4 = Complex{1.0, 0.0};
    M.CM2 = M.CM3 = Complex{};
    boundaries(S, B, M, QZ);
  }
  if (KDID >= 5) longitudinal(S, M, QZ);
}

MatsysRecord& workspace(const Structure& S, const BdyconRecord& B, MatsysRecord* lent,
                        std::optional<MatsysRecord>& own) {
  if (lent) return *lent;
  MatsysRecord& M = own.emplace(S.LM);
  SYSMAT(S, B, M, Complex{}, S.KCC, 0);
  return M;
}

void SYSMAT(SolverRecord& st, Complex QZ, Complex KC, int KDID) {
  SYSMAT(st.STRUCT_MOD, st.BDYCON_MOD, st.MATSYS_MOD, QZ, KC, KDID);
}

// LAYMAT is the layer matrix above for a slab of normalised thickness X:
// PH = (X*WX)*KC, C = cos PH, CL2 = i*(YN*WX)*sin PH, CL3 = i*sin(PH)/(YN*WX),
// the last through the series i*SINC(PH)*(X*KC)/YN when |PH|**2 <= 0.1.
void LAYMAT(double X, Complex WX, Complex KC, Complex YN, Complex& C, Complex& CL2,
            Complex& CL3) {
  Complex phi = mul(X * WX, KC), s;
  cosSin(phi, C, s);
  Complex yx = mul(YN, WX);
  CL2 = mul(mul(kI, yx), s);
  if (ABSQ(phi) <= 0.1)
    CL3 = mul(mul(kI, sinc(phi)), X * KC) / YN;
  else
    CL3 = mul(kI, s) / yx;
}

MatsysRecord::MatsysRecord(int layers) {
  const auto n = static_cast<std::size_t>(layers) + 1;
  for (auto* t : {&WX, &PH, &YX, &CL1, &CL2, &CL3, &YZ}) t->assign(n, Complex{});
  written = n;
}

double ABSQ(Complex Z) { return Z.real() * Z.real() + Z.imag() * Z.imag(); }

double AQ(Complex Z) { return std::atan2(Z.imag(), Z.real()) / kHalfPi; }
