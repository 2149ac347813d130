// The library's console (see console.h). con::out is one stream for the
// process; its cookie appends what a thread writes to that thread's own
// buffer, so concurrent computations keep their lines apart.
#include "api/console.h"

#include <stdio.h>

#include <cstdio>
#include <mutex>

#include "common/console.h"

namespace api {

namespace {

thread_local std::string written;

ssize_t keep(void*, const char* buf, size_t n) {
  written.append(buf, n);
  return static_cast<ssize_t>(n);
}

void throwStop(int status) { throw Stopped{status}; }

}  // namespace

void installConsole() {
  static std::once_flag once;
  std::call_once(once, [] {
    cookie_io_functions_t io{};
    io.write = &keep;
    std::FILE* out = fopencookie(nullptr, "w", io);
    std::setvbuf(out, nullptr, _IONBF, 0);
    con::out = out;
    con::in = std::fopen("/dev/null", "r");
    con::stopHook = throwStop;
  });
}

void markConsole() { written.clear(); }

std::string consoleSince() {
  std::string s, line;
  auto flush = [&] {
    // Progress dots run ahead of the lines they share.
    const std::size_t first = line.find_first_not_of('.');
    line.erase(0, first == std::string::npos ? line.size() : first);
    if (!line.empty() && line != "\a" &&
        line.find("Press Enter to exit program") == std::string::npos)
      s += line + "\n";
    line.clear();
  };
  for (char ch : written) {
    if (ch == '\n') flush();
    else line.push_back(ch);
  }
  flush();
  return s;
}

}  // namespace api
