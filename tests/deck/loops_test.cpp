// Sweep variables: point counts and range faults, accumulation of the
// point values, the X sweep's semi-infinite last layer, and GUESS.
#include <gtest/gtest.h>

#include <cmath>

#include "deck/caserec.h"
#include "deck/loops.h"

namespace {

class Loops : public ::testing::Test {
 protected:
  void SetUp() override { INITIALV(); }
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
    INTZ_MOD.INTWVL = c.start;
    const int n = NUMZLP(c.fin, c.code, c.inc);
    EXPECT_EQ(n, c.points) << c.code << " " << c.inc << " " << c.fin;
    EXPECT_EQ(ERR_MOD.NERR, c.points == 0 ? -1 : 0);
    if (c.points == 0) {
      EXPECT_EQ(ERR_MOD.ERRMES.trim(), "WVL LOOP ERROR,  ENDPOINT < STARTPOINT");
    }
  }
  INPUT_MOD.INTL[3] = 0.1;
  EXPECT_EQ(NUMLOO(0.3, 1, 3, 0.05), 5);
  EXPECT_EQ(NUMLOO(0.0, 1, 3, 0.05), 0);
  EXPECT_EQ(ERR_MOD.ERRMES.trim(), "TL LOOP ERROR,  ENDPOINT < STARTPOINT");
  EXPECT_EQ(NUMLOO(1.0, 1, 3, 1e-300), 2147483647);  // capped, not overflowed
}

TEST_F(Loops, ValuesAccumulateByAdditionFromTheStart) {
  auto& Z = LOOPZ_MOD;
  Z.LZCNT[1] = 3;
  Z.ILZ[1][1] = 1;  // WVL
  Z.ZINC[1][1] = 0.01;
  Z.ILZ[1][2] = 12;  // NSLC1, an integer: sums truncated toward zero
  Z.ZINC[1][2] = 1.7;
  Z.ILZ[1][3] = 17;  // QZMR also sets QZM(1) and clears INITGS
  Z.ZINC[1][3] = 0.5;
  INTZ_MOD.INTWVL = 0.83;
  INTZ_MOD.INTNSLC[1] = 4;
  KASETS_MOD.INITGS = 1;
  double expect = 0.83;
  for (int p = 1; p <= 5; ++p) {
    ZINCR(p, 1);
    if (p > 1) expect += 0.01;
    EXPECT_EQ(LAYCOM_MOD.WVL, expect) << p;  // the same additions, bit for bit
  }
  EXPECT_EQ(GRIN_MOD.NSLC1, 4 + 1 + 1 + 1 + 1);  // 4 -> 5.7 -> 5 ... each truncated
  EXPECT_EQ(MODSET_MOD.QZM[1], Complex(MODSET_MOD.QZMR, MODSET_MOD.QZMI));
  EXPECT_EQ(MODSET_MOD.QZMR, INTZ_MOD.INTQZMR + 4 * 0.5);
  EXPECT_EQ(KASETS_MOD.INITGS, 0);
}

TEST_F(Loops, XPointsMakeTheLastLayerSemiInfinite) {
  auto& X = LOOP_MOD;
  LAYCOM_MOD.LN = 4;
  LAYCOM_MOD.TL[4] = 2.0;
  X.LCNT[1] = 2;
  X.ILX[1][1] = 1;
  X.LAYCH[1][1] = 3;
  X.XINC[1][1] = 0.05;
  X.ILX[1][2] = 6;  // JE, no layer
  X.XINC[1][2] = 2.0;
  INPUT_MOD.INTL[3] = 0.1;
  INPUT_MOD.INJE = 1.0;
  XINCR(1, 1);
  EXPECT_EQ(LAYCOM_MOD.TL[4], 0.0);
  EXPECT_EQ(LAYCOM_MOD.TL[3], 0.1);
  XINCR(2, 1);
  EXPECT_EQ(LAYCOM_MOD.TL[3], 0.1 + 0.05);
  EXPECT_EQ(QEFFIR_MOD.JE, 3.0);
  XINCR(2, 101);  // beyond the tables: nothing to set, no fault
  EXPECT_EQ(LAYCOM_MOD.TL[3], 0.1 + 0.05);
}

TEST_F(Loops, GuessFromTheWellOrTheGradedRegion) {
  auto& N = QEFFIR_MOD.NREAL;
  // No graded region: the well after layer LBQW = 3, thickness in the
  // 0.175..0.25 band, so f = 0.597 (a - b) + 0.419.
  GRIN_MOD.LBQW = 3;
  N[2] = 3.2;
  N[3] = 3.6;
  LAYCOM_MOD.TL[3] = 0.2;
  MODSET_MOD.QZMI = 0.001;
  GUESS();
  const double f = double(0.597f) * (3.2 - 3.6) + double(0.419f);
  EXPECT_DOUBLE_EQ(MODSET_MOD.QZMR, 3.6 * 3.6 + (3.2 * 3.2 - 3.6 * 3.6) * f);
  EXPECT_EQ(MODSET_MOD.QZM[1], Complex(MODSET_MOD.QZMR, 0.001));
  // Graded region after layer 5 of width 0.3: layer LGRAD + 5.
  GRIN_MOD.LGRAD = 5;
  GRIN_MOD.GRW[1] = 0.3;
  N[10] = 3.5;
  GUESS();
  EXPECT_DOUBLE_EQ(MODSET_MOD.QZMR, 3.5 * 3.5);
  // A well or region that names no layer leaves the guess alone.
  GRIN_MOD.LGRAD = 98;
  GUESS();
  EXPECT_DOUBLE_EQ(MODSET_MOD.QZMR, 3.5 * 3.5);
}

}  // namespace
