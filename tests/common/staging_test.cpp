// Staged output files: named together at the commit or not at all, links
// kept, the mode of a replaced file kept, a file written anew from its own
// text, and the lock of an output prefix.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/staging.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

void put(std::FILE* f, const std::string& text) { std::fputs(text.c_str(), f); }

TEST(Staging, FilesTakeTheirNamesTogetherAtTheCommit) {
  t98::Sandbox sb;
  const std::string a = (sb.dir / "a.ot").string(), b = (sb.dir / "b.db").string();
  sb.write("a.ot", "earlier a");
  {
    Staging set;
    put(set.open(a), "new a");
    put(set.open(b), "new b");
    EXPECT_TRUE(set.has(a));
    EXPECT_EQ(set.open(a), nullptr);  // a name is staged once
    EXPECT_EQ(sb.read("a.ot"), "earlier a");
    EXPECT_FALSE(sb.exists("b.db"));
    EXPECT_TRUE(sb.exists("a.ot.part"));
  }  // not committed
  EXPECT_EQ(sb.read("a.ot"), "earlier a");
  EXPECT_FALSE(sb.exists("b.db"));
  EXPECT_FALSE(sb.exists("a.ot.part"));

  Staging set;
  put(set.open(a), "new a");
  put(set.open(b), "new b");
  ASSERT_TRUE(set.commit()) << set.error();
  EXPECT_EQ(sb.read("a.ot"), "new a");
  EXPECT_EQ(sb.read("b.db"), "new b");
  EXPECT_EQ(set.names(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(std::distance(fs::directory_iterator(sb.dir), fs::directory_iterator()), 2);
}

// A name that links to a file keeps its link, the file it points to takes
// the new text and keeps its mode; a temporary left by an earlier run is
// replaced, never written through when it is a link.
TEST(Staging, LinksAndModesAreKept) {
  t98::Sandbox sb;
  fs::create_directory(sb.dir / "real");
  sb.write("real/r.ot", "earlier");
  ::chmod((sb.dir / "real/r.ot").c_str(), 0640);
  fs::create_symlink("real/r.ot", sb.dir / "r.ot");
  sb.write("victim", "untouched");
  fs::create_symlink("../victim", sb.dir / "real/r.ot.part");
  Staging set;
  put(set.open((sb.dir / "r.ot").string()), "new");
  ASSERT_TRUE(set.commit()) << set.error();
  EXPECT_TRUE(fs::is_symlink(sb.dir / "r.ot"));
  EXPECT_EQ(sb.read("real/r.ot"), "new");
  EXPECT_EQ(fs::status(sb.dir / "real/r.ot").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(sb.read("victim"), "untouched");
  EXPECT_FALSE(fs::exists(fs::symlink_status(sb.dir / "real/r.ot.part")));
}

// A file written again from its own text (a header that changes at the
// end) keeps the stream it goes on with.
TEST(Staging, FileWrittenAnewFromItsOwnText) {
  t98::Sandbox sb;
  const std::string name = (sb.dir / "t.csv").string();
  Staging set;
  std::FILE* f = set.open(name);
  put(f, "old head\nrow 1\n");
  std::fflush(f);
  std::FILE* g = set.scratch(name);
  ASSERT_NE(g, nullptr);
  std::ifstream in(set.temporary(name));
  std::string line;
  std::getline(in, line);
  put(g, "new head\n");
  while (std::getline(in, line)) put(g, line + "\n");
  f = set.adopt(name, g);
  ASSERT_EQ(f, g);
  put(f, "row 2\n");
  ASSERT_TRUE(set.commit()) << set.error();
  EXPECT_EQ(sb.read("t.csv"), "new head\nrow 1\nrow 2\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(sb.dir), fs::directory_iterator()), 1);
}

TEST(OutputLock, OneHolderAtATimeAndNoFileLeft) {
  t98::Sandbox sb;
  const std::string prefix = (sb.dir / "run").string();
  {
    const OutputLock first(prefix);
    ASSERT_TRUE(first.held()) << first.why();
    const OutputLock second(prefix);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.why(), "busy");
    EXPECT_TRUE(sb.exists("run.lock"));
  }
  EXPECT_FALSE(sb.exists("run.lock"));
  const OutputLock again(prefix);
  EXPECT_TRUE(again.held());
  const OutputLock nowhere((sb.dir / "gone" / "run").string());
  EXPECT_FALSE(nowhere.held());
  EXPECT_EQ(nowhere.why(), "No such file or directory");
}

}  // namespace
