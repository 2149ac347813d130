// Tests of the layer reader: direct and material layers, the air rule,
// well groups, graded regions with end cards, numbered cards, ^k
// references, well structures, LBQW/LGRAD, QWCALC, rejected keywords, the
// outdated keyword, and the 100-layer limits. Each test writes a small deck
// into a fresh folder and calls STRUCT on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/index.h"
#include "deck/caserec.h"
#include "deck/struct.h"
#include "materials/neffsub.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

// Deck numbers carry single-precision powers of ten: 3.6 reads as
// 3.6000002548..., an error of a few 1e-7 on indices near 3.5.
constexpr double kDeck = 1e-6;

double& NR(CaseRecord& st, int i) { return st.QEFFIR_MOD.NREAL[at(i)]; }
double& NL(CaseRecord& st, int i) { return st.QEFFIR_MOD.NLOSS[at(i)]; }
double& TL(CaseRecord& st, int i) { return st.LAYCOM_MOD.TL[at(i)]; }

double index(CaseRecord& st, int code, double x, double y) {
  double n = 0.0;
  EXPECT_EQ(NEFFSUB(code, x, y, st.LAYCOM_MOD.WVL, n), MatStatus::Ok);
  return n;
}

// n cards, each describing the next layer with NREAL 3.3.
std::string cards(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "LAYER NREAL=3.3\n";
  return s;
}

class StructTest : public t98::InProcessWith<CaseRecord> {
 protected:
  void SetUp() override {
    t98::InProcess::SetUp();
    INITIALV(st);
    deckReset(st);
  }
  // Writes the deck and runs one pass with the counter starting at lc.
  int pass(const std::string& deck, int lc = 1, int first = 1) {
    write("deck.l98", deck);
    STRUCT(st, lc, first, Text72("deck.l98"));
    return lc;
  }
};

// ------------------------------------------------------- material layers

struct AirCase {
  const char* deck;
  double nreal1;    // layer 1 as read
  double tl2;       // thickness of layer 2 afterwards
};

// Layer 2 is InGaAsP of arsenic share 0 (InP), whose index depends on y
// only; layer 1 of index exactly 1 makes layer 2 one unit thick.
const AirCase kAir[] = {
    {"LAYER AIR=1\nLAYER MATSYS=1 XPERC=0.3 YPERC=0\n", 1.0, 1.0},
    {"LAYER AIR=1.0\nLAYER MATSYS=1 XPERC=0.3 YPERC=0\n", 1.0000000707805157, 0.0},
    {"LAYER AIR=1\nLAYER MATSYS=1 XPERC=0.3 YPERC=0 TL=0.5\n", 1.0, 0.5},
};

TEST_F(StructTest, AirAboveAMaterialLayerMakesItOneUnitThick) {
  for (const AirCase& c : kAir) {
    SCOPED_TRACE(c.deck);
    deckReset(st);
    st.LAYCOM_MOD.WVL = 1.55;
    const double inp = index(st, 10, 0.3, 0.0);
    ASSERT_GT(inp, 3.0);
    EXPECT_EQ(pass(c.deck), 2);
    EXPECT_EQ(NR(st, 1), c.nreal1);
    EXPECT_EQ(TL(st, 1), 0.0);
    EXPECT_EQ(NR(st, 2), inp);
    EXPECT_NEAR(TL(st, 2), c.tl2, kDeck);
  }
}

TEST_F(StructTest, MaterialCarriesOverToTheNextCard) {
  // MATSYS=0 is AlGaAs without a second composition; the second card
  // recomputes its layer with the first card's code.
  EXPECT_EQ(pass("LAYER MATSYS=0 XPERC=0.3\nLAYER XPERC=0.2\nLAYER NREAL=3.0\n"), 3);
  ASSERT_GT(index(st, 0, 0.2, 0.0), 3.0);
  EXPECT_NEAR(NR(st, 1), index(st, 0, 0.3, 0.0), kDeck);
  EXPECT_NEAR(NR(st, 2), index(st, 0, 0.2, 0.0), kDeck);
  EXPECT_EQ(TL(st, 2), 0.0);  // layer 1 is no air
}

