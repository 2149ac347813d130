// The four-point rule of Gill and Miller (see quad.h).
//
// Every interval [x(i-1), x(i)] is integrated with the cubics through four
// neighbouring points, in the form of the trapezoid and a correction from
// the second and third divided differences:
//   h (y(i-1) + y(i))/2 - h**3 (D2 + R2 + (H2 - H4) R3)/12,
// where D2 and R2 are the second differences ending at x(i) and at x(i+1),
// R3 the third difference over x(i-2)..x(i+1), and H2, h = H3, H4 the
// lengths of the intervals before, at and after the one integrated. The
// first and the last interval use the cubic through the first and the last
// four points. The error estimate sums the fourth differences R4 weighted
// by the fifth-order terms of the rule. A cubic is integrated exactly.
#include "common/quad.h"

#include <cstddef>

Int4pt int4pt(std::span<const double> X, std::span<const double> F, int N, bool pairSums) {
  if (N < 4) return {0.0, 0.0, kIntFewPoints};
  auto x = [&](int i) { return X[static_cast<std::size_t>(i)]; };
  auto y = [&](int i) { return F[static_cast<std::size_t>(i)]; };

  // First block: the cubic through points 1..4.
  double H2 = x(2) - x(1), H3 = x(3) - x(2), H4 = x(4) - x(3);
  if (H2 == 0.0 || H3 == 0.0 || H4 == 0.0 || (pairSums && (H2 + H3 == 0.0 || H3 + H4 == 0.0)) ||
      H2 + H3 + H4 == 0.0)
    return {0.0, 0.0, kIntNotDistinct};
  double D3 = (y(2) - y(1)) / H2;
  double D1 = (y(3) - y(2)) / H3;
  double H1 = H2 + H3;
  double D2 = (D1 - D3) / H1;
  double R1 = (y(4) - y(3)) / H4;
  double R2 = (R1 - D1) / (H4 + H3);
  H1 = H1 + H4;
  double R3 = (R2 - D2) / H1;
  double ans = H2 * (y(1) + H2 * (D3 / 2 - H2 * (D2 / 6 - (H2 + 2 * H3) * R3 / 12)));
  double S = -H2 * H2 * H2 * (10 * H3 * H1 + (5 * H4 + 3 * H2) * H2) / 60;
  double R4 = 0.0;
  double er = 0.0;

  for (int i = 3; i <= N - 1; ++i) {
    if (i > 3) {
      H4 = x(i + 1) - x(i);
      const double s2 = H4 + H3, s3 = s2 + H2, s4 = s3 + H1;
      if (H4 == 0.0 || s2 == 0.0 || s3 == 0.0 || s4 == 0.0) return {0.0, 0.0, kIntNotDistinct};
      R1 = (y(i + 1) - y(i)) / H4;
      R2 = (R1 - D1) / s2;
      R3 = (R2 - D2) / s3;
      R4 = (R3 - D3) / s4;
    }
    ans += H3 * ((y(i) + y(i - 1)) / 2 - H3 * H3 * (D2 + R2 + (H2 - H4) * R3) / 12);
    const double C = H3 * H3 * H3 * (5 * (2 * H2 * H4 + (H2 + H4) * H3) + 2 * H3 * H3) / 120;
    er += (C + S) * R4;
    S = i == 3 ? 2 * C + S : C;
    if (i == N - 1) {
      // The last interval, on the cubic through the last four points.
      ans += H4 * (y(N) - H4 * (R1 / 2 + H4 * (R2 / 6 + (2 * H3 + H4) * R3 / 12)));
      er -= H4 * H4 * H4 * (10 * H3 * (H2 + H3 + H4) + (5 * H2 + 3 * H4) * H4) * R4 / 60;
      er += S * R4;
    } else {
      H1 = H2;
      H2 = H3;
      H3 = H4;
      D1 = R1;
      D2 = R2;
      D3 = R3;
    }
  }
  return {ans, er, 0};
}

void INT4PT(std::span<const double> X, std::span<const double> F, int N, double& ANS,
            double& ER, int& FAIL) {
  const Int4pt r = int4pt(X, F, N, true);
  if (r.fail != 0) {
    FAIL = r.fail;
    return;
  }
  ANS = r.ans;
  ER = r.er;
}
