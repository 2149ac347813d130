// Deck faults and warnings at the console, end to end: the one line that
// places a fault under its message, the warnings of a deck read, a
// material without an index stopping the evaluation, automatic runs that
// end in manual mode after a deck fault, and every deck read starting from
// the defaults, so that a deck gives the same files whatever was evaluated
// before it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::Sandbox;

using t98::example;

// The message as the console shows it: 72 columns, blank padded.
std::string padded(std::string s) {
  s.resize(72, ' ');
  return s;
}

// InGaAs of Ga share 0.47 between claddings of 3.2: its gap lies at
// 1.67 um, so a sweep of WVL from 2.0 down by 0.2 loses the core's index
// at the third point, 1.6 um.
const std::string kSweptInGaAs =
    "CASE KASE=1 MN=1 QZMR=11.9\n"
    "STRUCT WVL=2.0\n"
    "OUTPUT DBOUT=1 WZRO=1\n"
    "LOOPZ1 ILZ='WVL' ZINC=-0.2 FINV=1.6\n"
    "LAYER NREAL=3.2\n"
    "LAYER MATSYS=9 XPERC=0.47 TL=0.5\n"
    "LAYER NREAL=3.2\n"
    "END\n";

struct Placed {
  std::string name, deck, errmes, place;
};

TEST(DeckFaults, TheMessageIsFollowedByOneLineThatPlacesIt) {
  const std::string longName = std::string(62, 'n') + ".l98";
  const std::string longCard = "CASE KASE=1 KPOL=2 ! " + std::string(50, 'x');
  const Placed cases[] = {
      {"bad.l98", "! head\n\nLAYER NRAEL=3.4\n", "INPUT ERROR:  LAYER NRAEL",
       " > in bad.l98, line 3, column 7: LAYER NRAEL=3.4"},
      // 72 columns at most: the card is cut first ...
      {"c.l98", "* note\n" + longCard + "\n", "INPUT ERROR:  CASE KPOL",
       " > in c.l98, line 2, column 13: " + longCard.substr(0, 37) + "..."},
      // ... then the start of a long name; the line and column stay.
      {longName, "CASE KPOL=2\n", "INPUT ERROR:  CASE KPOL",
       " > in ..." + longName.substr(longName.size() - 45) + ", line 1, column 6"},
      {"m.l98", "STRUCT WVL=0.98\nLAYER NREAL=3.2\nLAYER MATSYS=9 XPERC=0.8\n",
       "CHI RANGE ERROR!  LAYER 2: MATSYS=9 X=0.8 Y=0 WVL=0.98",
       " > in m.l98, line 3, column 16: LAYER MATSYS=9 XPERC=0.8"},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb;
    sb.manualConfig(c.name, "out");
    sb.write(c.name, c.deck);
    auto r = sb.run("eval\n\nquit\n");
    EXPECT_NE(r.out.find("\a\n\a\n" + padded(c.errmes) + "\n" + c.place +
                         "\n Press Enter to exit program...\n"),
              std::string::npos)
        << r.out;
    EXPECT_LE(c.place.size(), 72u);
    // Nothing was evaluated: the program stopped before it.
    EXPECT_FALSE(sb.exists("out.ot"));
  }
}

TEST(DeckFaults, AnIndexLostInASweepEndsItAfterThePointsBefore) {
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kSweptInGaAs);
  auto r = sb.run("eval\nquit\n");
  EXPECT_NE(r.out.find("..\n\a\n\a\n" +
                       padded("CHI RANGE ERROR!  LAYER 2: MATSYS=9 X=0.47 Y=0 WVL=1.6") +
                       "\n > in s.l98, line 6, column 16: LAYER MATSYS=9 XPERC=0.47 TL=0.5\n"),
            std::string::npos)
      << r.out;
  // The header and the two points of 2.0 and 1.8 um; the prompt returns.
  EXPECT_EQ(sb.readLines("s.db").size(), 3u);
  EXPECT_EQ(t98::count(r.out, " Luntar98 BETA v1.1> "), 2);
}

TEST(DeckFaults, WarningsAreShownAfterTheDeckIsRead) {
  Sandbox sb;
  sb.manualConfig("w.l98", "w");
  sb.write("w.l98", "OUTPUT GAMMAO=1" + std::string(57, ' ') + "KMO=1\n" +
                        "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=-0.2\nLAYER NREAL=3.4\nEND\n");
  auto r = sb.run("layer\nq\nquit\n");
  EXPECT_NE(r.out.find(" Luntar98 BETA v1.1> "
                       " > w.l98:1:73: warning: KMO= beyond column 72 is ignored\n"
                       " > w.l98:3:20: warning: layer 2 has the negative thickness TL=-0.2; its "
                       "magnitude is used\n"),
            std::string::npos)
      << r.out;
  // The layer summary shows the thickness as given.
  EXPECT_EQ(sb.readLines("L98LAYER.TMP")[4],
            "LAYER02  NLOSS= 0.00000     NREAL= 3.60000     TL=-0.20000");
}

