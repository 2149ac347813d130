// everyMode: every mode of a stack with two open claddings, of any kind.
// Guided modes decay into both claddings; a leaky mode's effective index
// lies below a cladding's index, and it radiates into that cladding. The
// guided modes of a stack whose admittance factors are positive come from
// the complete search's count (allModes); those of a TM stack with a layer
// of negative permittivity (a metal) and every leaky mode whose modal loss
// lies below a bound come from the argument principle, on the physical
// sheet of each part of the effective-index plane (window.h,
// zerosOfRegion). The derivation of the regions is in ARCHITECTURE.md.
#pragma once

#include <string>
#include <vector>

#include "common/complex.h"
#include "common/notes.h"
#include "deck/caserec.h"
#include "solver/allmodes.h"
#include "solver/structure.h"

// Which claddings a mode radiates into: a leaky mode has the bit of each
// cladding whose index lies above Re n_eff.
enum Leaks : int { kGuided = 0, kLeaksTop = 1, kLeaksBottom = 2, kLeaksBoth = 3 };

// One mode of everyMode: its root, CZEROM's (or the count's) status KM and
// iterations, its order and kind.
struct KindedMode {
  Complex QZ;
  int KM = 4;
  int IT = 0;
  // The number of zeros of its field: the count's order for the guided
  // modes of a stack of positive admittance factors, else the zeros of the
  // field's real part (its phase taken out) in the finite layers.
  int order = 0;
  int leaks = kGuided;
};

// What everyMode found. Written by everyMode; read by SEARCH (KGSS 4 with
// LEAKY) and the library's solve.
struct EveryModeResult {
  // False when the search could not answer: `why` says why.
  bool answered = false;
  std::string why;
  int guided = 0;  // guided modes, all in `modes`
  int leaky = 0;   // leaky modes within the loss bound, all in `modes`
  // The guided modes by order (by decreasing Re QZ where the count does
  // not hold), then the leaky ones by decreasing Re n_eff.
  std::vector<KindedMode> modes;
  Notes notes;                // the root finder's
  long long evaluations = 0;  // of the eigen-condition
};

// Every guided mode of S with the boundary conditions B (both open), and,
// for alphaMax > 0, every leaky mode whose modal power loss 2 KO Im n_eff
// is at most alphaMax (1/cm). The root finder's settings of K (EPS1, EPS2,
// IL); every root is polished. Takes any number of layers.
EveryModeResult everyMode(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                          double alphaMax);

// The zeros of the real part of the mode QZ's field (FY: EY in TE, HY in
// TM), its phase at its largest taken out, in the finite layers of S, on
// the sheet B chooses.
int fieldOrder(const Structure& S, const BdyconRecord& B, Complex QZ);

// The kind of the mode QZ of S (see Leaks): the claddings L1 and L2 + 1
// whose index lies above Re n_eff.
int leaksOf(const Structure& S, const BdyconRecord& B, Complex QZ);

// The branch vectors of the physical sheet for the mode QZ of S: the
// outgoing wave (Re W >= 0) in a cladding it leaks into, the decaying one
// (Im W >= 0) in the others; B with those.
BdyconRecord physicalSheet(const Structure& S, const BdyconRecord& B, int leaks);
