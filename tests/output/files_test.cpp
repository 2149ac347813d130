// The output file set: which files FILES creates, empties or leaves alone,
// the pair rule and its FWHP switches, the console announcements, the split
// suffixes (tags, scales, rounding, levels left out, the 20-character cut),
// the 72-character name cut, a new set replacing the previous one and every
// copy of the file-open report.
#include "output/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/index.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "fields/state.h"
#include "support/inproc.h"
#include "support/run.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Takes the left list by value and appends the right one to that copy, so expected console output
// can be built from a fixed head, the per-case announcements and the fixed report tail without
// changing either argument.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The exact console line FILES prints for each file it opens, leading space and the three spaces
// before the name included, since the tests compare whole lines.
std::string created(const std::string& name) { return " Created OUTPUT file:   " + name; }

// Entry k of Z level 1 (the only Z level a sweep uses).
void zEntry(State& st, int k, int code) {
  // NLOOPZ is forced to 1 on every call while LZCNT[1] takes k, so several entries share Z level 1
  // and the count is the last k written: call with k = 1, 2, 3 in order.
  st.NLOOP_MOD.NLOOPZ = 1;
  st.LOOPZ_MOD.LZCNT[1] = k;
  st.LOOPZ_MOD.ILZ[1][at(k)] = code;
}

// Entry k of X level `level`.
void xEntry(State& st, int level, int k, int code, int layer) {
  // The level's count becomes k on each call, so entries of one level must be added in rising k,
  // as the two-entry split case does with k = 1 and then 2.
  const auto l = at(level), e = at(k);
  st.LOOP_MOD.LCNT[l] = k;
  st.LOOP_MOD.ILX[l][e] = code;
  st.LOOP_MOD.LAYCH[l][e] = layer;
}

