// PLOT: the report of the last EVAL under its output prefix, nothing
// before an EVAL, and the evaluation's own files unchanged by the recording.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"

namespace {

using t98::example;

TEST(Plot, WritesTheReportOfTheLastEvalAndLeavesItsFilesAlone) {
  t98::Sandbox plain, plotted;
  for (const auto* sb : {&plain, &plotted}) {
    sb->manualConfig();
    sb->write("wvlsweep.l98", example("wvlsweep.l98"));
  }
  const auto a = plain.run("infile wvlsweep.l98\neval\nquit\n");
  const auto b = plotted.run("plot\ninfile wvlsweep.l98 run\neval\nplot svg\nquit\n");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_NE(b.out.find(" Nothing to plot yet: EVAL first."), std::string::npos);
  EXPECT_NE(b.out.find(" Created OUTPUT file:   run.html"), std::string::npos);
  const std::string html = plotted.read("run.html");
  EXPECT_NE(html.find("Luntar98 report: wvlsweep.l98"), std::string::npos);
  // Seven wavelengths, the one mode converged at each.
  EXPECT_NE(html.find("data-figure=\"neff\" data-curves=\"1\""), std::string::npos);
  EXPECT_NE(html.find("data-curve=\"TE0\" data-points=\"7\" data-gaps=\"0\""), std::string::npos);
  EXPECT_TRUE(plotted.exists("run.neff.svg"));
  EXPECT_FALSE(plain.exists("wvlsweep.html"));
  for (const char* ext : {".ot", ".db", ".ly"})
    EXPECT_EQ(plain.read(std::string("wvlsweep") + ext), plotted.read(std::string("run") + ext))
        << ext;
}

}  // namespace
