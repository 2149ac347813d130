// Quadrature of tabulated data: the four-point method of Gill and Miller
// (integral of unequally spaced samples, exact for cubics, with an error
// estimate), shared by the field routines (INT4PT) and the overlap tool.
// Arrays are 1-based (element 0 unused).
#pragma once

#include <span>

// Failure codes of the rule.
inline constexpr int kIntFewPoints = 1;    // fewer than 4 points
inline constexpr int kIntNotDistinct = 3;  // a divided difference over a zero step

struct Int4pt {
  double ans = 0.0;  // the integral
  double er = 0.0;   // its error estimate
  int fail = 0;      // 0, kIntFewPoints or kIntNotDistinct (ans, er then 0)
};

// Integral of F(1..N) over X(1)..X(N). Among the first four points a zero
// step or a zero sum of the three steps always fails; a zero sum of two
// neighbouring steps (x(1) = x(3) or x(2) = x(4) for finite steps) fails
// only with pairSums, and without it the rule goes on with an infinite or
// undefined quotient. Further on, a zero step or sum of steps always fails.
Int4pt int4pt(std::span<const double> X, std::span<const double> F, int N, bool pairSums);

// The field routines' form: ANS := the integral, ER := its error estimate.
// FAIL (set to 0 by the caller) becomes 1 for N < 4 and 3 for a divided
// difference that cannot be formed (two equal abscissae); on a failure ANS
// and ER keep their values.
void INT4PT(std::span<const double> X, std::span<const double> F, int N, double& ANS,
            double& ER, int& FAIL);
