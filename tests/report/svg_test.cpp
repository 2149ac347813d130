// The SVG module and the figures of the report, without a browser: ticks
// at round numbers that cover the data, thinning that keeps what a screen
// shows, deterministic output, failed points as gaps (not zeros), one
// curve per outer value of a two-level sweep, a page without any
// external reference, the same page from the thin points a long sweep
// keeps, texts in a plot placed apart, a panel per mode where the modes
// would crowd one, and the layers holding the most light where the deck
// lists none.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/svg.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Ticks, RoundNumbersThatCoverTheData) {
  struct Case {
    double lo, hi;
    double step, first, last;
  };
  const Case cases[] = {
      {0.0, 1.0, 0.2, 0.0, 1.0},
      {3.394, 3.606, 0.1, 3.3, 3.7},
      // A single-precision 0.90 does not take another step.
      {0.84, 0.90000004, 0.02, 0.84, 0.90},
      {-90.0, 90.0, 50.0, -100.0, 100.0},
      {1.2e-9, 7.7e-9, 2e-9, 0.0, 8e-9},
      {-0.37, 12.4, 5.0, -5.0, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    const svg::Ticks t = svg::niceTicks(c.lo, c.hi);
    EXPECT_NEAR(t.step, c.step, 1e-12 * c.step);
    EXPECT_NEAR(t.lo, c.first, 1e-9 * c.step);
    EXPECT_NEAR(t.hi, c.last, 1e-9 * c.step);
    ASSERT_GE(t.values.size(), 3u);
    EXPECT_LE(t.values.size(), 11u);
    for (double v : t.values) EXPECT_NEAR(v / t.step, std::round(v / t.step), 1e-9);
  }
  // One value: a range around it, not a division by zero.
  const svg::Ticks one = svg::niceTicks(3.5, 3.5);
  EXPECT_LT(one.lo, 3.5);
  EXPECT_GT(one.hi, 3.5);
}

TEST(Ticks, LabelsAreFixedAndNeverMinusZero) {
  EXPECT_EQ(svg::fixed(-0.00001, 2), "0.00");
  EXPECT_EQ(svg::fixed(3.14159, 3), "3.142");
  // The zero tick computed as -0.0 or -1e-17 reads "0.0".
  const svg::Ticks t = svg::niceTicks(-0.3, 0.3);
  EXPECT_EQ(svg::tickLabel(-1e-17, t), "0.0");
  EXPECT_EQ(svg::tickLabel(-0.2, t), "-0.2");
  // Tiny steps switch to the exponent form instead of a long run of zeros.
  const svg::Ticks tiny = svg::niceTicks(-2e-8, 2e-8);
  EXPECT_EQ(svg::tickLabel(1e-8, tiny), "1e-08");
}

TEST(Thin, KeepsEveryExtremeOfAPixelColumn) {
  std::vector<double> x, y;
  for (int i = 0; i < 20000; ++i) {
    x.push_back(i * 1e-3);
    y.push_back(std::sin(i * 1e-3 * 7.0) + (i == 12345 ? 5.0 : 0.0));  // one spike
  }
  const auto keep = svg::thin(x, y, 0.0, 20.0, 100);
  EXPECT_LE(keep.size(), 400u);
  EXPECT_EQ(keep.front(), 0u);
  EXPECT_EQ(keep.back(), x.size() - 1);
  EXPECT_NE(std::find(keep.begin(), keep.end(), 12345u), keep.end()) << "the spike is lost";
  for (std::size_t i = 1; i < keep.size(); ++i) EXPECT_LT(keep[i - 1], keep[i]);
  // Short curves are kept whole.
  EXPECT_EQ(svg::thin({0, 1, 2}, {1, 2, 3}, 0, 2, 100).size(), 3u);
}

svg::Series series(std::string label, std::vector<double> x, std::vector<double> y, int style) {
  svg::Series s;
  s.label = std::move(label);
  s.x = std::move(x);
  s.y = std::move(y);
  s.style = style;
  return s;
}

