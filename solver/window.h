// searchWindow, the mode search of KGSS 5: every zero of the eigen-condition
// inside a rectangle of the complex QZ plane, counted by the argument
// principle, separated into cells of one zero each and refined by CZEROM.
// Meant for leaky and strongly lossy modes, which no phase-integral guess
// reaches reliably.
#pragma once

#include <cstdio>
#include <vector>

#include "common/notes.h"
#include "deck/caserec.h"
#include "solver/allmodes.h"
#include "solver/matsys.h"
#include "solver/structure.h"

// What the window search found: written by searchWindow, read by SEARCH,
// which puts the roots into the root finder's slots 1..MN.
struct WindowResult {
  int zeros = -1;  // zeros counted in the window; -1 refused or not counted
  std::vector<OrderRoot>
      roots;    // the kept roots by decreasing Re QZ (order: 0 the first), at most MN
  Notes notes;  // the refusal or failure, for the console
};

// The window is the closed rectangle QZRMIN <= Re QZ <= QZRMAX,
// QZIMIN <= Im QZ <= QZIMAX of the case K. The eigen-condition is the
// residual of S that EIGEQF selects by KBD1, KBD2 of B, on the sheet the
// branch vectors VPB1, VPB2 choose for the open bounding layers.
//
// Each root carries CZEROM's status KM (5..7 converged; 4 not converged,
// or converged outside its cell) and iterations IT. When the window holds
// more than MN zeros, the MN of largest Re QZ are kept and a report line
// says so; zeros is the full count.
//
// A window that is empty or inverted, that holds the branch point QZ = QN
// of an open bounding layer (KBC <= 1) on its edge or inside, or that the
// branch cut of such a layer crosses, is refused; so is a window whose
// zeros cannot be counted (a zero on or next to the edge keeps the phase
// from being resolved). A refused window leaves a note and a report line,
// no root and zeros = -1: the run goes on with the next case or sweep
// point, and the results show no mode.
//
// Report lines, and CZEROM's trace by KOUZ of K, go to OT when it is not
// null; nothing is formatted without it. work: the SYSMAT workspace the
// caller lends (it keeps the last evaluation), else the call's own. Takes
// any number of layers.
WindowResult searchWindow(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                          std::FILE* OT, MatsysRecord* work = nullptr);

// Every zero of the eigen-condition in the rectangle r0 <= Re N <= r1,
// i0 <= Im N <= i1 of the effective index N (QZ = N**2, r0 > 0), on the
// sheet the branch vectors VPB1, VPB2 of B choose: the search of every
// kind of mode (everymode.h) calls it on the parts of the plane where that
// sheet is the physical one, and makes sure no branch cut crosses them.
// Counted and refined as the window's, with CZEROM's notes; M is set up
// for S and B. The branch points of the claddings that lie on the edges
// (in N) are walked toward in steps that shrink geometrically. The zeros
// are sought first by Newton's method from the walk's own samples, and the
// region is split only when that does not give as many as the count.
// Without a count (a zero on the edge, an overflow), no root and the
// reason.
struct RegionZeros {
  bool counted = false;
  std::vector<OrderRoot> roots;  // QZ of every zero, by decreasing Re N; KM as the window's
  Notes notes;
  const char* why = "";  // why the count failed, near the point `near` of the N plane
  Complex near;
  long evaluations = 0;  // of the eigen-condition
};
RegionZeros zerosOfRegion(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                          double r0, double r1, double i0, double i1, MatsysRecord& M,
                          const std::vector<Complex>& branch);
