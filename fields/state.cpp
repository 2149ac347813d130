// The one reset of the computation's state (see state.h): each layer resets
// its own records after those below it.
#include "fields/state.h"

void State::reset() {
  SolverRecord::reset();
  FIELD_MOD = FieldRecord{};
  FLDINT_MOD = FldintRecord{};
  FTFELD_MOD = FtfeldRecord{};
}
