// The Luntar98 library: the modes of a planar multilayer waveguide from a
// C++ program. A Stack (layers, wavelength, polarisation, boundary
// conditions) goes in, the modes come out with the values the batch run
// writes: effective index, QZ, order, status, modal loss, confinement
// factors, the sampled near field, the far field and both widths. A deck
// reads into the same Stack, or is evaluated whole with its sweeps. The
// result types (Layer, Mode, Swept, Point) are in luntar98/types.h, which
// this header includes.
//
// Units: lengths in micrometres, layer loss in 1/um (as the deck's NLOSS),
// modal loss in 1/cm and dB/cm, angles in degrees.
//
// Every call works on a computation state of its own, so calls may run on
// any number of threads at once. The library owns the program's console:
// what the evaluation would print is kept per thread for the error
// messages, and a stop of the program becomes an exception.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "luntar98/types.h"

namespace luntar98 {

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
  // nearest double of their decimals (the default, as the batch run reads
  // them); false reads them in single precision, as the interactive shell
  // does (batch --single). Throws DeckError.
  static Stack fromDeck(const std::string& path, bool exact = true);
};

// What a solve computes.
struct Options {
  // Guided modes wanted, lowest order first (the complete mode search); 0:
  // every guided mode, however many.
  int modes = 0;
  // Leaky modes too (n_eff below a cladding's index: they radiate into it),
  // every one whose modal power loss is at most this, 1/cm; 0: guided
  // modes only. Mode::kind tells them apart.
  double maxLoss = 1000.0;
  // The sampled near field and its width, the far field and its width, as
  // the batch run computes them (the deck's evaluation: at most 100 layers
  // and 10 modes). Off by default: Mode::field gives the field anywhere.
  bool nearField = false;
  bool farField = false;  // needs nearField
  double thetaMax = 90.0, thetaStep = 0.5;  // far-field angles, deg
  // The index inside the facet in the far field's obliquity factor (the
  // deck's NBARFF; the help's page "THE FAR FIELD"): the guide's index.
  double nbarff = 3.45;
  // Refine the field sampling until both widths change by less than this
  // (relative); 0 keeps the program's sampling. The batch run's default.
  double widthTolerance = 0.005;
  // A confinement factor for every layer (else for none).
  bool allGamma = true;
  // Each mode's group index and dispersion, and its sensitivities to every
  // layer's thickness, index and composition (Mode::groupIndex ...
  // dneffDy), from the derivatives of the eigen-condition: together about
  // as much work as three evaluations of it per mode, no further solve.
  bool derivatives = true;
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

// The modes of the stack: every guided mode, lowest order first, then
// every leaky mode within Options::maxLoss by decreasing Re n_eff; the
// search of every kind of mode on the stack itself (no deck is written or
// read), for any number of layers and modes, layers of any complex
// permittivity (metals in TM too), with exact confinement factors. With the near or far field asked
// for, the stack is evaluated as a deck instead (at most 100 layers and 10
// modes). Throws std::invalid_argument for a stack the program cannot take
// (fewer than two layers, a thickness that is negative or no number, an
// index that is not positive, a material model outside its range: the
// message names the layer) and EvaluationError (closed boundaries, or
// modes that could not be counted: the message says why).
Point solve(const Stack& stack, const Options& options = {});

// Throws std::invalid_argument for a layer no stack can hold, whatever
// the stack: a negative thickness, a negative index, n = 0 without loss
// (with loss it is a metal), a loss or thickness that is no number.
void checkLayer(const Layer& layer);

// solve for every stack, on `threads` threads (0: every core), each with
// a state of its own; the results in the order of the stacks.
std::vector<Point> solveAll(const std::vector<Stack>& stacks, const Options& options = {},
                            int threads = 0);

// Evaluates a deck as the batch run does (the same sweep, sampling and
// record; no files written). A sweep under a complete search (KGSS 4 or
// 5) computes its points on `threads` threads (0: every core), with the
// results of the run on one; other sweeps carry values from point to
// point and run on one. exact as in Stack::fromDeck. Throws DeckError and
// EvaluationError.
Evaluation evaluate(const std::string& path, bool exact = true, int threads = 0);

// The shape of the mode QZ of the stack (what Mode::field reads), made
// again where a Mode's values travelled without it (a pickled mode); the
// stack a shape belongs to. Throws as solve does.
std::shared_ptr<const ModeShape> shapeOf(const Stack& stack, Complex qz);
const Stack& stackOf(const ModeShape& shape);

// How the confinement factor of layer `layer` (1-based) of the solved mode
// m moves with every layer's thickness (per um; 0 for the claddings) and
// index n (per unit, the layer's loss held), in layer order (NaN for the
// thickness of a layer that has none). The root is
// continued exactly to each shifted stack (Newton on the eigen-condition
// from its tangent, Mode::dneffD...) and the exact integrals are
// differenced there, at four steps extrapolated to fourth order: about
// 1e-9 of the factor. Throws EvaluationError for a mode without a shape
// (not solved, or not converged) and std::invalid_argument for a layer the
// stack does not have.
struct GammaSlopes {
  std::vector<double> thickness, index;
};
GammaSlopes gammaSlopes(const Mode& m, int layer);

// Modal power loss alpha = 2 k0 Im(n_eff) in 1/cm for a wavelength in um.
double lossPerCm(Complex neff, double wavelength);

}  // namespace luntar98
