// The batch command line: `luntar98 [options] DECK...`, parsed with CLI11
// into the options of a run, and the --set overrides checked against the
// deck reader's own tables of cards and keywords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/sweep.h"

// One --set CARD.KEY=VALUE: a card value given on the command line. LAYERn
// names the n-th layer of the stack (a numbered layer card).
struct Override {
  std::string card;   // CASE, MODCON, STRUCT, OUTPUT, GAMOUT or LAYER (upper case)
  int layer = 0;      // n of LAYERn, 0 for the other cards
  std::string key;    // upper case
  std::string value;  // as given
  std::string given;  // the whole argument, for messages

  // The card line that carries the value ("STRUCT WVL=0.9", "LAYER3 TL=0.2").
  std::string cardLine() const;
};

struct Options {
  std::vector<std::string> decks;
  std::string output;  // -o: the output prefix; empty for the deck's own
  std::vector<Override> sets;
  bool csv = true, json = true, fields = true;  // --format
  bool html = true;    // the report PREFIX.html; off with --no-html
  bool svg = false;    // --svg: each figure also as PREFIX.<figure>.svg
  bool quiet = false;
  // The deck's numbers as the nearest double of their decimals; --single
  // reads them as the interactive shell does, in single precision.
  bool exact = true;
  // -j: the threads a sweep computes its points on (every core unless
  // given); sweeps that carry values from point to point run on one
  // (parallelOk).
  int jobs = 1;
  // --max-points: the most points a deck's sweep may have.
  long long maxPoints = kMaxSweepPoints;
};

// The outcome of parsing: the options, or the status to end with at once
// (0 after --help or --version, 2 after bad usage) with the text for
// standard output and standard error.
struct Parsed {
  Options opt;
  int status = -1;  // -1: go on and evaluate
  std::string out, err;
};

// Parses argv[1..argc-1] (argv[0] names the program in the usage text).
Parsed parseArgs(int argc, const char* const* argv);

// Checks and splits one --set argument; false with the reason otherwise.
bool parseSet(std::string_view text, Override& o, std::string& why);

// The program's version, as the shell's prompt shows it.
inline constexpr std::string_view kVersion = "BETA v1.1";
