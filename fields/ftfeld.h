// FTFELD: the near and far field of the current mode from the sampled
// field of FIELD_MOD, their full widths at half power, the ".nf" and ".ff"
// blocks and the optional far-field table of the main report; with its
// helpers NRMLZF (power normalisation), WIDTH (full width at half maximum),
// PFAIL (report of an integration failure) and int4ptWeights (the weights of the
// quadrature). Integrals are taken with INT4PT (common/quad.h), off the
// axis through its weights.
#pragma once

#include <array>
#include <span>

#include "common/quad.h"  // INT4PT

struct State;

// Work of the near/far-field routine. Written by FTFELD;
// read by nobody else: FWHPN and FWHPF go to FIELD_MOD. Arrays are 1-based.
// A failed integral leaves B1, B2, A1..A4 at their previous values.
struct FtfeldRecord {
  std::array<double, 1301> S{};       // integrand of the current integral
  std::array<double, 1301> XFT{};     // sample positions relative to PZERO, um
  std::array<double, 1301> SINKXS{};  // sin(KO sin(theta) XFT(I)) at the current angle
  std::array<double, 1301> COSKXS{};  // cos(KO sin(theta) XFT(I)) at the current angle
  std::array<double, 1301> W{};       // weights of INT4PT over XFT(1..N) (int4ptWeights)
  // Evenly spaced runs of XFT: from a point I whose phase factors are
  // evaluated directly, the next run(I) points (0 for none) are reached by
  // steps of dxRun(I).
  std::array<int, 1301> run{};
  std::array<double, 1301> dxRun{};
  std::array<double, 364> FFIELD{};   // far-field intensity, 1 at the maximum; 1..NTOTAL
  std::array<double, 364> FFPHAS{};   // far-field phase, deg
  std::array<double, 364> THETAA{};   // far-field angle, deg
  int N = 0;            // near-field points left after merging coincident ones
  int NTOTAL = 0;       // far-field angles of this call, 2*NTHETA+1; 0 without far field
  int IFAIL = 0;        // failure code of the last INT4PT call (0, 1 or 3)
  double PZERO = 0.0;   // beam centre, um
  double THICK = 0.0;   // thickness of the finite layers, um
  double NBAR2 = 0.0;   // NBARFF**2
  double BTAK0N = 0.0;  // Re(WZ/(KO*NBARFF)), the longitudinal term of the obliquity factor
  double G0 = 0.0;      // obliquity factor on the axis
  double I0 = 0.0;      // far-field intensity on the axis before normalisation
  double B1 = 0.0, B2 = 0.0;  // integrals of Re F and Im F over x
  double A1 = 0.0, A2 = 0.0, A3 = 0.0, A4 = 0.0;  // Re F cos, Re F sin, Im F cos, Im F sin
  double FFMAX = 0.0;   // largest far-field intensity before normalisation
  double ER = 0.0;      // error estimate of the last integral taken by INT4PT
};

// Reads FIELD_MOD (XXFT, FYXFT, ICNT, DX), MATSYS_MOD.WZ, the case record
// and NTHETA of FOURTR_MOD; merges coincident samples and normalises the
// field in place; writes FWHPN (and FWHPF when the far field is made) to
// FIELD_MOD, the blocks to UNITS_MOD.NF/FF (when NFOUT/FFOUT > 0 and open)
// and its lines to UNITS_MOD.OT (when MODOUT > 0 and open).
void FTFELD(State& st);

// For N > 3 scales FYXFT(1..N) of FIELD_MOD so that |F|**2 integrates to
// PFIELD over XXFT, and sets S(1..N) := |F|**2. Nothing changes for N <= 3
// or a zero integral.
void NRMLZF(State& st, std::span<double> S, int N);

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

// Reports INT4PT failure code 1, 2 or 3 in the main report and leaves the
// same text in st.notes for the console; other codes write nothing.
void PFAIL(State& st, int FAIL);
