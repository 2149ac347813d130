// The mode search: initial guesses, the root finder, and the report of
// the modes found.
#pragma once

#include "common/notes.h"

struct SolverRecord;

// Finds the QZ of the MN modes of the current case of st into MODSET_MOD
// and writes the results section of the main report of st. A case the
// search cannot handle (non-eigen conditions in a two-dimensional pass, a
// single doubly closed boundary, a failed first root of a two-dimensional
// slice) leaves its messages in st.notes and gives Stop.
Outcome SEARCH(SolverRecord& st);