// ^k names the STRUCT card's parameters; MATSYS(k) already holds ten
// times the card value, so MATSYS=^1 with MATSYS(1) = 10 is code 100.
struct RefCase {
  const char* deck;
  std::function<double()> expected;  // NREAL(1)
};

TEST_F(StructTest, ReferencesNameStructureParameters) {
  auto& G = st.GRIN_MOD;
  G.XPERC = {0.0, 0.1, 0.2, 0.3, 0.15};
  G.YPERC = {0.0, 0.3, 0.4, 0.5, 0.45};
  G.MATSYS = {0, 10, 2, 0, 0};
  const std::vector<RefCase> cases = {
      {"LAYER BALPERC=^2", [&] { return index(st, 0, G.XPERC[2], 0.0); }},
      {"LAYER BALPERC=^4", [&] { return index(st, 0, G.XPERC[4], 0.0); }},
      {"LAYER QWALPERC=^3", [&] { return index(st, 0, G.XPERC[3], 0.0); }},
      {"LAYER BALPERC=^7", [&] { return index(st, 0, G.XPERC[1], 0.0); }},
      {"LAYER BALPERC=^1.5", [&] { return index(st, 0, G.XPERC[1], 0.0); }},
      {"LAYER MATSYS=^1 XPERC=^2", [&] { return index(st, 100, G.XPERC[2], 0.0); }},
      {"LAYER MATSYS=1 XPERC=^3 YPERC=^3",
       [&] { return index(st, 10, G.XPERC[3], G.YPERC[3]); }},
      {"LAYER MATSYS=^2 XPERC=^3 YPERC=^4",
       [&] { return index(st, 20, G.XPERC[3], G.YPERC[4]); }},
  };
  st.LAYCOM_MOD.WVL = 1.55;
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.deck);
    NR(st, 1) = 0.0;
    const double expected = c.expected();
    ASSERT_GT(expected, 2.5);
    EXPECT_EQ(pass(c.deck), 1);
    EXPECT_EQ(NR(st, 1), expected);
  }
}

// ----------------------------------------------------------- well groups

TEST_F(StructTest, WellGroupWritesWellsAndBarriers) {
  const auto& G = st.GRIN_MOD;
  for (const char* key : {"NUMQW", "NUMQWS", "QWS"}) {
    SCOPED_TRACE(key);
    deckReset(st);
    const std::string deck = cards(3) + "LAYER " + key + "=3\nLAYER NREAL=3.1\n";
    EXPECT_EQ(pass(deck), 9);
    for (int i : {4, 6, 8}) {
      EXPECT_EQ(NR(st, i), G.NQW) << i;
      EXPECT_EQ(TL(st, i), G.QW) << i;
    }
    for (int i : {5, 7}) {
      EXPECT_EQ(NR(st, i), G.NBAR) << i;
      EXPECT_EQ(TL(st, i), G.BW) << i;
    }
    EXPECT_NEAR(NR(st, 9), 3.1, kDeck);  // the next card overwrites the last barrier
    EXPECT_EQ(TL(st, 9), G.BW);
    EXPECT_EQ(G.LBQW, 3);
    EXPECT_EQ(G.NUMQW, 3);
  }
}

struct LbqwCase {
  const char* deck;
  int lbqw;
};

const LbqwCase kLbqw[] = {
    {"LAYER NREAL=3\n", 1},
    {"LAYER NREAL=3\nLAYER NREAL=3\nLAYER QW=0.01\nLAYER QW=0.01\n", 2},
    {"LAYER NREAL=3\nLAYER NREAL=3\nLAYER QWALPERC=0.1\n", 2},
    {"LAYER NREAL=3\nLAYER NREAL=3\nLAYER NUMQW=2\nLAYER QW=0.01\n", 2},
};

