// The SVG plotting module (see svg.h).
#include "report/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

namespace svg {

namespace {

// Layout, px.
constexpr int kLeft = 72;        // y tick labels and title
constexpr int kRightAxis = 64;   // right tick labels and title
constexpr int kRightPlain = 16;
constexpr int kTop = 34;         // figure title
constexpr int kPanelGap = 18;
constexpr int kBottom = 48;      // x tick labels and title
constexpr int kFont = 12;
constexpr double kCharWidth = 7.0;  // of the 12 px font, generous
constexpr std::size_t kMarkersPerCurve = 7;
constexpr std::size_t kEveryPointMarked = 25;  // a curve of at most so many points: each marked
// A text's box about its baseline, in font sizes: DejaVu Sans rises 0.93
// above it and falls 0.24 below, a little more here so that a browser's
// box stays inside.
constexpr double kAscent = 0.95, kTextHeight = 1.22;
constexpr double kTextGap = 2.0;  // px kept free between placed texts
constexpr int kLinesDown = 4;     // how far a text may move down, in lines

const char* const kPalette[] = {"#000000", "#0072b2", "#d55e00", "#009e73",
                                "#cc79a7", "#e69f00"};
constexpr int kColours = 6;
const char* const kDashes[] = {"", "7 4", "2 3", "9 3 2 3"};
constexpr int kDashCount = 4;
constexpr int kShapes = 5;  // circle, square, triangle, diamond, cross

// A pixel coordinate: one decimal is finer than any screen.
std::string px(double v) { return fixed(v, 1); }

struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool empty() const { return !(lo <= hi); }
};

// The axis range: fixed, or the data's (with a margin of `pad` of its
// span on a y axis) widened to round ticks.
Ticks axisTicks(const Axis& a, Range r, int wanted, double pad = 0.0) {
  if (a.fixed) {
    Ticks t = niceTicks(a.lo, a.hi, wanted);
    t.lo = a.lo;
    t.hi = a.hi;
    std::vector<double> in;
    for (double v : t.values)
      if (v >= a.lo - 1e-9 * t.step && v <= a.hi + 1e-9 * t.step) in.push_back(v);
    t.values = in;
    return t;
  }
  if (r.empty()) r = {0.0, 1.0};
  if (r.hi - r.lo < a.minSpan) {
    const double mid = (r.lo + r.hi) / 2;
    r = {mid - a.minSpan / 2, mid + a.minSpan / 2};
  }
  const double d = (r.hi - r.lo) * pad;
  return niceTicks(r.lo - d, r.hi + d, wanted);
}

struct Map {
  double left, top, width, height, xlo, xhi, ylo, yhi;
  double X(double x) const { return left + (x - xlo) / (xhi - xlo) * width; }
  double Y(double y) const { return top + height - (y - ylo) / (yhi - ylo) * height; }
};

std::string marker(int shape, double x, double y, const std::string& col) {
  const double r = 3.5;
  std::string s;
  switch (shape) {
    case 0:
      return "<circle cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"" + px(r) +
             "\" fill=\"#fff\" stroke=\"" + col + "\" stroke-dasharray=\"none\"/>";
    case 1:
      s = "M" + px(x - r) + " " + px(y - r) + "h" + px(2 * r) + "v" + px(2 * r) + "h" +
          px(-2 * r) + "z";
      break;
    case 2:
      s = "M" + px(x) + " " + px(y - r - 0.8) + "L" + px(x + r + 0.6) + " " + px(y + r) + "H" +
          px(x - r - 0.6) + "z";
      break;
    case 3:
      s = "M" + px(x) + " " + px(y - r - 1) + "L" + px(x + r + 1) + " " + px(y) + "L" + px(x) +
          " " + px(y + r + 1) + "L" + px(x - r - 1) + " " + px(y) + "z";
      break;
    default:
      s = "M" + px(x - r) + " " + px(y - r) + "L" + px(x + r) + " " + px(y + r) + "M" +
          px(x - r) + " " + px(y + r) + "L" + px(x + r) + " " + px(y - r);
  }
  const bool open = shape != 4;
  return "<path d=\"" + s + "\" fill=\"" + (open ? std::string("#fff") : std::string("none")) +
         "\" stroke=\"" + col + "\" stroke-dasharray=\"none\"/>";
}

std::string lineStyle(int style, bool step) {
  std::string s = " stroke=\"" + colour(style) + "\" stroke-width=\"" + (step ? "2" : "1.6") + "\"";
  const char* d = kDashes[(style % kDashCount + kDashCount) % kDashCount];
  if (*d) s += std::string(" stroke-dasharray=\"") + d + "\"";
  return s;
}

int shapeOf(int style) { return (style % kShapes + kShapes) % kShapes; }

void text(std::string& o, double x, double y, const std::string& s, const char* anchor,
          const std::string& extra = "") {
  o += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor + "\"" + extra +
       ">" + esc(s) + "</text>\n";
}

// One curve: its polylines (one per run without gaps, thinned) and markers.
void curve(std::string& o, const Series& s, const Map& m) {
  std::size_t n = 0, gaps = 0;
  for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
    (std::isfinite(s.y[i]) && std::isfinite(s.x[i]) ? n : gaps) += 1;
  o += "<g data-curve=\"" + esc(s.label) + "\" data-points=\"" + std::to_string(n) +
       "\" data-gaps=\"" + std::to_string(gaps) + "\" fill=\"none\"" + lineStyle(s.style, s.step) +
       (s.faint ? " opacity=\"0.3\"" : "") + ">\n";
  std::vector<double> rx, ry;
  auto flush = [&] {
    if (rx.empty()) return;
    if (rx.size() == 1) {
      // A point alone between gaps: a dot, so it is not lost.
      o += "<circle cx=\"" + px(m.X(rx[0])) + "\" cy=\"" + px(m.Y(ry[0])) + "\" r=\"1.5\" fill=\"" +
           colour(s.style) + "\"/>\n";
    } else {
      o += "<polyline points=\"";
      const auto keep = thin(rx, ry, m.xlo, m.xhi, static_cast<int>(m.width));
      for (std::size_t k = 0; k < keep.size(); ++k)
        o += (k ? " " : "") + px(m.X(rx[keep[k]])) + "," + px(m.Y(ry[keep[k]]));
      o += "\"/>\n";
    }
    rx.clear();
    ry.clear();
  };
  std::vector<std::size_t> valid;
  for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
    if (std::isfinite(s.y[i]) && std::isfinite(s.x[i])) {
      rx.push_back(s.x[i]);
      ry.push_back(s.y[i]);
      valid.push_back(i);
    } else {
      flush();
    }
  }
  flush();
  if (s.markers && !s.step && !valid.empty()) {
    // Every point of a short curve, so that none looks missing; a few
    // markers on a long one, shifted by the style so that curves on top of
    // each other still show theirs.
    const std::size_t k =
        valid.size() <= kEveryPointMarked ? valid.size() : std::min(kMarkersPerCurve, valid.size());
    const double shift = 0.5 + 0.37 * (s.style % 3) / 3.0;
    for (std::size_t j = 0; j < k; ++j) {
      const auto idx = valid[std::min(valid.size() - 1, static_cast<std::size_t>(
                                                            (j + shift) * valid.size() / k))];
      o += marker(shapeOf(s.style), m.X(s.x[idx]), m.Y(s.y[idx]), colour(s.style)) + "\n";
    }
  }
  o += "</g>\n";
}

}  // namespace

