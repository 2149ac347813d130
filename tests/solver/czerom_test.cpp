// CZEROM on manufactured functions with roots placed by hand: roots found
// from nearby guesses (three roots, a conjugate pair, two close roots),
// the starting points, coincidence with an earlier root, deflation by
// later guesses, which test ends a search, the end of the search after
// failures, the set-up limits, degenerate interpolation
// (status 4 instead of a division by zero), a missing function, the trace
// layout and levels, and the warning of the two-dimensional problem.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "solver/czerom.h"
#include "solver/solverrec.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

struct Call {
  Complex z;
  int NR;
};
std::vector<Call> calls;               // every evaluation, in order
Complex (*shape)(Complex, int) = nullptr;  // the function under the recorder

Complex recorded(Complex z, int NR) {
  calls.push_back({z, NR});
  return shape(z, NR);
}

// The last point evaluated for root NR.
Complex lastFor(int NR) {
  Complex z{};
  for (const Call& c : calls)
    if (c.NR == NR) z = c.z;
  return z;
}

int callsFor(int NR) {
  int n = 0;
  for (const Call& c : calls) n += c.NR == NR;
  return n;
}

const Complex kR1{1.0, 2.0}, kR2{-2.0, 0.5}, kR3{3.0, -1.0};
Complex cubic(Complex z, int) { return (z - kR1) * (z - kR2) * (z - kR3); }

const Complex kPair{3.0, 2.0};
Complex pair(Complex z, int) { return (z - kPair) * (z - std::conj(kPair)); }

const Complex kCloseA{2.0, 0.0}, kCloseB{2.001, 0.0005};
Complex closeRoots(Complex z, int) { return (z - kCloseA) * (z - kCloseB) * (z + 1.0); }

Complex twoAndFive(Complex z, int) { return (z - 2.0) * (z - 5.0); }
Complex doubleAtTwo(Complex z, int) { return (z - 2.0) * (z - 2.0); }
Complex nearOneAndFar(Complex z, int) { return (z - 1.2) * (z - 100.0); }
Complex constant(Complex, int) { return {1.0, 0.5}; }
// Zero at the first point ever evaluated, 1 elsewhere.
Complex zeroAtFirst(Complex z, int) { return z == calls.front().z ? Complex{} : Complex{1.0, 0.0}; }
// exp has no zeros: Muller's steps toward one stay about 1.4 long, so the
// search cannot converge in a few iterations.
Complex noZero(Complex z, int) { return std::exp(z); }
Complex lessOne(Complex z, int) { return z - 1.0; }
// Per root: no zero, or the zero 0.5.
bool hard[11];
Complex hardOrHalf(Complex z, int NR) { return hard[NR] ? std::exp(z) : z - 0.5; }

std::vector<std::string> linesOf(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::vector<std::string> out;
  std::string cur;
  for (int ch; (ch = std::fgetc(f)) != EOF;) {
    if (ch == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(ch));
    }
  }
  return out;
}

class Czerom : public t98::InProcessWith<SolverRecord> {
 protected:
  CzecomRecord& R = st.CZECOM_MOD;

  void SetUp() override {
    InProcess::SetUp();
    reset();
  }
  void TearDown() override {
    reset();  // closes the report, restores the one-dimensional defaults
    InProcess::TearDown();
  }
  // A fresh record and settings for the next case of a table.
  void reset() {
    if (st.UNITS_MOD.OT) std::fclose(st.UNITS_MOD.OT);
    R = CzecomRecord{};
    R.EPSZ = R.EPSF = 1.0E-8;
    R.II = 30;
    st.QEFFIR_MOD.LXYOPT = 0;
    st.FILEFLAG_MOD.MODOUT = 1;
    st.UNITS_MOD.OT = nullptr;
    calls.clear();
    for (bool& h : hard) h = false;
  }
  // Roots 1..n: guess and entry status.
  void guesses(std::vector<std::pair<Complex, int>> g) {
    R.NN = static_cast<int>(g.size());
    for (std::size_t n = 1; n <= g.size(); ++n) {
      R.Z0[n] = g[n - 1].first;
      R.KR[n] = g[n - 1].second;
    }
  }
  // CZEROM on f with the report and dimension of the fixture's state, as
  // the search calls it; its notes go to the console.
  Outcome run(Complex (*f)(Complex, int)) {
    shape = f;
    return czerom(recorded);
  }
  Outcome czerom(RootFunction F) {
    const Outcome o = CZEROM(R, F, reportFile(st), st.QEFFIR_MOD.LXYOPT >= 1, st.notes);
    con::show(st.notes);
    return o;
  }
  std::vector<std::string> report() { return linesOf(st.UNITS_MOD.OT); }
};