TEST_F(StructTest, LbqwNamesTheLayerBeforeTheFirstWellOfThePass) {
  for (const LbqwCase& c : kLbqw) {
    SCOPED_TRACE(c.deck);
    st.GRIN_MOD.LBQW = 7;  // from an earlier pass
    pass(c.deck);
    EXPECT_EQ(st.GRIN_MOD.LBQW, c.lbqw);
  }
}

// -------------------------------------------------------- graded regions

TEST_F(StructTest, GradedRegionFromTheLayerBeforeToTheEndCard) {
  const std::string deck = cards(3) +
                           "LAYER NREAL=3.6\n"
                           "LAYER GRW=0.2 NSLC=4\n"
                           "LAYER NREAL=3.4\n"
                           "LAYER NREAL=3.0\n";
  EXPECT_EQ(pass(deck), 9);
  const double n[] = {3.6, 3.55, 3.5, 3.45, 3.4};
  const double t[] = {0.025, 0.05, 0.05, 0.05, 0.025};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(NR(st, 4 + i), n[i], kDeck) << 4 + i;
    EXPECT_NEAR(TL(st, 4 + i), t[i], kDeck) << 4 + i;
  }
  EXPECT_NEAR(NR(st, 9), 3.0, kDeck);
  EXPECT_EQ(st.GRIN_MOD.LGRAD, 4);
  EXPECT_EQ(st.GRIN_MOD.SYMFLAG, 0);
}

struct GradedCase {
  const char* card;  // on layer 5, after layer 4 of index 3.6
  const char* end;   // the end card (index 3.4 of the last layer)
  int first;
  int slices;
  double width;
  int lgrad;
};

// GRW(1) = 0.2, GRW(3) = 0.3, NSLC1 = 3, NSLC2 = 2.
const GradedCase kGraded[] = {
    {"LAYER NSLC=4 GRW=0.8", "LAYER NREAL=3.4", 1, 4, 0.2, 4},  // GRW too late
    {"LAYER NSLC=4", "LAYER NREAL=3.4", 0, 4, 0.2, 0},          // sweep re-read
    {"LAYER TL=^3 NSLC=^2", "LAYER NREAL=3.4", 1, 2, 0.3, 4},
    {"LAYER GRW=^3 NSLC=^1", "LAYER NREAL=3.4", 1, 3, 0.3, 4},
    {"LAYER NSLC=^4", "LAYER NREAL=3.4", 1, 3, 0.2, 4},
    {"LAYER GRW=0.4 NSLC=2", "END   NLOSS=0.1 NREAL=3.4 ! last", 1, 2, 0.4, 4},
};

TEST_F(StructTest, GradedRegionTakesWidthAndSlicesInForce) {
  for (const GradedCase& c : kGraded) {
    SCOPED_TRACE(c.card);
    deckReset(st);
    st.GRIN_MOD.LGRAD = 0;
    st.GRIN_MOD.GRW = {0.0, 0.2, 0.5, 0.3, 0.0};
    st.GRIN_MOD.NSLC1 = 3;
    st.GRIN_MOD.NSLC2 = 2;
    const std::string deck = cards(3) + "LAYER NREAL=3.6\n" + c.card + "\n" + c.end +
                             "\nLAYER NREAL=3.0\n";
    const int e = 5 + c.slices - 1;
    EXPECT_EQ(pass(deck, 1, c.first), e + 1);
    const double s = c.width / c.slices;
    for (int i = 4; i <= e; ++i) {
      EXPECT_NEAR(NR(st, i), 3.6 - 0.2 * (i - 4) / c.slices, kDeck) << i;
      EXPECT_NEAR(TL(st, i), i == 4 || i == e ? s / 2 : s, kDeck) << i;
    }
    EXPECT_NEAR(NR(st, e + 1), 3.0, kDeck);
    EXPECT_EQ(st.GRIN_MOD.LGRAD, c.lgrad);
  }
  EXPECT_NEAR(NL(st, 6), 0.1, kDeck);  // the last row's end card
}

