// The derivatives of a mode from its eigen-condition (see slopes.h).
//
// A finite layer's matrix, as SYSMAT forms it, in u = (TR KC)**2 (QN - QZ)
// (the matrix is even in the phase p = sqrt(u)):
//   CL1 = C(u),  CL2 = i YN a (QN - QZ) Sc(u),  CL3 = i a Sc(u) / YN,
// a = TR KC, C(u) = cos p, Sc(u) = sin(p)/p; C and Sc are entire in u, and
//   C' = -Sc/2,  Sc' = (C - Sc)/(2u),  C'' = -Sc'/2,  Sc'' = (C' - Sc')/(2u) - Sc'/u,
// taken by their series where |u| < 1.
#include "solver/slopes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/index.h"
#include "common/taylor.h"
#include "solver/polish.h"

namespace {

using Series = Taylor<Complex>;
constexpr Complex kI{0.0, 1.0};
constexpr double kLight = 299792458.0;  // m/s

// C and Sc with their first two derivatives in u.
struct EvenTrig {
  Complex C[3], Sc[3];
};

// `order` derivatives (0 to 2) are computed, the rest left zero.
EvenTrig evenTrig(Complex u, int order) {
  EvenTrig e;
  if (std::abs(u) >= 1.0) {
    const Complex p = std::sqrt(u);
    Complex C, sn;
    cosSin(p, C, sn);
    const Complex Sc = sn / p;
    e.C[0] = C;
    e.Sc[0] = Sc;
    if (order == 0) return e;
    const Complex half = 0.5 / u;  // 1/(2u)
    const Complex dC = -0.5 * Sc, dSc = (C - Sc) * half;
    e.C[1] = dC;
    e.Sc[1] = dSc;
    if (order == 1) return e;
    e.C[2] = -0.5 * dSc;
    e.Sc[2] = (dC - 3.0 * dSc) * half;
    return e;
  }
  // C = sum (-u)**k/(2k)!, Sc = sum (-u)**k/(2k+1)!, differentiated term by
  // term; at |u| < 1 the terms fall below the roundings by k = 10.
  Complex pw[3] = {1.0, 0.0, 0.0};  // u**k, k u**(k-1), k(k-1) u**(k-2)
  double f2k = 1.0;                 // (2k)!
  for (int k = 0; k < 11; ++k) {
    const double sign = k % 2 ? -1.0 : 1.0;
    const double f2k1 = f2k * (2.0 * k + 1.0);
    for (int j = 0; j <= order; ++j) {
      e.C[j] += sign * pw[j] / f2k;
      e.Sc[j] += sign * pw[j] / f2k1;
    }
    pw[2] = pw[2] * u + 2.0 * pw[1];
    pw[1] = pw[1] * u + pw[0];
    pw[0] = pw[0] * u;
    f2k = f2k1 * (2.0 * k + 2.0);
  }
  return e;
}

Series along(const Complex (&g)[3], const Series& u) { return chain(g[0], g[1], g[2], u); }

// An open bounding layer's wave number on its branch (polish.h's
// branchRoot); a series keeps that branch.
Complex rootOn(Complex qx, Complex vpb) { return branchRoot(qx, vpb); }
Series rootOn(const Series& qx, Complex vpb) { return sqrtFrom(qx, branchRoot(qx.f0, vpb)); }

template <class V>
struct LayerValues {
  V a, QN, YN;  // TR KC, PE PM, the admittance factor
  V ZN;         // 1/YN: PM KF (TE), PE KF (TM)
};

// CM(1,1), CM(2,1), CM(1,2), CM(2,2) of a layer or a product.
template <class V>
struct Mat {
  V m11, m21, m12, m22;
};

// A layer's matrix along the wavelength.
Mat<Series> layerMatrix(const LayerValues<Series>& l, const Series& QZ) {
  const Series q = l.QN - QZ;
  const Series u = l.a * l.a * q;
  const EvenTrig e = evenTrig(u.f0, 2);
  const Series C = along(e.C, u), Sc = along(e.Sc, u);
  const Series aSc = l.a * Sc;
  return {C, kI * l.YN * q * aSc, kI * l.ZN * aSc, C};
}

// A finite layer's matrix with its derivatives in its phase thickness a
// and in its PE (dQN/dPE = PM; dYN/dPE = -YN/PE in TM, 0 in TE), from
// u = a**2 q, q = QN - QZ:
//   d/da:  du = 2 a q,            CL2 = i YN q (aSc),  CL3 = i ZN (aSc),
//          d(aSc) = Sc + a Sc' du
//   d/dPE: du = a**2 PM, dq = PM,  d(ZN) = ZN/PE in TM.
struct LayerSlopes {
  Mat<Complex> m, da, dPE;
};

LayerSlopes layerSlopes(const LayerValues<Complex>& l, Complex QZ, Complex PE, Complex PM, bool tm) {
  const Complex q = l.QN - QZ, a = l.a, u = a * a * q;
  const EvenTrig e = evenTrig(u, 1);
  const Complex C = e.C[0], Sc = e.Sc[0], dC = e.C[1], dSc = e.Sc[1];
  const Complex aSc = a * Sc;
  LayerSlopes r;
  r.m = {C, kI * l.YN * q * aSc, kI * l.ZN * aSc, C};
  const Complex duA = 2.0 * a * q, daScA = Sc + a * dSc * duA;
  r.da = {dC * duA, kI * l.YN * q * daScA, kI * l.ZN * daScA, dC * duA};
  const Complex duP = a * a * PM, daScP = a * dSc * duP;
  const Complex dYN = tm ? -l.YN / PE : Complex{}, dZN = tm ? l.ZN / PE : Complex{};
  r.dPE = {dC * duP, kI * ((dYN * q + l.YN * PM) * aSc + l.YN * q * daScP),
           kI * (dZN * aSc + l.ZN * daScP), dC * duP};
  return r;
}

// A bounding side (U, Y): open, the layer's YN W; fixed admittance; fixed
// impedance.
template <class V>
struct Side {
  V U, Y;
};

template <class V>
Side<V> side(const LayerValues<V>& l, const V& QZ, int kbc, Complex vpb, Complex yb, Complex zb) {
  if (kbc <= 1) return {V(1.0), l.YN * rootOn(l.QN - QZ, vpb)};
  if (kbc == 2) return {V(1.0), V(yb)};
  return {V(zb), V(1.0)};
}

// The signs EIGEQF's KBD1, KBD2 give the top vector and the bottom row.
double topSign(const BdyconRecord& B) { return std::clamp(B.KBD1, 1, 2) == 1 ? 1.0 : -1.0; }
double bottomSign(const BdyconRecord& B) { return std::clamp(B.KBD2, 1, 2) == 1 ? 1.0 : -1.0; }

// F = (Y_b, +-U_b) CL(L2) ... CL(L1+1) (U_t, +-Y_t)^T.
template <class V>
V residual(const BdyconRecord& B, const std::vector<LayerValues<V>>& lv, const V& QZ) {
  const Side<V> top = side(lv[at(B.L1)], QZ, B.KBC1, B.VPB1, B.YB1, B.ZB1);
  V f1 = top.U, f2 = topSign(B) * top.Y;
  for (int L = B.L1 + 1; L <= B.L2; ++L) {
    const Mat<V> m = layerMatrix(lv[at(L)], QZ);
    const V n1 = m.m11 * f1 + m.m12 * f2;
    f2 = m.m21 * f1 + m.m22 * f2;
    f1 = n1;
  }
  const Side<V> bottom = side(lv[at(B.L2 + 1)], QZ, B.KBC2, B.VPB2, B.YB2, B.ZB2);
  return bottom.Y * f1 + bottomSign(B) * bottom.U * f2;
}

}  // namespace