// Each test starts from INITIALV defaults with the base name "run", so the default names are
// run.ot, run.db, run.ly, run.nf and run.ff in the fixture's working folder.
class FilesTest : public t98::InProcessWith<State> {
 protected:
  void SetUp() override {
    t98::InProcess::SetUp();
    INITIALV(st);
    st.FILESM_MOD.IFILE = "run";
  }
  void TearDown() override {
    // Streams a failing test leaves open are closed before the in-process base tears down.
    closeFiles(st);
    t98::InProcess::TearDown();
  }
  // Names in the working folder, sorted.
  Lines listing() const {
    // Sorted so the comparison does not depend on the order the directory iterator returns
    // entries.
    Lines names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
};

// ------------------------------------------------------------ the set

TEST_F(FilesTest, DefaultsCreateReportTableAndLayerFiles) {
  // The file holds text before FILES, so reading it empty afterwards shows a wanted file is
  // truncated rather than appended to.
  write("run.ly", "old summary\n");  // a wanted file is overwritten
  FILES(st);
  // Two blank lines come first, then one announcement per opened file in the order ot, db, ly.
  EXPECT_EQ(outputLines(),
            (Lines{"", "", created("run.ot"), created("run.db"), created("run.ly")}));
  EXPECT_EQ(listing(), (Lines{"run.db", "run.ly", "run.ot"}));
  EXPECT_EQ(st.FILEFLAG_MOD.OPENF, 1);
  const FilesmRecord& filesm = st.FILESM_MOD;
  EXPECT_EQ(filesm.OFILE.str(), Text72("run.ot").str());
  EXPECT_EQ(filesm.DFILE.str(), Text72("run.db").str());
  EXPECT_EQ(filesm.LFILE.str(), Text72("run.ly").str());
  // The near- and far-field names are set even though neither file is created by default.
  EXPECT_EQ(filesm.NFILE.str(), Text72("run.nf").str());
  EXPECT_EQ(filesm.FFILE.str(), Text72("run.ff").str());
  // No near field by default: both data files off, both FWHP columns too.
  EXPECT_EQ(st.OUTFLAG_MOD.FWHPNO, 0);
  EXPECT_EQ(st.OUTFLAG_MOD.FWHPFO, 0);

  // The streams write the files of their names; closeFiles leaves none open.
  ASSERT_TRUE(st.UNITS_MOD.OT && st.UNITS_MOD.DB && st.UNITS_MOD.LY);
  EXPECT_EQ(st.UNITS_MOD.NF, nullptr);
  EXPECT_EQ(st.UNITS_MOD.FF, nullptr);
  std::fputs("report\n", st.UNITS_MOD.OT);
  std::fputs("table\n", st.UNITS_MOD.DB);
  closeFiles(st);
  EXPECT_EQ(read("run.ot"), "report\n");
  EXPECT_EQ(read("run.db"), "table\n");
  EXPECT_EQ(read("run.ly"), "");
  const UnitsRecord& U = st.UNITS_MOD;
  EXPECT_TRUE(!U.OT && !U.DB && !U.LY && !U.NF && !U.FF);
  // All five streams are already null here, so this checks that a repeated close does nothing.
  closeFiles(st);  // a closed set closes again harmlessly
}

struct PairCase {
  int NFPLT, NFOUT, IFFPLT, FFOUT;
  bool nf, ff;         // files created
  // The expected width switches; both start at 1 before the pair rule can clear them.
  int FWHPNO, FWHPFO;  // from 1 and 1
};

TEST_F(FilesTest, PairRuleDecidesTheDataFilesAndTheirWidthColumns) {
  const PairCase cases[] = {
      {0, 1, 0, 1, false, false, 0, 0},
      {0, 1, 1, 1, false, false, 0, 0},  // far field asked without near field
      {1, 0, 1, 1, false, false, 0, 0},  // NFOUT 0 silences both, FFOUT regardless
      {1, 1, 0, 1, true, false, 1, 0},
      {1, 1, 1, 0, true, false, 1, 0},
      {1, 1, 1, 1, true, true, 1, 1},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.NFPLT << c.NFOUT << c.IFFPLT << c.FFOUT);
    // State is reset each case because FILES changes the width switches and streams; report, table
    // and layer files are off so only the data files can be announced.
    INITIALV(st);
    st.FILESM_MOD.IFILE = "run";
    st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
    st.PLOT_MOD.NFPLT = c.NFPLT;
    st.FILEFLAG_MOD.NFOUT = c.NFOUT;
    st.PLOT_MOD.IFFPLT = c.IFFPLT;
    st.FILEFLAG_MOD.FFOUT = c.FFOUT;
    // Console text so far, so only this case's lines are sliced out and compared.
    const std::string before = output();
    FILES(st);
    Lines want{"", ""};
    if (c.nf) want.push_back(created("run.nf"));
    if (c.ff) want.push_back(created("run.ff"));
    EXPECT_EQ(t98::splitLines(output().substr(before.size())), want);
    EXPECT_EQ(exists("run.nf"), c.nf);
    EXPECT_EQ(exists("run.ff"), c.ff);
    EXPECT_EQ(st.UNITS_MOD.NF != nullptr, c.nf);
    EXPECT_EQ(st.UNITS_MOD.FF != nullptr, c.ff);
    EXPECT_EQ(st.OUTFLAG_MOD.FWHPNO, c.FWHPNO);
    EXPECT_EQ(st.OUTFLAG_MOD.FWHPFO, c.FWHPFO);
    closeFiles(st);
    // Removed so a file from an earlier case cannot satisfy the next case's existence check.
    fs::remove(dir / "run.nf");
    fs::remove(dir / "run.ff");
  }
}