Layer layer(double n, double loss, double thickness) {
  Layer l;
  l.n = n;
  l.loss = loss;
  l.thickness = thickness;
  return l;
}

svg::Figure gapFigure() {
  svg::Figure f;
  f.id = "t";
  f.title = "T";
  f.x.title = "x";
  svg::Panel p;
  p.y.title = "y";
  p.series.push_back(series("a", {1, 2, 3, 4, 5}, {1, 2, kNaN, 4, 5}, 0));
  p.series.push_back(series("b & c", {1, 2, 3}, {3, 2, 1}, 1));
  f.panels = {p};
  return f;
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(Render, GapsSplitTheLineAndOutputIsDeterministic) {
  const std::string a = svg::render(gapFigure(), false);
  EXPECT_EQ(a, svg::render(gapFigure(), false));
  EXPECT_NE(a.find("data-figure=\"t\" data-curves=\"2\""), std::string::npos);
  EXPECT_NE(a.find("data-curve=\"a\" data-points=\"4\" data-gaps=\"1\""), std::string::npos);
  EXPECT_NE(a.find("data-curve=\"b &amp; c\" data-points=\"3\" data-gaps=\"0\""), std::string::npos);
  // Curve a: two runs of two points, no point drawn at the gap; curve b one run.
  EXPECT_EQ(count(a, "<polyline"), 3);
  EXPECT_EQ(a.find("NaN"), std::string::npos);
  EXPECT_EQ(a.find("http"), std::string::npos);
  const std::string s = svg::render(gapFigure(), true);
  EXPECT_EQ(s.rfind("<?xml", 0), 0u);
  EXPECT_NE(s.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
}

// A sweep of TL(2) (inner) at two wavelengths (outer), two mode slots,
// confinement of layers 2 and 3; slot 2 fails at the second point of the
// first wavelength.
std::vector<Point> twoLevelSweep() {
  std::vector<Point> v;
  int index = 0;
  for (double wvl : {0.85, 0.98})
    for (double tl : {0.1, 0.2, 0.3}) {
      Point p;
      p.index = ++index;
      p.swept = {{"WVL", wvl, false}, {"TL(2)", tl, false}};
      p.wavelength = wvl;
      p.polarisation = Polarisation::TE;
      p.gammaLayers = {2, 3};
      p.layers = {layer(3.4, 0.0, 0.0), layer(3.6, 0.001, tl), layer(3.4, 0.0, 0.0)};
      for (int M = 1; M <= 2; ++M) {
        Mode m;
        m.slot = M;
        m.order = M - 1;
        m.label = "TE" + std::to_string(m.order);
        m.converged = !(M == 2 && index == 2);
        m.km = m.converged ? 6 : 4;
        m.status = m.converged ? "converged" : "not converged";
        if (m.converged) {
          m.neff = {3.4 + 0.1 * tl / M, 1e-5};
          m.lossPerCm = modalLossPerCm(m.neff, wvl);
          m.gamma = {0.5 * tl, 0.1};
        }
        p.modes.push_back(m);
      }
      v.push_back(p);
    }
  return v;
}

const svg::Figure* byId(const std::vector<svg::Figure>& v, const std::string& id) {
  for (const auto& f : v)
    if (f.id == id) return &f;
  return nullptr;
}

TEST(Figures, TwoLevelSweepGivesOneCurvePerModeAndOuterValueWithGaps) {
  const auto points = twoLevelSweep();
  const auto figs = reportFigures(points);
  ASSERT_NE(byId(figs, "profile"), nullptr);
  EXPECT_EQ(byId(figs, "farfield"), nullptr) << "no far field was sampled";
  EXPECT_EQ(byId(figs, "fwhp-near"), nullptr);
  const svg::Figure* neff = byId(figs, "neff");
  ASSERT_NE(neff, nullptr);
  EXPECT_EQ(neff->x.title, "TL(2) (\u00b5m)");
  const auto& s = neff->panels.front().series;
  ASSERT_EQ(s.size(), 4u);  // 2 modes x 2 wavelengths
  EXPECT_EQ(s[0].label, "TE0, WVL = 0.85");
  EXPECT_EQ(s[3].label, "TE1, WVL = 0.98");
  EXPECT_EQ(s[2].x, (std::vector<double>{0.1, 0.2, 0.3}));
  // The failed point is a gap, not a zero.
  EXPECT_TRUE(std::isnan(s[2].y[1]));
  EXPECT_NEAR(s[2].y[2], 3.4 + 0.1 * 0.3 / 2, 1e-12);
  const svg::Figure* gamma = byId(figs, "gamma");
  ASSERT_NE(gamma, nullptr);
  EXPECT_EQ(gamma->panels.front().series.size(), 8u);  // x 2 layers
  // alpha = 4 pi Im(n_eff) / WVL, in 1/cm.
  const svg::Figure* loss = byId(figs, "loss");
  ASSERT_NE(loss, nullptr);
  EXPECT_NEAR(loss->panels.front().series[0].y[0], 4 * M_PI * 1e-5 / 0.85e-4, 1e-6);

  const std::string html = reportHtml({"sweep.l98", "sweep"}, points);
  EXPECT_NE(html.find("data-curve=\"TE1, WVL = 0.85\" data-points=\"2\" data-gaps=\"1\""),
            std::string::npos);
  EXPECT_EQ(count(html, "<tr class=\"failed\">"), 1);
  // The table's loss: 4 pi 1e-5 / 0.85 um = 1.478/cm, to 0.001/cm.
  EXPECT_NE(html.find("<td>3.410000</td><td>1.478</td>"), std::string::npos);
  // Nothing a browser would fetch.
  EXPECT_FALSE(std::regex_search(html, std::regex("https?:|src=|href=|url\\((?!#)")));
}

// A deck that lists every layer of a long stack: the page shows the six
// whose confinement factor peaks highest, and says so.
TEST(Figures, ManyListedLayersShowTheSixWithTheLargestConfinement) {
  auto points = twoLevelSweep();
  // Layers 1..12; layer L peaks at (L * 7 mod 12) / 100 at the last point.
  for (auto& p : points) {
    p.gammaLayers.clear();
    for (int L = 1; L <= 12; ++L) p.gammaLayers.push_back(L);
    for (auto& m : p.modes) {
      if (!m.converged) continue;
      m.gamma.clear();
      for (int L = 1; L <= 12; ++L)
        m.gamma.push_back(p.index == 6 ? (L * 7 % 12) / 100.0 : 0.001);
    }
  }
  // Peaks 7,2,9,4,11,6,1,8,3,10,5,0 for layers 1..12: the six largest are
  // those of layers 5, 3, 10, 8, 1 and 6.
  const auto figs = reportFigures(points);
  const svg::Figure* gamma = byId(figs, "gamma");
  ASSERT_NE(gamma, nullptr);
  const auto& series = gamma->panels.front().series;
  ASSERT_EQ(series.size(), 2u * 6u * 2u);  // modes x layers x wavelengths
  std::vector<std::string> shown;
  for (const auto& c : series)
    if (c.label.rfind("TE0 ", 0) == 0 && c.label.find("0.85") != std::string::npos)
      shown.push_back(c.label.substr(4, c.label.find(',') - 4));
  EXPECT_EQ(shown, (std::vector<std::string>{"\u03931", "\u03933", "\u03935", "\u03936",
                                             "\u03938", "\u039310"}));
  const std::string html = reportHtml({"many.l98", "many"}, points);
  EXPECT_NE(html.find("Confinement factors of the 6 layers (of 12 listed)"), std::string::npos);
  EXPECT_EQ(count(html, "<th>\u0393<sub>"), 6);
}

TEST(Figures, ProfileDrawsTheCladdingsOutToTheFieldWindow) {
  Point p;
  p.index = 1;
  p.wavelength = 0.85;
  p.polarisation = Polarisation::TE;
  p.layers = {layer(3.4, 0.0, 0.0), layer(3.6, 0.0, 0.3), layer(3.5, 0.0, 0.2),
              layer(3.4, 0.0, 0.0)};
  Mode m;
  m.slot = 1;
  m.label = "TE0";
  m.converged = true;
  m.km = 6;
  for (int i = 0; i <= 100; ++i) {
    const double x = -2.0 + 4.5 * i / 100.0;
    m.nearX.push_back(x);
    m.nearE.push_back({std::exp(-(x - 0.25) * (x - 0.25)), 0.0});
  }
  p.modes = {m};
  const auto figs = reportFigures({p});
  ASSERT_FALSE(figs.empty());
  const svg::Figure& f = figs.front();
  EXPECT_TRUE(f.x.fixed);
  EXPECT_DOUBLE_EQ(f.x.lo, -2.0);
  EXPECT_DOUBLE_EQ(f.x.hi, 2.5);
  const svg::Series& n = f.panels.front().series.front();
  // A staircase: interfaces at 0, 0.3 and 0.5, claddings to the window.
  EXPECT_EQ(n.x, (std::vector<double>{-2.0, 0.0, 0.0, 0.3, 0.3, 0.5, 0.5, 2.5}));
  EXPECT_EQ(n.y, (std::vector<double>{3.4, 3.4, 3.6, 3.6, 3.5, 3.5, 3.4, 3.4}));
  const svg::Series& mode = f.panels.front().series.at(1);
  EXPECT_EQ(mode.label, "TE0");
  EXPECT_TRUE(mode.right);
  EXPECT_NEAR(*std::max_element(mode.y.begin(), mode.y.end()), 1.0, 1e-12);
  ASSERT_EQ(f.panels.front().labels.size(), 1u);
  EXPECT_NEAR(f.panels.front().labels[0].x, 0.25, 0.05);
}

// A mode of slot M with a Gaussian near field and far field of width w.
Mode sampledMode(int M, double w) {
  Mode m;
  m.slot = M;
  m.order = M - 1;
  m.label = "TE" + std::to_string(m.order);
  m.converged = true;
  m.km = 6;
  m.status = "converged";
  for (int i = 0; i <= 60; ++i) {
    const double x = -1.0 + 2.5 * i / 60.0, t = -60.0 + 2.0 * i;
    m.nearX.push_back(x);
    m.nearE.push_back({std::exp(-(x - 0.15) * (x - 0.15) / w), 0.0});
    m.farTheta.push_back(t);
    m.farIntensity.push_back(std::exp(-t * t / (200.0 * w)));
  }
  return m;
}

// What a figure must not do to a reader: an index axis flattened by air,
// a loss panel of zeros, bars hiding each other, a mode in different
// styles from figure to figure, legends of empty curves, a short curve
// with unmarked points, a header that calls the slots a guide has no mode
// for failures.
TEST(Figures, NothingHidesOrMisleads) {
  Point p;
  p.index = 1;
  p.wavelength = 0.98;
  p.layers = {layer(1.0, 0.0, 0.0), layer(3.6, 0.0, 0.3), layer(3.4, 0.0, 0.0)};
  p.modes = {sampledMode(1, 1.0), sampledMode(2, 0.6), sampledMode(3, 0.3)};
  for (int M = 4; M <= 10; ++M) {
    Mode empty;
    empty.slot = M;
    empty.order = M - 1;
    empty.label = "TE" + std::to_string(M - 1);
    empty.km = -1;
    empty.status = "no mode of this order";
    p.modes.push_back(empty);
  }
  const auto figs = reportFigures({p});
  const svg::Figure* profile = byId(figs, "profile");
  ASSERT_NE(profile, nullptr);
  // Air stands at the foot of an axis that shows the guide, and says so.
  ASSERT_EQ(profile->panels.size(), 1u) << "a lossless stack has no loss panel";
  const svg::Panel& top = profile->panels.front();
  EXPECT_TRUE(top.y.fixed);
  EXPECT_GT(top.y.lo, 3.2);
  EXPECT_LT(top.y.lo, 3.4);
  EXPECT_GT(top.y.hi, 3.6);
  EXPECT_EQ(top.series.front().y.front(), top.y.lo);
  EXPECT_NE(top.bands.front().caption.find("n 1.00"), std::string::npos);
  EXPECT_EQ(top.y.title, "real index n (below the axis: L1 1.00)");
  // Far-field bars apart; each mode in one style in both figures.
  const svg::Figure* far = byId(figs, "farfield");
  ASSERT_NE(far, nullptr);
  const auto& marks = far->panels.front().marks;
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].y0, 0.5);
  EXPECT_GT(marks[0].y0 - marks[1].y0, 0.02);
  EXPECT_GT(marks[1].y0 - marks[2].y0, 0.02);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(top.series.at(k + 1).style, far->panels.front().series.at(k).style);
    EXPECT_EQ(marks[k].style, far->panels.front().series.at(k).style);
  }
  // The header counts the modes found; empty slots are grey, not red.
  const std::string html = reportHtml({"guide.l98", "guide"}, std::vector<Point>{p});
  EXPECT_NE(html.find("1 point, TE, 3 modes found.</p>"), std::string::npos);
  EXPECT_EQ(count(html, "<tr class=\"failed\">"), 0);
  EXPECT_EQ(count(html, "<tr class=\"empty\">"), 7);

  // A lossy layer brings the loss panel back, in a legend entry of its own;
  // indices close together keep the axis to the data.
  p.layers = {layer(3.4, 0.0, 0.0), layer(3.6, 0.002, 0.3), layer(3.4, 0.0, 0.0)};
  const svg::Figure lossy = reportFigures({p}).front();
  ASSERT_EQ(lossy.panels.size(), 2u);
  EXPECT_FALSE(lossy.panels.front().y.fixed);
  EXPECT_NE(lossy.panels[0].series[0].style, lossy.panels[1].series[0].style);

  // Legends only of curves with data; every point of a short curve marked.
  svg::Figure f;
  f.id = "m";
  svg::Panel pa;
  svg::Series shortCurve{"short", {}, {}, 1, false, true, false};
  svg::Series longCurve{"long", {}, {}, 2, false, true, false};
  svg::Series none{"none", {0.0, 1.0}, {kNaN, kNaN}, 3, false, true, false};
  for (int i = 0; i < 10; ++i) shortCurve.x.push_back(i), shortCurve.y.push_back(i);
  for (int i = 0; i < 100; ++i) longCurve.x.push_back(i / 10.0), longCurve.y.push_back(-i);
  pa.series = {shortCurve, longCurve, none};
  f.panels = {pa};
  const std::string svg = svg::render(f, false);
  EXPECT_NE(svg.find("data-legend=\"2\""), std::string::npos);
  const auto curveOf = [&svg](const std::string& name) {
    const auto b = svg.find("data-curve=\"" + name + "\"");
    return svg.substr(b, svg.find("</g>", b) - b);
  };
  // Square markers (style 1) and triangles (style 2), as paths.
  EXPECT_EQ(count(curveOf("short"), "<path"), 10);
  EXPECT_EQ(count(curveOf("long"), "<path"), 7);
}

