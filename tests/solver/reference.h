// A brute-force reference for the guided modes of a planar multilayer
// guide, written for the tests and sharing no code with the solver: its own
// transfer matrices for TE and TM, the count of zeros of the transverse
// field (oscillation theorem) bisected to machine precision for every mode
// order of the lossless guide, and continuation in the loss of each
// lossless root to the lossy or gain guide by Newton's method.
#pragma once

#include <complex>
#include <vector>

namespace ref {

using Complex = std::complex<double>;

// A stack between two semi-infinite claddings: layer 0 is the top cladding,
// the last layer the bottom cladding. eps is the relative permittivity
// (square of the complex index, positive imaginary part: loss), D the phase
// thickness k0*t of each film (the claddings' entries are not used).
struct Stack {
  int kpol = 1;  // 1 TE, 2 TM
  std::vector<Complex> eps;
  std::vector<double> D;
};

// The stack of a case given as the program's case record gives it: index
// n, loss a in 1/um (eps = (n + i a/k0)**2), thickness t in um, wavelength
// in um. The phase thicknesses are rounded to single precision, as the
// program's structure record holds them.
Stack fromIndices(double wvl, int kpol, const std::vector<double>& n,
                  const std::vector<double>& loss, const std::vector<double>& t);

// Lower and upper bound of Re QZ of a guided mode: the larger Re eps of the
// two claddings and the largest Re eps of all layers.
double lowerBound(const Stack& s);
double upperBound(const Stack& s);

// The mismatch of the bottom boundary condition at QZ: the field that
// decays into the top cladding, carried through the films, less the field
// that decays into the bottom cladding. Zero exactly at a guided mode (and,
// on other branches of the cladding roots, at leaky modes).
Complex dispersion(const Stack& s, Complex qz);

// Zeros of the transverse field of the lossless stack (real parts of eps)
// at real QZ above lowerBound: the number of guided modes with a higher QZ.
int zeroCount(const Stack& s, double qz);

// The guided modes of the lossless stack (real parts of eps), order 0
// (highest QZ) first, each to about one ulp.
std::vector<double> losslessModes(const Stack& s);

// The guided modes of the stack itself: each lossless root carried to the
// stack's eps by switching the imaginary parts on in `steps` equal steps.
// `ok` is false when a Newton iteration did not settle or a root left the
// guided branch (Re(QZ - eps) <= 0 in a cladding) on the way.
struct Modes {
  std::vector<Complex> qz;
  bool ok = true;
};
Modes guidedModes(const Stack& s, int steps = 40);

}  // namespace ref
