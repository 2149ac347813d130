// The shell end to end: start-up and the configuration file, command
// matching, usage texts, INFILE names, automatic mode, end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::count;
using t98::Sandbox;

// The prompt printed before each line is read; the tests count it to tell how many lines the shell
// asked for, so a session that quits on its first line shows it once and any other shows it twice.
const std::string kPrompt = " Luntar98 BETA v1.1> ";

// Returns the value lines that follow the three header lines: cricket, input name, output prefix,
// mode and command. An eight-line file gives five values; a file of three lines or fewer gives an
// empty vector, which callers check before indexing.
std::vector<std::string> cfgValues(const Sandbox& sb) {
  auto lines = sb.readLines("luntar98.cfg");
  if (lines.size() < 3) return {};
  return std::vector<std::string>(lines.begin() + 3, lines.end());
}

// The smallest deck used here, a CASE card and END; it lets INFILE find an existing file.
const std::string kMiniDeck = "CASE KASE=1\nEND\n";

TEST(Startup, FirstRunShowsWelcomeWritesConfigAndNamesDefaults) {
  Sandbox sb;
  // The empty first line answers the welcome's "Press return to continue", and the second line
  // quits.
  auto r = sb.run("\nquit\n");
  EXPECT_EQ(r.status, 0);
  const std::string welcome =
      "\n                     Welcome to LUNTAR98.\n\n"
      " > If this is your first time using LUNATR, please read over the\n"
      "     users manual for details on how to create input files and\n"
      "     what is contained in the output files.\n"
      " > If you have used a previous version of LUNTAR before, but this\n"
      "     is your first time using LUNTAR98, please type HELP at the\n"
      "     LUNTAR98 command prompt for a detailed list of available\n"
      "     commands, related files etc.\n\n"
      " Press return to continue\n";
  // The welcome must open the output, so only a prefix of its exact length is compared.
  EXPECT_EQ(r.out.substr(0, welcome.size()), welcome);
  EXPECT_NE(r.out.find("[Infile=default.l98 : Outfile=default]\n" + kPrompt),
            std::string::npos);
  auto lines = sb.readLines("luntar98.cfg");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "LUNTAR98 Configuration FILE: (Infile, Outfile, Auto/Man, CMD)");
  EXPECT_EQ(lines[1], "This file is auto-generated. Modifications may be overwritten.");
  EXPECT_EQ(lines[2], std::string(62, '-'));
  EXPECT_EQ(cfgValues(sb), (std::vector<std::string>{"OFF", "default.l98", "default",
                                                     "MANUAL", "NONE"}));
}

TEST(Startup, BannerCarriesTheLabelsAndTheShortSummary) {
  Sandbox sb;
  sb.manualConfig();
  auto lines = sb.run("quit\n").lines();
  ASSERT_GT(lines.size(), 22u);
  EXPECT_EQ(lines[0], std::string(72, '*'));
  const char* labels[] = {" LUNTAR/98          ", " Version 6.0        ",
                          " 01 January 1998    "};
  // Each label fills 20 columns from column 41 and is padded with 11 blanks, so 41 + 20 + 11 gives
  // the 72-column width checked above.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(lines[8 + i].size(), 72u);
    EXPECT_EQ(lines[8 + i].substr(41), std::string(labels[i]) + std::string(11, ' '));
  }
  for (int i = 1; i <= 15; ++i) EXPECT_LE(lines[i].size(), 72u);
  EXPECT_EQ(lines[16], std::string(72, '*'));
  EXPECT_EQ(lines[21], "View     - View any file              Quit    - Quit Program");
  EXPECT_EQ(lines[22], std::string(72, '-'));
}

TEST(Startup, RestartRestoresCricketAndIgnoresRemarks) {
  Sandbox sb;
  // Leading blanks are dropped, and a value ends at a blank or tab: "   deck.l98 ! my deck" gives
  // deck.l98 and "run1\tremark" gives run1.
  sb.write("luntar98.cfg",
           "x\ny\nz\nON\n   deck.l98 ! my deck\nrun1\tremark\nMANUAL\nNONE\n");
  auto r = sb.run("cricket\ncricket\nquit\n");
  EXPECT_NE(r.out.find("[Infile=deck.l98 : Outfile=run1]"), std::string::npos);
  // Restored ON, so the first toggle turns it off and the second on again.
  auto off = r.out.find("CRICKET GRAPH = OFF");
  auto on = r.out.find("CRICKET GRAPH = ON");
  ASSERT_NE(off, std::string::npos);
  ASSERT_NE(on, std::string::npos);
  EXPECT_LT(off, on);
  // After the two toggles cricket is ON again, and the rewritten file holds the values without
  // their remarks.
  EXPECT_EQ(cfgValues(sb), (std::vector<std::string>{"ON", "deck.l98", "run1",
                                                     "MANUAL", "NONE"}));
}

