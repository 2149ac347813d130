// The report of an evaluation (see report.h): the figures built from the
// result record, the tables, and the page around them.
#include "report/report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "common/staging.h"

namespace {

// A mode's name in tables and legends: its label, marked when it leaks
// ("TE0 (leaky into the bottom)", "(leaky into both)").
std::string modeName(const Mode& m) {
  if (m.kind != "leaky") return m.label;
  return m.label + " (leaky into " + (m.leaksInto == "both" ? "" : "the ") + m.leaksInto + ")";
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NLOSS is an amplitude attenuation in 1/um: the intensity loss is twice
// it, and 1/um is 1e4/cm.
constexpr double kLossPerCmOfNloss = 2.0E4;
// Rows of the modes table: a long sweep's points stay in the CSV and JSON.
constexpr std::size_t kTablePoints = 50;
// The least span of the modal-loss axis, 1/cm.
constexpr double kLossSpan = 0.1;
// Modal losses within this of 0 (1/cm) are a lossless guide's rounding.
constexpr double kNoLoss = 1.0E-9;
// The far-field width bars: the first at half power, each next this much
// lower.
constexpr double kBarStep = 0.035;
// The material loss in the profile: black as the index, dotted.
constexpr int kLossStyle = 6;
// Layers whose confinement factors the figure and the table show: a deck
// that lists every layer (GAMALL) of a long stack would give a figure of
// hundreds of curves and a page of megabytes.
constexpr std::size_t kGammaShown = 6;

// More modes than this in one panel crowd it: each gets a small panel of
// its own (the profile's intensities, the far fields).
constexpr std::size_t kOverlaid = 3;
// The height of such a panel, px.
constexpr int kModePanel = 110;

// v with `digits` significant digits, fixed layout.
std::string sig(double v, int digits) {
  if (!std::isfinite(v)) return "";
  char b[64];
  std::snprintf(b, sizeof b, "%.*g", digits, v);
  std::string s(b);
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

using svg::esc;

std::string sweptText(const Swept& s) {
  return s.label + " = " + (s.whole ? std::to_string(std::lround(s.value)) : sig(s.value, 6));
}

// ---- the sweep's shape --------------------------------------------------

// The x axis of the sweep figures and the curves over it: the innermost
// swept value (the one that changes most often from point to point; the
// first of several that change together), and a group of points for each
// value of the outer swept values, in order of appearance.
struct Shape {
  std::string axis;                       // label of the swept value on the x axis
  std::vector<std::string> outer;         // labels of the outer values
  std::vector<std::vector<std::size_t>> groups;  // point indices per outer value
  std::vector<std::string> groupNames;    // "WVL = 0.85", empty with one group
};

double sweptOf(const Point& p, const std::string& label) {
  for (const Swept& s : p.swept)
    if (s.label == label) return s.value;
  return kNaN;
}

// The axis and outer values come from the tally of every point, the groups
// from the points the figures draw.
Shape shapeOf(const std::vector<Point>& points, const SweepTally& t) {
  Shape sh;
  const std::vector<std::string>& labels = t.labels;
  const std::vector<int>& changes = t.changes;
  int most = 0;
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (changes[k] > most) {
      most = changes[k];
      sh.axis = labels[k];
    }
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (changes[k] > 0 && changes[k] < most) sh.outer.push_back(labels[k]);
  std::map<std::vector<double>, std::size_t> index;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::vector<double> key;
    std::string name;
    for (const auto& l : sh.outer) {
      key.push_back(sweptOf(points[i], l));
      for (const Swept& s : points[i].swept)
        if (s.label == l) name += (name.empty() ? "" : ", ") + sweptText(s);
    }
    auto [it, fresh] = index.emplace(key, sh.groups.size());
    if (fresh) {
      sh.groups.emplace_back();
      sh.groupNames.push_back(name);
    }
    sh.groups[it->second].push_back(i);
  }
  return sh;
}

// ---- figures of the representative point -----------------------------

// The layer boundaries: x = 0 at the top of layer 2, layer L (2..LN-1)
// from the sum of the thicknesses above it; the claddings are open.
std::vector<double> interfaces(const Point& p) {
  std::vector<double> x{0.0};
  for (std::size_t L = 1; L + 1 < p.layers.size(); ++L) x.push_back(x.back() + p.layers[L].thickness);
  return x;
}

// The intensity of a mode's near field, 1 at its maximum; empty without one.
std::vector<double> intensity(const Mode& m) {
  std::vector<double> v;
  double top = 0.0;
  for (const Complex& e : m.nearE) {
    v.push_back(std::norm(e));
    top = std::max(top, v.back());
  }
  if (top > 0.0)
    for (double& s : v) s /= top;
  return v;
}

// A curve's name at its highest point, against the axis the curve is
// drawn against.
svg::Label peakLabel(const svg::Series& s) {
  std::size_t top = 0;
  for (std::size_t i = 1; i < s.y.size(); ++i)
    if (s.y[i] > s.y[top]) top = i;
  return {s.x.empty() ? 0.0 : s.x[top], s.y.empty() ? 0.0 : s.y[top], s.label, s.style, s.right};
}

// The style of the mode in slot `slot` (0-based) in every figure; 0 is the
// index profile's.
int modeStyle(std::size_t slot) { return 1 + static_cast<int>(slot); }

svg::Figure titled(const std::string& id, const std::string& title, const std::string& x) {
  svg::Figure f;
  f.id = id;
  f.title = title;
  f.x.title = x;
  return f;
}

// The foot of the index axis when some layers' index lies far below the
// rest (air or glass over a semiconductor guide), so that those layers do
// not flatten the guide into a line: a little below the least of the rest.
// NaN when every index belongs on the axis. "Far" is a gap between
// neighbouring indices of more than a tenth of the greatest index and more
// than twice the spread of the indices above it.
double indexFloor(const std::vector<Layer>& layers) {
  std::vector<double> n;
  for (const Layer& l : layers) n.push_back(l.n);
  std::sort(n.begin(), n.end());
  n.erase(std::unique(n.begin(), n.end()), n.end());
  if (n.size() < 2) return kNaN;
  const double top = n.back();
  for (std::size_t i = 1; i < n.size(); ++i) {
    const double gap = n[i] - n[i - 1], spread = top - n[i];
    if (gap > 0.1 * top && gap > 2.0 * spread)
      return n[i] - std::max(0.25 * spread, 0.05 * (top - n.front()));
  }
  return kNaN;
}

svg::Figure profileFigure(const Point& p) {
  svg::Figure f = titled("profile", "Index profile and mode intensities", "x (\u00b5m)");
  const auto xi = interfaces(p);
  // The field window, or the stack with a margin when no field was sampled.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const auto& m : p.modes)
    if (m.converged && !m.nearX.empty()) {
      lo = std::min(lo, m.nearX.front());
      hi = std::max(hi, m.nearX.back());
    }
  const double stack = xi.back() - xi.front();
  if (!(lo < hi)) {
    const double margin = std::max(0.5, 0.5 * stack);
    lo = xi.front() - margin;
    hi = xi.back() + margin;
  }
  lo = std::min(lo, xi.front());
  hi = std::max(hi, xi.back());
  f.x.fixed = true;
  f.x.lo = lo;
  f.x.hi = hi;

  svg::Panel top, bottom;
  top.height = 300;
  bottom.height = 110;
  top.y.title = "real index n";
  top.y2 = {"normalised intensity", true, 0.0, 1.1};
  bottom.y.title = "loss (1/cm)";
  svg::Series n{"real index n", {}, {}, 0, false, false, true};
  svg::Series a{"material loss 2\u00b7NLOSS", {}, {}, kLossStyle, false, false, true};
  const double floor = indexFloor(p.layers);
  if (!std::isnan(floor)) {
    double peak = floor;
    for (const Layer& l : p.layers) peak = std::max(peak, l.n);
    top.y.fixed = true;
    top.y.lo = floor;
    top.y.hi = peak + 0.1 * (peak - floor);
  }
  const std::size_t LN = p.layers.size();
  std::string offAxis;  // the layers below the axis and their indices
  for (std::size_t L = 0; L < LN; ++L) {
    const double x0 = L == 0 ? lo : xi[L - 1];
    const double x1 = L + 1 == LN ? hi : xi[L];
    // A layer below the axis stands on its foot, its index in its caption.
    const bool below = p.layers[L].n < floor;
    for (double x : {x0, x1}) {
      n.x.push_back(x);
      n.y.push_back(below ? floor : p.layers[L].n);
      a.x.push_back(x);
      a.y.push_back(p.layers[L].loss * kLossPerCmOfNloss);
    }
    std::string caption = "L" + std::to_string(L + 1);
    if (below) {
      const std::string off = "L" + std::to_string(L + 1) + " " + svg::fixed(p.layers[L].n, 2);
      caption += " n " + svg::fixed(p.layers[L].n, 2) + " \u2193";
      if (offAxis.find(off) == std::string::npos) offAxis += (offAxis.empty() ? "" : ", ") + off;
    }
    const svg::Band band{x0, x1, caption, L % 2 == 1};
    top.bands.push_back(band);
    bottom.bands.push_back({x0, x1, "", band.shaded});
  }
  if (!offAxis.empty()) top.y.title += " (below the axis: " + offAxis + ")";
  top.series.push_back(n);
  bottom.series.push_back(a);
  // Each mode's intensity, named at its peak (the figure's placement moves
  // a name that would cover another). Up to kOverlaid modes share the
  // index panel; more get a small panel each over the index drawn faint.
  std::vector<svg::Series> intensities;
  std::vector<svg::Label> names;
  for (std::size_t slot = 0; slot < p.modes.size(); ++slot) {
    const Mode& m = p.modes[slot];
    if (!m.converged || m.nearX.empty()) continue;
    svg::Series s{modeName(m), m.nearX, intensity(m), modeStyle(slot), true, true, false};
    names.push_back(peakLabel(s));
    intensities.push_back(std::move(s));
  }
  std::vector<svg::Panel> panels;
  if (intensities.size() <= kOverlaid) {
    top.series.insert(top.series.end(), intensities.begin(), intensities.end());
    top.labels = names;
    // Without a sampled field there is nothing against the right axis.
    if (intensities.empty()) top.y2 = {};
    panels.push_back(top);
  } else {
    n.faint = true;
    for (std::size_t k = 0; k < intensities.size(); ++k) {
      svg::Panel pa = top;
      pa.height = kModePanel;
      pa.y.title = "n";
      pa.y2.title = "intensity";
      pa.series = {n, intensities[k]};
      pa.labels = {names[k]};
      // The layers named once, over the first mode.
      if (k > 0)
        for (svg::Band& b : pa.bands) b.caption.clear();
      panels.push_back(std::move(pa));
    }
    // The axes are too short for the note on air: the title takes it.
    if (!offAxis.empty()) f.title += " (below the index axis: " + offAxis + ")";
  }
  // A panel of zeros says nothing: the loss panel only where a layer has
  // loss or gain.
  const bool lossy = std::any_of(p.layers.begin(), p.layers.end(),
                                 [](const Layer& l) { return l.loss != 0.0; });
  f.panels = std::move(panels);
  if (lossy) f.panels.push_back(bottom);
  return f;
}

// The half-power points of a curve as FTFELD's WIDTH finds them: the first
// rise above half maximum and the next fall below it. False without both.
bool halfPower(const std::vector<double>& x, const std::vector<double>& y, double& xl,
               double& xu) {
  const std::size_t n = std::min(x.size(), y.size());
  double q = 0.0;
  for (std::size_t i = 0; i < n; ++i) q = std::max(q, y[i]);
  if (n < 2 || q <= 0.0) return false;
  std::size_t i = 1;
  while (i < n && y[i] / q <= 0.5) ++i;
  if (i >= n || y[i] == y[i - 1]) return false;
  const std::size_t il = i;
  while (i < n && y[i] / q >= 0.5) ++i;
  if (i >= n) return false;
  auto cross = [&](std::size_t k) {
    return x[k - 1] + (0.5 * q - y[k - 1]) * (x[k] - x[k - 1]) / (y[k] - y[k - 1]);
  };
  xl = cross(il);
  xu = cross(i);
  return true;
}

svg::Figure farFigure(const Point& p) {
  svg::Figure f = titled("farfield", "Far field", "angle \u03b8 (deg)");
  svg::Panel pa;
  pa.height = 280;
  pa.y = {"intensity (1 at the maximum)", true, 0.0, 1.1};
  std::vector<svg::Panel> each;  // a panel a mode, used where they would crowd
  for (std::size_t slot = 0; slot < p.modes.size(); ++slot) {
    const Mode& m = p.modes[slot];
    const int style = modeStyle(slot);
    if (!m.converged || m.farTheta.empty()) continue;
    std::string label = modeName(m);
    svg::Panel own;
    own.height = kModePanel;
    own.y = {"intensity", true, 0.0, 1.1};
    double xl = 0, xu = 0;
    if (halfPower(m.farTheta, m.farIntensity, xl, xu)) {
      const double w = m.fwhpFar ? *m.fwhpFar : xu - xl;
      const std::string width = "FWHP " + svg::fixed(w, 2) + "\u00b0";
      label += ", " + width;
      const std::string data = "data-fwhp=\"" + svg::fixed(xu - xl, 4) + "\"";
      // Each mode's bar a little below the last one's, so that none
      // hides another; its ends on the half-power points. Alone in its
      // panel, a bar stands at half power with its width over it.
      const double y = 0.5 - kBarStep * static_cast<double>(pa.marks.size());
      pa.marks.push_back({xl, y, xu, y, "", style, false, data, 2.5});
      own.marks.push_back({xl, 0.5, xu, 0.5, width, style, false, data, 2.5});
    }
    svg::Series s{label, m.farTheta, m.farIntensity, style, false, true, false};
    own.labels.push_back(peakLabel(s));
    own.labels.back().text = modeName(m);
    own.series.push_back(s);
    each.push_back(std::move(own));
    pa.series.push_back(std::move(s));
  }
  if (each.size() > kOverlaid)
    f.panels = std::move(each);
  else
    f.panels = {pa};
  return f;
}

// ---- sweep figures -----------------------------------------------------

// The unit of a swept value, for the axis title.
std::string unitOf(const std::string& label) {
  if (label == "WVL" || label.rfind("TL(", 0) == 0) return " (\u00b5m)";
  return "";
}

// One figure over the sweep: for every mode slot (and every item of
// `items`, e.g. the confinement layers) one curve per group of the shape.
// `value` gives the value of a mode at a point, NaN for a gap.
template <typename Value>
svg::Figure sweepFigure(const std::vector<Point>& points, const Shape& sh,
                        const std::string& id, const std::string& title, const std::string& ytitle,
                        const std::vector<std::string>& items, Value value) {
  svg::Figure f = titled(id, title, sh.axis + unitOf(sh.axis));
  svg::Panel pa;
  pa.height = 240;
  pa.y.title = ytitle;
  std::size_t slots = 0;
  for (const auto& p : points) slots = std::max(slots, p.modes.size());
  // One curve a mode: the mode's style, as in the profile and the far
  // field; several a mode (layers, outer values): a style each.
  const std::size_t each = std::max<std::size_t>(1, items.size()) * sh.groups.size();
  int style = 0;
  bool any = false;
  for (std::size_t slot = 0; slot < slots; ++slot)
    for (std::size_t item = 0; item < std::max<std::size_t>(1, items.size()); ++item)
      for (std::size_t g = 0; g < sh.groups.size(); ++g) {
        svg::Series s;
        std::string mode;
        for (std::size_t i : sh.groups[g]) {
          const Point& p = points[i];
          s.x.push_back(sweptOf(p, sh.axis));
          double v = kNaN;
          if (slot < p.modes.size()) {
            const Mode& m = p.modes[slot];
            if (mode.empty()) mode = modeName(m);
            if (m.converged) v = value(p, m, item);
          }
          any = any || std::isfinite(v);
          s.y.push_back(v);
        }
        s.label = mode;
        if (!items.empty()) s.label += " " + items[item];
        if (!sh.groupNames[g].empty()) s.label += ", " + sh.groupNames[g];
        s.style = each == 1 ? modeStyle(slot) : style;
        ++style;
        pa.series.push_back(std::move(s));
      }
  if (!any) return {};
  f.panels = {pa};
  return f;
}

double orNaN(const std::optional<double>& v) { return v ? *v : kNaN; }

// ---- tables ------------------------------------------------------------

// The listed layers the page shows, ascending: all of them, or the
// kGammaShown whose confinement factor peaks highest over every point and
// mode (the ones a designer looks for: well, core, guide).
std::vector<int> shownGammaLayers(const SweepTally& t) {
  std::vector<int> layers;
  for (const auto& [L, g] : t.gammaPeak) layers.push_back(L);
  if (layers.size() <= kGammaShown) return layers;
  std::vector<std::pair<double, int>> peak;
  for (const auto& [L, g] : t.gammaPeak) peak.emplace_back(-g, L);
  std::sort(peak.begin(), peak.end());  // largest first; equal peaks by layer
  layers.clear();
  for (std::size_t i = 0; i < kGammaShown; ++i) layers.push_back(peak[i].second);
  std::sort(layers.begin(), layers.end());
  return layers;
}

// The sentence that says so when the page shows fewer layers than listed.
std::string gammaNote(const SweepTally& t) {
  const std::size_t listed = t.gammaPeak.size();
  if (listed <= kGammaShown) return "";
  return "<p class=\"note\">Confinement factors of the " + std::to_string(kGammaShown) +
         " layers (of " + std::to_string(listed) +
         " listed) with the largest; every layer's are in the CSV and JSON files of the run.</p>\n";
}

// The layers that hold the most of a mode's light with their confinement
// factors ("Γ<sub>3</sub> 0.7120, Γ<sub>2</sub> 0.1440"), for a deck that lists no layer.
std::string strongestText(const Mode& m) {
  std::string s;
  for (const auto& [L, g] : m.strongest)
    s += (s.empty() ? "" : ", ") + std::string("\u0393<sub>") + std::to_string(L) + "</sub> " +
         svg::fixed(g, 4);
  return s;
}

// Whether a point's modes carry the layers that hold the most of their
// light; the page shows those where the deck lists no layer.
bool hasStrongest(const Point& p) {
  return std::any_of(p.modes.begin(), p.modes.end(),
                     [](const Mode& m) { return m.converged && !m.strongest.empty(); });
}

// The rows of the first of `points`; the tally gives the run's count.
std::string modesTable(const std::vector<Point>& points, const SweepTally& t) {
  const auto layers = shownGammaLayers(t);
  const bool strongest =
      t.gammaPeak.empty() && std::any_of(points.begin(), points.end(), hasStrongest);
  const std::size_t total = t.points;
  const bool sweep = total > 1;
  // The group index where the run has it (the deck's run always does).
  const bool group = std::any_of(points.begin(), points.end(), [](const Point& p) {
    return std::any_of(p.modes.begin(), p.modes.end(),
                       [](const Mode& m) { return m.converged && m.groupIndex; });
  });
  std::string o = "<table class=\"modes\" data-table=\"modes\">\n<thead><tr>";
  if (sweep) o += "<th>point</th><th>swept</th>";
  o += "<th>mode</th><th>n<sub>eff</sub></th>";
  if (group) o += "<th>n<sub>g</sub></th>";
  o += "<th>loss (1/cm)</th>";
  for (int L : layers) o += "<th>\u0393<sub>" + std::to_string(L) + "</sub></th>";
  if (strongest) o += "<th>largest \u0393</th>";
  o += "<th>FWHP near (\u00b5m)</th><th>FWHP far (deg)</th><th>status</th></tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < points.size() && i < kTablePoints; ++i) {
    const Point& p = points[i];
    std::string swept;
    for (const Swept& s : p.swept) swept += (swept.empty() ? "" : ", ") + sweptText(s);
    for (const Mode& m : p.modes) {
      o += std::string("<tr") +
           (m.converged ? "" : m.km < 0 ? " class=\"empty\"" : " class=\"failed\"") + ">";
      if (sweep) o += "<td>" + std::to_string(p.index) + "</td><td>" + esc(swept) + "</td>";
      o += "<td>" + esc(modeName(m)) + "</td>";
      if (m.converged) {
        // Loss to 0.001/cm: a lossless guide's rounding noise (1e-8/cm)
        // reads as 0.000, not as a loss.
        o += "<td>" + svg::fixed(m.neff.real(), 6) + "</td>";
        if (group) o += "<td>" + (m.groupIndex ? svg::fixed(m.groupIndex->real(), 6) : "") + "</td>";
        o += "<td>" + svg::fixed(m.lossPerCm, 3) + "</td>";
      } else {
        o += group ? "<td></td><td></td><td></td>" : "<td></td><td></td>";
      }
      for (int L : layers) {
        const auto g = m.converged ? gammaOf(p, m, L) : std::nullopt;
        o += "<td>" + (g ? svg::fixed(*g, 4) : std::string()) + "</td>";
      }
      if (strongest) o += "<td>" + (m.converged ? strongestText(m) : std::string()) + "</td>";
      o += "<td>" + (m.converged && m.fwhpNear ? svg::fixed(*m.fwhpNear, 4) : std::string()) +
           "</td><td>" + (m.converged && m.fwhpFar ? svg::fixed(*m.fwhpFar, 2) : std::string()) +
           "</td><td>" + esc(m.status) + "</td></tr>\n";
    }
  }
  o += "</tbody></table>\n";
  if (total > kTablePoints)
    o += "<p class=\"note\">The first " + std::to_string(kTablePoints) + " of " +
         std::to_string(total) +
         " points; every point is in the CSV and JSON files of the run.</p>\n";
  return o;
}

std::string structureTable(const Point& p) {
  std::string o =
      "<table class=\"structure\" data-table=\"structure\">\n<thead><tr><th>layer</th><th>n</th>"
      "<th>NLOSS (1/\u00b5m)</th><th>thickness (\u00b5m)</th><th>material</th></tr></thead>\n"
      "<tbody>\n";
  const std::size_t LN = p.layers.size();
  for (std::size_t L = 0; L < LN; ++L) {
    const Layer& l = p.layers[L];
    std::string material = l.material;
    if (!material.empty()) material += ", X = " + sig(l.x, 4) + ", Y = " + sig(l.y, 4);
    const bool outer = L == 0 || L + 1 == LN;
    o += "<tr><td>" + std::to_string(L + 1) + "</td><td>" + svg::fixed(l.n, 5) + "</td><td>" +
         sig(l.loss, 4) + "</td><td>" +
         (outer ? std::string("semi-infinite") : sig(l.thickness, 5)) + "</td><td>" +
         esc(material) + "</td></tr>\n";
  }
  o += "</tbody></table>\n";
  return o;
}

std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the header says of the modes: how many the search found (at every
// point of a sweep), and how many searches did not converge. Slots the
// structure has no mode for are not failures.
std::string modesFound(const SweepTally& t) {
  std::string s;
  if (t.points <= 1 || t.fewest == t.most)
    s = count(t.most, "mode", "modes") + " found" + (t.points > 1 ? " at every point" : "");
  else
    s = std::to_string(t.fewest) + " to " + std::to_string(t.most) + " modes found per point";
  const std::size_t failed = t.modes - t.converged - t.empty;
  if (failed > 0) s += "; " + count(failed, "search", "searches") + " did not converge";
  return s;
}

// Under the profile of a deck that lists no layer: the layers that hold
// the most of each mode's light.
std::string profileCaption(const Point& p, const SweepTally& t) {
  if (!t.gammaPeak.empty() || !hasStrongest(p)) return "";
  std::string o;
  for (const Mode& m : p.modes)
    if (m.converged && !m.strongest.empty())
      o += "<br>" + esc(modeName(m)) + ": " + strongestText(m);
  return "<figcaption class=\"note\" data-caption=\"strongest\">The layers that hold the most "
         "light, with their confinement factors \u0393:" +
         o + "</figcaption>\n";
}

constexpr const char* kStyle = R"(body{font-family:"DejaVu Sans",Verdana,sans-serif;margin:24px;color:#111;max-width:1100px}
h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:28px 0 6px;border-bottom:1px solid #bbb}
p{margin:4px 0}.note{color:#444;font-size:13px}
figure{margin:8px 0}svg{display:block;max-width:100%;height:auto}
table{border-collapse:collapse;font-size:13px;margin:6px 0}
th,td{border:1px solid #bbb;padding:3px 8px;text-align:right}th{background:#eee}
td:first-child,th:first-child{text-align:left}tr.failed td{color:#a00}tr.empty td{color:#777}
)";

// Hover read-out: the data coordinates under the pointer in the corner of
// the figure. The figures do not need it.
constexpr const char* kScript = R"(document.querySelectorAll('svg[data-figure]').forEach(function(s){
var out=s.querySelector('text.readout');if(!out)return;
s.addEventListener('mousemove',function(e){var m=s.getScreenCTM();if(!m)return;
var q=new DOMPoint(e.clientX,e.clientY).matrixTransform(m.inverse());var t='';
s.querySelectorAll('g[data-map]').forEach(function(g){var a=g.getAttribute('data-map').split(' ').map(Number);
if(q.x>=a[0]&&q.x<=a[0]+a[2]&&q.y>=a[1]&&q.y<=a[1]+a[3]){
var x=a[4]+(q.x-a[0])/a[2]*(a[5]-a[4]),y=a[7]-(q.y-a[1])/a[3]*(a[7]-a[6]);
t='x '+x.toPrecision(5)+'  y '+y.toPrecision(5);}});out.textContent=t;});
s.addEventListener('mouseleave',function(){out.textContent='';});});
)";

// What a page is built from: the points its figures draw, the first
// points (of the modes table), the tally of every point, and the length of
// the stretches of a selection (0: the figures draw every point).
struct View {
  const std::vector<Point>& points;
  const std::vector<Point>& head;
  const SweepTally& tally;
  std::size_t stretch;
};

std::vector<svg::Figure> figures(const View& w) {
  const std::vector<Point>& points = w.points;
  std::vector<svg::Figure> v;
  if (points.empty()) return v;
  const Point& first = points.front();
  v.push_back(profileFigure(first));
  svg::Figure far = farFigure(first);
  if (!far.panels.front().series.empty()) v.push_back(std::move(far));
  if (w.tally.points < 2) return v;
  const Shape sh = shapeOf(points, w.tally);
  if (sh.axis.empty()) return v;
  auto add = [&](svg::Figure f) {
    if (!f.panels.empty()) v.push_back(std::move(f));
  };
  add(sweepFigure(points, sh, "neff", "Effective index", "n_eff", {},
                  [](const Point&, const Mode& m, std::size_t) { return m.neff.real(); }));
  svg::Figure loss = sweepFigure(points, sh, "loss", "Modal loss", "loss \u03b1 (1/cm)", {},
                                 [](const Point&, const Mode& m, std::size_t) {
                                   return m.lossPerCm;
                                 });
  // A lossless guide's loss is rounding noise: no figure. Small losses are
  // shown about a span that keeps noise flat.
  bool lossy = false;
  for (const auto& p : points)
    for (const auto& m : p.modes) lossy = lossy || (m.converged && std::fabs(m.lossPerCm) > kNoLoss);
  if (!loss.panels.empty()) loss.panels.front().y.minSpan = kLossSpan;
  if (lossy) add(std::move(loss));
  const auto layers = shownGammaLayers(w.tally);
  std::vector<std::string> names;
  for (int L : layers) names.push_back("\u0393" + std::to_string(L));
  if (!layers.empty())
    add(sweepFigure(points, sh, "gamma", "Confinement factors", "\u0393", names,
                    [&](const Point& p, const Mode& m, std::size_t k) {
                      return orNaN(gammaOf(p, m, layers[k]));
                    }));
  add(sweepFigure(points, sh, "fwhp-near", "Near-field width", "FWHP near (\u00b5m)", {},
                  [](const Point&, const Mode& m, std::size_t) {
                    return orNaN(m.fwhpNear);
                  }));
  add(sweepFigure(points, sh, "fwhp-far", "Far-field width", "FWHP far (deg)", {},
                  [](const Point&, const Mode& m, std::size_t) {
                    return orNaN(m.fwhpFar);
                  }));
  return v;
}

std::string page(const ReportInfo& info, const View& w) {
  const std::vector<Point>& points = w.points;
  const SweepTally& t = w.tally;
  std::string o = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  o += "<title>Luntar98: " + esc(info.deck) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
  o += "<h1>Luntar98 report: " + esc(info.deck) + "</h1>\n";
  if (points.empty()) {
    o += "<p>The evaluation gave no point.</p>\n</body>\n</html>\n";
    return o;
  }
  const Point& first = points.front();
  o += "<p>Output prefix " + esc(info.prefix) + "; " + std::to_string(t.points) +
       (t.points == 1 ? " point" : " points") + ", " + luntar98::name(first.polarisation) + ", " +
       modesFound(t) + ".</p>\n";

  const auto figs = figures(w);
  auto figure = [&](const std::string& id) -> const svg::Figure* {
    for (const auto& f : figs)
      if (f.id == id) return &f;
    return nullptr;
  };
  std::string at = "at \u03bb = " + sig(first.wavelength, 6) + " \u00b5m";
  if (t.points > 1) {
    std::string swept;
    for (const Swept& s : first.swept) swept += ", " + sweptText(s);
    at = "of the first point of the sweep (point 1" + swept + "), " + at;
  }
  o += "<h2>Index profile and modes</h2>\n<p class=\"note\">The structure " + at +
       "; the claddings are drawn out to the field window. Each mode's intensity is "
       "normalised to 1 at its maximum" +
       (figure("profile")->panels.size() > kOverlaid
            ? "; more than " + std::to_string(kOverlaid) +
                  " modes are drawn in a panel each, over the "
                  "index profile drawn light"
            : std::string()) +
       ".</p>\n";
  bool fields = false;
  for (const auto& m : first.modes) fields = fields || !m.nearX.empty();
  if (!fields)
    o += "<p class=\"note\">No mode field was sampled: FFPLT=1 or NFPLT=1 on the CASE card "
         "(or --set CASE.FFPLT=1) adds the intensities and the far field.</p>\n";
  o += "<figure>\n" + svg::render(*figure("profile"), false) + profileCaption(first, t) +
       "</figure>\n";
  if (const svg::Figure* f = figure("farfield")) {
    o += "<h2>Far field</h2>\n<p class=\"note\">The modes " + at +
         "; each mode's bar marks the full width at half power (FWHP) of its first lobe" +
         (f->panels.size() > kOverlaid
              ? ", in a panel of its own for each mode"
              : ", the first mode's at half power, the others' a little below "
                "it so that none hides another") +
         ".</p>\n";
    o += "<figure>\n" + svg::render(*f, false) + "</figure>\n";
  }
  if (t.points > 1) {
    o += "<h2>Over the sweep</h2>\n<p class=\"note\">One curve per mode";
    const Shape sh = shapeOf(points, t);
    if (sh.groups.size() > 1) o += " and value of " + esc([&] {
      std::string s;
      for (const auto& l : sh.outer) s += (s.empty() ? "" : ", ") + l;
      return s;
    }());
    o += "; a point where the mode was not found leaves a gap.</p>\n";
    if (w.stretch > 0)
      o += "<p class=\"note\">The figures show " + std::to_string(points.size()) + " of " +
           std::to_string(t.points) + " points: of each stretch of " + std::to_string(w.stretch) +
           " points the first, the last, and where each plotted value is least, greatest or "
           "missing; every point is in the CSV and JSON files of the run.</p>\n";
    o += gammaNote(t);
    for (const char* id : {"neff", "loss", "gamma", "fwhp-near", "fwhp-far"})
      if (const svg::Figure* f = figure(id)) o += "<figure>\n" + svg::render(*f, false) + "</figure>\n";
  }
  o += "<h2>Modes</h2>\n" + (t.points > 1 ? "" : gammaNote(t)) + modesTable(w.head, t);
  o += "<h2>Structure</h2>\n<p class=\"note\">The layers " + at + ".</p>\n" + structureTable(first);
  o += "<script>\n" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  return o;
}

template <typename T>
void drop(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// The values the sweep figures plot of point p, in a fixed order: per mode
// slot n_eff, loss, FWHP near and far and Γ of each of `layers`; NaN where
// the curve has a gap.
void plotted(const Point& p, std::size_t slots, const std::vector<int>& layers,
             std::vector<double>& out) {
  out.clear();
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const Mode* m = slot < p.modes.size() && p.modes[slot].converged ? &p.modes[slot] : nullptr;
    out.push_back(m ? m->neff.real() : kNaN);
    out.push_back(m ? m->lossPerCm : kNaN);
    out.push_back(m ? orNaN(m->fwhpNear) : kNaN);
    out.push_back(m ? orNaN(m->fwhpFar) : kNaN);
    for (int L : layers) out.push_back(m ? orNaN(gammaOf(p, *m, L)) : kNaN);
  }
}

// Stretches of the selection: past this many, two neighbours merge.
constexpr std::size_t kStretches = 2048;

SweepTally tallyOf(const std::vector<Point>& points) {
  SweepTally t;
  for (const auto& p : points) t.add(p);
  return t;
}

}  // namespace

