// The owning file handle: whatever way its owner leaves, the stream is
// closed exactly once, and a handle moved from owns nothing.
#include "common/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

int openFds() {
  int n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

TEST(File, ClosesOnceOnEveryWayOut) {
  const std::string name = (fs::temp_directory_path() / "l98_file_test.txt").string();
  const int before = openFds();
  {
    File a(name.c_str(), "w");
    ASSERT_TRUE(a);
    std::fputs("kept\n", a.get());
    File b(std::move(a));  // a owns nothing now: only b closes
    EXPECT_FALSE(a);
    EXPECT_EQ(openFds(), before + 1);
    EXPECT_EQ(b.close(), 0);
    EXPECT_EQ(b.close(), 0);  // nothing left to close
    EXPECT_EQ(openFds(), before);
  }
  EXPECT_THROW(
      {
        File c(name.c_str(), "r");
        ASSERT_TRUE(c);
        File d;
        d = std::move(c);
        throw std::runtime_error("stop");
      },
      std::runtime_error);
  EXPECT_EQ(openFds(), before);
  EXPECT_FALSE(File("/nonexistent/dir/x", "r"));
  fs::remove(name);
}

}  // namespace
