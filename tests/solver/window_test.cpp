// searchWindow, the mode search of KGSS 5 (every zero of the eigen-condition in a
// rectangle of the QZ plane), checked against physics and independent
// references: the published leaky TE modes of a five-layer guide, the
// closed-form dispersion relation of three-layer slabs (its roots found
// here by bisection and Newton's method), the reality of the modes of a
// lossless guide, and the refusals of windows the argument principle
// cannot be applied to.
#include "solver/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "common/index.h"
#include "deck/caserec.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/state.h"
#include "support/threelayer.h"

namespace {

using t98::Guide;
using t98::guidedModes;
using t98::k0d;
using t98::kPi;

// A root against the closed form, relative in QZ: the program rounds k0*d
// to single precision (moves these roots by at most 4e-9 relative) and
// stops CZEROM at EPS1 = EPS2 = 1E-8.
constexpr double kClosed = 1e-7;

// The three-layer guide and its relation: support/threelayer.h.

// 3.4 / 3.6 x d / 3.4 at 0.85 um.
constexpr double kClad = 11.56, kCore = 12.96;
constexpr Guide kThin{"0.2 um TE", kClad, kCore, kClad, 0.2, 0.85, 1};

// ---- the published five-layer guide ------------------------------------

// Cover n = 1.0, films 1.66, 1.53, 1.60, 1.66 (0.5 um each), substrate
// 1.50, 0.6328 um. Its three TE leaky modes, quoted to five decimals of
// n_eff = sqrt(QZ), leak into the substrate (Re n_eff < 1.50) and are bound
// by the cover. In the program's convention a loss gives Im QZ > 0 (a
// lossy layer has Im QN > 0), and so does the leakage: the quoted
// attenuation keeps its sign.
constexpr double kFive[] = {1.0, 1.66, 1.53, 1.60, 1.66, 1.50};
constexpr double kFilm = 0.5, kFiveWvl = 0.6328;
constexpr Complex kLeaky[] = {{1.46186, 0.00716}, {1.38250, 0.01817}, {1.28136, 0.03588}};
// The quotation against the relation below: the second mode's real part
// is 1.382489, a unit of the fifth decimal below the quoted 1.38250; the
// others agree to half a unit.
constexpr double kQuoted = 1.5e-5;

// The relation of the five-layer guide, written apart from the program's
// kernel: EY and dEY/dx carried through the films by the 2x2 matrices of
// E'' + k0**2 (n**2 - ne**2) E = 0, from E = exp(g k0 x) in the cover
// (Re g > 0, decaying upward) to the substrate, where the field must be
// the outgoing wave exp(i k0 s (x - D)), Re s > 0: the residual is
// E' - i k0 s E at the bottom of the films. A function of ne = sqrt(QZ).
Complex fiveLayerResidual(Complex ne) {
  const double k0 = 2.0 * kPi / kFiveWvl;
  Complex g = std::sqrt(ne * ne - kFive[0] * kFive[0]);
  if (g.real() < 0.0) g = -g;
  Complex s = std::sqrt(kFive[5] * kFive[5] - ne * ne);
  if (s.real() < 0.0) s = -s;
  Complex E{1.0, 0.0}, Ep = g * k0;
  for (int L = 1; L <= 4; ++L) {
    const Complex kx = k0 * std::sqrt(kFive[L] * kFive[L] - ne * ne);
    const Complex c = std::cos(kx * kFilm), sn = std::sin(kx * kFilm);
    const Complex e = E * c + Ep * sn / kx;
    Ep = -E * kx * sn + Ep * c;
    E = e;
  }
  return Ep - Complex(0.0, 1.0) * s * k0 * E;
}

// Its root next to ne by Newton's method (central-difference slope).
Complex fiveLayerRoot(Complex ne) {
  for (int i = 0; i < 60; ++i) {
    const double h = 1e-8;
    const Complex slope = (fiveLayerResidual(ne + h) - fiveLayerResidual(ne - h)) / (2.0 * h);
    const Complex step = fiveLayerResidual(ne) / slope;
    ne -= step;
    if (std::abs(step) < 1e-15) break;
  }
  return ne;
}

class Window : public t98::WithState<SolverRecord> {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { closeReport(); }
  // The start-up state, no report unless a test opens one: for each case
  // of a table.
  void fresh() {
    closeReport();
    st.reset();
    st.UNITS_MOD = {};
  }
  void closeReport() {
    if (st.UNITS_MOD.OT) std::fclose(st.UNITS_MOD.OT);
    st.UNITS_MOD.OT = nullptr;
  }
  // A report in a temporary file.
  void openReport() {
    st.FILEFLAG_MOD.MODOUT = 1;
    st.UNITS_MOD.OT = std::tmpfile();
    ASSERT_NE(st.UNITS_MOD.OT, nullptr);
  }
  std::vector<std::string> report() {
    std::vector<std::string> out;
    std::FILE* f = st.UNITS_MOD.OT;
    if (!f) return out;
    std::fflush(f);
    std::rewind(f);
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
  bool reportHas(const std::string& part) {
    const auto lines = report();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  bool notesHave(const std::string& part) const {
    const auto& l = found.notes.lines;
    return std::any_of(l.begin(), l.end(),
                       [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }
  // A stack of indices n (real part NREAL, imaginary part the extinction
  // coefficient, NLOSS = Im n * KO), the first and last semi-infinite.
  void stack(const std::vector<Complex>& n, const std::vector<double>& tl, double wvl, int kpol) {
    st.LAYCOM_MOD.LN = static_cast<int>(n.size());
    st.LAYCOM_MOD.WVL = wvl;
    const double ko = 2.0 * kPi / wvl;
    for (std::size_t L = 1; L <= n.size(); ++L) {
      st.QEFFIR_MOD.NREAL[L] = n[L - 1].real();
      st.QEFFIR_MOD.NLOSS[L] = n[L - 1].imag() * ko;
      if (L > 1 && L < n.size()) st.LAYCOM_MOD.TL[L] = tl[L - 2];
    }
    st.BDYCON_MOD.KPOL = kpol;
  }
  void fiveLayer() { stack({kFive, kFive + 6}, {kFilm, kFilm, kFilm, kFilm}, kFiveWvl, 1); }
  void slab(const Guide& w) {
    stack({std::sqrt(w.q1), std::sqrt(w.q2), std::sqrt(w.q3)}, {w.d}, w.wvl, w.kpol);
  }
  void window(double r0, double r1, double i0, double i1) {
    st.KASETS_MOD.QZRMIN = r0;
    st.KASETS_MOD.QZRMAX = r1;
    st.KASETS_MOD.QZIMIN = i0;
    st.KASETS_MOD.QZIMAX = i1;
  }
  // PUTSIN, then the window search on the structure it made.
  void run(int MN) {
    st.KASETS_MOD.MN = MN;
    st.KASETS_MOD.KGSS = 5;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    found = searchWindow(st.STRUCT_MOD, st.BDYCON_MOD, st.KASETS_MOD, reportFile(st));
  }
  // The root of slot M (the M-th by decreasing Re QZ), 0 when none.
  Complex z0(int M) const {
    return M <= static_cast<int>(found.roots.size()) ? found.roots[at(M - 1)].QZ : Complex{};
  }
  int kr(int M) const {
    return M <= static_cast<int>(found.roots.size()) ? found.roots[at(M - 1)].KM : kNoMode;
  }
  void expectEmptyFrom(int first) {
    EXPECT_EQ(found.roots.size(), static_cast<std::size_t>(first - 1));
  }
  WindowResult found;
};

// The leaky modes are zeros of the eigen-condition with outward waves on
// both sides (KBD1 = KBD2 = 2) and the default branch angle APB = 0.25:
// W = +-sqrt(QN - QZ) is taken with Re W + Im W >= 0, which for these QZ
// gives the substrate the outgoing wave growing away from the guide
// (Re W > 0 > Im W, the leaky field) and the cover the decaying one
// (Im W > 0). The branch cuts run from QN straight up (QN + i*t), clear of
// a window between the cover's QN = 1 and the substrate's 2.25.
TEST_F(Window, FindsThePublishedLeakyModesOfTheFiveLayerGuide) {
  fiveLayer();
  ASSERT_EQ(st.BDYCON_MOD.KBD1, 2);
  ASSERT_EQ(st.BDYCON_MOD.KBD2, 2);
  ASSERT_EQ(st.BDYCON_MOD.APB1, 0.25);
  ASSERT_EQ(st.BDYCON_MOD.APB2, 0.25);
  openReport();
  window(1.5, 2.2, -0.02, 0.15);
  run(5);
  EXPECT_TRUE(found.notes.empty());
  ASSERT_EQ(found.zeros, 3);
  for (int M = 1; M <= 3; ++M) {
    SCOPED_TRACE(testing::Message() << "slot " << M << " QZ " << z0(M));
    EXPECT_GE(kr(M), 5);
    const Complex quoted = kLeaky[M - 1];
    const Complex ne = fiveLayerRoot(quoted);
    EXPECT_NEAR(ne.real(), quoted.real(), kQuoted);
    EXPECT_NEAR(ne.imag(), quoted.imag(), kQuoted);
    EXPECT_LT(std::abs(z0(M) - ne * ne), kClosed * std::abs(ne * ne));
    // The field of the root: growing outgoing wave in the substrate,
    // decaying wave in the cover.
    SYSMAT(st, z0(M), st.STRUCT_MOD.KCC, 4);
    const Complex wSub = st.MATSYS_MOD.WX[6], wCover = st.MATSYS_MOD.WX[1];
    EXPECT_GT(wSub.real(), 0.0);
    EXPECT_LT(wSub.imag(), 0.0);
    EXPECT_GT(wCover.imag(), 0.0);
  }
  expectEmptyFrom(4);
  EXPECT_TRUE(reportHas(" KGSS= 5.  EVERY ROOT IN THE WINDOW"));
  EXPECT_TRUE(reportHas("NGM=   3,  CONVERGED=   3."));
}

// Windows without a zero. Off the real axis for a lossless slab: where
// Re QZ exceeds both cladding constants the sheet searched is the proper
// one (Im W > 0 on both sides), on which the modes of a lossless guide
// are eigenvalues of a self-adjoint problem, real and below the core
// constant. On the real axis: a stretch without a root of the closed form.
TEST_F(Window, AWindowWithoutAZeroCountsNoneAndLeavesEverySlotEmpty) {
  const std::vector<Complex> thin = guidedModes(kThin);
  ASSERT_EQ(thin.size(), 1u);
  struct {
    const char* name;
    double r0, r1, i0, i1;
  } const cases[] = {
      {"above the core constant", 13.0, 14.0, -0.5, 0.5},
      {"above the real axis", 11.6, 12.9, 0.05, 0.6},
      {"below the real axis", 11.6, 12.9, -0.6, -0.05},
      {"on the axis below the mode", 11.6, 12.0, -0.1, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    slab(kThin);
    window(c.r0, c.r1, c.i0, c.i1);
    ASSERT_FALSE(thin[0].real() >= c.r0 && thin[0].real() <= c.r1 && 0.0 >= c.i0 && 0.0 <= c.i1);
    run(3);
    EXPECT_TRUE(found.notes.empty());
    EXPECT_EQ(found.zeros, 0);
    expectEmptyFrom(1);
  }
}

// Refused windows: empty or inverted; holding the branch point QZ = QN of
// an open bounding layer (inside or on the edge); crossed by the branch
// cut that runs from QN along VPB**2 (straight up for APB = 0.25, to the
// right for APB = 0). The message names the layer; every slot is empty,
// guidedModes = -1 (not counted), and the run goes on.
TEST_F(Window, RefusesAWindowItCannotCountIn) {
  struct {
    const char* name;
    double r0, r1, i0, i1;
    double apb2;
    const char* message;
    const char* layer;  // "" when no layer is at fault
  } const cases[] = {
      {"the defaults: empty", 0.0, 0.0, 0.0, 0.0, 0.25, "EMPTY OR INVERTED", ""},
      {"inverted", 2.2, 1.5, -0.02, 0.15, 0.25, "EMPTY OR INVERTED", ""},
      {"substrate branch point inside", 2.0, 2.4, -0.1, 0.1, 0.25,
       "BRANCH POINT QZ=QN=(   2.250000,   0.000000)", "OPEN LAYER L=  6 (BOTTOM)"},
      {"cover branch point on the edge", 1.0, 1.4, -0.1, 0.1, 0.25,
       "BRANCH POINT QZ=QN=(   1.000000,   0.000000)", "OPEN LAYER L=  1 (TOP)"},
      {"substrate cut crosses", 2.2, 2.3, 0.1, 0.2, 0.25, "   1.000000), S>0,",
       "OPEN LAYER L=  6 (BOTTOM)"},
      {"substrate cut turned right", 2.3, 2.4, -0.1, 0.1, 0.0, "BRANCH CUT QZ=QN+S*(   1.000000,",
       "OPEN LAYER L=  6 (BOTTOM)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    fiveLayer();
    st.BDYCON_MOD.APB2 = c.apb2;
    openReport();
    window(c.r0, c.r1, c.i0, c.i1);
    run(4);
    for (const char* part : {c.message, c.layer}) {
      EXPECT_TRUE(notesHave(part)) << (found.notes.empty() ? "" : found.notes.lines.back());
      EXPECT_TRUE(reportHas(part));
    }
    EXPECT_EQ(found.zeros, -1);
    expectEmptyFrom(1);
  }
}

// A root on the edge: the phase of the eigen-condition turns by half a
// turn at a point of the edge, which no step resolves. The real root of
// the lossless slab on the edge Im QZ = 0 is reported, not counted.
TEST_F(Window, ARootOnTheEdgeIsReportedAndNothingCounted) {
  const std::vector<Complex> thin = guidedModes(kThin);
  ASSERT_EQ(thin.size(), 1u);
  slab(kThin);
  openReport();
  window(11.6, 12.9, 0.0, 0.1);
  run(2);
  const char* message =
      "ZEROS IN THE WINDOW NOT COUNTED: PHASE OF THE EIGEN-CONDITION NOT RESOLVED";
  EXPECT_TRUE(notesHave(message)) << testing::PrintToString(found.notes.lines);
  EXPECT_TRUE(reportHas(message));
  EXPECT_EQ(found.zeros, -1);
  expectEmptyFrom(1);
}

// The count against the closed form: in each window exactly the guided
// modes of the relation that lie inside it, each found once at the
// closed-form root, the slots in order of decreasing Re QZ.
TEST_F(Window, CountsAndFindsTheClosedFormModesOfSlabs) {
  const Guide lossy{"lossy core, three modes", kClad, {kCore, 0.01}, kClad, 1.0, 0.85, 1};
  const Guide six{"2.0 um TE, six modes", kClad, kCore, kClad, 2.0, 0.85, 1};
  const Guide gainTm{
      "gain core, lossy claddings TM", {kClad, 0.003}, {kCore, -0.02}, {11.0, 0.001}, 1.0, 0.85, 2};
  const Guide asym{
      "strongly lossy asymmetric TE", {10.24, 0.05}, {12.25, 0.3}, {10.89, 0.02}, 0.8, 1.3, 1};
  struct {
    Guide guide;
    double r0, r1, i0, i1;
    int MN;
  } const cases[] = {
      {lossy, 11.6, 12.95, -0.05, 0.05, 4},
      {lossy, 12.2, 12.95, -0.05, 0.05, 4},  // modes 0 and 1 only
      {six, 11.6, 12.95, -0.1, 0.1, 8},
      {gainTm, 11.6, 12.95, -0.1, 0.1, 4},
      {asym, 10.95, 12.2, -0.1, 0.5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.guide.name << " Re " << c.r0 << ".." << c.r1);
    const std::vector<Complex> modes = guidedModes(c.guide);
    std::vector<Complex> inside;
    for (Complex q : modes)
      if (q.real() > c.r0 && q.real() < c.r1 && q.imag() > c.i0 && q.imag() < c.i1)
        inside.push_back(q);
    ASSERT_FALSE(inside.empty());
    fresh();
    slab(c.guide);
    window(c.r0, c.r1, c.i0, c.i1);
    run(c.MN);
    EXPECT_TRUE(found.notes.empty());
    ASSERT_EQ(found.zeros, static_cast<int>(inside.size()));
    for (std::size_t m = 0; m < inside.size(); ++m) {
      const int M = static_cast<int>(m) + 1;
      SCOPED_TRACE(testing::Message() << "slot " << M << " QZ " << z0(M));
      EXPECT_GE(kr(M), 5);
      EXPECT_LT(std::abs(z0(M) - inside[m]), kClosed * std::abs(inside[m]));
    }
    expectEmptyFrom(static_cast<int>(inside.size()) + 1);
  }
}

// A window whose middle line runs through the roots: the real roots of a
// lossless slab lie on Im QZ = 0, where a window higher than wide and
// symmetric about the axis is cut first. The halves cannot be counted
// there, and the cell is cut off the middle instead.
TEST_F(Window, CutsACellOffTheMiddleWhenTheMiddleRunsThroughTheRoots) {
  const Guide thick{"1.0 um TE", kClad, kCore, kClad, 1.0, 0.85, 1};
  const std::vector<Complex> modes = guidedModes(thick);
  ASSERT_EQ(modes.size(), 3u);
  slab(thick);
  window(11.9, 12.9, -0.6, 0.6);
  run(4);
  EXPECT_TRUE(found.notes.empty());
  ASSERT_EQ(found.zeros, 3);
  for (int M = 1; M <= 3; ++M) {
    SCOPED_TRACE(testing::Message() << "slot " << M);
    EXPECT_GE(kr(M), 5);
    const Complex q = modes[static_cast<std::size_t>(M - 1)];
    EXPECT_LT(std::abs(z0(M) - q), kClosed * std::abs(q));
  }
  expectEmptyFrom(4);
}

// More zeros than slots: the MN of largest Re QZ are kept and the report
// says so; guidedModes is the full count. The 10 um slab guides 28 modes, whose
// fields turn many times along the window's edge.
TEST_F(Window, KeepsTheMnRootsOfLargestReQzWhenTheWindowHoldsMore) {
  struct {
    Guide guide;
    double r0;
    int MN;
    const char* line;
  } const cases[] = {
      {{"2.0 um TE, six modes", kClad, kCore, kClad, 2.0, 0.85, 1},
       11.6,
       3,
       "   6 ZEROS IN THE WINDOW, MN=  3 SLOTS"},
      {{"10 um TE, 28 modes", kClad, kCore, kClad, 10.0, 0.85, 1},
       11.57,
       10,
       "  28 ZEROS IN THE WINDOW, MN= 10 SLOTS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guide.name);
    const std::vector<Complex> modes = guidedModes(c.guide);
    ASSERT_GT(static_cast<int>(modes.size()), c.MN);
    ASSERT_GT(modes.back().real(), c.r0);
    fresh();
    slab(c.guide);
    openReport();
    window(c.r0, 13.0, -0.1, 0.1);
    run(c.MN);
    EXPECT_EQ(found.zeros, static_cast<int>(modes.size()));
    for (int M = 1; M <= c.MN; ++M) {
      SCOPED_TRACE(testing::Message() << "slot " << M);
      EXPECT_GE(kr(M), 5);
      const Complex q = modes[static_cast<std::size_t>(M - 1)];
      EXPECT_LT(std::abs(z0(M) - q), kClosed * std::abs(q));
    }
    EXPECT_TRUE(reportHas(c.line));
  }
}

// Through SEARCH: with KGSS = 5 the search takes its roots from searchWindow and
// its results step reports them as the modes of the case; the slots
// without a root stay empty.
TEST_F(Window, SearchWithKgss5ReportsTheLeakyModesOfTheWindow) {
  fiveLayer();
  window(1.5, 2.2, -0.02, 0.15);
  st.KASETS_MOD.MN = 4;
  st.KASETS_MOD.KGSS = 5;
  ASSERT_EQ(PUTSIN(st), Outcome::Go);
  ASSERT_EQ(SEARCH(st), Outcome::Go);
  EXPECT_EQ(st.MODSET_MOD.guidedModes, 3);
  for (int M = 1; M <= 3; ++M) {
    SCOPED_TRACE(testing::Message() << "mode " << M);
    const Complex ne = fiveLayerRoot(kLeaky[M - 1]);
    const Complex qzm = st.MODSET_MOD.QZM[static_cast<std::size_t>(M)];
    EXPECT_LT(std::abs(qzm - ne * ne), kClosed * std::abs(ne * ne));
    EXPECT_GE(st.MODSET_MOD.KM[static_cast<std::size_t>(M)], 5);
  }
  EXPECT_EQ(st.MODSET_MOD.KM[4], kNoMode);
}

}  // namespace
