// Newton's polish of a root of the eigen-condition (see polish.h).
//
// The residual is a function of QZ through the layers' p**2 = (TR KC)**2 (QN - QZ)
// (the layer matrices are even in the phase p) and through the open
// bounding layers' W = +-sqrt(QN - QZ). With t the variable of the
// iteration (QZ itself, or the W of one open bounding layer, QZ = QN - t**2)
// and s = dQZ/dt, the layer matrix and its derivative are
//   CL1 = cos p,                 dCL1 = (TR KC)**2 sinc(p) s / 2,
//   CL2 = i YN WX sin p,         dCL2 = -i YN TR KC (sinc(p) + cos p) s / 2,
//   CL3 = i TR KC sinc(p) / YN,  dCL3 = i (TR KC)**3 g(p) s / (2 YN),
// sinc(p) = sin(p)/p, g(p) = (sin p - p cos p)/p**3, all even in p and
// finite at cut-off (p = 0); the stack matrix CM = CL(L2)...CL(L1+1) and
// its derivative by the product rule; an open bounding layer's
// dW/dt = -s/(2 W), 1 for the layer whose W is t.
#include "solver/polish.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/index.h"

namespace {

constexpr Complex kI{0.0, 1.0};
constexpr int kSteps = 12;             // Newton steps at most
constexpr double kSettled = 1.0E-13;   // a step below this (relative) has reached the roundings

// The product by the schoolbook formula. The library's also recovers an
// infinity from a NaN-valued product (inf times 0 in one part), at a
// branch on every product; the walks' values are finite, and where a
// derivative is infinite (at a branch point) the callers take a NaN as
// they take an infinity: as no slope.
Complex mul(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// A value and its derivative in t.
struct Dual {
  Complex v, d;
};
Dual operator*(Dual a, Dual b) { return {mul(a.v, b.v), mul(a.d, b.v) + mul(a.v, b.d)}; }
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }

// The principal square root (a negative real axis of either sign of zero
// maps to +i): half-angle formulas, which the walks' many evaluations
// take at a fraction of the library's cost; the library's beyond the
// range where x*x + y*y neither overflows nor underflows.
Complex principal(Complex z) {
  const double x = z.real(), y = z.imag() == 0.0 ? 0.0 : z.imag();
  const double m = std::max(std::fabs(x), std::fabs(y));
  if (!(m > 1.0E-150 && m < 1.0E150)) return std::sqrt(Complex(x, y));
  const double r = std::sqrt(x * x + y * y);
  if (x >= 0.0) {
    const double t = std::sqrt(0.5 * (r + x));
    return {t, y / (2.0 * t)};
  }
  const double t = std::sqrt(0.5 * (r - x));
  return {std::fabs(y) / (2.0 * t), std::copysign(t, y)};
}

// 1/z as conj(z)/|z|**2, for the moderate |z| of the layer phases and
// admittances (the library's division guards against overflows these do
// not reach).
Complex reciprocal(Complex z) { return std::conj(z) / std::norm(z); }

// cos and sin of p = a + ib with cosh b and sinh b from one expm1 (sinh
// stays exact in relative terms as b goes to 0). SYSMAT keeps common's
// cosSin, whose roundings the report files were written with.
void cosSinOne(Complex p, Complex& c, Complex& s) {
  const double ca = std::cos(p.real()), sa = std::sin(p.real()), b = p.imag();
  double chb, shb;
  if (std::fabs(b) < 20.0) {
    const double em = std::expm1(b), e = em + 1.0;
    shb = 0.5 * (em + em / e);
    chb = 0.5 * (e + 1.0 / e);
  } else {
    chb = 0.5 * std::exp(std::fabs(b));
    shb = std::copysign(chb, b);
  }
  c = {ca * chb, -sa * shb};
  s = {sa * chb, ca * shb};
}

// The series of sin(p)/p and of (sin p - p cos p)/p**3 in p**2:
// (-1)**k/(2k+1)! and (-1)**k (2k+2)/(2k+3)!, k = 0 .. 9 (at |p| < 1 the
// next terms are below 1e-19).
struct SincSeries {
  double sinc[10], g[10];
  constexpr SincSeries() : sinc{}, g{} {
    double f = 1.0;  // (2k+1)!
    for (int k = 0; k < 10; ++k) {
      const double sign = k % 2 ? -1.0 : 1.0;
      sinc[k] = sign / f;
      g[k] = sign * (2.0 * k + 2.0) / (f * (2.0 * k + 2.0) * (2.0 * k + 3.0));
      f *= (2.0 * k + 2.0) * (2.0 * k + 3.0);
    }
  }
};
constexpr SincSeries kSincSeries;

// sin(p)/p and (sin p - p cos p)/p**3 from s = sin p, c = cos p; by their
// series (Horner's rule in p**2) for |p| < 1.
void sincs(Complex p, Complex s, Complex c, Complex& sinc, Complex& g) {
  const Complex p2 = p * p;
  if (std::norm(p) >= 1.0) {
    const Complex q = reciprocal(p);
    sinc = s * q;
    g = (s - p * c) * (q * q * q);
    return;
  }
  // Below |p|**2 = 1/4 the terms from k = 7 on are below 5e-17.
  const int last = std::norm(p2) < 0.0625 ? 6 : 9;
  sinc = kSincSeries.sinc[last];
  g = kSincSeries.g[last];
  for (int k = last - 1; k >= 0; --k) {
    sinc = mul(sinc, p2) + kSincSeries.sinc[k];
    g = mul(g, p2) + kSincSeries.g[k];
  }
}

// The variable of the iteration: QZ, or the W of the open bounding layer
// `layer` (0 for none).
struct Variable {
  int layer = 0;
  Complex QN;   // that layer's QN
  Complex QZ(Complex t) const { return layer ? QN - t * t : t; }
  Complex s(Complex t) const { return layer ? -2.0 * t : Complex{1.0}; }
};

// One bounding side: (U, Y) and their derivatives.
struct Side {
  Dual U, Y;
};

Side side(const Structure& S, const Variable& v, Complex t, int kbc, int layer, Complex vpb,
          Complex yb, Complex zb) {
  if (kbc <= 1) {
    const Complex QZ = v.QZ(t);
    Dual W;
    if (v.layer == layer) {
      W = {t, 1.0};
    } else {
      W.v = branchRoot(S.QN[at(layer)] - QZ, vpb);
      W.d = -v.s(t) / (2.0 * W.v);
    }
    const Complex YN = S.YN[at(layer)];
    return {{1.0, 0.0}, {YN * W.v, YN * W.d}};
  }
  if (kbc == 2) return {{1.0, 0.0}, {yb, 0.0}};
  return {{zb, 0.0}, {1.0, 0.0}};
}

// The film product CM and its derivative in QZ by the product rule, then
// the bounding sides; the derivative in t is that in QZ times s, the
// variable's own layer apart.
EigenSlope evaluate(const EigenCondition& e, const Variable& v, Complex t) {
  const Structure& S = e.S;
  const BdyconRecord& B = e.B;
  const Complex QZ = v.QZ(t), s = v.s(t);
  Dual m1{1.0, 0.0}, m2{}, m3{}, m4{1.0, 0.0};  // CM(1,1), CM(2,1), CM(1,2), CM(2,2)
  for (const EigenCondition::Film& f : e.films) {
    const Complex wx = principal(f.QN - QZ), p = mul(f.a, wx);
    Complex sinc, g;
    Complex c, sn;
    cosSinOne(p, c, sn);
    sincs(p, sn, c, sinc, g);
    const Dual cl1{c, mul(f.a2h, sinc)};
    const Dual cl2{mul(f.iYN, mul(wx, sn)), mul(f.iYNah, sinc + c)};
    const Dual cl3{mul(f.iaZN, sinc), mul(f.ia3ZNh, g)};
    const Dual n1 = cl1 * m1 + cl3 * m2, n2 = cl2 * m1 + cl1 * m2;
    const Dual n3 = cl1 * m3 + cl3 * m4, n4 = cl2 * m3 + cl1 * m4;
    m1 = n1;
    m2 = n2;
    m3 = n3;
    m4 = n4;
  }
  if (v.layer) {
    m1.d *= s;
    m2.d *= s;
    m3.d *= s;
    m4.d *= s;
  }
  const Side top = side(S, v, t, B.KBC1, B.L1, B.VPB1, B.YB1, B.ZB1);
  const Side bottom = side(S, v, t, B.KBC2, B.L2 + 1, B.VPB2, B.YB2, B.ZB2);
  const Dual a1 = m1 * top.U + m3 * top.Y, a3 = m1 * top.U - m3 * top.Y;
  const Dual a2 = m2 * top.U + m4 * top.Y, a4 = m2 * top.U - m4 * top.Y;
  const int K1 = std::clamp(B.KBD1, 1, 2), K2 = std::clamp(B.KBD2, 1, 2);
  const Dual& a = K1 == 1 ? a1 : a3;
  const Dual& b = K1 == 1 ? a2 : a4;
  const Dual F = K2 == 1 ? bottom.Y * a + bottom.U * b : bottom.Y * a - bottom.U * b;
  return {F.v, F.d};
}

}  // namespace

