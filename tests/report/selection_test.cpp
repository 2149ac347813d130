// The page of a sweep longer than kReportEveryPoint: the selection its
// figures draw keeps of every stretch the first and last point and where
// each plotted value is least, greatest or missing (a spike and a gap
// survive), its size does not grow with the sweep, and everything outside
// the sweep figures is what the whole points give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "report/report.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kSpike = 12345;  // slot 1's n_eff jumps by 0.05 here alone
constexpr int kGap = 23456;    // slot 2 is not found here alone

// Point i (1-based) of a wavelength sweep with two mode slots and two
// listed layers. `noisy`: the widths and losses jump about from point to
// point, so that every stretch has extremes inside it; otherwise every
// value is monotone in i. `outerEvery`: a second swept value, TL(2), that
// steps every so many points (0: none).
Point pointAt(int i, bool noisy, int outerEvery = 0) {
  Point p;
  p.index = i;
  const double t = (i - 1) * 1e-5;
  if (outerEvery > 0) {
    p.wavelength = 0.8 + ((i - 1) % outerEvery) * 1e-4;
    p.swept.push_back({"TL(2)", 0.1 + 0.01 * ((i - 1) / outerEvery), false});
  } else {
    p.wavelength = 0.8 + t;
  }
  p.swept.push_back({"WVL", p.wavelength, false});
  p.polarisation = Polarisation::TE;
  p.gammaLayers = {2, 3};
  const double jitter = noisy ? ((i * 7919) % 1009) / 1009.0 : 0.0;
  for (int M = 1; M <= 2; ++M) {
    Mode m;
    m.slot = M;
    m.order = M - 1;
    m.label = "TE" + std::to_string(m.order);
    m.converged = !(M == 2 && i == kGap);
    m.km = m.converged ? 6 : 4;
    m.status = m.converged ? "converged" : "not converged";
    if (m.converged) {
      const double spike = M == 1 && i == kSpike ? 0.05 : 0.0;
      m.neff = {3.5 - 0.1 * M * t + spike, 1e-5 * (M + jitter)};
      m.lossPerCm = modalLossPerCm(m.neff, p.wavelength);
      m.gamma = {0.6 / M - t, 0.1 + 0.01 * jitter};
      m.fwhpNear = 0.5 * M + t + 0.1 * jitter;
      if (M == 1) m.fwhpFar = 30.0 - t - jitter;
    }
    p.modes.push_back(m);
  }
  return p;
}

// The values the figures plot, worked out here: per slot n_eff, the
// modal power loss 4 pi Im(n_eff) / WVL in 1/cm, Γ2, Γ3, FWHP near and
// far; NaN for none.
std::vector<double> valuesOf(const Point& p) {
  std::vector<double> v;
  for (const Mode& m : p.modes) {
    const bool c = m.converged;
    v.push_back(c ? m.neff.real() : kNaN);
    v.push_back(c ? 4 * std::numbers::pi * m.neff.imag() / (p.wavelength * 1e-4) : kNaN);
    v.push_back(c ? m.gamma[0] : kNaN);
    v.push_back(c ? m.gamma[1] : kNaN);
    v.push_back(c && m.fwhpNear ? *m.fwhpNear : kNaN);
    v.push_back(c && m.fwhpFar ? *m.fwhpFar : kNaN);
  }
  return v;
}

