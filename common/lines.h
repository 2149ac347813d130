// The one line reader of the program: console lines, deck lines, the
// configuration file, the editor's scratch file, the pagers and the
// near-field files all read their lines here, each with its own rules
// for a CR before the line end and for the width kept.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "common/text.h"

// How one caller reads its lines.
struct LineRules {
  // Characters kept; the rest of a longer line is read and dropped, so a
  // line of any length counts once.
  std::size_t width = std::string::npos;
  // A CR just before the line end (or the end of the file) belongs to the
  // line end, as in files written with CR LF; false keeps it in the line.
  bool dropCR = true;
};

// Reads the next line of f into `line`, without its LF. A last line
// without LF is still a line; other bytes (a CR elsewhere, NUL, TAB) are
// kept as read. Returns false, with `line` empty, at end of file: when no
// character is left.
bool readLine(std::FILE* f, std::string& line, LineRules rules = {});

// The same into a blank-padded text N columns wide (the width is N).
template <std::size_t N>
bool readLine(std::FILE* f, Text<N>& line, bool dropCR) {
  std::string s;
  const bool got = readLine(f, s, {N, dropCR});
  line = s;
  return got;
}
