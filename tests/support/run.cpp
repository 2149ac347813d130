// End-to-end test support (see run.h).
#include "support/run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace t98 {

// A final piece with no '\n' still becomes a line, and empty lines between line ends are kept:
// "a\n\nb" gives "a", "", "b". Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> v;
  std::string cur;
  for (char ch : text) {
    if (ch == '\n') {
      v.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  if (!cur.empty()) v.push_back(cur);
  return v;
}

std::vector<std::string> RunResult::lines() const { return splitLines(out); }

// root holds console.in and console.out, apart from the program's working folder root/work. A
// failed mkdtemp throws instead of running in an unknown place.
Sandbox::Sandbox() {
  std::string tmpl = (fs::temp_directory_path() / "l98XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root = tmpl;
  dir = root / "work";
  fs::create_directory(dir);
}

// Owner permissions are added back to dir first, so remove_all can still delete it if a test took
// them away. Errors are swallowed because a destructor must not throw.
Sandbox::~Sandbox() {
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

void Sandbox::write(const std::string& name, const std::string& content) const {
  std::ofstream f(dir / name, std::ios::binary);
  f << content;
}

std::string Sandbox::read(const std::string& name) const {
  std::ifstream f(dir / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Sandbox::exists(const std::string& name) const {
  return fs::exists(dir / name);
}

std::vector<std::string> Sandbox::readLines(const std::string& name) const {
  return splitLines(read(name));
}

// The file is written as two header lines, a line of 62 dashes, ON or OFF, the deck, the prefix,
// MANUAL and NONE, one per line.
void Sandbox::manualConfig(const std::string& deck, const std::string& prefix,
                           bool cricket) const {
  write("luntar98.cfg",
        "LUNTAR98 Configuration FILE: (Infile, Outfile, Auto/Man, CMD)\n"
        "This file is auto-generated. Modifications may be overwritten.\n" +
            std::string(62, '-') + "\n" + (cricket ? "ON" : "OFF") + "\n" +
            deck + "\n" + prefix + "\nMANUAL\nNONE\n");
}

// The inner block closes the input file, so its content is on disk before the shell reads it.
// Standard error joins standard output in console.out. status stays -1 unless the shell exited
// normally.
RunResult Sandbox::run(const std::string& input, int seconds) const {
  {
    std::ofstream f(root / "console.in", std::ios::binary);
    f << input;
  }
  std::string cmd = "cd '" + dir.string() + "' && timeout " +
                    std::to_string(seconds) + " '" + L98_BIN + "' < '" +
                    (root / "console.in").string() + "' > '" +
                    (root / "console.out").string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  RunResult r;
  if (WIFEXITED(rc)) r.status = WEXITSTATUS(rc);
  std::ifstream f(root / "console.out", std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  r.out = s.str();
  return r;
}

// If the file cannot be opened, rdbuf() gives a null buffer. Streaming it only sets failbit, so
// the result is empty.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

namespace {

// A word for sh: in single quotes, a quote written as '\''.
std::string quoted(const std::string& w) {
  // Each quote closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  std::string q = "'";
  for (char ch : w) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

}  // namespace

// Like run, but every argument and path is quoted, and standard error goes to its own file,
// console.err.
RunResult Sandbox::runArgs(const std::vector<std::string>& args, const std::string& input,
                           int seconds) const {
  {
    std::ofstream f(root / "console.in", std::ios::binary);
    f << input;
  }
  std::string cmd = "cd " + quoted(dir.string()) + " && timeout " + std::to_string(seconds) +
                    " " + quoted(L98_BIN);
  for (const std::string& a : args) cmd += " " + quoted(a);
  cmd += " < " + quoted((root / "console.in").string()) + " > " +
         quoted((root / "console.out").string()) + " 2> " + quoted((root / "console.err").string());
  const int rc = std::system(cmd.c_str());
  RunResult r;
  if (WIFEXITED(rc)) r.status = WEXITSTATUS(rc);
  r.out = slurp(root / "console.out");
  r.err = slurp(root / "console.err");
  return r;
}

std::string example(const std::string& name) {
  return slurp(fs::path(L98_SOURCE_DIR) / "examples" / name);
}

// Restarting the search at p + 1 counts overlapping matches: "aa" in "aaa" gives 2. An empty
// needle matches at every position, so it gives hay.size() + 1.
int count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace t98
