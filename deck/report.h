// Fatal reports of the deck readers: both end the program through HITKEY.
#pragma once

#include <string_view>

#include "common/text.h"

// An ALPERC card of older decks: NAME is the keyword as written.
[[noreturn]] void OUTDATED(std::string_view NAME);
// A number of the deck NAME that runs past column 71 (VALU_LONG): the
// sign of a line cut at 72 columns.
[[noreturn]] void LINELONG(const Text72& NAME);
// A deck (or the editor's continuation deck) that cannot be opened.
[[noreturn]] void DECKOPEN(const Text72& NAME);
