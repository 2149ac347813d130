// The layer summary OUTLAY: the scratch form, the sweep form with real and
// integer Z values and X values, the entries that write nothing, and the
// fields that overflow. Every expected line is written out in full, so that
// a missing or extra blank shows.
#include "deck/outlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deck/caserec.h"
#include "support/run.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kStars(74, '*');

// The summary as the file holds it, one string per line.
Lines summary(CaseRecord& st, int n, bool scratch) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  OUTLAY(st, f, n, scratch);
  std::rewind(f);
  std::string text;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(ch));
  std::fclose(f);
  // Every line ends with a line end, the last one too.
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  return t98::splitLines(text);
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void layer(CaseRecord& st, int i, double nloss, double nreal, double tl) {
  st.QEFFIR_MOD.NLOSS[i] = nloss;
  st.QEFFIR_MOD.NREAL[i] = nreal;
  st.LAYCOM_MOD.TL[i] = tl;
}

// Six layers, the third one as in the usual well example.
void sixLayers(CaseRecord& st) {
  layer(st, 1, 0.0, 3.2, 1.5);
  layer(st, 2, 0.001, 3.4, 0.1);
  layer(st, 3, 0.0, 3.64, 0.0025);
  layer(st, 4, 0.001, 3.4, 0.1);
  layer(st, 5, -0.0005, 3.2, 1.5);
  layer(st, 6, 0.0, 1.0, 0.0);
}

const Lines kSixLayerLines = {
    "LAYER01  NLOSS= 0.00000     NREAL= 3.20000     TL= 1.50000",
    "LAYER02  NLOSS= 0.00100     NREAL= 3.40000     TL= 0.10000",
    "LAYER03  NLOSS= 0.00000     NREAL= 3.64000     TL= 0.00250",
    "LAYER04  NLOSS= 0.00100     NREAL= 3.40000     TL= 0.10000",
    "LAYER05  NLOSS=-0.00050     NREAL= 3.20000     TL= 1.50000",
    "LAYER06  NLOSS= 0.00000     NREAL= 1.00000     TL= 0.00000",
};

// One X entry, the only one of its level.
void xEntry(CaseRecord& st, int level, int code, int laych) {
  st.LOOP_MOD.LCNT[level] = 1;
  st.LOOP_MOD.ILX[level][1] = code;
  st.LOOP_MOD.LAYCH[level][1] = laych;
}

class Outlay : public t98::WithState<CaseRecord> {
 protected:
  void SetUp() override { INITIALV(st); }
  void TearDown() override { INITIALV(st); }
};

TEST_F(Outlay, ScratchFormHasNoSweepLinesAndNoAsterisks) {
  sixLayers(st);
  // Sweep tables in force must not show in the scratch form.
  st.NLOOP_MOD.NLOOPZ = 1;
  st.LOOPZ_MOD.LZCNT[1] = 1;
  st.LOOPZ_MOD.ILZ[1][1] = 1;
  st.NLOOP_MOD.LOOPN = 1;
  st.LOOP_MOD.LCNT[1] = 1;
  st.LOOP_MOD.ILX[1][1] = 1;
  st.LOOP_MOD.LAYCH[1][1] = 3;

  const Lines expected =
      Lines{"", "", "# of layers =           6"} + kSixLayerLines + Lines{"", ""};
  EXPECT_EQ(summary(st, 6, true), expected);
}

TEST_F(Outlay, SweepFormShowsZAndXValuesThenLayersAndAsterisks) {
  layer(st, 1, 0.001, 3.2, 0.5);
  layer(st, 2, 0.0, 3.5, 0.025);
  st.QEFFIR_MOD.NREAL[12] = 3.5;
  st.LAYCOM_MOD.PER[2] = 12.25;
  st.LAYCOM_MOD.PEI[1] = -0.02;
  st.QEFFIR_MOD.JE = 2.5;
  st.OUTFLAG_MOD.JEO = 1;
  st.LAYCOM_MOD.WVL = 0.85;
  st.GRIN_MOD.NSLC1 = 10;
  st.GRIN_MOD.XPERC[1] = 0.3;
  st.GRIN_MOD.NUMQW = 3;
  st.GRIN_MOD.BW = 0.0015;
  st.MODSET_MOD.QZMR = 11.7;

  st.NLOOP_MOD.NLOOPZ = 1;
  LoopzRecord& z = st.LOOPZ_MOD;
  const int zCodes[] = {1, 12, 5, 0, 16, 14, 17};
  z.LZCNT[1] = 7;
  for (int k = 1; k <= 7; ++k) z.ILZ[1][k] = zCodes[k - 1];
  z.LZCNT[2] = 1;  // beyond NLOOPZ: not shown
  z.ILZ[2][1] = 3;

  struct XEntry {
    int level, code, laych;
  };
  const XEntry xs[] = {{1, 1, 2},  {2, 2, 12}, {2, 6, 0}, {2, 3, 1},
                       {3, 4, 2},  {3, 5, 1},  {4, 1, 1}};  // level 4 is beyond LOOPN
  for (const XEntry& e : xs) {
    int k = ++st.LOOP_MOD.LCNT[e.level];
    st.LOOP_MOD.ILX[e.level][k] = e.code;
    st.LOOP_MOD.LAYCH[e.level][k] = e.laych;
  }
  st.NLOOP_MOD.LOOPN = 3;

  const Lines expected = {
      "      WVL=0.8500    ",
      "    NSLC1=  10", "", "",
      "    XPERC10.3000    ",
      "    NUMQWS   3", "", "",
      "       BW=0.1500E-02",
      "     QZMR= 11.70    ",
      "   TL( 2)=0.2500E-01",
      "NREAL(12)= 3.500    ",
      "       JE= 2.500    ",
      "NLOSS( 1)=0.1000E-02",
      "  PER( 2)= 12.25    ",
      "  PEI( 1)=-.2000E-01",
      "", "",
      "# of layers =           2",
      "LAYER01  NLOSS= 0.00100     NREAL= 3.20000     TL= 0.50000",
      "LAYER02  NLOSS= 0.00000     NREAL= 3.50000     TL= 0.02500",
      "", kStars, ""};
  EXPECT_EQ(summary(st, 2, false), expected);
}

