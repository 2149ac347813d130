// The complete mode search (KGSS 4): every guided mode of the case, found
// by counting the zeros of the transverse field of the lossless
// counterpart of the structure, numbered by its order, and carried to the
// real structure by continuation in its loss or gain.
#pragma once

#include "common/notes.h"

struct SolverRecord;

// The count of guided modes of the lossless counterpart (every imaginary
// part of PE, PM, KF and KC set to 0) whose Re QZ lies above Q, from the
// zeros of the transverse field that decays into the upper cladding: the
// zeros inside the finite layers and the one it has in the lower cladding
// when it overshoots the decaying condition there. Exact for a stack whose
// admittance factors YN are all positive (every TE stack; TM stacks
// without a layer of negative permittivity). CONT, when given, receives
// the continuous phase PI*count + angle of the field at the lowest
// interface, which rises through (m + 3/4)*PI at the mode of order m.
int MODECOUNT(const SolverRecord& st, double Q, double* CONT = nullptr);

// Slots first..last of the root finder's record left without a root:
// Z0 = 0, status KM_NOMODE, no iteration. The complete searches (KGSS 4
// and 5) mark the orders or window places that hold no mode this way.
void EMPTYSLOTS(SolverRecord& st, int first, int last);

// Fills the root finder's record for the slots 1..MN of st: slot M holds
// the mode of order M + MO (status 5..7 with its root, or KM_NOMODE when
// the structure does not guide that order), NGM of the mode set gets the
// number of guided modes. Needs both bounding layers open (KBC1, KBC2 <= 1);
// otherwise every slot is empty and the report says why. The report lines
// go to the main report of st.
Outcome ALLMODES(SolverRecord& st);