TEST(Startup, CricketIsSavedAtOnceAndRestored) {
  Sandbox sb;
  sb.manualConfig();
  // Input ends without QUIT, so this checks that the toggle is written when CRICKET runs, not only
  // at the end of the session.
  sb.run("cricket\n");  // input ends without QUIT: the toggle is saved anyway
  ASSERT_FALSE(cfgValues(sb).empty());
  EXPECT_EQ(cfgValues(sb)[0], "ON");
  auto r = sb.run("cricket\nquit\n");
  EXPECT_NE(r.out.find("CRICKET GRAPH = OFF"), std::string::npos);
}

// A damaged file would end every start: its place is told, the defaults
// replace it, and the session goes on.
TEST(Startup, DamagedConfigurationIsReplacedByTheDefaults) {
  // Each damaged file, with the place of its first fault as the message must name it.
  struct Case {
    const char* name;
    std::string cfg;
    std::string where;
  };
  const Case cases[] = {
      {"seven lines", "a\nb\nc\nOFF\ndeck.l98\ndeck\nMANUAL\n", "line 8: the file ends before it"},
      {"blank value line", "a\nb\nc\nOFF\n   \ndeck\nMANUAL\nNONE\n", "line 5: it holds no value"},
      {"empty file", "", "the file is empty"},
      {"cut in its third line", "LUNTAR98 Configuration FILE\nThis file\n---", "line 4: the file ends before it"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\0\0\n", 14),
       "line 1: it holds control characters (not a text file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb;
    sb.write("luntar98.cfg", c.cfg);
    auto r = sb.run("quit\n");
    EXPECT_EQ(r.status, 0);
    // Everything before the first '*', the banner's top rule, must be exactly the error and its
    // explanation.
    EXPECT_EQ(r.out.substr(0, r.out.find('*')),
              "Error Reading Luntar98.cfg\n > in luntar98.cfg, " + c.where +
                  "; the default settings replace it.\n");
    EXPECT_NE(r.out.find("[Infile=default.l98 : Outfile=default]\n" + kPrompt), std::string::npos);
    EXPECT_EQ(cfgValues(sb), (std::vector<std::string>{"OFF", "default.l98", "default",
                                                       "MANUAL", "NONE"}));
    // The next start finds a sound file.
    auto again = sb.run("quit\n");
    EXPECT_EQ(again.out.find("Error Reading"), std::string::npos);
  }
  // A folder of that name is never opened, nor replaced: the session goes
  // on with the defaults, unsaved.
  Sandbox sb;
  // A directory under the file's name fails both the read and the write, so a second message
  // reports that this run's settings are not saved.
  std::filesystem::create_directory(sb.dir / "luntar98.cfg");
  auto r = sb.run("quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('*')),
            "Error Reading Luntar98.cfg\n > in luntar98.cfg, the file is a directory; the "
            "default settings replace it.\nCannot write luntar98.cfg: the settings of this run "
            "are not saved.\n");
  EXPECT_NE(r.out.find("[Infile=default.l98 : Outfile=default]\n" + kPrompt), std::string::npos);
}

// The file is written beside itself and renamed: a start never meets a
// half-written file, and nothing but the file is left.
TEST(Startup, ConfigurationIsReplacedWhole) {
  Sandbox sb;
  sb.manualConfig();
  sb.run("outfile run7\ncricket\nquit\n");
  EXPECT_EQ(cfgValues(sb), (std::vector<std::string>{"ON", "default.l98", "run7", "MANUAL", "NONE"}));
  // rfind with position 0 is a starts-with test; an entry whose name begins with "luntar98.cfg."
  // would be a leftover written beside the file.
  for (const auto& e : std::filesystem::directory_iterator(sb.dir))
    EXPECT_EQ(e.path().filename().string().rfind("luntar98.cfg.", 0), std::string::npos)
        << e.path();
}

TEST(Startup, UnwritableConfigurationIsReportedAndTheSessionGoesOn) {
  Sandbox sb;
  // A link into a missing directory: there is nothing to read, so this is a first run, and every
  // write fails. The leading empty line answers the welcome prompt.
  std::filesystem::create_symlink("missing/dir/luntar98.cfg",
                                  sb.dir / "luntar98.cfg");
  auto r = sb.run("\ncommands\nquit\n");
  EXPECT_EQ(r.status, 0);
  // Two failed writes are expected: one after the first-run defaults and one at QUIT.
  EXPECT_EQ(count(r.out, "Cannot write luntar98.cfg"), 2);  // first run, quit
  EXPECT_NE(r.out.find("[See HELP command for usage and examples]"), std::string::npos);
}

// What each typed line does, seen from the console and the exit status.
TEST(Shell, CommandWordsMatchOnTheirLeadingCharactersInTableOrder) {
  // quits tells whether the typed line alone ends the session.
  struct Case {
    std::string typed;
    bool quits;
    std::string shows;  // expected console text after the prompt
  };
  // Matching goes by leading characters in table order: "quitnow" quits, "exits" reaches EXIT
  // before EXAM, "in" is enough for INFILE, yet "qui", "exa", a leading blank and an empty line
  // are all unrecognized.
  const Case cases[] = {
      {"quit", true, ""},
      {"Quit", true, ""},
      {"quitnow", true, ""},
      {"exits", true, ""},  // EXIT comes before EXAM
      {"qui", false, "Unrecognized Command\n"},
      {"exa", false, "Unrecognized Command\n"},
      {" eval", false, "Unrecognized Command\n"},
      {"", false, "Unrecognized Command\n"},
      {"examples", false, "\nFILE NOT FOUND: L98EXAMP.TXT\n"},
      {"help", false, "\nFILE NOT FOUND: L98HELP.TXT\n"},
      {"about", false, "\nFILE NOT FOUND: L98ABOUT.TXT\n"},
      {"view", false, "\nUsage: VIEW <filename>\n\n"},
      {"outfile", false,
       "\n Usage: OUTFILE <filename>\n\n"
       " [Where <filename> is the file prefix (no extension please)]\n\n"},
      {"in", false,
       "\n Usage:  INFILE <input-filename> [<output-filename>]\n\n"
       " [Where <input-filename> is the input file (*.l98) ]\n"
       " [and <output-filename> is the file prefix for the ]\n"
       " [output files (no extension please).              ]\n"
       " [The <output-filename> is optional. if it is not  ]\n"
       " [present, the default will be the <input-filename>]\n"
       " [prefix.                                          ]\n\n"},
  };
  for (const Case& c : cases) {
    Sandbox sb;
    sb.manualConfig();
    auto r = sb.run(c.typed + "\nquit\n");
    EXPECT_EQ(r.status, 0) << c.typed;
    EXPECT_EQ(count(r.out, kPrompt), c.quits ? 1 : 2) << c.typed;
    auto v = cfgValues(sb);
    // Every session leaves MANUAL and NONE in the file, whatever was typed.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[3], "MANUAL");
    EXPECT_EQ(v[4], "NONE");
    if (!c.quits) {
      // The shown text runs from the end of the first prompt to the next 72-dash status rule.
      auto p = r.out.find(kPrompt) + kPrompt.size();
      auto q = r.out.find(std::string(72, '-'), p);
      EXPECT_EQ(r.out.substr(p, q - p), c.shows) << c.typed;
    }
  }
}

TEST(Shell, CommandsListsTheFullSummary) {
  Sandbox sb;
  sb.manualConfig();
  auto r = sb.run("comm\nquit\n");
  const std::string expected =
      "\n" + std::string(72, '*') + "\n" +
      "Commands - Command Summary            Infile  - Set Active Input File\n"
      "Help     - On-Line Help               Outfile - Set Active Output File\n"
      "About    - About Luntar98             Eval    - Evaluate Active File\n"
      "View     - View any file              Layer   - View Layer Summary\n"
      "Profile  - Create index profile file  Cricket - Toggle * in output files\n"
      "Overlap  - Compute Overlap Integral   Quit    - Quit the program\n"
      "Example  - View example input file    Exit    - Quit the program\n"
      "Exact    - Full double precision on/off\n"
      "Plot     - HTML report of the last Eval\n\n"
      "                 [See HELP command for usage and examples] \n" +
      std::string(72, '*') + "\n\n";
  EXPECT_NE(r.out.find(kPrompt + expected + std::string(72, '-')), std::string::npos);
}

TEST(Shell, InfileDerivesTheOutputPrefixFromAnExtensionAtTheEnd) {
  struct Case {
    std::string file, args, status;
  };
  // Only ".l98" at the very end is stripped, in either case: deck.L98 gives deck, while deck.dat
  // and deck.l98x keep their full names. A second argument replaces the prefix.
  const Case cases[] = {
      {"deck.l98", "deck.l98", "[Infile=deck.l98 : Outfile=deck]"},
      {"deck.L98", "deck.L98 run7", "[Infile=deck.L98 : Outfile=run7]"},
      {"deck.dat", "deck.dat", "[Infile=deck.dat : Outfile=deck.dat]"},
      {"deck.l98x", "deck.l98x", "[Infile=deck.l98x : Outfile=deck.l98x]"},
  };
  for (const Case& c : cases) {
    Sandbox sb;
    sb.manualConfig();
    sb.write(c.file, kMiniDeck);
    auto r = sb.run("infile " + c.args + "\nquit\n");
    EXPECT_NE(r.out.find(c.status + "\n" + kPrompt), std::string::npos) << c.args;
    auto v = cfgValues(sb);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ("[Infile=" + v[1] + " : Outfile=" + v[2] + "]", c.status);
  }
}

TEST(Shell, InfileOfAMissingFileChangesNothing) {
  Sandbox sb;
  sb.manualConfig();
  auto r = sb.run("in nosuch.l98 other\nquit\n");
  EXPECT_NE(r.out.find(kPrompt + "\a\nFILE NOT FOUND: nosuch.l98\n"), std::string::npos);
  // The status line appears twice, each time with the defaults, so the failed INFILE left both
  // names as they were.
  EXPECT_EQ(count(r.out, "[Infile=default.l98 : Outfile=default]"), 2);
}

TEST(Shell, OutfileKeepsTheCaseOfItsArgumentAndIsSaved) {
  Sandbox sb;
  sb.manualConfig();
  // The directory makes Run/Seven a prefix whose files can be written; "extra" after it is
  // ignored.
  std::filesystem::create_directory(sb.dir / "Run");  // a prefix whose files can be written
  auto r = sb.run("OUTFILE Run/Seven extra\nquit\n");
  EXPECT_NE(r.out.find("[Infile=default.l98 : Outfile=Run/Seven]"), std::string::npos);
  ASSERT_EQ(cfgValues(sb).size(), 5u);
  EXPECT_EQ(cfgValues(sb)[2], "Run/Seven");
}

TEST(Shell, OverLongCommandLinesAreCut) {
  Sandbox sb;
  sb.manualConfig();
  // The word is cut at 10 characters and an argument at 30.
  auto r = sb.run("outfileXXXXXXXXXX " + std::string(40, 'p') + "\nquit\n");
  EXPECT_NE(r.out.find("Outfile=" + std::string(30, 'p') + "]"), std::string::npos);
  // Only 70 columns of the line are read: an argument beyond them is unseen.
  Sandbox sb2;
  sb2.manualConfig();
  // "outfile " takes 8 columns and the 62 blanks bring the line to 70, so "late" starts in column
  // 71, is never read, and the usage text is shown instead.
  auto r2 = sb2.run("outfile " + std::string(62, ' ') + "late\nquit\n");
  EXPECT_NE(r2.out.find("Usage: OUTFILE"), std::string::npos);
}

TEST(Shell, EndOfInputAtThePromptEndsNormally) {
  Sandbox sb;
  sb.manualConfig();
  // After "bogus" the input ends at the second prompt, and the status must still be 0.
  auto r = sb.run("bogus\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.out, "Unrecognized Command"), 1);
  EXPECT_EQ(count(r.out, kPrompt), 2);
}

TEST(Automatic, CapitalAStartsOneUnattendedCommand) {
  // Any mode word starting with a capital A runs the saved command once, with no prompt.
  for (std::string mode : {"A", "AUTO", "Automatic"}) {
    Sandbox sb;
    sb.write("luntar98.cfg", "a\nb\nc\nOFF\ndeck.l98\nout\n" + mode + "\nFROBNICATE\n");
    auto r = sb.run("");
    EXPECT_EQ(r.status, 0) << mode;
    auto lines = r.lines();
    // The 19 lines are the notice, the banner between its star rule and the dash rule at 17, and
    // the command's single response.
    ASSERT_EQ(lines.size(), 19u) << mode;
    EXPECT_EQ(lines[0], "Autocalc in progress...");
    EXPECT_EQ(lines[1], std::string(72, '*'));
    EXPECT_EQ(lines[17], std::string(72, '-'));  // banner only, no summary
    EXPECT_EQ(lines[18], "Unrecognized Command");
    EXPECT_EQ(r.out.find(kPrompt), std::string::npos);
    // The file goes back to MANUAL but keeps the command, so the next start is interactive.
    EXPECT_EQ(cfgValues(sb), (std::vector<std::string>{"OFF", "deck.l98", "out",
                                                       "MANUAL", "FROBNICATE"}));
  }
}

TEST(Automatic, LowerCaseModeIsInteractive) {
  Sandbox sb;
  // The same settings with a lower-case "auto" leave the mode manual: no notice appears and the
  // prompt is shown.
  sb.write("luntar98.cfg", "a\nb\nc\nOFF\ndeck.l98\nout\nauto\nEVAL\n");
  auto r = sb.run("quit\n");
  EXPECT_EQ(r.out.find("Autocalc"), std::string::npos);
  EXPECT_NE(r.out.find(kPrompt), std::string::npos);
}

}  // namespace
