// The results table: header and row layouts written by hand (a '|' in an
// expected string stands for the TAB after every field), the column
// switches, the swept columns each SPLTFL shows, the sources of the values
// when several modes were found, and the CRICKET marker.
#include "output/results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "common/index.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/fldint.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "support/inproc.h"
#include "support/run.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;

class Results : public t98::InProcessWith<State> {
 protected:
  void SetUp() override {
    t98::InProcess::SetUp();
    INITIALV(st);
    deckReset(st);  // every column switch off, no sweep
  }
  // The lines LABELS and `rows` WRITEs put into a fresh file, TABs shown as '|'.
  Lines table(int SPLTFL, int rows = 1) {
    std::FILE* f = std::fopen("t.db", "w");
    LABELS(st, f, SPLTFL);
    for (int i = 0; i < rows; ++i) WRITE(st, f, SPLTFL);
    std::fclose(f);
    Lines lines = readLines("t.db");
    for (std::string& l : lines) std::replace(l.begin(), l.end(), '\t', '|');
    return lines;
  }
};

void zEntry(State& st, int k, int code) {
  st.NLOOP_MOD.NLOOPZ = 1;
  st.LOOPZ_MOD.LZCNT[1] = std::max(st.LOOPZ_MOD.LZCNT[1], k);
  st.LOOPZ_MOD.ILZ[1][at(k)] = code;
}
void xEntry(State& st, int level, int k, int code, int layer) {
  const auto l = at(level), e = at(k);
  st.LOOP_MOD.LCNT[l] = std::max(st.LOOP_MOD.LCNT[l], k);
  st.LOOP_MOD.ILX[l][e] = code;
  st.LOOP_MOD.LAYCH[l][e] = layer;
  st.NLOOP_MOD.LOOPN = std::max(st.NLOOP_MOD.LOOPN, level);
}

TEST_F(Results, NothingSelectedGivesEmptyLines) {
  const Lines want{"", ""};
  EXPECT_EQ(table(0), want);
}

TEST_F(Results, WavelengthSweepWithQzColumn) {
  zEntry(st, 1, 1);
  st.OUTFLAG_MOD.QZRO = 1;
  st.LAYCOM_MOD.WVL = 0.85;
  st.MATSYS_MOD.QZS = {11.7, 0.002};
  const Lines want{"      WVL    |      QZR    |", " 8.500000E-01| 1.170000E+01|",
                   " 8.500000E-01| 1.170000E+01|"};
  EXPECT_EQ(table(0, 2), want);
}

TEST_F(Results, EverySwitchColumn) {
  OutflagRecord& o = st.OUTFLAG_MOD;
  o.PHMO = o.RAO = o.QZMRO = o.QZMIO = o.WZRO = o.WZIO = o.QZRO = o.QZIO = 1;
  o.FWHPNO = o.FWHPFO = o.KMO = o.ITO = 1;
  st.LOOP_MOD.LAYCNT = 1;
  st.LOOP_MOD.LAYOUT[1] = 2;
  st.GAMSEL_MOD.COMPGAM = 1;
  st.FLDINT_MOD.MM = 1;
  st.MODSET_MOD.PHM[1] = {1.5, 9.0};
  st.FIELD_MOD.RA[1][2] = 0.25;
  st.FLDINT_MOD.MYCPXRAT[2] = {0.25, -0.0125};
  st.MODSET_MOD.QZMR = 11.5;
  st.MODSET_MOD.QZMI = 0.5;
  st.MATSYS_MOD.WZ = {3.4, -0.001};
  st.MATSYS_MOD.QZS = {11.56, 0.002};
  st.FIELD_MOD.FWHPN = 0.75;
  st.FIELD_MOD.FWHPF = 30.5;
  st.MODSET_MOD.KM[1] = 7;
  st.CZECOM_MOD.IT[1] = 12;
  const Lines want{
      "      PHM    |  GAMMA( 2)  |    GAMMA Real( 2)  |    GAMMA Imag( 2)  |"
      "     QZMR    |     QZMI    |      WZR    |      WZI    |      QZR    |      QZI    |"
      "    FWHPN    |    FWHPF    |       KM    |       IT    |",
      " 1.500000E+00| 2.500000E-01|     2.500000E-01   |    -1.250000E-02   |"
      " 1.150000E+01| 5.000000E-01| 3.400000E+00|-1.000000E-03| 1.156000E+01| 2.000000E-03|"
      " 7.500000E-01| 3.050000E+01|       7     |      12     |"};
  EXPECT_EQ(table(0), want);
}

