// What a computing procedure tells its caller besides its results: the
// console lines it has for the user and whether the run can go on. The
// procedures below the shell write nothing to the console and end nothing;
// their caller shows the lines and decides.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fmt.h"

// Whether the run goes on after a procedure: Stop where the program ends
// (the caller shows the notes first, then ends with status 0); Ask where
// the user must give a new value first (the notes say which, and the
// procedure's description how to go on).
enum class Outcome { Go, Stop, Ask };

// Console lines left for the caller, in the order they arose.
struct Notes {
  std::vector<std::string> lines;

  void put(std::string_view line) { lines.emplace_back(line); }
  void blank() { lines.emplace_back(); }
  // Every record of a formatted statement, as ed::show writes them.
  void show(const ed::Line& line) {
    for (auto& r : line.records()) lines.push_back(std::move(r));
  }
  bool empty() const { return lines.empty(); }
  // The lines of another procedure's notes, after these.
  void take(Notes&& other) {
    for (auto& l : other.lines) lines.push_back(std::move(l));
    other.lines.clear();
  }
};