std::string esc(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

double niceNumber(double x, bool round) {
  if (!(x > 0.0) || !std::isfinite(x)) return 1.0;
  const double e = std::floor(std::log10(x));
  const double p = std::pow(10.0, e);
  const double f = x / p;
  double nf;
  if (round) nf = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  else nf = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  return nf * p;
}

Ticks niceTicks(double lo, double hi, int wanted) {
  Ticks t;
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0.0, hi = 1.0;
  if (lo > hi) std::swap(lo, hi);
  if (hi - lo <= 1e-12 * std::max(std::fabs(lo), std::fabs(hi))) {
    // One value: a small range around it.
    const double d = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.01;
    lo -= d;
    hi += d;
  }
  const double range = niceNumber(hi - lo, false);
  t.step = niceNumber(range / std::max(1, wanted - 1), true);
  // A value past a round number by rounding noise (0.90000004) does not
  // take another step.
  const double first = std::floor(lo / t.step + 1e-4), last = std::ceil(hi / t.step - 1e-4);
  t.lo = first * t.step;
  t.hi = last * t.step;
  for (double k = first; k <= last + 0.5; k += 1.0) t.values.push_back(k * t.step);
  t.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(t.step) + 1e-9)));
  return t;
}

std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "NaN";
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  std::string s(b);
  // "-0.0" and its kin read as 0.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string tickLabel(double v, const Ticks& t) {
  const double big = std::max(std::fabs(t.lo), std::fabs(t.hi));
  if (t.decimals <= 4 && big < 1e6) return fixed(v, t.decimals);
  if (std::fabs(v) < t.step * 1e-6) return "0";
  char b[64];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

