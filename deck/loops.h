// The sweep variables: point counts, point setting and the automatic
// initial guess. The driver that runs the points (LOOPZSUB, LOOPX) lives
// with the shell, which owns the evaluation.
#pragma once

#include "deck/caserec.h"

// Number of points of a Z level from its first entry (final value, code,
// increment); a final value on the wrong side of the start sets NERR -1.
int NUMZLP(CaseRecord& st, double ZFINV, int ILZ, double ZINC);
// The same for an X level; LAYCH names the layer of the first entry.
int NUMLOO(CaseRecord& st, double FINV, int ILX, int LAYCH, double XINC);
// The place of a pending range fault (NERR -1) of the Z (z) or X sweep at
// that level: the card that gave the level's final value, or that opened
// it; nothing when the deck reader recorded none.
void sweepPlace(CaseRecord& st, bool z, int level);
// Sets every variable of the Z level (1..20) for point P.
void ZINCR(CaseRecord& st, int P, int level);
// Sets every variable of the X level for point P; the last layer of the
// stack is made semi-infinite (TL(LN) := 0) first. Levels beyond the
// tables hold no entries.
void XINCR(CaseRecord& st, int P, int level);
// QZMR and QZM(1) estimated from the layer stack.
void GUESS(CaseRecord& st);
