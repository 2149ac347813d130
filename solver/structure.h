// The structure the kernels solve: the layer stack normalised to the free-
// space wave number, as a value of any number of layers. PUTSIN builds it
// from the case record for the deck's run (the state's STRUCT_MOD is one);
// the library builds it directly from its stack. The kernels (SYSMAT,
// EIGEQF, the complete search) take it as a const input, together with the
// boundary conditions of the MODCON card (BdyconRecord).
//
//   KO    = 2 pi / WVL                       free-space wave number, rad/um
//   PE(L) = NREAL**2 - k**2 + i 2 NREAL k,    k = NLOSS(L)/KO
//   QN(L) = PE(L) PM                         square of the complex index
//   YN(L) = 1/(PM KF) (TE),  1/(PE(L) KF) (TM)
//   TR(L) = KO TL(L)                         phase thickness at unit index
//
// Per-layer tables are 1-based (element 0 unused) and hold at least LM+1
// entries.
#pragma once

#include <cstddef>
#include <vector>

#include "common/complex.h"

struct Structure {
  double WVL = 0.0;               // free-space wavelength, um
  double KS = 0.0;                // free-space wave number KO = 2*pi/WVL, rad/um
  Complex KCC{1.0, 0.0};          // complex frequency factor KC = (KCR, KCI)
  Complex KF{1.0, 0.0};           // normalised frequency (KFR, KFI)
  Complex PM{1.0, 0.0};           // relative permeability of the layers (PMR, PMI)
  int KPOL = 1;                   // polarisation: 1 TE, 2 TM
  int LM = 0;                     // layers used
  int LL = 0;                     // LM - 1: interfaces
  int LK = 0;                     // LM - 2: finite layers
  std::vector<double> TL;         // thickness per layer, um (outer layers: see PUTSIN)
  std::vector<double> XL;         // position of the boundary below each layer, um
  std::vector<Complex> PE;        // complex permittivity per layer (PER, PEI)
  // KO*TL(L): rounded to single precision as the deck's kernel takes it, or
  // kept in full under EXACT and in the library.
  std::vector<Complex> TR;
  std::vector<Complex> QN;        // material constant PE(L)*PM: square of the complex index
  std::vector<Complex> YN;        // admittance factor: 1/(PM*KF) TE, 1/(PE(L)*KF) TM

  // Every per-layer table sized for n layers (n + 1 entries), zero.
  void resize(int n);
};

// Whether S has loss or gain anywhere: an imaginary part in PE of a layer,
// in PM, KF or KC.
bool lossy(const Structure& S);

// Whether QZ is a bound mode's of the lossless S (above the QN of both
// bounding layers L1 and L2 + 1): such a mode has a real QZ, and no loss.
bool boundWithoutLoss(const Structure& S, int L1, int L2, Complex QZ);