std::vector<std::size_t> thin(const std::vector<double>& x, const std::vector<double>& y,
                              double xlo, double xhi, int pixels) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<std::size_t> keep;
  if (n <= static_cast<std::size_t>(std::max(pixels, 1)) * 4 || !(xhi > xlo)) {
    for (std::size_t i = 0; i < n; ++i) keep.push_back(i);
    return keep;
  }
  // Consecutive points in one pixel column form a bucket.
  auto column = [&](std::size_t i) {
    return static_cast<long>(std::floor((x[i] - xlo) / (xhi - xlo) * pixels));
  };
  std::size_t b = 0;
  while (b < n) {
    std::size_t e = b;
    const long c = column(b);
    std::size_t lo = b, hi = b;
    while (e < n && column(e) == c) {
      if (y[e] < y[lo]) lo = e;
      if (y[e] > y[hi]) hi = e;
      ++e;
    }
    std::size_t pick[] = {b, lo, hi, e - 1};
    std::sort(std::begin(pick), std::end(pick));
    for (std::size_t p : pick)
      if (keep.empty() || keep.back() != p) keep.push_back(p);
    b = e;
  }
  return keep;
}

std::string colour(int style) { return kPalette[(style % kColours + kColours) % kColours]; }

bool overlaps(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Box textBox(const std::string& s, double x, double y, const char* anchor, double font, bool bold) {
  // Widths in em, above DejaVu Sans's own: M and W, other capitals, narrow
  // marks and spaces, the rest; a character past ASCII (µ, Γ, θ, an
  // arrow) as a wide one.
  double em = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte of UTF-8
    if (c >= 0x80 || c == 'M' || c == 'W' || c == 'm' || c == 'w')
      em += 1.0;
    else if (c >= 'A' && c <= 'Z')
      em += 0.8;
    else if (std::string_view(" .,:;'()[]|!ijlft").find(static_cast<char>(c)) !=
             std::string_view::npos)
      em += 0.45;
    else
      em += 0.68;
  }
  const double w = em * font * (bold ? 1.1 : 1.0);
  const std::string_view a(anchor);
  const double left = a == "middle" ? x - w / 2 : a == "end" ? x - w : x;
  return {left, y - kAscent * font, w, kTextHeight * font};
}

std::vector<std::optional<Box>> placeTexts(const std::vector<Wanted>& texts,
                                           std::vector<Box> taken) {
  std::vector<std::optional<Box>> out;
  auto inside = [](const Box& b, const Box& w) {
    return b.x >= w.x && b.x + b.w <= w.x + w.w && b.y >= w.y && b.y + b.h <= w.y + w.h;
  };
  for (const Wanted& t : texts) {
    std::optional<Box> got;
    // Down along its place first, then half and whole widths aside.
    for (double aside : {0.0, 0.6, -0.6, 1.2, -1.2}) {
      for (int down = 0; down <= kLinesDown && !got; ++down) {
        Box b = t.at;
        b.x += aside * (b.w + kTextGap);
        b.y += down * (b.h + kTextGap);
        const Box padded{b.x - kTextGap / 2, b.y - kTextGap / 2, b.w + kTextGap, b.h + kTextGap};
        if (inside(b, t.within) && std::none_of(taken.begin(), taken.end(),
                                                [&](const Box& q) { return overlaps(padded, q); }))
          got = b;
      }
      if (got) break;
    }
    if (got) taken.push_back(*got);
    out.push_back(got);
  }
  return out;
}

