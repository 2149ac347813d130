// The steps every keyword of a control card takes (declared in
// cardreader.h): its name and column, its value, and the fault that names
// its place.
#include "deck/cardreader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "deck/place.h"
#include "deck/rdnpt.h"
#include "deck/report.h"

namespace cards {

namespace {

// The place and description of a keyword fault: a sweep level beyond the
// tables (named by its number), a keyword the card does not list (with
// the nearest listed name, or the card that lists it), or a value the card
// cannot take (with the nearest sweep variable name for ILX and ILZ).
void locate(Reader& r, const Text<10>& key, std::string_view why) {
  const std::string card = r.card.trim(), name = key.trim();
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
    placeFault(r.st, r.deck, 6, "sweep level " + name + " of " + card + " card is outside the tables");
    return;
  }
  const std::vector<std::string> keys = cardKeys(card.c_str());
  if (std::find(keys.begin(), keys.end(), name) == keys.end()) {
    std::string what = "unknown keyword " + name + " on " + card + " card";
    for (const char* other : {"CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT", "LAYER"}) {
      const std::vector<std::string> there = cardKeys(other);
      if (std::find(there.begin(), there.end(), name) != there.end()) {
        what += " (it belongs on " + std::string(other) + ")";
        break;
      }
    }
    placeFault(r.st, r.deck, r.deck.col, what, closest(name, keys));
    return;
  }
  std::string hint;
  if (name == "ILX" || name == "ILZ") hint = closest(quoted(r), cardKeys(name.c_str()));
  std::string what = "value of " + name + " on " + card + " card cannot be used";
  if (!why.empty()) what += ": " + std::string(why);
  placeFault(r.st, r.deck, valueCol(r.deck.whole, r.deck.col), what, hint);
}

}  // namespace

bool toInt(double v, int& out) {
  if (!(std::fabs(v) < 2147483648.0)) return false;
  out = static_cast<int>(v);
  return true;
}

int value(Reader& r) {
  const int v = VALU(r.line, r.pos, r.number, r.text, r.st.KASETS_MOD.exact == 1);
  if (v == kValuLong)
    fatalFault(r.st, r.deck, valueCol(r.deck.whole, r.deck.col), lineLong(r.st.FILESM_MOD.TFILE),
               "the value of " + r.key.trim() + " runs into column 72: the line was cut there");
  return v;
}

bool nextKey(Reader& r) {
  const int from = r.pos;
  if (!FNAME(r.line, r.pos, r.key))
    return fatalFault(r.st, r.deck, r.pos, keyLong(r.key.view()),
                      "keyword " + r.key.str() + "... is longer than 10 characters");
  r.deck.col = r.pos > 71 ? 0 : keyCol(r.line, r.pos, r.key);
  return !strayWord(r.st, r.deck, r.line, from, r.pos > 71 ? r.pos : r.deck.col, r.card.trim());
}

std::string quoted(const Reader& r) {
  if (r.text.blank() || r.text == "^") return "";
  return r.text.trim();
}

bool bad(Reader& r, std::string_view cardText, const Text<10>& key, std::string_view why) {
  if (r.st.ERR_MOD.NERR == -4) return false;  // the value's fault stands
  r.st.ERR_MOD.NERR = -2;
  r.st.ERR_MOD.ERRMES = std::string(cardText) + key.str();
  locate(r, key, why);
  return false;
}

bool intKey(const IntKey* keys, std::size_t n, Reader& r, bool& ok) {
  for (std::size_t i = 0; i < n; ++i)
    if (is(r.key, keys[i].name)) {
      ok = toInt(r.number, keys[i].field(r.st));
      return true;
    }
  return false;
}

bool realKey(const RealKey* keys, std::size_t n, Reader& r) {
  for (std::size_t i = 0; i < n; ++i)
    if (is(r.key, keys[i].name)) {
      keys[i].field(r.st) = r.number;
      return true;
    }
  return false;
}

}  // namespace cards
