// FTFELD: the near and far field of one mode from its sampled field, their
// full widths at half power, and the optional far-field table of the main
// report, as a kernel on values (the samples, the settings, KO and WZ) and
// as the state's procedure; the writer of the ".nf" and ".ff" blocks of a
// result; with the helpers NRMLZF (power normalisation), WIDTH (full width
// at half maximum), PFAIL (report of an integration failure) and
// int4ptWeights (the weights of the quadrature). Integrals are taken with
// INT4PT (common/quad.h), off the axis through its weights.
#pragma once

#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "common/complex.h"
#include "common/notes.h"
#include "common/quad.h"  // INT4PT
#include "fields/fieldrec.h"
#include "solver/structure.h"

struct State;
struct LaycomRecord;

// The options FTFELD reads from the case record. Built by ftfeldSettings
// (the deck's run) or by the caller; read by FTFELD.
struct FtfeldSettings {
  double PFIELD = 1.0;   // power the near field is normalised to (QEFFIR_MOD)
  bool farField = false; // IFFPLT != 0: the far field is made (PLOT_MOD)
  int NTHETA = 0;        // angles on each side of the axis (FOURTR_MOD)
  double DTHETA = 1.0;   // angle step, deg
  double THETAX = 90.0;  // largest angle, deg (the angle column starts at -THETAX)
  double NBARFF = 3.45;  // index in the obliquity factor
  bool PRINTF = false;   // the near and far field side by side in the main report
  int CRICKET = 0;       // 1: the .nf and .ff blocks start with the marker line
  double PZERO = 0.0;    // beam centre, um: the middle of the finite layers (beamCentre)
};

// The integrals of the far field. A failed quadrature leaves them as they
// were: a call starts from those of the caller's previous call. Written by
// FTFELD (its result's ints); read by the next call.
struct FtfeldIntegrals {
  double B1 = 0.0, B2 = 0.0;  // integrals of Re F and Im F over x (on the axis)
  double A1 = 0.0, A2 = 0.0, A3 = 0.0, A4 = 0.0;  // Re F cos, Re F sin, Im F cos, Im F sin
};

// Scratch space of one FTFELD call, 1-based arrays of N+1 entries. The
// kernel allocates its own unless the caller lends one (a test reads it).
struct FtfeldWork {
  std::vector<double> S;       // integrand of the current integral
  std::vector<double> XFT;     // sample positions relative to PZERO, um
  std::vector<double> SINKXS;  // sin(KO sin(theta) XFT(I)) at the current angle
  std::vector<double> COSKXS;  // cos(KO sin(theta) XFT(I)) at the current angle
  std::vector<double> W;       // weights of INT4PT over XFT(1..N) (int4ptWeights)
  // Evenly spaced runs of XFT: from a point I whose phase factors are
  // evaluated directly, the next run(I) points (0 for none) are reached by
  // steps of dxRun(I).
  std::vector<int> run;
  std::vector<double> dxRun;
};

// What FTFELD computes from one sampling. Written by FTFELD; read by its
// wrapper (into FIELD_MOD and FTFELD_MOD), FIELDS and the block writer
// ftfeldBlocks. Arrays are 1-based.
struct FtfeldResult {
  // The near field: coincident samples merged (the later field kept),
  // normalised to PFIELD; positions um, points 1..N.
  int N = 0;
  std::vector<double> XXFT;
  std::vector<Complex> FYXFT;
  double FWHPN = 0.0;  // full width at half power of the near field, um (0: none)
  // The far field over NTOTAL = 2*NTHETA+1 angles, 0 when none was made
  // (not asked for, or fewer than 4 points): THETAA deg, FFIELD intensity
  // 1 at the maximum, FFPHAS phase deg.
  int NTOTAL = 0;
  std::vector<double> THETAA, FFIELD, FFPHAS;
  double FWHPF = 0.0;  // full width at half power of the far field, deg (when NTOTAL > 0)
  double PZERO = 0.0;   // beam centre, um
  double BTAK0N = 0.0;  // Re(WZ/(KO*NBARFF)), the longitudinal term of the obliquity factor
  double G0 = 0.0;      // obliquity factor on the axis
  double I0 = 0.0;      // far-field intensity on the axis before normalisation
  double FFMAX = 0.0;   // largest far-field intensity before normalisation
  FtfeldIntegrals ints; // the integrals of the last angle
  Notes notes;          // the integration failures, for the console
};

