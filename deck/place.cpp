// Located deck faults and warnings (see place.h).
#include "deck/place.h"

#include <algorithm>
#include <cstdio>

// Sets only the place fields and the texts, overwriting whatever an earlier fault left there, so
// the last call before the caller returns decides where the fault is shown.
void placeFault(CaseRecord& st, const DeckFile& d, int col, std::string what, std::string hint) {
  auto& err = st.ERR_MOD;
  err.errFile = d.name;
  err.errLine = d.line;
  err.errCol = col;
  err.errCard = d.whole;
  err.errWhat = std::move(what);
  err.errHint = std::move(hint);
}

bool fatalFault(CaseRecord& st, const DeckFile& d, int col, std::vector<std::string> report,
                std::string what) {
  auto& err = st.ERR_MOD;
  err.NERR = -4;
  err.ERRMES = "";
  // The headline is the first non-empty report line with its first character dropped; when every
  // line is empty, ERRMES stays empty.
  for (const std::string& l : report)
    if (!l.empty()) {
      err.ERRMES = std::string_view(l).substr(1);
      break;
    }
  err.fatal = std::move(report);
  // No hint is passed, so errHint is cleared to empty.
  placeFault(st, d, col, std::move(what));
  return false;
}

void deckWarn(CaseRecord& st, const DeckFile& d, int col, std::string_view text) {
  std::string w = d.name + ":" + std::to_string(d.line) + ":" + std::to_string(col) +
                  ": warning: " + std::string(text);
  auto& W = st.ERR_MOD.warnings;
  // Duplicates are matched on the whole text, so the same message at another column or line is
  // kept as a separate warning; the first copy keeps its position.
  if (std::find(W.begin(), W.end(), w) == W.end()) W.push_back(std::move(w));
}

void lateWarn(CaseRecord& st, const DeckFile& d) {
  for (const auto& [col, name] : lateKeys(d.whole))
    deckWarn(st, d, col, name + "= beyond column 72 is ignored");
}

namespace {

// Edit distance with swaps of neighbours (optimal string alignment).
std::size_t distance(std::string_view a, std::string_view b) {
  // D[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 cost one edit per character.
  std::vector<std::vector<std::size_t>> D(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) D[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) D[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      D[i][j] = std::min({D[i - 1][j] + 1, D[i][j - 1] + 1, D[i - 1][j - 1] + cost});
      // A swap of neighbours costs one: for "CAES" against "CASE", at i=j=4 the swapped pair gives
      // D[2][2]+1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        D[i][j] = std::min(D[i][j], D[i - 2][j - 2] + 1);
    }
  return D[a.size()][b.size()];
}

}  // namespace

std::string closest(std::string_view word, const std::vector<std::string>& names) {
  // Only a distance up to reach can win, because bestDistance starts at reach+1: "LOPX" (4
  // characters) against "LOOPX" is 1 and is suggested, but a distance of 2 is not.
  const std::size_t reach = word.size() <= 4 ? 1 : 2;
  std::string best;
  std::size_t bestDistance = reach + 1;
  for (const std::string& name : names) {
    const std::size_t d = distance(word, name);
    if (d == 0) return "";
    // Strict less-than keeps the earliest name of NAMES on a tie.
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  }
  return best;
}

bool strayWord(CaseRecord& st, const DeckFile& d, const Text72& line, int from, int to,
               std::string_view card) {
  const int col = strayCol(line, from, to);
  if (col == 0) return false;
  // A stray word at the column of a late keyword is left to lateWarn's warning rather than
  // faulted.
  for (const auto& late : lateKeys(d.whole))
    if (late.first == col) return false;
  int end = col;
  while (end <= 72 && line.at(end) != ' ' && line.at(end) != ',') ++end;
  const std::string word(line.sub(col, end - 1));
  // GAMOUT's faults have always been named after its LAYOUT list.
  const std::string name = card == "GAMOUT" ? "LAYOUT" : std::string(card);
  st.ERR_MOD.NERR = -2;
  st.ERR_MOD.ERRMES = "INPUT ERROR:  " + name + " " + Text<10>(word).str();
  placeFault(st, d, col,
             "word " + word + " on " + std::string(card) + " card is no keyword: give it as NAME=value");
  return true;
}

std::string numText(double v) {
  char buf[32];
  // "%g" keeps six significant digits: 0.1234567 becomes "0.123457" and 1e-7 becomes "1e-07".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void matFault(CaseRecord& st, const DeckFile& d, int col, MatStatus s, std::string_view where,
              int code, double x, double y, double wvl) {
  // Dividing by ten writes the system as the deck does: code 31 becomes "3.1".
  const std::string system = numText(code / 10.0), w(where);
  st.ERR_MOD.NERR = -2;
  st.ERR_MOD.ERRMES = std::string(matText(s)) + "  " + w + ": MATSYS=" + system +
                      " X=" + numText(x) + " Y=" + numText(y) + " WVL=" + numText(wvl);
  const std::string material = "material system " + system + " (" + matName(code) + ")";
  std::string what;
  // CompRange adds the model's valid range and ChiRange names the gap; any other status gets the
  // general text with the model's own message.
  switch (s) {
    case MatStatus::NoSystem: what = w + ": there is no material system " + system; break;
    case MatStatus::CompRange:
      what = w + ": XPERC=" + numText(x) + " YPERC=" + numText(y) + " lie outside the range of " +
             material + ", " + matRange(code);
      break;
    case MatStatus::ChiRange:
      what = w + ": " + material + " with XPERC=" + numText(x) + " YPERC=" + numText(y) +
             " gives no index at WVL=" + numText(wvl) +
             " um: the photon energy lies at or past its gap (" + matText(s) + ")";
      break;
    default:
      what = w + ": " + material + " with XPERC=" + numText(x) + " YPERC=" + numText(y) +
             " gives no index at WVL=" + numText(wvl) + " um (" + matText(s) + ")";
  }
  placeFault(st, d, col, std::move(what));
}