TEST(Selection, KeepsEachStretchsEndsExtremesAndGaps) {
  constexpr int n = 30000;
  ReportPoints page;
  for (int i = 1; i <= n; ++i) page.add(pointAt(i, true));
  ASSERT_EQ(page.tally().points, static_cast<std::size_t>(n));
  const std::size_t w = page.stretch();
  ASSERT_GT(w, 1u);
  const std::size_t stretches = (n + w - 1) / w;
  EXPECT_LE(stretches, 2048u);
  std::set<int> kept;
  for (const Point& p : page.points()) kept.insert(p.index);
  EXPECT_EQ(kept.size(), page.points().size()) << "each point once";
  EXPECT_TRUE(kept.count(kSpike));
  EXPECT_TRUE(kept.count(kGap));
  EXPECT_LT(page.points().size(), static_cast<std::size_t>(n) / 2);
  // The first point stays whole for the profile and structure.
  EXPECT_EQ(page.points().front().index, 1);

  // Every stretch's first, last, least and greatest value and first gap:
  // a kept point of the stretch carries each.
  for (std::size_t b = 0; b < stretches; ++b) {
    const int first = static_cast<int>(b * w) + 1;
    const int last = std::min(n, static_cast<int>((b + 1) * w));
    SCOPED_TRACE(first);
    ASSERT_TRUE(kept.count(first));
    ASSERT_TRUE(kept.count(last));
    std::vector<double> lo, hi;
    std::vector<bool> gap;
    for (int i = first; i <= last; ++i) {
      const auto v = valuesOf(pointAt(i, true));
      if (lo.empty()) {
        lo.assign(v.size(), std::numeric_limits<double>::infinity());
        hi.assign(v.size(), -std::numeric_limits<double>::infinity());
        gap.assign(v.size(), false);
      }
      for (std::size_t k = 0; k < v.size(); ++k) {
        gap[k] = gap[k] || std::isnan(v[k]);
        if (v[k] < lo[k]) lo[k] = v[k];
        if (v[k] > hi[k]) hi[k] = v[k];
      }
    }
    std::vector<bool> seenLo(lo.size(), false), seenHi(lo.size(), false), seenGap(lo.size(), false);
    for (auto it = kept.lower_bound(first); it != kept.end() && *it <= last; ++it) {
      const auto v = valuesOf(pointAt(*it, true));
      for (std::size_t k = 0; k < v.size(); ++k) {
        seenLo[k] = seenLo[k] || v[k] == lo[k];
        seenHi[k] = seenHi[k] || v[k] == hi[k];
        seenGap[k] = seenGap[k] || std::isnan(v[k]);
      }
    }
    for (std::size_t k = 0; k < lo.size(); ++k) {
      EXPECT_TRUE(seenLo[k] || !std::isfinite(lo[k])) << "least of value " << k;
      EXPECT_TRUE(seenHi[k] || !std::isfinite(hi[k])) << "greatest of value " << k;
      EXPECT_EQ(seenGap[k], gap[k]) << "gap of value " << k;
    }
  }

  // The figures draw the spike and the gap, and the page says what they show.
  const auto figs = reportFigures(page);
  const auto neff =
      std::find_if(figs.begin(), figs.end(), [](const svg::Figure& f) { return f.id == "neff"; });
  ASSERT_NE(neff, figs.end());
  const auto& curves = neff->panels.front().series;
  ASSERT_EQ(curves.size(), 2u);
  double top = 0.0;
  for (double y : curves[0].y) top = std::max(top, y);
  EXPECT_DOUBLE_EQ(top, 3.5 - 0.1 * (kSpike - 1) * 1e-5 + 0.05);
  int gaps = 0;
  for (double y : curves[1].y) gaps += std::isnan(y) ? 1 : 0;
  EXPECT_EQ(gaps, 1);
  const std::string html = reportHtml({"long.l98", "long"}, page);
  EXPECT_NE(html.find("long; 30000 points, TE, 1 to 2 modes found per point; 1 search did not converge."),
            std::string::npos);
  EXPECT_NE(html.find("The figures show " + std::to_string(kept.size()) +
                      " of 30000 points: of each stretch of " + std::to_string(w) + " points"),
            std::string::npos);
  EXPECT_NE(html.find("data-curve=\"TE1\" data-points=\"" + std::to_string(kept.size() - 1) +
                      "\" data-gaps=\"1\""),
            std::string::npos);
}