// Texts in a plot: each where it wants to stand when that is free, else a
// line down, else aside, always inside its area; left out when nothing is
// free. The expected boxes follow from a line of the text's height plus
// 2 px and steps aside of 0.6 and 1.2 of its width plus 2 px.
TEST(PlaceTexts, NoTwoOverlapAndEachStaysInItsArea) {
  using Boxes = std::vector<std::optional<svg::Box>>;
  const svg::Box a{10, 10, 40, 14}, plot{0, 0, 200, 100};
  struct Case {
    const char* what;
    std::vector<svg::Wanted> texts;
    std::vector<svg::Box> taken;
    Boxes expected;
  };
  const Case cases[] = {
      {"free: where it wants", {{a, plot}}, {}, Boxes{a}},
      {"the same place: a line down",
       {{a, plot}, {a, plot}},
       {},
       Boxes{a, svg::Box{10, 26, 40, 14}}},
      {"taken before: a line down", {{a, plot}}, {a}, Boxes{svg::Box{10, 26, 40, 14}}},
      // No line free below in an area 30 px high; half a width aside still
      // covers the first, -0.6 leaves the area: a whole width aside.
      {"at the foot: aside",
       {{a, {0, 0, 200, 30}}, {a, {0, 0, 200, 30}}},
       {},
       Boxes{a, svg::Box{10 + 1.2 * 42, 10, 40, 14}}},
      {"no room: left out", {{a, {5, 5, 50, 20}}, {a, {5, 5, 50, 20}}}, {}, Boxes{a, std::nullopt}},
      {"outside its area where it wants: moved in",
       {{{10, -5, 40, 14}, plot}},
       {},
       Boxes{svg::Box{10, 11, 40, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Boxes got = svg::placeTexts(c.texts, c.taken);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].has_value(), c.expected[i].has_value()) << i;
      if (!got[i]) continue;
      EXPECT_NEAR(got[i]->x, c.expected[i]->x, 1e-9) << i;
      EXPECT_NEAR(got[i]->y, c.expected[i]->y, 1e-9) << i;
    }
  }
  // A crowd of thirty names about three places, more than the plot holds:
  // those placed are apart and inside; the rest are left out.
  std::vector<svg::Wanted> crowd;
  for (int i = 0; i < 30; ++i)
    crowd.push_back({{80.0 + 7 * (i % 3), 20.0 + 3 * (i % 2), 40, 14}, plot});
  const Boxes got = svg::placeTexts(crowd);
  int placed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!got[i]) continue;
    ++placed;
    EXPECT_GE(got[i]->x, 0.0);
    EXPECT_LE(got[i]->x + got[i]->w, 200.0);
    EXPECT_LE(got[i]->y + got[i]->h, 100.0);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(got[j] && svg::overlaps(*got[i], *got[j])) << i << " " << j;
  }
  EXPECT_GE(placed, 12);
  EXPECT_LT(placed, 30);
}

