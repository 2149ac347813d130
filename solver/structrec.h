// The normalised structure record of the deck's run: the Structure that
// PUTSIN builds from the case record once per case, with the tables sized
// for the deck's 100 layers. Read by SYSMAT, EIGEQF, SEARCH, allModes,
// searchWindow, FIELDS, FTFELD, FLDINT.
#pragma once

#include "common/complex.h"
#include "solver/structure.h"

struct StructRecord : Structure {
  StructRecord() { resize(kDeckLayers); }
  static constexpr int kDeckLayers = 100;  // the deck's largest stack
  ComplexF KPLS;                   // (KPOL, 0)
  // Case number of the previous case set up: the sub-case count KSUB
  // restarts whenever KASE changes. Kept for the whole run.
  bool caseSet = false;            // a case has been set up
  int lastKase = 0;                // its KASE
};
