// The program's constants, each written with the digits its results
// depend on: changing a digit here moves printed figures.
#pragma once

namespace k98 {

// pi as the solver and the material models write it (13 decimals).
inline constexpr double PI = 3.1415926535898;
// Radians to degrees, 180/3.141592654 as the far-field routines take it.
inline constexpr double RTODEG = 57.29577950560105;
// ln 10, for phase integrals in decades.
inline constexpr double LN10 = 2.302585092294;

}  // namespace k98
