// The evaluation driver: the Z sweep and the nested X sweeps, running the
// structure set-up, mode search and reports at every innermost point.
#pragma once

#include "fields/state.h"

// Runs the whole sweep of the deck read into st: the sweep shape, every
// point, and the file set closed at the end (also after a fault). A range
// fault comes back in NERR/ERRMES. Progress dots and the file-open lines go
// to the console.
void EVALUATE(State& st);

// PUTSIN with its console side: the notes shown, the program ended on a
// fault, and a new DTHETA asked for ("ENTER NEW VALUE FOR DTHETA ...", a
// real number as the first item of the line, asked again until one is
// given) until the far-field angles are within 0..180.
void SETCASE(State& st);

// Runs every point of the sweep (LZ is the Z level, always 1) and closes
// the output files; a range fault comes back in NERR/ERRMES.
void LOOPZSUB(State& st, int& LZ);
// The deck work of Z point ZP: its Z variables, the layer cards read again
// into the stack, and the initial guess; a layer fault comes back in NERR.
void ZPOINT(State& st, int ZP);
// The X sweep of level LX inside Z point ZP, and every level inside it.
void LOOPX(State& st, int ZP, int& LX);
// The sweep shape after a deck read: LOOPN, XLASTLOOP and NLOOPZ.
void LOOPSHAPE(State& st);