// A sweep whose values are monotone keeps the two ends of each stretch:
// between 1024 and 2048 stretches whatever its length.
TEST(Selection, SizeIsBoundedWhateverTheLength) {
  for (int n : {5000, 60000, 300000}) {
    SCOPED_TRACE(n);
    ReportPoints page;
    for (int i = 1; i <= n; ++i) page.add(pointAt(i, false));
    const std::size_t w = page.stretch();
    const std::size_t stretches = (static_cast<std::size_t>(n) + w - 1) / w;
    EXPECT_GE(stretches, 1024u);
    EXPECT_LE(stretches, 2048u);
    // Least and greatest are a stretch's ends, but for the spike and the
    // gap, one point more each.
    EXPECT_LE(page.points().size(), 2 * stretches + 2);
    EXPECT_GE(page.points().size(), 2 * stretches - 1);
    std::set<int> kept;
    for (const Point& p : page.points()) kept.insert(p.index);
    EXPECT_EQ(kept.count(kSpike), n > kSpike ? 1u : 0u);
    EXPECT_EQ(kept.count(kGap), n > kGap ? 1u : 0u);
  }
}

// Up to kReportEveryPoint points the page is the whole points' page to
// the byte; one point more and only the sweep figures and their note
// change: the header's counts, the layers shown (whose peaks come late),
// the outer values' curves and the modes table still read every point.
TEST(Selection, PastTheThresholdOnlyTheSweepFiguresChange) {
  auto sweep = [](int n) {
    std::vector<Point> v;
    for (int i = 1; i <= n; ++i) {
      Point p = pointAt(i, true, 500);
      // Eight listed layers; layer L peaks at L / 10 at the last point alone,
      // so the six shown are 3..8.
      p.gammaLayers = {1, 2, 3, 4, 5, 6, 7, 8};
      for (Mode& m : p.modes)
        if (m.converged) {
          m.gamma.clear();
          for (int L = 1; L <= 8; ++L) m.gamma.push_back(i == n ? L / 10.0 : 0.01 * (9 - L));
        }
      v.push_back(p);
    }
    return v;
  };
  const ReportInfo info{"t.l98", "t"};
  const auto atThreshold = sweep(static_cast<int>(kReportEveryPoint));
  ReportPoints whole;
  for (Point p : atThreshold) whole.add(std::move(p));
  EXPECT_EQ(whole.stretch(), 0u);
  EXPECT_EQ(reportHtml(info, whole), reportHtml(info, atThreshold));

  const auto past = sweep(static_cast<int>(kReportEveryPoint) + 1);
  ReportPoints page;
  for (Point p : past) page.add(std::move(p));
  ASSERT_GT(page.stretch(), 0u);
  auto outsideFigures = [](const std::string& html) {
    const auto a = html.find("<h2>Over the sweep</h2>"), b = html.find("<h2>Modes</h2>");
    return html.substr(0, a) + html.substr(b);
  };
  const std::string selected = reportHtml(info, page), all = reportHtml(info, past);
  EXPECT_EQ(outsideFigures(selected), outsideFigures(all));
  EXPECT_NE(selected.find("<th>\u0393<sub>3</sub></th>"), std::string::npos);
  EXPECT_EQ(selected.find("<th>\u0393<sub>2</sub></th>"), std::string::npos);
  EXPECT_NE(selected.find("The figures show"), std::string::npos);
  EXPECT_EQ(all.find("The figures show"), std::string::npos);
  // The same figures and curves: one per mode (and layer) and TL(2).
  const auto a = reportFigures(page), b = reportFigures(past);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t f = 0; f < a.size(); ++f) {
    SCOPED_TRACE(b[f].id);
    EXPECT_EQ(a[f].x.title, b[f].x.title);
    const auto &sa = a[f].panels.front().series, &sb = b[f].panels.front().series;
    ASSERT_EQ(sa.size(), sb.size());
    for (std::size_t k = 0; k < sa.size(); ++k) EXPECT_EQ(sa[k].label, sb[k].label);
  }
}

}  // namespace
