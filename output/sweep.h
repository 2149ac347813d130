// The evaluation sweep of a deck read into the state: the Z sweep and the
// nested X sweeps, with the structure set-up, mode search, fields,
// confinement factors and file set at every innermost point. Every front
// end runs it: each gives the console side of the case set-up and may watch
// each point and each mode as it is computed.
#pragma once

#include "common/funcref.h"
#include "common/notes.h"
#include "deck/scan.h"
#include "fields/fields.h"
#include "fields/state.h"
#include "output/record.h"

// The points a sweep may have unless the front end allows more: no deck
// of real use comes near it, a mistyped increment does.
inline constexpr long long kMaxSweepPoints = 10'000'000;

// What a front end hands the sweep.
struct SweepHooks {
  // PUTSIN with the front end's console side (the shell asks for a new
  // DTHETA, a batch run refuses); Go goes on, Stop ends the sweep. Required.
  FunctionRef<Outcome(State&)> setcase;
  // After each point, its results-table row written: the results of every
  // mode of the point stand in the state. Optional.
  FunctionRef<void(const State&)> point;
  // After the field of each mode (see FIELDS). Optional. FIELDS runs at a
  // point only when something the deck asks for needs it: the report, the
  // confinement factors, the sampled near and far field or a width column;
  // a point without any of them has no field to watch.
  ModeWatch mode;
  // The recorder the sweep fills itself, watching every mode and point
  // (before the observers above). Optional.
  Recorder* record = nullptr;
  // Threads the sweep may compute on. With more than one, a sweep whose
  // points carry nothing from one to the next (parallelOk) is walked once
  // on a thread of its own, which hands each point's values to that many
  // computing threads; the caller's writes files, console text and
  // recorded results in point order, the same bytes as a serial sweep.
  // setcase is then called on the computing threads.
  int threads = 1;
  // The most points a sweep may have; a deck asking for more is refused
  // before its first point with a fault of its sweep (NERR -1).
  long long maxPoints = kMaxSweepPoints;
};

// The case set-up of a front end that cannot ask (the batch run, the
// library): PUTSIN, its notes shown when it goes on; a far field that needs
// a new DTHETA stops the run with a note saying what to give.
Outcome unattended(State& st);

// Widths a user can trust without asking: a deck that sets no field
// sampling of its own (neither INFX nor DXIN nor FWHPTOL) has it refined
// until both widths change by less than 0.5%. The batch run and the
// library call it after the deck read.
void trustWidths(State& st);

// Whether the sweep may run in parallel: the complete searches (KGSS 4 by
// mode order, 5 in a window) search every point afresh, while KGSS 2 and 3
// carry their lower representative value QZNR and their count KGCZ from
// point to point, and KGSS 1 the roots as guesses; a one-dimensional
// problem (LXYOPT 0: the passes of the effective-index technique clamp the
// mode count at every case and leave the case number alone); no X step
// that adds to a value the case set-up rewrites (PER, PEI, a thickness
// that may pass below zero or comes from the boundary positions); and no
// per-point or per-mode observer that expects the caller's thread.
bool parallelOk(const State& st, const SweepHooks& hooks);

// The points the sweep of the deck read into st will run (for a progress
// display); 0 when a level's range is at fault. The state is left as it
// was but for the sweep's shape (loopShape).
long long sweepPoints(State& st);

// The threads asked for: `threads`, or every core when it is 0 or less.
int sweepThreads(int threads);

// Runs every point of the sweep and closes the file set. Go when the sweep
// ran to its end or a range fault ended it (NERR/ERRMES); Stop when a
// procedure ended it: its notes are left in st.notes and the file set is
// left open for the caller. Progress dots, file-open lines and the notes of
// the points go to the console.
Outcome runSweep(State& st, const SweepHooks& hooks);

// The deck work of Z point ZP: its Z variables, the layer cards applied
// again to the stack (from the deck's lines in memory when given, else
// from the deck file), and the initial guess; a layer fault comes back in
// NERR.
void zPoint(State& st, int ZP, const DeckText* deck = nullptr);
// The sweep shape after a deck read: LOOPN, XLASTLOOP and NLOOPZ.
void loopShape(State& st);
