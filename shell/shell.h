// The command shell: start-up, configuration file, the interactive loop
// and automatic mode.
#pragma once

#include <array>
#include <string>
#include <string_view>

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
  LastEval LAST;

  // The state's reset, a fresh shell record and no evaluation yet.
  void reset() {
    State::reset();
    SHELL_MOD = ShellRecord{};
    LAST = LastEval{};
  }
};

// The main program: defaults, configuration, then the loop or one
// automatic command. Does not return.
[[noreturn]] void LUNTAR(Session& st);

// Restores the shell state from "luntar98.cfg", or creates the file and
// shows the welcome text on a first run. AC becomes 1 for automatic mode.
void CONFIG(int& CRICKET, Text72& TFILE, Text72& IFILE, int& AC,
            Text72& AUTOCMD);
// Rewrites the whole configuration file from these values.
void UPDATECFG(int CRICKET, const Text72& TFILE, const Text72& IFILE,
               const Text72& AUTOCALC, const Text72& AUTOCMD);
// The about banner; 0 adds the short command summary.
void BANNER(const Session& st, int BANTYPE);

// Sets the configuration file back to manual mode, keeping its command:
// after a deck fault in automatic mode, so that the next start does not
// meet the same fault and end again.
void LEAVEAUTO(Session& st);

// What every prompt clears: the error pair, LGRAD, EDITED and the command
// fields.
void CLEARCMD(Session& st);
// Splits CMDINP into CMD1, CMD2, CMD3.
void SPLITC(Session& st);
// The command selected by CMD1: its key ("QUIT", "OUT", "IN" ...), or an
// empty text when no key matches.
const char* MATCHC(const Text<10>& CMD1);
// Runs one command line of the interactive loop: splits it, matches the
// command word and runs the command (QUIT and EXIT end the program).
void DISPATCH(Session& st, std::string_view line);