Complex branchRoot(Complex qx, Complex vpb) {
  Complex w = principal(qx);
  if (w.real() * vpb.real() + w.imag() * vpb.imag() < 0.0) w = -w;
  return w;
}

EigenCondition::EigenCondition(const Structure& S_, const BdyconRecord& B_) : S(S_), B(B_) {
  const Complex KC = S.KCC;
  for (int L = B.L1 + 1; L <= B.L2; ++L) {
    const Complex a = S.TR[at(L)] * KC, YN = S.YN[at(L)], ZN = reciprocal(YN);
    films.push_back({S.QN[at(L)], a, kI * YN, kI * a * ZN, a * a / 2.0, -kI * YN * a / 2.0,
                     kI * a * a * a * ZN / 2.0});
  }
}

EigenSlope EigenCondition::operator()(Complex QZ) const { return evaluate(*this, Variable{}, QZ); }

EigenSlope eigenSlope(const Structure& S, const BdyconRecord& B, Complex QZ) {
  return EigenCondition(S, B)(QZ);
}

Complex polishRoot(const Structure& S, const BdyconRecord& B, Complex QZ, double reach) {
  if (!std::isfinite(QZ.real()) || !std::isfinite(QZ.imag())) return QZ;
  // The open bounding layer whose branch point lies nearest: its W is the
  // variable (QZ itself when neither bounding layer is open).
  Variable v;
  Complex vpb;
  double nearest = std::numeric_limits<double>::infinity();
  struct Bound {
    int kbc, layer;
    Complex vpb;
  };
  for (const Bound& b : {Bound{B.KBC1, B.L1, B.VPB1}, Bound{B.KBC2, B.L2 + 1, B.VPB2}})
    if (b.kbc <= 1 && std::abs(S.QN[at(b.layer)] - QZ) < nearest) {
      nearest = std::abs(S.QN[at(b.layer)] - QZ);
      v.layer = b.layer;
      v.QN = S.QN[at(b.layer)];
      vpb = b.vpb;
    }
  Complex t = v.layer ? branchRoot(v.QN - QZ, vpb) : QZ;
  const double scale = std::max(1.0, std::abs(QZ));
  const EigenCondition condition(S, B);
  bool settled = false;
  for (int k = 0; k < kSteps && !settled; ++k) {
    const EigenSlope e = evaluate(condition, v, t);
    if (e.F == Complex{}) {
      settled = true;
      break;
    }
    const Complex dt = e.F / e.dF;
    if (!std::isfinite(dt.real()) || !std::isfinite(dt.imag())) return QZ;
    t -= dt;
    settled = std::abs(dt * v.s(t)) <= kSettled * scale;
  }
  Complex polished = v.QZ(t);
  // A real root stays real: what imaginary part the iteration leaves on a
  // real start is rounding.
  if (QZ.imag() == 0.0 && std::abs(polished.imag()) <= kSettled * scale) polished.imag(0.0);
  if (!settled || std::abs(polished - QZ) > reach * scale) return QZ;
  // Still on the sheet the root was found on.
  if (v.layer && std::abs(branchRoot(v.QN - polished, vpb) - t) > std::abs(t) * 1.0E-6 + 1.0E-300)
    return QZ;
  return polished;
}
