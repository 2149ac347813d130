// Sweep variables: point counts and range faults, accumulation of the
// point values, the X sweep's semi-infinite last layer, and GUESS.
#include <gtest/gtest.h>

#include <cmath>

#include "deck/caserec.h"
#include "deck/loops.h"
#include "support/state.h"

namespace {

class Loops : public t98::WithState<CaseRecord> {
 protected:
  void SetUp() override { INITIALV(st); }
};

TEST_F(Loops, PointCountsAndRangeFaults) {
  struct Case {
    int code;
    double start, inc, fin;
    int points;  // 0: range fault
  };
  const Case cases[] = {
      {1, 0.83, 0.01, 0.87, 5},   // WVL 0.83 .. 0.87
      {1, 0.83, -0.01, 0.80, 4},  // decreasing
      {1, 0.83, 0.01, 0.80, 0},   // end below the start
      {1, 0.83, -0.01, 0.87, 0},  // end above the start, stepping down
      {1, 0.83, 0.0, 0.87, 1},    // no increment: a single point
      {1, 0.83, 0.03, 0.87, 2},   // 1.33 steps round to 1
      {1, 0.83, 0.02, 0.87, 3},
      {0, 0.83, 0.01, 0.80, 1},   // no variable: one point, no fault
      {99, 0.83, 0.01, 0.80, 1},  // unknown code likewise
  };
  for (const Case& c : cases) {
    st.INTZ_MOD.INTWVL = c.start;
    const int n = NUMZLP(st, c.fin, c.code, c.inc);
    EXPECT_EQ(n, c.points) << c.code << " " << c.inc << " " << c.fin;
    EXPECT_EQ(st.ERR_MOD.NERR, c.points == 0 ? -1 : 0);
    if (c.points == 0) {
      EXPECT_EQ(st.ERR_MOD.ERRMES.trim(), "WVL LOOP ERROR,  ENDPOINT < STARTPOINT");
    }
  }
  st.INPUT_MOD.INTL[3] = 0.1;
  EXPECT_EQ(NUMLOO(st, 0.3, 1, 3, 0.05), 5);
  EXPECT_EQ(NUMLOO(st, 0.0, 1, 3, 0.05), 0);
  EXPECT_EQ(st.ERR_MOD.ERRMES.trim(), "TL LOOP ERROR,  ENDPOINT < STARTPOINT");
  EXPECT_EQ(NUMLOO(st, 1.0, 1, 3, 1e-300), 2147483647);  // capped, not overflowed
}

TEST_F(Loops, ValuesAccumulateByAdditionFromTheStart) {
  auto& loopz = st.LOOPZ_MOD;
  loopz.LZCNT[1] = 3;
  loopz.ILZ[1][1] = 1;  // WVL
  loopz.ZINC[1][1] = 0.01;
  loopz.ILZ[1][2] = 12;  // NSLC1, an integer: sums truncated toward zero
  loopz.ZINC[1][2] = 1.7;
  loopz.ILZ[1][3] = 17;  // QZMR also sets QZM(1) and clears INITGS
  loopz.ZINC[1][3] = 0.5;
  st.INTZ_MOD.INTWVL = 0.83;
  st.INTZ_MOD.INTNSLC[1] = 4;
  st.KASETS_MOD.INITGS = 1;
  double expect = 0.83;
  for (int p = 1; p <= 5; ++p) {
    ZINCR(st, p, 1);
    if (p > 1) expect += 0.01;
    EXPECT_EQ(st.LAYCOM_MOD.WVL, expect) << p;  // the same additions, bit for bit
  }
  EXPECT_EQ(st.GRIN_MOD.NSLC1, 4 + 1 + 1 + 1 + 1);  // 4 -> 5.7 -> 5 ... each truncated
  EXPECT_EQ(st.MODSET_MOD.QZM[1], Complex(st.MODSET_MOD.QZMR, st.MODSET_MOD.QZMI));
  EXPECT_EQ(st.MODSET_MOD.QZMR, st.INTZ_MOD.INTQZMR + 4 * 0.5);
  EXPECT_EQ(st.KASETS_MOD.INITGS, 0);
}

TEST_F(Loops, XPointsMakeTheLastLayerSemiInfinite) {
  auto& X = st.LOOP_MOD;
  st.LAYCOM_MOD.LN = 4;
  st.LAYCOM_MOD.TL[4] = 2.0;
  X.LCNT[1] = 2;
  X.ILX[1][1] = 1;
  X.LAYCH[1][1] = 3;
  X.XINC[1][1] = 0.05;
  X.ILX[1][2] = 6;  // JE, no layer
  X.XINC[1][2] = 2.0;
  st.INPUT_MOD.INTL[3] = 0.1;
  st.INPUT_MOD.INJE = 1.0;
  XINCR(st, 1, 1);
  EXPECT_EQ(st.LAYCOM_MOD.TL[4], 0.0);
  EXPECT_EQ(st.LAYCOM_MOD.TL[3], 0.1);
  XINCR(st, 2, 1);
  EXPECT_EQ(st.LAYCOM_MOD.TL[3], 0.1 + 0.05);
  EXPECT_EQ(st.QEFFIR_MOD.JE, 3.0);
  XINCR(st, 2, 101);  // beyond the tables: nothing to set, no fault
  EXPECT_EQ(st.LAYCOM_MOD.TL[3], 0.1 + 0.05);
}

TEST_F(Loops, GuessFromTheWellOrTheGradedRegion) {
  auto& N = st.QEFFIR_MOD.NREAL;
  // No graded region: the well after layer LBQW = 3, thickness in the
  // 0.175..0.25 band, so f = 0.597 (a - b) + 0.419.
  st.GRIN_MOD.LBQW = 3;
  N[2] = 3.2;
  N[3] = 3.6;
  st.LAYCOM_MOD.TL[3] = 0.2;
  st.MODSET_MOD.QZMI = 0.001;
  GUESS(st);
  const double f = double(0.597f) * (3.2 - 3.6) + double(0.419f);
  EXPECT_DOUBLE_EQ(st.MODSET_MOD.QZMR, 3.6 * 3.6 + (3.2 * 3.2 - 3.6 * 3.6) * f);
  EXPECT_EQ(st.MODSET_MOD.QZM[1], Complex(st.MODSET_MOD.QZMR, 0.001));
  // Graded region after layer 5 of width 0.3: layer LGRAD + 5.
  st.GRIN_MOD.LGRAD = 5;
  st.GRIN_MOD.GRW[1] = 0.3;
  N[10] = 3.5;
  GUESS(st);
  EXPECT_DOUBLE_EQ(st.MODSET_MOD.QZMR, 3.5 * 3.5);
  // A well or region that names no layer leaves the guess alone.
  st.GRIN_MOD.LGRAD = 98;
  GUESS(st);
  EXPECT_DOUBLE_EQ(st.MODSET_MOD.QZMR, 3.5 * 3.5);
}

}  // namespace
