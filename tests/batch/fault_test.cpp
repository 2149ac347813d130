// The located message of a deck fault, from hand-filled error records.
#include <gtest/gtest.h>

#include <string>

#include "batch/fault.h"

namespace {

// The expected text is the location as file:line:col, then the message, the card line and a caret
// line. A hint adds "; did you mean", a column of 0 drops the column and the caret, and an empty
// errWhat lets ERRMES stand as the message.
TEST(DeckFault, LocatedLikeACompilerMessage) {
  struct Case {
    const char* name;
    int line, col;
    const char* card;
    const char* what;
    const char* hint;
    const char* errmes;
    std::string expected;
  };
  // In the TAB case the caret line copies the card's TAB and pads other characters with spaces:
  // column 3 of A\tB=1 gives a space, a TAB, then the caret.
  const Case cases[] = {
      {"with a hint", 5, 8, "CASE   KPLO=1", "unknown keyword KPLO on CASE card", "KPOL", "",
       "deck.l98:5:8: unknown keyword KPLO on CASE card; did you mean KPOL?\n"
       "CASE   KPLO=1\n"
       "       ^\n"},
      {"without a hint", 2, 1, "CSAE KASE=1", "unknown card CSAE", "", "",
       "deck.l98:2:1: unknown card CSAE\nCSAE KASE=1\n^\n"},
      {"a TAB before the column", 3, 3, "A\tB=1", "bad", "", "", "deck.l98:3:3: bad\nA\tB=1\n \t^\n"},
      {"no column", 4, 0, "LAYER GRW=1", "graded region without end card", "", "",
       "deck.l98:4: graded region without end card\nLAYER GRW=1\n"},
      {"no description", 7, 6, "STRUCT WVL=x", "", "", "INPUT ERROR:  STRUCT WVL",
       "deck.l98:7:6: INPUT ERROR:  STRUCT WVL\nSTRUCT WVL=x\n     ^\n"},
      {"no line", 0, 0, "", "", "", "WVL LOOP ERROR,  ENDPOINT < STARTPOINT",
       "given.l98: WVL LOOP ERROR,  ENDPOINT < STARTPOINT\n"},
  };
  for (const Case& c : cases) {
    ErrRecord e;
    e.NERR = -2;
    // Only the no-line case leaves errFile empty, and its text then starts with the name passed to
    // faultText, followed only by the message.
    e.errFile = c.line > 0 ? "deck.l98" : "";
    e.errLine = c.line;
    e.errCol = c.col;
    e.errCard = c.card;
    e.errWhat = c.what;
    e.errHint = c.hint;
    e.ERRMES = c.errmes;
    EXPECT_EQ(faultText(e, "given.l98"), c.expected) << c.name;
  }
}

// An empty record gives empty text; otherwise each warning takes one line ending in a newline, in
// stored order.
TEST(DeckFault, WarningsOneLineEach) {
  ErrRecord e;
  EXPECT_EQ(warningsText(e), "");
  e.warnings = {"d.l98:3:73: text beyond column 72 ignored", "d.l98:9:1: second"};
  EXPECT_EQ(warningsText(e), "d.l98:3:73: text beyond column 72 ignored\nd.l98:9:1: second\n");
}

}  // namespace
