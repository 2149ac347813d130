// The deck editor end to end through the console: the transcript of one
// session, the ways of leaving it (save into the active deck, a new deck,
// an existing deck, no save at all), which lines it accepts, the menu
// commands, the "V" layer summary, and the continuation deck that a
// declined save leaves for exactly one deck read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::count;
using t98::Sandbox;

const std::string kPrompt = " Luntar98 BETA v1.1> ";
const std::string kMenu =
    "\n*******************  EDITOR  *****************\n"
    "C - Commands\nH - Help (manual)\nV - View\nX - eXit\n\n";
const std::string kAsk = "\n?\n";
const std::string kIllegal = "\a\nILLEGAL INPUT OR BAD COMMAND!\n";
const std::string kNewName = "\n\a\nEnter NEW INPUT FILENAME, <X> to eXit\n";
const std::string kExists = "\a\nFILE ALREADY EXISTS! Save changes to this file(Y/N)\n";

const std::string kBody =
    "! three-layer stack\n"
    "CASE KASE=1\n"
    "LAYER NREAL=3.2 TL=0.1\n"
    "LAYER NREAL=3.5 TL=0.2 NLOSS=0.001\n"
    "LAYER NREAL=3.2 TL=0.3\n";
const std::string kDeck = kBody + "END\n";
// The active deck with saved cards: before its END card, where the deck
// reader sees them.
std::string withCards(const std::string& cards) { return kBody + cards + "END\n"; }
const std::string kOther = "! another deck\nCASE KASE=2\n";
// Left by an earlier run that ended without a save.
const std::string kStale = "LAYER NREAL=9.9 TL=9.9\n";

// A card as the editor stores it: 72 columns and a line end.
std::string card(std::string s) {
  s.resize(72, ' ');
  return s + "\n";
}

// The status line of the last prompt of the run.
std::string lastStatus(const std::string& out) {
  const auto p = out.rfind("[Infile=");
  if (p == std::string::npos) return "";
  return out.substr(p, out.find('\n', p) - p);
}

// A sandbox with the active deck s.l98 (prefix s), another deck other.l98
// and a stale scratch file.
void prepare(const Sandbox& sb) {
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kDeck);
  sb.write("other.l98", kOther);
  sb.write("TEMP_LUNII", kStale);
}

TEST(Edit, SessionTranscriptAndSaveIntoTheActiveDeck) {
  Sandbox sb;
  prepare(sb);
  auto r = sb.run("edit\nCASE KASE=3\nx\nY\nquit\n");
  EXPECT_EQ(r.status, 0);
  const std::string session = kPrompt + kMenu + kAsk + kAsk + "\n\a\nFile=   " +
                              card("s.l98") + "Save changes to this file (Y/N)?\n" +
                              std::string(72, '-') + "\n[Infile=s.l98 : Outfile=s]\n" +
                              kPrompt;
  EXPECT_NE(r.out.find(session), std::string::npos) << r.out;
  EXPECT_EQ(sb.read("s.l98"), withCards(card("CASE KASE=3")));
  EXPECT_FALSE(sb.exists("TEMP_LUNII"));
}

