// The library's side of the console seam: the program's console output is
// kept per thread (the lines a failed computation leaves become its error
// message), console input is empty, and a stop of the program becomes an
// exception. Installed once for the process by the first computation.
#pragma once

#include <string>

namespace api {

// A stop of the program (con::stop) inside a library call.
struct Stopped {
  int status;
};

// Installs the seam (once; later calls do nothing).
void installConsole();

// Forgets what this thread wrote so far.
void markConsole();

// What this thread wrote since its mark: non-empty lines, without the
// request for a key and bell lines, each ended by '\n'.
std::string consoleSince();

}  // namespace api
