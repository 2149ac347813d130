// The solver's part of the one reset of the computation's state (see
// solverrec.h and fields/state.h).
#include "solver/solverrec.h"

void SolverRecord::reset() {
  CaseRecord::reset();
  STRUCT_MOD = StructRecord{};
  MATSYS_MOD = MatsysRecord{};
  EIGEQF_MOD = EigeqfRecord{};
  CZECOM_MOD = CzecomRecord{};
  notes = Notes{};
}