struct GammaColumns {
  const char* name;
  std::vector<int> layout;
  int compgam;
  Lines want;
};

TEST_F(Results, ConfinementColumns) {
  const GammaColumns cases[] = {
      {"two layers", {1, 3}, 0, {"  GAMMA( 1)  |  GAMMA( 3)  |", " 1.000000E-01| 3.000000E-01|"}},
      {"complex factors",
       {30},
       1,
       {"  GAMMA(30)  |    GAMMA Real(30)  |    GAMMA Imag(30)  |",
        " 3.000000E+00|     5.000000E-01   |     2.500000E-01   |"}},
      // Complex factors are kept for layers 1..30 only.
      {"no complex columns beyond layer 30", {31}, 1, {"  GAMMA(31)  |", " 3.100000E+00|"}},
  };
  st.OUTFLAG_MOD.RAO = 1;
  st.FLDINT_MOD.MM = 2;
  for (int k : {1, 3, 30, 31}) st.FIELD_MOD.RA[2][at(k)] = 0.1 * k;
  st.FLDINT_MOD.MYCPXRAT[30] = {0.5, 0.25};
  for (const GammaColumns& c : cases) {
    SCOPED_TRACE(c.name);
    st.LOOP_MOD.LAYCNT = static_cast<int>(c.layout.size());
    for (std::size_t i = 0; i < c.layout.size(); ++i) st.LOOP_MOD.LAYOUT[i + 1] = c.layout[i];
    st.GAMSEL_MOD.COMPGAM = c.compgam;
    EXPECT_EQ(table(0), c.want);
  }
}

struct Split {
  int spltfl;
  bool xLoops;  // the X levels below exist
  Lines want;
};

TEST_F(Results, SweptColumnsBySplit) {
  // Z level 1: WVL and XPERC1; X level 1: TL of layer 3; X level 2: NREAL of layer 2.
  const std::string z = "      WVL    |     XPERC(1)|", zv = " 8.500000E-01| 3.000000E-01|";
  const std::string x1 = "     TL( 3)  |", x1v = " 1.250000E-01|";
  const std::string x2 = "  NREAL( 2)  |", x2v = " 3.600000E+00|";
  const Split cases[] = {
      {0, true, {z + x1 + x2, zv + x1v + x2v}},
      {1, true, {x2, x2v}},  // only the innermost level
      {2, true, {"", ""}},   // every value is in the file name
      {1, false, {z, zv}},   // without X loops the Z level is the innermost
      {2, false, {"", ""}},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(testing::Message() << "SPLTFL " << c.spltfl << (c.xLoops ? " with" : " without")
                                    << " X loops");
    INITIALV(st);
    deckReset(st);
    zEntry(st, 1, 1);
    zEntry(st, 2, 5);
    if (c.xLoops) {
      xEntry(st, 1, 1, 1, 3);
      xEntry(st, 2, 1, 2, 2);
    }
    st.LAYCOM_MOD.WVL = 0.85;
    st.GRIN_MOD.XPERC[1] = 0.3;
    st.LAYCOM_MOD.TL[3] = 0.125;
    st.QEFFIR_MOD.NREAL[2] = 3.6;
    EXPECT_EQ(table(c.spltfl), c.want);
  }
}