// Five modes, one of them leaky: a panel each in the profile (the index
// drawn light behind every mode, the layers named over the first) and in
// the far field (each bar at half power with its width over it), each mode
// in its style and named with its kind; three modes keep one panel.
TEST(Figures, CrowdedModesGetAPanelEach) {
  Point p;
  p.index = 1;
  p.wavelength = 0.98;
  p.layers = {layer(3.2, 0.0, 0.0), layer(3.45, 0.0, 1.6), layer(3.2, 0.0, 0.0)};
  for (int M = 1; M <= 5; ++M) p.modes.push_back(sampledMode(M, 1.2 - 0.2 * M));
  p.modes[4].kind = "leaky";
  p.modes[4].leaksInto = "bottom";
  const auto figs = reportFigures({p});
  const svg::Figure* profile = byId(figs, "profile");
  const svg::Figure* far = byId(figs, "farfield");
  ASSERT_NE(profile, nullptr);
  ASSERT_NE(far, nullptr);
  ASSERT_EQ(profile->panels.size(), 5u);
  ASSERT_EQ(far->panels.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const std::string name = k == 4 ? "TE4 (leaky into the bottom)" : "TE" + std::to_string(k);
    const svg::Panel& pa = profile->panels[k];
    ASSERT_EQ(pa.series.size(), 2u);
    EXPECT_TRUE(pa.series[0].step);
    EXPECT_TRUE(pa.series[0].faint);
    EXPECT_EQ(pa.series[0].y, profile->panels[0].series[0].y);
    EXPECT_EQ(pa.series[1].label, name);
    EXPECT_EQ(pa.series[1].style, static_cast<int>(k) + 1);
    ASSERT_EQ(pa.labels.size(), 1u);
    EXPECT_EQ(pa.labels[0].text, name);
    EXPECT_EQ(pa.bands.front().caption.empty(), k > 0);
    const svg::Panel& fa = far->panels[k];
    ASSERT_EQ(fa.series.size(), 1u);
    EXPECT_EQ(fa.series[0].label.rfind(name + ", FWHP ", 0), 0u) << fa.series[0].label;
    EXPECT_EQ(fa.series[0].style, pa.series[1].style);
    ASSERT_EQ(fa.marks.size(), 1u);
    EXPECT_EQ(fa.marks[0].y0, 0.5);
    EXPECT_EQ(fa.marks[0].text.rfind("FWHP ", 0), 0u);
    ASSERT_EQ(fa.labels.size(), 1u);
    EXPECT_EQ(fa.labels[0].text, name);
  }
  // Every name and width finds room in panels of its own.
  const std::string svgProfile = svg::render(*profile, false);
  EXPECT_EQ(count(svgProfile, "data-text=\"label\""), 5);
  EXPECT_EQ(count(svgProfile, "opacity=\"0.3\">"), 5);  // the staircases, not the legend
  const std::string svgFar = svg::render(*far, false);
  EXPECT_EQ(count(svgFar, "data-text=\"label\""), 5);
  EXPECT_EQ(count(svgFar, "data-text=\"mark\""), 5);
  EXPECT_EQ(count(svgFar, "data-dropped=\"0\""), 5);

  p.modes.resize(3);
  const auto few = reportFigures({p});
  EXPECT_EQ(byId(few, "profile")->panels.size(), 1u);
  EXPECT_EQ(byId(few, "farfield")->panels.size(), 1u);
}

