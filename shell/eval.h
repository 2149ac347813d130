// The evaluation driver: the Z sweep and the nested X sweeps, running the
// structure set-up, mode search and reports at every innermost point.
#pragma once

// Runs every point of the sweep (LZ is the Z level, always 1) and closes
// the output files; a range fault comes back in NERR/ERRMES.
void LOOPZSUB(int& LZ);
// The deck work of Z point ZP: its Z variables, the layer cards read again
// into the stack, and the initial guess; a layer fault comes back in NERR.
void ZPOINT(int ZP);
// The X sweep of level LX inside Z point ZP, and every level inside it.
void LOOPX(int ZP, int& LX);
// The sweep shape after a deck read: LOOPN, XLASTLOOP and NLOOPZ.
void LOOPSHAPE();
