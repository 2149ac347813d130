// The output file set of an evaluation: FILES names and opens the up to
// five files that share the output prefix (report ".ot", results table
// ".db", layer summary ".ly", near field ".nf", far field ".ff"), closeFiles
// closes them.
//
// Only the streams of files that are wanted go into UNITS_MOD. A stale file
// of a name that is not wanted is emptied and held open privately until the
// set is closed, so no writer can ever put data into it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "deck/caserec.h"

// Builds the five names from IFILE (with the split suffix of the current
// loop point when SPLTFL > 0), closes the streams of an earlier set, creates
// the wanted files (or, with UNITS_MOD.memory set, streams into its texts,
// leaving every file alone), empties existing files that are not wanted, announces
// every created file on the console and sets OPENF. Clears FWHPNO/FWHPFO
// when the near-/far-field file is not produced, and SPLTFL when a single
// loop level makes further sets pointless. A file that cannot be opened
// ends the program through the file-open report and HITKEY.
//
// With UNITS_MOD.staging set, every file goes through the staging (the
// front end announces the files when it commits the run), and a set whose
// names an earlier set of the staging took (split suffixes that coincide)
// is not opened: FILES returns the name that clashes (empty when the set
// was opened).
std::string FILES(CaseRecord& st);

// The names of the five files of an unsplit set of output prefix `prefix`.
std::vector<std::string> setNames(const std::string& prefix);
// Whether `name` (a file name without its folder) can be that of a file of
// a split set whose prefix has the file name `stem`: one of the five names
// followed by a split suffix ("_", then tags and whole numbers).
bool splitSetName(std::string_view stem, std::string_view name);

// Appends each text of a memory file set (as UNITS_MOD.memory holds them,
// by kind) to the stream of its kind in the set open; a kind the set does
// not write takes nothing. How the parallel sweep's writer puts a worker's
// point into the files.
void writeSet(CaseRecord& st, const std::array<std::string, 5>& texts);

// Closes every stream of the current set and nulls UNITS_MOD; closing a set
// that is not open does nothing. A staged set is closed through its
// staging, which keeps a failed write for its commit.
void closeFiles(CaseRecord& st);

// Writes out what the streams of the current set hold in their buffers.
// The streams are fully buffered by the C library (one write of a whole
// block, the file system's block size, at a time); what a buffer holds is
// written when it fills, when the set is closed (closeFiles: after the last
// point, at every new split set, when a sweep ends on a fault or a stop),
// when the program ends (exit flushes every C stream), and here, which the
// sweep calls at the end of a point once a second has passed since it last
// did, so that a sweep stopped from outside loses at most its last second.
void flushFiles(CaseRecord& st);