void SweepTally::add(const Point& p) {
  for (const Swept& s : p.swept)
    if (std::find(labels.begin(), labels.end(), s.label) == labels.end()) {
      // A value absent from the points before reads NaN there, which
      // differs from itself: a change at each of their steps.
      labels.push_back(s.label);
      changes.push_back(points > 0 ? static_cast<int>(points) - 1 : 0);
      last.push_back(kNaN);
    }
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const double v = sweptOf(p, labels[k]);
    if (points > 0 && v != last[k]) ++changes[k];
    last[k] = v;
  }
  for (int L : p.gammaLayers) {
    double& g = gammaPeak.try_emplace(L, 0.0).first->second;
    for (const auto& m : p.modes)
      if (const auto v = m.converged ? gammaOf(p, m, L) : std::nullopt) g = std::max(g, *v);
  }
  std::size_t found = 0;
  for (const auto& m : p.modes) {
    ++modes;
    found += m.converged ? 1 : 0;
    empty += m.km < 0 ? 1 : 0;
  }
  converged += found;
  fewest = points == 0 ? found : std::min(fewest, found);
  most = std::max(most, found);
  ++points;
}

std::vector<svg::Figure> reportFigures(const std::vector<Point>& points) {
  const SweepTally t = tallyOf(points);
  return figures({points, points, t, 0});
}

