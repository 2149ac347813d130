// The derivatives of a mode from its eigen-condition, without a further
// solve. The residual F(QZ; WVL, TL(L), PE(L)) of EIGEQF is analytic in
// every argument; on a root F = 0, so along any change of a parameter p
//   dQZ/dp = -(dF/dp) / (dF/dQZ),
// and along the wavelength, with QZ(WVL) = QZ + q1 t + q2 t**2 (t = WVL
// change), the t and t**2 terms of F vanish in turn:
//   q1 = -F_1 / F_QZ   (F_1: the t term with q1 = q2 = 0),
//   q2 = -F_2 / F_QZ   (F_2: the t**2 term with q1 set, q2 = 0).
// F is evaluated on Taylor series in t (common/taylor.h): the layer
// phases a = KO TL KC shrink as 1/WVL, each PE follows its material's
// dispersion. The derivatives in every layer's thickness and permittivity
// come from one pass down the stack and one up (the products above and
// below each layer), so all of them cost about two evaluations of F.
#pragma once

#include <vector>

#include "common/complex.h"
#include "deck/caserec.h"
#include "solver/structure.h"

// How a layer's permittivity moves with the wavelength: dPE/dWVL and
// d2PE/dWVL2 (1/um, 1/um**2).
struct PermittivityPath {
  Complex d1, d2;
};

// The path of PE = (n + i kappa)**2, kappa = NLOSS WVL / (2 pi), as PUTSIN
// forms PE, for an index n with slopes dn, d2n in the wavelength and a
// fixed NLOSS (1/um).
PermittivityPath permittivityPath(double n, double dn, double d2n, double NLOSS, double WVL);

struct ModeSlopes {
  // false where the derivatives do not exist: dF/dQZ is zero or not finite
  // (a double root; a bounding layer's branch point, a mode at cut-off).
  bool ok = false;
  Complex dWVL, d2WVL;         // dQZ/dWVL, d2QZ/dWVL2 along the mode
  std::vector<Complex> dTL;    // dQZ/dTL(L), 1-based; 0 for the bounding layers and outside
  std::vector<Complex> dPE;    // dQZ/dPE(L), 1-based; 0 outside L1 .. L2+1
};

// The slopes of the root QZ of S under B (the sheet of the mode: see
// everymode.h's physicalSheet), with the layers' permittivity paths in the
// wavelength (1-based, LM+1 entries; zero for a layer without dispersion).
ModeSlopes modeSlopes(const Structure& S, const BdyconRecord& B, Complex QZ,
                      const std::vector<PermittivityPath>& paths);

// The group index and the dispersion of a mode from QZ and its wavelength
// slopes, with n = sqrt(QZ) (the root's own branch: neff):
//   n' = QZ' / (2 n),  n'' = (QZ''/2 - n'**2) / n,
//   n_g = n - WVL n',
//   beta2 = WVL**3 n'' / (2 pi c**2)     (ps**2/km),
//   D = -WVL n'' / c                     (ps/(nm km)).
struct GroupDelay {
  Complex ng, beta2, D;
};
GroupDelay groupDelay(Complex neff, Complex dQZ, Complex d2QZ, double WVL);