// Where the deck lists no layer, the table and the profile's caption name
// the layers that hold the most of each mode's light; where it lists some,
// those are shown as before.
TEST(Figures, StrongestLayersShownWhereTheDeckListsNone) {
  Point p;
  p.index = 1;
  p.wavelength = 0.98;
  p.layers = {layer(3.2, 0.0, 0.0), layer(3.45, 0.0, 1.6), layer(3.2, 0.0, 0.0)};
  p.modes = {sampledMode(1, 1.0), sampledMode(2, 0.6)};
  p.modes[0].strongest = {{2, 0.91}, {1, 0.05}, {3, 0.04}};
  p.modes[1].strongest = {{2, 0.72}, {3, 0.15}, {1, 0.13}};
  const std::string html = reportHtml({"g.l98", "g"}, std::vector<Point>{p});
  EXPECT_NE(html.find("<th>largest \u0393</th>"), std::string::npos);
  const std::string te1 =
      "\u0393<sub>2</sub> 0.7200, \u0393<sub>3</sub> 0.1500, \u0393<sub>1</sub> 0.1300";
  EXPECT_NE(html.find("<td>" + te1 + "</td>"), std::string::npos);
  const auto caption = html.find("data-caption=\"strongest\"");
  ASSERT_NE(caption, std::string::npos);
  EXPECT_NE(html.find("<br>TE1: " + te1 + "</figcaption>", caption), std::string::npos);
  EXPECT_NE(html.find("<br>TE0: \u0393<sub>2</sub> 0.9100", caption), std::string::npos);

  p.gammaLayers = {2};
  p.modes[0].gamma = {0.91};
  p.modes[1].gamma = {0.72};
  const std::string listed = reportHtml({"g.l98", "g"}, std::vector<Point>{p});
  EXPECT_EQ(listed.find("largest \u0393"), std::string::npos);
  EXPECT_EQ(listed.find("data-caption"), std::string::npos);
  EXPECT_NE(listed.find("<th>\u0393<sub>2</sub></th>"), std::string::npos);
}