std::vector<svg::Figure> reportFigures(const ReportPoints& page) {
  return figures({page.points(), page.head(), page.tally(), page.stretch()});
}

std::string reportHtml(const ReportInfo& info, const std::vector<Point>& points) {
  const SweepTally t = tallyOf(points);
  return page(info, {points, points, t, 0});
}

std::string reportHtml(const ReportInfo& info, const ReportPoints& p) {
  return page(info, {p.points(), p.head(), p.tally(), p.stretch()});
}

void ReportPoints::add(Point&& p) {
  tally_.add(p);
  if (tally_.points > 1) {
    drop(p.layers);
    for (Mode& m : p.modes) {
      drop(m.nearX);
      drop(m.nearE);
      drop(m.farTheta);
      drop(m.farIntensity);
      drop(m.farPhase);
      m.gamma.shrink_to_fit();
      if (tally_.points > kTablePoints) {
        std::string().swap(m.status);
        drop(m.strongest);
      }
    }
  }
  // The recorder fills these slot by slot: a vector grown to 8 slots for 5
  // modes would keep three more for every point.
  p.modes.shrink_to_fit();
  p.swept.shrink_to_fit();
  p.gammaLayers.shrink_to_fit();
  slots_ = std::max(slots_, p.modes.size());
  if (tally_.points <= kReportEveryPoint) {
    points_.push_back(std::move(p));
    return;
  }
  if (stretches_.empty()) {
    // The table keeps its points; all so far go into stretches.
    head_.assign(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(kTablePoints));
    std::vector<Point> all;
    all.swap(points_);
    for (Point& q : all) select(std::move(q));
  }
  select(std::move(p));
}