TEST_F(Results, SweptLabelsAndIntegerColumns) {
  zEntry(st, 1, 12);  // NSLC1
  zEntry(st, 2, 16);  // NUMQW
  zEntry(st, 3, 19);  // YPERC1
  zEntry(st, 4, 17);  // QZMR, swept: its switch column is left out
  zEntry(st, 5, 0);   // a withdrawn entry has no column
  xEntry(st, 1, 1, 4, 7);   // PER(7)
  xEntry(st, 1, 2, 6, 0);   // JE has no column
  xEntry(st, 1, 3, 5, 12);  // PEI(12)
  st.OUTFLAG_MOD.QZMRO = 1;
  st.GRIN_MOD.NSLC1 = 10;
  st.GRIN_MOD.NUMQW = 3;
  st.GRIN_MOD.YPERC[1] = 0.25;
  st.MODSET_MOD.QZMR = 11.5;
  st.LAYCOM_MOD.PER[7] = 12.25;
  st.LAYCOM_MOD.PEI[12] = -0.5;
  const Lines want{
      "    NSLC1    |       NUMQWS|     YPERC(1)|     QZMR    |    PER( 7)  |    PEI(12)  |",
      "      10     |       3     | 2.500000E-01| 1.150000E+01| 1.225000E+01|-5.000000E-01|"};
  EXPECT_EQ(table(0), want);
}

TEST_F(Results, SeveralModesInARow) {
  // PHM, KM and IT describe mode 1; the confinement factor, WZ and QZS the
  // last mode (MM = NM after FLDINT, the kernel's last call).
  OutflagRecord& o = st.OUTFLAG_MOD;
  o.PHMO = o.RAO = o.WZRO = o.KMO = o.ITO = 1;
  st.LOOP_MOD.LAYCNT = 1;
  st.LOOP_MOD.LAYOUT[1] = 2;
  st.MODSET_MOD.NM = 2;
  st.FLDINT_MOD.MM = 2;
  st.MODSET_MOD.PHM[1] = {1.0, 0.0};
  st.MODSET_MOD.PHM[2] = {2.0, 0.0};
  st.FIELD_MOD.RA[1][2] = 0.875;
  st.FIELD_MOD.RA[2][2] = 0.375;
  st.MATSYS_MOD.WZ = {3.25, 0.0};
  st.MODSET_MOD.KM[1] = 7;
  st.MODSET_MOD.KM[2] = 5;
  st.CZECOM_MOD.IT[1] = 3;
  st.CZECOM_MOD.IT[2] = 9;
  const Lines want{"      PHM    |  GAMMA( 2)  |      WZR    |       KM    |       IT    |",
                   " 1.000000E+00| 3.750000E-01| 3.250000E+00|       7     |       3     |"};
  EXPECT_EQ(table(0), want);
}

TEST_F(Results, CricketMarkerBeforeTheHeaderOnly) {
  st.OUTFLAG_MOD.CRICKET = 1;
  st.OUTFLAG_MOD.KMO = 1;
  st.MODSET_MOD.KM[1] = 6;
  const Lines want{"*", "       KM    |", "       6     |", "       6     |"};
  EXPECT_EQ(table(0, 2), want);
}

// EVAL writes the header when the set opens and one row after every point.
TEST(ResultsEval, OneHeaderAndARowPerPoint) {
  t98::Sandbox sb;
  sb.manualConfig("s.l98", "s", true);
  sb.write("s.l98",
           "CASE KASE=1 MN=1 QZMR=12.0\n"
           "STRUCT WVL=0.85\n"
           "OUTPUT MODOUT=0 DBOUT=1 QZRO=1\n"
           "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.86\n"
           "LAYER NREAL=3.4\n"
           "LAYER NREAL=3.6 TL=0.2\n"
           "LAYER NREAL=3.4\n"
           "END\n");
  sb.run("eval\nquit\n");
  Lines db = sb.readLines("s.db");
  for (std::string& l : db) std::replace(l.begin(), l.end(), '\t', '|');
  ASSERT_EQ(db.size(), 4u);
  EXPECT_EQ(db[0], "*");
  EXPECT_EQ(db[1], "      WVL    |      QZR    |");
  // QZ of the slab's single TE mode lies between the squared indices.
  EXPECT_TRUE(std::regex_match(db[2], std::regex(R"( 8\.500000E-01\| 1\.[12]\d{5}E\+01\|)")))
      << db[2];
  EXPECT_TRUE(std::regex_match(db[3], std::regex(R"( 8\.600000E-01\| 1\.[12]\d{5}E\+01\|)")))
      << db[3];
}

}  // namespace
