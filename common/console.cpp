// The console seam (see console.h).
#include "console.h"

#include <cstdlib>

#include "common/lines.h"

namespace con {

// With a capture string set on this thread, the line and its line end go only there; nothing
// reaches out.
void put(std::string_view line) {
  if (capture) {
    capture->append(line);
    capture->push_back('\n');
    return;
  }
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

void blank() { put(""); }

void prompt(std::string_view text) {
  if (capture) {
    capture->append(text);
    return;
  }
  // No line end is written, so the flush is what makes the prompt show before input is awaited.
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

void bell() { put("\a"); }

void show(Notes& notes) {
  for (const std::string& l : notes.lines) put(l);
  notes.lines.clear();
}

bool tryGet(std::string& line) {
  // Flushing first shows a pending prompt before the read blocks.
  std::fflush(out);
  return readLine(in, line);
}

std::string get() {
  std::string line;
  if (!tryGet(line)) stop(0);
  return line;
}

void stop(int status) {
  std::fflush(out);
  // If the hook returns instead of throwing, std::exit still ends the program.
  if (stopHook) stopHook(status);
  std::exit(status);  // closes every open C stream
}

}  // namespace con
