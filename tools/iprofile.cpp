// The index profile IPROFILE (see iprofile.h). Only the layer lines of the
// summary are read, the lines starting with "L": in each, the numbers after
// the first, second and third "=" are the loss, the real index and the
// thickness. The first layer gives one row, at its far side; every later
// layer gives a row at each of its sides, so that every interface has one
// row for the layer above it and one for the layer below.
#include "tools/iprofile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/console.h"
#include "common/fmt.h"
#include "deck/scan.h"

namespace {

constexpr int kCols = 72;  // columns of a summary line that are read

// Reads the number after the "=" in column eq. It starts in the next
// column, or one later when that one is blank, and runs to the first blank
// or the end of the line: an optional "-", then digits with at most one
// ".". Every digit adds its value times its place value, the place value
// starting at 10**k for k digits before the point and shrinking tenfold at
// every digit. False, with v unchanged, for anything else: the asterisks
// of an overflowed field, NaN, letters, an empty field.
bool numAfter(const Text72& line, int eq, double& v) {
  int s = eq + 1;
  if (s <= kCols && line.at(s) == ' ') ++s;
  int e = s;  // first column after the number
  while (e <= kCols && line.at(e) != ' ') ++e;
  bool negative = s < e && line.at(s) == '-';
  if (negative) ++s;
  int k = 0, digits = 0, points = 0;
  for (int i = s; i < e; ++i) {
    char c = line.at(i);
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (points == 0) ++k;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;
  double place = 1.0;
  for (int i = 0; i < k; ++i) place *= 10.0;
  double sum = 0.0;
  for (int i = s; i < e; ++i) {
    char c = line.at(i);
    if (c == '.') continue;
    place /= 10.0;
    sum += (c - '0') * place;
  }
  v = negative ? -sum : sum;
  return true;
}

// A data row: position, real index, loss, each F8.5 and a TAB.
void row(std::FILE* f, double x, double nreal, double nloss) {
  ed::put(f, ed::Line().F(x, 8, 5).A("\t").F(nreal, 8, 5).A("\t").F(nloss, 8, 5).A("\t"));
}

// A bell line, the message (and the offending line) and an empty line:
// nothing was converted.
void refuse(const std::string& message, const std::string& detail = "") {
  con::bell();
  con::put(message);
  if (!detail.empty()) con::put(detail);
  con::blank();
}

}  // namespace

void IPROFILE(const Text72& INFILE, const Text72& OUTFILE) {
  const std::string inName = INFILE.trim();
  const std::string outName = OUTFILE.trim() + ".ip";
  std::error_code ec;
  if (!std::filesystem::exists(inName, ec)) {
    refuse(" FILE NOT FOUND: " + inName);
    return;
  }
  std::FILE* in = std::fopen(inName.c_str(), "r");
  if (!in) {
    refuse(" CANNOT OPEN FILE: " + inName);
    return;
  }
  std::FILE* out = std::fopen(outName.c_str(), "w");
  if (!out) {
    std::fclose(in);
    refuse(" CANNOT CREATE FILE: " + outName);
    return;
  }
  ed::put(out, "X_POS\tNREAL\tNLOSS");

  double CTL = 0.0;   // position of the far side of the current layer
  double OCTL = 0.0;  // position of its near side
  int FS = 1;         // 1 until the first layer line is written
  double loss = 0.0, nreal = 0.0;  // kept from line to line
  Text72 line;
  bool bad = false;
  while (readDeckLine(in, line)) {
    if (line.at(1) != 'L') continue;
    int count = 0;  // numbers read on this line
    double tl = 0.0;
    for (int c = 1; c <= kCols; ++c) {
      if (line.at(c) != '=') continue;
      double v = 0.0;
      if (!numAfter(line, c, v)) {
        bad = true;
        break;
      }
      ++count;
      if (count == 1) loss = v;
      else if (count == 2) nreal = v;
      else tl = v;
    }
    if (bad) break;
    // A line with fewer than three values adds no thickness and keeps the
    // values of the line before for those it lacks.
    if (count >= 3) CTL += tl;
    if (FS == 0) row(out, OCTL, nreal, loss);
    row(out, CTL, nreal, loss);
    OCTL = CTL;
    FS = 0;
  }
  const bool readError = std::ferror(in) != 0;
  std::fclose(in);
  std::fclose(out);
  if (bad || readError) {
    // A profile with a layer left out or misread would draw a wrong stack.
    std::remove(outName.c_str());
    if (bad)
      refuse(" UNREADABLE LAYER LINE IN: " + inName, line.trim());
    else
      refuse(" CANNOT READ FILE: " + inName);
    return;
  }
  con::blank();
  con::put(" File Converted! ( " + outName + " )");
}
