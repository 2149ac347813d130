// A three-layer guide and its closed-form dispersion relation, solved by
// bisection and Newton's method: the physics the mode-search tests compare
// the program with. Independent of the solver: nothing here uses its
// kernel or root finder.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/complex.h"

namespace t98 {

inline constexpr double kPi = 3.141592653589793;

// A three-layer guide: cover q1 | core q2, thickness d | substrate q3, each
// q the square of the complex index (positive imaginary part: loss).
struct Guide {
  const char* name;
  Complex q1, q2, q3;
  double d, wvl;  // um
  int kpol;       // 1 TE, 2 TM
};

inline double k0d(const Guide& w) { return 2.0 * kPi / w.wvl * w.d; }

// The dispersion relation of the three-layer guide.
//
// With X = k0*x the normalised depth and QZ the square of the effective
// index, Maxwell's curl equations for fields independent of y reduce in a
// layer of material constant q (PM = 1) to F'' + (q - QZ) F = 0 for the
// field F = EY (TE) or HY (TM), primes d/dX. The other tangential
// component follows from the curl equation of the other field: HZ is
// proportional to F' (TE, the same factor in every layer), EZ to F'/eps
// (TM, eps = q). Both tangential components are continuous at an
// interface, so F and p*F' are, with p = 1 (TE) or 1/q (TM).
//
// Cover X < 0: F = exp(g1*X), core 0 <= X <= D = k0*d:
// F = cos(u X) + (p1 g1/p2) sin(u X)/u, substrate X > D:
// F = F(D) exp(-g3 (X - D)), with u**2 = q2 - QZ, g1 = sqrt(QZ - q1),
// g3 = sqrt(QZ - q3). F and p*F' match at X = 0 by construction;
// p2 F'(D) = -p3 g3 F(D) gives, times p2,
//   p2 (p1 g1 + p3 g3) cos(u D) - (p2**2 u**2 - p1 p3 g1 g3) sin(u D)/u = 0.
// Only u**2 enters (cos and sin(uD)/u are even in u), so the core needs no
// branch and the relation has no poles. A guided mode has fields decaying
// away from the core, Re g1 > 0 and Re g3 > 0 (signs s1 = s3 = +1); a
// cladding sign -1 gives a leaky mode, whose field grows outward on that
// side.
inline Complex dispersion(const Guide& w, double D, Complex q, double s1 = 1.0, double s3 = 1.0) {
  const Complex one{1.0, 0.0};
  const Complex p1 = w.kpol < 2 ? one : one / w.q1;
  const Complex p2 = w.kpol < 2 ? one : one / w.q2;
  const Complex p3 = w.kpol < 2 ? one : one / w.q3;
  const Complex u2 = w.q2 - q, u = std::sqrt(u2);
  const Complex g1 = s1 * std::sqrt(q - w.q1), g3 = s3 * std::sqrt(q - w.q3);
  const Complex sinc = std::abs(u) * D < 1e-6 ? Complex(D) : std::sin(u * D) / u;
  return p2 * (p1 * g1 + p3 * g3) * std::cos(u * D) - (p2 * p2 * u2 - p1 * p3 * g1 * g3) * sinc;
}

// Newton's method on the relation from q (derivative by central
// differences; the relation is analytic in QZ).
inline Complex newton(const Guide& w, double D, Complex q, double s1 = 1.0, double s3 = 1.0) {
  for (int i = 0; i < 60; ++i) {
    const double h = 1e-7;
    const Complex slope =
        (dispersion(w, D, q + h, s1, s3) - dispersion(w, D, q - h, s1, s3)) / (2.0 * h);
    const Complex step = dispersion(w, D, q, s1, s3) / slope;
    q -= step;
    if (std::abs(step) < 1e-15 * std::abs(q)) break;
  }
  return q;
}

// The guided modes, highest QZ (mode 0) first: the relation is real on the
// real QZ axis between the larger cladding constant and the core constant
// when the indices are real, so the roots of the lossless guide (real parts
// of the indices) are bracketed by sign changes and bisected; the imaginary
// parts are then switched on in twenty steps, Newton's method following
// each root.
inline std::vector<Complex> guidedModes(const Guide& w) {
  const double D = k0d(w);
  Guide real = w;
  real.q1 = w.q1.real();
  real.q2 = w.q2.real();
  real.q3 = w.q3.real();
  const double lo = std::max(w.q1.real(), w.q3.real()), hi = w.q2.real();
  auto f = [&](double x) { return dispersion(real, D, x).real(); };
  std::vector<Complex> modes;
  const int n = 4000;
  const double edge = (hi - lo) * 1e-12;
  double xa = lo + edge, fa = f(xa);
  for (int i = 1; i <= n; ++i) {
    const double xb = i < n ? lo + (hi - lo) * i / n : hi - edge, fb = f(xb);
    if ((fa < 0.0) != (fb < 0.0)) {
      double a = xa, b = xb, fA = fa;
      for (int k = 0; k < 200 && a < b; ++k) {
        const double m = 0.5 * (a + b), fm = f(m);
        if ((fm < 0.0) == (fA < 0.0)) {
          a = m;
          fA = fm;
        } else {
          b = m;
        }
      }
      modes.emplace_back(0.5 * (a + b), 0.0);
    }
    xa = xb;
    fa = fb;
  }
  std::reverse(modes.begin(), modes.end());
  for (Complex& q : modes)
    for (int s = 1; s <= 20; ++s) {
      const double t = s / 20.0;
      Guide c = w;
      c.q1 = {w.q1.real(), t * w.q1.imag()};
      c.q2 = {w.q2.real(), t * w.q2.imag()};
      c.q3 = {w.q3.real(), t * w.q3.imag()};
      q = newton(c, D, q);
    }
  return modes;
}

}  // namespace t98
