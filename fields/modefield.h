// The steps FIELDS takes for one mode, one family to a file: the tangential
// field at the interfaces built from either boundary (interfaces.cpp), the
// field sampled across the stack (sampling.cpp), and that sampling refined
// until the widths settle to FWHPTOL (refine.cpp). Only the field routines
// include this header.
#pragma once

#include "common/complex.h"
#include "common/fmt.h"

struct State;

namespace modefield {

// "(" re "," im ")" with both parts in the same descriptor.
inline ed::Line& cF(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").F(z.real(), w, d).A(",").F(z.imag(), w, d).A(")");
}
inline ed::Line& cE(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").E(z.real(), w, d).A(",").E(z.imag(), w, d).A(")");
}

// A warning for the console (left in the notes) as well as the report.
void warn(State& st, const ed::Line& l);

// ---- interfaces.cpp: F from the upper boundary, G from the lower one ------
//
// The report helpers return at once when no report is written (reportFile
// null): formatting a line costs far more than the field it shows.

// The separator of a mode's section and its heading line.
void modeHeading(State& st, int M);
// WZ and the phases (KOUF > 2), every layer's WX, YX and PH (KOUF > 3).
void waveNumbers(State& st, int L1, int L2);
// F from the upper boundary vector down, G from the lower one up, each
// normalised; KBFG 1.
void solve(State& st, int L1, int L2);
// Wronskian at both ends, reciprocity, and the two solutions side by side.
void checks(State& st, int L1, int L2);
// The transverse power PX = FY*conj(FZ) at every interface.
void power(State& st, int L1, int L2);
// F takes the G values and G the F values.
void exchange(State& st, int L1, int L2);
// The solution kept by the boundary flags (KBCO), and its power.
void choose(State& st, int L1, int L2);
// Interface row: layer, position, FY, FZ and the transverse power.
void row(State& st, int L, double X, Complex fy, Complex fz, Complex px);
// The solution at the boundaries, by which condition it was built, and at
// KOUF > 1 its table with the net power entering the stack.
void interfaces(State& st, int L1, int L2);

// ---- sampling.cpp: the field versus x --------------------------------------

// What a sampling found: the finest step it took, and whether the sample
// table filled (MAXPTS points: later points thinned or dropped).
struct Sampled {
  double finest = 0.0;
  bool full = false;
};

// Samples the current solution from the top of the stack to the bottom,
// point by point with one step matrix per layer, writes every point and
// stores at most MAXPTS of them for the near and far field of mode M.
Sampled sample(State& st, int M);

// ---- refine.cpp: the sampling refined until the widths settle --------------

// Samples mode M until FWHPN and FWHPF move by less than FWHPTOL when the
// step is halved or the window widened, writes that sampling and runs
// FTFELD on it; INFX and DXIN are left as the deck gave them.
void refinedFields(State& st, int M);

}  // namespace modefield
