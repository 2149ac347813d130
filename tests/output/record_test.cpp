// The result record's layers that hold the most of a mode's light, against
// the three-layer guide's closed-form field: a deck that lists no layer
// still gets every mode's largest confinement factors, in order; a mode
// that leaks into a cladding gets none.
#include "output/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "deck/rdnpt.h"
#include "output/files.h"
#include "output/sweep.h"
#include "support/inproc.h"
#include "support/state.h"
#include "support/threelayer.h"

namespace {

class Record : public t98::InProcessWith<State> {
 protected:
  void TearDown() override {
    closeFiles(st);
    t98::InProcess::TearDown();
  }
  // The points of `deck`, evaluated as the batch run does.
  std::vector<Point> points(const std::string& deck) {
    write("d.l98", deck);
    st.reset();
    st.FILESM_MOD.TFILE = "d.l98";
    st.FILESM_MOD.IFILE = "d";
    RDNPT(st, st.FILESM_MOD.TFILE);
    EXPECT_EQ(st.ERR_MOD.NERR, 0) << st.ERR_MOD.ERRMES.trim();
    Recorder rec;
    auto setcase = [](State& s) { return unattended(s); };
    SweepHooks h;
    h.setcase = setcase;
    h.record = &rec;
    EXPECT_EQ(runSweep(st, h), Outcome::Go);
    return rec.points();
  }
};

// The confinement factors of cover, core and substrate of the TE mode QZ
// of guide w: the shares of the integral of |E|**2, with (X = k0 x)
// E = exp(g1 X) in the cover, cos(u X) + g1 sin(u X)/u in the core of
// depth D and E(D) exp(-g3 (X - D)) below it; the core's integral by
// Simpson's rule.
std::vector<double> slabShares(const t98::Guide& w, double QZ) {
  const double D = t98::k0d(w);
  const double u = std::sqrt(w.q2.real() - QZ), g1 = std::sqrt(QZ - w.q1.real()),
               g3 = std::sqrt(QZ - w.q3.real());
  auto E = [&](double X) { return std::cos(u * X) + g1 * std::sin(u * X) / u; };
  const int n = 2000;  // even
  double core = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double X = D * i / n, e = E(X);
    core += (i == 0 || i == n ? 1.0 : i % 2 ? 4.0 : 2.0) * e * e;
  }
  core *= D / n / 3.0;
  const double cover = 1.0 / (2.0 * g1), substrate = E(D) * E(D) / (2.0 * g3);
  const double total = cover + core + substrate;
  return {cover / total, core / total, substrate / total};
}

TEST_F(Record, StrongestLayersAreTheLargestConfinementFactorsOfTheSlab) {
  // 3.3 | 3.6, 0.6 um | 3.45 at 0.85 um, no layer listed: TE0 and TE1.
  const auto pts = points(
      "CASE KASE=1 MN=2 M0=-1 KGSS=4\nMODCON KPOL=1\nSTRUCT WVL=0.85\n"
      "OUTPUT MODOUT=1 WZRO=1\n"
      "LAYER NREAL=3.3\nLAYER NREAL=3.6 TL=0.6\nLAYER NREAL=3.45\nEND\n");
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_TRUE(pts[0].gammaLayers.empty());
  const t98::Guide w{"slab", {3.3 * 3.3, 0.0}, {3.6 * 3.6, 0.0}, {3.45 * 3.45, 0.0}, 0.6, 0.85, 1};
  const auto modes = t98::guidedModes(w);
  ASSERT_GE(modes.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const Mode& m = pts[0].modes.at(k);
    ASSERT_TRUE(m.converged);
    // The deck's single-precision indices move n_eff by about 1e-7.
    EXPECT_NEAR(m.qz.real(), modes[k].real(), 1e-5);
    const auto g = slabShares(w, modes[k].real());
    std::vector<std::pair<int, double>> expected{{1, g[0]}, {2, g[1]}, {3, g[2]}};
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    ASSERT_EQ(m.strongest.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(m.strongest[i].first, expected[i].first);
      EXPECT_NEAR(m.strongest[i].second, expected[i].second, 2e-5);
    }
  }
  // The core holds most of TE0's light, and less of TE1's.
  EXPECT_EQ(pts[0].modes[0].strongest[0].first, 2);
  EXPECT_GT(pts[0].modes[0].strongest[0].second, pts[0].modes[1].strongest[0].second);
}

TEST_F(Record, ALeakyModeHasNoStrongestLayers) {
  // The laser on its substrate of leaky.l98: its one mode leaks, and the
  // power of a field that grows into the substrate has no shares.
  const auto pts = points(
      "CASE KASE=1 MN=1 M0=-1 KGSS=4\nCASE LEAKY=1 ALPHAMAX=100\nMODCON KPOL=1\n"
      "STRUCT WVL=0.98\nOUTPUT MODOUT=1 WZRO=1\n"
      "LAYER NREAL=3.37\nLAYER NREAL=3.45 TL=0.1\nLAYER NREAL=3.6 TL=0.01\n"
      "LAYER NREAL=3.45 TL=0.1\nLAYER NREAL=3.37 TL=1.5\nLAYER NREAL=3.52\nEND\n");
  ASSERT_EQ(pts.size(), 1u);
  const Mode& m = pts[0].modes.at(0);
  ASSERT_TRUE(m.converged);
  EXPECT_EQ(m.kind, "leaky");
  EXPECT_TRUE(m.strongest.empty());
}

}  // namespace
