// The state of one computation: the case record, the solver's records and
// the field routines' records in one object. A caller (the program, a test,
// a benchmark, a fuzz target) creates one, resets it in one call, and hands
// it to every procedure it runs; two states are two independent
// computations, which may run on two threads at once.
//
// The records keep the names the equations and the deck use: a procedure
// reads st.MODSET_MOD.QZM[M] or st.LAYCOM_MOD.TL[L], and the layers below
// see only their part (deck procedures take a CaseRecord, solver procedures
// a SolverRecord).
#pragma once

#include "fields/fieldrec.h"
#include "fields/fldint.h"
#include "fields/ftfeld.h"
#include "solver/solverrec.h"

struct State : SolverRecord {
  FieldRecord FIELD_MOD;    // interface fields and samples: written by FIELDS, FTFELD, FLDINT
  FldintRecord FLDINT_MOD;  // confinement integrals: written by FLDINT
  FtfeldRecord FTFELD_MOD;  // the last far field: written by FTFELD and FIELDS

  // Every record at its start-up value (INITIALV for the case record), the
  // console notes emptied. The output streams are left as they are: a set
  // that is open is closed by closeFiles, never dropped.
  void reset();
};