TEST_F(StructTest, EndCardMaterialGivesTheLastIndex) {
  st.LAYCOM_MOD.WVL = 1.55;
  // The first card leaves the reader a complete material; the first end
  // card, lacking XPERC, still gives no index: its flags are its own.
  const std::string deck =
      "LAYER MATSYS=0 XPERC=0.3 NREAL=3.6\nLAYER GRW=0.2 NSLC=2\nLAYER MATSYS=1 YPERC=0\n"
      "LAYER NREAL=3.0\nLAYER NREAL=3.6\n"
      "LAYER GRW=0.2 NSLC=2\nLAYER MATSYS=1 XPERC=0.1 YPERC=0\n";
  EXPECT_EQ(pass(deck), 7);
  EXPECT_EQ(NR(st, 3), 0.0);
  EXPECT_NEAR(NR(st, 2), 1.8, kDeck);
  const double inp = index(st, 10, 0.0, 0.0);
  ASSERT_GT(inp, 3.0);
  EXPECT_EQ(NR(st, 7), inp);
  EXPECT_NEAR(NR(st, 6), (3.6 + inp) / 2, kDeck);
  EXPECT_NEAR(TL(st, 7), 0.05, kDeck);
}

TEST_F(StructTest, GradedRegionAtTheEndOfTheFileBuildsNothing) {
  EXPECT_EQ(pass("LAYER NREAL=3.6\nLAYER TL=0.7 NSLC=2\n"), 2);
  EXPECT_EQ(st.ERR_MOD.NERR, 0);
  EXPECT_EQ(NR(st, 2), 0.0);
  EXPECT_NEAR(TL(st, 2), 0.7, kDeck);
  EXPECT_EQ(TL(st, 1), 0.0);
}

// --------------------------------------------------------- card sequence

struct SequenceCase {
  const char* deck;
  int lc;                                  // counter passed in
  int counter;                             // counter returned
  std::vector<std::pair<int, double>> nreal;  // layer, index
};

const std::vector<SequenceCase> kSequence = {
    {"LAYER NREAL=3.3\nLAYER NREAL=3.4\nLAYER NREAL=3.5\nLAYER1 NREAL=3.2\n"
     "LAYER NREAL=3.6\n",
     1, 4, {{1, 3.2}, {2, 3.4}, {3, 3.5}, {4, 3.6}}},
    {"LAYER NREAL=3.3\nLAYER7 NREAL=3.7\nLAYER NREAL=3.8\n", 1, 8,
     {{1, 3.3}, {2, 0.0}, {7, 3.7}, {8, 3.8}}},
    {"LAYER3 NREAL=3.3\nLAYER NREAL=3.4\nLAYER12 NREAL=1.2\nLAYER NREAL=3.5\n", 9, 13,
     {{3, 3.3}, {4, 3.4}, {12, 1.2}, {13, 3.5}, {5, 0.0}, {9, 0.0}}},
    {"LAYER NREAL=3.3\n", 5, 5, {{5, 3.3}, {1, 0.0}}},
    // Other cards, END, comments and non-letter lines are passed over.
    {"CASE MN=1\nEND\nLAYER NREAL=3.3\nlayer nreal=3.4\n", 1, 2, {{1, 3.3}, {2, 3.4}}},
    {" LAYER NREAL=9\n!LAYER NREAL=9\n1LAYER NREAL=9\nLAYERS NREAL=9\n"
     "LAYER\tNREAL=3.3 ! NREAL=9\n",
     1, 1, {{1, 3.3}, {2, 0.0}}},
    // No LAYER card at all: the counter becomes LN (7).
    {"CASE KPOL=1\nEND\n", 3, 7, {{1, 0.0}, {3, 0.0}}},
};

