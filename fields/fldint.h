// FLDINT: the confinement factors of the modes of the current loop point,
// the fraction of the integral of |FY|**2 that falls inside each selected
// layer (and, on request, the complex factor formed with FY**2), with the
// integrator TROMB and the integrands AFY2, FYYRL and FYYIM, which rebuild
// the field of mode MM at any position from the interface fields FYM/FZM.
#pragma once

#include <array>

#include "common/complex.h"
#include "common/funcref.h"

struct State;

// Work and results of FLDINT. Written by FLDINT only; read by the
// integrands (MM), the results table (MM, MYCPXRAT) and the tests. RATIO,
// CPXRAT and MYCPXRAT keep their values for layers not treated in a call.
struct FldintRecord {
  double DENOM = 0.0;   // integral of |FY|**2 over the whole structure, E1..E2
  double DENRL = 0.0;   // integral of Re FY**2 over E1..E2
  double DENIM = 0.0;   // integral of Im FY**2 over E1..E2
  double NUM = 0.0;     // integral of |FY|**2 over the current layer
  double NUMRL = 0.0;   // integral of Re FY**2 over the current layer
  double NUMIM = 0.0;   // integral of Im FY**2 over the current layer
  std::array<double, 101> RATIO{};     // confinement factor of layer k, current mode; [0] unused
  std::array<Complex, 101> CPXRAT{};   // complex confinement factor of layer k; [0] unused
  std::array<Complex, 31> MYCPXRAT{};  // CPXRAT of layers 1..30, kept for the results table
  double A1 = 0.0;      // reach into the upper cladding, um (F1 decay lengths)
  double A2 = 0.0;      // reach into the lower cladding, um (F2 decay lengths)
  double E1 = 0.0;      // upper integration limit, XL(L1) - A1, um
  double E2 = 0.0;      // lower integration limit, XL(L2) + A2, um
  int MM = 0;           // the mode whose field the integrands use; NM after a call
};

// For every mode M = 1..NM with KM(M) > 4: the integration limits, DENOM
// (and DENRL, DENIM when COMPGAM = 1), the factors of the layers chosen by
// GAMCALC/LAYOUT into RATIO, CPXRAT, MYCPXRAT and RA(M, k), and GAMMA(M) :=
// RATIO(LAYER). Calls SYSMAT(QZM(M), KCC, 5) for every mode, so the kernel
// record belongs to mode NM afterwards. A zero DENOM (or a zero complex
// denominator) gives factors of 0 and a note in the report instead of a
// division. Report lines go to UNITS_MOD.OT while MODOUT > 0, LXYOPT < 1
// and the stream is open.
void FLDINT(State& st);

// The field of mode MM at X (um): |FY|**2, Re FY**2, Im FY**2.
double AFY2(const State& st, double X);
double FYYRL(const State& st, double X);
double FYYIM(const State& st, double X);

using Integrand = FunctionRef<double(double X)>;

// VAL := integral of F from A to B by the trapezoidal rule with interval
// halving, stopped when two successive halvings agree within GAMEPS
// (relative) or when the first halving gives exactly 0; at most 14
// halvings; the optional halvings receives the number made.
void TROMB(double A, double B, Integrand F, double& VAL, double GAMEPS, int* halvings = nullptr);
// The same on integrand FUNC: 1 AFY2, 2 FYYRL, 3 FYYIM (any other: VAL = 0).
void TROMB(const State& st, double A, double B, int FUNC, double& VAL, double GAMEPS);
