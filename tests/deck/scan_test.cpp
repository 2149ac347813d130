// Tests of the deck scanner: line reading and cleaning, card names, the
// keyword/value pairs FNAME and VALU find on a card, the number reader's
// exact values, values outside the grammar, and the two fatal reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deck/caserec.h"
#include "deck/scan.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

Text72 cleaned(const std::string& raw, bool control) {
  Text72 line(raw);
  cleanLine(line, control);
  return line;
}

// ---------------------------------------------------------------- numbers

struct NumberCase {
  const char* value;  // written after "CASE X="
  double expected;
};

// Decimal fractions carry the single-precision powers of ten; whole
// numbers without a point are exact. 0.1f is 13421773 * 2^-27, so 5E-1 is
// 67108865 * 2^-27 and 3E-1 is 40265319 * 2^-27 exactly.
const NumberCase kNumbers[] = {
    {"0.83", 0.8300000394228846},
    {"1.5", 1.5000001061707735},
    {"2.", 2.0000000298023224},
    {"1E-8", 1.000000260376055E-8},
    {"1.0E-08", 1.000000331156589E-8},
    {"-1.5", -1.5000001061707735},
    {"-0.83", -0.8300000394228846},
    {"2", 2.0},
    {"-7", -7.0},
    {"0", 0.0},
    {"123456789012345", 123456789012345.0},
    {"25E03", 25000.0},
    {"7E10", 7.0E10},
    {"-3E2", -300.0},
    {"5E-1", 67108865.0 / 134217728.0},
    {"-3E-1", -40265319.0 / 134217728.0},
};

TEST(ScanNumber, ReadsExactValuesAndStopsAtTheFollowingColumn) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.value);
    const std::string raw = std::string("CASE X=") + c.value;
    Text72 line(raw);
    int pos = 6;  // the column before '=', as FNAME leaves it
    double number = -999.0;
    Text<10> text("junk");
    EXPECT_EQ(VALU(line, pos, number, text), kValuOk);
    EXPECT_EQ(number, c.expected);
    EXPECT_TRUE(text.blank());
    EXPECT_EQ(pos, static_cast<int>(raw.size()) + 1);
  }
}

// With exact reading, each number is the double nearest to its decimal,
// the compiler's own reading of the same literal, however it is spelled;
// the grammar is the same (a number the default refuses stays refused).
TEST(ScanNumber, ExactReadingGivesTheNearestDoubleOfEverySpelling) {
  const NumberCase exact[] = {
      {"0.83", 0.83},     {"3.6", 3.6},      {"3.60000", 3.6},  {"36E-1", 3.6},
      {"0.36E01", 3.6},   {"360.E-2", 3.6},  {".2", 0.2},       {"-1.5", -1.5},
      {"1E-8", 1E-8},     {"1.0E-08", 1E-8}, {"5E-1", 0.5},     {"-3E-1", -0.3},
      {"2", 2.0},         {"0", 0.0},        {"7E10", 7E10},    {"0.85", 0.85},
      {"123456789012345", 123456789012345.0}, {"0.00000000000001", 1E-14},
  };
  for (const NumberCase& c : exact) {
    SCOPED_TRACE(c.value);
    const std::string raw = std::string("CASE X=") + c.value;
    Text72 line(raw);
    int pos = 6;
    double number = -999.0;
    Text<10> text;
    EXPECT_EQ(VALU(line, pos, number, text, true), kValuOk);
    EXPECT_EQ(number, c.expected);
    EXPECT_EQ(pos, static_cast<int>(raw.size()) + 1);
  }
  for (const char* v : {"+2", "1.2.3", "1E+5", "1E99", "-", "1234567890123456"}) {
    SCOPED_TRACE(v);
    Text72 line(std::string("LAYER X=") + v + " Y=1");
    int pos = 7;
    double number = 42.0;
    Text<10> text;
    EXPECT_EQ(VALU(line, pos, number, text, true), kValuBad);
    EXPECT_EQ(number, 42.0);
  }
}

// ------------------------------------------------------------ whole cards

struct Pair {
  std::string key;
  double number;
  std::string text;
};

struct CardCase {
  const char* raw;
  bool control;      // control-card cleaning (comments after '!' blanked)
  const char* name;  // card name
  std::vector<Pair> pairs;
};

