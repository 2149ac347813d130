// The batch front end: `luntar98 [options] DECK...` evaluates every deck
// without prompts and without the shell's configuration file, and writes
// the usual file set plus the machine-readable results (batch/records.h).
#pragma once

// Runs the command line argv[1..argc-1]. The exit status: 0 when every
// requested mode converged; 1 after a deck or file fault; 2 after bad
// usage; 3 when every deck was evaluated but some mode did not converge.
// Console texts of the evaluation go to standard output unless -q; faults
// go to standard error.
int runBatch(int argc, const char* const* argv);