// A sweep of TL(2) over 30 values at two wavelengths, past the modes
// table's 50 points: every point carries its own layers, statuses and
// sampled near and far fields, so that a page reading any of them from a
// later point would change.
std::vector<Point> sampledSweep() {
  std::vector<Point> v;
  int index = 0;
  for (double wvl : {0.85, 0.98})
    for (int k = 1; k <= 30; ++k) {
      const double tl = 0.01 * k;
      Point p;
      p.index = ++index;
      p.swept = {{"WVL", wvl, false}, {"TL(2)", tl, false}};
      p.wavelength = wvl;
      p.polarisation = Polarisation::TM;
      p.gammaLayers = {2};
      p.layers = {layer(3.4, 0.0, 0.0), layer(3.6 + tl, 0.001, tl), layer(3.4, 0.0, 0.0)};
      for (int M = 1; M <= 2; ++M) {
        Mode m;
        m.slot = M;
        m.order = M - 1;
        m.label = "TM" + std::to_string(m.order);
        m.converged = M == 1 || k % 7 != 0;
        m.km = m.converged ? 6 : 4;
        m.status = m.converged ? "converged" : "not converged after the last iteration";
        if (m.converged) {
          m.neff = {3.4 + 0.1 * tl / M, 1e-5 * k};
          m.lossPerCm = modalLossPerCm(m.neff, wvl);
          m.gamma = {0.5 * tl / M};
          m.strongest = {{2, 0.5 * tl / M}};
          m.fwhpNear = 0.2 + tl;
          m.fwhpFar = 30.0 - 10 * tl;
          const double w = 0.1 + tl * M;
          for (int i = 0; i <= 40; ++i) {
            const double x = -1.0 + 0.05 * i, th = -60.0 + 3.0 * i;
            m.nearX.push_back(x);
            m.nearE.push_back({std::exp(-x * x / (w * w)), 0.01 * x});
            m.farTheta.push_back(th);
            m.farIntensity.push_back(std::exp(-th * th * w / 400.0));
            m.farPhase.push_back(th * tl);
          }
        }
        p.modes.push_back(m);
      }
      v.push_back(p);
    }
  return v;
}