// Every way of leaving: the script typed after "edit", then what the deck
// files, the scratch file and the console hold afterwards.
TEST(Edit, LeavingTheEditor) {
  struct Flow {
    const char* name;
    std::string script;
    std::string active;              // deck named by the status line afterwards
    std::string sDeck, otherDeck;    // contents of s.l98 and other.l98
    std::string newDeck;             // contents of new.l98; empty: no such file
    std::string scratch;             // contents of TEMP_LUNII; empty: no such file
    std::vector<std::string> shown;  // console pieces, in this order
    int illegal;                     // "ILLEGAL INPUT" messages
  };
  const std::string c1 = card("CASE KASE=3");
  const std::string c2 = card("LAYER NREAL=3.3 TL=0.4");
  const Flow flows[] = {
      {"save into the active deck, lower-case card refused in between",
       "CASE KASE=3\nlayer NREAL=3\nLAYER NREAL=3.3 TL=0.4\nq\ny\n", "s.l98",
       withCards(c1 + c2), kOther, "", "",
       {kAsk + kAsk + kIllegal + kMenu + kAsk, "Save changes to this file (Y/N)?\n"}, 1},
      {"END is refused; saving no cards leaves the deck as it was",
       "END\nx\nY\n", "s.l98", kDeck, kOther, "", "", {kAsk + kIllegal + kMenu}, 1},
      {"a new deck holds only the typed cards and becomes active",
       "CASE KASE=3\nLAYER NREAL=3.3 TL=0.4\nx\nN\nnew.l98\n", "new.l98", kDeck, kOther,
       c1 + c2, "",
       {"Save changes to this file (Y/N)?\n" + kNewName + "CREATING NEW INPUT FILE:  " +
        card("new.l98")},
       0},
      {"an existing deck gets the cards appended and becomes active",
       "CASE KASE=3\nx\nn\nother.l98\nY\n", "other.l98", kDeck, kOther + c1, "", "",
       {kNewName + kExists + std::string(72, '-')}, 0},
      {"declining the existing deck asks again; X keeps the cards in the scratch file",
       "CASE KASE=3\nx\nN\nother.l98\nn\nX\n", "s.l98", kDeck, kOther, "", c1,
       {kNewName + kExists + kNewName + std::string(72, '-')}, 0},
      {"an empty name also leaves without a save",
       "CASE KASE=3\nx\nN\n\n", "s.l98", kDeck, kOther, "", c1, {kNewName + "---"}, 0},
  };
  for (const Flow& f : flows) {
    SCOPED_TRACE(f.name);
    Sandbox sb;
    prepare(sb);
    auto r = sb.run("edit\n" + f.script + "quit\n");
    EXPECT_EQ(r.status, 0);
    // The shell's re-read did not stop the program: "quit" was read.
    ASSERT_GE(r.out.size(), kPrompt.size());
    EXPECT_EQ(r.out.substr(r.out.size() - kPrompt.size()), kPrompt);
    EXPECT_EQ(lastStatus(r.out), "[Infile=" + f.active + " : Outfile=s]");
    EXPECT_EQ(sb.read("s.l98"), f.sDeck);
    EXPECT_EQ(sb.read("other.l98"), f.otherDeck);
    EXPECT_EQ(sb.exists("new.l98"), !f.newDeck.empty());
    if (!f.newDeck.empty()) {
      EXPECT_EQ(sb.read("new.l98"), f.newDeck);
    }
    EXPECT_EQ(sb.exists("TEMP_LUNII"), !f.scratch.empty());
    if (!f.scratch.empty()) {
      EXPECT_EQ(sb.read("TEMP_LUNII"), f.scratch);
    }
    std::size_t at = 0;
    for (const std::string& piece : f.shown) {
      at = r.out.find(piece, at);
      EXPECT_NE(at, std::string::npos) << piece << "\n--- in ---\n" << r.out;
      if (at == std::string::npos) break;
    }
    EXPECT_EQ(count(r.out, "ILLEGAL INPUT OR BAD COMMAND!"), f.illegal);
  }
}

TEST(Edit, AcceptsLinesThatStartWithACardKeyword) {
  Sandbox sb;
  prepare(sb);
  const std::vector<std::string> accepted = {
      "CASE KASE=1",    "LAYER NREAL=3.3",  "LOOPX1 ILX='NONE'", "LOOPZ1 ILZ='NONE'",
      "MODCON KPOL=1",  "STRUCT WVL=0.98",  "GAMOUT LAYGAM=2",   "OUTPUT NFOUT=0",
      "LAYERS",         "OUTPUT " + std::string(70, '9')};
  const std::vector<std::string> refused = {
      "END", "case KASE=1", " CASE KASE=1", "", "Layer NREAL=3", "CAS", "XX", "x y", "vv"};
  std::string script = "edit\n";
  for (std::size_t i = 0; i < accepted.size() || i < refused.size(); ++i) {
    if (i < accepted.size()) script += accepted[i] + "\n";
    if (i < refused.size()) script += refused[i] + "\n";
  }
  auto r = sb.run(script + "X  \nY\nquit\n");
  EXPECT_EQ(r.status, 0);
  std::string saved;
  for (const std::string& a : accepted) saved += card(a.substr(0, 72));
  EXPECT_EQ(sb.read("s.l98"), withCards(saved));
  EXPECT_EQ(count(r.out, "ILLEGAL INPUT OR BAD COMMAND!"), static_cast<int>(refused.size()));
  EXPECT_EQ(count(r.out, kIllegal + kMenu), static_cast<int>(refused.size()));
}

