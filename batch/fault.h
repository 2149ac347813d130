// The message of a deck fault for a terminal, located as a compiler
// locates one: "deck.l98:5:8: what; did you mean HINT?", the card line and
// a caret under the column.
#pragma once

#include <string>
#include <string_view>

#include "deck/caserec.h"

// The message of the fault in e, every line ended by '\n'. With a line
// number (errLine > 0): "FILE:LINE:COL: WHAT" (":COL" only when errCol >
// 0; ERRMES where errWhat is empty; "; did you mean HINT?" when there is a
// hint), then the card line and, when errCol > 0, a caret under that
// column. Without one: "DECK: ERRMES" (deck is the name the user gave).
std::string faultText(const ErrRecord& e, std::string_view deck);

// The warnings of the last deck read, one line each.
std::string warningsText(const ErrRecord& e);
