// The result record of an evaluation: what a front end collects at every
// point and mode of the sweep (through the sweep's hooks) to write or show
// the results. Written by Recorder::mode and Recorder::point; read by the
// batch run's CSV and JSON writers and by every front end that reports
// results.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/complex.h"
#include "fields/state.h"
#include "output/results.h"

struct ModeResult {
  int slot = 0;       // M
  int order = 0;      // MM = M + MO
  int km = 0;         // status KM
  std::string status;  // converged, not converged, no mode of this order ...
  bool converged = false;  // KM 5..7: the root and the values below exist
  Complex qz, neff, phm;
  std::vector<std::optional<double>> gamma;  // per layer of PointResult::gammaLayers
  std::optional<double> fwhpNear, fwhpFar;  // um, deg
  std::vector<double> nearX;                // um
  std::vector<Complex> nearE;               // field, normalised to the power PFIELD
  std::vector<double> farTheta, farIntensity, farPhase;  // deg, 1 at the maximum, deg
};

struct LayerResult {
  double n = 0.0, loss = 0.0, thickness = 0.0;  // NREAL, NLOSS (1/um), TL (um)
  // The material model that gave n, when one did: MATSYS as the deck
  // writes it (the model code / 10: 1 InGaAsP, 9.1 the second InGaAs fit),
  // the system and the composition fractions.
  std::optional<double> matsys;
  std::string material;  // "Al(X)Ga(1-X)As"; empty without a model
  double x = 0.0, y = 0.0;
};

struct PointResult {
  int index = 0;  // 1-based, in sweep order
  std::vector<Swept> swept;
  double wvl = 0.0;  // um
  std::string polarisation;  // TE or TM
  std::vector<int> gammaLayers;  // the layers of the confinement factors
  std::vector<LayerResult> layers;
  std::vector<ModeResult> modes;  // slots 1..MN
};

// Collects the results: mode() is the sweep's per-mode observer, point()
// its per-point one. Finished points are numbered in sweep order and kept
// (points()), or handed one by one to a sink that a front end writing as
// it goes installs before the sweep (then nothing is kept here).
class Recorder {
 public:
  using Sink = std::function<void(PointResult&&)>;
  void mode(const State& st, int M);
  // finish() then add().
  void point(const State& st);
  // The current point's result, built from the state with the fields that
  // mode() collected since the last one; not yet numbered or kept (a worker
  // of the parallel sweep hands it to the recorder of its run).
  PointResult finish(const State& st);
  // Numbers the point (the next index of the sweep) and keeps it or hands
  // it to the sink.
  void add(PointResult&& p);
  void sink(Sink s) { sink_ = std::move(s); }
  const std::vector<PointResult>& points() const { return points_; }
  int count() const { return count_; }
  // Whether some slot holds a mode that did not converge (KM 4).
  bool unconverged() const { return unconverged_; }

 private:
  std::vector<ModeResult> fields_;  // the fields of the current point's modes
  std::vector<PointResult> points_;
  Sink sink_;
  int count_ = 0;
  bool unconverged_ = false;
};

// The confinement factor of layer L for mode m of point p, when FLDINT
// gave one.
std::optional<double> gammaOf(const PointResult& p, const ModeResult& m, int L);
// Every layer with a confinement factor at some point, in increasing order.
std::vector<int> allGammaLayers(const std::vector<PointResult>& points);

// The mode's label: polarisation and order ("TE0", "TM1").
std::string modeLabel(const PointResult& p, const ModeResult& m);

// alpha = 2 k0 Im(n_eff), the modal power loss in 1/cm (negative for gain),
// with k0 = 2 pi / WVL and WVL in um.
double modalLossPerCm(Complex neff, double wvl);
// The same in dB/cm.
double modalLossDbPerCm(Complex neff, double wvl);