// The far field of the last FTFELD of the deck's run. Written by the
// state's FTFELD from the kernel's result; read by the recorder (N, NTOTAL,
// THETAA, FFIELD, FFPHAS) and by the next call (ints). Arrays are 1-based.
struct FtfeldRecord {
  std::array<double, 364> FFIELD{};   // far-field intensity, 1 at the maximum; 1..NTOTAL
  std::array<double, 364> FFPHAS{};   // far-field phase, deg
  std::array<double, 364> THETAA{};   // far-field angle, deg
  int N = 0;            // near-field points left after merging coincident ones
  int NTOTAL = 0;       // far-field angles of the last call, 2*NTHETA+1; 0 without far field
  double PZERO = 0.0;   // beam centre, um
  FtfeldIntegrals ints; // the integrals a failed quadrature of the next call leaves
};

// The near and far field of the sampled field `near` (XXFT, FYXFT, ICNT,
// DX) of a mode of effective index WZ = sqrt(QZ) at the free-space wave
// number KO (rad/um). Its report lines (the widths, integration failures
// and, with PRINTF, the table) go to OT when OT is not null; the .nf and
// .ff blocks are written from the result by ftfeldBlocks. `kept`: the
// integrals a failed quadrature leaves (see FtfeldIntegrals).
FtfeldResult FTFELD(const FtfeldSettings& s, const Samples& near, double KO, Complex WZ,
                    std::FILE* OT = nullptr, const FtfeldIntegrals& kept = {},
                    FtfeldWork* work = nullptr);

// The .nf block of the result into NF and, when the far field was made,
// the .ff block into FF (a null stream is skipped).
void ftfeldBlocks(const FtfeldResult& r, int CRICKET, std::FILE* NF, std::FILE* FF);

// The middle of the finite layers, um: the far field's beam centre PZERO.
// From the deck's layers (XL(1)..XL(LN-1), or the thicknesses TL(2..LN-1)
// when the deck gives thicknesses, KXTL != 0), or from a Structure.
double beamCentre(const LaycomRecord& lay);
double beamCentre(const Structure& S);

// The settings of the deck's run: PFIELD, IFFPLT, FOURTR_MOD, CRICKET and
// the beam centre of LAYCOM_MOD.
FtfeldSettings ftfeldSettings(const State& st);

// A result where the deck's run reads it: the merged and normalised near
// field over FIELD_MOD's samples 1..N, FWHPN (and FWHPF when the far field
// was made) into FIELD_MOD, the rest into FTFELD_MOD.
void storeFtfeld(State& st, const FtfeldResult& r);

// Reads FIELD_MOD (XXFT, FYXFT, ICNT, DX), MATSYS_MOD.WZ, the case record
// and NTHETA of FOURTR_MOD; runs the kernel above; merges and normalises
// FIELD_MOD's samples in place; writes FWHPN (and FWHPF when the far field
// is made) to FIELD_MOD, the results to FTFELD_MOD, the blocks to
// UNITS_MOD.NF/FF (when NFOUT/FFOUT > 0 and open), its lines to
// UNITS_MOD.OT (when MODOUT > 0 and open) and its notes to st.notes.
void FTFELD(State& st);

// For N > 3 scales FYXFT(1..N) so that |F|**2 integrates to PFIELD over
// XXFT, and sets S(1..N) := |F|**2. Nothing changes for N <= 3 or a zero
// integral. Returns INT4PT's failure code (0 when none).
int NRMLZF(double PFIELD, std::span<const double> XXFT, std::span<Complex> FYXFT,
           std::span<double> S, int N);

// Full width at half maximum of the non-negative curve FY(1..N) over X:
// the distance between the first rising and the following falling
// half-maximum crossing, each interpolated linearly (a curve that starts
// above half maximum gets its left edge extrapolated from its first two
// points). FWHP := 0 when there is no width to measure: fewer than 2
// points, a curve zero everywhere, one that never rises above or never
// falls back below half of its maximum within the N points, or one whose
// first two points stand level above half maximum.
void WIDTH(int N, std::span<const double> X, std::span<const double> FY, double& FWHP);

// INT4PT is linear in its integrand: for every F the integral of F(1..N)
// over X(1..N) is W(1)F(1) + ... + W(N)F(N), with weights that depend on
// the positions only. Sets W(1..N) and returns 0, or returns INT4PT's
// failure code for these positions (1 for N < 4, 3 for a zero step or sum
// of steps), leaving W unspecified.
int int4ptWeights(std::span<const double> X, int N, std::span<double> W);

// Reports INT4PT failure code 1, 2 or 3 to OT (when not null) and leaves
// the same text in notes for the console; other codes write nothing.
void PFAIL(std::FILE* OT, Notes& notes, int FAIL);
