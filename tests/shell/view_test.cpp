// The pagers VIEW and HELP, driven in-process (support/inproc.h): the
// console is captured and the files live in a fresh temporary directory.
#include "shell/view.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.h"
#include "support/inproc.h"

namespace fs = std::filesystem;

namespace {

// Rule printed under every viewer page; 72 dashes, the same width to which long lines are cut.
const std::string kRule(72, '-');
const std::string kAsk = " [<RET> to Continue, (Q)uit, (B)ack to Top] ";

// An integer in 3 columns, asterisks when it does not fit.
std::string i3(int v) {
  // Three columns hold 999 at most, or -99 with its sign; past that the prompt shows asterisks, so
  // 1013 gives "***" while 1 gives "  1".
  if (v > 999 || v < -99) return "***";
  char b[8];
  std::snprintf(b, sizeof b, "%3d", v);
  return b;
}

std::vector<std::string> numbered(const char* stem, int first, int last) {
  std::vector<std::string> v;
  // Empty when last < first: numbered(stem, 24, 23) gives no lines, as on a page that holds only
  // the end marker.
  for (int k = first; k <= last; ++k) v.push_back(stem + std::to_string(k));
  return v;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  // Every line ends in a newline, the last one too, so joined() of an empty list is an empty
  // string.
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// One viewer page as the console shows it: the lines, the end marker and
// its padding, the rule, the prompt, and the empty line after the answer.
std::string page(const std::string& name, int lnb,
                 const std::vector<std::string>& shown, bool eof) {
  std::string s = joined(shown);
  if (eof) {
    s += "----- EOF -----\n";
    // Lines, marker and padding fill 23 rows: 7 lines (24-30) plus the marker leave 15 empty
    // lines.
    s += std::string(22 - shown.size(), '\n');
  }
  // The name field is cut or padded to 12: "lines23.txt" (11) gains one blank, which makes the
  // double space before "(".
  std::string field = name.substr(0, 12);
  field.resize(12, ' ');
  // lnt counts from lnb, so an empty page at 24 shows "( 24- 23)".
  const int lnt = lnb - 1 + static_cast<int>(shown.size());
  return s + kRule + "\n View: " + field + " (" + i3(lnb) + "-" + i3(lnt) +
         ") " + kAsk + "\n";
}

class Pager : public t98::InProcess {
 protected:
  // The next console line not consumed by the pager.
  std::string unread() {
    std::string line;
    // A sentinel instead of a line when input has run out, so a pager that read past its answers
    // shows up as a mismatch.
    return con::tryGet(line) ? line : "<end of input>";
  }
};

// Line numbers of one viewer page; last < first for a page that holds only the end marker.
struct Page {
  int first, last;
  bool eof;
};

TEST_F(Pager, ViewPagesForwardBackAndQuit) {
  struct Case {
    const char* what;
    int lines;
    const char* answers;
    std::vector<Page> pages;
  };
  // Answers apply in turn, one per page prompt; only the first character counts, so "back" acts as
  // B and "quit" as q.
  const Case cases[] = {
      {"23 lines: full page, then an EOF-only page", 23, "\n\n",
       {{1, 23, false}, {24, 23, true}}},
      {"30 lines: 24-30, marker, 15 empty lines", 30, "\nx\n",
       {{1, 23, false}, {24, 30, true}}},
      {"B on the last page starts again", 30, "\nB\n\n\n",
       {{1, 23, false}, {24, 30, true}, {1, 23, false}, {24, 30, true}}},
      {"b (first character) on the first page", 30, "back\n\n\n",
       {{1, 23, false}, {1, 23, false}, {24, 30, true}}},
      {"Q quits at once", 30, "Q\n", {{1, 23, false}}},
      {"q (first character) quits", 50, "\nquit\n",
       {{1, 23, false}, {24, 46, false}}},
      {"empty file", 0, "\n", {{1, 0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory and console for each case, so no output or input carries over from the
    // case before.
    TearDown();
    SetUp();
    write("lines.txt", joined(numbered("line ", 1, c.lines)));
    // "after" follows the answers, so unread() proves the pager took no more input than its
    // prompts needed.
    type(std::string(c.answers) + "after\n");
    EXPECT_EQ(VIEW("lines.txt"), 0);
    std::string want = "\n";
    for (const Page& p : c.pages)
      want += page("lines.txt", p.first, numbered("line ", p.first, p.last),
                   p.eof);
    EXPECT_EQ(output(), want + "Exiting VIEW\n");
    EXPECT_EQ(unread(), "after");
  }
}

TEST_F(Pager, ViewPromptShowsTheRangeInThreeColumns) {
  write("lines23.txt", joined(numbered("", 1, 23)));
  type("\n\n");
  VIEW("lines23.txt");
  const std::string out = output();
  EXPECT_NE(out.find(" View: lines23.txt  (  1- 23)  [<RET> to Continue, "
                     "(Q)uit, (B)ack to Top] \n"),
            std::string::npos);
  EXPECT_NE(out.find("----- EOF -----\n" + std::string(22, '\n') + kRule +
                     "\n View: lines23.txt  ( 24- 23) "),
            std::string::npos);
}

TEST_F(Pager, ViewShowsAsterisksForLineNumbersAbove999) {
  write("big.txt", joined(numbered("b", 1, 1012)));
  // 1012 lines make 44 full pages starting at 1, 24, ... 990, then an EOF page at 1013: 45 answers
  // in all.
  type(std::string(45, '\n'));
  VIEW("big.txt");
  std::string want = "\n";
  for (int first = 1; first <= 990; first += 23)
    want += page("big.txt", first, numbered("b", first, first + 22), false);
  want += page("big.txt", 1013, {}, true);
  const std::string out = output();
  EXPECT_EQ(out, want + "Exiting VIEW\n");
  EXPECT_NE(out.find("(990-***)"), std::string::npos);
  EXPECT_NE(out.find("(***-***)"), std::string::npos);
}

TEST_F(Pager, ViewShowsASecondFileLikeTheFirst) {
  write("one.txt", joined(numbered("one ", 1, 30)));
  write("two.txt", joined(numbered("two ", 1, 30)));
  type("Q\n\n\n");
  VIEW("one.txt");
  VIEW("two.txt");
  EXPECT_EQ(output(), "\n" +
                          page("one.txt", 1, numbered("one ", 1, 23), false) +
                          "Exiting VIEW\n\n" +
                          page("two.txt", 1, numbered("two ", 1, 23), false) +
                          page("two.txt", 24, numbered("two ", 24, 30), true) +
                          "Exiting VIEW\n");
}

TEST_F(Pager, ViewCutsTheNameAndTheLines) {
  // Only the cut name exists: the full name must not be looked up.
  write("abcdefghijkl",
        "a\tb" + std::string(80, 'x') + "\n" + std::string(5000, 'y') +
            "\n\t\tend\r\nkeeps blanks  \ntail");
  type("\n");
  // Given a 20-character name, VIEW opens only its first 12 characters.
  EXPECT_EQ(VIEW("abcdefghijklmnop.txt"), 0);
  // Tabs become blanks, lines are cut to 72 characters, CR is dropped, trailing blanks stay, and a
  // last line without a newline still shows.
  EXPECT_EQ(output(), "\n" +
                          page("abcdefghijkl", 1,
                               {"a b" + std::string(69, 'x'),
                                std::string(72, 'y'), "  end",
                                "keeps blanks  ", "tail"},
                               true) +
                          "Exiting VIEW\n");
}

TEST_F(Pager, ViewOfAMissingFile) {
  type("after\n");
  // Both names fail with status 1; the longer one is first reported as cut to 12, and only the cut
  // name is looked for.
  EXPECT_EQ(VIEW("nothere.txt"), 1);
  EXPECT_EQ(VIEW("missing_file_name.txt"), 1);
  EXPECT_EQ(output(),
            "\nFILE NOT FOUND: nothere.txt\n\nNAME CUT TO 12 CHARACTERS: missing_file_name.txt\n"
            "FILE NOT FOUND: missing_file\n");
  EXPECT_EQ(unread(), "after");
}

// A folder, a FIFO without writer or a device that never ends (the names
// cut to 12 characters still name them) is refused at once, unopened.
TEST_F(Pager, ViewRefusesWhatIsNoRegularFile) {
  type("after\n");
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // The link is followed: it names a device, which is no regular file.
  fs::create_symlink("/dev/zero", "zero");
  for (const char* name : {"folder", "pipe", "zero"}) EXPECT_EQ(VIEW(name), 1) << name;
  EXPECT_EQ(output(),
            "\nCANNOT VIEW: folder is a directory\n"
            "\nCANNOT VIEW: pipe is not a regular file\n"
            "\nCANNOT VIEW: zero is not a regular file\n");
  EXPECT_EQ(unread(), "after");
}

TEST_F(Pager, ViewEndsTheProgramWhenTheConsoleCloses) {
  write("lines.txt", joined(numbered("line ", 1, 30)));
  // No input at all: reading the first prompt's answer ends the program, seen here as t98::Stopped
  // with status 0.
  type("");
  try {
    VIEW("lines.txt");
    ADD_FAILURE() << "VIEW returned";
  } catch (const t98::Stopped& s) {
    EXPECT_EQ(s.status, 0);
  }
  std::string want =
      "\n" + page("lines.txt", 1, numbered("line ", 1, 23), false);
  want.pop_back();  // the empty line after the answer never came
  EXPECT_EQ(output(), want);
}

TEST_F(Pager, HelpWithoutItsFile) {
  type("\nafter\n");
  HELP();
  // The single "\n" answers the not-found prompt, leaving "after" unread.
  EXPECT_EQ(output(), "\n\a\nLUNTAR/II_text NOT FOUND, <return> to continue\n");
  EXPECT_EQ(unread(), "after");
}

// Line k of the help text; line 2 is longer than 90 characters.
std::string helpLine(int k) {
  return k == 2 ? std::string(95, 'h') : "help " + std::to_string(k);
}

TEST_F(Pager, HelpPagesOf35Lines) {
  struct Case {
    int lines;
    const char* answers;
    int shown;
  };
  // As the table expects: X, x and Q end after the first 35 lines, while q, an empty line and XY
  // go on; 80 lines take two prompts, and a 35-line file still prompts once.
  const Case cases[] = {
      {40, "X\n", 35},  {40, "x\n", 35},  {40, "Q\n", 35},
      {40, "q\n", 40},  {40, "\n", 40},   {40, "XY\n", 40},
      {80, "\n\n", 80}, {80, "\nx\n", 70}, {35, "\n", 35},
      {0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, answers \"" + c.answers +
                 "\"");
    TearDown();
    SetUp();
    // HELP reads LUNTAR/II_text from the working directory, here the fresh temporary one.
    fs::create_directory("LUNTAR");
    std::string text;
    for (int k = 1; k <= c.lines; ++k) text += helpLine(k) + "\n";
    write("LUNTAR/II_text", text);
    // The extra "\n" answers the closing FINISHED prompt.
    type(std::string(c.answers) + "\nafter\n");
    HELP();
    std::string want = "\n\n";
    for (int k = 1; k <= c.shown; ++k) {
      want += (k == 2 ? std::string(90, 'h') : helpLine(k)) + "\n";
      // The page prompt follows every 35th line, the last page included when it is full.
      if (k % 35 == 0) want += "\n\n<return> to continue, <X> to eXit\n";
    }
    want += "\n\n\nFINISHED READING *HELP* FILE <return> to continue\n";
    EXPECT_EQ(output(), want);
    EXPECT_EQ(unread(), "after");
  }
}

}  // namespace
