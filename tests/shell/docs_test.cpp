// What a user finds beside the program (examples/): every example deck, and
// the deck of L98EXAMP.TXT, evaluates cleanly and gives the figures its
// header promises; the viewers page through the help, about, example and
// editor-help texts; the help names every keyword and sweep name the deck
// reader accepts, and the reader accepts every name it lists.
//
// A deck's promises are its lines "! expect: NAME VALUE". NAME is a column
// label of the results table (".db", blanks removed, e.g. WZR, GAMMA(13),
// FWHPF), optionally "@n" for row n (default 1), or QZm: the real part of
// QZ of mode m in the root-search results of the main report (".ot"). The
// tolerance is one unit in the last decimal VALUE is written with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "shell/view.h"
#include "support/inproc.h"
#include "support/state.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(L98_SOURCE_DIR) / "examples";

using t98::slurp;

std::vector<std::string> fileLines(const fs::path& p) { return t98::splitLines(slurp(p)); }

std::string noBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }),
          s.end());
  return s;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> v;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) v.push_back(cur);
  return v;
}

struct Expect {
  std::string name;  // column label or QZm
  int row = 1;
  double value = 0;
  double tol = 0;
};

std::vector<Expect> expectations(const std::vector<std::string>& deck) {
  std::vector<Expect> v;
  const std::regex re(R"(^! expect: (\S+?)(?:@(\d+))? (-?\d+\.(\d+))\s*$)");
  std::smatch m;
  for (const auto& l : deck)
    if (std::regex_match(l, m, re)) {
      Expect e;
      e.name = m[1];
      if (m[2].matched) e.row = std::stoi(m[2]);
      e.value = std::stod(m[3]);
      e.tol = std::pow(10.0, -static_cast<double>(m[4].length()));
      v.push_back(e);
    }
  return v;
}

// QZ (real part) of each mode in the first root-search results of a report.
std::map<int, double> reportedQZ(const std::vector<std::string>& ot) {
  std::map<int, double> qz;
  const std::regex mode(R"(^\s*(\d+) MM=\s*-?\d+\s+QZ=\(\s*(\S+),)");
  bool results = false;
  std::smatch m;
  for (const auto& l : ot) {
    if (l.find("RESULTS FROM EIGENVALUE ROOT SEARCH.") != std::string::npos) {
      if (results) break;  // the next sweep point
      results = true;
    } else if (results && std::regex_search(l, m, mode)) {
      qz.emplace(std::stoi(m[1]), std::stod(m[2]));
    }
  }
  return qz;
}

// Cell (row, label) of a results table; false when there is none.
bool cell(const std::vector<std::string>& db, const std::string& label, int row, double& v) {
  if (db.empty() || row < 1 || row >= static_cast<int>(db.size())) return false;
  const auto head = split(db[0], '\t');
  const auto cells = split(db[static_cast<std::size_t>(row)], '\t');
  for (std::size_t i = 0; i < head.size() && i < cells.size(); ++i)
    if (noBlanks(head[i]) == label) {
      v = std::stod(cells[i]);
      return true;
    }
  return false;
}

struct Deck {
  std::string name;  // as written into the sandbox
  std::string text;
};

std::vector<Deck> exampleDecks() {
  std::vector<Deck> decks;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".l98")
      decks.push_back({e.path().filename().string(), slurp(e.path())});
  std::sort(decks.begin(), decks.end(),
            [](const Deck& a, const Deck& b) { return a.name < b.name; });
  // The annotated example is a deck as it stands.
  decks.push_back({"examp.l98", slurp(kExamples / "L98EXAMP.TXT")});
  return decks;
}

