// PLOT (see plot.h).
#include "shell/plot.h"

#include <string>

#include "common/console.h"
#include "report/report.h"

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
  for (char& c : arg) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (!arg.empty() && arg != "SVG") {
    con::put(" Usage: PLOT [SVG]");
    return;
  }
  std::string failed;
  for (const std::string& name : writeReport({last.deck, last.prefix}, last.page,
                                             arg == "SVG", failed))
    con::put(" Created OUTPUT file:   " + name);
  if (!failed.empty()) con::put(" Cannot write " + failed + ".");
}
