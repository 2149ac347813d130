// PLOT (see plot.h).
#include "shell/plot.h"

#include <string>
#include <vector>

#include "common/console.h"
#include "common/staging.h"
#include "report/report.h"

// Turns the last EVAL's recorded points into the report: it refuses when no EVAL has run, when
// that EVAL gave no point, or when the argument is neither empty nor SVG, then stages the files
// and commits them only if writing none failed.
void plotCommand(Session& st) {
  const LastEval& last = st.lastEval;
  if (!last.done) {
    con::put(" Nothing to plot yet: EVAL first.");
    return;
  }
  if (last.page.points().empty()) {
    con::put(" The last EVAL gave no point to plot.");
    return;
  }
  std::string arg = st.SHELL_MOD.CMD2.trim();
  // Upper case, so "svg" and "Svg" also select the figure files.
  for (char& c : arg) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (!arg.empty() && arg != "SVG") {
    con::put(" Usage: PLOT [SVG]");
    return;
  }
  std::string failed;
  Staging set;
  const std::vector<std::string> names =
      writeReport(set, {last.deck, last.prefix}, last.page, arg == "SVG", failed);
  // The page and its figures appear together, or none of them.
  if (failed.empty() && set.commit()) {
    for (const std::string& name : names) con::put(" Created OUTPUT file:   " + name);
    return;
  }
  // A staging error takes precedence; otherwise the message names the file that writeReport failed
  // to write.
  con::put(" " + (set.error().empty() ? failed + ": cannot write the file" : set.error()) + ".");
}
