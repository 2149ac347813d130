// The shell's evaluation: the sweep of output/sweep.h with the console
// dialogue of the case set-up, and the program's end where a procedure
// says Stop.
#pragma once

#include "fields/state.h"
#include "output/record.h"
#include "output/sweep.h"

// Runs the whole sweep of the deck read into st: the sweep shape, every
// point, and the file set closed at the end (also after a fault). A range
// fault comes back in NERR/ERRMES. Progress dots and the file-open lines go
// to the console; a Stop shows its notes and ends the program. With a
// recorder, every point and mode is recorded into it as well (for PLOT).
void evaluateDeck(State& st, Recorder* rec = nullptr);

// PUTSIN with its console side: the notes shown, the program ended on a
// fault, and a new DTHETA asked for ("ENTER NEW VALUE FOR DTHETA ...", a
// real number as the first item of the line, asked again until one is
// given) until the far-field angles are within 0..180.
void setCase(State& st);