// Single X entries, some of which write nothing; the summary is for no
// layers, so the file ends with the fixed tail.
TEST_F(Outlay, SweepEntriesThatWriteNothingOrTheOneDimensionalLine) {
  struct Case {
    const char* what;
    void (*setup)(CaseRecord& st);
    Lines sweep;
  };
  const Case cases[] = {
      {"no sweep at all", [](CaseRecord&) {}, {}},
      {"JE while JEO is off",
       [](CaseRecord& st) {
         st.NLOOP_MOD.LOOPN = 1;
         xEntry(st, 1, 6, 0);
       },
       {}},
      {"withdrawn entry (code 0)",
       [](CaseRecord& st) {
         st.NLOOP_MOD.LOOPN = 1;
         xEntry(st, 1, 0, 3);
       },
       {}},
      {"code beyond the X codes",
       [](CaseRecord& st) {
         st.NLOOP_MOD.LOOPN = 1;
         xEntry(st, 1, 7, 3);
       },
       {}},
      {"Z code beyond the Z codes",
       [](CaseRecord& st) {
         st.NLOOP_MOD.NLOOPZ = 1;
         st.LOOPZ_MOD.LZCNT[1] = 1;
         st.LOOPZ_MOD.ILZ[1][1] = 23;
       },
       {}},
      {"layer 0",
       [](CaseRecord& st) {
         st.NLOOP_MOD.LOOPN = 1;
         xEntry(st, 1, 1, 0);
       },
       {}},
      {"layer 101",
       [](CaseRecord& st) {
         st.NLOOP_MOD.LOOPN = 1;
         xEntry(st, 1, 2, 101);
       },
       {}},
      {"LOOPN beyond the 100 levels",
       [](CaseRecord& st) {
         st.NLOOP_MOD.LOOPN = 150;
         st.LAYCOM_MOD.TL[100] = 2.0;
         xEntry(st, 100, 1, 100);
       },
       {"   TL(**)= 2.000    "}},
      {"TL in the two-dimensional option",
       [](CaseRecord& st) {
         st.QEFFIR_MOD.LXYOPT = 1;
         st.QEFFIR_MOD.NY = 2;
         st.LAYCOM_MOD.TL[7] = 0.5;
         st.NLOOP_MOD.LOOPN = 1;
         xEntry(st, 1, 1, 7);
       },
       {"   TL( 7)=0.5000    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INITIALV(st);
    c.setup(st);
    const Lines tail = {"", "", "# of layers =           0", "", kStars, ""};
    EXPECT_EQ(summary(st, 0, false), c.sweep + tail);
  }
}

TEST_F(Outlay, OverflowingFieldsShowAsterisks) {
  layer(st, 9, 0.0, 3.0, 0.1);
  layer(st, 10, 0.0, 3.0, 0.1);
  layer(st, 99, -0.5, 99.999996, 99.99999);  // the index rounds up to 100.00000
  layer(st, 100, 0.5, 100.0, 100.0);
  const Lines all = summary(st, 100, true);
  ASSERT_EQ(all.size(), 3u + 100u + 2u);
  EXPECT_EQ(all[2], "# of layers =         100");
  const struct {
    int layer;
    const char* line;
  } cases[] = {
      {9, "LAYER09  NLOSS= 0.00000     NREAL= 3.00000     TL= 0.10000"},
      {10, "LAYER10  NLOSS= 0.00000     NREAL= 3.00000     TL= 0.10000"},
      {99, "LAYER99  NLOSS=-0.50000     NREAL=********     TL=99.99999"},
      {100, "LAYER**  NLOSS= 0.50000     NREAL=********     TL=********"},
  };
  for (const auto& c : cases) EXPECT_EQ(all[2 + c.layer], c.line);

  // A count beyond the stack writes the 100 layers there are.
  const Lines over = summary(st, 101, true);
  ASSERT_EQ(over.size(), 3u + 100u + 2u);
  EXPECT_EQ(over[2], "# of layers =         101");
  EXPECT_EQ(over[102], cases[3].line);
}

}  // namespace
