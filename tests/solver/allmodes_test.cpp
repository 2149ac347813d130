// The complete mode search (KGSS = 4: every guided mode, slot M holding
// the mode of order M + MO) against the brute-force reference of
// reference.h: seeded random stacks (lossless, lossy, with gain), a
// published five-layer guide, guides where individual guesses lose a mode,
// the numbering of the slots, a mode just above its cut-off and a nearly
// degenerate pair. The reference is first checked on its own against
// closed-form relations and quoted modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/units.h"
#include "deck/caserec.h"
#include "reference.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/state.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Program against reference, relative in QZ. Both take the same single-
// precision phase thicknesses and form eps alike; the reference is good to
// about an ulp, and the program's roots (POLISH=1) are polished by Newton's
// method to the roundings of QZ after the root finder stops.
constexpr double kRootAgree = 1e-12;
// Published effective indices carry six decimals.
constexpr double kQuotedNeff = 1e-6;
// Quoted slab roots carry six decimals: half a unit of the last.
constexpr double kQuotedQz = 5e-7;
// The reference's roots solve a closed-form relation to this phase (rad):
// an ulp of QZ moves u*D by far less.
constexpr double kRelationPhase = 1e-9;
// A continuation in twice as many steps lands on the same root: anything
// above rounding would mean a step jumped to another branch.
constexpr double kSameContinuation = 1e-12;
// A uniform imaginary shift of eps moves each TE root by exactly that
// shift; Newton's stopping and the difference slope leave rounding only.
constexpr double kShift = 1e-13;
// A nearly degenerate pair: each root must lie well within half the split
// of its own reference root, so that which is which is never in doubt.
constexpr double kShareOfSplit = 1.0 / 3.0;

double rel(Complex a, Complex b) { return std::abs(a - b) / std::abs(b); }

// A case as the case record gives it: per layer, top cladding first, the
// index, the loss (1/um) and the thickness (um; the claddings' 0).
struct Case {
  std::string name;
  double wvl;
  int kpol;  // 1 TE, 2 TM
  std::vector<double> n, loss, t;
  ref::Stack stack() const { return ref::fromIndices(wvl, kpol, n, loss, t); }
};

std::string describe(const Case& c) {
  std::ostringstream o;
  o.precision(17);
  o << c.name << (c.kpol < 2 ? " TE" : " TM") << " WVL " << c.wvl << " um; n/loss/t:";
  for (std::size_t L = 0; L < c.n.size(); ++L)
    o << " " << c.n[L] << "/" << c.loss[L] << "/" << c.t[L];
  return o.str();
}

// A slab of core index n2 and thickness d between claddings n1 and n3.
Case slab(std::string name, double n1, double n2, double d, double n3, double wvl, int kpol) {
  return {std::move(name), wvl, kpol, {n1, n2, n3}, {0, 0, 0}, {0, d, 0}};
}

Case lossless(std::string name, double wvl, int kpol, std::vector<double> n,
              std::vector<double> t) {
  return {std::move(name), wvl, kpol, n, std::vector<double>(n.size(), 0.0), std::move(t)};
}

// The published five-layer guide at 0.6328 um: cover 1.0, four 0.5 um
// films, substrate 1.50.
Case fiveLayer(int kpol) {
  return lossless("five-layer", 0.6328, kpol, {1.0, 1.66, 1.53, 1.60, 1.66, 1.50},
                  {0, 0.5, 0.5, 0.5, 0.5, 0});
}

// A ten-layer stack of eight films at 1.3 um.
Case tenLayer(int kpol) {
  return lossless("ten-layer", 1.3, kpol, {3.2, 3.45, 3.3, 3.5, 3.25, 3.55, 3.35, 3.5, 3.3, 3.22},
                  {0, 0.3, 0.2, 0.4, 0.5, 0.3, 0.6, 0.25, 0.4, 0});
}

