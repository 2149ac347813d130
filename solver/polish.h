// The last digits of a root: Newton's method on the eigen-condition with
// its analytic derivative, after a root finder has found the root to its
// own tolerance. The residual and its derivative come from the layer
// matrices and their derivatives carried down the stack together.
#pragma once

#include <vector>

#include "common/complex.h"
#include "deck/caserec.h"
#include "solver/structure.h"

// The residual EIGEQF selects by KBD1, KBD2 (unscaled: SM(K1, K2)) at QZ
// and its derivative dSM/dQZ, on the sheet the branch vectors VPB1, VPB2
// choose for the open bounding layers.
struct EigenSlope {
  Complex F;   // SM(K1, K2)
  Complex dF;  // its derivative in QZ (infinite at an open layer's branch point QZ = QN)
};
EigenSlope eigenSlope(const Structure& S, const BdyconRecord& B, Complex QZ);

// The same residual and derivative, with each film's factors that do not
// change with QZ taken once: for the many evaluations of a walk of the
// argument principle. S and B must outlive it.
struct EigenCondition {
  // A film's a = TR KC and the constants of its matrix CL and of dCL/dQZ:
  // i YN, i a/YN, a**2/2, -i YN a/2, i a**3/(2 YN).
  struct Film {
    Complex QN, a, iYN, iaZN, a2h, iYNah, ia3ZNh;
  };
  EigenCondition(const Structure& S, const BdyconRecord& B);
  EigenSlope operator()(Complex QZ) const;

  const Structure& S;
  const BdyconRecord& B;
  std::vector<Film> films;  // L1 + 1 .. L2
};

// The wave number W = +-sqrt(qx) of an open bounding layer on the side of
// its branch vector vpb (Re W Re vpb + Im W Im vpb >= 0), as the kernel
// takes it.
Complex branchRoot(Complex qx, Complex vpb);

// The root near QZ polished by Newton's method to the roundings of QZ
// (1e-13 relative or better); QZ itself when the iteration does not settle
// within a few steps, leaves the sheet QZ lies on, or moves farther than
// `reach` relative (another root; a caller that starts from a prediction
// of known error allows it more). Near an open bounding layer's branch point
// the iteration runs in that layer's transverse wave number W (QZ = QN - W**2),
// in which the eigen-condition stays analytic, so that modes near cut-off
// converge as fast as any other.
Complex polishRoot(const Structure& S, const BdyconRecord& B, Complex QZ, double reach = 1.0E-6);