// Each problem's guesses must give each placed root once (in the order of
// the guesses unless anyOrder), converged.
TEST_F(Czerom, FindsPlacedRootsFromNearbyGuesses) {
  struct Problem {
    const char* name;
    Complex (*f)(Complex, int);
    std::vector<Complex> guesses;
    double eps;
    std::vector<Complex> roots;
    double tol;
    bool anyOrder;
  };
  const Complex common{3.0, -1.0E-4}, between{2.0005, 0.0003};
  const Problem problems[] = {
      // |F'| >= 12 at these roots and |F| or the last step is below 1E-8.
      {"three roots", cubic,
       {kR1 + Complex(0.05, -0.03), kR2 + Complex(-0.04, 0.05), kR3 + Complex(0.03, 0.04)},
       1.0E-8, {kR1, kR2, kR3}, 1.0E-7, false},
      // Both from one guess on the real axis: deflation must give the other.
      {"conjugate pair", pair, {common, common}, 1.0E-8, {kPair, std::conj(kPair)}, 1.0E-7, true},
      // 1.1E-3 apart; |F'| ~ 3.4E-3 there, so the 1E-12 tolerances bound the
      // error by ~3E-10.
      {"close roots", closeRoots, {between, between}, 1.0E-12, {kCloseA, kCloseB}, 1.0E-9, true},
  };
  for (const Problem& p : problems) {
    SCOPED_TRACE(p.name);
    reset();
    std::vector<std::pair<Complex, int>> g;
    for (Complex z : p.guesses) g.push_back({z, 3});
    guesses(g);
    R.EPSZ = R.EPSF = p.eps;
    run(p.f);
    EXPECT_EQ(R.NT, R.NN);
    std::vector<bool> taken(p.roots.size(), false);
    for (std::size_t n = 1; n <= p.roots.size(); ++n) {
      EXPECT_GE(R.KR[n], 5) << "root " << n;
      EXPECT_LE(R.KR[n], 7) << "root " << n;
      EXPECT_GE(R.IT[n], 1) << "root " << n;
      EXPECT_LT(R.IT[n], R.II) << "root " << n;
      std::size_t hit = p.roots.size();
      for (std::size_t k = 0; k < p.roots.size(); ++k)
        if (std::abs(R.Z0[n] - p.roots[k]) < p.tol) hit = k;
      ASSERT_LT(hit, p.roots.size()) << "root " << n << " at " << R.Z0[n];
      if (!p.anyOrder) {
        EXPECT_EQ(hit, n - 1);
      }
      EXPECT_FALSE(taken[hit]) << "found twice: " << p.roots[hit];
      taken[hit] = true;
    }
    // The last root was sought deflated by all the others: the values left
    // for the trace are F and F/D at the root returned.
    const std::size_t last = p.roots.size();
    Complex D{1.0, 0.0};
    for (std::size_t n = 1; n < last; ++n) D *= R.Z0[last] - R.Z0[n];
    EXPECT_EQ(R.FCZ, p.f(R.Z0[last], static_cast<int>(last)));
    // The same quotient with the product formed here: a few roundings apart.
    EXPECT_LE(std::abs(R.FZ - R.FCZ / D), 1.0E-12 * std::abs(R.FZ));
  }
}

