// The transverse field of one mode of a Structure, exactly: the tangential
// field vector (FY, FZ) at every interface, FY at any position, and the
// power integral of |FY|**2 over every layer, from which the confinement
// factors and the normalisation to unit power follow. For the library's
// solve, which takes any number of layers; the deck's run keeps FIELDS and
// FLDINT.
//
// In layer L the field carried a distance s below the interface above it
// is (see SYSMAT)
//   FY(s) = cos(q s) FY0 + i sin(q s)/YX FZ0,   q = KO KC WX(L),
// and in a semi-infinite cladding FY decays as exp(i q |s|), Im q > 0, so
// that its integral is |FY|**2 / (2 Im q). Inside a finite layer |FY|**2 is
// integrated in closed form (see layerPower in profile.cpp), in a form for
// thin layers that stays exact at cut-off (q = 0) and one for thick layers
// that stays exact however much the field grows or decays across them.
#pragma once

#include <vector>

#include "common/complex.h"
#include "deck/caserec.h"
#include "solver/structure.h"

struct ModeProfile {
  Complex QZ;                    // the mode
  Complex PHR, PHI;              // SYSMAT's phase sums at QZ (the phase integral PHM)
  std::vector<Complex> WX;       // transverse wave number per layer, [0] unused
  std::vector<Complex> FY, FZ;   // field vector at the interface below layer L, L = L1..L2
  // The interface values are FY(L) * exp(logScale(L)): kept scaled, so that a
  // field that grows by more than the range of a double across a deep
  // stack stays representable.
  std::vector<double> logScale;
  std::vector<double> power;    // integral of |FY|**2 over layer L, um (scaled by exp(2*logTop))
  double logTop = 0.0;          // the common scale of power
  double total = 0.0;           // sum of power: infinite for a cladding field that does not decay
  int L1 = 1, L2 = 1;
  double KO = 0.0;
  Complex KC;
};

// The profile of the mode QZ of S with the boundary conditions B (both
// bounding layers open), FY = 1 at the top interface.
ModeProfile modeProfile(const Structure& S, const BdyconRecord& B, Complex QZ);

// The confinement factor of every layer (1-based, [0] unused): its share
// of the integral of |FY|**2 over the whole line; NaN when that integral
// does not exist (a field that grows into a cladding).
std::vector<double> confinement(const ModeProfile& P);

// FY at the positions x (um, x = 0 at the top interface, downward),
// normalised to unit power (the integral of |FY|**2 over the line is 1)
// with FY real and positive at the top interface; unnormalised when the
// power does not exist.
std::vector<Complex> profileAt(const Structure& S, const ModeProfile& P,
                               const std::vector<double>& x);
