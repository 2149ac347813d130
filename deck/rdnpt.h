// The control-card reader: one pass over an input deck into the case
// record, then the layer cards through STRUCT.
#pragma once

#include <string>
#include <vector>

#include "common/text.h"
#include "deck/caserec.h"

// Reads the deck file named deck (and, when the editor left one, the
// continuation deck "TEMP_LUNII"). Faults the front ends report come back
// in NERR/ERRMES with their place in the error pair, warnings in warnings;
// an unopenable deck, an outdated card and the scanner's faults are
// reported here and end the program.
void RDNPT(CaseRecord& st, const Text72& deck);

// The names the reader accepts, from the tables it dispatches on: the
// keywords of CARD ("CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT",
// "LOOPX", "LOOPZ", and "LAYER" from the layer reader), or for "ILX" and
// "ILZ" the quoted sweep variable names. Empty for any other name.
std::vector<std::string> cardKeys(const char* card);
