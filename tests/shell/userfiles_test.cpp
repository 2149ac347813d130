// Files the user names: output prefixes in folders that cannot take the
// files, prefixes that climb out of the working folder or name it
// absolutely, prefixes near the 72-character limit of a file name, a deck
// name with a blank, and a deck that disappears after INFILE read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.h"
#include "deck/caserec.h"
#include "shell/luntar.h"
#include "shell/session.h"
#include "support/inproc.h"
#include "support/run.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;
using t98::Sandbox;

const std::string kSlab =
    "CASE KASE=1 MN=1 QZMR=12.0\nSTRUCT WVL=0.85\nOUTPUT DBOUT=1 QZRO=1\n"
    "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.4\nEND\n";

bool has(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// The file-open report of the main report file NAME, then HITKEY.
std::vector<std::string> openReport(const std::string& name) {
  return {" Luntar98 Error Report: ERROR OPENING FILE \\ FILE SHARING ERROR:",
          " > Possible problem: another program is currently using: " + name,
          "   Close the file in the other program and restart Luntar98",
          " > Possible problem: directory does not exist.",
          "",
          " Press Enter to exit program..."};
}

// The console lines from "Processing File..." on, without the two empty
// lines that open a file set.
std::vector<std::string> afterProcessing(const t98::RunResult& r) {
  auto lines = r.lines();
  std::vector<std::string> tail;
  bool on = false;
  for (const auto& l : lines) {
    if (on && !(tail.empty() && l.empty())) tail.push_back(l);
    on = on || l == "Processing File...";
  }
  return tail;
}

TEST(UserFiles, PrefixThatNoFolderCanHoldIsToldAndThePromptReturns) {
  // A folder that does not exist, and one that cannot exist because its
  // parent is a regular file. (A read-only folder would do as well, but the
  // tests may run as root, for whom every folder is writable; a path
  // through a file fails for everybody.) Nothing is read or written, the
  // prompt returns, and the configuration file keeps its prefix.
  for (const std::string prefix : {"nodir/run", "afile/sub/prefix"}) {
    SCOPED_TRACE(prefix);
    Sandbox sb;
    sb.manualConfig("s.l98", prefix);
    sb.write("s.l98", kSlab);
    sb.write("afile", "a file, not a folder\n");
    auto r = sb.run("eval\nquit\n");
    EXPECT_EQ(r.status, 0);
    const std::string folder = prefix.substr(0, prefix.rfind('/'));
    EXPECT_TRUE(has(r.lines(), "CANNOT WRITE OUTPUT FILES: " + prefix + ".* (no folder " + folder +
                                   ")"))
        << r.out;
    EXPECT_EQ(t98::count(r.out, "Processing File..."), 0);
    EXPECT_EQ(t98::count(r.out, "[Infile=s.l98 : Outfile=" + prefix + "]"), 2);
    EXPECT_EQ(sb.readLines("luntar98.cfg").at(5), prefix);
    EXPECT_EQ(sb.read("afile"), "a file, not a folder\n");
    EXPECT_FALSE(sb.exists("nodir"));
  }
}

TEST(UserFiles, PrefixOutsideTheWorkingFolderWritesWhereItSays) {
  Sandbox sb;
  fs::create_directory(sb.root / "abs");
  const std::string absolute = (sb.root / "abs" / "run").string();
  ASSERT_LE(absolute.size(), 60u) << "temporary folder too deep for this test";
  for (const std::string& prefix : {std::string("../up"), absolute}) {
    SCOPED_TRACE(prefix);
    sb.manualConfig("s.l98", prefix);
    sb.write("s.l98", kSlab);
    auto r = sb.run("eval\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.lines(), " Created OUTPUT file:   " + prefix + ".db")) << r.out;
  }
  for (const fs::path& db : {sb.root / "up.db", sb.root / "abs" / "run.db"}) {
    ASSERT_TRUE(fs::exists(db)) << db;
    EXPECT_TRUE(fs::exists(fs::path(db).replace_extension(".ot"))) << db;
    EXPECT_TRUE(fs::exists(fs::path(db).replace_extension(".ly"))) << db;
  }
  EXPECT_FALSE(sb.exists("up.db"));
}

TEST(UserFiles, LongestPrefixKeepsItsFilesApart) {
  // A file name holds 72 characters. With 69 characters of prefix the five
  // names keep their extensions; with 70 the cut would reach into them
  // (two prefixes of 71 and more would leave the same name for every file,
  // and all the files of the set would be written into one), so the set
  // is refused with the open report of its first file.
  {
    Sandbox sb;
    const std::string prefix(69, 'p');
    sb.manualConfig("s.l98", prefix);
    sb.write("s.l98", kSlab);
    EXPECT_EQ(sb.run("eval\nquit\n").status, 0);
    const auto db = sb.readLines(prefix + ".db");
    ASSERT_EQ(db.size(), 2u);
    EXPECT_EQ(db[1], " 1.211361E+01\t");
    EXPECT_EQ(sb.readLines(prefix + ".ly").at(2), "# of layers =           3");
    EXPECT_NE(sb.read(prefix + ".ot").find("CONVERGED."), std::string::npos);
  }
  for (int n : {70, 72}) {
    SCOPED_TRACE(n);
    Sandbox sb;
    const std::string prefix(static_cast<std::size_t>(n), 'p');
    sb.manualConfig("s.l98", prefix);
    sb.write("s.l98", kSlab);
    auto r = sb.run("eval\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(afterProcessing(r), openReport(prefix + ".ot"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(sb.dir))
      left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"luntar98.cfg", "s.l98"}));
  }
}

TEST(UserFiles, DeckNameWithABlankIsNotTakenForADeck) {
  // INFILE takes one word as the deck and a second as the prefix, and the
  // configuration file keeps a name up to its first blank: a deck named
  // with a blank cannot be made active. "in my deck.l98" looks for "my",
  // reports it missing and changes nothing.
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kSlab);
  sb.write("my deck.l98", kSlab);
  const std::string cfg = sb.read("luntar98.cfg");
  auto r = sb.run("in my deck.l98\nquit\n");
  EXPECT_EQ(r.status, 0);
  const auto lines = r.lines();
  EXPECT_TRUE(has(lines, "FILE NOT FOUND: my")) << r.out;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Infile=s.l98 : Outfile=s]"), 2);
  EXPECT_EQ(sb.read("luntar98.cfg"), cfg);
}

class DeckGone : public t98::InProcessWith<Session> {};

TEST_F(DeckGone, DeckRemovedAfterInfileIsNotFoundByEval) {
  write("d.l98", kSlab);
  st.FILESM_MOD.TFILE = "default.l98";
  st.FILESM_MOD.IFILE = "default";
  dispatch(st, "infile d.l98");
  ASSERT_EQ(st.FILESM_MOD.TFILE.trim(), "d.l98");
  ASSERT_EQ(st.LAYCOM_MOD.LN, 3);
  fs::remove(dir / "d.l98");
  const std::size_t before = outputLines().size();
  for (const char* command : {"eval", "layer", "profile"}) {
    SCOPED_TRACE(command);
    dispatch(st, command);
  }
  const auto lines = outputLines();
  const std::vector<std::string> after(lines.begin() + static_cast<long>(before), lines.end());
  EXPECT_EQ(after, (std::vector<std::string>{"\a", "FILE NOT FOUND: d.l98", "\a",
                                             "FILE NOT FOUND: d.l98", "\a",
                                             "FILE NOT FOUND: d.l98"}));
  EXPECT_FALSE(fs::exists(dir / "d.ot"));
}

}  // namespace
