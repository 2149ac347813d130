// The machine-readable results of a batch run: the writers of the three files
// PREFIX.modes.csv (one row per point and slot), PREFIX.json (the same with
// the structure, the settings and the sampled fields) and PREFIX.fields.csv
// (near and far fields, one row per sample), for a whole record or point by
// point as the sweep hands them over.
//
// CSV numbers are written in the shortest form that reads back as the same
// double (std::to_chars); a value that does not exist is an empty cell.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "output/record.h"

class Staging;

// What the JSON file says about the run besides the points.
struct RunInfo {
  std::string deck;    // as given
  std::string prefix;
  std::vector<std::string> sets;  // the --set arguments
  bool exact = false;
  int kgss = 0, mn = 0, kpol = 0;
};

void writeModesCsv(std::ostream& out, const std::vector<Point>& points);
void writeFieldsCsv(std::ostream& out, const std::vector<Point>& points);
void writeJson(std::ostream& out, const RunInfo& run, const std::vector<Point>& points);

// The same three files written as the points come (the batch run's
// Recorder sink), in memory that does not grow with the number of points,
// with the bytes the writers above give for the whole record. The files
// are written through the run's staging (common/staging.h), which gives
// them their names when the run commits, with the rest of its files.
//
// Two things are known only at the end. The modes table has a column per
// layer listed at some point (and per swept value): its header is written
// with the first point's columns, and when a later point adds one, the
// rows written so far are rewritten into the final columns at the end.
// The JSON head holds run values that the sweep may still change (the
// search kind, the slot count): written with those of `start`, it is
// written again before the points when finish() is given others.
class RecordFiles {
 public:
  RecordFiles(Staging& set, const RunInfo& start, bool csv, bool json, bool fields);
  ~RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;

  void add(const Point& p);
  // Completes the wanted files in the order modes.csv, json, fields.csv,
  // each appended to `created`. A file that could not be written goes
  // into `failed`; it and the later ones are not completed (false), and
  // the staging must not be committed.
  bool finish(const RunInfo& run, std::vector<std::string>& created, std::string& failed);

  class Part;  // one file (records.cpp)

 private:
  std::vector<std::unique_ptr<Part>> parts_;
};

// The names of the files RecordFiles(set, start, csv, json, fields) writes
// for a run of output prefix `prefix`.
std::vector<std::string> recordNames(const std::string& prefix, bool csv, bool json, bool fields);