// Two 0.3 um cores of 3.6 in 3.4, 2.7 um apart, at 0.85 um: the even and
// odd supermodes split by about 1e-9 of QZ.
Case pair(int kpol) {
  return lossless("pair", 0.85, kpol, {3.4, 3.6, 3.4, 3.6, 3.4}, {0, 0.3, 2.7, 0.3, 0});
}

// ---------------------------------------------------------------------------
// The reference on its own.

// Symmetric slab, cladding e1, core e2, phase thickness D: with u**2 =
// e2 - QZ, g**2 = QZ - e1 and r = 1 (TE) or e2/e1 (TM), the even and odd
// modes satisfy u tan(uD/2) = r g and -u cot(uD/2) = r g, together
// tan(uD/2 - m pi/2) = r g/u for the mode of order m: uD = m pi +
// 2 atan(r g/u). Mode m exists when sqrt(e2 - e1) D > m pi.
TEST(AllModesReference, SymmetricSlabRootsSolveTheRelationOfTheirOrder) {
  const Case slabs[] = {
      slab("0.2 um", 3.4, 3.6, 0.2, 3.4, 0.85, 1), slab("0.2 um", 3.4, 3.6, 0.2, 3.4, 0.85, 2),
      slab("2.0 um", 3.4, 3.6, 2.0, 3.4, 0.85, 1), slab("2.0 um", 3.4, 3.6, 2.0, 3.4, 0.85, 2),
      slab("glass", 1.5, 1.6, 6.0, 1.5, 1.3, 1),   slab("glass", 1.5, 1.6, 6.0, 1.5, 1.3, 2),
  };
  for (const Case& c : slabs) {
    SCOPED_TRACE(describe(c));
    const ref::Stack s = c.stack();
    const double e1 = s.eps[0].real(), e2 = s.eps[1].real(), D = s.D[1];
    const double r = c.kpol < 2 ? 1.0 : e2 / e1;
    const std::vector<double> modes = ref::losslessModes(s);
    EXPECT_EQ(static_cast<int>(modes.size()),
              static_cast<int>(std::ceil(std::sqrt(e2 - e1) * D / kPi)));
    for (std::size_t m = 0; m < modes.size(); ++m) {
      const double u = std::sqrt(e2 - modes[m]), g = std::sqrt(modes[m] - e1);
      EXPECT_NEAR(u * D, m * kPi + 2.0 * std::atan(r * g / u), kRelationPhase) << "order " << m;
    }
  }
}

