// Whole files: a replacement leaves the old file or the new one and no
// temporary beside it, follows a link, never replaces what is not a
// regular file; an input is refused before it is opened when it is no
// regular file or too large.
#include "common/wholefile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/inproc.h"

namespace fs = std::filesystem;

namespace {

class WholeFile : public t98::InProcess {
 protected:
  // Names in the folder other than those given.
  int others(std::initializer_list<std::string> known) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      bool listed = false;
      for (const std::string& k : known) listed = listed || e.path().filename() == k;
      n += listed ? 0 : 1;
    }
    return n;
  }
};

TEST_F(WholeFile, ReplacesTheFileOrTheOneALinkNames) {
  EXPECT_EQ(replaceFile("a.txt", "first\n"), "");
  EXPECT_EQ(read("a.txt"), "first\n");
  EXPECT_EQ(replaceFile("a.txt", "second\n"), "");
  EXPECT_EQ(read("a.txt"), "second\n");
  // Readable by all as a file made with fopen is, not private as the
  // temporary was made.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status("a.txt").permissions(), static_cast<fs::perms>(0666 & ~mask));
  fs::create_directory("sub");
  fs::create_symlink("sub/b.txt", "link.txt");
  EXPECT_EQ(replaceFile("link.txt", "through\n"), "");
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(read("sub/b.txt"), "through\n");
  EXPECT_EQ(others({"a.txt", "sub", "link.txt"}), 0);
}

TEST_F(WholeFile, AFailedReplacementLeavesTheOldFileAndNoTemporary) {
  write("keep.txt", "old\n");
  fs::create_symlink("/dev/full", "full.txt");
  fs::create_symlink("nodir/x.txt", "dangling.txt");
  fs::create_directory("folder");
  for (const char* name : {"nodir/x.txt", "dangling.txt", "full.txt", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(replaceFile(name, "new\n"), "");
  }
  // The device is still the device.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(read("keep.txt"), "old\n");
  EXPECT_EQ(others({"keep.txt", "full.txt", "dangling.txt", "folder"}), 0);
  EXPECT_TRUE(fs::is_empty("folder"));
}

TEST_F(WholeFile, InputsThatAreNoRegularFileOrTooLargeAreRefused) {
  write("small.txt", "12345\n");
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const struct {
    const char* name;
    std::string why;
  } cases[] = {
      {"small.txt", ""},
      {"missing.txt", "no such file"},
      {"folder", "is a directory"},
      {"fifo", "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
  };
  for (const auto& c : cases) EXPECT_EQ(notReadable(c.name, 6), c.why) << c.name;
  EXPECT_EQ(notReadable("small.txt", 5), "is larger than 5 bytes");
}

}  // namespace