TEST_F(FilesTest, StaleFilesAreEmptiedAndMissingOnesNotCreated) {
  write("run.ot", "old report\n");
  write("run.nf", "old near field\n");
  write("run.ff", "old far field\n");
  // Report, table and near-field output are off while stale copies of run.ot, run.nf and run.ff
  // exist; the layer summary stays on.
  st.FILEFLAG_MOD.MODOUT = 0;
  st.FILEFLAG_MOD.DBOUT = 0;  // no run.db exists
  st.FILEFLAG_MOD.NFOUT = 0;
  st.PLOT_MOD.NFPLT = st.PLOT_MOD.IFFPLT = 1;
  FILES(st);
  // Only the wanted file is announced.
  EXPECT_EQ(outputLines(), (Lines{"", "", created("run.ly")}));
  // run.db is absent: a file that is not wanted and does not exist is never created, while the
  // stale ones stay listed.
  EXPECT_EQ(listing(), (Lines{"run.ff", "run.ly", "run.nf", "run.ot"}));
  EXPECT_EQ(read("run.ot"), "");
  EXPECT_EQ(read("run.nf"), "");
  EXPECT_EQ(read("run.ff"), "");
  // No writer can reach an emptied file.
  EXPECT_EQ(st.UNITS_MOD.OT, nullptr);
  EXPECT_EQ(st.UNITS_MOD.NF, nullptr);
  EXPECT_EQ(st.UNITS_MOD.FF, nullptr);
  EXPECT_NE(st.UNITS_MOD.LY, nullptr);
}

TEST_F(FilesTest, NewSplitSetClosesThePreviousOne) {
  // With SPLTFL 2 the names carry the wavelength: 0.85 times 10000 gives the suffix _W8500.
  st.FILEFLAG_MOD.SPLTFL = 2;
  st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
  zEntry(st, 1, 1);
  st.LAYCOM_MOD.WVL = 0.85;
  FILES(st);
  std::fputs("first\n", st.UNITS_MOD.OT);
  st.LAYCOM_MOD.WVL = 0.86;
  FILES(st);
  // Readable only because the second FILES call closed the first set's stream.
  EXPECT_EQ(read("run.ot_W8500"), "first\n");  // flushed by its close
  std::fputs("second\n", st.UNITS_MOD.OT);
  closeFiles(st);
  EXPECT_EQ(read("run.ot_W8600"), "second\n");
  EXPECT_EQ(outputLines(),
            (Lines{"", "", created("run.ot_W8500"), "", "", created("run.ot_W8600")}));
  // A wavelength split at SPLTFL 2 is not lowered, unlike the SPLTFL 1 cases below.
  EXPECT_EQ(st.FILEFLAG_MOD.SPLTFL, 2);
}

// ------------------------------------------------------ split suffixes

struct SplitCase {
  const char* what;
  int SPLTFL;
  void (*setup)(State& st);
  const char* suffix;  // appended to every name
  // SPLTFL after FILES, which lowers it to 0 when leaving out the innermost level leaves nothing
  // to split on.
  int spltflAfter;
};