namespace {

// The x range: every panel's points with a finite y, and its marks.
Range xRange(const Figure& f) {
  Range xr;
  for (const Panel& p : f.panels) {
    for (const Series& s : p.series)
      for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
        if (std::isfinite(s.y[i])) xr.add(s.x[i]);
    for (const Mark& m : p.marks) xr.add(m.x0), xr.add(m.x1);
  }
  return xr;
}

bool hasData(const Series& s) {
  for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
    if (std::isfinite(s.x[i]) && std::isfinite(s.y[i])) return true;
  return false;
}

// The legend: every labelled curve with data once, in order.
std::vector<const Series*> legendOf(const Figure& f) {
  std::vector<const Series*> legend;
  for (const Panel& p : f.panels)
    for (const Series& s : p.series) {
      if (s.label.empty() || !hasData(s)) continue;
      const bool seen = std::any_of(legend.begin(), legend.end(), [&](const Series* q) {
        return q->label == s.label && q->style == s.style;
      });
      if (!seen) legend.push_back(&s);
    }
  return legend;
}

// The <svg> element's opening: size, the count of labelled curves, the
// title and the white background.
void opening(std::string& o, const Figure& f, bool standalone, int width, int height) {
  if (standalone) o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  o += "<svg";
  if (standalone) o += " xmlns=\"http://www.w3.org/2000/svg\"";
  o += " id=\"fig-" + f.id + "\" data-figure=\"" + f.id + "\" data-curves=\"";
  std::size_t curves = 0;
  for (const Panel& p : f.panels)
    for (const Series& s : p.series)
      if (!s.label.empty()) ++curves;
  o += std::to_string(curves) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
       std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
       std::to_string(height) +
       "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" + std::to_string(kFont) +
       "\" role=\"img\">\n";
  o += "<title>" + esc(f.title) + "</title>\n";
  o += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  text(o, kLeft, 20, f.title, "start", " font-size=\"14\" font-weight=\"bold\"");
}

// A panel's place and scales: m against the left axis, m2 against the
// right one.
struct PanelMaps {
  Ticks yt, y2t;
  Map m, m2;
};

PanelMaps panelMaps(const Figure& f, const Panel& p, const Ticks& xt, int top) {
  Range yl, yr;
  for (const Series& s : p.series)
    for (double v : s.y) (s.right ? yr : yl).add(v);
  for (const Mark& m : p.marks) (m.right ? yr : yl).add(m.y0), (m.right ? yr : yl).add(m.y1);
  const int wanted = std::max(3, p.height / 50);
  const Ticks yt = axisTicks(p.y, yl, wanted, 0.03);
  const Ticks y2t = axisTicks(p.y2, yr, wanted, 0.03);
  const Map m{double(kLeft), double(top), double(f.width), double(p.height), xt.lo, xt.hi, yt.lo,
              yt.hi};
  const Map m2{m.left, m.top, m.width, m.height, xt.lo, xt.hi, y2t.lo, y2t.hi};
  return {yt, y2t, m, m2};
}

// A band's columns on the screen, clipped to the plot area; empty
// (x1 <= x0) when it lies outside.
std::pair<double, double> bandColumns(const Band& b, const Map& m) {
  return {std::max(m.X(b.x0), m.left), std::min(m.X(b.x1), m.left + m.width)};
}

// Shaded bands, below everything else.
void bands(std::string& o, const Panel& p, const Map& m) {
  for (const Band& b : p.bands) {
    const auto [x0, x1] = bandColumns(b, m);
    if (b.shaded && x1 > x0)
      o += "<rect x=\"" + px(x0) + "\" y=\"" + px(m.top) + "\" width=\"" + px(x1 - x0) +
           "\" height=\"" + px(m.height) + "\" fill=\"#ececec\"/>\n";
  }
}

// A text of a plot, its attributes and the box the placement gave it.
// Written by plotTexts; read by writeTexts.
struct PlotText {
  std::string text, kind, attrs;  // kind: label, mark or caption (data-text)
  double font = 11;
  bool bold = false;
  Box box;
};

// The texts of a panel in order of importance (the modes' names, the
// marks' texts, the layers' captions), each where it wants to stand, then
// placed so that none overlaps another; `dropped` counts those that found
// no room.
std::vector<PlotText> plotTexts(const Panel& p, const PanelMaps& pm, int& dropped) {
  const Map &m = pm.m, &m2 = pm.m2;
  const Box plot{m.left, m.top, m.width, m.height};
  std::vector<PlotText> v;
  std::vector<Wanted> wanted;
  auto want = [&](const std::string& text, const char* kind, const std::string& attrs, double font,
                  bool bold, double x, double baseline, const Box& within) {
    const Box box = textBox(text, x, baseline, "middle", font, bold);
    wanted.push_back({box, within});
    v.push_back({text, kind, attrs, font, bold, box});
  };
  // Names and widths over curves keep a white edge, so that they read
  // where they cross a line.
  const std::string edge = "\" stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\"";
  for (const Label& l : p.labels) {
    const Map& mm = l.right ? m2 : m;
    want(l.text, "label", " font-weight=\"bold\" fill=\"" + colour(l.style) + edge, 11, true,
         mm.X(l.x), mm.Y(l.y) - 5, plot);
  }
  for (const Mark& k : p.marks) {
    if (k.text.empty()) continue;
    const Map& mm = k.right ? m2 : m;
    want(k.text, "mark", " fill=\"" + colour(k.style) + edge, 11, false, mm.X((k.x0 + k.x1) / 2),
         mm.Y(k.y0) - 6, plot);
  }
  for (const Band& b : p.bands) {
    const auto [x0, x1] = bandColumns(b, m);
    if (b.caption.empty() || x1 <= x0) continue;
    // A caption stays over its layer.
    want(b.caption, "caption", " fill=\"#555\"", 10, false, (x0 + x1) / 2, m.top + 12,
         {x0, m.top, x1 - x0, m.height});
  }
  const auto at = placeTexts(wanted);
  std::vector<PlotText> placed;
  dropped = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!at[i]) {
      ++dropped;
      continue;
    }
    v[i].box = *at[i];
    placed.push_back(std::move(v[i]));
  }
  return placed;
}

