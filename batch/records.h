// The machine-readable results of a batch run: what the sweep's observers
// collect at every point and mode, and the writers of the three files
// PREFIX.modes.csv (one row per point and slot), PREFIX.json (the same with
// the structure, the settings and the sampled fields) and PREFIX.fields.csv
// (near and far fields, one row per sample).
//
// CSV numbers are written in the shortest form that reads back as the same
// double (std::to_chars); a value that does not exist is an empty cell.
#pragma once

#include <optional>
#include <ostream>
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
// its per-point one.
class Recorder {
 public:
  void mode(const State& st, int M);
  void point(const State& st);
  const std::vector<PointResult>& points() const { return points_; }
  // Whether some slot holds a mode that did not converge (KM 4).
  bool unconverged() const;

 private:
  std::vector<ModeResult> fields_;  // the fields of the current point's modes
  std::vector<PointResult> points_;
};

// What the JSON file says about the run besides the points.
struct RunInfo {
  std::string deck;    // as given
  std::string prefix;
  std::vector<std::string> sets;  // the --set arguments
  bool exact = false;
  int kgss = 0, mn = 0, kpol = 0;
};

// alpha = 2 k0 Im(n_eff), the modal power loss in 1/cm (negative for gain),
// with k0 = 2 pi / WVL and WVL in um.
double LOSS_PER_CM(Complex neff, double wvl);
// The same in dB/cm.
double LOSS_DB_PER_CM(Complex neff, double wvl);

void WRITEMODESCSV(std::ostream& out, const std::vector<PointResult>& points);
void WRITEFIELDSCSV(std::ostream& out, const std::vector<PointResult>& points);
void WRITEJSON(std::ostream& out, const RunInfo& run, const std::vector<PointResult>& points);
