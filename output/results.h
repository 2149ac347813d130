// The results table (".db" file of the set): LABELS writes its header when
// a file set is opened, WRITE one row per loop point. Columns: the swept
// parameters of the levels not already fixed by the file name (by SPLTFL),
// then the quantities chosen by the column switches of OUTFLAG_MOD. Every
// label and value is followed by a TAB; reals are ES13.6, integers 4X I4 5X.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fields/state.h"
#include "luntar98/types.h"

// The marker line "*" when CRICKET is 1, then the header line. Nothing when
// f is null.
void LABELS(const State& st, std::FILE* f, int SPLTFL);

// One row in the column order of the header: swept values as they stand,
// Re PHM(1), RA(MM, k) and MYCPXRAT(k) of the listed layers (MM the last
// mode FLDINT handled), QZMR, QZMI, WZ and QZS of the kernel's last call,
// FWHPN, FWHPF, KM(1), IT(1). Nothing when f is null.
void WRITE(const State& st, std::FILE* f, int SPLTFL);

// A swept value of the current point with the label of its table column
// without the padding ("WVL", "XPERC(1)", "TL(3)"): the result record's
// (luntar98/types.h).
using luntar98::Swept;

// Every swept value of the current point in table order, all levels
// (whatever SPLTFL puts into the file names).
std::vector<Swept> sweptValues(const State& st);