// Quoted roots of the 3.4 / 3.6 x d / 3.4 slabs at 0.85 um, the structure
// taken exactly (phase thickness in double). The lossy core (eps imaginary
// part +0.01, i.e. loss) gives a positive Im QZ: the convention of PUTSIN's
// PE = n**2 - k**2 + 2i n k.
TEST(AllModesReference, QuotedSlabModes) {
  const Complex clad = 11.56, core = 12.96;
  struct {
    const char* name;
    Complex e2;
    double d;
    int kpol;
    std::vector<Complex> quoted;
  } const cases[] = {
      {"0.2 um TE", core, 0.2, 1, {12.113612}},
      {"0.2 um TM", core, 0.2, 2, {12.064484}},
      {"0.2 um TE lossy", {12.96, 0.01}, 0.2, 1, {{12.113603, 0.006100}}},
      {"1.0 um TE", core, 1.0, 1, {12.841005, 12.492966, 11.956382}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ref::Stack s{c.kpol, {clad, c.e2, clad}, {0.0, 2.0 * kPi / 0.85 * c.d, 0.0}};
    const ref::Modes modes = ref::guidedModes(s);
    ASSERT_TRUE(modes.ok);
    ASSERT_EQ(modes.qz.size(), c.quoted.size());
    for (std::size_t m = 0; m < modes.qz.size(); ++m) {
      EXPECT_NEAR(modes.qz[m].real(), c.quoted[m].real(), kQuotedQz) << "order " << m;
      EXPECT_NEAR(modes.qz[m].imag(), c.quoted[m].imag(), kQuotedQz) << "order " << m;
    }
  }
}

// The zero count, scanned finely over the guided range, falls by exactly
// one at each root and nowhere else, and the transfer-matrix relation
// (real on this axis) changes sign at each root.
TEST(AllModesReference, CountFallsByOneAtEachRootOfTheRelation) {
  const Case cases[] = {fiveLayer(1),
                        fiveLayer(2),
                        tenLayer(1),
                        tenLayer(2),
                        pair(1),
                        pair(2),
                        slab("air cover", 1.0, 3.6, 2.0, 3.4, 0.85, 2)};
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c));
    const ref::Stack s = c.stack();
    const std::vector<double> modes = ref::losslessModes(s);
    ASSERT_FALSE(modes.empty());
    const double lo = ref::lowerBound(s), hi = ref::upperBound(s);
    const int n = 3000;
    int last = static_cast<int>(modes.size());
    for (int i = 1; i < n; ++i) {
      const double q = lo + (hi - lo) * i / n;
      const int above = static_cast<int>(
          std::count_if(modes.begin(), modes.end(), [&](double m) { return m > q; }));
      const int count = ref::zeroCount(s, q);
      ASSERT_EQ(count, above) << "at QZ " << q;
      ASSERT_LE(count, last);
      last = count;
    }
    for (std::size_t m = 0; m < modes.size(); ++m) {
      // Inside the narrowest gap between roots, yet far above rounding.
      double gap = hi - lo;
      if (m > 0) gap = std::min(gap, modes[m - 1] - modes[m]);
      if (m + 1 < modes.size()) gap = std::min(gap, modes[m] - modes[m + 1]);
      const double h = 1e-3 * gap;
      const Complex below = ref::dispersion(s, modes[m] - h),
                    above = ref::dispersion(s, modes[m] + h);
      EXPECT_EQ(below.imag(), 0.0);
      EXPECT_LT(below.real() * above.real(), 0.0) << "order " << m;
    }
  }
}

// In TE the field equation holds eps - QZ only, so adding i*delta to every
// layer's eps moves every root by i*delta exactly: a check on the
// continuation in loss and in gain.
TEST(AllModesReference, UniformImaginaryShiftMovesEveryTeRootByIt) {
  for (const Case& c : {tenLayer(1), slab("2.0 um", 3.4, 3.6, 2.0, 3.4, 0.85, 1)}) {
    for (double delta : {0.02, -0.02}) {
      SCOPED_TRACE(testing::Message() << describe(c) << ", shift " << delta);
      const ref::Stack s = c.stack();
      ref::Stack shifted = s;
      for (Complex& e : shifted.eps) e += Complex(0.0, delta);
      const std::vector<double> modes = ref::losslessModes(s);
      const ref::Modes moved = ref::guidedModes(shifted);
      ASSERT_TRUE(moved.ok);
      ASSERT_EQ(moved.qz.size(), modes.size());
      for (std::size_t m = 0; m < modes.size(); ++m)
        EXPECT_LT(std::abs(moved.qz[m] - Complex(modes[m], delta)), kShift * modes[m])
            << "order " << m;
    }
  }
}

// ---------------------------------------------------------------------------
// The search.