void writeTexts(std::string& o, const std::vector<PlotText>& texts) {
  for (const PlotText& t : texts)
    text(o, t.box.x + t.box.w / 2, t.box.y + kAscent * t.font, t.text, "middle",
         " data-text=\"" + t.kind + "\" font-size=\"" + fixed(t.font, 0) + "\"" + t.attrs);
}

// Grid lines, ticks with their labels (x labels under the last panel
// only) and the axis titles.
void axes(std::string& o, const Figure& f, const Panel& p, const PanelMaps& pm, const Ticks& xt,
          int right, bool last) {
  const Map& m = pm.m;
  const bool hasRight = !p.y2.title.empty();
  o += "<g stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
  for (double v : pm.yt.values)
    o += "<line x1=\"" + px(m.left) + "\" x2=\"" + px(m.left + m.width) + "\" y1=\"" +
         px(m.Y(v)) + "\" y2=\"" + px(m.Y(v)) + "\"/>\n";
  for (double v : xt.values)
    o += "<line x1=\"" + px(m.X(v)) + "\" x2=\"" + px(m.X(v)) + "\" y1=\"" + px(m.top) +
         "\" y2=\"" + px(m.top + m.height) + "\"/>\n";
  o += "</g>\n";
  for (double v : pm.yt.values) text(o, m.left - 6, m.Y(v) + 4, tickLabel(v, pm.yt), "end");
  if (hasRight)
    for (double v : pm.y2t.values)
      text(o, m.left + m.width + 6, pm.m2.Y(v) + 4, tickLabel(v, pm.y2t), "start");
  for (double v : xt.values) {
    o += "<line x1=\"" + px(m.X(v)) + "\" x2=\"" + px(m.X(v)) + "\" y1=\"" +
         px(m.top + m.height) + "\" y2=\"" + px(m.top + m.height + 4) + "\" stroke=\"#000\"/>\n";
    if (last) text(o, m.X(v), m.top + m.height + 17, tickLabel(v, xt), "middle");
  }
  const double ymid = m.top + m.height / 2;
  text(o, 16, ymid, p.y.title, "middle",
       " transform=\"rotate(-90 16 " + px(ymid) + ")\"");
  if (hasRight) {
    const double xr2 = m.left + m.width + right - 10;
    text(o, xr2, ymid, p.y2.title, "middle",
         " transform=\"rotate(90 " + px(xr2) + " " + px(ymid) + ")\"");
  }
  if (last) text(o, m.left + m.width / 2, m.top + m.height + 38, f.x.title, "middle");
}

// Curves and marks clipped to the plot area.
void content(std::string& o, const Panel& p, const PanelMaps& pm, const std::string& clip) {
  const Map &m = pm.m, &m2 = pm.m2;
  o += "<g clip-path=\"url(#" + clip + ")\">\n";
  for (const Series& s : p.series) curve(o, s, s.right ? m2 : m);
  for (const Mark& k : p.marks) {
    const Map& mm = k.right ? m2 : m;
    o += "<g data-mark=\"" + esc(k.text) + "\"" + (k.data.empty() ? "" : " " + k.data) + ">";
    o += "<line x1=\"" + px(mm.X(k.x0)) + "\" y1=\"" + px(mm.Y(k.y0)) + "\" x2=\"" +
         px(mm.X(k.x1)) + "\" y2=\"" + px(mm.Y(k.y1)) + "\" stroke=\"" + colour(k.style) +
         "\" stroke-width=\"" + px(k.width) + "\"/>";
    for (double xe : {k.x0, k.x1})
      o += "<line x1=\"" + px(mm.X(xe)) + "\" x2=\"" + px(mm.X(xe)) + "\" y1=\"" +
           px(mm.Y(k.y0) - 4) + "\" y2=\"" + px(mm.Y(k.y0) + 4) + "\" stroke=\"" +
           colour(k.style) + "\" stroke-width=\"1.2\"/>";
    o += "</g>\n";
  }
  o += "</g>\n";
}

