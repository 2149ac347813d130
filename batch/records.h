// The machine-readable results of a batch run: the writers of the three files
// PREFIX.modes.csv (one row per point and slot), PREFIX.json (the same with
// the structure, the settings and the sampled fields) and PREFIX.fields.csv
// (near and far fields, one row per sample).
//
// CSV numbers are written in the shortest form that reads back as the same
// double (std::to_chars); a value that does not exist is an empty cell.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "output/record.h"

// What the JSON file says about the run besides the points.
struct RunInfo {
  std::string deck;    // as given
  std::string prefix;
  std::vector<std::string> sets;  // the --set arguments
  bool exact = false;
  int kgss = 0, mn = 0, kpol = 0;
};

void WRITEMODESCSV(std::ostream& out, const std::vector<PointResult>& points);
void WRITEFIELDSCSV(std::ostream& out, const std::vector<PointResult>& points);
void WRITEJSON(std::ostream& out, const RunInfo& run, const std::vector<PointResult>& points);