// The page and every figure from the points a ReportPoints keeps are
// those of the whole points, and what it keeps is thin: the first point
// whole, the later ones without layers and samples, and past the table's
// 50 rows without their status and strongest layers.
TEST(ReportPoints, ThinPointsGiveTheWholePointsPage) {
  const auto whole = sampledSweep();
  ReportPoints page;
  for (Point p : whole) page.add(std::move(p));
  const auto& thin = page.points();
  ASSERT_EQ(thin.size(), whole.size());
  EXPECT_EQ(reportHtml({"s.l98", "s"}, thin), reportHtml({"s.l98", "s"}, whole));
  const auto a = reportFigures(whole), b = reportFigures(thin);
  ASSERT_EQ(a.size(), 7u);  // profile, far field and the five sweep figures
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(svg::render(b[i], true), svg::render(a[i], true));

  EXPECT_EQ(thin[0].layers.size(), 3u);
  EXPECT_EQ(thin[0].modes[1].farPhase.size(), 41u);
  for (std::size_t i = 1; i < thin.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(thin[i].layers.empty());
    for (const Mode& m : thin[i].modes) {
      EXPECT_EQ(m.nearX.capacity() + m.nearE.capacity() + m.farTheta.capacity() +
                    m.farIntensity.capacity() + m.farPhase.capacity(),
                0u);
      EXPECT_EQ(m.status.empty(), i >= 50);
      EXPECT_EQ(m.strongest.empty(), !m.converged || i >= 50);
      EXPECT_EQ(m.neff, whole[i].modes[static_cast<std::size_t>(m.slot - 1)].neff);
    }
  }
}

}  // namespace
