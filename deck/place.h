// Located deck faults and warnings: the error pair's place fields filled
// from the line a card reader stands on, the located warning lines, and the
// closest name a card accepts for a mistyped one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "deck/caserec.h"
#include "deck/scan.h"
#include "materials/neffsub.h"

// Fills the place of a pending fault (NERR and ERRMES stay the caller's):
// the file and line of d, the column col (0 unknown), the line as written,
// a plain description and a suggestion (empty for none).
void placeFault(CaseRecord& st, const DeckFile& d, int col, std::string what,
                std::string hint = {});

// A fault that ends the program: NERR -4 with report (see report.h) in
// fatal, its headline in ERRMES, and the place of d at column col with the
// description what. Returns false, for `return fatalFault(...)`.
bool fatalFault(CaseRecord& st, const DeckFile& d, int col, std::vector<std::string> report,
                std::string what);

// Adds the warning "<file>:<line>:<col>: warning: <text>" for the line of d
// unless it is there already: both deck readers may meet the same line.
void deckWarn(CaseRecord& st, const DeckFile& d, int col, std::string_view text);

// A warning for every keyword of d's line that lies beyond column 72.
void lateWarn(CaseRecord& st, const DeckFile& d);

// The name of NAMES nearest to WORD in edit distance (one insertion,
// deletion, substitution or swap of neighbours counts one), when it is
// near enough to be a slip: at most 1 edit for a word of up to 4
// characters, 2 for a longer one. Empty when none is, or WORD is listed.
std::string closest(std::string_view word, const std::vector<std::string>& names);

// A word without "=" between columns from and to of d's line (cleaned into
// line) on a card named card (strayCol), unless it is a keyword whose "="
// lies beyond column 72 (lateKeys: a warning, not a fault). True with NERR
// -2, the card's error text and the word, as for an unknown keyword, and
// its place; false when there is none.
bool strayWord(CaseRecord& st, const DeckFile& d, const Text72& line, int from, int to,
               std::string_view card);

// A number as the messages write it: at most six significant digits.
std::string numText(double v);

// The fault of a material model that gave no index (status s) for WHERE
// ("LAYER 3", "STRUCT BALPERC"): NERR -2, ERRMES with the model's own text
// and the system (code / 10, as the deck writes it), compositions and
// wavelength, and the place of d at column col.
void matFault(CaseRecord& st, const DeckFile& d, int col, MatStatus s, std::string_view where,
              int code, double x, double y, double wvl);
