// Truncated Taylor series of second order in one variable t,
//   f(t) = f0 + f1 t + f2 t**2 + O(t**3),
// over real or complex coefficients. A formula written for double (or
// Complex) and evaluated on these gives its value with its first and second
// derivatives along t exactly (to rounding): the material models'
// wavelength and composition slopes, and the eigen-condition along a
// mode's path in wavelength.
#pragma once

#include <cmath>
#include <complex>

template <class S>
struct Taylor {
  S f0{}, f1{}, f2{};

  Taylor() = default;
  Taylor(S v) : f0(v) {}  // NOLINT: a constant is a series
  Taylor(S v, S d1, S d2) : f0(v), f1(d1), f2(d2) {}
  // The variable itself, at v.
  static Taylor variable(S v) { return {v, S(1.0), S{}}; }

  S value() const { return f0; }
  S first() const { return f1; }           // df/dt
  S second() const { return 2.0 * f2; }    // d2f/dt2
};

// g(u(t)) from g and its first two derivatives at u0 = u.f0.
template <class S>
Taylor<S> chain(S g0, S g1, S g2, const Taylor<S>& u) {
  return {g0, g1 * u.f1, g1 * u.f2 + 0.5 * g2 * u.f1 * u.f1};
}

template <class S>
Taylor<S> operator+(const Taylor<S>& a, const Taylor<S>& b) {
  return {a.f0 + b.f0, a.f1 + b.f1, a.f2 + b.f2};
}
template <class S>
Taylor<S> operator-(const Taylor<S>& a, const Taylor<S>& b) {
  return {a.f0 - b.f0, a.f1 - b.f1, a.f2 - b.f2};
}
template <class S>
Taylor<S> operator-(const Taylor<S>& a) {
  return {-a.f0, -a.f1, -a.f2};
}
template <class S>
Taylor<S> operator*(const Taylor<S>& a, const Taylor<S>& b) {
  return {a.f0 * b.f0, a.f0 * b.f1 + a.f1 * b.f0, a.f0 * b.f2 + a.f1 * b.f1 + a.f2 * b.f0};
}
template <class S>
Taylor<S> operator/(const Taylor<S>& a, const Taylor<S>& b) {
  const S q0 = a.f0 / b.f0;
  const S q1 = (a.f1 - q0 * b.f1) / b.f0;
  return {q0, q1, (a.f2 - q0 * b.f2 - q1 * b.f1) / b.f0};
}
// Mixed with a plain number (the models' constants are doubles).
template <class S, class N>
Taylor<S> operator+(const Taylor<S>& a, N b) { return a + Taylor<S>(S(b)); }
template <class S, class N>
Taylor<S> operator+(N a, const Taylor<S>& b) { return Taylor<S>(S(a)) + b; }
template <class S, class N>
Taylor<S> operator-(const Taylor<S>& a, N b) { return a - Taylor<S>(S(b)); }
template <class S, class N>
Taylor<S> operator-(N a, const Taylor<S>& b) { return Taylor<S>(S(a)) - b; }
template <class S, class N>
Taylor<S> operator*(const Taylor<S>& a, N b) { return {a.f0 * S(b), a.f1 * S(b), a.f2 * S(b)}; }
template <class S, class N>
Taylor<S> operator*(N a, const Taylor<S>& b) { return b * a; }
template <class S, class N>
Taylor<S> operator/(const Taylor<S>& a, N b) { return a * (S(1.0) / S(b)); }
template <class S, class N>
Taylor<S> operator/(N a, const Taylor<S>& b) { return Taylor<S>(S(a)) / b; }
template <class S>
Taylor<S>& operator+=(Taylor<S>& a, const Taylor<S>& b) { return a = a + b; }

// The square root whose value is root (a branch the caller chose):
// (r0 + r1 t + r2 t**2)**2 = v.
template <class S>
Taylor<S> sqrtFrom(const Taylor<S>& v, S root) {
  const S r1 = v.f1 / (2.0 * root);
  return {root, r1, (v.f2 - r1 * r1) / (2.0 * root)};
}
template <class S>
Taylor<S> sqrt(const Taylor<S>& v) {
  using std::sqrt;
  return sqrtFrom(v, sqrt(v.f0));
}
template <class S>
Taylor<S> pow(const Taylor<S>& u, double a) {
  using std::pow;
  const S p = pow(u.f0, a - 2.0);
  return chain(p * u.f0 * u.f0, a * p * u.f0, a * (a - 1.0) * p, u);
}

// Real series compare by their values: a formula's branches are taken at t = 0.
inline bool operator<(const Taylor<double>& a, double b) { return a.f0 < b; }
inline bool operator>(const Taylor<double>& a, double b) { return a.f0 > b; }
inline bool operator<=(const Taylor<double>& a, double b) { return a.f0 <= b; }
inline bool operator>=(const Taylor<double>& a, double b) { return a.f0 >= b; }
inline bool isfinite(const Taylor<double>& a) {
  return std::isfinite(a.f0) && std::isfinite(a.f1) && std::isfinite(a.f2);
}
