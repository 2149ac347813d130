// The complete mode search (KGSS 4): every guided mode of the case, found
// by counting the zeros of the transverse field of the lossless
// counterpart of the structure, numbered by its order, and carried to the
// real structure by continuation in its loss or gain.
#pragma once

#include <cstdio>
#include <vector>

#include "common/complex.h"
#include "common/notes.h"
#include "deck/caserec.h"
#include "solver/eigeqf.h"
#include "solver/matsys.h"
#include "solver/structure.h"

struct SolverRecord;

// The guided range of a structure and whether the complete search can
// count in it: written by planAllModes, read by allModes and the report of allModes.
struct AllModesPlan {
  bool open = false;     // both bounding layers open and a finite layer between them
  bool sturm = false;    // every admittance factor positive: the count is exact
  bool lossy = false;    // an imaginary part in PE, PM, KF or KC: continuation needed
  double lo = 0.0;       // largest Re QN of the claddings: guided modes lie above
  double hi = 0.0;       // largest Re QN of the stack: guided modes lie below
  int guided = 0;        // number of guided modes (when open and sturm)
};

// One order of the complete search: its root, status KM (5..7 converged,
// 4 not, kNoMode when the structure does not guide that order) and the
// root finder's iterations.
struct OrderRoot {
  int order = 0;   // mode order, 0 fundamental
  Complex QZ;      // root, the square of the complex effective index
  int KM = kNoMode;
  int IT = 0;
};

// The orders first, first+1, ... of the complete search, as many as
// `count` (every guided order from `first` when count < 0), and the root
// finder's notes.
struct AllModesResult {
  AllModesPlan plan;
  std::vector<OrderRoot> roots;
  Notes notes;
  long long evaluations = 0;  // of the eigen-condition
};

// The plan of the complete search of S with the boundary conditions B.
AllModesPlan planAllModes(const Structure& S, const BdyconRecord& B);

// The complete search of S with the boundary conditions B and the root
// finder's settings of K (EPS1, EPS2, IL, KOUZ; EIGEQF's KEIF, WFMP, MO,
// KOUE): the roots of the orders first.. (see AllModesResult), numbered
// as slots 1, 2, ... for the eigen-condition. The root finder's and the
// eigen-condition's traces go to OT when it is not null. Takes any number
// of layers; its workspace is its own.
// refineLossless: a lossless structure's roots also go through the root finder
// on the eigen-condition (the deck's run, whose report shows it); without,
// they are the roots the count isolates and the shots from both claddings
// find, to two roundings of QZ, with status 7 and no iteration. M and E:
// the kernel's workspace, when the caller lends one (the deck's run lends
// the state's, which keeps the last evaluation as before); else its own.
// With K.polish = 1 every converged root is then polished (polishRoot).
AllModesResult allModes(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                        int first, int count, std::FILE* OT, bool refineLossless = true,
                        MatsysRecord* M = nullptr, EigeqfRecord* E = nullptr);

// The count of guided modes of the lossless counterpart of S (see
// modeCount below) above Q.
int modeCount(const Structure& S, const BdyconRecord& B, double Q, double* cont = nullptr);

// The count of guided modes of the lossless counterpart (every imaginary
// part of PE, PM, KF and KC set to 0) whose Re QZ lies above Q, from the
// zeros of the transverse field that decays into the upper cladding: the
// zeros inside the finite layers and the one it has in the lower cladding
// when it overshoots the decaying condition there. Exact for a stack whose
// admittance factors YN are all positive (every TE stack; TM stacks
// without a layer of negative permittivity). cont, when given, receives
// the continuous phase PI*count + angle of the field at the lowest
// interface, which rises through (m + 3/4)*PI at the mode of order m.
int modeCount(const SolverRecord& st, double Q, double* cont = nullptr);