TEST_F(StructTest, CounterFollowsUnnumberedAndNumberedCards) {
  for (const SequenceCase& c : kSequence) {
    SCOPED_TRACE(c.deck);
    deckReset(st);
    st.LAYCOM_MOD.LN = 7;
    EXPECT_EQ(pass(c.deck, c.lc), c.counter);
    EXPECT_EQ(st.ERR_MOD.NERR, 0);
    for (const auto& [layer, n] : c.nreal) EXPECT_NEAR(NR(st, layer), n, kDeck) << layer;
  }
}

// ------------------------------------------------------- well structures

struct WellStructureCase {
  const char* card;  // on layer 2, under a layer of air
  double w1, w2;     // widths of the two graded regions
};

// GRW(1) = 0.1, GRW(2) = 0.3, GRW(3) = 0.25.
const WellStructureCase kWellStructures[] = {
    {"LAYER SYM=1 NLOSS=0.5", 0.1, 0.1},
    {"LAYER GRW=^3 SYM=1 NLOSS=0.5", 0.25, 0.25},
    {"LAYER ASYM=1 NLOSS=0.5", 0.1, 0.3},
};

TEST_F(StructTest, WellStructureGradesToTheWellsAndBack) {
  auto& G = st.GRIN_MOD;
  for (const WellStructureCase& c : kWellStructures) {
    SCOPED_TRACE(c.card);
    deckReset(st);
    G.LGRAD = 0;
    G.MATSYS = {0, 2, 2, 0, 0};  // the first half uses code 2, the second code 0
    G.XPERC = {0.0, 0.4, 0.2, 0.0, 0.0};
    G.YPERC = {0.0, 0.0, 0.0, 0.0, 0.0};
    G.GRW = {0.0, 0.1, 0.3, 0.25, 0.0};
    G.NSLC1 = 2;
    G.NSLC2 = 3;
    G.NUMQW = 2;
    const double p = index(st, 2, 0.4, 0.0), q = index(st, 2, 0.2, 0.0);
    const double r1 = index(st, 0, 0.4, 0.0), r2 = index(st, 0, 0.2, 0.0);
    ASSERT_GT(q, 3.0);
    ASSERT_GT(r2, 3.0);
    ASSERT_NE(p, r1);  // the two halves are told apart

    EXPECT_EQ(pass(std::string("LAYER AIR=1\n") + c.card + "\n"), 13);
    // Outer layer and the region 2..5 graded from p to q.
    EXPECT_EQ(NR(st, 2), p);
    EXPECT_EQ(TL(st, 2), 1.0);
    const double s1 = c.w1 / 2;
    const double n1[] = {p, p + (q - p) / 2, q};
    const double t1[] = {s1 / 2, s1, s1 / 2};
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(NR(st, 3 + i), n1[i]) << 3 + i;
      EXPECT_DOUBLE_EQ(TL(st, 3 + i), t1[i]) << 3 + i;
    }
    // Wells at 6 and 8, a barrier between them.
    for (int i : {6, 8}) {
      EXPECT_EQ(NR(st, i), G.NQW) << i;
      EXPECT_EQ(TL(st, i), G.QW) << i;
    }
    EXPECT_EQ(NR(st, 7), G.NBAR);
    EXPECT_EQ(TL(st, 7), G.BW);
    // The region 9..12 graded from r2 back to r1, then the outer layer.
    const double s2 = c.w2 / 3;
    const double d = (r1 - r2) / 3;
    const double n2[] = {r2, r2 + d, r2 + 2 * d, r1};
    const double t2[] = {s2 / 2, s2, s2, s2 / 2};
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(NR(st, 9 + i), n2[i]) << 9 + i;
      EXPECT_DOUBLE_EQ(TL(st, 9 + i), t2[i]) << 9 + i;
    }
    EXPECT_EQ(NR(st, 13), r1);
    EXPECT_EQ(TL(st, 13), 0.0);
    EXPECT_NEAR(NL(st, 13), 0.5, kDeck);  // later keywords act on the outer layer
    EXPECT_EQ(G.LGRAD, 3);
    EXPECT_EQ(G.SYMFLAG, 1);
  }
}

