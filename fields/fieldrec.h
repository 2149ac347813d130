// The field record of the deck's run: the interface fields of every mode,
// the field sampled across the stack for the near and far field, and the
// widths and confinement table the results table reads; and the value
// types the field kernels share (the samples of one mode, the mode list).
#pragma once

#include <array>
#include <vector>

#include "common/complex.h"

// Capacity of the sampled field: FIELDS stores at most 1280 points (the
// record's arrays hold 1300).
inline constexpr int MAXPTS = 1280;

// The field of one mode sampled across the stack: positions XXFT (um) and
// FY values FYXFT, points 1..ICNT (1-based vectors, at least ICNT+1
// entries; the sampling makes them MAXPTS+1), and the sampling step DX
// last used (um; 0 when no layer was sampled).
// Written by the sampling of FIELDS; read by FTFELD.
struct Samples {
  std::vector<double> XXFT;
  std::vector<Complex> FYXFT;
  int ICNT = 0;
  double DX = 0.0;
};

// The modes whose fields are wanted: QZM(M), the square of the complex
// effective index, and status KM(M), M = 1..NM (1-based vectors). Built
// by the caller; read by FIELDS and FLDINT.
struct ModeList {
  std::vector<Complex> QZM;
  std::vector<int> KM;
  int NM = 0;
};

// Written by the state's FIELDS from its kernel's result (interface fields,
// current mode, samples, DX; it also resets FWHPN, FWHPF and RA at the
// start of every point), FTFELD (FWHPN, FWHPF, the samples merged and
// normalised in place) and FLDINT (RA). Read by the state's FTFELD and
// FLDINT (their inputs), WRITE and the recorder.
struct FieldRecord {
  // Interface fields of the current mode, interfaces L1..L2 ([0] unused):
  // solution F from the upper boundary condition, G from the lower one,
  // and the transverse power PX = FY*conj(FZ) of the chosen solution.
  std::array<Complex, 101> FY{}, FZ{}, GY{}, GZ{}, PX{};
  int M = 0;       // mode whose solution is current
  int MM = 0;      // its mode number, M + MO
  Complex QZ;      // its eigenvalue, QZM(M)
  int KBFG = 0;    // current solution: 1 F, 2 G, 3 their average
  // The chosen solution of every mode, FYM[M][L], M = 1..10.
  std::array<std::array<Complex, 101>, 11> FYM{}, FZM{};
  // Sampled field: positions (um) and FY, points 1..ICNT.
  std::array<double, 1301> XXFT{};
  std::array<Complex, 1301> FYXFT{};
  int ICNT = 0;     // points stored
  double DX = 0.0;  // sampling step last used, um
  double FWHPN = 0;  // full width at half power of the near field, um
  double FWHPF = 0;  // full width at half power of the far field, deg
  // Confinement factor of layer L for mode M, RA[M][L], M = 1..10,
  // L = 1..100 (row and column 0 unused).
  std::array<std::array<double, 101>, 11> RA{};
};
