// RDNPT: reads the control cards CASE, MODCON, OUTPUT, STRUCT, GAMOUT,
// LOOPX, LOOPZ, LAYER and END of a deck into the case record, then builds
// the layer stack with STRUCT and copies the start values of the X sweep.
//
// A keyword its card does not know, or a value the card cannot take (a
// number outside the scanner's grammar, an index beyond the record's
// tables, a material composition its model gives no index for), sets NERR
// -2 with the card's error text and the keyword; an unknown card sets NERR
// -3. Either ends the read at once, with the fault's place in the error
// pair. Keywords beyond column 72 leave warnings. Before its cards are
// read, a deck must be a text file (openDeck); after them, the stack they
// built must be one of media (checkStack).
//
// The cards are read in the files cardreader.h lists, one per card family.
#include "deck/rdnpt.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/index.h"
#include "common/wholefile.h"
#include "deck/cardreader.h"
#include "deck/caserec.h"
#include "deck/place.h"
#include "deck/report.h"
#include "deck/scan.h"
#include "deck/struct.h"

using namespace cards;

namespace {

// Reads the cards of one file; true at END or end of file, false when a
// fault is pending.
bool readCards(Reader& r) {
  CaseRecord& st = r.st;
  while (readDeckLine(r.deck, r.line)) {
    cleanLine(r.line, true);
    if (!isCardLine(r.line)) continue;
    lateWarn(st, r.deck);
    r.card = cardName(r.line, r.pos);
    bool ok = true;
    if (r.card == "CASE") ok = eachKey(r, "INPUT ERROR:  CASE ", caseKey);
    else if (r.card == "END") return true;
    else if (r.card == "GAMOUT") ok = gamoutCard(r);
    else if (r.card == "LAYER") r.layerCards = true;
    else if (r.card == "LOOPX") ok = loopxCard(r);
    else if (r.card == "LOOPZ") ok = loopzCard(r);
    else if (r.card == "MODCON") ok = eachKey(r, "INPUT ERROR:  MODCON ", modconKey);
    else if (r.card == "OUTPUT") ok = eachKey(r, "INPUT ERROR:  OUTPUT ", outputKey);
    else if (r.card == "STRUCT") ok = eachKey(r, "INPUT ERROR:  STRUCT ", structKey);
    else {
      st.ERR_MOD.NERR = -3;
      st.ERR_MOD.ERRMES = "CARD INPUT ERROR:  " + r.card.trim();
      placeFault(st, r.deck, 1, "unknown card " + r.card.trim(),
                 closest(r.card.trim(), {"CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT", "LOOPX",
                                         "LOOPZ", "LAYER", "END"}));
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

// A control character that no text deck holds (a binary file); TAB, CR,
// form feed and the old end-of-file mark are a text's.
bool binaryByte(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c < ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v' && c != 0x1a;
}

// Opens the deck `name` (role: how the messages name it) for reading once
// it is known to be a text deck: a regular file of at most kMaxDeckBytes
// whose lines are at most kMaxDeckLine long and hold no binary byte. A
// directory, FIFO or device is never opened (its read may never end). The
// file comes back at its start; null with the fault set otherwise: one
// that cannot be opened ends the program with the open report, a binary
// or over-long line is placed on its line.
std::FILE* openDeck(CaseRecord& st, DeckFile& d, const Text72& name, const std::string& role) {
  const std::string file = name.trim();
  std::string why = notReadable(file, kMaxDeckBytes);
  std::FILE* f = why.empty() ? std::fopen(file.c_str(), "r") : nullptr;
  if (why.empty() && !f) why = std::strerror(errno);
  if (!f) {
    fatalFault(st, d, 0, deckOpen(name), "cannot open " + role + " " + file + ": " + why);
    return nullptr;
  }
  d.f = f;
  Text72 line;
  while (readDeckLine(d, line)) {
    std::string what;
    if (d.whole.size() > kMaxDeckLine)
      what = "line longer than " + std::to_string(kMaxDeckLine) + " characters";
    else if (std::any_of(d.whole.begin(), d.whole.end(), binaryByte))
      what = "control character in the line: " + role + " is not a text file";
    if (what.empty()) continue;
    st.ERR_MOD.NERR = -2;
    st.ERR_MOD.ERRMES = "INPUT FILE ERROR: NOT A DECK LINE";
    d.whole.resize(std::min<std::size_t>(d.whole.size(), 72));
    for (char& ch : d.whole)
      if (binaryByte(ch)) ch = '?';
    placeFault(st, d, 0, what);
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  d.line = 0;
  return f;
}

// The stack a deck's read built, layers 1 to LN: a layer that no card
// described between described ones (a numbered card that jumped ahead:
// LAYER9 on a stack of 3), a negative index, or index 0 without loss (with
// loss it is a metal: eps = -kappa**2). False with the fault placed on the
// card that made it (layerPlaces).
bool checkStack(CaseRecord& st) {
  const auto& places = st.layerPlaces;
  const int LN = std::min(st.LAYCOM_MOD.LN, 100);
  auto fault = [&](int L, std::string what, const std::string& key) {
    DeckFile d;
    d.name = places.file[at(L)];
    d.line = places.line[at(L)];
    d.whole = places.card[at(L)];
    std::string upper = d.whole;
    for (char& ch : upper)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const std::size_t k = upper.find(key, 5);
    st.ERR_MOD.NERR = -2;
    st.ERR_MOD.ERRMES = "INPUT ERROR:  LAYER " + key;
    placeFault(st, d, k == std::string::npos ? 1 : static_cast<int>(k) + 1, std::move(what));
    return false;
  };
  for (int L = 1; L <= LN; ++L) {
    if (places.line[at(L)] == 0) {
      int next = L;
      while (next < LN && places.line[at(next)] == 0) ++next;
      if (places.line[at(next)] == 0) continue;
      const std::string gap = next - 1 > L ? "s " + std::to_string(L) + " to " + std::to_string(next - 1)
                                           : " " + std::to_string(L);
      return fault(next,
                   "layer " + std::to_string(next) + " leaves layer" + gap +
                       " described by no card (index 0): the stack before it ends at layer " +
                       std::to_string(L - 1),
                   std::to_string(next));
    }
    const double n = st.QEFFIR_MOD.NREAL[at(L)], loss = st.QEFFIR_MOD.NLOSS[at(L)];
    if (n < 0.0)
      return fault(L, "layer " + std::to_string(L) + " has the negative index NREAL=" + numText(n),
                   "NREAL");
    if (n == 0.0 && loss == 0.0)
      return fault(L, "layer " + std::to_string(L) +
                          " has index 0 and no loss: no medium (a metal needs NLOSS)",
                   "NREAL");
  }
  return true;
}

}  // namespace

void RDNPT(CaseRecord& st, const Text72& deck) {
  deckReset(st);
  Reader r(st);
  r.deck = DeckFile{nullptr, deck.trim()};
  std::FILE* f = openDeck(st, r.deck, deck, "the deck");
  if (!f) return;
  bool ok = readCards(r);
  std::fclose(f);
  if (!ok) return;

  const Text72 scratch("TEMP_LUNII");
  if (st.EDFL_MOD.MYEDITFILE == 1) {
    st.EDFL_MOD.MYEDITFILE = 0;
    r.continuation = true;
    r.deck = DeckFile{nullptr, scratch.trim()};
    std::FILE* c = openDeck(st, r.deck, scratch, "the editor's continuation deck");
    if (!c) return;
    ok = readCards(r);
    std::fclose(c);
    if (!ok) return;
  }

  auto& L = st.LAYCOM_MOD;
  int n = 0;
  bool stacked = false;
  if (r.layerCards) {
    STRUCT(st, st.GRIN_MOD.LSTART, 1, deck);
    n = st.GRIN_MOD.LSTART;
    L.LN = n;
    stacked = true;
    if (st.ERR_MOD.NERR < 0) return;
  }
  if (r.continuation) {
    int c = stacked ? n : r.counter;
    STRUCT(st, c, 1, scratch);
    L.LN = stacked ? std::max(n, c) : c;
    if (st.ERR_MOD.NERR < 0) return;
  }
  if ((r.layerCards || r.continuation) && !checkStack(st)) return;
  for (std::size_t i = 1; i <= 100; ++i) {
    st.INPUT_MOD.INTL[i] = L.TL[i];
    st.INPUT_MOD.INNREAL[i] = st.QEFFIR_MOD.NREAL[i];
    st.INPUT_MOD.INNLOSS[i] = st.QEFFIR_MOD.NLOSS[i];
    st.INPUT_MOD.INPER[i] = L.PER[i];
    st.INPUT_MOD.INPEI[i] = L.PEI[i];
  }
}

std::vector<std::string> cardKeys(const char* card) {
  std::vector<std::string> keys;
  const std::string_view c(card);
  if (cards::caseCardKeys(c, keys) || cards::structCardKeys(c, keys) ||
      cards::gamoutCardKeys(c, keys) || cards::loopCardKeys(c, keys))
    return keys;
  if (c == "LAYER") keys = layerKeys();
  return keys;
}