class AllModes : public t98::WithState<SolverRecord> {
 protected:
  // The case set up on a fresh record (no report), then PUTSIN and SEARCH
  // with KGSS 4.
  void search(const Case& c, int MN, int MO) {
    INITIALV(st);
    st.STRUCT_MOD = {};
    st.MATSYS_MOD = {};
    st.CZECOM_MOD = {};
    st.UNITS_MOD = {};
    st.LAYCOM_MOD.LN = static_cast<int>(c.n.size());
    st.LAYCOM_MOD.WVL = c.wvl;
    for (std::size_t L = 1; L <= c.n.size(); ++L) {
      st.LAYCOM_MOD.TL[L] = c.t[L - 1];
      st.QEFFIR_MOD.NREAL[L] = c.n[L - 1];
      st.QEFFIR_MOD.NLOSS[L] = c.loss[L - 1];
    }
    st.BDYCON_MOD.KPOL = c.kpol;
    st.KASETS_MOD.MN = MN;
    st.KASETS_MOD.MO = MO;
    st.KASETS_MOD.KGSS = 4;
    st.KASETS_MOD.polish = 1;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    EXPECT_EQ(SEARCH(st), Outcome::Go);
  }
  Complex qzm(int M) { return st.MODSET_MOD.QZM[static_cast<std::size_t>(M)]; }
  int km(int M) { return st.MODSET_MOD.KM[static_cast<std::size_t>(M)]; }

  // The contract on the modes `modes` (order 0 first) of the case: the
  // count of guided modes, slot M converged at the mode of order M + MO
  // within `tol` (relative), every slot past the last order empty, and no
  // two converged slots alike.
  void expectModes(const std::vector<Complex>& modes, int MN, int MO, double tol) {
    EXPECT_EQ(st.MODSET_MOD.guidedModes, static_cast<int>(modes.size()));
    for (int M = 1; M <= MN; ++M) {
      const int order = M + MO;
      SCOPED_TRACE(testing::Message() << "slot " << M << ", order " << order << ", QZM " << qzm(M)
                                      << ", KM " << km(M));
      if (order >= static_cast<int>(modes.size())) {
        EXPECT_EQ(km(M), kNoMode);
        continue;
      }
      const Complex want = modes[static_cast<std::size_t>(order)];
      EXPECT_GE(km(M), 5);
      EXPECT_LE(km(M), 7);
      EXPECT_LE(rel(qzm(M), want), tol) << "expected " << want;
      for (int K = 1; K < M; ++K) {
        if (km(K) >= 5 && km(K) <= 7) {
          EXPECT_NE(qzm(K), qzm(M)) << "same as slot " << K;
        }
      }
    }
  }

  // Every guided mode of the case, with MN = 10 and MO = -1.
  void expectAllModes(const Case& c, const std::vector<Complex>& modes) {
    search(c, 10, -1);
    expectModes(modes, 10, -1, kRootAgree);
  }
};