// Worked values: TL 1.5 times 100 is T150; NLOSS 0.125 gives 12.5, rounded away from zero to L13;
// QZMR -0.5 gives QR-50; QZMI -0.004 gives -0.4, written QI0 with no sign; "_W8500QR1150QI-7T150"
// is exactly 20 characters, so N340 is dropped; 150 loop entries still give T150 from the one real
// level.
TEST_F(FilesTest, SplitSuffixNamesTheOuterLoopValues) {
  const SplitCase cases[] = {
      {"wavelength, a set per point", 2,
       [](State& st) { zEntry(st, 1, 1); st.LAYCOM_MOD.WVL = 0.85; }, "_W8500", 2},
      {"wavelength alone, innermost level left out", 1,
       [](State& st) { zEntry(st, 1, 1); st.LAYCOM_MOD.WVL = 0.85; }, "_", 0},
      {"Z level outside one X level", 1,
       [](State& st) {
         zEntry(st, 1, 1);
         st.LAYCOM_MOD.WVL = 0.86;
         xEntry(st, 1, 1, 1, 3);
         st.LAYCOM_MOD.TL[3] = 1.5;
         st.NLOOP_MOD.LOOPN = 1;
       },
       "_W8600", 1},
      {"two X levels, the inner one left out", 1,
       [](State& st) {
         xEntry(st, 1, 1, 1, 3);
         st.LAYCOM_MOD.TL[3] = 1.5;
         xEntry(st, 2, 1, 2, 2);
         st.QEFFIR_MOD.NREAL[2] = 3.4;
         st.NLOOP_MOD.LOOPN = 2;
       },
       "_T150", 1},
      {"two entries on one level", 2,
       [](State& st) {
         xEntry(st, 1, 1, 1, 3);
         xEntry(st, 1, 2, 3, 4);
         st.LAYCOM_MOD.TL[3] = 1.5;
         st.QEFFIR_MOD.NLOSS[4] = 0.125;
         st.NLOOP_MOD.LOOPN = 2;
       },
       "_T150L13", 2},
      {"halves away from zero, signs", 2,
       [](State& st) {
         zEntry(st, 1, 17);
         zEntry(st, 2, 18);
         st.MODSET_MOD.QZMR = -0.5;
         st.MODSET_MOD.QZMI = -0.125;
         xEntry(st, 1, 1, 2, 2);
         st.QEFFIR_MOD.NREAL[2] = 0.375;
         st.NLOOP_MOD.LOOPN = 1;
       },
       "_QR-50QI-13N38", 2},
      {"a negative value that rounds to zero", 2,
       [](State& st) { zEntry(st, 1, 18); st.MODSET_MOD.QZMI = -0.004; }, "_QI0", 2},
      {"cut at 20 characters", 2,
       [](State& st) {
         zEntry(st, 1, 1);
         zEntry(st, 2, 17);
         zEntry(st, 3, 18);
         st.LAYCOM_MOD.WVL = 0.85;
         st.MODSET_MOD.QZMR = 11.5;
         st.MODSET_MOD.QZMI = -0.07;
         xEntry(st, 1, 1, 1, 3);
         xEntry(st, 2, 1, 2, 2);
         st.LAYCOM_MOD.TL[3] = 1.5;
         st.QEFFIR_MOD.NREAL[2] = 3.4;
         st.NLOOP_MOD.LOOPN = 2;
       },
       "_W8500QR1150QI-7T150", 2},  // N340 does not fit
      {"no split, no suffix", 0,
       [](State& st) { zEntry(st, 1, 1); st.LAYCOM_MOD.WVL = 0.85; }, "", 0},
      {"variables without a piece", 2,
       [](State& st) {
         zEntry(st, 1, 23);                      // no Z variable
         xEntry(st, 1, 1, 4, 2);                 // PER
         xEntry(st, 2, 1, 5, 2);                 // PEI
         xEntry(st, 3, 1, 6, 0);                 // JE
         xEntry(st, 4, 1, 1, 0);                 // no layer named
         st.LAYCOM_MOD.TL[0] = 9.0;
         st.NLOOP_MOD.LOOPN = 4;
       },
       "_", 2},
      {"nesting deeper than the tables", 2,
       [](State& st) {
         xEntry(st, 1, 1, 1, 3);
         st.LAYCOM_MOD.TL[3] = 1.5;
         st.NLOOP_MOD.LOOPN = 150;  // 150 entries over all levels
       },
       "_T150", 2},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    INITIALV(st);
    st.FILESM_MOD.IFILE = "run";
    st.FILEFLAG_MOD.SPLTFL = c.SPLTFL;
    c.setup(st);
    FILES(st);
    const std::string s = c.suffix;
    const FilesmRecord& filesm = st.FILESM_MOD;
    // Every name in the set carries the same suffix; only run.ot is checked on disk because only
    // the report is wanted by default.
    EXPECT_EQ(filesm.OFILE.trim(), "run.ot" + s);
    EXPECT_EQ(filesm.DFILE.trim(), "run.db" + s);
    EXPECT_EQ(filesm.LFILE.trim(), "run.ly" + s);
    EXPECT_EQ(filesm.NFILE.trim(), "run.nf" + s);
    EXPECT_EQ(filesm.FFILE.trim(), "run.ff" + s);
    EXPECT_TRUE(exists("run.ot" + s));
    EXPECT_EQ(st.FILEFLAG_MOD.SPLTFL, c.spltflAfter);
    closeFiles(st);
  }
}

