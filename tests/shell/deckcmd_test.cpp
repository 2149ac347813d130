// Deck commands end to end: LAYER and PROFILE through the console, the
// deck-fault path to " Press Enter to exit program...", and automatic
// runs of LAYE and PROF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::Sandbox;

const std::string kDeck =
    "! three-layer stack\n"
    "CASE KASE=1\n"
    "LAYER NREAL=3.2 TL=0.1\n"
    "LAYER NREAL=3.5 TL=0.2 NLOSS=0.001\n"
    "LAYER NREAL=3.2 TL=0.3\n"
    "END\n";

const std::vector<std::string> kLayerLines = {
    "LAYER01  NLOSS= 0.00000     NREAL= 3.20000     TL= 0.10000",
    "LAYER02  NLOSS= 0.00100     NREAL= 3.50000     TL= 0.20000",
    "LAYER03  NLOSS= 0.00000     NREAL= 3.20000     TL= 0.30000",
};

std::vector<std::string> expectedSummary() {
  std::vector<std::string> v = {"", "", "# of layers =           3"};
  v.insert(v.end(), kLayerLines.begin(), kLayerLines.end());
  v.push_back("");
  v.push_back("");
  return v;
}

TEST(DeckCommands, LayerWritesAndShowsTheSummary) {
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kDeck);
  auto r = sb.run("layer\nq\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(sb.readLines("L98LAYER.TMP"), expectedSummary());
  // The viewer shows the file: its layer lines, then the EOF marker.
  std::string shown;
  for (const auto& l : kLayerLines) shown += l + "\n";
  EXPECT_NE(r.out.find(shown + "\n\n----- EOF -----\n"), std::string::npos);
  EXPECT_NE(r.out.find(" View: L98LAYER.TMP (  1-  8) "), std::string::npos);
}

TEST(DeckCommands, ProfileWritesTheStaircase) {
  Sandbox sb;
  sb.manualConfig("s.l98", "run");
  sb.write("s.l98", kDeck);
  auto r = sb.run("profile\nquit\n");
  EXPECT_NE(r.out.find("\n File Converted! ( run.ip )\n"), std::string::npos);
  const std::vector<std::string> expected = {
      "X_POS\tNREAL\tNLOSS",
      " 0.10000\t 3.20000\t 0.00000\t",
      " 0.10000\t 3.50000\t 0.00100\t",
      " 0.30000\t 3.50000\t 0.00100\t",
      " 0.30000\t 3.20000\t 0.00000\t",
      " 0.60000\t 3.20000\t 0.00000\t",
  };
  EXPECT_EQ(sb.readLines("run.ip"), expected);
  EXPECT_EQ(sb.readLines("L98LAYER.TMP"), expectedSummary());
}

TEST(DeckCommands, MissingDeckIsReportedAndThePromptReturns) {
  for (const char* cmd : {"layer", "profile", "eval"}) {
    Sandbox sb;
    sb.manualConfig("gone.l98", "gone");
    auto r = sb.run(std::string(cmd) + "\nquit\n");
    EXPECT_NE(r.out.find(" Luntar98 BETA v1.1> \a\nFILE NOT FOUND: gone.l98\n---"),
              std::string::npos)
        << cmd;
    EXPECT_FALSE(sb.exists("L98LAYER.TMP"));
  }
}

TEST(DeckCommands, DeckFaultEndsTheProgramAfterEnter) {
  struct Case {
    std::string command, input;
  };
  // After the fault report the program waits for Enter; an empty line or
  // the end of the console input ends it with status 0.
  const Case cases[] = {
      {"layer", "\n"}, {"infile bad.l98", "\n"}, {"eval", ""}, {"profile", ""}};
  for (const Case& c : cases) {
    Sandbox sb;
    sb.manualConfig("bad.l98", "bad");
    sb.write("bad.l98", "CASE KPOL=2\nEND\n");
    auto r = sb.run(c.command + "\n" + c.input + "quit\n");
    EXPECT_EQ(r.status, 0) << c.command;
    std::string errmes = "INPUT ERROR:  CASE KPOL";
    errmes.resize(72, ' ');
    EXPECT_NE(r.out.find("\a\n\a\n" + errmes + "\n > in bad.l98, line 1, column 6: CASE KPOL=2\n" +
                         " Press Enter to exit program...\n"),
              std::string::npos)
        << c.command;
    // The program ended there: "quit" was never read as a command.
    EXPECT_EQ(r.out.substr(r.out.size() - 32), " Press Enter to exit program...\n")
        << c.command;
  }
}

TEST(DeckCommands, AutomaticLayerAndProfileRunUnattended) {
  for (std::string cmd : {"LAYER", "PROFILE"}) {
    Sandbox sb;
    sb.write("luntar98.cfg", "a\nb\nc\nOFF\ns.l98\nauto1\nA\n" + cmd + "\n");
    sb.write("s.l98", kDeck);
    auto r = sb.run("");
    EXPECT_EQ(r.status, 0) << cmd;
    EXPECT_EQ(sb.readLines("L98LAYER.TMP"), expectedSummary()) << cmd;
    EXPECT_EQ(r.out.find("View:"), std::string::npos) << cmd;  // not shown
    EXPECT_EQ(sb.exists("auto1.ip"), cmd == "PROFILE");
    EXPECT_EQ(sb.readLines("luntar98.cfg")[6], "MANUAL");
    EXPECT_EQ(sb.readLines("luntar98.cfg")[7], cmd);
  }
}

// A file left in automatic mode would meet the missing deck at every
// start: the run falls back to manual, keeping its command, and the next
// start is interactive.
TEST(DeckCommands, AutomaticRunWithAMissingDeckFallsBackToManual) {
  for (const char* command : {"LAYER", "EVAL", "PROFILE"}) {
    SCOPED_TRACE(command);
    Sandbox sb;
    sb.write("luntar98.cfg", std::string("a\nb\nc\nOFF\ngone.l98\nx\nAUTO\n") + command + "\n");
    auto r = sb.run("");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\a\nFILE NOT FOUND: gone.l98\n"), std::string::npos);
    const auto lines = sb.readLines("luntar98.cfg");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], "MANUAL");
    EXPECT_EQ(lines[7], command);
    auto again = sb.run("quit\n");
    EXPECT_EQ(again.out.find("Autocalc in progress..."), std::string::npos);
    EXPECT_NE(again.out.find("[Infile=gone.l98 : Outfile=x]"), std::string::npos);
  }
}

// A prefix in a folder that does not exist: OUTFILE says it is not saved,
// EVAL says why it writes nothing and the prompt returns; the
// configuration keeps the prefix it held, whatever is saved later.
TEST(DeckCommands, EvalIntoAPrefixThatCannotBeWrittenReturnsToThePrompt) {
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kDeck);
  auto r = sb.run("outfile nodir/x\neval\ncricket\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" > nodir/x: no folder nodir; the prefix is not saved.\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\a\nCANNOT WRITE OUTPUT FILES: nodir/x.* (no folder nodir)\n" +
                       std::string(72, '-') + "\n[Infile=s.l98 : Outfile=nodir/x]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("CRICKET GRAPH = ON"), std::string::npos);
  EXPECT_EQ(t98::count(r.out, "Processing File..."), 0);
  const auto cfg = sb.readLines("luntar98.cfg");
  ASSERT_EQ(cfg.size(), 8u);
  EXPECT_EQ(cfg[3], "ON");
  EXPECT_EQ(cfg[5], "s");
  EXPECT_FALSE(sb.exists("nodir"));
}

}  // namespace