// Random laser-like stacks: 1 to 10 films of index 3.2..3.6 and thickness
// 0.02..1.5 um between claddings of 3.1..3.3, 0.8..1.6 um, each in TE and
// TM, lossless, lossy (0..0.01/um in every layer) and with gain (films
// -0.01..0.002/um, lossy claddings). Stacks guiding more than ten modes
// are passed over. A lossy or gain variant is passed over when a lossless
// root lies within three times the largest |Im eps| of its cut-off (the
// loss may carry it off the guided branch: which modes are guided is then
// a matter of definition) or the reference's continuation fails; the
// count of such variants is bounded so that the table keeps its meaning.
TEST_F(AllModes, GeneratedStacks) {
  std::mt19937 gen(1998);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(gen); };
  int stacks = 0, variants = 0, passed = 0;
  for (int attempt = 0; attempt < 200 && stacks < 24; ++attempt) {
    const int films = std::uniform_int_distribution<>(1, 10)(gen);
    Case base{"stack " + std::to_string(attempt), uniform(0.8, 1.6), 1, {}, {}, {}};
    base.n.push_back(uniform(3.1, 3.3));
    base.t.push_back(0.0);
    for (int f = 0; f < films; ++f) {
      base.n.push_back(uniform(3.2, 3.6));
      base.t.push_back(uniform(0.02, 1.5));
    }
    base.n.push_back(uniform(3.1, 3.3));
    base.t.push_back(0.0);
    const std::size_t N = base.n.size();
    std::vector<double> lossy(N), gain(N);
    for (std::size_t L = 0; L < N; ++L) {
      lossy[L] = uniform(0.0, 0.01);
      gain[L] = L == 0 || L + 1 == N ? uniform(0.0, 0.005) : uniform(-0.01, 0.002);
    }
    base.loss.assign(N, 0.0);
    bool many = false;
    for (int kpol : {1, 2}) {
      base.kpol = kpol;
      many = many || ref::losslessModes(base.stack()).size() > 10;
    }
    if (many) continue;
    ++stacks;
    for (int kpol : {1, 2}) {
      for (const std::vector<double>* loss : {&base.loss, &lossy, &gain}) {
        Case c = base;
        c.kpol = kpol;
        c.loss = *loss;
        c.name += loss == &base.loss ? " lossless" : loss == &lossy ? " lossy" : " gain";
        SCOPED_TRACE(describe(c));
        ++variants;
        const ref::Stack s = c.stack();
        const ref::Modes modes = ref::guidedModes(s), finer = ref::guidedModes(s, 80);
        if (loss != &base.loss) {
          double imag = 0.0;
          for (const Complex& e : s.eps) imag = std::max(imag, std::abs(e.imag()));
          ref::Stack real = s;
          for (Complex& e : real.eps) e = e.real();
          const std::vector<double> plain = ref::losslessModes(real);
          if (!modes.ok || (!plain.empty() && plain.back() - ref::lowerBound(s) < 3.0 * imag)) {
            ++passed;
            continue;
          }
        }
        ASSERT_TRUE(modes.ok);
        ASSERT_EQ(finer.qz.size(), modes.qz.size());
        for (std::size_t m = 0; m < modes.qz.size(); ++m)
          ASSERT_LE(rel(finer.qz[m], modes.qz[m]), kSameContinuation) << "order " << m;
        expectAllModes(c, modes.qz);
      }
    }
  }
  EXPECT_EQ(stacks, 24);
  EXPECT_LE(passed, variants / 4) << passed << " of " << variants << " variants passed over";
}

// The published five-layer guide: the reference and the search both give
// the quoted effective indices n_eff = sqrt(QZ).
TEST_F(AllModes, PublishedFiveLayerGuide) {
  struct {
    int kpol;
    std::vector<double> neff;
  } const cases[] = {
      {1, {1.622729, 1.605276, 1.557136, 1.503587}},
      {2, {1.620031, 1.594788, 1.554981, 1.501818}},
  };
  for (const auto& c : cases) {
    const Case guide = fiveLayer(c.kpol);
    SCOPED_TRACE(describe(guide));
    const ref::Modes modes = ref::guidedModes(guide.stack());
    ASSERT_EQ(modes.qz.size(), c.neff.size());
    search(guide, 10, -1);
    EXPECT_EQ(st.MODSET_MOD.guidedModes, static_cast<int>(c.neff.size()));
    for (std::size_t m = 0; m < c.neff.size(); ++m) {
      const int M = static_cast<int>(m) + 1;
      EXPECT_NEAR(std::sqrt(modes.qz[m].real()), c.neff[m], kQuotedNeff)
          << "reference, order " << m;
      EXPECT_NEAR(std::sqrt(qzm(M)).real(), c.neff[m], kQuotedNeff) << "slot " << M;
    }
    expectModes(modes.qz, 10, -1, kRootAgree);
  }
}

// Guides where individual guesses (KGSS 3) lose a mode to a leaky root or
// find modes in swapped slots: the six-mode 2 um slabs, symmetric and with
// an air cover, and a ten-layer stack, lossless and lossy.
TEST_F(AllModes, GuidesWhereIndividualGuessesLoseModes) {
  std::vector<Case> cases;
  for (int kpol : {1, 2}) {
    cases.push_back(slab("2.0 um slab", 3.4, 3.6, 2.0, 3.4, 0.85, kpol));
    cases.push_back(slab("air cover", 1.0, 3.6, 2.0, 3.4, 0.85, kpol));
    cases.push_back(tenLayer(kpol));
    Case lossy = tenLayer(kpol);
    lossy.name += " lossy, gain in the 3.55 film";
    lossy.loss = {0.004, 0.006, 0.002, 0.008, 0.001, -0.01, 0.003, 0.005, 0.002, 0.004};
    cases.push_back(lossy);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c));
    const ref::Modes modes = ref::guidedModes(c.stack());
    ASSERT_TRUE(modes.ok);
    ASSERT_GE(modes.qz.size(), 4u);
    expectAllModes(c, modes.qz);
  }
}

