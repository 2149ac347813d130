// The one line reader (see lines.h).
#include "common/lines.h"

bool readLine(std::FILE* f, std::string& line, LineRules rules) {
  line.clear();
  std::size_t total = 0;  // characters of the line, kept or not
  int last = EOF;
  int ch;
  while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
    if (total < rules.width) line.push_back(static_cast<char>(ch));
    ++total;
    last = ch;
  }
  if (ch == EOF && total == 0) return false;
  // A CR beyond the width was never kept: dropping it and then cutting
  // the line gives the same characters as cutting alone.
  if (rules.dropCR && last == '\r' && total <= rules.width) line.pop_back();
  return true;
}