struct TagCase {
  int code;
  // True puts the code on X level 1 naming layer 2; false puts it on Z level 1.
  bool x;  // an X code of layer 2, else a Z code
  const char* piece;
};

TEST_F(FilesTest, EveryVariableHasItsTagAndScale) {
  const TagCase cases[] = {
      {1, false, "W8512"},  {2, false, "G11"},    {3, false, "QW65"},  {4, false, "Q361"},
      {5, false, "X21"},    {6, false, "X22"},    {7, false, "X23"},   {8, false, "X24"},
      {9, false, "G12"},    {10, false, "G13"},   {11, false, "G14"},  {12, false, "S7"},
      {13, false, "S9"},    {14, false, "BW125"}, {15, false, "B333"}, {16, false, "QS4"},
      {17, false, "QR1150"}, {18, false, "QI-7"}, {19, false, "Y31"},  {20, false, "Y32"},
      {21, false, "Y33"},   {22, false, "Y34"},   {1, true, "T35"},    {2, true, "N345"},
      {3, true, "L2"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.x ? "X" : "Z") << c.code);
    INITIALV(st);
    st.FILESM_MOD.IFILE = "run";
    st.FILEFLAG_MOD.SPLTFL = 2;
    // Report, table and layer files are off; only the computed report name is checked.
    st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
    GrinRecord& g = st.GRIN_MOD;
    st.LAYCOM_MOD.WVL = 0.8512;
    g.GRW = {0.0, 0.11, 0.12, 0.13, 0.14};
    g.QW = 0.0065;
    g.NQW = 3.61;
    g.XPERC = {0.0, 0.21, 0.22, 0.23, 0.24};
    g.NSLC1 = 7;
    g.NSLC2 = 9;
    g.BW = 0.0125;
    g.NBAR = 3.33;
    g.NUMQW = 4;
    st.MODSET_MOD.QZMR = 11.5;
    st.MODSET_MOD.QZMI = -0.07;
    g.YPERC = {0.0, 0.31, 0.32, 0.33, 0.34};
    st.LAYCOM_MOD.TL[2] = 0.35;
    st.QEFFIR_MOD.NREAL[2] = 3.45;
    st.QEFFIR_MOD.NLOSS[2] = 0.021;
    if (c.x) {
      xEntry(st, 1, 1, c.code, 2);
      st.NLOOP_MOD.LOOPN = 1;
    } else {
      zEntry(st, 1, c.code);
    }
    FILES(st);
    EXPECT_EQ(st.FILESM_MOD.OFILE.trim(), std::string("run.ot_") + c.piece);
    closeFiles(st);
  }
}

TEST_F(FilesTest, NamesLongerThan72CharactersAreCut) {
  const std::string prefix(65, 'p');
  st.FILESM_MOD.IFILE = prefix;
  st.FILEFLAG_MOD.SPLTFL = 2;
  st.FILEFLAG_MOD.DBOUT = 0;
  zEntry(st, 1, 1);
  st.LAYCOM_MOD.WVL = 0.85;
  FILES(st);
  // 65 + ".ot" + "_W8500" is 74 characters.
  EXPECT_EQ(st.FILESM_MOD.OFILE.trim(), prefix + ".ot_W85");
  EXPECT_EQ(st.FILESM_MOD.LFILE.trim(), prefix + ".ly_W85");
  EXPECT_EQ(listing(), (Lines{prefix + ".ly_W85", prefix + ".ot_W85"}));
  EXPECT_EQ(outputLines(),
            (Lines{"", "", created(prefix + ".ot_W85"), created(prefix + ".ly_W85")}));
}

// ------------------------------------------------------ open failures

struct FaultCase {
  const char* what;
  void (*setup)(State& st);
  // A directory created under this name makes opening or emptying that file fail.
  const char* blocker;  // a folder in the way of this name, or null
  Lines announced;
  const char* title;
  const char* second;  // with the file name
};