// ----------------------------------------------------------------- QWCALC

struct QwCase {
  double wvl;
  double qw;
};

// Table (0.8, 0.004), (0.9, 0.006), (1.0, 0.010); entry 0 is (0, 0).
const QwCase kQw[] = {
    {0.85, 0.005}, {0.5, 0.0025}, {0.95, 0.008}, {0.8, 0.004}, {1.2, 0.007},
};

TEST_F(StructTest, QwcalcInterpolatesTheWellWidth) {
  auto& qwidthm = st.QWIDTHM_MOD;
  for (double wvl : {0.83, -1.0}) {  // the empty table leaves QW
    st.GRIN_MOD.QW = 0.007;
    st.LAYCOM_MOD.WVL = wvl;
    QWCALC(st);
    EXPECT_EQ(st.GRIN_MOD.QW, 0.007);
  }
  qwidthm.QWWVL[1] = 0.8, qwidthm.QWIDTH[1] = 0.004;
  qwidthm.QWWVL[2] = 0.9, qwidthm.QWIDTH[2] = 0.006;
  qwidthm.QWWVL[3] = 1.0, qwidthm.QWIDTH[3] = 0.010;
  for (const QwCase& c : kQw) {
    SCOPED_TRACE(c.wvl);
    st.GRIN_MOD.QW = 0.007;
    st.LAYCOM_MOD.WVL = c.wvl;
    QWCALC(st);
    EXPECT_NEAR(st.GRIN_MOD.QW, c.qw, 1e-15);
  }
  // The first wavelength above WVL is the 20th: QW stays.
  for (int k = 1; k <= 20; ++k) qwidthm.QWWVL[at(k)] = 0.1 * k;
  st.GRIN_MOD.QW = 0.007;
  st.LAYCOM_MOD.WVL = 1.95;
  QWCALC(st);
  EXPECT_EQ(st.GRIN_MOD.QW, 0.007);
}

TEST_F(StructTest, AutoqwSetsTheWellWidthBeforeTheCards) {
  auto& qwidthm = st.QWIDTHM_MOD;
  qwidthm.QWWVL[1] = 0.8, qwidthm.QWIDTH[1] = 0.004;
  qwidthm.QWWVL[2] = 0.9, qwidthm.QWIDTH[2] = 0.006;
  st.LAYCOM_MOD.WVL = 0.85;
  st.GRIN_MOD.QW = 0.007;
  pass("LAYER NUMQW=1\n");
  EXPECT_EQ(TL(st, 1), 0.007);  // AUTOQW 0
  st.GAMSEL_MOD.AUTOQW = 1;
  pass("LAYER NUMQW=1\n");
  EXPECT_NEAR(TL(st, 1), 0.005, 1e-15);
}

// ----------------------------------------------------------------- faults

struct RejectCase {
  const char* deck;
  const char* errmes;
  double nreal1;  // layer 1 afterwards: keywords before the fault count
};

const RejectCase kRejects[] = {
    {"LAYER NREAL=3.3 FOO=1 NLOSS=1\nLAYER NREAL=3.4\n", "INPUT ERROR:  LAYER FOO", 3.3},
    {"LAYER N REAL=3.3\n", "INPUT ERROR:  LAYER N REAL", 0.0},
    {"LAYER NREAL=+3.3\n", "INPUT ERROR:  LAYER NREAL", 0.0},
    {"LAYER NREAL=3.3 TL=1.2.3\n", "INPUT ERROR:  LAYER TL", 3.3},
    {"LAYER NREAL=3.3\nLAYER NSLC=2\nLAYER NREAL=3.4 XYZ=1\n", "INPUT ERROR:  LAYER XYZ", 3.3},
    {"LAYER NREAL=3.3\nLAYER NSLC=2\nLAYER QW=0.01\n", "INPUT ERROR:  LAYER QW", 3.3},
};