TEST(Docs, ExampleDecksGiveTheFiguresTheirHeadersPromise) {
  const auto decks = exampleDecks();
  // default.l98, two slabs, the well laser, InGaAsP, two sweeps, the far
  // field, the multi-mode guide, and the annotated example.
  ASSERT_GE(decks.size(), 10u);
  for (const Deck& d : decks) {
    SCOPED_TRACE(d.name);
    const std::string prefix = d.name.substr(0, d.name.size() - 4);
    const auto lines = t98::splitLines(d.text);
    const auto expects = expectations(lines);
    ASSERT_FALSE(expects.empty()) << "no '! expect:' line";

    t98::Sandbox sb;
    sb.manualConfig();
    sb.write(d.name, d.text);
    const t98::RunResult r = sb.run("infile " + d.name + "\neval\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Processing File..."), std::string::npos);
    // Faults come with a bell line; material-model and dimension faults
    // say "ERROR" on the console.
    EXPECT_EQ(r.out.find('\a'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Invalid"), std::string::npos) << r.out;

    const auto ot = sb.readLines(prefix + ".ot");
    const auto db = sb.readLines(prefix + ".db");
    ASSERT_FALSE(ot.empty());
    ASSERT_GE(db.size(), 2u) << "results table without a row";
    EXPECT_FALSE(sb.readLines(prefix + ".ly").empty());
    // Every mode of every point converged: none missed.
    for (const auto& l : ot) {
      EXPECT_EQ(l.find("NOT CONVG."), std::string::npos) << l;
      EXPECT_EQ(l.find("NO FIELDS CALC."), std::string::npos) << l;
    }
    if (d.text.find("FFPLT=1") != std::string::npos) {
      EXPECT_GT(sb.readLines(prefix + ".nf").size(), 4u);
      EXPECT_GT(sb.readLines(prefix + ".ff").size(), 4u);
    }

    const auto qz = reportedQZ(ot);
    for (const Expect& e : expects) {
      SCOPED_TRACE(e.name + "@" + std::to_string(e.row));
      double got = 0;
      if (e.name.size() == 3 && e.name.rfind("QZ", 0) == 0 && std::isdigit(e.name[2])) {
        const auto it = qz.find(e.name[2] - '0');
        ASSERT_NE(it, qz.end()) << "mode not in the report";
        got = it->second;
      } else {
        ASSERT_TRUE(cell(db, e.name, e.row, got)) << "no such column or row";
      }
      EXPECT_NEAR(got, e.value, e.tol * 1.000001);
    }
  }
}

// Every file line within its pager's width; decks within the card width.
TEST(Docs, TextsFitTheirPagersAndDecksTheirCards) {
  for (const char* name : {"L98HELP.TXT", "L98ABOUT.TXT", "L98EXAMP.TXT"})
    for (const auto& l : fileLines(kExamples / name)) EXPECT_LE(l.size(), 72u) << name << ": " << l;
  for (const auto& l : fileLines(kExamples / "LUNTAR" / "II_text"))
    EXPECT_LE(l.size(), 90u) << "II_text: " << l;
  for (const Deck& d : exampleDecks())
    for (const auto& l : t98::splitLines(d.text)) EXPECT_LE(l.size(), 72u) << d.name << ": " << l;
}

// The prompt of the viewer page starting at line lnb, lnt lines shown.
std::string viewPrompt(const std::string& name, int lnb, int lnt) {
  char b[80];
  std::snprintf(b, sizeof b, " View: %-12s (%3d-%3d) ", name.c_str(), lnb, lnt);
  return b;
}

TEST(Docs, HelpAboutAndExamplePageThroughTheirFiles) {
  t98::Sandbox sb;
  sb.manualConfig();
  std::string input;
  const std::vector<std::pair<std::string, std::string>> cmds = {
      {"help", "L98HELP.TXT"}, {"about", "L98ABOUT.TXT"}, {"example", "L98EXAMP.TXT"}};
  for (const auto& [cmd, file] : cmds) {
    sb.write(file, slurp(kExamples / file));
    const std::size_t n = fileLines(kExamples / file).size();
    input += cmd + "\n" + std::string(n / 23 + 1, '\n');  // Return on every page
  }
  const t98::RunResult r = sb.run(input + "quit\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("FILE NOT FOUND: L98"), std::string::npos);
  const auto out = r.lines();
  std::size_t at = 0;  // console lines are matched in order
  for (const auto& [cmd, file] : cmds) {
    SCOPED_TRACE(file);
    const auto lines = fileLines(kExamples / file);
    const int n = static_cast<int>(lines.size());
    for (int first = 1; first <= n; first += 23) {
      const int last = std::min(first + 22, n);
      // The page's lines, then its prompt.
      for (int i = first; i <= last; ++i) {
        const std::string& want = lines[static_cast<std::size_t>(i - 1)];
        while (at < out.size() && out[at] != want) ++at;
        ASSERT_LT(at, out.size()) << "line " << i << " not shown: " << want;
      }
      const std::string prompt = viewPrompt(file, first, last);
      while (at < out.size() && out[at].find(prompt) == std::string::npos) ++at;
      ASSERT_LT(at, out.size()) << "no prompt " << prompt;
    }
    while (at < out.size() && out[at] != "Exiting VIEW") ++at;
    ASSERT_LT(at, out.size());
  }
}

class EditorHelp : public t98::InProcess {};

TEST_F(EditorHelp, PagesThroughIiTextInPagesOf35Lines) {
  fs::create_directory(dir / "LUNTAR");
  fs::copy_file(kExamples / "LUNTAR" / "II_text", dir / "LUNTAR" / "II_text");
  const auto lines = fileLines(kExamples / "LUNTAR" / "II_text");
  ASSERT_GT(lines.size(), 35u);
  type(std::string(lines.size() / 35, '\n') + "\n");
  HELP();
  const auto out = outputLines();
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    while (at < out.size() && out[at] != lines[i]) ++at;
    ASSERT_LT(at, out.size()) << "line " << i + 1 << " not shown: " << lines[i];
    if ((i + 1) % 35 == 0) {
      // Page end: the question before the next page.
      const auto ask = std::find(out.begin() + static_cast<long>(at), out.end(),
                                 "<return> to continue, <X> to eXit");
      ASSERT_NE(ask, out.end());
    }
  }
  EXPECT_NE(output().find("FINISHED READING *HELP* FILE"), std::string::npos);
}

// The help's own card sections: a heading line in column 1 that starts
// "CARD <name>" opens a block; indented lines up to the next column-1 line
// belong to it. A keyword counts as covered when it is the first word of a
// line of its card's blocks.
std::vector<std::string> helpSection(const std::vector<std::string>& help,
                                     const std::string& heading) {
  std::vector<std::string> body;
  bool in = false;
  for (const auto& l : help) {
    if (!l.empty() && l[0] != ' ') in = l.rfind(heading, 0) == 0;
    else if (in) body.push_back(l);
  }
  return body;
}

std::vector<std::string> words(const std::string& l) {
  std::vector<std::string> v;
  std::istringstream in(l);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

TEST(Docs, HelpNamesEveryKeywordAndSweepNameTheReaderAccepts) {
  const auto help = fileLines(kExamples / "L98HELP.TXT");
  for (const char* card :
       {"CASE", "MODCON", "STRUCT", "LAYER", "GAMOUT", "OUTPUT", "LOOPX", "LOOPZ"}) {
    SCOPED_TRACE(card);
    const auto keys = cardKeys(card);
    ASSERT_FALSE(keys.empty());
    const auto body = helpSection(help, std::string("CARD ") + card);
    ASSERT_FALSE(body.empty()) << "no CARD " << card << " section";
    for (const auto& key : keys) {
      const bool covered = std::any_of(body.begin(), body.end(), [&](const std::string& l) {
        const auto w = words(l);
        return !w.empty() && w[0] == key;
      });
      EXPECT_TRUE(covered) << key << " is accepted on " << card << " but not in the help";
    }
  }
  for (const auto& [code, heading] :
       std::vector<std::pair<std::string, std::string>>{
           {"ILX", "SWEEP VARIABLES (LOOPX"}, {"ILZ", "SWEEP VARIABLES (LOOPZ"}}) {
    SCOPED_TRACE(code);
    const auto names = cardKeys(code.c_str());
    ASSERT_FALSE(names.empty());
    const auto body = helpSection(help, heading);
    ASSERT_FALSE(body.empty()) << "no section " << heading;
    for (const auto& name : names) {
      const bool covered = std::any_of(body.begin(), body.end(), [&](const std::string& l) {
        const auto w = words(l);
        return std::find(w.begin(), w.end(), name) != w.end();
      });
      EXPECT_TRUE(covered) << name << " is a " << code << " name but not in the help";
    }
  }
  EXPECT_TRUE(cardKeys("NOCARD").empty());
}

// The lists are the reader's own: every name listed is taken without a
// keyword error (the outdated ALPERC names, which stop the program, aside).
class ReaderLists : public t98::InProcessWith<CaseRecord> {};

TEST_F(ReaderLists, EveryListedKeywordIsAccepted) {
  const std::map<std::string, std::string> cardLine = {
      {"CASE", "CASE "},     {"MODCON", "MODCON "}, {"STRUCT", "STRUCT "},
      {"GAMOUT", "GAMOUT "}, {"OUTPUT", "OUTPUT "}, {"LOOPX", "LOOPX1 "},
      {"LOOPZ", "LOOPZ1 "},  {"LAYER", "LAYER NREAL=3.4 "}};
  for (const auto& [card, lead] : cardLine)
    for (const auto& key : cardKeys(card.c_str())) {
      if (key.rfind("ALPERC", 0) == 0) continue;
      SCOPED_TRACE(card + " " + key);
      // Imaginary boundary parts need their real part first; a graded
      // region needs a layer before it and an end card after it; a layer
      // needs an index.
      std::string deck = "LAYER NREAL=3.4\n";
      if (card == "MODCON" && key.back() == 'I')
        deck += "MODCON " + key.substr(0, 3) + "R=1\n";
      deck += lead + key + "=1\nLAYER NREAL=3.4\nLAYER NREAL=3.4\nEND\n";
      write("k.l98", deck);
      st.ERR_MOD.NERR = 0;
      RDNPT(st, Text72("k.l98"));
      EXPECT_EQ(st.ERR_MOD.NERR, 0) << st.ERR_MOD.ERRMES.trim();
    }
}

}  // namespace
