// The streams of the output file set of an evaluation: main report, results
// table, layer summary, near field and far field. Opened by FILES, closed
// by the sweep driver; a stream is null while its file is not open, and
// writers skip a null stream.
#pragma once

#include <cstdio>

struct UnitsRecord {
  std::FILE* OT = nullptr;  // main report ".ot"
  std::FILE* DB = nullptr;  // results table ".db"
  std::FILE* LY = nullptr;  // layer summary ".ly"
  std::FILE* NF = nullptr;  // near field ".nf"
  std::FILE* FF = nullptr;  // far field ".ff"
};
inline UnitsRecord UNITS_MOD;
