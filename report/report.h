// The report of an evaluation: one self-contained HTML page (inline SVG
// figures, inline CSS, a small inline script for hover read-outs; no
// external reference of any kind) and, on request, each figure as a
// standalone SVG file. Built from the result record (output/record.h);
// written by the batch run and the shell's PLOT command.
#pragma once

#include <string>
#include <vector>

#include "output/record.h"
#include "report/svg.h"

// What the page says about the run besides the points.
struct ReportInfo {
  std::string deck;    // as given
  std::string prefix;  // of the output files
};

// The figures of the points, in page order: the index profile with the
// modes' intensities and the far fields of the representative point (the
// first), then for a sweep n_eff, modal loss, confinement factors and both
// widths against the innermost swept value. Ids: profile, farfield, neff,
// loss, gamma, fwhp-near, fwhp-far. A figure without data is left out.
std::vector<svg::Figure> FIGURES(const std::vector<PointResult>& points);

// The whole page.
std::string REPORTHTML(const ReportInfo& info, const std::vector<PointResult>& points);

// The points of a sweep as the page reads them, taken as the sweep hands
// them over (a Recorder sink), so that a long sweep keeps a few hundred
// bytes a point: the first point whole (the profile, far field and
// structure show it), each later one without its layers and sampled
// fields, and past the modes table's rows without its status texts.
class ReportPoints {
 public:
  void add(PointResult&& p);
  const std::vector<PointResult>& points() const { return points_; }

 private:
  std::vector<PointResult> points_;
};

// Writes PREFIX.html, and with `svgFiles` each figure as PREFIX.<id>.svg.
// Returns the names written, in order; a name that could not be written
// ends the list and goes into `failed`.
std::vector<std::string> WRITEREPORT(const ReportInfo& info, const std::vector<PointResult>& points,
                                     bool svgFiles, std::string& failed);