// The report file's failure prints the backslash title, every other file the slash title.
const char* const kSlash = " Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:";
const char* const kBackslash = " Luntar98 Error Report: ERROR OPENING FILE \\ FILE SHARING ERROR:";

TEST_F(FilesTest, FailedOpenShowsTheReportCopyOfItsFileAndStops) {
  const FaultCase cases[] = {
      {"report wanted, folder missing", [](State& st) { st.FILESM_MOD.IFILE = "nodir/run"; },
       nullptr, {}, kBackslash,
       " > Possible problem: another program is currently using: nodir/run.ot"},
      {"stale report", [](State& st) { st.FILEFLAG_MOD.MODOUT = 0; }, "run.ot", {}, kBackslash,
       " > Possible problem: another program is currently using: run.ot"},
      {"table wanted, folder missing",
       [](State& st) {
         st.FILESM_MOD.IFILE = "nodir/run";
         st.FILEFLAG_MOD.MODOUT = 0;
       },
       nullptr, {}, kSlash,
       " > Possible problem: another program is currently using: nodir/run.db"},
      {"stale table", [](State& st) { st.FILEFLAG_MOD.DBOUT = 0; }, "run.db", {created("run.ot")},
       kSlash, " > Possbile problem: another program is currently using: run.db"},
      {"layer summary wanted, folder missing",
       [](State& st) {
         st.FILESM_MOD.IFILE = "nodir/run";
         st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = 0;
       },
       nullptr, {}, kSlash,
       " > Possible problem: another program is currently using: nodir/run.ly"},
      {"stale layer summary", [](State& st) { st.FILEFLAG_MOD.LYROUT = 0; }, "run.ly",
       {created("run.ot"), created("run.db")}, kSlash,
       " > Possible probelm: another program is currently using: run.ly"},
      {"near field wanted, folder missing",
       [](State& st) {
         st.FILESM_MOD.IFILE = "nodir/run";
         st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
         st.PLOT_MOD.NFPLT = 1;
       },
       nullptr, {}, kSlash,
       " > Possible problem: another program is currently using: nodir/run.nf"},
      {"stale near field",
       [](State& st) {
         st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
       },
       "run.nf", {}, kSlash, " > Possible problem: another program is currently using: run.nf"},
      {"far field wanted",
       [](State& st) {
         st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
         st.PLOT_MOD.NFPLT = st.PLOT_MOD.IFFPLT = 1;
       },
       "run.ff", {created("run.nf")}, kSlash,
       " > Possible problem: another program is currently using: run.ff"},
      {"stale far field",
       [](State& st) {
         st.FILEFLAG_MOD.MODOUT = st.FILEFLAG_MOD.DBOUT = st.FILEFLAG_MOD.LYROUT = 0;
         st.PLOT_MOD.NFPLT = 1;
       },
       "run.ff", {created("run.nf")}, kSlash,
       " > Possible problem: another program is currently using: run.ff"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    INITIALV(st);
    st.FILESM_MOD.IFILE = "run";
    c.setup(st);
    if (c.blocker) fs::create_directory(dir / c.blocker);
    // Supplies the Enter that the closing "Press Enter to exit program..." prompt reads.
    type("\n");
    const std::string before = output();
    // Starts at -1 so a FILES call that returns without stopping fails the status check; each case
    // must stop with status 0.
    int status = -1;
    try {
      FILES(st);
    } catch (const t98::Stopped& s) {
      status = s.status;
    }
    EXPECT_EQ(status, 0);
    // Expected output: two blank lines, the files opened before the failing one, then the report
    // whose second line names the file, matched character for character as the program writes it.
    const Lines want = Lines{"", ""} + c.announced +
                       Lines{c.title, c.second,
                             "   Close the file in the other program and restart Luntar98",
                             " > Possible problem: directory does not exist.", "",
                             " Press Enter to exit program..."};
    EXPECT_EQ(t98::splitLines(output().substr(before.size())), want);
    closeFiles(st);
    // Clears both blocker folders and created files so the next case starts from an empty folder.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
}

}  // namespace
