// FIELDS: the field solution of every converged mode of a point. The
// tangential field at every interface is built twice, from the upper
// boundary condition (F) and from the lower one (G), checked, chosen or
// averaged by the boundary flags, reported with the transverse Poynting
// power and sampled across the stack for the near and far field (FTFELD).
// The kernel takes the structure, the boundary conditions, the modes and
// the field options as values and returns every mode's field; the state's
// FIELDS gathers those from the case record and stores the results where
// the deck's run reads them. POWERS is the placeholder of the power
// calculation.
#pragma once

#include <cstdio>
#include <vector>

#include "common/complex.h"
#include "common/funcref.h"
#include "common/notes.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/ftfeld.h"
#include "solver/matsys.h"
#include "solver/structure.h"

struct State;

// The field options FIELDS reads from the case record. Built by
// fieldSettings (the deck's run) or by the caller; read by FIELDS.
struct FieldSettings {
  int KDOF = 2;          // field work: < 1 none (KASETS_MOD)
  int KOUF = -1;         // print level: > 1 tables and sampling, > 2 checks, > 3 every layer
  int KMDO = 5;          // least status KM of a mode whose field is computed
  int MO = -1;           // mode-number offset: the mode number MM = M + MO
  int KGSS = 1;          // the search: 4 and 5 leave empty slots (KM = kNoMode)
  int INFX = 3;          // decay lengths sampled into an open bounding layer
  int IDEN = 10;         // samples per unit of phase or decay (automatic step)
  int IMAX = 15;         // least number of sampling intervals per layer
  double FWHPTOL = 0.0;  // > 0: the sampling refined until FWHPN and FWHPF settle to it
  double DXIN = 0.0;     // fixed sampling step, um; 0 automatic (FOURTR_MOD)
  int LXYOPT = 0;        // > 0 a pass of the two-dimensional option: nothing reported but
                         // the poor-mode warning, nothing sampled (QEFFIR_MOD)
  bool nearField = false;  // NFPLT > 0 (PLOT_MOD); the far field is far.farField
  // The window LCUTOF(M)..XCUTOF(M) of mode M, um, outside which its
  // samples are stored as 0 (CUTOFF_MOD); 1-based, a mode beyond the
  // tables has no window.
  std::vector<double> LCUTOF, XCUTOF;
  int KASE = 1, KSUB = 0;  // the case of the report's headings
  int KDOP = 1, KOUP = 1;  // the power calculation's switches (its heading)
  FtfeldSettings far;      // what FTFELD reads
};

// The field of one mode from a FIELDS call. Written by FIELDS; read by its
// wrapper (into FIELD_MOD, FTFELD_MOD and MODSET_MOD.PHM), by FLDINT's
// caller (FY, FZ) and by tests.
struct ModeFields {
  int M = 0;       // slot
  int MM = 0;      // mode number, M + MO
  Complex QZ;      // QZM(M)
  bool empty = false;  // an empty slot of the complete searches: nothing computed
  Complex PHM;     // phase integral (Re PHR/pi, Im PHI/ln 10), of SYSMAT at QZ
  bool solved = false;  // interface fields computed: KM(M) >= KMDO, not an empty slot
  int KBFG = 0;    // the solution kept: 1 F, 2 G, 3 their average
  // Tangential field at interfaces L1..L2 (1-based, size L2+1): the kept
  // solution FY, FZ, the other one GY, GZ, and the transverse power
  // PX = FY*conj(FZ) of the kept one. With FY EY (TE) or HY (TM).
  std::vector<Complex> FY, FZ, GY, GZ, PX;
  bool sampled = false;   // the field was sampled across the stack
  Samples samples;        // its last sampling, as sampled (FTFELD merges its copy)
  bool measured = false;  // FTFELD ran on it
  FtfeldResult far;       // its last near and far field
  // The widths after this mode: the last ones FTFELD measured in the call,
  // um and deg (0 at its start; FWHPF keeps its value through a call
  // without far field).
  double FWHPN = 0.0, FWHPF = 0.0;
};

// Every mode of a FIELDS call, modes[M] for M = 1..NM ([0] unused), and
// the warnings for the console. Written by FIELDS; read by its caller.
struct FieldsResult {
  std::vector<ModeFields> modes;
  Notes notes;
};

// Where FIELDS writes: the main report (OT), the .nf and .ff blocks (NF,
// FF); each null when not wanted. Set by the caller (the state's FIELDS:
// the file set's streams whose files are written).
struct FieldSinks {
  std::FILE* OT = nullptr;
  std::FILE* NF = nullptr;
  std::FILE* FF = nullptr;
};

// Called after the field of a mode is computed, with the kernel's
// workspace still at that mode's QZ.
using ModeFieldsWatch = FunctionRef<void(const ModeFields&)>;

// The fields of the modes of S with the boundary conditions B: for every
// mode that is not an empty slot SYSMAT at level 5 and PHM; for every mode
// of status KM >= KMDO the interface fields, and at KDOF > 1 and KOUF > 1
// (LXYOPT < 1) the sampling and, when the near or far field is wanted,
// FTFELD. Report lines go to out.OT, blocks to out.NF and out.FF. M: the
// kernel's workspace, when the caller lends one (left at the last mode's
// QZ); else its own. kept: the far-field integrals a failed quadrature
// leaves (see FtfeldIntegrals). Takes any number of layers and modes.
FieldsResult FIELDS(const Structure& S, const BdyconRecord& B, const ModeList& modes,
                    const FieldSettings& F, const FieldSinks& out = {}, MatsysRecord* M = nullptr,
                    const FtfeldIntegrals& kept = {}, ModeFieldsWatch onMode = {});

// Called by FIELDS after the field of mode M is computed, while FIELD_MOD's
// samples, FWHPN and FWHPF and FTFELD_MOD's far field are still those of
// that mode (the next mode overwrites them): a front end collects per-mode
// near and far fields here.
using ModeWatch = FunctionRef<void(const State&, int M)>;

// The relative change of a width from a to b (of the larger); two zero
// widths (none found) have not changed. What FWHPTOL is measured against.
double widthChange(double a, double b);

// The settings of the deck's run, from KASETS_MOD, FOURTR_MOD, QEFFIR_MOD,
// PLOT_MOD, CUTOFF_MOD and FTFELD's.
FieldSettings fieldSettings(const State& st);

// The deck's run: reads the case record, STRUCT_MOD and the mode set; runs
// the kernel with MATSYS_MOD as its workspace; writes PHM of the mode set,
// FIELD_MOD (the current mode's interface fields, FYM and FZM of every mode
// with KM >= KMDO, the samples XXFT/FYXFT/ICNT and DX; FWHPN, FWHPF and RA
// start the point at 0) and FTFELD_MOD. Report lines go to UNITS_MOD.OT
// while MODOUT > 0 and the stream is open; the warnings are also left in
// st.notes for the console. onMode, when given, is called for every mode
// whose field was computed.
void FIELDS(State& st, ModeWatch onMode = {});

// The header of the power calculation and its placeholder line, to OT.
void POWERS(std::FILE* OT, const FieldSettings& F);