// The four starting points, computed by hand from the guess, the start
// code and the first direction (-0.6,0.8): start code 0 ignores the guess
// and starts from (1,0), like code 1 at (1,0); code 3 shrinks the spread
// by 1E-3. The search then goes to the root next to (1,0) or 2.
TEST_F(Czerom, StartingPoints) {
  struct Row {
    Complex guess;
    int KR;
    Complex points[4];
  };
  const Row rows[] = {
      {{100.0, 50.0}, 0,
       {{0.5882352941176471, 0.35294117647058826}, {0.684931506849315, -0.49315068493150693},
        {1.8248175182481754, 0.4817518248175182}, {0.9869192977824367, -0.04224738250680714}}},
      {{1.0, 0.0}, 1,
       {{0.5882352941176471, 0.35294117647058826}, {0.684931506849315, -0.49315068493150693},
        {1.8248175182481754, 0.4817518248175182}, {0.9869192977824367, -0.04224738250680714}}},
      {{2.0, 0.0}, 3,
       {{1.9993998881497062, 0.0007996160563543813}, {1.9997196628403777, -0.0009597848546269873},
        {2.000936300952345, 0.0003522637187103753}, {1.9999816128876593, -6.417825598963854e-05}}},
  };
  const double kPointTol = 1.0E-14;  // a few roundings on numbers of size ~2
  for (const Row& r : rows) {
    SCOPED_TRACE(r.KR);
    reset();
    guesses({{r.guess, r.KR}});
    run(nearOneAndFar);
    ASSERT_GE(calls.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(calls[k].z.real(), r.points[k].real(), kPointTol) << "point " << k + 1;
      EXPECT_NEAR(calls[k].z.imag(), r.points[k].imag(), kPointTol) << "point " << k + 1;
    }
    EXPECT_GE(R.KR[1], 5);
    EXPECT_LT(std::abs(R.Z0[1] - 1.2), 1.0E-7);  // |F'(1.2)| ~ 99, |F| < 1E-8
  }
}

TEST_F(Czerom, StartingPointOnAnEarlierRootTakesItsStatus) {
  // Root 2 starts at root 1's value with the spread 1E-3*0.2; its first
  // point lies 1E-3 from 2 in the turned direction (0.28,0.96), inside the
  // EPSZ = 1E-3 coincidence radius (~5E-3 at |z| = 2).
  guesses({{{2.05, 0.02}, 3}, {{2.0, 0.0}, 3}});
  R.EPSZ = 1.0E-3;
  run(twoAndFive);
  EXPECT_GE(R.KR[1], 5);
  EXPECT_LT(std::abs(R.Z0[1] - 2.0), 1.0E-2);  // last step <= EPSZ*sqrt(17)
  EXPECT_EQ(R.KR[2], R.KR[1]);
  EXPECT_EQ(R.IT[2], 0);
  ASSERT_EQ(callsFor(2), 1);
  EXPECT_EQ(R.Z0[2], lastFor(2));
  EXPECT_NEAR(R.Z0[2].real(), 2.000279662599676, 1.0E-15);
  EXPECT_NEAR(R.Z0[2].imag(), 0.0009602149345109411, 1.0E-15);
}

// A later guess whose entry status is above 3 (a root of the previous
// case) deflates too: root 1, guessed next to 2, is kept away from root
// 2's guess 2 and finds 5; root 2 then finds 2.
TEST_F(Czerom, LaterGuessesWithStatusAbove3Deflate) {
  guesses({{{2.05, 0.02}, 3}, {{2.0, 0.0}, 5}});
  run(twoAndFive);
  EXPECT_GE(R.KR[1], 5);
  EXPECT_LT(std::abs(R.Z0[1] - 5.0), 1.0E-7);  // |F'(5)| = 3, |F| < 1E-8
  EXPECT_GE(R.KR[2], 5);
  EXPECT_LT(std::abs(R.Z0[2] - 2.0), 1.0E-7);
}

TEST_F(Czerom, IterateLandingOnAnEarlierRootTakesItsStatus) {
  // A double zero: deflating by root 1 leaves a simple zero at the same
  // place, so root 2's iterations land on root 1.
  guesses({{{2.3, 0.1}, 1}, {{2.3, 0.1}, 1}});
  run(doubleAtTwo);
  EXPECT_GE(R.KR[1], 5);
  EXPECT_EQ(R.KR[2], R.KR[1]);
  EXPECT_GE(R.IT[2], 1);
  EXPECT_EQ(callsFor(2), 4 + R.IT[2]);  // four starting points, one per iteration
  EXPECT_EQ(R.Z0[2], lastFor(2));
  const double d2 = std::norm(R.Z0[2] - R.Z0[1]);
  EXPECT_LE(d2, R.EPSZ * R.EPSZ * (std::norm(R.Z0[2]) + 1.0) * (std::norm(R.Z0[1]) + 1.0));
}

