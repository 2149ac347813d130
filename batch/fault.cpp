// The located message of a deck fault (see fault.h).
#include "batch/fault.h"

std::string faultText(const ErrRecord& e, std::string_view deck) {
  const std::string mes = e.ERRMES.trim();
  if (e.errLine <= 0) return std::string(deck) + ": " + (e.errWhat.empty() ? mes : e.errWhat) + "\n";
  std::string s = (e.errFile.empty() ? std::string(deck) : e.errFile) + ":" +
                  std::to_string(e.errLine);
  if (e.errCol > 0) s += ":" + std::to_string(e.errCol);
  s += ": " + (e.errWhat.empty() ? mes : e.errWhat);
  if (!e.errHint.empty()) s += "; did you mean " + e.errHint + "?";
  s += "\n" + e.errCard + "\n";
  if (e.errCol > 0) {
    // A TAB before the column stays a TAB, so the caret lines up.
    std::string caret;
    for (int i = 0; i + 1 < e.errCol; ++i)
      caret += static_cast<std::size_t>(i) < e.errCard.size() && e.errCard[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ';
    s += caret + "^\n";
  }
  return s;
}

std::string warningsText(const ErrRecord& e) {
  std::string s;
  for (const std::string& w : e.warnings) s += w + "\n";
  return s;
}
