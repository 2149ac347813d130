// The streams of the output file set of an evaluation: main report, results
// table, layer summary, near field and far field. Opened by FILES, closed
// by the sweep driver; a stream is null while its file is not open, and
// writers skip a null stream.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

class Staging;

struct UnitsRecord {
  std::FILE* OT = nullptr;  // main report ".ot"
  std::FILE* DB = nullptr;  // results table ".db"
  std::FILE* LY = nullptr;  // layer summary ".ly"
  std::FILE* NF = nullptr;  // near field ".nf"
  std::FILE* FF = nullptr;  // far field ".ff"
  // Existing files of the set that are not wanted: emptied and held open
  // (never written) until the set is closed, in the order OT, DB, LY, NF,
  // FF. Written by FILES, closed by closeFiles.
  std::array<std::FILE*, 5> stale{};
  // When the sweep last flushed the streams (see flushFiles). Written by the
  // sweep.
  std::chrono::steady_clock::time_point flushed{};
  // When set (a worker of the parallel sweep), FILES opens each wanted file
  // of a set as a stream into its text here (in the order OT, DB, LY, NF,
  // FF) and touches no file. Written by the sweep; read by FILES.
  std::array<std::string, 5>* memory = nullptr;
  // When set (the batch run), FILES opens the files of every set through
  // it: under temporary names, given their own names when the front end
  // commits the run, and closeFiles closes them checked. Written by the
  // front end; read by FILES and closeFiles.
  Staging* staging = nullptr;
};
