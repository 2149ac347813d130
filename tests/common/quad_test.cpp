// The four-point rule: integrals known in closed form through INT4PT, the
// failures of both forms (INT4PT keeps its results, the overlap tool's
// form of the rule passes over a zero sum of two neighbouring steps).
#include "common/quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>


namespace {

constexpr double kPi = 3.141592653589793;

// A 1-based table of x and f(x).
struct Table {
  std::vector<double> x{0.0}, f{0.0};
  template <typename Fn>
  Table(const std::vector<double>& xs, Fn fn) {
    for (double v : xs) {
      x.push_back(v);
      f.push_back(fn(v));
    }
  }
  int n() const { return int(x.size()) - 1; }
};

TEST(Int4pt, IntegratesCubicsExactly) {
  // p(x) = 2x^3 - x^2 + 3x - 1, P its antiderivative.
  auto p = [](double x) { return ((2 * x - 1) * x + 3) * x - 1; };
  auto P = [](double x) { return ((x / 2 - 1.0 / 3) * x + 1.5) * x * x - x; };
  const std::vector<std::vector<double>> grids = {
      {0.0, 0.3, 0.5, 1.1},                       // N = 4: first and last interval only
      {0.0, 0.3, 0.5, 1.1, 1.2, 2.0},             // uneven, interior blocks
      {-1.0, -0.2, 0.0, 0.1, 0.7, 1.5, 1.6, 3.0},  // longer, crossing zero
      {2.0, 1.2, 1.1, 0.5, 0.3, 0.0},             // decreasing: the integral from 2 to 0
  };
  // Exact rule on a cubic: only rounding of sums of O(10) terms remains.
  constexpr double kRound = 1e-12;
  for (const auto& g : grids) {
    Table t(g, p);
    double ans = 0, er = 99;
    int fail = 0;
    INT4PT(t.x, t.f, t.n(), ans, er, fail);
    EXPECT_EQ(fail, 0);
    EXPECT_NEAR(ans, P(g.back()) - P(g.front()), kRound) << "N=" << t.n();
    // The fourth differences of a cubic vanish, so does the error estimate.
    EXPECT_NEAR(er, 0.0, kRound) << "N=" << t.n();
  }
}

TEST(Int4pt, GaussianToFourthOrder) {
  std::vector<double> xs;
  for (int i = 0; i <= 40; ++i) xs.push_back(-4.0 + 0.2 * i);
  Table t(xs, [](double x) { return std::exp(-x * x); });
  double ans = 0, er = 0;
  int fail = 0;
  INT4PT(t.x, t.f, t.n(), ans, er, fail);
  EXPECT_EQ(fail, 0);
  // Local cubics on h = 0.2: error ~ (b-a) h^4 max|f''''| / 720 = 8 * 0.0016
  // * 12 / 720 ~ 2e-4 at worst; the smooth Gaussian does far better.
  constexpr double kFourthOrder = 2e-4;
  EXPECT_NEAR(ans, std::sqrt(kPi) * std::erf(4.0), kFourthOrder);
  EXPECT_LT(std::fabs(er), kFourthOrder);
}

TEST(Int4pt, FailuresLeaveResultsUnchanged) {
  struct Case {
    std::vector<double> x;
    int fail;
  };
  const std::vector<Case> cases = {
      {{0.0, 1.0, 2.0}, 1},                 // fewer than 4 points
      {{0.0, 0.0, 1.0, 2.0, 3.0}, 3},       // equal abscissae in the first block
      {{0.0, 1.0, 2.0, 3.0, 3.0, 4.0}, 3},  // equal abscissae further on
      {{0.0, 1.0, 2.0, 1.0, 0.5}, 3},       // back and forth: H3 + H4 = 0
  };
  for (const Case& c : cases) {
    Table t(c.x, [](double x) { return x; });
    double ans = 7.0, er = 8.0;
    int fail = 0;
    INT4PT(t.x, t.f, t.n(), ans, er, fail);
    EXPECT_EQ(fail, c.fail) << "N=" << t.n();
    EXPECT_EQ(ans, 7.0);
    EXPECT_EQ(er, 8.0);
  }
}

// Where the two forms part: a zero sum of two neighbouring steps among the
// first four points (x(1) = x(3) or x(2) = x(4)) fails only the strict
// form; the other goes on to a result that is not finite.
TEST(Int4pt, PairSumsFailOnlyTheStrictForm) {
  const std::vector<std::vector<double>> grids = {
      {0.0, 1.0, 0.0, 2.0, 3.0},  // H2 + H3 = 0
      {0.0, 1.0, 2.0, 1.0, 3.0},  // H3 + H4 = 0
  };
  for (const auto& g : grids) {
    Table t(g, [](double x) { return x * x; });
    EXPECT_EQ(int4pt(t.x, t.f, t.n(), true).fail, kIntNotDistinct);
    const Int4pt lenient = int4pt(t.x, t.f, t.n(), false);
    EXPECT_EQ(lenient.fail, 0);
    EXPECT_FALSE(std::isfinite(lenient.ans));
  }
}

}  // namespace
