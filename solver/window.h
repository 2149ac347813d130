// searchWindow, the mode search of KGSS 5: every zero of the eigen-condition
// inside a rectangle of the complex QZ plane, counted by the argument
// principle, separated into cells of one zero each and refined by CZEROM.
// Meant for leaky and strongly lossy modes, which no phase-integral guess
// reaches reliably.
#pragma once

#include "common/notes.h"

struct SolverRecord;

// The window is the closed rectangle QZRMIN <= Re QZ <= QZRMAX,
// QZIMIN <= Im QZ <= QZIMAX of the case (KASETS_MOD); PUTSIN must have set
// up the structure. The eigen-condition is the residual EIGEQF selects by
// KBD1, KBD2, on the sheet the branch vectors VPB1, VPB2 choose for the
// open bounding layers.
//
// Results, for the results step of SEARCH: CZECOM_MOD.Z0, KR, IT of the
// slots 1..MN and NT = NN = MN. The roots go to the first slots by
// decreasing Re QZ, each with CZEROM's status (5..7 converged; 4 not
// converged, or converged outside its cell); the slots after them get
// Z0 = 0, KR = kNoMode, IT = 0. MODSET_MOD.guidedModes is the number of zeros in
// the window; when it holds more than MN, the MN of largest Re QZ are kept
// and a report line says so.
//
// A window that is empty or inverted, that holds the branch point QZ = QN
// of an open bounding layer (KBC <= 1) on its edge or inside, or that the
// branch cut of such a layer crosses, is refused; so is a window whose
// zeros cannot be counted (a zero on or next to the edge keeps the phase
// from being resolved). A refused window leaves a message in st.notes and
// in the report, every slot empty (kNoMode) and guidedModes = -1, and the result
// is Go: the run goes on with the next case or sweep point, and the
// results show no mode. The result is always Go.
//
// Report lines go to the main report of st when it is open; nothing is
// traced to the console. CZEROM's trace follows KOUZ as in SEARCH.
Outcome searchWindow(SolverRecord& st);