TEST_F(StructTest, UnknownKeywordEndsThePass) {
  for (const RejectCase& c : kRejects) {
    SCOPED_TRACE(c.deck);
    deckReset(st);
    st.ERR_MOD = ErrRecord{};
    pass(c.deck);
    EXPECT_EQ(st.ERR_MOD.NERR, -2);
    EXPECT_EQ(st.ERR_MOD.ERRMES, std::string_view(c.errmes));
    EXPECT_NEAR(NR(st, 1), c.nreal1, kDeck);
    EXPECT_EQ(NL(st, 1), 0.0);
    EXPECT_EQ(NR(st, 2), 0.0);  // nothing after the fault
  }
}

struct FatalCase {
  const char* deck;  // nullptr: no file
  std::vector<std::string> report;
  int line, col;
};

const std::vector<std::string> kOutdated = {" Luntar98 Error Report: OUTDATED INPUT CARD:",
                                            " > Possible problem: ALPERC Input Card used.",
                                            "   Use MATSYS and XPERC Cards instead.", ""};

const std::vector<FatalCase> kFatal = {
    {"LAYER NREAL=3.3 ALPERC=0.3\n", kOutdated, 1, 17},
    {"LAYER NREAL=3.6\nLAYER NSLC=2\nLAYER ALPERC=0.3\n", kOutdated, 3, 7},
    {"LAYER NREAL=3.6 GRADEDLAYER=2\n",
     {" Luntar98 Error Report: INPUT FILE ERROR: GRADEDLAYE", " > Unrecognized card.", ""}, 1,
     17},
    {nullptr,
     {"", " Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:",
      " > Possible problem: another program is currently using: nodeck.l98",
      "   Close the file in the other program and restart Luntar98", ""},
     0, 0},
};

// Faults that end the program come back with their report and place; the
// pass writes nothing to the console.
TEST_F(StructTest, OutdatedKeywordOverlongKeywordAndMissingFileEndTheRun) {
  for (const FatalCase& c : kFatal) {
    SCOPED_TRACE(c.deck ? c.deck : "no file");
    const std::size_t before = outputLines().size();
    st.ERR_MOD = ErrRecord{};
    int lc = 1;
    if (c.deck) write("deck.l98", c.deck);
    STRUCT(st, lc, 1, Text72(c.deck ? "deck.l98" : "nodeck.l98"));
    EXPECT_EQ(st.ERR_MOD.NERR, -4);
    EXPECT_EQ(st.ERR_MOD.fatal, c.report);
    EXPECT_EQ(st.ERR_MOD.errLine, c.line);
    EXPECT_EQ(st.ERR_MOD.errCol, c.col);
    EXPECT_EQ(outputLines().size(), before);
  }
}

// ------------------------------------------------------------------ limits

// Layers run from 1 to 100: a stack may end exactly at 100.
struct FitCase {
  const char* name;
  std::string deck;
};

