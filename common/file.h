// File: an owning std::FILE*, closed when its owner goes out of scope, so
// that every way out of a procedure closes what it opened.
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>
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

// An output stream onto a std::FILE* it does not own, for writers of
// streams whose file is opened elsewhere (common/staging.h). The C stream
// buffers; a write it refuses sets badbit here and its error flag there.
class FileOut : public std::ostream {
 public:
  explicit FileOut(std::FILE* f) : std::ostream(&buf_), buf_(f) {}
  // Writes to `f` from now on, the state cleared.
  void reset(std::FILE* f) {
    buf_.f = f;
    clear();
  }

 private:
  struct Buf : std::streambuf {
    explicit Buf(std::FILE* file) : f(file) {}
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      return f && std::fputc(c, f) != EOF ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      return f ? static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), f))
               : 0;
    }
    int sync() override { return f && std::fflush(f) == 0 ? 0 : -1; }
    std::FILE* f;
  } buf_;
};