// Slot M holds the mode of order M + MO whatever MN: fewer slots than
// modes, a positive offset, and an offset that leaves slots past the last
// mode, on the six-mode slab.
TEST_F(AllModes, SlotMHoldsTheModeOfOrderMPlusMo) {
  const Case c = slab("2.0 um slab", 3.4, 3.6, 2.0, 3.4, 0.85, 2);
  const ref::Modes modes = ref::guidedModes(c.stack());
  ASSERT_EQ(modes.qz.size(), 6u);
  struct {
    int MN, MO;
  } const cases[] = {{3, -1}, {6, -1}, {4, 1}, {10, 2}, {2, 5}, {3, 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "MN " << k.MN << ", MO " << k.MO);
    search(c, k.MN, k.MO);
    expectModes(modes.qz, k.MN, k.MO, kRootAgree);
  }
}

// A mode just above its cut-off. In the symmetric slab (see the slab test
// above) the mode of order m has g = sqrt(QZ - e1) when the phase thickness
// is D = (m pi + 2 atan(r g/u))/u, u = sqrt(e2 - e1 - g**2); with g**2 =
// 5e-7 the order-2 mode lies 5e-7 above the cladding's eps. With the sign
// of the atan reversed the slab is as far below that cut-off and guides
// two modes.
TEST_F(AllModes, ModeJustAboveCutOffFoundAndJustBelowAbsent) {
  const double n1 = 3.4, n2 = 3.6, wvl = 0.85, offset = 5e-7;
  // The single-precision phase thickness moves the offset by under 1e-3 of
  // it.
  const double offsetShare = 1e-2;
  const int m = 2;
  for (int kpol : {1, 2}) {
    for (double side : {1.0, -1.0}) {
      const double e1 = n1 * n1, e2 = n2 * n2, g = std::sqrt(offset);
      const double u = std::sqrt(e2 - e1 - offset), r = kpol < 2 ? 1.0 : e2 / e1;
      const double D = (m * kPi + side * 2.0 * std::atan(r * g / u)) / u;
      const Case c = slab(side > 0 ? "above cut-off" : "below cut-off", n1, n2,
                          D / (2.0 * kPi / wvl), n1, wvl, kpol);
      SCOPED_TRACE(describe(c));
      const ref::Modes modes = ref::guidedModes(c.stack());
      if (side > 0) {
        ASSERT_EQ(modes.qz.size(), 3u);
        EXPECT_NEAR(modes.qz[2].real() - e1, offset, offsetShare * offset);
      } else {
        ASSERT_EQ(modes.qz.size(), 2u);
      }
      expectAllModes(c, modes.qz);
    }
  }
}

// Two identical cores far apart: the even and odd supermodes, about 1e-9
// of QZ apart, are both found, in their own slots.
TEST_F(AllModes, NearlyDegeneratePairBothFound) {
  for (int kpol : {1, 2}) {
    const Case c = pair(kpol);
    SCOPED_TRACE(describe(c));
    const ref::Modes modes = ref::guidedModes(c.stack());
    ASSERT_EQ(modes.qz.size(), 2u);
    const double split = rel(modes.qz[1], modes.qz[0]);
    ASSERT_GT(split, 3e-10);
    ASSERT_LT(split, 3e-9);
    search(c, 10, -1);
    expectModes(modes.qz, 10, -1, kShareOfSplit * split);
  }
}

}  // namespace