const std::vector<CardCase> kCards = {
    {"CASE KPOL=2,MN=3", true, "CASE", {{"KPOL", 2, ""}, {"MN", 3, ""}}},
    {"CASE KPOL=2 MN=3", true, "CASE", {{"KPOL", 2, ""}, {"MN", 3, ""}}},
    {"CASE KPOL = 2 , MN = 3", true, "CASE", {{"KPOL", 2, ""}, {"MN", 3, ""}}},
    {"CASE\tKPOL=2\tMN=3\t", true, "CASE", {{"KPOL", 2, ""}, {"MN", 3, ""}}},
    {"CASE KPOL          = 2", true, "CASE", {{"KPOL", 2, ""}}},
    {"CASE KPOL 2", true, "CASE", {}},
    {"CASE KPOL=2 TM", true, "CASE", {{"KPOL", 2, ""}}},
    {"CASE K POL=1", true, "CASE", {{"K POL", 1, ""}}},
    {"CASE ABCDEFGHIJ=-4", true, "CASE", {{"ABCDEFGHIJ", -4, ""}}},
    // A comment: blanked by the control-card cleaning, and where it is
    // kept, FNAME stops at the '!'.
    {"CASE KPOL=2 ! TM MN=3", true, "CASE", {{"KPOL", 2, ""}}},
    {"CASE KPOL=2 !MN=3", false, "CASE", {{"KPOL", 2, ""}}},
    {"CASE KPOL=2!MN=3", true, "CASE", {{"KPOL", 2, ""}}},
    {"CASE EPS1=1E-8,MN=3", true, "CASE",
     {{"EPS1", 1.000000260376055E-8, ""}, {"MN", 3, ""}}},
    {"loopz1 ilz='wvl' zinc=0.83 finv=2", true, "LOOPZ",
     {{"ILZ", 0, "WVL"}, {"ZINC", 0.8300000394228846, ""}, {"FINV", 2, ""}}},
    // Either quote closes a text; a text leaves the number as it was.
    {"LOOPX10 ILX=\"OFF' XINC=1.5,ILZ=,'Ab'", true, "LOOPX",
     {{"ILX", 0, "OFF"}, {"XINC", 1.5000001061707735, ""},
      {"ILZ", 1.5000001061707735, "AB"}}},
    {"LAYER TL=^3,NR='ABCDEFGHIJ' NI=''", false, "LAYER",
     {{"TL", 3, "^"}, {"NR", 3, "ABCDEFGHIJ"}, {"NI", 3, ""}}},
    {"CASEKPOL=1", true, "CASEKPOL", {}},
    {"CASES", true, "CASES", {}},
};

TEST(ScanCard, FindsNameAndKeywordValuePairs) {
  for (const CardCase& c : kCards) {
    SCOPED_TRACE(c.raw);
    const Text72 line = cleaned(c.raw, c.control);
    ASSERT_TRUE(isCardLine(line));
    int pos = 0;
    EXPECT_EQ(cardName(line, pos), std::string_view(c.name));
    double number = 0.0;
    std::vector<Pair> got;
    for (int guard = 0; guard < 40; ++guard) {
      Text<10> key, text;
      FNAME(line, pos, key);
      if (pos > 71) break;
      ASSERT_EQ(line.at(pos + 1), '=');
      ASSERT_EQ(VALU(line, pos, number, text), kValuOk);
      got.push_back({key.trim(), number, text.trim()});
    }
    EXPECT_EQ(pos, 99);
    ASSERT_EQ(got.size(), c.pairs.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].key, c.pairs[k].key) << "pair " << k;
      EXPECT_EQ(got[k].number, c.pairs[k].number) << "pair " << k;
      EXPECT_EQ(got[k].text, c.pairs[k].text) << "pair " << k;
    }
  }
}

