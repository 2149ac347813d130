// The LOOPX and LOOPZ cards: the entries of the X and Z sweep tables, a
// level and entry at a time, and the swept variables' names (declared in
// cardreader.h).
#include <string>

#include "common/index.h"
#include "deck/cardreader.h"
#include "deck/place.h"
#include "deck/report.h"

namespace cards {

namespace {

// Level number in columns 6 and 7 of a LOOPX or LOOPZ card, -1 when column
// 6 holds no digit.
int cardLevel(const Text72& line) {
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (!digit(line.at(6))) return -1;
  int n = line.at(6) - '0';
  if (digit(line.at(7))) n = 10 * n + (line.at(7) - '0');
  return n;
}

struct Code {
  const char* name;
  int code;
};

const Code kXCodes[] = {{"NO", 0},    {"NONE", 0},  {"OFF", 0},
                        {"TL", 1},    {"NREAL", 2}, {"NLOSS", 3},
                        {"PER", 4},   {"PEI", 5}};
const Code kZCodes[] = {
    {"NO", 0},      {"NONE", 0},    {"OFF", 0},     {"WVL", 1},
    {"GRW", 2},     {"GRW1", 2},    {"QW", 3},      {"NQW", 4},
    {"XPERC1", 5},  {"XPERC2", 6},  {"XPERC3", 7},  {"XPERC4", 8},
    {"GRW2", 9},    {"GRW3", 10},   {"GRW4", 11},   {"NSLC", 12},
    {"NSLC1", 12},  {"NSLC2", 13},  {"BW", 14},     {"NBAR", 15},
    {"NUMQW", 16},  {"NUMQWS", 16}, {"QWS", 16},    {"QZMR", 17},
    {"QZMI", 18},   {"YPERC1", 19}, {"YPERC2", 20}, {"YPERC3", 21},
    {"YPERC4", 22}};

// The variable code of ILX or ILZ: a quoted name from the table, or the
// number itself. False for an unknown name or a number beyond an integer.
template <std::size_t N>
bool varCode(const Reader& r, const Code (&table)[N], int& code) {
  std::string name = quoted(r);
  if (name.empty()) return toInt(r.number, code);
  for (const Code& c : table)
    if (name == c.name) {
      code = c.code;
      return true;
    }
  return false;
}

// Records the card the reader stands on, at column col, as the place of a
// sweep level.
void spot(const Reader& r, SweepSpot& s, int col) {
  s = {r.deck.name, r.deck.line, col, r.deck.whole};
}

const char* const kLoopxKeys[] = {"FINV", "XINC", "LAYCH", "ILX"};
const char* const kLoopzKeys[] = {"FINV", "ZINC", "ILZ"};

}  // namespace

// One LOOPX card. Returns false on an error; `withdrawn` ends the card.
bool loopxCard(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LOOPX ";
  auto& X = st.LOOP_MOD;
  const int level = cardLevel(r.line);
  // A level beyond the tables is named by its number in the message.
  Text<10> cardKey(std::to_string(level));
  if (level != -1) {
    if (level < 1 || level > 100 || X.LCNT[at(level)] >= 100)
      return bad(r, kCard, cardKey);
    r.xLevel = level;
    r.xEntry = ++X.LCNT[at(level)];
    if (r.xEntry == 1) spot(r, X.xAt[at(level)], 1);
  }
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) return true;
    if (value(r) != kValuOk) return bad(r, kCard, r.key);
    if (!listed(kLoopxKeys, r.key)) return bad(r, kCard, r.key);
    // Keywords need an entry opened by this or an earlier LOOPX card.
    if (r.xEntry == 0) return bad(r, kCard, r.key);
    const auto lv = at(r.xLevel);
    const auto k = at(r.xEntry);
    if (is(r.key, "FINV")) {
      X.FINV[lv][k] = r.number;
      if (k == 1) spot(r, X.xAt[lv], valueCol(r.deck.whole, r.deck.col));
    } else if (is(r.key, "XINC")) {
      X.XINC[lv][k] = r.number;
    } else if (is(r.key, "LAYCH")) {
      int j = 0;
      if (!toInt(r.number, j) || j < 1 || j > 100) return bad(r, kCard, r.key);
      X.LAYCH[lv][k] = j;
    } else if (is(r.key, "ILX")) {
      int code = 0;
      if (!varCode(r, kXCodes, code)) return bad(r, kCard, r.key);
      X.ILX[lv][k] = code;
      if (code == 0) {
        --X.LCNT[lv];
        r.xEntry = 0;
        return true;
      }
    } else {
      return bad(r, kCard, r.key);
    }
  }
}

bool loopzCard(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LOOPZ ";
  auto& loopz = st.LOOPZ_MOD;
  const int level = cardLevel(r.line);
  // A level beyond the tables is named by its number in the message.
  Text<10> cardKey(std::to_string(level));
  if (level != -1) {
    if (level < 1 || level > 20 || loopz.LZCNT[at(level)] >= 20)
      return bad(r, kCard, cardKey);
    st.NLOOP_MOD.NLOOPZ = level;
    r.zEntry = ++loopz.LZCNT[at(level)];
    if (r.zEntry == 1) spot(r, loopz.zAt[at(level)], 1);
  }
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) return true;
    if (value(r) != kValuOk) return bad(r, kCard, r.key);
    if (!listed(kLoopzKeys, r.key)) return bad(r, kCard, r.key);
    if (r.zEntry == 0) return bad(r, kCard, r.key);
    const auto lv = at(st.NLOOP_MOD.NLOOPZ);
    const auto k = at(r.zEntry);
    if (is(r.key, "FINV")) {
      loopz.ZFINV[lv][k] = r.number;
      if (k == 1) spot(r, loopz.zAt[lv], valueCol(r.deck.whole, r.deck.col));
    } else if (is(r.key, "ZINC")) {
      loopz.ZINC[lv][k] = r.number;
    } else if (is(r.key, "ILZ")) {
      if (quoted(r) == "ALPERC1")
        return fatalFault(st, r.deck, valueCol(r.deck.whole, r.deck.col), outdatedCard("ALPERC1"),
                          "the ALPERC1 sweep of older decks is no longer read: sweep XPERC1");
      int code = 0;
      if (!varCode(r, kZCodes, code)) return bad(r, kCard, r.key);
      loopz.ILZ[lv][k] = code;
      if (code == 3) st.GAMSEL_MOD.AUTOQW = 0;
      if (code == 0) {
        --loopz.LZCNT[lv];
        r.zEntry = 0;
        return true;
      }
    } else {
      return bad(r, kCard, r.key);
    }
  }
}

bool loopCardKeys(std::string_view card, std::vector<std::string>& keys) {
  if (card == "LOOPX") addNames(keys, kLoopxKeys);
  else if (card == "LOOPZ") addNames(keys, kLoopzKeys);
  else if (card == "ILX") addNames(keys, kXCodes);
  else if (card == "ILZ") addNames(keys, kZCodes);
  else return false;
  return true;
}

}  // namespace cards
