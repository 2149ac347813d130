// The line reader against every set of rules its callers use: the console
// and the near-field files (whole lines, CR LF), deck and configuration
// lines (72 columns, CR LF), the automatic overlap list and the editor's
// scratch file (72 columns, a CR kept), and the pagers (72 or 90 columns,
// CR LF). Each case lists every line read until the reader says end of
// file.
#include "common/lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every line of `content` under `rules`, each read into a string that
// still holds the previous line (the reader must clear it).
Lines readAll(const std::string& content, LineRules rules) {
  std::FILE* f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  Lines out;
  std::string line = "stale";
  while (readLine(f, line, rules)) out.push_back(line);
  EXPECT_EQ(line, "") << "a false read leaves the line empty";
  std::fclose(f);
  return out;
}

const std::string k72(72, 'x');
const std::string k90(90, 'y');

TEST(ReadLine, EachCallersRules) {
  const LineRules whole{};             // console, near-field files
  const LineRules deck{72, true};      // readDeckLine, configuration values
  const LineRules keepCR{72, false};   // automatic overlap list, editor scratch
  const LineRules help{90, true};      // HELP (VIEW reads as deck lines)
  const std::string cr("\r"), nul(1, '\0');
  struct Case {
    const char* what;
    LineRules rules;
    std::string content;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"empty file", whole, "", {}},
      {"empty lines", whole, "\n\n", {"", ""}},
      {"last line without LF", whole, "a\nbc", {"a", "bc"}},
      {"CR LF", whole, "a\r\nb\r\n", {"a", "b"}},
      {"one CR of two", whole, "a\r\r\n", {"a" + cr}},
      {"lone CR inside", whole, "a\rb\n", {"a\rb"}},
      {"CR at end of file", whole, "a\r", {"a"}},
      {"a line of only CR", whole, "\r\n", {""}},
      {"NUL and TAB kept", whole, "a" + nul + "\tb\n", {"a" + nul + "\tb"}},
      {"long line whole", whole, k90 + k90 + "\n", {k90 + k90}},

      {"cut at the width", deck, k72 + "zz\nb\n", {k72, "b"}},
      {"width then CR LF", deck, k72 + "\r\n", {k72}},
      {"CR LF past the width", deck, k72 + "zz\r\n", {k72}},
      {"CR in the last column", deck, k72.substr(1) + "\r\n", {k72.substr(1)}},
      {"cut line at end of file", deck, k72 + "z", {k72}},

      {"CR kept", keepCR, "a\r\nb", {"a\r", "b"}},
      {"CR kept in the last column", keepCR, k72.substr(1) + "\r\n", {k72.substr(1) + cr}},
      {"CR beyond the width", keepCR, k72 + "\r\n", {k72}},
      {"kept CR at end of file", keepCR, "\r", {"\r"}},

      {"help width", help, k90 + "zz\r\n" + k72 + "\r\n", {k90, k72}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.content, c.rules), c.expected) << c.what;
}

// The text form pads with blanks to the width and drops nothing else.
TEST(ReadLine, IntoAText) {
  std::FILE* f = std::tmpfile();
  std::fputs("ab\r\ncd\r\n", f);
  std::rewind(f);
  Text<4> t;
  ASSERT_TRUE(readLine(f, t, true));
  EXPECT_EQ(t.view(), "ab  ");
  ASSERT_TRUE(readLine(f, t, false));
  EXPECT_EQ(t.view(), "cd\r ");
  EXPECT_FALSE(readLine(f, t, true));
  EXPECT_EQ(t.view(), "    ");
  std::fclose(f);
}

}  // namespace
