// The normalised structure record: the layer data of the case record
// turned into what the solver works on. Written by PUTSIN once per case;
// read by SYSMAT, EIGEQF, SEARCH, FIELDS, FTFELD, FLDINT.
#pragma once

#include <array>

#include "common/complex.h"

struct StructRecord {
  double KS = 0.0;                 // free-space wave number KO = 2*pi/WVL, rad/um
  Complex KCC;                     // complex frequency factor KC = (KCR, KCI)
  Complex KF;                      // normalised frequency (KFR, KFI)
  // KO*TL(L), [0] unused: rounded to single precision as the kernel takes
  // it, or kept in full under EXACT.
  std::array<Complex, 101> TR{};
  ComplexF KPLS;                   // (KPOL, 0)
  int LM = 0;                      // layers used
  int LL = 0;                      // LM - 1: interfaces
  int LK = 0;                      // LM - 2: finite layers
  std::array<Complex, 101> QN{};   // material constant PE(L)*PM: square of the complex index
  std::array<Complex, 101> YN{};   // admittance factor: 1/(PM*KF) TE, 1/(PE(L)*KF) TM
  // Case number of the previous case set up: the sub-case count KSUB
  // restarts whenever KASE changes. Kept for the whole run.
  bool KHAVE = false;              // a case has been set up
  int KLAST = 0;                   // its KASE
};