void ReportPoints::select(Point&& p) {
  if (stretches_.empty() || stretches_.back().count == width_) {
    if (stretches_.size() == kStretches) {
      std::size_t to = 0;
      for (std::size_t i = 0; i < kStretches; i += 2) {
        const std::size_t begin = stretches_[i].begin;
        const std::size_t end = i + 2 < kStretches ? stretches_[i + 2].begin : points_.size();
        const std::size_t count = stretches_[i].count + stretches_[i + 1].count;
        stretches_[i / 2] = {to, count};
        to = prune(begin, end, to);
      }
      points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(to), points_.end());
      stretches_.resize(kStretches / 2);
      width_ *= 2;
    }
    stretches_.push_back({points_.size(), 0});
  }
  points_.push_back(std::move(p));
  ++stretches_.back().count;
  const std::size_t begin = stretches_.back().begin;
  points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(prune(begin, points_.size(), begin)),
                points_.end());
}

// Of the points [begin, end) of one stretch, moves those it keeps (its
// first and last, and for every plotted value the first point where it is
// least, greatest and missing) to `to` onward in order; returns their end.
// The values of Γ are those of the layers shown so far: a deck listing
// every layer of a long stack would otherwise keep hundreds a stretch.
std::size_t ReportPoints::prune(std::size_t begin, std::size_t end, std::size_t to) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  const std::size_t n = end - begin;
  const std::vector<int> layers = shownGammaLayers(tally_);
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  std::vector<double> v, lo, hi;
  std::vector<std::size_t> least, greatest, gap;
  for (std::size_t i = 0; i < n; ++i) {
    plotted(points_[begin + i], slots_, layers, v);
    if (i == 0) {
      lo.assign(v.size(), std::numeric_limits<double>::infinity());
      hi.assign(v.size(), -std::numeric_limits<double>::infinity());
      least.assign(v.size(), none);
      greatest.assign(v.size(), none);
      gap.assign(v.size(), none);
    }
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (std::isnan(v[k])) {
        if (gap[k] == none) gap[k] = i;
        continue;
      }
      if (v[k] < lo[k] || least[k] == none) {
        lo[k] = v[k];
        least[k] = i;
      }
      if (v[k] > hi[k] || greatest[k] == none) {
        hi[k] = v[k];
        greatest[k] = i;
      }
    }
  }
  for (const auto* index : {&least, &greatest, &gap})
    for (std::size_t i : *index)
      if (i != none) keep[i] = 1;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) {
      if (begin + i != to) points_[to] = std::move(points_[begin + i]);
      ++to;
    }
  return to;
}

