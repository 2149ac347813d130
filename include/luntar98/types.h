// The plain value types of the library's results: a layer, a mode, the
// values a sweep set, a point. The program's sweep fills them itself (its
// result recorder, output/record.h, which includes this header and no other
// of the library's), so the library hands back the record as recorded and
// the batch run's files and the report page read the very same record.
// Nothing here needs more than the standard library.
//
// Units: lengths in micrometres, layer loss in 1/um (as the deck's NLOSS),
// modal loss in 1/cm and dB/cm, angles in degrees.
#pragma once

#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace luntar98 {

using Complex = std::complex<double>;

// One layer: an index (n, with the loss) or a material model with its
// composition, which gives n at the wavelength of the solve.
struct Layer {
  double n = 1.0;          // refractive index (real part)
  double loss = 0.0;       // NLOSS, 1/um
  double thickness = 0.0;  // um; the two outer layers are semi-infinite (0)
  // The material system as a deck writes MATSYS (0 Al(X)Ga(1-X)As, 1
  // InGaAsP, ...; the model code / 10, so 9.1 the second InGaAs fit), with
  // the composition fractions x and y. When set, the model's index
  // replaces n. In results: the model that gave n, when one did.
  std::optional<double> matsys;
  double x = 0.0, y = 0.0;
  // The material's name as the record gives it ("Al(X)Ga(1-X)As"); filled
  // in results and by Stack::fromDeck, ignored on input.
  std::string material;

  static Layer index(double n, double thickness = 0.0, double loss = 0.0) {
    Layer l;
    l.n = n;
    l.thickness = thickness;
    l.loss = loss;
    return l;
  }
  static Layer model(double matsys, double x, double y, double thickness = 0.0,
                     double loss = 0.0) {
    Layer l;
    l.matsys = matsys;
    l.x = x;
    l.y = y;
    l.thickness = thickness;
    l.loss = loss;
    return l;
  }
};

enum class Polarisation { TE = 1, TM = 2 };

// "TE" or "TM", as labels, tables and files write it.
inline const char* name(Polarisation p) { return p == Polarisation::TM ? "TM" : "TE"; }

// The structure and the profile of a solved mode, shared by the copies of
// its Mode (the library's own type, api/direct.h).
struct ModeShape;

struct Mode {
  int slot = 0;   // M, 1-based
  int order = 0;  // mode order MM = M + MO: 0 fundamental
  int km = 0;     // status code KM: 5..7 converged, 4 not converged, <0 not searched
  std::string status;  // "converged", "not converged", "no mode of this order" ...
  std::string label;   // polarisation and order: "TE0"
  // "guided" (decays into both claddings) or "leaky" (n_eff below a
  // cladding's index: radiates into it), and for a leaky mode the cladding
  // it radiates into: "top", "bottom" or "both" ("" when guided).
  std::string kind = "guided";
  std::string leaksInto;
  bool converged = false;  // KM 5..7: the root and the values below exist
  Complex qz, neff, phm;  // QZ = n_eff^2, effective index, phase integral
  double lossPerCm = 0.0, lossDbPerCm = 0.0;  // modal power loss (negative: gain)
  // Confinement factor of each layer of Point::gammaLayers (NaN: none, as
  // for a mode that did not converge): the layer's share of the mode's
  // power flux, the integral of |E|**2 (TE), or of |H|**2 weighted by
  // Re(n_eff/eps) of the layer (TM), over the cross-section.
  std::vector<double> gamma;
  // From the derivatives of the eigen-condition (no further solve; empty
  // where they do not exist: a mode that did not converge, a double root,
  // a mode at cut-off). Complex for a lossy or leaky mode.
  //   groupIndex  n_g = n_eff - WVL dn_eff/dWVL, the layers' material
  //               dispersion included (an index given as a number has none)
  //   gvd         beta2 = d2(beta)/d(omega)2, ps**2/km
  //   dispersion  D = -(WVL/c) d2(n_eff)/d(WVL)2, ps/(nm km)
  std::optional<Complex> groupIndex, gvd, dispersion;
  // Sensitivities, one entry per layer in layer order (empty when not
  // asked for): dn_eff/d(thickness) (1/um; 0 for the claddings), dn_eff/dn
  // of the layer's index with its loss NLOSS held, and dn_eff/dx, dn_eff/dy
  // of a layer's material model fractions (NaN for a layer of no model, or
  // a fraction its model does not have). The modal loss moves by
  // 2 k0 Im(dn_eff): lossPerCm (luntar98.h) of a derivative.
  std::vector<Complex> dneffDthickness, dneffDindex, dneffDx, dneffDy;
  // The layers that hold the most of the mode's power flux, the largest
  // share first (at most three), each with its confinement factor (1-based
  // layer L, Γ). Written by the program's evaluation (the Recorder) from
  // the exact shares of every layer; read by the report page, which shows
  // them for a deck that lists no layer. Empty where those shares do not
  // exist (a mode that radiates into a cladding, a stack closed by a fixed
  // boundary, a mode that did not converge) and in the library's solve,
  // whose gamma holds every layer.
  std::vector<std::pair<int, double>> strongest;
  std::optional<double> fwhpNear, fwhpFar;  // um, deg
  std::vector<double> nearX;                // um
  std::vector<Complex> nearE;               // field, normalised to unit power
  std::vector<double> farTheta, farIntensity, farPhase;  // deg, 1 at the maximum, deg

  // The transverse field E (TE) or H (TM) at the positions x (um, 0 at the
  // top of the first finite layer, downward), normalised to unit power
  // (the integral of its squared modulus over the cross-section is 1) and
  // real and positive at x = 0. Throws EvaluationError for a mode that was
  // not solved (no shape). Defined by the library (l98_api).
  std::vector<Complex> field(const std::vector<double>& x) const;
  std::shared_ptr<const ModeShape> shape;  // the library's solve sets it
};

// A value a deck sweep set at a point, with the label of its results-table
// column ("WVL", "XPERC(1)", "TL(3)").
struct Swept {
  std::string label;
  double value = 0.0;
  bool whole = false;  // a count (NSLC1, NSLC2, NUMQW): written as an integer
};

struct Point {
  int index = 0;  // 1-based, in sweep order
  std::vector<Swept> swept;  // every level's, in table order
  double wavelength = 0.0;   // um
  Polarisation polarisation = Polarisation::TE;
  std::vector<int> gammaLayers;  // 1-based layers of Mode::gamma
  std::vector<Layer> layers;     // as evaluated
  std::vector<Mode> modes;       // by slot
  // Modes the search found beyond a deck's ten slots, left out; and why the
  // search could not answer at this point ("" when it did).
  int leftOut = 0;
  std::string unanswered;
};

}  // namespace luntar98
