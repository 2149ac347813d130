// The complex number types of the computation: double precision throughout,
// single precision where the layer phase thicknesses are rounded as the
// kernel takes them.
#pragma once

#include <complex>

using Complex = std::complex<double>;
using ComplexF = std::complex<float>;
