// Common ground of the fuzz targets. Every input runs in a fresh working
// folder (emptied before each input) with the case record and the shell
// record at their start-up values, the console reading from a given text
// and writing nowhere, and the program's stop turned into an exception that
// ends the input instead of the fuzzer.
//
// A stop leaves the streams of the interrupted procedure open, as the real
// program relies on exit() to close them; the harness closes them in its
// place. A procedure that returns normally and leaves a stream open is a
// leak of the program and aborts the fuzzer with a report.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace fz {

// Writes a file of the working folder (before the input runs).
void file(const char* name, std::string_view content);

// A file every input finds in the working folder: written read-only the
// first time, and kept across inputs (written again only when an input has
// removed it), which spares a target with fixed files most of its file
// system work per input.
void keep(const char* name, std::string_view content);

// The session every input runs on.
Session& session();

// Starts an input: empties the working folder but for the kept files,
// resets the session
// (every record, the shell record, the shell's start names), and makes
// `console` the console input.
void begin(std::string_view console);

// Runs `body` as the program would run it: a stop of the program returns
// here (true when it stopped). Then closes what a stop left open.
template <typename Body>
bool run(Body body);

// Internal: stream bookkeeping around a run, which runs in the working
// folder; libFuzzer's own folder is restored after it.
void track(bool on);
bool finish(bool stopped);

struct Stopped {
  int status;
};

template <typename Body>
bool run(Body body) {
  bool stopped = false;
  track(true);
  try {
    body();
  } catch (const Stopped&) {
    stopped = true;
  }
  track(false);
  finish(stopped);
  return stopped;
}

}  // namespace fz