// Roots that reach the iteration limit: status 4, IT = II, the last
// iterate returned; two such roots in a row leave the rest untouched, a
// converged root in between lets the search go on.
TEST_F(Czerom, FailedRootsAndTheEndOfTheSearch) {
  struct Row {
    bool hard[3];
    int KR[3];  // expected; 0 means converged (5..7)
    int NT, KANT;
  };
  const Row rows[] = {
      {{true, true, true}, {4, 4, 3}, 2, 2},
      {{true, false, true}, {4, 0, 4}, 3, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.NT);
    reset();
    for (int n = 0; n < 3; ++n) hard[n + 1] = r.hard[n];
    const Complex g3{0.6, 0.01};
    guesses({{{1.0, 0.0}, 1}, {{0.6, 0.01}, 3}, {g3, 3}});
    R.II = 8;
    R.IT[3] = 99;
    run(hardOrHalf);
    EXPECT_EQ(R.NT, r.NT);
    EXPECT_EQ(R.KANT, r.KANT);
    for (std::size_t n = 1; n <= 3; ++n) {
      if (r.KR[n - 1] == 0) {
        EXPECT_GE(R.KR[n], 5) << "root " << n;
        EXPECT_LT(std::abs(R.Z0[n] - 0.5), 1.0E-7) << "root " << n;
      } else {
        EXPECT_EQ(R.KR[n], r.KR[n - 1]) << "root " << n;
      }
      if (r.KR[n - 1] == 4) {
        EXPECT_EQ(R.IT[n], 8) << "root " << n;
        EXPECT_EQ(R.Z0[n], lastFor(static_cast<int>(n))) << "root " << n;
      }
    }
    if (r.NT == 2) {
      EXPECT_EQ(callsFor(3), 0);
      EXPECT_EQ(R.Z0[3], g3);
      EXPECT_EQ(R.IT[3], 99);
    }
  }
}

// Which test ends the search: a raw value below EPSF gives 6 even though
// the deflated one is small too; a deflated value below EPSF with a raw
// one above it gives 5 (here exp, without a zero, divided by the distance
// 1E9 to root 2's guess: |F/D| < 1E-8 as soon as |F| < 10).
TEST_F(Czerom, ConvergenceStatus) {
  struct Row {
    const char* name;
    Complex (*f)(Complex, int);
    std::vector<std::pair<Complex, int>> guesses;
    int KR, IT;
  };
  auto half = [](Complex z, int) { return z - 0.5; };
  auto expThenFar = [](Complex z, int NR) { return NR == 1 ? std::exp(z) : z - 1.0E9; };
  const Row rows[] = {
      // One Muller step is exact on a linear function; the step, ~0.1, is not small.
      {"raw value small", half, {{{0.6, 0.01}, 3}}, 6, 1},
      {"deflated value small", expThenFar, {{{1.0, 0.0}, 1}, {{1.0E9, 0.0}, 5}}, 5, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    guesses(r.guesses);
    run(r.f);
    EXPECT_EQ(R.KR[1], r.KR);
    EXPECT_EQ(R.IT[1], r.IT);
  }
}

// NN above 10 is cut to 10, tolerances below 1E-12 are raised to it, both
// written back; NN <= 0 does nothing. Roots with a status outside 0..7
// are valued once (for the trace) and kept, with IT = 0.
TEST_F(Czerom, SetUpLimitsAndUnsearchedRoots) {
  struct Row {
    int NN;
    double EPSZ, EPSF;
    int NNout;
    double EPSZout, EPSFout;
  };
  const Row rows[] = {
      {12, 0.0, 1.0E-15, 10, 1.0E-12, 1.0E-12},
      {3, 1.0E-8, 1.0E-12, 3, 1.0E-8, 1.0E-12},
      {0, 0.0, 0.0, 0, 0.0, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.NN);
    reset();
    for (std::size_t n = 1; n <= 10; ++n) {
      R.Z0[n] = Complex(double(n), -1.0);
      R.KR[n] = n % 2 ? -1 : 8;
      R.IT[n] = 99;
    }
    R.NN = r.NN;
    R.EPSZ = r.EPSZ;
    R.EPSF = r.EPSF;
    run(constant);
    EXPECT_EQ(R.NN, r.NNout);
    EXPECT_EQ(R.EPSZ, r.EPSZout);
    EXPECT_EQ(R.EPSF, r.EPSFout);
    EXPECT_EQ(R.NT, r.NNout);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(r.NNout));
    for (std::size_t n = 1; n <= 10; ++n) {
      const bool valued = n <= static_cast<std::size_t>(r.NNout);
      if (valued) {
        EXPECT_EQ(calls[n - 1].NR, static_cast<int>(n));
        EXPECT_EQ(calls[n - 1].z, Complex(double(n), -1.0));
      }
      EXPECT_EQ(R.Z0[n], Complex(double(n), -1.0));
      EXPECT_EQ(R.KR[n], n % 2 ? -1 : 8);
      EXPECT_EQ(R.IT[n], valued ? 0 : 99);
    }
  }
}

