// FIELDS: the field solution of every converged mode of the current point.
// The tangential field at every interface is built twice, from the upper
// boundary condition (F) and from the lower one (G), checked, chosen or
// averaged by the boundary flags, reported with the transverse Poynting
// power and sampled across the stack for the near and far field. POWERS is
// the placeholder of the power calculation.
#pragma once

#include "common/funcref.h"

struct State;

// Called by FIELDS after the field of mode M is computed, while FIELD_MOD's
// samples, FWHPN and FWHPF and FTFELD_MOD's far field are still those of
// that mode (the next mode overwrites them): a front end collects per-mode
// near and far fields here.
using ModeWatch = FunctionRef<void(const State&, int M)>;

// Reads the case record, STRUCT_MOD and the mode set; runs SYSMAT level 5
// per mode; writes PHM of the mode set, FIELD_MOD (interface fields, FYM
// and FZM of every mode with KM >= KMDO, the samples XXFT/FYXFT/ICNT and
// DX) and calls FTFELD after each sampling when the near or far field is
// wanted. Report lines go to UNITS_MOD.OT while MODOUT > 0 and the stream
// is open; the sample-capacity warnings are also left in st.notes for the
// console. onMode, when given, is called for every mode whose field was
// computed.
void FIELDS(State& st, ModeWatch onMode = {});

// Writes the header of the power calculation and its placeholder line.
void POWERS(State& st);