// The faults that end the program: their report as users know it, the line
// that places them after its text, and in an automatic run the
// configuration back to manual first.
TEST(DeckFaults, FaultsThatEndTheProgramArePlacedAndLeaveAutomaticMode) {
  const struct {
    std::string deck, report, place;
  } cases[] = {
      {"CASE KASE=1" + std::string(58, ' ') + "MN=1\n",
       "\n Luntar98 Error Report: INPUT FILE LINE TO LONG:\n"
       " One line in the input file: s.l98 exceeds 72 characters.\n"
       " Modify the file and restart Luntar98\n",
       " > in s.l98, line 1, column 73: CASE KASE=1" + std::string(26, ' ') + "...\n\n\n"},
      {"! old\nSTRUCT ALPERC1=0.3\n",
       " Luntar98 Error Report: OUTDATED INPUT CARD:\n"
       " > Possible problem: ALPERC1 Input Card used.\n"
       "   Use MATSYS and XPERC Cards instead.\n",
       " > in s.l98, line 2, column 8: STRUCT ALPERC1=0.3\n\n"},
      {"LAYER NREAL=3.4\nLAYER THICKNESS12=0.2\n",
       " Luntar98 Error Report: INPUT FILE ERROR: THICKNESS1\n > Unrecognized card.\n",
       " > in s.l98, line 2, column 7: LAYER THICKNESS12=0.2\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    for (const bool automatic : {false, true}) {
      Sandbox sb;
      if (automatic) sb.write("luntar98.cfg", "a\nb\nc\nOFF\ns.l98\nauto\nAUTO\nEVAL\n");
      else sb.manualConfig("s.l98", "s");
      sb.write("s.l98", c.deck + "END\n");
      auto r = sb.run(automatic ? "" : "eval\n\nquit\n");
      EXPECT_EQ(r.status, 0);
      EXPECT_NE(r.out.find(c.report + c.place + " Press Enter to exit program...\n"),
                std::string::npos)
          << r.out;
      EXPECT_EQ(sb.readLines("luntar98.cfg").at(6), "MANUAL");
      EXPECT_FALSE(sb.exists(automatic ? "auto.ot" : "s.ot"));
    }
  }
}

struct AutoFault {
  std::string command, deck, errmes;
};

TEST(DeckFaults, AnAutomaticRunEndsInManualModeAfterADeckFault) {
  const AutoFault cases[] = {
      {"EVAL", "CASE KPOL=2\nEND\n", "INPUT ERROR:  CASE KPOL"},
      {"LAYER", "CASES KASE=1\n", "CARD INPUT ERROR:  CASES"},
      {"PROFILE", "STRUCT WVL=0.98\nLAYER MATSYS=9 XPERC=0.8\n",
       "CHI RANGE ERROR!  LAYER 1: MATSYS=9 X=0.8 Y=0 WVL=0.98"},
      {"EVAL", kSweptInGaAs, "CHI RANGE ERROR!  LAYER 2: MATSYS=9 X=0.47 Y=0 WVL=1.6"},
  };
  for (const AutoFault& c : cases) {
    SCOPED_TRACE(c.command + ": " + c.deck);
    Sandbox sb;
    sb.write("luntar98.cfg", "a\nb\nc\nOFF\ns.l98\nauto\nAUTO\n" + c.command + "\n");
    sb.write("s.l98", c.deck);
    auto r = sb.run("");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(padded(c.errmes) + "\n > in s.l98, line "), std::string::npos) << r.out;
    const auto cfg = sb.readLines("luntar98.cfg");
    ASSERT_EQ(cfg.size(), 8u);
    EXPECT_EQ(cfg[4], "s.l98");
    EXPECT_EQ(cfg[6], "MANUAL");
    EXPECT_EQ(cfg[7], c.command);
  }
}

struct Pair {
  std::string a, b;  // evaluated one after the other, then b alone
};

TEST(DeckReads, ADeckGivesTheSameFilesWhateverWasEvaluatedBefore) {
  const std::string farfield = example("farfield.l98");
  std::string unsampled;  // the same deck without its sampling line
  std::istringstream in(farfield);
  for (std::string l; std::getline(in, l);)
    if (l.find("INFX=8") == std::string::npos) unsampled += l + "\n";
  const Pair cases[] = {
      // Three modes from KGSS=3, M0=-1, MN=3, then a deck that sets none.
      {example("multimod.l98"),
       "CASE KASE=1 QZMR=12.0\nSTRUCT WVL=0.85\n"
       "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 PHMO=1 WZRO=1 QZRO=1 KMO=1\n"
       "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=1.0\nLAYER NREAL=3.4\nEND\n"},
      {farfield, unsampled},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.b);
    Sandbox after, alone;
    for (const Sandbox* sb : {&after, &alone}) {
      sb->manualConfig();
      sb->write("a.l98", c.a);
      sb->write("b.l98", c.b);
    }
    after.run("infile a.l98\neval\ninfile b.l98\neval\nquit\n");
    alone.run("infile b.l98\neval\nquit\n");
    ASSERT_TRUE(after.exists("a.ot"));
    for (const char* ext : {".ot", ".db", ".ly", ".nf", ".ff"}) {
      const std::string name = std::string("b") + ext;
      EXPECT_EQ(after.exists(name), alone.exists(name)) << name;
      EXPECT_EQ(after.read(name), alone.read(name)) << name;
    }
    ASSERT_TRUE(alone.exists("b.ot"));
  }
}

}  // namespace
