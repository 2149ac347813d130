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

#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/fldint.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "support/inproc.h"
#include "support/run.h"

namespace {

using Lines = std::vector<std::string>;

class Results : public t98::InProcess {
 protected:
  void SetUp() override {
    t98::InProcess::SetUp();
    INITIALV();
    RDRESET();  // every column switch off, no sweep
    FLDINT_MOD = FldintRecord{};
    FIELD_MOD = FieldRecord{};
    MATSYS_MOD = MatsysRecord{};
    CZECOM_MOD = CzecomRecord{};
  }
  void TearDown() override {
    INITIALV();
    t98::InProcess::TearDown();
  }
  // The lines LABELS and `rows` WRITEs put into a fresh file, TABs shown as '|'.
  Lines table(int SPLTFL, int rows = 1) {
    std::FILE* f = std::fopen("t.db", "w");
    LABELS(f, SPLTFL);
    for (int i = 0; i < rows; ++i) WRITE(f, SPLTFL);
    std::fclose(f);
    Lines lines = readLines("t.db");
    for (std::string& l : lines) std::replace(l.begin(), l.end(), '\t', '|');
    return lines;
  }
};

void zEntry(int k, int code) {
  NLOOP_MOD.NLOOPZ = 1;
  LOOPZ_MOD.LZCNT[1] = std::max(LOOPZ_MOD.LZCNT[1], k);
  LOOPZ_MOD.ILZ[1][static_cast<std::size_t>(k)] = code;
}
void xEntry(int level, int k, int code, int layer) {
  const auto l = static_cast<std::size_t>(level), e = static_cast<std::size_t>(k);
  LOOP_MOD.LCNT[l] = std::max(LOOP_MOD.LCNT[l], k);
  LOOP_MOD.ILX[l][e] = code;
  LOOP_MOD.LAYCH[l][e] = layer;
  NLOOP_MOD.LOOPN = std::max(NLOOP_MOD.LOOPN, level);
}

TEST_F(Results, NothingSelectedGivesEmptyLines) {
  const Lines want{"", ""};
  EXPECT_EQ(table(0), want);
}

TEST_F(Results, WavelengthSweepWithQzColumn) {
  zEntry(1, 1);
  OUTFLAG_MOD.QZRO = 1;
  LAYCOM_MOD.WVL = 0.85;
  MATSYS_MOD.QZS = {11.7, 0.002};
  const Lines want{"      WVL    |      QZR    |", " 8.500000E-01| 1.170000E+01|",
                   " 8.500000E-01| 1.170000E+01|"};
  EXPECT_EQ(table(0, 2), want);
}

TEST_F(Results, EverySwitchColumn) {
  OutflagRecord& o = OUTFLAG_MOD;
  o.PHMO = o.RAO = o.QZMRO = o.QZMIO = o.WZRO = o.WZIO = o.QZRO = o.QZIO = 1;
  o.FWHPNO = o.FWHPFO = o.KMO = o.ITO = 1;
  LOOP_MOD.LAYCNT = 1;
  LOOP_MOD.LAYOUT[1] = 2;
  GAMSEL_MOD.COMPGAM = 1;
  FLDINT_MOD.MM = 1;
  MODSET_MOD.PHM[1] = {1.5, 9.0};
  FIELD_MOD.RA[1][2] = 0.25;
  FLDINT_MOD.MYCPXRAT[2] = {0.25, -0.0125};
  MODSET_MOD.QZMR = 11.5;
  MODSET_MOD.QZMI = 0.5;
  MATSYS_MOD.WZ = {3.4, -0.001};
  MATSYS_MOD.QZS = {11.56, 0.002};
  FIELD_MOD.FWHPN = 0.75;
  FIELD_MOD.FWHPF = 30.5;
  MODSET_MOD.KM[1] = 7;
  CZECOM_MOD.IT[1] = 12;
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
  OUTFLAG_MOD.RAO = 1;
  FLDINT_MOD.MM = 2;
  for (int k : {1, 3, 30, 31}) FIELD_MOD.RA[2][static_cast<std::size_t>(k)] = 0.1 * k;
  FLDINT_MOD.MYCPXRAT[30] = {0.5, 0.25};
  for (const GammaColumns& c : cases) {
    SCOPED_TRACE(c.name);
    LOOP_MOD.LAYCNT = static_cast<int>(c.layout.size());
    for (std::size_t i = 0; i < c.layout.size(); ++i) LOOP_MOD.LAYOUT[i + 1] = c.layout[i];
    GAMSEL_MOD.COMPGAM = c.compgam;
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
    INITIALV();
    RDRESET();
    zEntry(1, 1);
    zEntry(2, 5);
    if (c.xLoops) {
      xEntry(1, 1, 1, 3);
      xEntry(2, 1, 2, 2);
    }
    LAYCOM_MOD.WVL = 0.85;
    GRIN_MOD.XPERC[1] = 0.3;
    LAYCOM_MOD.TL[3] = 0.125;
    QEFFIR_MOD.NREAL[2] = 3.6;
    EXPECT_EQ(table(c.spltfl), c.want);
  }
}

TEST_F(Results, SweptLabelsAndIntegerColumns) {
  zEntry(1, 12);  // NSLC1
  zEntry(2, 16);  // NUMQW
  zEntry(3, 19);  // YPERC1
  zEntry(4, 17);  // QZMR, swept: its switch column is left out
  zEntry(5, 0);   // a withdrawn entry has no column
  xEntry(1, 1, 4, 7);   // PER(7)
  xEntry(1, 2, 6, 0);   // JE has no column
  xEntry(1, 3, 5, 12);  // PEI(12)
  OUTFLAG_MOD.QZMRO = 1;
  GRIN_MOD.NSLC1 = 10;
  GRIN_MOD.NUMQW = 3;
  GRIN_MOD.YPERC[1] = 0.25;
  MODSET_MOD.QZMR = 11.5;
  LAYCOM_MOD.PER[7] = 12.25;
  LAYCOM_MOD.PEI[12] = -0.5;
  const Lines want{
      "    NSLC1    |       NUMQWS|     YPERC(1)|     QZMR    |    PER( 7)  |    PEI(12)  |",
      "      10     |       3     | 2.500000E-01| 1.150000E+01| 1.225000E+01|-5.000000E-01|"};
  EXPECT_EQ(table(0), want);
}

TEST_F(Results, SeveralModesInARow) {
  // PHM, KM and IT describe mode 1; the confinement factor, WZ and QZS the
  // last mode (MM = NM after FLDINT, the kernel's last call).
  OutflagRecord& o = OUTFLAG_MOD;
  o.PHMO = o.RAO = o.WZRO = o.KMO = o.ITO = 1;
  LOOP_MOD.LAYCNT = 1;
  LOOP_MOD.LAYOUT[1] = 2;
  MODSET_MOD.NM = 2;
  FLDINT_MOD.MM = 2;
  MODSET_MOD.PHM[1] = {1.0, 0.0};
  MODSET_MOD.PHM[2] = {2.0, 0.0};
  FIELD_MOD.RA[1][2] = 0.875;
  FIELD_MOD.RA[2][2] = 0.375;
  MATSYS_MOD.WZ = {3.25, 0.0};
  MODSET_MOD.KM[1] = 7;
  MODSET_MOD.KM[2] = 5;
  CZECOM_MOD.IT[1] = 3;
  CZECOM_MOD.IT[2] = 9;
  const Lines want{"      PHM    |  GAMMA( 2)  |      WZR    |       KM    |       IT    |",
                   " 1.000000E+00| 3.750000E-01| 3.250000E+00|       7     |       3     |"};
  EXPECT_EQ(table(0), want);
}

TEST_F(Results, CricketMarkerBeforeTheHeaderOnly) {
  OUTFLAG_MOD.CRICKET = 1;
  OUTFLAG_MOD.KMO = 1;
  MODSET_MOD.KM[1] = 6;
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
  EXPECT_TRUE(std::regex_match(db[2], std::regex(R"( 8\.500000E-01\| 1\.[12]\d{5}E\+01\|)"))) << db[2];
  EXPECT_TRUE(std::regex_match(db[3], std::regex(R"( 8\.600000E-01\| 1\.[12]\d{5}E\+01\|)"))) << db[3];
}

}  // namespace
