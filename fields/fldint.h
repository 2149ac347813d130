// FLDINT: the confinement factors of the modes of a point, the share of
// the mode's power flux that falls inside each selected layer (and, on
// request, the complex factor formed with FY**2), integrated exactly from
// the interface fields, as a kernel on values (the structure, the modes,
// their interface fields, the settings) and as the state's procedure.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "common/complex.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "solver/matsys.h"
#include "solver/structure.h"

struct State;

// Work and results of FLDINT. Written by FLDINT only; read by the results
// table (MM, MYCPXRAT), the next call and the tests. RATIO, CPXRAT and
// MYCPXRAT keep their values for layers not treated in a call: a call
// starts from the record of the previous one.
struct FldintRecord {
  // The integrals weighted into the power flux (w |FY|**2, w FY**2: see
  // fldint.cpp) over every layer, the claddings to infinity where the field
  // decays into them and to E1, E2 where it does not.
  double DENOM = 0.0;   // of w |FY|**2 over the whole structure
  double DENRL = 0.0;   // of Re w FY**2 over the whole structure
  double DENIM = 0.0;   // of Im w FY**2 over the whole structure
  double NUM = 0.0;     // of w |FY|**2 over the current layer
  double NUMRL = 0.0;   // of Re w FY**2 over the current layer
  double NUMIM = 0.0;   // of Im w FY**2 over the current layer
  // Confinement factor of layer k of the current mode, and its complex
  // factor ([0] unused): the deck's 100 layers, grown by FLDINT to a
  // larger stack.
  std::vector<double> RATIO = std::vector<double>(101);
  std::vector<Complex> CPXRAT = std::vector<Complex>(101);
  std::array<Complex, 31> MYCPXRAT{};  // CPXRAT of layers 1..30, kept for the results table
  double A1 = 0.0;      // reach into an upper cladding that does not bound the field, um (F1 decay lengths)
  double A2 = 0.0;      // reach into such a lower cladding, um (F2 decay lengths)
  double E1 = 0.0;      // upper limit there, XL(L1) - A1, um
  double E2 = 0.0;      // lower limit there, XL(L2) + A2, um
  int MM = 0;           // the mode whose field the integrands use; NM after a call
};

// The options FLDINT reads from the case record. Built by fldintSettings
// (the deck's run) or by the caller; read by FLDINT.
struct FldintSettings {
  double GAMEPS = double(0.001f);  // shown in the report's header (QEFFIR_MOD)
  double F1 = 6.0, F2 = 6.0;       // reach into an upper / lower cladding that does not bound the field, decay lengths (CFINT_MOD)
  int LAYER = 2;                   // the layer whose factor is the mode's GAMMA
  int COMPGAM = 0;                 // 1: the complex factors too (GAMSEL_MOD)
  int GAMCALC = 0;                 // != 0 every layer, 0 the listed ones
  int LAYCNT = 0;                  // layers listed (LOOP_MOD)
  std::vector<int> LAYOUT;         // those layers, LAYOUT(1..LAYCNT) ascending
  int KGSS = 1;                    // the search: 4 and 5 leave empty slots (KM = kNoMode)
};

// The interface fields of the modes, FYM(M)(L) and FZM(M)(L) at
// interfaces L1..L2 (1-based in both), as FIELDS computed them. Built by
// the caller (the state's FLDINT from FIELD_MOD); read by FLDINT.
struct ModeInterfaces {
  std::vector<std::vector<Complex>> FYM, FZM;
};

// One confinement factor FLDINT computed: RA(M, k) of layer k for mode M.
struct LayerFactor {
  int M = 0, k = 0;
  double RA = 0.0;
};

// GAMMA(M): the factor of layer LAYER for mode M.
struct ModeGamma {
  int M = 0;
  double GAMMA = 0.0;
};

// What FLDINT computes. Written by FLDINT; read by its wrapper (into
// FLDINT_MOD, FIELD_MOD.RA and QEFFIR_MOD.GAMMA) and by tests.
struct FldintResult {
  FldintRecord record;           // the record after the call (its last mode's)
  std::vector<LayerFactor> RA;   // every factor of the call, in the order computed
  std::vector<ModeGamma> GAMMA;  // every mode treated, RATIO(LAYER) (0 for LAYER outside the table)
};

// For every mode M = 1..NM with KM(M) > 4: the reaches A1, A2, DENOM (and
// DENRL, DENIM when COMPGAM = 1), the factors of the layers chosen by
// GAMCALC/LAYOUT and GAMMA(M) := RATIO(LAYER), from the interface fields of
// the mode and the layers' wave numbers at its QZ. SYSMAT(QZM(M), KCC, 5)
// runs for every mode that is not an empty slot, in M if the caller lends
// a workspace (it belongs to mode NM afterwards). A zero DENOM (or a zero
// complex denominator) gives factors of 0 and a note in the report instead
// of a division. kept: the record of the previous call. Report lines go to
// OT when it is not null.
FldintResult FLDINT(const Structure& S, const BdyconRecord& B, const ModeList& modes,
                    const ModeInterfaces& fields, const FldintSettings& s,
                    const FldintRecord& kept = {}, std::FILE* OT = nullptr,
                    MatsysRecord* M = nullptr);

// The settings of the deck's run.
FldintSettings fldintSettings(const State& st);

// The deck's run: the kernel on STRUCT_MOD, the mode set, FYM and FZM of
// FIELD_MOD and the case record, with MATSYS_MOD as its workspace; its
// record into FLDINT_MOD, the factors into RA(M, k) of FIELD_MOD and
// GAMMA(M) of QEFFIR_MOD. Report lines go to UNITS_MOD.OT while MODOUT > 0,
// LXYOPT < 1 and the stream is open.
void FLDINT(State& st);