// A Muller step that would divide by zero ends the root unconverged
// (status 4) at the best point so far instead of producing NaN. A constant
// function makes the quadratic's slope 0 at the first iteration (all four
// values tie, so the best point is the first). Coincident interpolation
// points are reached with NaN tolerances only: any finite tolerance takes
// a repeated point as a small step (status 7), as the last row shows.
TEST_F(Czerom, DegenerateInterpolationEndsWithStatus4) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    Complex (*f)(Complex, int);
    double eps;
    int KR, IT, calls, KANT;
  };
  const Row rows[] = {
      {"constant function", constant, 1.0E-8, 4, 1, 4, 1},
      {"repeated point", zeroAtFirst, nan, 4, 2, 5, 1},
      {"repeated point, finite tolerances", zeroAtFirst, 1.0E-8, 7, 1, 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    guesses({{{1.0, 0.0}, 1}});
    R.EPSZ = R.EPSF = r.eps;
    run(r.f);
    EXPECT_EQ(R.KR[1], r.KR);
    EXPECT_EQ(R.IT[1], r.IT);
    EXPECT_EQ(R.KANT, r.KANT);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(r.calls));
    EXPECT_EQ(R.Z0[1], calls.front().z);
  }
}

// Without a function every evaluation reports the selection fault on the
// console and the last value (initially 0) is used again: constant values,
// so the root ends with status 4 at its first iteration.
TEST_F(Czerom, NoFunctionSelected) {
  guesses({{{2.0, 0.0}, -1}, {{1.0, 0.0}, 1}});
  czerom(RootFunction{});
  const std::string big2 = "2.BIG Error Selecting Function in CZEROM";
  EXPECT_EQ(outputLines(), (std::vector<std::string>{"1.Big Error Selecting Function in CZEROM",
                                                     big2, big2, big2, big2}));
  EXPECT_EQ(R.KR[1], -1);
  EXPECT_EQ(R.KR[2], 4);
  EXPECT_EQ(R.IT[2], 1);
}

// Every trace line of a small call, written out by hand: F(z) = z - 1 from
// (1,0) with no iterations allowed (the best of the four starting points,
// the fourth, is returned with status 4), and a root not searched.
TEST_F(Czerom, TraceLayout) {
  st.UNITS_MOD.OT = std::tmpfile();
  guesses({{{1.0, 0.0}, 1}, {{2.0, -1.0}, -1}});
  R.II = 0;
  R.KTUO = 4;
  run(lessOne);
  const std::string zero = "( 0.000E+00, 0.000E+00)  ";
  const std::vector<std::string> expected = {
      "",
      " SUBROUTINE CZEROM ITERATIONS.",
      " N KR I" + std::string(11, ' ') + "DZ(I)" + std::string(21, ' ') + "Z(I)" +
          std::string(21, ' ') + "F(Z)" + std::string(17, ' ') + "F(Z)-REDUCED" +
          std::string(8, ' ') + "F-SQD",
      " 1 1  0 " + zero + "( 0.588E+00, 0.353E+00)  (-0.412E+00, 0.353E+00)  "
                          "(-0.412E+00, 0.353E+00)  0.294    ",
      " 1 1  0 " + zero + "( 0.685E+00,-0.493E+00)  (-0.315E+00,-0.493E+00)  "
                          "(-0.315E+00,-0.493E+00)  0.342    ",
      " 1 1  0 " + zero + "( 0.182E+01, 0.482E+00)  ( 0.825E+00, 0.482E+00)  "
                          "( 0.825E+00, 0.482E+00)  0.912    ",
      " 1 1  0 " + zero + "( 0.987E+00,-0.422E-01)  (-0.131E-01,-0.422E-01)  "
                          "(-0.131E-01,-0.422E-01)  0.196E-02",
      " 1 4  0 (-0.903E-03, 0.118E-02)  ( 0.987E+00,-0.422E-01)  (-0.131E-01,-0.422E-01)  "
      "(-0.131E-01,-0.422E-01)  0.196E-02",
      " 2-1  0 " + zero + "( 0.200E+01,-0.100E+01)  ( 0.100E+01,-0.100E+01)  "
                          "(-0.000E+00,-0.000E+00)  -0.00    ",
  };
  EXPECT_EQ(report(), expected);
}

