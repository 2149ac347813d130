// The test reference for guided modes (see reference.h).
//
// In a layer of constant eps the transverse field F (EY for TE, HY for TM)
// obeys F'' + (eps - QZ) F = 0, primes d/dX with X = k0 x. F and p F' are
// continuous at an interface, p = 1 (TE) or 1/eps (TM). Across a film of
// phase thickness D, with u**2 = eps - QZ,
//   F(D)   = cos(uD) F + sin(uD)/u (pF')/p
//   pF'(D) = -p u**2 sin(uD)/u F + cos(uD) pF'
// (even in u: no branch to choose). The top cladding field exp(g1 X),
// g1 = sqrt(QZ - eps1), starts (F, pF') = (1, p1 g1); a guided mode leaves
// pF' = -pN gN F at the bottom.
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ref {
namespace {

// The field is carried in extended precision: near a mode the field that
// decays into the top cladding has to keep its decaying part against a
// growing part of relative size exp(-2 g L) across an evanescent stretch
// g L, which for two guides a few micrometres apart is near the double
// epsilon.
using Real = long double;
using CReal = std::complex<Real>;

constexpr Real kPi = std::numbers::pi_v<Real>;

// cos(uD) and sin(uD)/u for u**2 = u2; a short series where uD is small,
// where sin(uD)/u would lose digits.
void cosSinc(CReal u2, Real D, CReal& c, CReal& sn) {
  const CReal x2 = u2 * D * D;
  if (std::abs(x2) < 1e-6L) {
    c = 1.0L - x2 / 2.0L + x2 * x2 / 24.0L;
    sn = D * (1.0L - x2 / 6.0L + x2 * x2 / 120.0L);
    return;
  }
  const CReal u = std::sqrt(u2);
  c = std::cos(u * D);
  sn = std::sin(u * D) / u;
}

CReal wide(Complex z) { return {z.real(), z.imag()}; }

CReal weight(const Stack& s, CReal eps) { return s.kpol < 2 ? CReal(1.0L) : 1.0L / eps; }

Real realWeight(const Stack& s, Real eps) { return s.kpol < 2 ? 1.0L : 1.0L / eps; }

CReal mismatch(const Stack& s, const std::vector<CReal>& eps, CReal qz) {
  const std::size_t N = eps.size();
  CReal F = 1.0L;
  CReal G = weight(s, eps[0]) * std::sqrt(qz - eps[0]);
  for (std::size_t L = 1; L + 1 < N; ++L) {
    const CReal u2 = eps[L] - qz, p = weight(s, eps[L]);
    CReal c, sn;
    cosSinc(u2, s.D[L], c, sn);
    const CReal F1 = c * F + sn * G / p;
    G = -p * u2 * sn * F + c * G;
    F = F1;
  }
  return G + weight(s, eps[N - 1]) * std::sqrt(qz - eps[N - 1]) * F;
}

// The zeros, film by film. Where eps > QZ the field is R sin(theta0 + uX)
// with tan(theta0) = u F/F' at the film's top: the zeros in (0, D] are the
// multiples of pi in (theta0, theta0 + uD]. Where eps <= QZ the field is a
// combination of cosh and sinh, which has at most one zero: there is one
// when F changes sign across the film. In the bottom cladding the field
// F cosh(gX) + F'/g sinh(gX) has a zero when F'/F < -g, i.e. when the
// field falls off faster than the decaying solution: F (pF' + p g F) < 0.
int zeros(const Stack& s, Real qz) {
  const std::size_t N = s.eps.size();
  const Real e0 = s.eps[0].real(), eN = s.eps[N - 1].real();
  Real F = 1.0L, G = realWeight(s, e0) * std::sqrt(qz - e0);
  int count = 0;
  for (std::size_t L = 1; L + 1 < N; ++L) {
    const Real e = s.eps[L].real(), p = realWeight(s, e), D = s.D[L];
    const Real u2 = e - qz;
    Real F1, G1;
    if (u2 > 0.0L) {
      const Real u = std::sqrt(u2), c = std::cos(u * D), sn = std::sin(u * D);
      const Real theta0 = std::atan2(F, G / (p * u));
      count += static_cast<int>(std::floor((theta0 + u * D) / kPi) - std::floor(theta0 / kPi));
      F1 = c * F + sn * G / (p * u);
      G1 = -p * u * sn * F + c * G;
    } else {
      const Real g = std::sqrt(-u2), c = std::cosh(g * D);
      const Real sn = g * D < 1e-9L ? D : std::sinh(g * D) / g;
      F1 = c * F + sn * G / p;
      G1 = p * g * g * sn * F + c * G;
      if (F != 0.0L && (F1 == 0.0L || (F1 < 0.0L) != (F < 0.0L))) ++count;
    }
    F = F1;
    G = G1;
  }
  const Real f = G + realWeight(s, eN) * std::sqrt(qz - eN) * F;
  if (F * f < 0.0L) ++count;
  return count;
}

// Newton's method on the dispersion relation of eps from q; the derivative
// by central differences over h (the relation is analytic in QZ). Returns
// whether the last step came down to a few ulps of a double.
bool newton(const Stack& s, const std::vector<CReal>& eps, CReal& q, Real h) {
  for (int i = 0; i < 60; ++i) {
    const CReal slope = (mismatch(s, eps, q + h) - mismatch(s, eps, q - h)) / (2.0L * h);
    const CReal step = mismatch(s, eps, q) / slope;
    q -= step;
    if (!std::isfinite(q.real()) || !std::isfinite(q.imag())) return false;
    if (std::abs(step) <= 1e-17L * std::abs(q)) return true;
  }
  return false;
}

}  // namespace

Stack fromIndices(double wvl, int kpol, const std::vector<double>& n,
                  const std::vector<double>& loss, const std::vector<double>& t) {
  const double k0 = 2.0 * std::numbers::pi / wvl;
  Stack s;
  s.kpol = kpol;
  for (std::size_t L = 0; L < n.size(); ++L) {
    const double kappa = loss[L] / k0;  // extinction coefficient
    s.eps.emplace_back(n[L] * n[L] - kappa * kappa, 2.0 * n[L] * kappa);
    s.D.push_back(static_cast<float>(k0 * t[L]));
  }
  return s;
}

double lowerBound(const Stack& s) { return std::max(s.eps.front().real(), s.eps.back().real()); }

double upperBound(const Stack& s) {
  double hi = s.eps.front().real();
  for (const Complex& e : s.eps) hi = std::max(hi, e.real());
  return hi;
}

Complex dispersion(const Stack& s, Complex qz) {
  std::vector<CReal> eps;
  for (const Complex& e : s.eps) eps.push_back(wide(e));
  const CReal f = mismatch(s, eps, wide(qz));
  return {static_cast<double>(f.real()), static_cast<double>(f.imag())};
}

int zeroCount(const Stack& s, double qz) { return zeros(s, qz); }

// The count falls by one at each mode: the mode of order m is the point
// where it drops from m + 1 to m, bisected until the bracket closes in
// extended precision.
std::vector<double> losslessModes(const Stack& s) {
  const Real lo = lowerBound(s), hi = upperBound(s);
  std::vector<double> modes;
  if (!(hi > lo)) return modes;
  const Real edge = lo + (hi - lo) * 1e-14L;
  const int total = zeros(s, edge);
  for (int m = 0; m < total; ++m) {
    Real a = edge, b = hi;
    for (;;) {
      const Real mid = 0.5L * (a + b);
      if (mid <= a || mid >= b) break;
      (zeros(s, mid) > m ? a : b) = mid;
    }
    modes.push_back(static_cast<double>(0.5L * (a + b)));
  }
  return modes;
}

Modes guidedModes(const Stack& s, int steps) {
  Modes out;
  Stack real = s;
  for (Complex& e : real.eps) e = e.real();
  const std::vector<double> lossless = losslessModes(real);
  bool lossy = false;
  for (const Complex& e : s.eps) lossy = lossy || e.imag() != 0.0;
  if (!lossy) {
    out.qz.assign(lossless.begin(), lossless.end());
    return out;
  }
  // The difference step stays well inside the spacing of the roots, so
  // that a close pair does not spoil the slope.
  Real h = 1e-6L;
  for (std::size_t i = 1; i < lossless.size(); ++i)
    h = std::min(h, 1e-3L * (lossless[i - 1] - lossless[i]));
  for (double q0 : lossless) {
    CReal q = q0;
    for (int k = 1; k <= steps; ++k) {
      const Real t = static_cast<Real>(k) / steps;
      std::vector<CReal> eps;
      for (const Complex& e : s.eps) eps.emplace_back(e.real(), t * e.imag());
      if (!newton(s, eps, q, h)) out.ok = false;
      if ((q - eps.front()).real() <= 0.0L || (q - eps.back()).real() <= 0.0L) out.ok = false;
    }
    out.qz.emplace_back(static_cast<double>(q.real()), static_cast<double>(q.imag()));
  }
  return out;
}

}  // namespace ref
