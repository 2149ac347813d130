// The report of an evaluation: one self-contained HTML page (inline SVG
// figures, inline CSS, a small inline script for hover read-outs; no
// external reference of any kind) and, on request, each figure as a
// standalone SVG file. Built from the result record (output/record.h);
// written by the batch run and the shell's PLOT command.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "output/record.h"
#include "report/svg.h"

class Staging;

// What the page says about the run besides the points.
struct ReportInfo {
  std::string deck;    // as given
  std::string prefix;  // of the output files
};

// Up to this many points a sweep's page is built from every point; past
// it the sweep figures draw a selection (ReportPoints), so that the page of
// a sweep of any length is made in bounded memory.
inline constexpr std::size_t kReportEveryPoint = 4096;

// What the page reads of every point, taken point by point so that it holds
// also where the figures draw a selection: the counts of the header line,
// the largest confinement factor of each listed layer (which layers the
// page shows), and the swept values in order of appearance with the number
// of steps at which each changed (the x axis of the sweep figures).
// Written by add(); read by the page.
struct SweepTally {
  std::size_t points = 0, modes = 0, converged = 0;
  std::size_t empty = 0;                   // slots with no mode to find (KM < 0)
  std::size_t fewest = 0, most = 0;        // converged modes at a point, least and most
  std::map<int, double> gammaPeak;  // listed layer -> largest Γ of a converged mode (0 without)
  std::vector<std::string> labels;
  std::vector<int> changes;  // per label
  std::vector<double> last;  // per label, its value at the previous point (NaN where absent)
  void add(const Point& p);
};

// The figures of the points, in page order: the index profile with the
// modes' intensities and the far fields of the representative point (the
// first; past three modes a small panel each), then for a sweep n_eff, modal loss, confinement factors and both
// widths against the innermost swept value. Ids: profile, farfield, neff,
// loss, gamma, fwhp-near, fwhp-far. A figure without data is left out.
std::vector<svg::Figure> reportFigures(const std::vector<Point>& points);

// The whole page.
std::string reportHtml(const ReportInfo& info, const std::vector<Point>& points);

// The points of a sweep as the page reads them, taken as the sweep hands
// them over (a Recorder sink), so that a long sweep keeps a few hundred
// bytes a point: the first point whole (the profile, far field and
// structure show it), each later one without its layers and sampled
// fields, and past the modes table's rows without its status texts and
// strongest layers.
// Past kReportEveryPoint points it keeps for the sweep figures only a
// selection, in stretches of the sweep whose length doubles whenever there
// would be more than 2048 of them (two neighbours merge): of each stretch
// its first and last point and, for every value a sweep figure plots (per
// mode slot n_eff, loss, both widths, Γ of each layer shown so far), the
// points where it is least and greatest and the first where it is missing
// (a gap). A screen column of a figure spans a stretch or more, and the
// figures' thinning keeps per column the same first, last, least and
// greatest, so the curves keep their shape; the header, the shown layers
// and the modes table read the tally and the first points.
class ReportPoints {
 public:
  void add(Point&& p);
  // The points the figures draw: every point, or the selection.
  const std::vector<Point>& points() const { return points_; }
  // The first points, of the modes table.
  const std::vector<Point>& head() const { return stretches_.empty() ? points_ : head_; }
  const SweepTally& tally() const { return tally_; }
  // The length of the stretches of the selection; 0 while every point is kept.
  std::size_t stretch() const { return stretches_.empty() ? 0 : width_; }

 private:
  struct Stretch {
    std::size_t begin;  // of its kept points in points_
    std::size_t count;  // of the sweep's points it covers
  };
  void select(Point&& p);
  std::size_t prune(std::size_t begin, std::size_t end, std::size_t to);
  std::vector<Point> points_, head_;
  std::vector<Stretch> stretches_;
  std::size_t width_ = 1;
  std::size_t slots_ = 0;
  SweepTally tally_;
};

std::vector<svg::Figure> reportFigures(const ReportPoints& page);
std::string reportHtml(const ReportInfo& info, const ReportPoints& page);

// Writes PREFIX.html, and with `svgFiles` each figure as PREFIX.<id>.svg,
// through `set`: they take their names when the caller commits it.
// Returns the names written, in order; a name that could not be written
// ends the list and goes into `failed` (then the set must not be
// committed).
std::vector<std::string> writeReport(Staging& set, const ReportInfo& info,
                                     const ReportPoints& page, bool svgFiles,
                                     std::string& failed);
// The name of the page writeReport writes for `prefix`.
std::string pageName(const std::string& prefix);
// Whether `name` (a file name without its folder) can be that of a figure
// writeReport writes for a prefix whose file name is `stem`: STEM.<id>.svg.
bool figureName(std::string_view stem, std::string_view name);