// Which lines each trace level writes, for one root that runs into the
// limit of 3 iterations: title (2 lines) from level 1, header and summary
// from level 3, 4 starting points and 3 iterations from level 4; nothing
// without the main report.
TEST_F(Czerom, TraceLevels) {
  struct Row {
    int KTUO, LXYOPT, MODOUT;
    std::size_t lines;
  };
  const Row rows[] = {{0, 0, 1, 0}, {1, 0, 1, 2}, {3, 0, 1, 4}, {4, 0, 1, 11},
                      {4, -1, 1, 11}, {4, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.KTUO * 100 + r.LXYOPT * 10 + r.MODOUT);
    reset();
    st.UNITS_MOD.OT = std::tmpfile();
    st.QEFFIR_MOD.LXYOPT = r.LXYOPT;
    st.FILEFLAG_MOD.MODOUT = r.MODOUT;
    guesses({{{1.0, 0.0}, 1}});
    R.II = 3;
    R.KTUO = r.KTUO;
    run(noZero);
    EXPECT_EQ(R.KR[1], 4);
    const auto lines = report();
    ASSERT_EQ(lines.size(), r.lines);
    if (r.lines == 11) {
      for (std::size_t k = 3; k < 11; ++k) EXPECT_EQ(lines[k].size(), 117u) << k;
      EXPECT_EQ(lines[7].substr(0, 7), " 1 4  1");
      EXPECT_EQ(lines[8].substr(0, 7), " 1 4  2");
      EXPECT_EQ(lines[9].substr(0, 7), " 1 4  3");
      EXPECT_EQ(lines[10].substr(0, 7), " 1 4  3");
    }
  }
}

// Two-dimensional problem: no trace; a failed root is announced on the
// console and in the main report, and a failure of the first root stops
// the search.
TEST_F(Czerom, TwoDimensionalWarning) {
  const std::string head = " *** WARNING ...  ROOT FAILED TO CONVERGE FOR MODE ";
  const std::string tail = ",    Y( 0) = NA   IT =   3   KR =   4";
  const Complex noRootGuess{1.0, 0.0}, halfGuess{0.6, 0.01};
  for (int failing = 1; failing <= 2; ++failing) {
    SCOPED_TRACE(failing);
    reset();
    st.UNITS_MOD.OT = std::tmpfile();
    st.QEFFIR_MOD.LXYOPT = 1;
    hard[failing] = true;
    if (failing == 1) guesses({{noRootGuess, 1}, {halfGuess, 3}});
    if (failing == 2) guesses({{halfGuess, 3}, {noRootGuess, 1}});
    R.II = 3;
    R.KTUO = 4;
    const std::size_t before = outputLines().size();
    if (failing == 1) {
      EXPECT_EQ(run(hardOrHalf), Outcome::Stop);
      EXPECT_EQ(callsFor(2), 0);
    } else {
      EXPECT_EQ(run(hardOrHalf), Outcome::Go);
      EXPECT_GE(R.KR[1], 5);
      EXPECT_EQ(R.NT, 2);
    }
    const std::string line = head + (failing == 1 ? " 1" : " 2") + tail;
    const auto console = outputLines();
    EXPECT_EQ(std::vector<std::string>(console.begin() + static_cast<long>(before), console.end()),
              std::vector<std::string>{line});
    EXPECT_EQ(report(), std::vector<std::string>{line});
  }
}

}  // namespace