PermittivityPath permittivityPath(double n, double dn, double d2n, double NLOSS, double WVL) {
  const double kappa = NLOSS * WVL / (2.0 * std::numbers::pi);
  const Complex m(n, kappa), dm(dn, NLOSS / (2.0 * std::numbers::pi)), d2m(d2n, 0.0);
  return {2.0 * m * dm, 2.0 * dm * dm + 2.0 * m * d2m};
}

ModeSlopes modeSlopes(const Structure& S, const BdyconRecord& B, Complex QZ,
                      const std::vector<PermittivityPath>& paths) {
  ModeSlopes r;
  const int LM = S.LM;
  r.dTL.assign(at(LM + 1), Complex{});
  r.dPE.assign(at(LM + 1), Complex{});
  const bool tm = S.KPOL == 2;
  const int first = B.L1, last = B.L2 + 1;
  const Complex FQ = eigenSlope(S, B, QZ).dF;
  if (!std::isfinite(FQ.real()) || !std::isfinite(FQ.imag()) || FQ == Complex{}) return r;

  std::vector<LayerValues<Complex>> plain(at(LM + 1));
  std::vector<LayerValues<Series>> path(at(LM + 1));
  const double WVL = S.WVL;
  for (int L = first; L <= last; ++L) {
    const Complex a = S.TR[at(L)] * S.KCC, QN = S.QN[at(L)], YN = S.YN[at(L)];
    const Complex ZN = (tm ? S.PE[at(L)] : S.PM) * S.KF;
    plain[at(L)] = {a, QN, YN, ZN};
    // Along the wavelength: a = KO TL KC falls as 1/WVL, PE follows its path.
    const PermittivityPath& p = paths[at(L)];
    const Series PE(S.PE[at(L)], p.d1, p.d2 / 2.0);
    const Series aPath(a, -a / WVL, a / (WVL * WVL));
    const Series ZNPath = tm ? PE * S.KF : Series(ZN);
    path[at(L)] = {aPath, PE * S.PM, tm ? Series(1.0) / ZNPath : Series(YN), ZNPath};
  }
  const Complex q1 = -residual(B, path, Series(QZ)).f1 / FQ;
  const Complex q2 = -residual(B, path, Series(QZ, q1, 0.0)).f2 / FQ;
  r.dWVL = q1;
  r.d2WVL = 2.0 * q2;

  // Every layer's parameters: the vectors below each finite layer (f, from
  // the top side down) and the rows above it (g, from the bottom side up);
  // dF/dp of layer L = g(L) dCL(L)/dp f(L-1).
  const Side<Complex> top = side(plain[at(first)], QZ, B.KBC1, B.VPB1, B.YB1, B.ZB1);
  const Side<Complex> bottom = side(plain[at(last)], QZ, B.KBC2, B.VPB2, B.YB2, B.ZB2);
  const double st = topSign(B), sb = bottomSign(B);
  std::vector<Complex> f1(at(LM + 1)), f2(at(LM + 1));
  std::vector<LayerSlopes> slopes(at(LM + 1));
  f1[at(first)] = top.U;
  f2[at(first)] = st * top.Y;
  for (int L = first + 1; L < last; ++L) {
    slopes[at(L)] = layerSlopes(plain[at(L)], QZ, S.PE[at(L)], S.PM, tm);
    const Mat<Complex>& m = slopes[at(L)].m;
    f1[at(L)] = m.m11 * f1[at(L - 1)] + m.m12 * f2[at(L - 1)];
    f2[at(L)] = m.m21 * f1[at(L - 1)] + m.m22 * f2[at(L - 1)];
  }
  Complex g1 = bottom.Y, g2 = sb * bottom.U;
  const Complex dadTL = S.KS * S.KCC;
  // g d f: the change of F for a layer matrix changed by d.
  auto through = [&](const Mat<Complex>& d, int L) {
    return g1 * (d.m11 * f1[at(L - 1)] + d.m12 * f2[at(L - 1)]) +
           g2 * (d.m21 * f1[at(L - 1)] + d.m22 * f2[at(L - 1)]);
  };
  for (int L = last - 1; L > first; --L) {
    const LayerSlopes& d = slopes[at(L)];
    r.dTL[at(L)] = -through(d.da, L) * dadTL / FQ;
    r.dPE[at(L)] = -through(d.dPE, L) / FQ;
    const Complex n1 = g1 * d.m.m11 + g2 * d.m.m21;
    g2 = g1 * d.m.m12 + g2 * d.m.m22;
    g1 = n1;
  }
  // The bounding layers' permittivities reach F through their sides only:
  // Y = YN W, dW/dPE = PM / (2 W), dYN/dPE = -YN/PE in TM.
  auto dSideY = [&](int L, Complex vpb) {
    const LayerValues<Complex>& l = plain[at(L)];
    const Complex W = branchRoot(l.QN - QZ, vpb);
    return (tm ? -l.YN / S.PE[at(L)] : Complex{}) * W + l.YN * S.PM / (2.0 * W);
  };
  if (B.KBC1 <= 1) r.dPE[at(first)] = -(g2 * st * dSideY(first, B.VPB1)) / FQ;
  if (B.KBC2 <= 1) r.dPE[at(last)] = -(dSideY(last, B.VPB2) * f1[at(last - 1)]) / FQ;
  r.ok = std::isfinite(std::abs(q1)) && std::isfinite(std::abs(q2));
  return r;
}

GroupDelay groupDelay(Complex neff, Complex dQZ, Complex d2QZ, double WVL) {
  const Complex dn = dQZ / (2.0 * neff);
  const Complex d2n = (d2QZ / 2.0 - dn * dn) / neff;
  GroupDelay g;
  g.ng = neff - WVL * dn;
  // um**3 / um**2 = 1e-6 m; s**2/m to ps**2/km: 1e27.
  g.beta2 = WVL * WVL * WVL * d2n * 1.0E21 / (2.0 * std::numbers::pi * kLight * kLight);
  // 1/um / (m/s) = 1e6 s/m**2; s/m**2 to ps/(nm km): 1e6.
  g.D = -WVL * d2n * 1.0E12 / kLight;
  return g;
}
