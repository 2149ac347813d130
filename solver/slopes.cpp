// The derivatives of a mode from its eigen-condition (see slopes.h).
//
// A finite layer's matrix, as SYSMAT forms it, in u = (TR KC)**2 (QN - QZ)
// (the matrix is even in the phase p = sqrt(u)):
//   CL1 = C(u),  CL2 = i YN a (QN - QZ) Sc(u),  CL3 = i a Sc(u) / YN,
// a = TR KC, C(u) = cos p, Sc(u) = sin(p)/p; C and Sc are entire in u, and
//   C' = -Sc/2,  Sc' = (C - Sc)/(2u),  C'' = -Sc'/2,  Sc'' = (C' - Sc')/(2u) - Sc'/u,
// taken by their series where u is small.
#include "solver/slopes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/index.h"
#include "common/taylor.h"

namespace {

using Series = Taylor<Complex>;
constexpr Complex kI{0.0, 1.0};
constexpr double kLight = 299792458.0;  // m/s

// C and Sc with their first two derivatives in u.
struct EvenTrig {
  Complex C[3], Sc[3];
};

EvenTrig evenTrig(Complex u) {
  EvenTrig e;
  if (std::abs(u) >= 8.0) {
    const Complex p = std::sqrt(u);
    const Complex C = std::cos(p), Sc = std::sin(p) / p;
    const Complex dC = -Sc / 2.0, dSc = (C - Sc) / (2.0 * u);
    e.C[0] = C;
    e.C[1] = dC;
    e.C[2] = -dSc / 2.0;
    e.Sc[0] = Sc;
    e.Sc[1] = dSc;
    e.Sc[2] = (dC - dSc) / (2.0 * u) - dSc / u;
    return e;
  }
  // C = sum (-u)**k/(2k)!, Sc = sum (-u)**k/(2k+1)!, differentiated term by
  // term; at |u| < 8 thirty terms reach the roundings.
  Complex pw[3] = {1.0, 0.0, 0.0};  // u**k, k u**(k-1), k(k-1) u**(k-2), with the sign
  double f2k = 1.0;                 // (2k)!
  for (int k = 0; k < 30; ++k) {
    const double sign = k % 2 ? -1.0 : 1.0;
    const double f2k1 = f2k * (2.0 * k + 1.0);
    for (int j = 0; j < 3; ++j) {
      e.C[j] += sign * pw[j] / f2k;
      e.Sc[j] += sign * pw[j] / f2k1;
    }
    // Next k: the powers and their derivatives.
    pw[2] = pw[2] * u + 2.0 * pw[1];
    pw[1] = pw[1] * u + pw[0];
    pw[0] = pw[0] * u;
    f2k = f2k1 * (2.0 * k + 2.0);
  }
  return e;
}

Complex valueOf(Complex v) { return v; }
Complex valueOf(const Series& v) { return v.f0; }
Complex along(const Complex (&g)[3], Complex /*u*/) { return g[0]; }
Series along(const Complex (&g)[3], const Series& u) { return chain(g[0], g[1], g[2], u); }

// The wave number of an open bounding layer on the side of its branch
// vector, as the kernel takes it; a series keeps that branch.
Complex branchRoot(Complex qx, Complex vpb) {
  if (qx.imag() == 0.0) qx.imag(0.0);
  Complex w = std::sqrt(qx);
  if (w.real() * vpb.real() + w.imag() * vpb.imag() < 0.0) w = -w;
  return w;
}
Complex rootOn(Complex qx, Complex vpb) { return branchRoot(qx, vpb); }
Series rootOn(const Series& qx, Complex vpb) { return sqrtFrom(qx, branchRoot(qx.f0, vpb)); }

template <class V>
struct LayerValues {
  V a, QN, YN;  // TR KC, PE PM, the admittance factor
};

// CM(1,1), CM(2,1), CM(1,2), CM(2,2) of a layer or a product.
template <class V>
struct Mat {
  V m11, m21, m12, m22;
};

template <class V>
Mat<V> layerMatrix(const LayerValues<V>& l, const V& QZ) {
  const V q = l.QN - QZ;
  const V u = l.a * l.a * q;
  const EvenTrig e = evenTrig(valueOf(u));
  const V C = along(e.C, u), Sc = along(e.Sc, u);
  return {C, kI * l.YN * l.a * q * Sc, kI * l.a * Sc / l.YN, C};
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

  // The layers as constants, for dF/dQZ.
  std::vector<LayerValues<Complex>> plain(at(LM + 1));
  std::vector<LayerValues<Series>> still(at(LM + 1)), path(at(LM + 1));
  const double WVL = S.WVL;
  for (int L = first; L <= last; ++L) {
    const Complex a = S.TR[at(L)] * S.KCC, QN = S.QN[at(L)], YN = S.YN[at(L)];
    plain[at(L)] = {a, QN, YN};
    still[at(L)] = {a, QN, YN};
    // Along the wavelength: a = KO TL KC falls as 1/WVL, PE follows its path.
    const PermittivityPath& p = paths[at(L)];
    const Series PE(S.PE[at(L)], p.d1, p.d2 / 2.0);
    const Series aPath(a, -a / WVL, a / (WVL * WVL));
    const Series YNPath = tm ? Series(1.0) / (PE * S.KF) : Series(YN);
    path[at(L)] = {aPath, PE * S.PM, YNPath};
  }
  const Complex FQ = residual(B, still, Series::variable(QZ)).f1;
  if (!std::isfinite(FQ.real()) || !std::isfinite(FQ.imag()) || FQ == Complex{}) return r;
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
  f1[at(first)] = top.U;
  f2[at(first)] = st * top.Y;
  for (int L = first + 1; L < last; ++L) {
    const Mat<Complex> m = layerMatrix(plain[at(L)], QZ);
    f1[at(L)] = m.m11 * f1[at(L - 1)] + m.m12 * f2[at(L - 1)];
    f2[at(L)] = m.m21 * f1[at(L - 1)] + m.m22 * f2[at(L - 1)];
  }
  Complex g1 = bottom.Y, g2 = sb * bottom.U;
  // A layer's parameter as a series variable: its thickness phase a, or PE.
  auto seeded = [&](int L, bool thickness) {
    const LayerValues<Complex>& l = plain[at(L)];
    if (thickness) return LayerValues<Series>{Series::variable(l.a), l.QN, l.YN};
    const Complex PE = S.PE[at(L)];
    return LayerValues<Series>{l.a, Series(l.QN, S.PM, 0.0),
                               tm ? Series(l.YN, -l.YN / PE, 0.0) : Series(l.YN)};
  };
  const Complex dadTL = S.KS * S.KCC;
  for (int L = last - 1; L > first; --L) {
    for (const bool thickness : {true, false}) {
      const Mat<Series> d = layerMatrix(seeded(L, thickness), Series(QZ));
      const Complex a1 = d.m11.f1 * f1[at(L - 1)] + d.m12.f1 * f2[at(L - 1)];
      const Complex a2 = d.m21.f1 * f1[at(L - 1)] + d.m22.f1 * f2[at(L - 1)];
      const Complex dF = g1 * a1 + g2 * a2;
      if (thickness) r.dTL[at(L)] = -dF * dadTL / FQ;
      else r.dPE[at(L)] = -dF / FQ;
    }
    const Mat<Complex> m = layerMatrix(plain[at(L)], QZ);
    const Complex n1 = g1 * m.m11 + g2 * m.m21;
    g2 = g1 * m.m12 + g2 * m.m22;
    g1 = n1;
  }
  // The bounding layers' permittivities reach F through their sides only.
  if (B.KBC1 <= 1) {
    const Side<Series> d = side(seeded(first, false), Series(QZ), B.KBC1, B.VPB1, B.YB1, B.ZB1);
    r.dPE[at(first)] = -(g2 * st * d.Y.f1) / FQ;
  }
  if (B.KBC2 <= 1) {
    const Side<Series> d = side(seeded(last, false), Series(QZ), B.KBC2, B.VPB2, B.YB2, B.ZB2);
    r.dPE[at(last)] = -(d.Y.f1 * f1[at(last - 1)]) / FQ;
  }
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