TEST(Edit, MenuCommandsAndHelp) {
  Sandbox sb;
  prepare(sb);
  std::filesystem::create_directory(sb.dir / "LUNTAR");
  sb.write("LUNTAR/II_text", "first help line\nsecond help line\n");
  // c, ? and C show the menu again; h shows the help text, waits for Enter
  // and shows the menu; cards typed around them are all kept.
  auto r = sb.run("edit\nCASE KASE=3\nc\n?\nC\nh\n\nLAYER NREAL=3.3 TL=0.4\nQ\nY\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.out, kMenu), 5);
  EXPECT_NE(r.out.find(kAsk + "\n\nfirst help line\nsecond help line\n\n\n\n"
                       "FINISHED READING *HELP* FILE <return> to continue\n" +
                       kMenu + kAsk + kAsk + "\n\a\nFile=   "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(sb.read("s.l98"), withCards(card("CASE KASE=3") + card("LAYER NREAL=3.3 TL=0.4")));
  EXPECT_EQ(count(r.out, "ILLEGAL"), 0);
}

const std::vector<std::string> kSummary = {
    "", "", "# of layers =           3",
    "LAYER01  NLOSS= 0.00000     NREAL= 3.20000     TL= 0.10000",
    "LAYER02  NLOSS= 0.00100     NREAL= 3.50000     TL= 0.20000",
    "LAYER03  NLOSS= 0.00000     NREAL= 3.20000     TL= 0.30000",
    "", ""};

TEST(Edit, ViewShowsTheLayersOfTheCaseInMemory) {
  Sandbox sb;
  prepare(sb);
  // The first editor runs before any deck read (the six default layers);
  // the second after the shell's re-read of the deck.
  auto r = sb.run("edit\nv\nq\nx\nY\nedit\nV\n\nx\nY\nquit\n");
  EXPECT_EQ(r.status, 0);
  const auto first = r.out.find("# of layers =           6\n");
  const auto second = r.out.find("# of layers =           3\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(sb.readLines("L98LAYER.TMP"), kSummary);
  // After the viewer the editor asks again without its menu.
  EXPECT_EQ(count(r.out, "Exiting VIEW\n" + kAsk + "\n\a\nFile=   "), 2);
  EXPECT_EQ(count(r.out, " View: L98LAYER.TMP (  1-  8) "), 1);
  EXPECT_EQ(sb.read("s.l98"), kDeck);
}

TEST(Edit, DeclinedCardsActOnTheNextReadOnly) {
  Sandbox sb;
  prepare(sb);
  const std::string typed = "NREAL= 3.30000     TL= 0.40000";
  // Editor 1 declines every save; the shell's re-read takes the LAYER card
  // in. Editor 2 shows the case in memory and saves nothing. LAYER then
  // reads the deck alone.
  auto r = sb.run("edit\nLAYER NREAL=3.3 TL=0.4\nx\nn\nx\nedit\nv\nq\nx\nY\nlayer\nq\nquit\n");
  EXPECT_EQ(r.status, 0);
  const auto editorView = r.out.find("Exiting VIEW\n" + kAsk);
  ASSERT_NE(editorView, std::string::npos);
  const auto typedShown = r.out.find(typed);
  EXPECT_LT(typedShown, editorView);
  EXPECT_EQ(r.out.find(typed, editorView), std::string::npos);
  EXPECT_EQ(sb.readLines("L98LAYER.TMP"), kSummary);
  EXPECT_EQ(sb.read("s.l98"), kDeck);
  EXPECT_FALSE(sb.exists("TEMP_LUNII"));
}

TEST(Edit, ASaveThatFailsKeepsTheTypedCards) {
  Sandbox sb;
  prepare(sb);
  // Nothing is saved; the cards stay in the scratch file, the active deck
  // stays active, and the shell's re-read takes the cards in once.
  auto r = sb.run("edit\nCASE KASE=3\nx\nN\nnodir/new.l98\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("CREATING NEW INPUT FILE:  " + card("nodir/new.l98") +
                       "\a\nCANNOT WRITE TO FILE:  nodir/new.l98 (No such file or directory)\n" +
                       std::string(72, '-')),
            std::string::npos)
      << r.out;
  EXPECT_EQ(sb.read("TEMP_LUNII"), card("CASE KASE=3"));
  EXPECT_EQ(sb.read("s.l98"), kDeck);
  EXPECT_FALSE(sb.exists("nodir"));
  EXPECT_EQ(lastStatus(r.out), "[Infile=s.l98 : Outfile=s]");
  EXPECT_EQ(count(r.out, kPrompt), 2);  // "quit" was read
}

}  // namespace
