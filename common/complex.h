// The complex number types of the computation: double precision throughout,
// single precision where the layer phase thicknesses are rounded as the
// kernel takes them.
#pragma once

#include <cmath>
#include <complex>

using Complex = std::complex<double>;
using ComplexF = std::complex<float>;

// cos and sin of p = a + ib through cos a, sin a, cosh b, sinh b: the
// layer matrices' trigonometry at a fraction of the cost of std::cos and
// std::sin of a complex argument.
inline void cosSin(Complex p, Complex& c, Complex& s) {
  const double ca = std::cos(p.real()), sa = std::sin(p.real());
  const double chb = std::cosh(p.imag()), shb = std::sinh(p.imag());
  c = {ca * chb, -sa * shb};
  s = {sa * chb, ca * shb};
}
