// The mode search: initial guesses, the root finder, and the report of
// the modes found.
#pragma once

#include <array>
#include <cstdio>

#include "common/complex.h"
#include "common/notes.h"
#include "deck/caserec.h"
#include "solver/czerom.h"
#include "solver/eigeqf.h"
#include "solver/matsys.h"
#include "solver/structure.h"

struct SolverRecord;

// What a search returns besides the mode set and the root finder's record
// it fills. Written by search; read by SEARCH, which puts it into the state.
struct SearchResult {
  // Stop: a case the search cannot handle (non-eigen conditions in a
  // two-dimensional pass, a single doubly closed boundary, a failed first
  // root of a two-dimensional slice); the notes say why.
  Outcome end = Outcome::Go;
  int slots = 0;                  // slots 1..slots of WZM set (MN once the results are in)
  std::array<Complex, 11> WZM{};  // effective index sqrt(QZM) of each slot; [0] unused
  // The case's settings the search changes, which the next point starts
  // from: QZNR lowered to 0.9 times the smallest non-negative Re QN of the
  // finite layers; KGSS 2 (one common guess) when there is no finite
  // layer; KGCZ at most 3 with the common guess.
  double QZNR = 0.0;
  int KGSS = 0;
  int KGCZ = 0;
  Notes notes;  // console lines, in the order they arose
};

// Finds the QZ of the MN modes of case K of the structure S with the
// boundary conditions B, by the strategy KGSS of K: the guesses of the
// mode set (1), one common guess (2), a quadratic model of real QZ against
// the phase integral (3), every guided mode by order (4, allModes), every
// root in a window (5, searchWindow). LXYOPT is the pass of the
// two-dimensional option (0 none).
//
// modset: the mode set of the last search on entry (KGSS 1 starts from its
// roots, KGSS 3 from its mode range); on return the roots QZM, status KM,
// phase integrals PHM, the re-stated NM, NO, NK, NL and, for KGSS 4 and 5,
// guidedModes. Z: the root finder's record, its slots and its start for
// the next root carried from search to search.
//
// The results section of the main report, the root finder's trace (by
// KOUZ) and the eigen-condition's (by KOUE) go to OT when it is not null;
// nothing is formatted without it. M and E: the kernels' workspace when
// the caller lends one (the deck's run lends the state's, which keeps the
// last evaluation), else the call's own.
SearchResult search(const Structure& S, const BdyconRecord& B, const KasetsRecord& K, int LXYOPT,
                    ModsetRecord& modset, CzecomRecord& Z, std::FILE* OT, MatsysRecord* M = nullptr,
                    EigeqfRecord* E = nullptr);

// search on the state's case: MODSET_MOD, CZECOM_MOD, QEFFIR_MOD.WZM, the
// changed settings of KASETS_MOD and the notes in st.notes; the report to
// the main report of st when it is written.
Outcome SEARCH(SolverRecord& st);
