// The one reset of the computation's state (see state.h).
#include "fields/state.h"

void State::reset() {
  INITIALV(*this);
  STRUCT_MOD = StructRecord{};
  MATSYS_MOD = MatsysRecord{};
  EIGEQF_MOD = EigeqfRecord{};
  CZECOM_MOD = CzecomRecord{};
  NOTES = Notes{};
  FIELD_MOD = FieldRecord{};
  FLDINT_MOD = FldintRecord{};
  FTFELD_MOD = FtfeldRecord{};
}
