// The located message of a deck fault (see fault.h).
#include "batch/fault.h"

std::string DECKFAULT(const ErrRecord& e, std::string_view deck) {
  const std::string mes = e.ERRMES.trim();
  if (e.ERRLINE <= 0) return std::string(deck) + ": " + mes + "\n";
  std::string s = (e.ERRFILE.empty() ? std::string(deck) : e.ERRFILE) + ":" +
                  std::to_string(e.ERRLINE);
  if (e.ERRCOL > 0) s += ":" + std::to_string(e.ERRCOL);
  s += ": " + (e.ERRWHAT.empty() ? mes : e.ERRWHAT);
  if (!e.ERRHINT.empty()) s += "; did you mean " + e.ERRHINT + "?";
  s += "\n" + e.ERRCARD + "\n";
  if (e.ERRCOL > 0) {
    // A TAB before the column stays a TAB, so the caret lines up.
    std::string caret;
    for (int i = 0; i + 1 < e.ERRCOL; ++i)
      caret += static_cast<std::size_t>(i) < e.ERRCARD.size() && e.ERRCARD[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ';
    s += caret + "^\n";
  }
  return s;
}

std::string DECKWARNINGS(const ErrRecord& e) {
  std::string s;
  for (const std::string& w : e.WARNINGS) s += w + "\n";
  return s;
}
