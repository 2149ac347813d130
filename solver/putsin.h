// PUTSIN, the start of every case: checks the problem dimensions, turns the
// layer data of the case record into the normalised structure record
// STRUCT_MOD, clamps the mode set and the boundary indices, resets the
// kernel (SYSMAT level 0) and the per-case results, writes the banner and
// the structure summary to the main report, and holds the number of
// far-field angles to the arrays' capacity.
#pragma once

#include "common/notes.h"

struct SolverRecord;

// Reads and writes the case record of st; writes STRUCT_MOD and resets the
// kernel record. The report lines go to the main report of st while it is
// wanted and open. A dimension fault, a wavelength that is not positive or
// a zero admittance denominator leaves its messages in st.notes and gives
// Stop. With the far field wanted, a number of far-field angles outside
// 0..180 leaves its message there and gives Ask: the caller asks the user
// for a new DTHETA and calls ffLimit until it gives Go.
Outcome PUTSIN(SolverRecord& st);

// The case number's second part, KSUB: counts the cases since KASE last
// changed (PUTSIN steps it at every case). The one value PUTSIN carries
// from one point of a sweep to the next; a worker of the parallel sweep
// steps it at the points it leaves to others.
void caseCount(SolverRecord& st);

// NTHETA, the far-field angles on each side of the axis, from THETAX and
// DTHETA: Go when within 0..180, otherwise Ask with the message in st.notes.
Outcome ffLimit(SolverRecord& st);
