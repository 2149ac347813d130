// A stack and the options of a solve written as a deck, so that the
// library's solve is the evaluation of a deck by the program's own reader
// and sweep: the layer cards go through the same material models, the case
// through the same set-up, search and field work as any deck.
#pragma once

#include <string>

#include "luntar98/luntar98.h"

namespace api {

// The deck text: CASE (complete mode search KGSS 4, M0 -1, the fields and
// their sampling tolerance), MODCON, STRUCT WVL, GAMOUT, OUTPUT with every
// file off, one LAYER card per layer (continued on numbered LAYERnn cards
// when its keywords pass column 71) and END. Numbers are written with at
// most 15 significant digits, the most a deck number holds; the deck is
// meant to be read exactly (KASETS_MOD.exact 1). Throws std::invalid_argument for a
// number the deck cannot hold (not finite, exponent beyond two digits), no
// layers or more than 100.
std::string stackDeck(const luntar98::Stack& stack, const luntar98::Options& options);

// A deck number for v: the shortest decimal that reads back as v when it
// has at most 15 significant digits, else v to 15 digits; exponent as
// E[-]d[d].
std::string deckNum(double v);

}  // namespace api
