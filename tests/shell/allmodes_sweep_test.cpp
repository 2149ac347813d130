// The complete mode search over a sweep: every point is searched afresh,
// and a mode that reaches cut-off leaves its slot empty from that point on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "support/run.h"

namespace {

// A symmetric slab 3.4 / 3.6 x TL / 3.4 at 0.85 um, TE. Its order-1 mode is
// cut off at k0 TL sqrt(3.6^2 - 3.4^2) = pi: TL = 0.3592 um. The sweep
// thins the core from 0.5 to 0.2 um in steps of 0.1, across the cut-off.
const std::string kDeck =
    "CASE KASE=1 MN=2 M0=-1 KGSS=4\n"
    "STRUCT WVL=0.85\n"
    "LAYER NREAL=3.4\n"
    "LAYER NREAL=3.6 TL=0.5\n"
    "LAYER NREAL=3.4\n"
    "LOOPX1 ILX='TL' LAYCH=2 XINC=-0.1 FINV=0.2\n";

TEST(AllModesSweep, ASlotEmptiesWhereItsModeIsCutOff) {
  const double cutoff = std::numbers::pi / (2.0 * std::numbers::pi / 0.85 * std::sqrt(3.6 * 3.6 - 3.4 * 3.4));
  ASSERT_GT(cutoff, 0.3);  // two points above the cut-off, two below
  ASSERT_LT(cutoff, 0.4);

  t98::Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kDeck);
  const t98::RunResult r = sb.run("eval\nquit\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string ot = sb.read("s.ot");
  EXPECT_EQ(t98::count(ot, "THE STRUCTURE GUIDES  2 MODES."), 2);
  EXPECT_EQ(t98::count(ot, "THE STRUCTURE GUIDES  1 MODES."), 2);
  EXPECT_EQ(t98::count(ot, "NO GUIDED MODE OF THIS ORDER."), 2);
  EXPECT_EQ(t98::count(ot, "CONVERGED."), 6);  // 2 + 2 + 1 + 1
  EXPECT_EQ(t98::count(ot, "NOT CONVG."), 0);
  // The empty slot comes last: after the first point below the cut-off,
  // no slot 2 converges again.
  const auto firstEmpty = ot.find("NO GUIDED MODE OF THIS ORDER.");
  ASSERT_NE(firstEmpty, std::string::npos);
  EXPECT_EQ(ot.find("  2 MM=  1  QZ=", firstEmpty), std::string::npos);
}

}  // namespace
