// The complex root finder CZEROM: Muller's method with deflation, finding
// up to ten zeros of a complex function of QZ (the eigen-condition in the
// program, manufactured functions in the tests), one per initial guess.
#pragma once

#include <array>
#include <cstdio>

#include "common/complex.h"
#include "common/funcref.h"
#include "common/notes.h"

// Root-finder record. The inputs (NN, EPSZ, EPSF, II, KTUO, Z0, KR) are
// filled by SEARCH before each call; CZEROM writes back NN, EPSZ, EPSF and
// its results (Z0, KR, IT, NT); SEARCH reads the results, the results table
// (WRITE) reads IT(1). The working values below the results are CZEROM's
// own: rebuilt for every root, kept between calls for the trace.
//
// Status KR of a root, on entry (start code) and on return:
//   0       entry: search, starting from (1,0) instead of Z0
//   1       entry: search, starting points spread by 0.5/(|Z0|+0.5) around Z0
//   2..7    entry: search, that spread times 0.1**KR
//   4       return: not converged (iteration limit, or the interpolation
//           points or the quadratic's slope degenerate), Z0 the last iterate
//   5       return: converged, deflated function small, |F/D|**2 < EPSF**2
//   6       return: converged, function small, |F|**2 < EPSF**2
//   7       return: converged, step small (chordal, see CZEROM)
//   <0, >7  entry and return: not searched; Z0 and KR kept, IT = 0
// A search that lands on a root found earlier returns that root's status.
struct CzecomRecord {
  int NN = 0;                    // roots wanted; >10 becomes 10, <=0 nothing is done
  double EPSZ = 0.0;             // tolerance on the position (chordal), raised to >= 1E-12
  double EPSF = 0.0;             // tolerance on |F|, raised to >= 1E-12
  int II = 0;                    // iteration limit per root
  int KTUO = 0;                  // trace level: >=1 title, >=3 header and root lines, >=4 all
  std::array<Complex, 11> Z0{};  // guesses on entry, roots (or last iterates) on return, [0] unused
  std::array<int, 11> KR{};      // start code on entry, status on return, [0] unused
  std::array<int, 11> IT{};      // iterations used per root, [0] unused
  int NT = 0;                    // root being worked on; on return the number of roots worked on
  int KANT = 0;                  // consecutive roots that ended without converging
  int IY = 0;                    // Y-slice index named by the 2-D warning; nothing sets it

  Complex ZA, ZB, ZC;            // interpolation points, from worst (ZA) to best (ZC)
  Complex FA, FB, FC;            // deflated function values at ZA, ZB, ZC
  double FQA = 0.0, FQB = 0.0, FQC = 0.0;  // their squared moduli
  Complex ZZ;                    // current point
  Complex FCZ;                   // function value at ZZ
  Complex FZ;                    // deflated value at ZZ; (-0,-0) when not formed
  double FQZ = 0.0;              // |FCZ|**2
  double FQR = 0.0;              // |FZ|**2; -0 when not formed
  Complex DZ;                    // last step (or offset of the last starting point)
  Complex CG{-0.6, 0.8};         // direction of the first starting point of the next root
  Complex lastValue;             // last function value, reused when no function is given
};

// The function whose zeros are sought: value at QZ for root number NR
// (1..NN), which lets the eigen-condition pull toward the mode sought. A
// plain function, or a callable (a lambda holding the state it evaluates)
// that outlives the call of CZEROM; a default-made one is no function.
using RootFunction = FunctionRef<Complex(Complex QZ, int NR)>;

// Seeks the roots 1..NN of F from the guesses in R and leaves the roots,
// statuses and iteration counts there. The program passes EIGEQF on the
// state being searched (SEARCH). Nothing is written to the console and the
// program is never ended here: the caller shows the notes and decides.
//
// The trace (KTUO levels) goes to OT when it is not null and the problem
// is one-dimensional. In a two-dimensional problem (twoD) a root that
// fails to converge gets a warning, left in notes for the console and
// written to OT; when the first root fails there is nothing to go on with
// and the result is Stop. A missing function leaves a fault line in notes
// at each evaluation and reuses the last function value.
Outcome CZEROM(CzecomRecord& R, RootFunction F, std::FILE* OT, bool twoD, Notes& notes);
