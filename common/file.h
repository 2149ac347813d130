// File: an owning std::FILE*, closed when its owner goes out of scope, so
// that every way out of a procedure closes what it opened.
#pragma once

#include <cstdio>
#include <utility>

class File {
 public:
  File() = default;
  // Opens as std::fopen does; test the handle for success.
  File(const char* name, const char* mode) : f_(std::fopen(name, mode)) {}
  File(File&& o) noexcept : f_(std::exchange(o.f_, nullptr)) {}
  File& operator=(File&& o) noexcept {
    if (this != &o) {
      close();
      f_ = std::exchange(o.f_, nullptr);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  explicit operator bool() const { return f_ != nullptr; }
  std::FILE* get() const { return f_; }

  // Closes now, where the order of closing matters or its outcome is
  // wanted: std::fclose's result, 0 when nothing is open.
  int close() { return f_ ? std::fclose(std::exchange(f_, nullptr)) : 0; }

 private:
  std::FILE* f_ = nullptr;
};
