// A private folder of the process (made with mkdtemp under the system's
// temporary folder), removed with everything in it when the owner goes:
// where the front ends keep the deck copies and scratch files no user sees.
// A signal that ends the program removes it too (common/staging.h).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/staging.h"

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "luntar98-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    cleanupFolder(tmpl, true);
  }
  ~TempDir() {
    std::error_code ec;
    if (path_.empty()) return;
    std::filesystem::remove_all(path_, ec);
    cleanupFolder(path_.string(), false);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
