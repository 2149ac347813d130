// The reports of the deck faults that end the program: an outdated card, a
// line cut at column 72, a keyword longer than ten characters, a deck that
// cannot be opened. The readers keep them in the error pair (NERR -4,
// fatal); the front end shows them and ends the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

// An ALPERC card of older decks: name is the keyword as written.
std::vector<std::string> outdatedCard(std::string_view name);
// A number in the deck named name that runs past column 71 (kValuLong): the
// sign of a line cut at 72 columns.
std::vector<std::string> lineLong(const Text72& name);
// A keyword longer than ten characters: first is its first ten.
std::vector<std::string> keyLong(std::string_view first);
// A deck (or the editor's continuation deck) that cannot be opened.
std::vector<std::string> deckOpen(const Text72& name);