std::vector<std::string> writeReport(Staging& set, const ReportInfo& info,
                                     const ReportPoints& page, bool svgFiles,
                                     std::string& failed) {
  std::vector<std::string> written;
  auto put = [&](const std::string& name, const std::string& body) {
    std::FILE* f = set.open(name);
    const bool whole = f && std::fwrite(body.data(), 1, body.size(), f) == body.size();
    if (!set.close(f) || !whole) {
      failed = name;
      return false;
    }
    written.push_back(name);
    return true;
  };
  if (!put(pageName(info.prefix), reportHtml(info, page))) return written;
  if (svgFiles)
    for (const svg::Figure& f : reportFigures(page))
      if (!put(info.prefix + "." + f.id + ".svg", svg::render(f, true))) return written;
  return written;
}

std::string pageName(const std::string& prefix) { return prefix + ".html"; }

bool figureName(std::string_view stem, std::string_view name) {
  constexpr std::string_view svg = ".svg";
  if (name.size() <= stem.size() + 1 + svg.size() || name.substr(0, stem.size()) != stem ||
      name[stem.size()] != '.' || name.substr(name.size() - svg.size()) != svg)
    return false;
  const std::string_view id =
      name.substr(stem.size() + 1, name.size() - stem.size() - 1 - svg.size());
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}
