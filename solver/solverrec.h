// The solver's part of the computation's state: the case record with the
// records the solver builds on top of it. Procedures of solver/ take a
// SolverRecord; the complete state (fields/state.h) derives from it, so
// the same object is handed down from the program, a test or a benchmark.
#pragma once

#include "common/notes.h"
#include "deck/caserec.h"
#include "solver/czerom.h"
#include "solver/eigeqf.h"
#include "solver/matsys.h"
#include "solver/structrec.h"

struct SolverRecord : CaseRecord {
  StructRecord STRUCT_MOD;  // normalised structure: written by PUTSIN
  MatsysRecord MATSYS_MOD;  // kernel results: written by SYSMAT
  EigeqfRecord EIGEQF_MOD;  // last eigen-condition value: written by EIGEQF
  CzecomRecord CZECOM_MOD;  // root finder: filled by SEARCH, written by CZEROM
  // Console lines left by the solver and field routines (PUTSIN, SEARCH,
  // EIGEQF, FIELDS, FTFELD) for their caller to show: they never write to
  // the console themselves.
  Notes notes;

  // The case record's reset, then every solver record and the notes.
  void reset();
};