TEST_F(StructTest, HundredLayersFit) {
  const FitCase cases[] = {
      {"cards", cards(99) + "LAYER NREAL=3.9\n"},
      {"well group", cards(94) + "LAYER NUMQW=3\nLAYER NREAL=3.9\n"},
      {"graded region", cards(96) + "LAYER NSLC=4\nLAYER NREAL=3.9\n"},
      // outer layer 92, region 93..95, well 96, region 97..99, outer layer 100
      {"well structure", cards(91) + "LAYER SYM=1 NREAL=3.9\n"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    deckReset(st);
    st.ERR_MOD = ErrRecord{};
    st.GRIN_MOD.NSLC1 = 2;
    st.GRIN_MOD.NSLC2 = 2;
    st.GRIN_MOD.NUMQW = 1;
    EXPECT_EQ(pass(c.deck), 100);
    EXPECT_EQ(st.ERR_MOD.NERR, 0);
    EXPECT_NEAR(NR(st, 100), 3.9, kDeck);
  }
}

struct LimitCase {
  const char* name;
  std::string deck;
  int lc;
  int nslc2;
  const char* errmes;
};

TEST_F(StructTest, LayersOutsideOneToHundredAreRejected) {
  const std::string graded = "LAYER NREAL=3.6\nLAYER NSLC=";
  const LimitCase cases[] = {
      {"101st card", cards(101), 1, 2, "INPUT ERROR:  LAYER 101"},
      {"101st card, no keyword", cards(100) + "LAYER ! none\n", 1, 2,
       "INPUT ERROR:  LAYER 101"},
      {"first card LAYER0", "LAYER0 NREAL=3.3\n", 1, 2, "INPUT ERROR:  LAYER 0"},
      {"later card LAYER00", "LAYER NREAL=3.3\nLAYER00 NREAL=3.3\n", 1, 2,
       "INPUT ERROR:  LAYER 0"},
      {"counter from 0", "LAYER NREAL=3.3\n", 0, 2, "INPUT ERROR:  LAYER 0"},
      {"counter from 200", "LAYER NREAL=3.3\n", 200, 2, "INPUT ERROR:  LAYER 200"},
      {"well group past 100", cards(97) + "LAYER NUMQW=2\n", 1, 2,
       "INPUT ERROR:  LAYER NUMQW"},
      {"empty well group before 1", "LAYER NUMQWS=0\n", 1, 2, "INPUT ERROR:  LAYER NUMQWS"},
      {"well count beyond int", "LAYER QWS=3E10\n", 1, 2, "INPUT ERROR:  LAYER QWS"},
      {"no slices", graded + "0\nLAYER NREAL=3.4\n", 1, 2, "INPUT ERROR:  LAYER NSLC"},
      {"negative slices", graded + "-2\nLAYER NREAL=3.4\n", 1, 2, "INPUT ERROR:  LAYER NSLC"},
      {"NSLC2 of 0", graded + "^2\nLAYER NREAL=3.4\n", 1, 0, "INPUT ERROR:  LAYER NSLC"},
      {"slices beyond int", graded + "1E20\nLAYER NREAL=3.4\n", 1, 2,
       "INPUT ERROR:  LAYER NSLC"},
      {"region on layer 1", "LAYER NSLC=2\nLAYER NREAL=3.4\n", 1, 2,
       "INPUT ERROR:  LAYER NSLC"},
      {"region past 100", cards(97) + "LAYER NSLC=4\nLAYER NREAL=3.4\n", 1, 2,
       "INPUT ERROR:  LAYER NSLC"},
      {"structure past 100", cards(92) + "LAYER SYM=1\n", 1, 2, "INPUT ERROR:  LAYER SYM"},
      {"structure with NSLC2 0", "LAYER ASYM=1\n", 1, 0, "INPUT ERROR:  LAYER ASYM"},
      {"code beyond int", "LAYER MATSYS=1E30\n", 1, 2, "INPUT ERROR:  LAYER MATSYS"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    deckReset(st);
    st.ERR_MOD = ErrRecord{};
    st.GRIN_MOD.NSLC1 = 2;
    st.GRIN_MOD.NSLC2 = c.nslc2;
    st.GRIN_MOD.NUMQW = 1;
    pass(c.deck, c.lc);
    EXPECT_EQ(st.ERR_MOD.NERR, -2);
    EXPECT_EQ(st.ERR_MOD.ERRMES, std::string_view(c.errmes));
    EXPECT_EQ(st.GRIN_MOD.LGRAD, 0);  // no region was begun
  }
}

}  // namespace