// Panel pi of the figure, its plot area's top edge at `top`.
void panel(std::string& o, const Figure& f, std::size_t pi, int top, const Ticks& xt, int right) {
  const Panel& p = f.panels[pi];
  const PanelMaps pm = panelMaps(f, p, xt, top);
  const Map& m = pm.m;
  const std::string clip = f.id + "-clip" + std::to_string(pi);
  int dropped = 0;
  const std::vector<PlotText> texts = plotTexts(p, pm, dropped);
  o += "<g data-panel=\"" + std::to_string(pi) + "\" data-map=\"" + px(m.left) + " " + px(m.top) +
       " " + px(m.width) + " " + px(m.height) + " " + fixed(xt.lo, 9) + " " + fixed(xt.hi, 9) +
       " " + fixed(pm.yt.lo, 9) + " " + fixed(pm.yt.hi, 9) + "\" data-dropped=\"" +
       std::to_string(dropped) + "\">\n";
  o += "<clipPath id=\"" + clip + "\"><rect x=\"" + px(m.left) + "\" y=\"" + px(m.top) +
       "\" width=\"" + px(m.width) + "\" height=\"" + px(m.height) + "\"/></clipPath>\n";
  bands(o, p, m);
  axes(o, f, p, pm, xt, right, pi + 1 == f.panels.size());
  content(o, p, pm, clip);
  writeTexts(o, texts);
  o += "<rect x=\"" + px(m.left) + "\" y=\"" + px(m.top) + "\" width=\"" + px(m.width) +
       "\" height=\"" + px(m.height) + "\" fill=\"none\" stroke=\"#000\"/>\n";
  o += "</g>\n";
}

// The legend, its left edge at lx.
void legendBox(std::string& o, const std::vector<const Series*>& legend, double lx) {
  double ly = kTop + 4;
  o += "<g data-legend=\"" + std::to_string(legend.size()) + "\">\n";
  for (const Series* s : legend) {
    o += "<line x1=\"" + px(lx) + "\" x2=\"" + px(lx + 30) + "\" y1=\"" + px(ly + 8) + "\" y2=\"" +
         px(ly + 8) + "\"" + lineStyle(s->style, s->step) + (s->faint ? " opacity=\"0.3\"" : "") +
         "/>";
    if (s->markers && !s->step) o += marker(shapeOf(s->style), lx + 15, ly + 8, colour(s->style));
    o += "\n";
    text(o, lx + 36, ly + 12, s->label, "start");
    ly += 18;
  }
  o += "</g>\n";
}

}  // namespace

std::string render(const Figure& f, bool standalone) {
  const Ticks xt = axisTicks(f.x, xRange(f), std::max(4, f.width / 90));
  const std::vector<const Series*> legend = legendOf(f);
  std::size_t longest = 0;
  for (const Series* s : legend) longest = std::max(longest, s->label.size());
  const bool anyRight =
      std::any_of(f.panels.begin(), f.panels.end(), [](const Panel& p) { return !p.y2.title.empty(); });
  const int right = anyRight ? kRightAxis : kRightPlain;
  const int legendWidth = legend.empty() ? 0 : 46 + static_cast<int>(longest * kCharWidth);
  int height = kTop + kBottom;
  for (std::size_t i = 0; i < f.panels.size(); ++i)
    height += f.panels[i].height + (i ? kPanelGap : 0);
  const int width = kLeft + f.width + right + legendWidth + 8;

  std::string o;
  opening(o, f, standalone, width, height);
  int top = kTop;
  for (std::size_t pi = 0; pi < f.panels.size(); ++pi) {
    panel(o, f, pi, top, xt, right);
    top += f.panels[pi].height + kPanelGap;
  }
  // Legend, right of the plot area.
  if (!legend.empty()) legendBox(o, legend, kLeft + f.width + right + 8);
  o += "<text class=\"readout\" x=\"" + px(double(width) - 8) + "\" y=\"20\" text-anchor=\"end\" " +
       "font-size=\"11\" fill=\"#333\"></text>\n";
  o += "</svg>\n";
  return o;
}

}  // namespace svg
