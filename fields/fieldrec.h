// The field record: results of the field subsystem for the current mode
// and case. Holds for now the near- and far-field widths and the
// confinement table; the field samples and far-field tables join it with
// the field routines.
#pragma once

#include <array>

// Written by FTFELD (FWHPN, FWHPF) and FLDINT (RA); reset by PUTSIN at the
// start of every case; read by WRITE.
struct FieldRecord {
  double FWHPN = 0;  // full width at half power of the near field, um
  double FWHPF = 0;  // full width at half power of the far field, deg
  // Confinement factor of layer L for mode M, RA[M][L], M = 1..10,
  // L = 1..100 (row and column 0 unused).
  std::array<std::array<double, 101>, 11> RA{};
};
inline FieldRecord FIELD_MOD;
