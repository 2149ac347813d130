// The console seam: every line the program reads from or writes to the
// user passes through here, so that the whole program can be driven
// through standard input and output.
//
// End of console input ends the program normally (status 0) wherever it
// waits for input: a closed input can never be re-read in a loop.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/notes.h"

namespace con {

inline std::FILE* in = stdin;    // console input
inline std::FILE* out = stdout;  // console output
// False when nobody answers at the console (a batch run): a fault report
// that would wait for Enter (HITKEY) ends the program at once with status
// 1 instead, without asking.
inline bool attended = true;
// While set on a thread, what that thread writes to the console (put,
// blank, prompt, bell, show) is appended here instead of going to `out`:
// a worker of the parallel sweep keeps its point's console text, which
// the sweep writes out in point order.
inline thread_local std::string* capture = nullptr;

// Writes one line (the text and a line end).
void put(std::string_view line);
// Writes an empty line.
void blank();
// Writes the text without ending the line (prompts).
void prompt(std::string_view text);
// Writes a line holding only the BEL character (code 7).
void bell();

// Shows the lines a procedure left for the console, in order, and empties
// the notes.
void show(Notes& notes);

// Reads one console line without its line end (a CR before it is dropped
// too). At end of input the program ends through stop(0).
std::string get();
// Like get(), but returns false at end of input instead of ending.
bool tryGet(std::string& line);

// Ends the program: flushes and closes every open stream, exit status as
// given. Tests of single procedures may install a hook that throws
// instead, so that a stop can be observed in-process.
[[noreturn]] void stop(int status);
inline void (*stopHook)(int status) = nullptr;

}  // namespace con
