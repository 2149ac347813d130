// The reports of the deck faults that end the program: an outdated card, a
// line cut at column 72, a keyword longer than ten characters, a deck that
// cannot be opened. The readers keep them in the error pair (NERR -4,
// FATAL); the front end shows them and ends the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

// An ALPERC card of older decks: NAME is the keyword as written.
std::vector<std::string> OUTDATED(std::string_view NAME);
// A number of the deck NAME that runs past column 71 (VALU_LONG): the
// sign of a line cut at 72 columns.
std::vector<std::string> LINELONG(const Text72& NAME);
// A keyword longer than ten characters: FIRST is its first ten.
std::vector<std::string> KEYLONG(std::string_view FIRST);
// A deck (or the editor's continuation deck) that cannot be opened.
std::vector<std::string> DECKOPEN(const Text72& NAME);
