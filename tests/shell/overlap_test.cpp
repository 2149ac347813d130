// OVERLAP through the console and in automatic mode: the list prompts,
// cancel and end of list, the report name, and the configuration file's
// reference and comparison names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::Sandbox;

const std::string kPrompt = " Luntar98 BETA v1.1> ";
const std::string kList =
    "\nComparison Files: 20 max, (!) to cancel, (.) to signify end of list";

// A near-field file: header line and rows x, |E|^2, phase, Re E, Im E of a
// Gaussian centred at x0.
std::string nearField(double x0) {
  std::string s = "        XXFT\t       NFINT\t       PHASE\t      NFREAL\t      NFIMAG\n";
  char buf[160];
  for (int i = 0; i <= 60; ++i) {
    const double x = -3.0 + 0.1 * i;
    const double e = std::exp(-(x - x0) * (x - x0));
    std::snprintf(buf, sizeof buf, "%12.4E\t%12.4E\t%12.4E\t%12.4E\t%12.4E\n", x, e * e, 0.0, e,
                  0.0);
    s += buf;
  }
  return s;
}

// The console text after the first prompt, up to the next status rule.
std::string after(const std::string& out) {
  const auto p = out.find(kPrompt) + kPrompt.size();
  return out.substr(p, out.find(std::string(72, '-'), p) - p);
}

TEST(Overlap, UsageForNoNameOrANameWithoutNf) {
  for (const char* typed : {"overlap", "overlap ref.dat", "overlap ref.nfx"}) {
    Sandbox sb;
    sb.manualConfig();
    auto r = sb.run(std::string(typed) + "\nquit\n");
    EXPECT_EQ(after(r.out), "\nUsage: OVERLAP <reference-filename>.nf\n\n") << typed;
  }
}

TEST(Overlap, ListPromptsAndTheReportName) {
  Sandbox sb;
  sb.manualConfig();
  sb.write("ref.nf", nearField(0.0));
  sb.write("a.nf", nearField(0.5));
  // An empty answer is passed over; a word ends at a blank or comma.
  auto r = sb.run("overlap ref.nf\n  a.nf, extra\n\nmissing.nf\n.\nquit\n");
  EXPECT_EQ(after(r.out),
            kList + "\n File 1:  \n File 2:  \n File 3:  " +
                "Computing Overlap Integral for: ref.nf\n Output filename: ref.ovp\n\a\n\n"
                " ** FILE 'missing.nf          ' NOT FOUND\n **...SKIPPED\n");
  ASSERT_TRUE(sb.exists("ref.ovp"));
  EXPECT_NE(sb.read("ref.ovp").find("a.nf"), std::string::npos);
}

TEST(Overlap, CancelWritesNothing) {
  Sandbox sb;
  sb.manualConfig();
  sb.write("ref.nf", nearField(0.0));
  auto r = sb.run("overlap ref.nf\na.nf\n!\nquit\n");
  EXPECT_EQ(after(r.out), kList + "\n File 1:  \n File 2:  ");
  EXPECT_FALSE(sb.exists("ref.ovp"));
}

TEST(Overlap, EndOfListFirstGivesZeroFiles) {
  Sandbox sb;
  sb.manualConfig();
  sb.write("ref.nf", nearField(0.0));
  auto r = sb.run("overlap ref.nf\n.\nquit\n");
  EXPECT_EQ(after(r.out),
            kList + "\n File 1:  Computing Overlap Integral for: ref.nf\n"
                    " Output filename: ref.ovp\n\a ** NO. MUST BE >= 1\n");
  EXPECT_EQ(sb.read("ref.ovp"), "");
}

TEST(Overlap, TwentiethNameEndsTheList) {
  Sandbox sb;
  sb.manualConfig();
  sb.write("ref.nf", nearField(0.0));
  sb.write("a.nf", nearField(0.2));
  std::string input = "overlap ref.nf\n";
  for (int i = 0; i < 20; ++i) input += "a.nf\n";
  auto r = sb.run(input + "quit\n");
  const std::string shown = after(r.out);
  EXPECT_NE(shown.find("\n File20:  Computing Overlap Integral for: ref.nf"), std::string::npos);
  EXPECT_EQ(shown.find("File21"), std::string::npos);
  EXPECT_EQ(r.status, 0);
}

TEST(Overlap, AutomaticRunTakesItsNamesFromTheConfiguration) {
  Sandbox sb;
  sb.write("ref.nf", nearField(0.0));
  sb.write("a.nf", nearField(0.5));
  sb.write("luntar98.cfg",
           "x\ny\nz\nOFF\ndeck.l98\nout\nAUTO\nOVERLAP\n ref.nf ! reference\n\na.nf\n.\nb.nf\n");
  auto r = sb.run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Computing Overlap Integral for: ref.nf\n Output filename: ref.ovp\n"),
            std::string::npos);
  EXPECT_NE(sb.read("ref.ovp").find("a.nf"), std::string::npos);
  EXPECT_EQ(sb.read("ref.ovp").find("b.nf"), std::string::npos);  // after "."
  auto cfg = sb.readLines("luntar98.cfg");
  ASSERT_EQ(cfg.size(), 8u);  // rewritten: the hand-added lines are gone
  EXPECT_EQ(cfg[6], "MANUAL");
  EXPECT_EQ(cfg[7], "OVERLAP");
}

TEST(Overlap, AutomaticRunWithoutAReferenceLineEnds) {
  Sandbox sb;
  const std::string cfg = "x\ny\nz\nOFF\ndeck.l98\nout\nAUTO\nOVERLAP\n";
  sb.write("luntar98.cfg", cfg);
  auto r = sb.run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Error Reading Luntar98.cfg\n"), std::string::npos);
  // Back to manual, so that the next start does not end the same way.
  const auto lines = sb.readLines("luntar98.cfg");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"OFF", "deck.l98", "out", "MANUAL", "OVERLAP"}));
}

}  // namespace
