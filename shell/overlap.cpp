// The OVERLAP command and the automatic overlap run: the list of
// comparison files, the report name derived from the reference, and the
// call of the overlap tool.
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/file.h"
#include "common/fmt.h"
#include "common/index.h"
#include "common/lines.h"
#include "shell/cfgfile.h"
#include "shell/commands.h"
#include "shell/session.h"
#include "tools/olap.h"

namespace {

void usage() {
  con::blank();
  con::put("Usage: OVERLAP <reference-filename>.nf");
  con::blank();
}

// The report name: the reference with its ".nf" (at the end of the name)
// replaced by ".ovp"; false when the name does not end in ".nf".
bool reportName(const Text72& ref, Text72& out) {
  for (int p = 1; p <= 70; ++p)
    if (ref.sub(p, p + 3) == ".nf ") {
      out = std::string(ref.view().substr(0, static_cast<std::size_t>(p - 1))) + ".ovp";
      return true;
    }
  return false;
}

// The first word of a text: from its first non-blank character up to a
// blank or comma (console answers) or any character up to "!" (file lines).
std::string firstWord(const std::string& s, bool fileLine) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::size_t j = i;
  auto ends = [&](char ch) {
    return fileLine ? static_cast<unsigned char>(ch) <= '!' : (ch == ' ' || ch == ',');
  };
  while (j < s.size() && !ends(s[j])) ++j;
  return s.substr(i, j - i);
}

void compute(Session& st, int n) {
  ShellRecord& shell = st.SHELL_MOD;
  con::put("Computing Overlap Integral for: " + shell.OREFFILE.trim());
  con::put(" Output filename: " + shell.OOFILE.trim());
  OLAP(shell.OREFFILE, shell.OOFILE, n, shell.OCMPFILES);
}

}  // namespace

void overlapCommand(Session& st) {
  ShellRecord& shell = st.SHELL_MOD;
  if (shell.CMD2.blank()) {
    usage();
    return;
  }
  shell.TEMPFILE = shell.CMD2;
  // A reference that does not end in ".nf" names no report: usage instead.
  if (!reportName(shell.TEMPFILE, shell.OOFILE)) {
    usage();
    return;
  }
  con::blank();
  con::prompt("Comparison Files: 20 max, (!) to cancel, (.) to signify end of list");
  int n = 0;
  while (n < 20) {
    con::prompt("\n File" + ed::I(n + 1, 2) + ":  ");
    std::string word;
    while (word.empty()) word = firstWord(con::get(), false);
    if (word == "!") return;
    if (word == ".") break;
    shell.OCMPFILES[at(++n)] = word;
  }
  shell.OREFFILE = shell.CMD2;
  compute(st, n);
}

bool autoOverlap(Session& st) {
  ShellRecord& shell = st.SHELL_MOD;
  File f(kCfgName, "r");
  std::string line;
  // Lines are cut at 72 columns; the CR of a CR LF line stays, as only the
  // first word counts and it ends at the CR anyway.
  auto next = [&]() { return readLine(f.get(), line, {72, false}); };
  const bool ok = f && skipCfgSettings(f.get()) && next();
  const std::string ref = ok ? firstWord(line, true) : "";
  if (ref.empty()) {
    con::put(kCfgReadErr);
    return false;
  }
  int n = 0;
  while (n < 20 && next()) {
    const std::string word = firstWord(line, true);
    if (word.empty()) continue;
    if (word == ".") break;
    shell.OCMPFILES[at(++n)] = word;
  }
  f.close();
  shell.OREFFILE = ref;
  if (!reportName(shell.OREFFILE, shell.OOFILE)) {
    usage();
    return true;
  }
  compute(st, n);
  return true;
}
