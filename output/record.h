// The result record of an evaluation: what a front end collects at every
// point and mode of the sweep (through the sweep's hooks) to write or show
// the results. Its types are the library's public result types
// (include/luntar98/types.h: Point, Mode, Layer, Swept), named here
// without their namespace: the library hands the record back as it is, the
// batch run's CSV and JSON writers and the report page read it. Written by
// Recorder::mode and Recorder::point.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/complex.h"
#include "fields/state.h"
#include "luntar98/types.h"
#include "output/results.h"

using luntar98::Layer;
using luntar98::Mode;
using luntar98::Point;
using luntar98::Polarisation;

// Collects the results: mode() is the sweep's per-mode observer, point()
// its per-point one. Finished points are numbered in sweep order and kept
// (points()), or handed one by one to a sink that a front end writing as
// it goes installs before the sweep (then nothing is kept here).
class Recorder {
 public:
  using Sink = std::function<void(Point&&)>;
  void mode(const State& st, int M);
  // finish() then add().
  void point(const State& st);
  // The current point's result, built from the state with the fields that
  // mode() collected since the last one; not yet numbered or kept (a worker
  // of the parallel sweep hands it to the recorder of its run).
  Point finish(const State& st);
  // Numbers the point (the next index of the sweep) and keeps it or hands
  // it to the sink.
  void add(Point&& p);
  void sink(Sink s) { sink_ = std::move(s); }
  const std::vector<Point>& points() const { return points_; }
  int count() const { return count_; }
  // Whether some slot holds a mode that did not converge (KM 4).
  bool unconverged() const { return unconverged_; }

 private:
  std::vector<Mode> fields_;  // the fields of the current point's modes
  std::vector<Point> points_;
  Sink sink_;
  int count_ = 0;
  bool unconverged_ = false;
};

// Layer L of the stack as the state holds it (as evaluated), with its
// material model while its index is the model's; the claddings (layers 1
// and LN) semi-infinite, thickness 0.
Layer layerOf(const State& st, int L);
// Every layer of the point (at most the deck's 100), as layerOf gives them.
std::vector<Layer> layersOf(const State& st);

// The confinement factor of layer L for mode m of point p, when FLDINT
// gave one (to the converged modes, for every listed layer).
std::optional<double> gammaOf(const Point& p, const Mode& m, int L);
// The `count` layers with the largest confinement factors of the mode QZ
// of the point's structure, the largest first (Mode::strongest); empty
// where the shares do not exist: a mode that leaks (`leaks`, the
// search's code), a fixed boundary (KBC1 or KBC2 above 1).
std::vector<std::pair<int, double>> strongestLayers(const Structure& S, const BdyconRecord& B,
                                                    Complex QZ, int leaks, std::size_t count);
// Every layer with a confinement factor at some point, in increasing order.
std::vector<int> allGammaLayers(const std::vector<Point>& points);

// The kind of mode m from the claddings it leaks into (the search's
// Leaks: 0 guided, 1 top, 2 bottom, 3 both).
void setKind(Mode& m, int leaks);
// The claddings m leaks into, as setKind took them.
int leaksCode(const Mode& m);

// alpha = 2 k0 Im(n_eff), the modal power loss in 1/cm (negative for gain),
// with k0 = 2 pi / WVL and WVL in um.
double modalLossPerCm(Complex neff, double wvl);
// The same in dB/cm.
double modalLossDbPerCm(Complex neff, double wvl);

// The derivatives of the converged mode m (its QZ set) of the structure S
// on the sheet B of the mode (everymode.h's physicalSheet), with the
// layers as evaluated (their material models give the dispersion):
// groupIndex, gvd and dispersion, and with `sensitivities` the per-layer
// derivatives too (output/slopes.cpp). Leaves them empty where the
// derivatives do not exist.
void addSlopes(Mode& m, const Structure& S, const BdyconRecord& B, const std::vector<Layer>& layers,
               bool sensitivities);
// The same for slot M of the deck's search as the state holds it (the
// structure, the mode's sheet; the layers as layersOf gives them), m's qz
// and neff set from the slot; false when the slot holds no converged mode or the
// derivatives do not exist.
bool addSlopes(Mode& m, const State& st, int M, const std::vector<Layer>& layers,
               bool sensitivities);
