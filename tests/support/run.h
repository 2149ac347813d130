// End-to-end test support: a temporary working folder in which the built
// program runs with a given console input; its console output, exit status
// and the files it wrote can then be read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace t98 {

struct RunResult {
  std::string out;  // everything written to the console (standard output alone for runArgs)
  std::string err;  // standard error of runArgs
  int status = -1;  // exit status, or -1 when the program did not exit
  std::vector<std::string> lines() const;  // console output split at '\n'
};

struct Sandbox {
  std::filesystem::path root;  // holds the console input and output
  std::filesystem::path dir;   // the program's working folder

  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::vector<std::string> readLines(const std::string& name) const;
  // A configuration file in manual mode, so that no welcome text waits.
  void manualConfig(const std::string& deck = "default.l98",
                    const std::string& prefix = "default",
                    bool cricket = false) const;
  // Runs the program with `input` as its console; stops it after
  // `seconds`.
  RunResult run(const std::string& input, int seconds = 60) const;
  // Runs the program with command-line arguments (each quoted for the
  // shell) and `input` as its console, keeping standard output and
  // standard error apart.
  RunResult runArgs(const std::vector<std::string>& args, const std::string& input = "",
                    int seconds = 60) const;
};

// Splits a text into lines at '\n' (a final line end adds no empty line).
std::vector<std::string> splitLines(const std::string& text);
// The whole content of file p, bytes as they are; empty when it cannot be
// read.
std::string slurp(const std::filesystem::path& p);
// The text of the shipped example deck `name` ("wvlsweep.l98").
std::string example(const std::string& name);
// How often `needle` occurs in `hay`, overlapping occurrences included.
int count(const std::string& hay, const std::string& needle);

}  // namespace t98
