// The Luntar98 library: the modes of a planar multilayer waveguide from a
// C++ program. A Stack (layers, wavelength, polarisation, boundary
// conditions) goes in, the modes come out with the values the batch run
// writes: effective index, QZ, order, status, modal loss, confinement
// factors, the sampled near field, the far field and both widths. A deck
// reads into the same Stack, or is evaluated whole with its sweeps.
//
// Units: lengths in micrometres, layer loss in 1/um (as the deck's NLOSS),
// modal loss in 1/cm and dB/cm, angles in degrees.
//
// Every call works on a computation state of its own, so calls may run on
// any number of threads at once. The library owns the program's console:
// what the evaluation would print is kept per thread for the error
// messages, and a stop of the program becomes an exception.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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
  // InGaAsP, ...), with the composition fractions x and y. When set, the
  // model's index replaces n.
  std::optional<double> matsys;
  double x = 0.0, y = 0.0;
  // The material's name as the record gives it ("Al(X)Ga(1-X)As"); filled
  // in results and by Stack::fromDeck, ignored on input.
  std::string material;

  static Layer index(double n, double thickness = 0.0, double loss = 0.0);
  static Layer model(double matsys, double x, double y, double thickness = 0.0,
                     double loss = 0.0);
};

enum class Polarisation { TE = 1, TM = 2 };

// The boundary conditions of the outer layers (MODCON card): kind KBC (0
// open non-eigen, 1 open eigen, 2 fixed admittance, 3 fixed impedance),
// wave direction KBD (1 inward, 2 outward) and the principal-branch angle
// APB in units of pi. The defaults are a guide's: radiation outward.
struct Boundary {
  int kbc1 = 1, kbc2 = 1;
  int kbd1 = 2, kbd2 = 2;
  double apb1 = 0.25, apb2 = 0.25;
};

struct Stack {
  std::vector<Layer> layers;  // top cladding first, any number (a deck holds at most 100)
  double wavelength = 0.83;   // free-space wavelength, um
  Polarisation polarisation = Polarisation::TE;
  Boundary boundary;

  // The stack of a deck at its first point: the layers as the deck reader
  // builds them (graded regions and well groups as their slices; a layer
  // keeps its material while its index is the model's), the wavelength,
  // polarisation and boundary conditions. exact: the deck's numbers as the
  // nearest double of their decimals (batch --exact) instead of the
  // program's single-precision reading. Throws DeckError.
  static Stack fromDeck(const std::string& path, bool exact = false);
};

// What a solve computes.
struct Options {
  // Modes wanted, lowest order first (the complete mode search); 0: every
  // guided mode, however many.
  int modes = 0;
  // The sampled near field and its width, the far field and its width, as
  // the batch run computes them (the deck's evaluation: at most 100 layers
  // and 10 modes). Off by default: Mode::field gives the field anywhere.
  bool nearField = false;
  bool farField = false;  // needs nearField
  double thetaMax = 90.0, thetaStep = 0.5;  // far-field angles, deg
  // Refine the field sampling until both widths change by less than this
  // (relative); 0 keeps the program's sampling. The batch run's default.
  double widthTolerance = 0.005;
  // A confinement factor for every layer (else for none).
  bool allGamma = true;
};

// The structure and the profile of a solved mode, shared by the copies of
// its Mode (the library's own type).
struct ModeShape;

struct Mode {
  int slot = 0;   // M, 1-based
  int order = 0;  // mode order: 0 fundamental
  int km = 0;     // status code KM: 5..7 converged, 4 not converged, <0 not searched
  std::string status;  // "converged", "not converged", ...
  std::string label;   // "TE0"
  bool converged = false;
  Complex qz, neff, phm;  // QZ = n_eff^2, effective index, phase integral
  double lossPerCm = 0.0, lossDbPerCm = 0.0;  // modal power loss (negative: gain)
  // Confinement factor of each layer of Point::gammaLayers (NaN: none):
  // the layer's share of the integral of |E|**2 (TE) or |H|**2 (TM) over
  // the whole cross-section, integrated exactly.
  std::vector<double> gamma;
  std::optional<double> fwhpNear, fwhpFar;  // um, deg
  std::vector<double> nearX;                // um
  std::vector<Complex> nearE;               // field, normalised to unit power
  std::vector<double> farTheta, farIntensity, farPhase;  // deg, 1 at the maximum, deg

  // The transverse field E (TE) or H (TM) at the positions x (um, 0 at the
  // top of the first finite layer, downward), normalised to unit power
  // (the integral of its squared modulus over the cross-section is 1) and
  // real and positive at x = 0. Throws EvaluationError for a mode that was
  // not solved.
  std::vector<Complex> field(const std::vector<double>& x) const;
  std::shared_ptr<const ModeShape> shape;
};

// A value a deck sweep set at a point ("WVL", "TL(3)").
struct Swept {
  std::string label;
  double value = 0.0;
  bool whole = false;  // a count
};

struct Point {
  int index = 0;  // 1-based, in sweep order
  std::vector<Swept> swept;
  double wavelength = 0.0;  // um
  Polarisation polarisation = Polarisation::TE;
  std::vector<int> gammaLayers;  // 1-based layers of Mode::gamma
  std::vector<Layer> layers;     // as evaluated
  std::vector<Mode> modes;       // by slot
};

// A deck evaluated with its sweeps.
struct Evaluation {
  std::vector<Point> points;
  std::vector<std::string> warnings;  // the deck reader's, located
};

// A fault of a deck, located: "deck.l98:3:14: unknown keyword NRAEL on
// LAYER card; did you mean NREAL?", the card line and a caret (what()).
class DeckError : public std::runtime_error {
 public:
  DeckError(const std::string& message, std::string file, int line, int column,
            std::string description, std::string hint);
  std::string file;
  int line = 0, column = 0;  // 1-based; 0 unknown
  std::string description, hint;
};

// A computation that could not finish (a stop of the program, a question
// nobody can answer).
class EvaluationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The guided modes of the stack, lowest order first: the complete mode
// search on the stack itself (no deck is written or read), for any number
// of layers and modes, with exact confinement factors. Orders the
// structure does not guide are left out. With the near or far field asked
// for, the stack is evaluated as a deck instead (at most 100 layers and 10
// modes). Throws std::invalid_argument for a stack the program cannot take
// (fewer than two layers, a thickness that is negative or no number, an
// index that is not positive, a material model outside its range: the
// message names the layer) and EvaluationError (boundary conditions or
// layers the complete search cannot count modes of).
Point solve(const Stack& stack, const Options& options = {});

// solve for every stack, on `threads` threads (0: every core), each with
// a state of its own; the results in the order of the stacks.
std::vector<Point> solveAll(const std::vector<Stack>& stacks, const Options& options = {},
                            int threads = 0);

// Evaluates a deck as the batch run does (the same sweep, sampling and
// record; no files written). A sweep under a complete search (KGSS 4 or
// 5) computes its points on `threads` threads (0: every core), with the
// results of the run on one; other sweeps carry values from point to
// point and run on one. Throws DeckError and EvaluationError.
Evaluation evaluate(const std::string& path, bool exact = false, int threads = 0);

// The shape of the mode QZ of the stack (what Mode::field reads), made
// again where a Mode's values travelled without it (a pickled mode); the
// stack a shape belongs to. Throws as solve does.
std::shared_ptr<const ModeShape> shapeOf(const Stack& stack, Complex qz);
const Stack& stackOf(const ModeShape& shape);

// Modal power loss alpha = 2 k0 Im(n_eff) in 1/cm for a wavelength in um.
double lossPerCm(Complex neff, double wavelength);

}  // namespace luntar98
