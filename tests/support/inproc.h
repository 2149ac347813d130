// In-process test fixture: each test runs in a fresh temporary folder with
// the console captured (input from a file the test fills, output into
// memory) and the program's stop turned into a t98::Stopped exception, so
// a procedure that ends the program can be called and observed directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace t98 {

struct Stopped {
  int status;
};

class InProcess : public ::testing::Test {
 protected:
  std::filesystem::path home, dir;

  void SetUp() override;
  void TearDown() override;

  // Console input the procedures will read.
  void type(const std::string& input);
  // Everything written to the console so far, and the same split in lines.
  std::string output();
  std::vector<std::string> outputLines();
  // Files of the temporary folder.
  void write(const std::string& name, const std::string& content) const;
  void writeLines(const std::string& name,
                  const std::vector<std::string>& lines) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> readLines(const std::string& name) const;

 private:
  std::FILE* savedIn_ = nullptr;
  std::FILE* savedOut_ = nullptr;
  char* buf_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace t98
