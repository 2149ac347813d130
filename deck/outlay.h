// The layer summary OUTLAY: the current values of the swept variables, then
// one line per layer with its loss, real index and thickness. It is written
// at every sweep point into the ".ly" file of the output set, and in a
// short form into the scratch file "L98LAYER.TMP" that the LAYER command
// shows and the index-profile conversion reads back.
#pragma once

#include <cstdio>

#include "deck/caserec.h"

// Writes the summary of layers 1..N (normally LN) to f. With scratch (the
// stream of "L98LAYER.TMP") the sweep values and the closing line of
// asterisks are left out. Layers beyond the 100 of the stack are not
// written; a sweep entry naming a layer outside 1..100 writes nothing.
void OUTLAY(const CaseRecord& st, std::FILE* f, int N, bool scratch);
