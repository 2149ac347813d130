// The eigen-condition EIGEQF: the boundary-matching residual of the layer
// kernel whose zeros in the complex QZ plane are the modes of the stack,
// optionally normalised and weighted toward the mode number sought.
#pragma once

#include <cstdio>

#include "common/complex.h"
#include "deck/caserec.h"
#include "solver/matsys.h"
#include "solver/structure.h"

struct SolverRecord;

// Values of the last evaluation, kept between calls (the trace shows them).
// Written by EIGEQF only; read by its trace and by tests.
struct EigeqfRecord {
  Complex QZ;           // trial point
  Complex KC;           // complex frequency factor passed to the kernel
  double MM = 0.0;      // mode index sought, NR + MO
  double PHMM = 0.0;    // phase integral Re(PHR)/pi, units of pi
  int K1 = 0, K2 = 0;   // KBD1, KBD2 limited to 1..2
  double WF = 0.0;      // weight applied to the residual (1 when none)
  double FLMM = 0.0;    // MM rounded to single precision
  double AA = 0.0;      // distance of PHMM outside [FLMM, FLMM+1]
};

// The residual SM(K1, K2) at QZ for mode NR (1..MN): raw for KEIF = 1,
// scaled to a mean square residual of 1 for KEIF = 2, and in addition
// multiplied by 1 + WFMP*AA**2 for KEIF >= 3. Leaves the level-4 kernel
// results of QZ in MATSYS_MOD.
// The case settings read are KEIF, WFMP, MO and KOUE of K. Its trace
// (KOUE >= 4) goes to OT when OT is not null.
Complex EIGEQF(const Structure& S, const BdyconRecord& B, const KasetsRecord& K, MatsysRecord& M,
               EigeqfRecord& E, Complex QZ, int NR, std::FILE* OT);

// The same on the state of the deck's run; its trace goes to the main
// report of st, and in a Y pass (LXYOPT > 0) it leaves a note for the
// console instead.
Complex EIGEQF(SolverRecord& st, Complex QZ, int NR);
