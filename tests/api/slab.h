// The symmetric slab of the library's tests: core n1 of thickness d
// between claddings n2, its modes from the closed-form phase condition
// (solved by bisection), the core's share of a TE mode's power, the TE0
// near-field width and the TE field itself.
#pragma once

#include <cmath>
#include <numbers>

#include "luntar98/luntar98.h"

namespace t98 {

using luntar98::Layer;
using luntar98::Polarisation;
using luntar98::Stack;

// A symmetric slab: core n1 of thickness d between claddings n2.
struct Slab {
  double n1, n2, d, wvl;
  Polarisation pol;

  Stack stack() const {
    Stack s;
    s.wavelength = wvl;
    s.polarisation = pol;
    s.layers = {Layer::index(n2), Layer::index(n1, d), Layer::index(n2)};
    return s;
  }
  double k0() const { return 2.0 * std::numbers::pi / wvl; }
  // Transverse wave numbers inside (kappa) and outside (gamma), 1/um.
  double kappa(double neff) const { return k0() * std::sqrt(n1 * n1 - neff * neff); }
  double gamma(double neff) const { return k0() * std::sqrt(neff * neff - n2 * n2); }
  // The phase condition of order m: kappa d = m pi + 2 atan(r gamma/kappa),
  // r = 1 in TE and (n1/n2)^2 in TM; its root by bisection, or NaN when
  // the order is cut off.
  double neff(int m) const {
    const double r = pol == Polarisation::TE ? 1.0 : (n1 * n1) / (n2 * n2);
    auto f = [&](double ne) {
      return kappa(ne) * d - m * std::numbers::pi - 2.0 * std::atan(r * gamma(ne) / kappa(ne));
    };
    double lo = n2 * (1 + 1e-15), hi = n1 * (1 - 1e-15);
    if (f(lo) <= 0.0) return std::nan("");
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (f(mid) > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }
  // Share of the integral of |E|^2 inside the core of the TE mode of order
  // m: cos (even m) or sin (odd m) inside, exponential tails outside.
  double coreShareTE(int m, double ne) const {
    const double k = kappa(ne), g = gamma(ne), a = d / 2.0;
    const double s = (m % 2 == 0 ? 1.0 : -1.0) * std::sin(2.0 * k * a) / (2.0 * k);
    const double edge = m % 2 == 0 ? std::cos(k * a) : std::sin(k * a);
    return (a + s) / (a + s + edge * edge / g);
  }
  // Full width at half maximum of |E|^2 of the TE0 mode, um.
  double fwhpTE0(double ne) const {
    const double k = kappa(ne), g = gamma(ne), a = d / 2.0;
    const double c2 = std::cos(k * a) * std::cos(k * a);
    if (c2 <= 0.5) return std::numbers::pi / (2.0 * k);
    return 2.0 * (a + std::log(2.0 * c2) / (2.0 * g));
  }
  // E of the TE mode of order m at x (from the top of the core): cos or
  // sin about the centre inside, exponential tails outside, normalised to
  // unit power.
  double fieldTE(int m, double ne, double x) const {
    const double k = kappa(ne), g = gamma(ne), a = d / 2.0, u = x - a;
    auto inside = [&](double t) { return m % 2 == 0 ? std::cos(k * t) : std::sin(k * t); };
    double e;
    if (u < -a) e = inside(-a) * std::exp(g * (u + a));
    else if (u > a) e = inside(a) * std::exp(-g * (u - a));
    else e = inside(u);
    const double s = (m % 2 == 0 ? 1.0 : -1.0) * std::sin(2.0 * k * a) / (2.0 * k);
    const double edge = inside(a);
    return e / std::sqrt(a + s + edge * edge / g);
  }
};

}  // namespace t98
