// The index profile IPROFILE, run in-process (support/inproc.h) in a fresh
// temporary directory with the console captured: the staircase of a
// summary written by OUTLAY, the layer lines it skips or reads partly, and
// the summaries and names for which it converts nothing.
#include "tools/iprofile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deck/caserec.h"
#include "deck/outlay.h"
#include "support/inproc.h"
#include "support/run.h"
#include "support/state.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

const std::string kHeader = "X_POS\tNREAL\tNLOSS";
const Lines kConverted = {"", " File Converted! ( run.ip )"};

// The layer records start and end cleared.
class Iprofile : public t98::InProcessWith<CaseRecord> {};

TEST_F(Iprofile, StaircaseOfAnOutlaySummaryTwiceAlike) {
  const double tl[] = {0.1, 0.2, 0.3}, nreal[] = {3.2, 3.5, 3.2}, nloss[] = {0.0, 0.001, 0.0};
  for (int i = 1; i <= 3; ++i) {
    st.LAYCOM_MOD.TL[i] = tl[i - 1];
    st.QEFFIR_MOD.NREAL[i] = nreal[i - 1];
    st.QEFFIR_MOD.NLOSS[i] = nloss[i - 1];
  }
  std::FILE* f = std::fopen("L98LAYER.TMP", "w");
  ASSERT_NE(f, nullptr);
  OUTLAY(st, f, 3, true);
  std::fclose(f);

  const Lines expected = {kHeader,
                          " 0.10000\t 3.20000\t 0.00000\t",
                          " 0.10000\t 3.50000\t 0.00100\t",
                          " 0.30000\t 3.50000\t 0.00100\t",
                          " 0.30000\t 3.20000\t 0.00000\t",
                          " 0.60000\t 3.20000\t 0.00000\t"};
  // The second conversion starts from position 0 and the first layer again.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    IPROFILE(Text72("L98LAYER.TMP"), Text72("run"));
    EXPECT_EQ(readLines("run.ip"), expected);
  }
  EXPECT_EQ(outputLines(), (Lines{"", " File Converted! ( run.ip )",
                                  "", " File Converted! ( run.ip )"}));
}

// A hand-made summary: only lines starting with "L" count, a line with one
// "=" keeps the index of the line before and adds no thickness, a negative
// loss is read with its sign, columns beyond 72 are not read, and a layer
// line with a fourth value takes it as the thickness.
TEST_F(Iprofile, LayerLinesReadPartlySignedAndCutAt72) {
  const std::string layer3 = "LAYER03  NLOSS= 0.00000     NREAL= 3.30000     TL= 0.20000";
  writeLines("sum.ly", {"      WVL=0.8500    ",
                       "",
                       "# of layers =           4",
                       "LAYER01  NLOSS=-0.00100     NREAL= 3.20000     TL= 1.50000",
                       "layer02  NLOSS= 9.00000     NREAL= 9.00000     TL= 9.00000",
                       "LAYER02  NLOSS= 0.00200",
                       layer3 + std::string(72 - layer3.size(), ' ') + "= 5.00000",
                       "LAYER04  NLOSS= 0.00000     NREAL=10.50000     TL= 0.1  X= 0.25",
                       "",
                       std::string(74, '*')});
  IPROFILE(Text72("sum.ly"), Text72("run"));
  EXPECT_EQ(readLines("run.ip"), (Lines{kHeader,
                                        " 1.50000\t 3.20000\t-0.00100\t",
                                        " 1.50000\t 3.20000\t 0.00200\t",
                                        " 1.50000\t 3.20000\t 0.00200\t",
                                        " 1.50000\t 3.30000\t 0.00000\t",
                                        " 1.70000\t 3.30000\t 0.00000\t",
                                        " 1.70000\t10.50000\t 0.00000\t",
                                        " 1.95000\t10.50000\t 0.00000\t"}));
  EXPECT_EQ(outputLines(), kConverted);
}

// Summaries and names for which nothing is converted: the console says why
// after a bell line, and no profile file is left behind.
TEST_F(Iprofile, NothingConvertedSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    const char* infile;
    const char* prefix;
    Lines console;
  };
  const Case cases[] = {
      {"missing summary", [] {}, "nofile.tmp", "run", {"\a", " FILE NOT FOUND: nofile.tmp", ""}},
      {"summary is a directory",
       [] { fs::create_directory("L98LAYER.TMP"); },
       "L98LAYER.TMP",
       "run",
       {"\a", " CANNOT READ FILE: L98LAYER.TMP", ""}},
      {"profile in a missing directory",
       [this] {
         writeLines("L98LAYER.TMP", {"LAYER01  NLOSS= 0.00000     NREAL= 3.20000     TL= 0.1"});
       },
       "L98LAYER.TMP",
       "nodir/run",
       {"\a", " CANNOT CREATE FILE: nodir/run.ip", ""}},
      {"overflowed index field",
       [this] {
         writeLines("L98LAYER.TMP", {"LAYER01  NLOSS= 0.00000     NREAL= 3.20000     TL= 0.10000",
                                     "LAYER02  NLOSS= 0.00000     NREAL=********     TL= 0.10000"});
       },
       "L98LAYER.TMP",
       "run",
       {"\a", " UNREADABLE LAYER LINE IN: L98LAYER.TMP",
        "LAYER02  NLOSS= 0.00000     NREAL=********     TL= 0.10000", ""}},
      {"letters in a number",
       [this] {
         writeLines("L98LAYER.TMP", {"LAYER01  NLOSS= 0.0O000     NREAL= 3.20000     TL= 0.1"});
       },
       "L98LAYER.TMP",
       "run",
       {"\a", " UNREADABLE LAYER LINE IN: L98LAYER.TMP",
        "LAYER01  NLOSS= 0.0O000     NREAL= 3.20000     TL= 0.1", ""}},
      {"empty field",
       [this] { writeLines("L98LAYER.TMP", {"LAYER01  NLOSS=  0.5     NREAL= 3.2     TL="}); },
       "L98LAYER.TMP",
       "run",
       {"\a", " UNREADABLE LAYER LINE IN: L98LAYER.TMP",
        "LAYER01  NLOSS=  0.5     NREAL= 3.2     TL=", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const std::size_t before = output().size();
    c.setup();
    IPROFILE(Text72(c.infile), Text72(c.prefix));
    EXPECT_EQ(t98::splitLines(output().substr(before)), c.console);
    EXPECT_FALSE(fs::exists(std::string(c.prefix) + ".ip"));
  }
}

}  // namespace