TEST(ScanCard, OnlyALetterInColumnOneMakesACard) {
  const struct {
    const char* raw;
    bool card;
  } cases[] = {
      {"case kpol=1", true}, {"C", true},       {" CASE KPOL=1", false},
      {"1CASE", false},      {"!CASE", false},  {"*CASE", false},
      {"\tCASE", false},     {"", false},       {"{CASE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(isCardLine(cleaned(c.raw, true)), c.card);
  }
}

TEST(ScanLine, CleaningCapitalisesEverythingAndBlanksCommentsOnlyOnRequest) {
  EXPECT_EQ(cleaned("loopx1\tilx='wvl' ! note a-z", true),
            "LOOPX1 ILX='WVL'");
  EXPECT_EQ(cleaned("loopx1\tilx='wvl' ! note a-z", false),
            "LOOPX1 ILX='WVL' ! NOTE A-Z");
}

TEST(ScanLine, ReadsRecordsOf72Columns) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::string a72(72, 'A'), x72(72, 'x');
  const std::string content = "short\n" + a72 + "BCD\n" + "crlf line\r\n" +
                              x72 + "\r\n" + "\n" + "mid\rcr\n" + "last";
  std::fputs(content.c_str(), f);
  std::rewind(f);
  const std::vector<std::string> expected = {"short",     a72, "crlf line", x72,
                                             "",          "mid\rcr", "last"};
  Text72 line;
  for (const std::string& e : expected) {
    ASSERT_TRUE(readDeckLine(f, line)) << e;
    EXPECT_EQ(line.view(), Text72(e).view());
  }
  EXPECT_FALSE(readDeckLine(f, line));
  EXPECT_TRUE(line.blank());
  std::fclose(f);
}

// -------------------------------------------------------------- bad values

TEST(ScanNumber, ValuesOutsideTheGrammarAreFlaggedAndLeaveTheNumber) {
  const char* cases[] = {
      "+2",    "1.2.3", "12A",  "1234567890123456", "'ABCDEFGHIJK'",
      "1E+5",  "1E123", "1E 5", "1E5X",             "1EX",
      "-",     ".",     "-E5",  "'ABC",             "0.1!X",
      "1E99",  "0E99",
  };
  for (const char* v : cases) {
    SCOPED_TRACE(v);
    Text72 line(std::string("LAYER X=") + v + " Y=1");
    int pos = 7;
    double number = 42.0;
    Text<10> text;
    EXPECT_EQ(VALU(line, pos, number, text), kValuBad);
    EXPECT_EQ(number, 42.0);
  }
}

TEST(ScanNumber, NoEqualsLeftIsABadValue) {
  Text72 line("CASE KPOL 2");
  int pos = 5;
  double number = 42.0;
  Text<10> text;
  EXPECT_EQ(VALU(line, pos, number, text), kValuBad);
  EXPECT_EQ(number, 42.0);
  EXPECT_GT(pos, 71);
}

// ------------------------------------------- faults that end the program

// Scans every pair of the card as the deck readers do; true when the
// scanner met a fault that ends the program: a number cut at column 72
// (kValuLong) or a keyword over ten characters (FNAME false, key holding
// its first ten).
bool scanMeetsEnd(const std::string& raw, std::string* shown = nullptr) {
  const Text72 line = cleaned(raw, true);
  int pos = 0;
  cardName(line, pos);
  double number = 0.0;
  for (int guard = 0; guard < 40; ++guard) {
    Text<10> key, text;
    if (!FNAME(line, pos, key)) {
      if (shown) *shown = key.str();
      return true;
    }
    if (pos > 71) return false;
    if (VALU(line, pos, number, text) == kValuLong) return true;
  }
  return false;
}

// "CASE KPOL=2 X=<value>" padded so that the value's last character stands
// in column `last`.
std::string endingIn(const std::string& value, int last) {
  std::string s = "CASE KPOL=2";
  s.append(static_cast<std::size_t>(last) - s.size() - 2 - value.size(), ' ');
  return s + "X=" + value;
}

TEST(ScanEnd, NumberMustEndByColumn71) {
  const struct {
    std::string raw;
    bool ends;
  } cases[] = {
      {endingIn("12345", 71), false}, {endingIn("12345", 72), true},
      {endingIn("1E-8", 71), false},  {endingIn("1E-8", 72), true},
      {endingIn("2.5E1", 72), true},  {endingIn("-", 72), true},
      {endingIn("", 72), true},       {endingIn("'ABC'", 72), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(scanMeetsEnd(c.raw), c.ends);
  }
}

TEST(ScanEnd, KeywordLongerThanTenCharacters) {
  const struct {
    const char* raw;
    const char* shown;  // first 10 characters of the keyword
  } cases[] = {
      {"CASE ABCDEFGHIJK=1", "ABCDEFGHIJ"},
      {"CASE KPOL=1 MN 2 OR MORE=3", "MN 2 OR MO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    std::string shown;
    EXPECT_TRUE(scanMeetsEnd(c.raw, &shown));
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_FALSE(scanMeetsEnd("CASE ABCDEFGHIJ=1"));  // ten is allowed
}

}  // namespace
