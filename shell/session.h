// A session of the shell: the computation's state with the shell's own
// record and the results of the last EVAL.
#pragma once

#include <array>
#include <string>

#include "common/text.h"
#include "fields/state.h"
#include "report/report.h"

// State of a run that belongs to the shell alone. Written and read by the
// shell's procedures (TFILE, IFILE, CRICKET live in the case record).
struct ShellRecord {
  int AC = 0;             // 1 when the configuration file asks for automatic mode
  Text72 AUTOCALC;        // run mode to write: "MANUAL", or a word beginning with "A"
  Text72 AUTOCMD;         // the command that automatic mode runs
  Text<70> CMDINP;        // the command line as typed
  Text<10> CMD1;          // command word, upper case
  Text<30> CMD2, CMD3;    // first and second argument, case kept
  Text72 TEMPFILE;        // scratch name while a command runs
  Text72 OREFFILE;        // reference near-field file of OVERLAP
  Text72 OOFILE;          // output file of OVERLAP
  std::array<Text72, 21> OCMPFILES;  // comparison files of OVERLAP, [0] unused
  int EDITED = 0;         // 1 once a command has read the active deck
  Text72 savedPrefix;     // the output prefix the configuration file holds
};

// The results of the last EVAL, which PLOT turns into the report. Written
// by evalCommand, read by plotCommand.
struct LastEval {
  bool done = false;   // an EVAL has run (whatever its outcome)
  std::string deck, prefix;  // TFILE and IFILE of that EVAL
  ReportPoints page;         // what the report reads of its points
};

// A session of the shell: the computation's state and the shell's own
// record. LUNTAR creates one and hands it to every command.
struct Session : State {
  ShellRecord SHELL_MOD;
  LastEval lastEval;

  // The state's reset, a fresh shell record and no evaluation yet.
  void reset() {
    State::reset();
    SHELL_MOD = ShellRecord{};
    lastEval = LastEval{};
  }
};
