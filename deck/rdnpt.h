// The control-card reader: one pass over an input deck into the case
// record, then the layer cards through STRUCT.
#pragma once

#include "common/text.h"

// Reads the deck DECK (and, when the editor left one, the continuation
// deck "TEMP_LUNII"). Faults the shell reports come back in NERR/ERRMES;
// an unopenable deck, an outdated card and the scanner's faults are
// reported here and end the program.
void RDNPT(const Text72& DECK);
