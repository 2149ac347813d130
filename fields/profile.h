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
// that its integral is |FY|**2 / (2 Im q). Inside a finite layer |FY|**2 and
// FY**2 are integrated in closed form (layerIntegral), in a form for thin
// layers that stays exact at cut-off (q = 0) and one for thick layers that
// stays exact however much the field grows or decays across them.
//
// A layer's share of the mode's power is its share of the power flux
//   S(x) = Re(n_eff YN(L)) |FY(x)|**2 / 2   (up to a constant factor),
// n_eff = sqrt(QZ): in TE, YN = 1/(PM KF) is the same in every layer and the
// share is that of |FY|**2 = |E_y|**2; in TM, FY is H_y and YN = 1/(PE KF),
// so every layer's |H_y|**2 counts with Re(n_eff/PE(L)): the flux of
// E_x H_y* with E_x = n_eff H_y/PE. A metal (Re PE < 0) carries power
// backward and has a negative share; the shares still sum to 1.
#pragma once

#include <vector>

#include "common/complex.h"
#include "deck/caserec.h"
#include "solver/structure.h"

// The integrals of |FY|**2 (power) and of FY**2 (square) over a stretch
// of the line, um.
struct FieldIntegral {
  double power = 0.0;
  Complex square;
};

// Over a finite stretch of thickness d of a layer of wave number wx and
// admittance factor yn, below an interface with field vector (fy, fz). The
// stretch above an interface, read upward, is the same with -fz.
FieldIntegral layerIntegral(double KO, Complex KC, Complex wx, Complex yn, Complex fy, Complex fz,
                            double d);

// Over a semi-infinite cladding whose field at its interface is fy and
// that varies as exp(i q s), q = KO KC w, with the distance s from it:
// |fy|**2/(2 Im q) and i fy**2/(2 q); an infinite power unless the field
// decays (Im q > 0).
FieldIntegral claddingIntegral(double KO, Complex KC, Complex w, Complex fy);

// The weight of |FY|**2 in layer L in the power flux, relative to layer
// ref: Re(n_eff YN(L)) / Re(n_eff YN(ref)), exactly 1 where YN(L) =
// YN(ref) (every layer in TE); squareWeight, the weight of FY**2 in the
// complex factor: n_eff YN(L) / (n_eff YN(ref)) = YN(L)/YN(ref), 1 where
// the two are equal.
double fluxWeight(Complex QZ, Complex YNL, Complex YNref);
Complex squareWeight(Complex YNL, Complex YNref);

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
  std::vector<double> flux;     // power weighted by fluxWeight(QZ, YN(L), YN(L1)): the power flux
  double logTop = 0.0;          // the common scale of power
  double total = 0.0;           // sum of power: infinite for a cladding field that does not decay
  double totalFlux = 0.0;       // sum of flux
  int L1 = 1, L2 = 1;
  double KO = 0.0;
  Complex KC;
};

// The profile of the mode QZ of S with the boundary conditions B (both
// bounding layers open), FY = 1 at the top interface.
ModeProfile modeProfile(const Structure& S, const BdyconRecord& B, Complex QZ);

// The confinement factor of every layer (1-based, [0] unused): its share
// of the power flux over the whole line; NaN when that integral does not
// exist (a field that grows into a cladding).
std::vector<double> confinement(const ModeProfile& P);

// FY at the positions x (um, x = 0 at the top interface, downward),
// normalised to unit power (the integral of |FY|**2 over the line is 1)
// with FY real and positive at the top interface; unnormalised when the
// power does not exist.
std::vector<Complex> profileAt(const Structure& S, const ModeProfile& P,
                               const std::vector<double>& x);
