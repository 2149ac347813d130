// The control-card reader: one pass over an input deck into the case
// record, then the layer cards through STRUCT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "deck/caserec.h"

// What a deck may be: a file larger than this, or with a line longer than
// this, is no deck (a stream of /dev/zero copied into a file, a binary).
inline constexpr std::uintmax_t kMaxDeckBytes = 16u << 20;
inline constexpr std::size_t kMaxDeckLine = 4096;

// Reads the deck file named deck (and, when the editor left one, the
// continuation deck "TEMP_LUNII"). Faults the front ends report come back
// in NERR/ERRMES with their place in the error pair, warnings in warnings;
// an unopenable deck (no such file, a directory, FIFO or device, larger
// than kMaxDeckBytes), an outdated card and the scanner's faults are
// reported here and end the program. A line longer than kMaxDeckLine or
// holding a binary byte is a located fault (NERR -2).
void RDNPT(CaseRecord& st, const Text72& deck);

// The names the reader accepts, from the tables it dispatches on: the
// keywords of CARD ("CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT",
// "LOOPX", "LOOPZ", and "LAYER" from the layer reader), or for "ILX" and
// "ILZ" the quoted sweep variable names. Empty for any other name.
std::vector<std::string> cardKeys(const char* card);
