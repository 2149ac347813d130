// The steps FIELDS takes for one mode, one family to a file: the tangential
// field at the interfaces built from either boundary (interfaces.cpp), the
// field sampled across the stack (sampling.cpp), and that sampling refined
// until the widths settle to FWHPTOL (refine.cpp). Only the field routines
// include this header.
#pragma once

#include <cstdio>

#include "common/complex.h"
#include "common/fmt.h"
#include "common/notes.h"
#include "deck/caserec.h"
#include "fields/fields.h"
#include "fields/ftfeld.h"
#include "solver/matsys.h"
#include "solver/structure.h"

namespace modefield {

// "(" re "," im ")" with both parts in the same descriptor.
inline ed::Line& cF(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").F(z.real(), w, d).A(",").F(z.imag(), w, d).A(")");
}
inline ed::Line& cE(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").E(z.real(), w, d).A(",").E(z.imag(), w, d).A(")");
}

// One FIELDS call: its inputs, where it writes, and what its FTFELD runs
// carry from one to the next (the widths and the far-field integrals).
struct Run {
  const Structure& S;
  const BdyconRecord& B;
  const FieldSettings& F;
  const MatsysRecord& T;  // the kernel's results at the current mode's QZ, level 5
  FieldSinks out;         // null streams: nothing written
  Notes& notes;           // the warnings for the console
  double FWHPN = 0.0, FWHPF = 0.0;
  FtfeldIntegrals ints;
  FtfeldWork work;        // FTFELD's scratch, shared by the call's runs
};

// A warning for the console (left in the notes) as well as the report.
void warn(Run& r, const ed::Line& l);

// ---- interfaces.cpp: F from the upper boundary, G from the lower one ------
//
// The report helpers return at once when no report is written (out.OT
// null): formatting a line costs far more than the field it shows.

// The separator of a mode's section and its heading line.
void modeHeading(const Run& r, const ModeFields& f, int KM);
// WZ and the phases (KOUF > 2), every layer's WX, YX and PH (KOUF > 3).
void waveNumbers(const Run& r);
// F from the upper boundary vector down, G from the lower one up, each
// normalised; KBFG 1.
void solve(const Run& r, ModeFields& f);
// Wronskian at both ends, reciprocity, and the two solutions side by side.
void checks(const Run& r, const ModeFields& f);
// The transverse power PX = FY*conj(FZ) at every interface.
void power(const Run& r, ModeFields& f);
// F takes the G values and G the F values.
void exchange(const Run& r, ModeFields& f);
// The solution kept by the boundary flags (KBCO), and its power.
void choose(const Run& r, ModeFields& f);
// Interface row: layer, position, FY, FZ and the transverse power.
void row(std::FILE* OT, int L, double X, Complex fy, Complex fz, Complex px);
// The solution at the boundaries, by which condition it was built, and at
// KOUF > 1 its table with the net power entering the stack.
void interfaces(const Run& r, const ModeFields& f);

// ---- sampling.cpp: the field versus x --------------------------------------

// What a sampling found: the finest step it took, and whether the sample
// table filled (MAXPTS points: later points thinned or dropped).
struct Sampled {
  double finest = 0.0;
  bool full = false;
};

// Samples the kept solution of f from the top of the stack to the bottom,
// INFX decay lengths into open bounding layers, at the step DXIN (0: the
// automatic steps), point by point with one step matrix per layer; writes
// every point (unless quiet) and stores at most MAXPTS of them in s.
Sampled sample(Run& r, const ModeFields& f, int INFX, double DXIN, bool quiet, Samples& s);

// FTFELD on the samples s of f: the widths carried in r, the report lines,
// blocks and notes unless quiet.
FtfeldResult measure(Run& r, const Samples& s, bool quiet);

// ---- refine.cpp: the sampling refined until the widths settle --------------

// Samples f until FWHPN and FWHPF move by less than FWHPTOL when the step
// is halved or the window widened, writes that sampling and runs FTFELD
// on it; the sampling and its near and far field go to f.
void refinedFields(Run& r, ModeFields& f);

}  // namespace modefield
