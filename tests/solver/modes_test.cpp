// The mode search checked against the physics of three-layer guides rather
// than against the code: the modes PUTSIN and SEARCH find (in process, no
// report written) and the modes EVAL prints in the main report of a deck
// are compared with the quoted modes of the two reference slabs and with
// the roots of the guides' closed-form dispersion relation, solved here by
// bisection and Newton's method. With individual guesses (KGSS = 3) and as
// many modes asked for as the guide guides, every guided mode must be found
// once. Two tests record where the search does not do so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/inproc.h"
#include "support/run.h"
#include "support/state.h"
#include "support/threelayer.h"

namespace {

using t98::dispersion;
using t98::Guide;
using t98::guidedModes;
using t98::k0d;
using t98::kPi;
using t98::newton;

// Quoted roots carry six decimals, quoted phase integrals three: half a
// unit of the last digit.
constexpr double kQuoted = 5e-7;
constexpr double kQuotedPhase = 5e-4;
// Search against closed form, relative in QZ. The closed form takes the
// exact decimal indices and k0*d in double precision; the program rounds
// k0*d to single precision (moves these roots by at most 4e-9 relative),
// forms QN = NREAL**2 within an ulp or two, and stops its root finder at
// EPS1 = EPS2 = 1E-8 (leaving about 1e-10 relative here).
constexpr double kClosed = 1e-7;
// The deck expectations carry seven decimals; the report prints eight.
constexpr double kQuotedDeck = 5e-8;
constexpr double kPrinted = 5e-9;
// QN formed from NREAL (and NLOSS) by PUTSIN: a couple of ulps at 12.
constexpr double kFormedQn = 4e-15;

double rel(Complex a, Complex b) { return std::abs(a - b) / std::abs(b); }

// The number of guided modes from the cut-off condition (real parts of the
// indices): at cut-off the field is flat in the higher cladding (g = 0),
// u = sqrt(q2 - qh), and the relation becomes tan(u D) = (p_l g_l)/(p2 u)
// with g_l = sqrt(qh - ql) in the lower cladding, so mode m exists when
// V = u D exceeds m pi + atan(r sqrt((qh - ql)/(q2 - qh))), r = 1 (TE) or
// q2/ql (TM).
int guidedCount(const Guide& w) {
  const double qh = std::max(w.q1.real(), w.q3.real());
  const double ql = std::min(w.q1.real(), w.q3.real());
  const double q2 = w.q2.real();
  const double V = k0d(w) * std::sqrt(q2 - qh);
  const double r = w.kpol < 2 ? 1.0 : q2 / ql;
  const double offset = std::atan(r * std::sqrt((qh - ql) / (q2 - qh)));
  return V > offset ? static_cast<int>(std::floor((V - offset) / kPi)) + 1 : 0;
}

// Index of the guided mode that z is (within kClosed), -1 for none.
int modeOf(Complex z, const std::vector<Complex>& modes) {
  for (std::size_t i = 0; i < modes.size(); ++i)
    if (rel(z, modes[i]) <= kClosed) return static_cast<int>(i);
  return -1;
}

// The reference slabs: 3.4 / 3.6 x d / 3.4 at 0.85 um.
constexpr double kClad = 11.56, kCore = 12.96;
constexpr Guide kThin{"0.2 um TE", kClad, kCore, kClad, 0.2, 0.85, 1};
constexpr Guide kThinTm{"0.2 um TM", kClad, kCore, kClad, 0.2, 0.85, 2};
constexpr Guide kThinLossy{"0.2 um TE lossy core", kClad, {kCore, 0.01}, kClad, 0.2, 0.85, 1};
constexpr Guide kThick{"1.0 um TE", kClad, kCore, kClad, 1.0, 0.85, 1};

class Modes : public t98::WithState<SolverRecord> {
 protected:
  void SetUp() override { clear(); }
  void clear() {
    INITIALV(st);
    st.STRUCT_MOD = {};
    st.MATSYS_MOD = {};
    st.CZECOM_MOD = {};
    st.UNITS_MOD = {};  // no report
  }
  // The guide as a case (NREAL + i NLOSS/KO = sqrt(q), MO = -1), then
  // PUTSIN and SEARCH. KGSS 1 keeps the default guesses.
  void search(const Guide& w, int MN, int KGSS) {
    caseOf(w, MN, KGSS);
    EXPECT_EQ(SEARCH(st), Outcome::Go);
    EXPECT_TRUE(st.notes.empty());
  }
  // The guide as a case, and PUTSIN's structure of it.
  void caseOf(const Guide& w, int MN, int KGSS) {
    clear();
    st.LAYCOM_MOD.LN = 3;
    st.LAYCOM_MOD.WVL = w.wvl;
    st.LAYCOM_MOD.TL[2] = w.d;
    const double ko = 2.0 * kPi / w.wvl;
    const Complex q[] = {w.q1, w.q2, w.q3};
    for (std::size_t L = 1; L <= 3; ++L) {
      const Complex n = std::sqrt(q[L - 1]);
      st.QEFFIR_MOD.NREAL[L] = n.real();
      st.QEFFIR_MOD.NLOSS[L] = n.imag() * ko;
    }
    st.BDYCON_MOD.KPOL = w.kpol;
    st.KASETS_MOD.MN = MN;
    st.KASETS_MOD.MO = -1;
    st.KASETS_MOD.KGSS = KGSS;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
  }
  Complex qzm(int M) { return st.MODSET_MOD.QZM[static_cast<std::size_t>(M)]; }
  double phm(int M) { return st.MODSET_MOD.PHM[static_cast<std::size_t>(M)].real(); }
  int km(int M) { return st.MODSET_MOD.KM[static_cast<std::size_t>(M)]; }
  int kr(int M) { return st.CZECOM_MOD.KR[static_cast<std::size_t>(M)]; }
};

TEST_F(Modes, QuotedSlabModesWithExactIndices) {
  struct {
    Guide guide;
    int KGSS;
    std::vector<Complex> quoted;  // modes 0, 1, ...
    std::vector<double> phase;    // their Re PHM, where quoted
  } const cases[] = {
      {kThin, 1, {{12.113612, 0.0}}, {}},
      {kThin, 3, {{12.113612, 0.0}}, {}},
      {kThinTm, 1, {{12.064484, 0.0}}, {}},
      {kThinTm, 3, {{12.064484, 0.0}}, {}},
      {kThinLossy, 1, {{12.113603, 0.006100}}, {}},
      {kThinLossy, 3, {{12.113603, 0.006100}}, {}},
      {kThick, 3, {{12.841005, 0.0}, {12.492966, 0.0}, {11.956382, 0.0}}, {0.812, 1.608, 2.357}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.guide.name << ", KGSS " << c.KGSS);
    // The closed form itself reproduces the quoted modes.
    const std::vector<Complex> closed = guidedModes(c.guide);
    ASSERT_EQ(closed.size(), c.quoted.size());
    const int MN = static_cast<int>(c.quoted.size());
    search(c.guide, MN, c.KGSS);
    // NREAL = 3.4 gives QN = 11.559999999999999, an ulp below 11.56.
    EXPECT_NEAR(st.STRUCT_MOD.QN[1].real(), kClad, kFormedQn);
    EXPECT_NEAR(st.STRUCT_MOD.QN[2].real(), kCore, kFormedQn);
    EXPECT_EQ(st.MODSET_MOD.NM, MN);
    for (int M = 1; M <= MN; ++M) {
      SCOPED_TRACE(testing::Message() << "mode " << M);
      const Complex quoted = c.quoted[static_cast<std::size_t>(M - 1)];
      EXPECT_LT(std::abs(closed[static_cast<std::size_t>(M - 1)] - quoted), kQuoted);
      EXPECT_LT(std::abs(qzm(M).real() - quoted.real()), kQuoted);
      EXPECT_LT(std::abs(qzm(M).imag() - quoted.imag()), kQuoted);
      // Numbered MM = M + MO, inside its band [MM, MM + 1) of phase
      // integral, converged and not lowered by the range rule.
      EXPECT_EQ(static_cast<int>(phm(M)), M + st.KASETS_MOD.MO);
      if (!c.phase.empty()) {
        EXPECT_NEAR(phm(M), c.phase[static_cast<std::size_t>(M - 1)], kQuotedPhase);
      }
      EXPECT_GE(km(M), 5);
      EXPECT_EQ(km(M), kr(M));
    }
  }
}

TEST_F(Modes, EveryGuidedModeFoundOnceAtTheClosedFormRoot) {
  const Guide guides[] = {
      kThin,
      kThinTm,
      {"asymmetric TE", 10.24, 12.25, 10.89, 0.4, 1.3, 1},
      {"asymmetric TM", 10.24, 12.25, 10.89, 0.4, 1.3, 2},
      kThinLossy,
      {"lossy claddings TM", {kClad, 0.004}, kCore, {kClad, 0.002}, 0.3, 0.85, 2},
      kThick,
      {"1.0 um TM", kClad, kCore, kClad, 1.0, 0.85, 2},
      {"air cover TE", 1.0, kCore, kClad, 1.0, 0.85, 1},
      {"air cover TM", 1.0, kCore, kClad, 1.0, 0.85, 2},
      {"lossy core, three modes", kClad, {kCore, 0.01}, kClad, 1.0, 0.85, 1},
      {"gain core, lossy claddings TM",
       {kClad, 0.003},
       {kCore, -0.02},
       {11.0, 0.001},
       1.0,
       0.85,
       2},
      {"gain core, lossy claddings TE", {10.89, 0.01}, {12.25, -0.005}, {10.5, 0.002}, 0.4, 1.3, 1},
      {"2.0 um TE, six modes", kClad, kCore, kClad, 2.0, 0.85, 1},
  };
  for (const Guide& w : guides) {
    SCOPED_TRACE(w.name);
    const std::vector<Complex> modes = guidedModes(w);
    ASSERT_EQ(static_cast<int>(modes.size()), guidedCount(w));
    const int MN = static_cast<int>(modes.size());
    search(w, MN, 3);
    std::vector<int> found(modes.size(), 0);
    for (int M = 1; M <= MN; ++M) {
      SCOPED_TRACE(testing::Message() << "QZM(" << M << ") = " << qzm(M));
      const int m = modeOf(qzm(M), modes);
      EXPECT_GE(m, 0) << "not a guided mode";
      if (m >= 0) ++found[static_cast<std::size_t>(m)];
      EXPECT_GE(km(M), 5);
    }
    for (std::size_t m = 0; m < modes.size(); ++m)
      EXPECT_EQ(found[m], 1) << "mode " << m << " at " << modes[m];
  }
}

// The search as a value: on a copy of the structure PUTSIN made, the
// boundary conditions and the case settings, with a fresh mode set, a
// workspace of its own and the state cleared, every guided mode is found
// once at its closed-form root, by individual guesses (KGSS 3) and by
// order (KGSS 4, slot M the mode of order M - 1).
TEST_F(Modes, TheSearchNeedsNoStateBesideItsInputs) {
  const Guide guides[] = {
      kThick, kThinLossy, {"2.0 um TE, six modes", kClad, kCore, kClad, 2.0, 0.85, 1}};
  for (const Guide& w : guides) {
    for (const int KGSS : {3, 4}) {
      SCOPED_TRACE(testing::Message() << w.name << ", KGSS " << KGSS);
      const std::vector<Complex> modes = guidedModes(w);
      const int MN = static_cast<int>(modes.size());
      caseOf(w, MN, KGSS);
      const Structure S = st.STRUCT_MOD;
      const BdyconRecord B = st.BDYCON_MOD;
      const KasetsRecord K = st.KASETS_MOD;
      clear();
      ModsetRecord modset;
      CzecomRecord Z;
      const SearchResult r = ::search(S, B, K, 0, modset, Z, nullptr);
      EXPECT_EQ(r.end, Outcome::Go);
      EXPECT_TRUE(r.notes.empty());
      ASSERT_EQ(r.slots, MN);
      std::vector<int> found(modes.size(), 0);
      for (int M = 1; M <= MN; ++M) {
        const auto m = static_cast<std::size_t>(M);
        SCOPED_TRACE(testing::Message() << "QZM(" << M << ") = " << modset.QZM[m]);
        const int order = modeOf(modset.QZM[m], modes);
        ASSERT_GE(order, 0) << "not a guided mode";
        ++found[static_cast<std::size_t>(order)];
        if (KGSS == 4) {
          EXPECT_EQ(order, M - 1);
        }
        EXPECT_GE(modset.KM[m], 5);
        EXPECT_LT(std::abs(r.WZM[m] * r.WZM[m] - modset.QZM[m]), 1e-12 * std::abs(modset.QZM[m]));
      }
      for (std::size_t m = 0; m < modes.size(); ++m) EXPECT_EQ(found[m], 1) << "mode " << m;
    }
  }
}

// The three-mode slab with the default guesses (KGSS = 1: QZM(1) = 11.7,
// QZM(2) = QZM(3) = 0, KM = 5), MN = 3, MO = -1. The first search starts
// at 11.7 and converges to the nearest mode, mode 2 (11.956382, phase
// integral 2.357), which is then reported as MM = 0 without its status
// being lowered (2.357 lies within the range 0..2 widened by the range
// rule); the searches from 0 reach no guided mode. The numbering of the
// three modes as MM = 0, 1, 2 needs individual guesses (KGSS = 3, above).
TEST_F(Modes, DefaultGuessesOnTheThreeModeSlabFindOnlyTheModeNearest11_7) {
  const std::vector<Complex> modes = guidedModes(kThick);
  ASSERT_EQ(modes.size(), 3u);
  search(kThick, 3, 1);
  EXPECT_EQ(modeOf(qzm(1), modes), 2);
  EXPECT_NEAR(phm(1), 2.357, kQuotedPhase);
  EXPECT_GE(km(1), 5);
  EXPECT_EQ(modeOf(qzm(2), modes), -1) << qzm(2);
  EXPECT_EQ(modeOf(qzm(3), modes), -1) << qzm(3);
}

// Six-mode TM guides (2.0 um cores) where the search with KGSS = 3 and
// MN = 6 misses a guided mode. Each search slot is listed with the guided
// mode it found (-1: none); the slot that finds no guided mode converges
// to a leaky mode, a zero of the eigen-condition whose cladding field
// grows outward (cladding signs s1, s3 below).
TEST_F(Modes, SixModeTmGuidesLoseAModeToALeakyRoot) {
  struct {
    Guide guide;
    std::vector<int> slots;  // guided mode found by QZM(1..6)
    double s1, s3;           // cladding signs of the leaky root
    bool converged;          // the leaky root's status (after the range rule) >= 5
  } const cases[] = {
      // Mode 2 (12.629156) missed. QZM(5) = (11.387902, 0.142007)
      // radiates into both claddings; its phase integral, 5.906, is
      // within the range, so it is reported as converged (KM 7) like a
      // guided mode.
      {{"symmetric", kClad, kCore, kClad, 2.0, 0.85, 2}, {0, 1, 3, 4, -1, 5}, -1.0, -1.0, true},
      // Mode 3 (12.316490) missed, modes 1 and 2 found in swapped slots.
      // QZM(6) = (8.074631, 0.533604) radiates into the substrate; its
      // phase integral, 10.417, is out of range and the range rule lowers
      // its status to 4.
      {{"air cover", 1.0, kCore, kClad, 2.0, 0.85, 2}, {0, 2, 1, 4, 5, -1}, 1.0, -1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guide.name);
    const std::vector<Complex> modes = guidedModes(c.guide);
    ASSERT_EQ(static_cast<int>(modes.size()), guidedCount(c.guide));
    ASSERT_EQ(modes.size(), 6u);
    search(c.guide, 6, 3);
    for (int M = 1; M <= 6; ++M) {
      SCOPED_TRACE(testing::Message() << "QZM(" << M << ") = " << qzm(M));
      const int slot = c.slots[static_cast<std::size_t>(M - 1)];
      EXPECT_EQ(modeOf(qzm(M), modes), slot);
      if (slot >= 0) continue;
      const Complex leaky = newton(c.guide, k0d(c.guide), qzm(M), c.s1, c.s3);
      EXPECT_LT(rel(qzm(M), leaky), kClosed);
      EXPECT_EQ(km(M) >= 5, c.converged);
    }
  }
}

// EVAL on a deck. The reader rounds the decimals of the deck (NREAL = 3.4
// becomes 3.4000002406537533), which moves every root up by about 1.5e-7
// relative; the printed roots are checked against the expected seven
// decimals and against the closed form for the values the reader produces.
class ModesDeck : public t98::InProcessWith<SolverRecord> {};

// The results lines of a main report: MM and QZ of each mode line after
// " RESULTS FROM EIGENVALUE ROOT SEARCH.".
struct Printed {
  int mm;
  Complex qz;
};
std::vector<Printed> printedModes(const std::vector<std::string>& report) {
  std::vector<Printed> out;
  bool results = false;
  for (const std::string& l : report) {
    if (l == " RESULTS FROM EIGENVALUE ROOT SEARCH.") results = true;
    int M = 0, mm = 0;
    double re = 0.0, im = 0.0;
    if (results && std::sscanf(l.c_str(), " %d MM= %d QZ=( %lf, %lf)", &M, &mm, &re, &im) == 4)
      out.push_back({mm, {re, im}});
  }
  return out;
}

TEST_F(ModesDeck, EvalReportsTheSlabModes) {
  const std::string thin =
      "STRUCT WVL=0.85\nLAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.4\n";
  const std::string thick =
      "STRUCT WVL=0.85\nLAYER NREAL=3.4\nLAYER NREAL=3.6 TL=1.0\nLAYER NREAL=3.4\n";
  struct {
    std::string deck;
    std::vector<double> expected;  // QZ of MM = 0, 1, ... (real)
  } const cases[] = {
      {thin, {12.1136136}},
      {"MODCON KPOL=2\n" + thin, {12.0644857}},
      {"CASE MN=3 KGSS=3\n" + thick, {12.8410065, 12.4929683, 11.9563840}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    t98::Sandbox sb;
    sb.write("slab.l98", c.deck);
    sb.manualConfig("slab.l98", "slab");
    const t98::RunResult r = sb.run("eval\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<Printed> printed = printedModes(sb.readLines("slab.ot"));
    ASSERT_EQ(printed.size(), c.expected.size());

    // The same deck read here gives the values the program worked with.
    INITIALV(st);
    write("slab.l98", c.deck);
    RDNPT(st, Text72("slab.l98"));
    ASSERT_EQ(st.ERR_MOD.NERR, 0);
    const auto& N = st.QEFFIR_MOD.NREAL;
    const Guide read{"as read",           N[1] * N[1],       N[2] * N[2],       N[3] * N[3],
                     st.LAYCOM_MOD.TL[2], st.LAYCOM_MOD.WVL, st.BDYCON_MOD.KPOL};
    const std::vector<Complex> closed = guidedModes(read);
    ASSERT_EQ(closed.size(), c.expected.size());

    for (std::size_t i = 0; i < printed.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "line " << i);
      EXPECT_EQ(printed[i].mm, static_cast<int>(i));
      EXPECT_LT(std::abs(printed[i].qz.real() - c.expected[i]), kQuotedDeck + kPrinted);
      EXPECT_LT(std::abs(printed[i].qz.imag()), kPrinted);
      EXPECT_LT(std::abs(printed[i].qz - closed[i]), kClosed * std::abs(closed[i]) + kPrinted);
    }
  }
}

}  // namespace
