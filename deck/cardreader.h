// The reader of a deck's control cards, shared by RDNPT's files: the state
// of one read, the steps every keyword takes (its name, its value, its
// fault), the keyword tables, and the readers of each card family:
//   casecards.cpp   CASE, MODCON, OUTPUT
//   structcard.cpp  STRUCT
//   gamoutcard.cpp  GAMOUT
//   loopcards.cpp   LOOPX, LOOPZ
//   rdnpt.cpp       RDNPT itself: the files, the cards, the layer stack
// Only these files include it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/text.h"
#include "deck/caserec.h"
#include "deck/scan.h"

namespace cards {

// The state of one RDNPT call.
struct Reader {
  explicit Reader(CaseRecord& s) : st(s) {}
  CaseRecord& st;
  DeckFile deck;  // the file being read, at the current line
  Text72 line, card;
  Text<10> key, text;
  double number = 0.0;  // keeps the previous value when a text is given
  int pos = 0;
  int QCNT = 1;         // entry of QZM that QZMR and QZMI update
  int SL = 0;           // layer index of TLY, which no card can use
  int nKM = 0, nLCUTOF = 0, nXCUTOF = 0;
  double YB1R = 0, YB2R = 0, ZB1R = 0, ZB2R = 0;  // held real parts
  bool hasYB1R = false, hasYB2R = false, hasZB1R = false, hasZB2R = false;
  int xLevel = 0, xEntry = 0;  // entry the last LOOPX card opened
  int zEntry = 0;              // entry the last LOOPZ card opened
  bool layerCards = false;
  bool continuation = false;
  int counter = 0;  // layer counter for the continuation deck
};

inline bool is(const Text<10>& key, std::string_view name) { return key == name; }

// A card value for an integer field: truncated toward zero; false when it
// does not fit an integer.
bool toInt(double v, int& out);

// The value of the current keyword; a number cut at column 72 is a fault
// that ends the program (NERR -4, which bad() keeps).
int value(Reader& r);

// The next keyword of the card, with its column; false, with the fault
// that ends the program, for a keyword longer than ten characters, and
// with a keyword fault for a word before it that is no keyword.
bool nextKey(Reader& r);

// The quoted text of the current value, or empty when a number was given.
std::string quoted(const Reader& r);

// Sets the keyword error of the card and returns false, so that callers
// can write `return bad(...)`; why, when given, says what the value of a
// known keyword must be.
bool bad(Reader& r, std::string_view cardText, const Text<10>& key, std::string_view why = {});

// A keyword and the field of the case record it sets.
struct IntKey {
  const char* name;
  int& (*field)(CaseRecord& st);
};
struct RealKey {
  const char* name;
  double& (*field)(CaseRecord& st);
};
#define KEYFIELD(member) [](CaseRecord& st) -> auto& { return st.member; }
// The same, noting in the flag `given` that the deck set the field.
#define KEYFIELD_GIVEN(member, given) \
  [](CaseRecord& st) -> auto& { st.given = 1; return st.member; }

bool intKey(const IntKey* keys, std::size_t n, Reader& r, bool& ok);
bool realKey(const RealKey* keys, std::size_t n, Reader& r);

// Whether KEY is one of NAMES.
template <std::size_t N>
bool listed(const char* const (&names)[N], const Text<10>& key) {
  for (const char* name : names)
    if (is(key, name)) return true;
  return false;
}

// Keywords of a card read by FNAME/VALU, handed to `act` one by one.
template <typename Act>
bool eachKey(Reader& r, std::string_view cardText, Act act) {
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) return true;
    if (value(r) != kValuOk) return bad(r, cardText, r.key);
    if (!act(r)) return false;
  }
}

// The names of a keyword table, appended to KEYS for cardKeys.
template <typename Table>
void addNames(std::vector<std::string>& keys, const Table& table) {
  for (const auto& entry : table) {
    if constexpr (std::is_pointer_v<std::decay_t<decltype(entry)>>) keys.emplace_back(entry);
    else keys.emplace_back(entry.name);
  }
}

// The keywords of one card, for eachKey; each sets the fault and returns
// false when the keyword or its value cannot be taken.
bool caseKey(Reader& r);
bool modconKey(Reader& r);
bool outputKey(Reader& r);
bool structKey(Reader& r);

// Cards that read their own keywords.
bool gamoutCard(Reader& r);
bool loopxCard(Reader& r);
bool loopzCard(Reader& r);

// The names a card family accepts (cardKeys), appended to KEYS; false for a
// card of another family.
bool caseCardKeys(std::string_view card, std::vector<std::string>& keys);
bool structCardKeys(std::string_view card, std::vector<std::string>& keys);
bool gamoutCardKeys(std::string_view card, std::vector<std::string>& keys);
bool loopCardKeys(std::string_view card, std::vector<std::string>& keys);

}  // namespace cards
