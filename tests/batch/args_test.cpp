// The batch command line: options, --set overrides checked against the
// deck reader's tables, and the statuses of --help, --version and bad usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/args.h"

namespace {

// Builds argv as main would receive it, so parseArgs runs on a plain list of words; args is taken
// by value because the program name is inserted in front.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "luntar98");
  std::vector<const char*> argv;
  // Each pointer points into a string of args, which lives until the parseArgs call below returns.
  for (const auto& a : args) argv.push_back(a.c_str());
  return parseArgs(static_cast<int>(argv.size()), argv.data());
}

// Each text must split into three things: the card name in upper case, the layer number (0 for any
// card but LAYER) and the card line the reader takes. For example, Layer12.NREAL=3.5 gives LAYER,
// 12 and LAYER12 NREAL=3.5, while a quoted value such as 'AB' keeps its text.
TEST(Args, SetSplitsIntoTheCardLineTheReaderTakes) {
  struct Case {
    const char* text;
    const char* card;
    int layer;
    const char* line;
  };
  const Case cases[] = {
      {"STRUCT.WVL=0.9", "STRUCT", 0, "STRUCT WVL=0.9"},
      {"case.mn=3", "CASE", 0, "CASE MN=3"},
      {"LAYER2.TL=0.3", "LAYER", 2, "LAYER2 TL=0.3"},
      {"Layer12.NREAL=3.5", "LAYER", 12, "LAYER12 NREAL=3.5"},
      {"OUTPUT.MODOUT=0", "OUTPUT", 0, "OUTPUT MODOUT=0"},
      {"MODCON.KPOL=2", "MODCON", 0, "MODCON KPOL=2"},
      {"STRUCT.MATSYS1='AB'", "STRUCT", 0, "STRUCT MATSYS1='AB'"},
  };
  for (const Case& c : cases) {
    Override o;
    std::string why;
    // ASSERT returns from the whole test at the first text that fails to parse, since the fields
    // checked below would mean nothing for it.
    ASSERT_TRUE(parseSet(c.text, o, why)) << c.text << ": " << why;
    EXPECT_EQ(o.card, c.card) << c.text;
    EXPECT_EQ(o.layer, c.layer) << c.text;
    EXPECT_EQ(o.cardLine(), c.line) << c.text;
    // given keeps the text exactly as typed, unlike card, which comes out upper-cased.
    EXPECT_EQ(o.given, c.text);
  }
}

// The expected reasons are fragments looked for inside why, so the full message may say more.
// LAYER0 and LAYER100 sit on either side of the accepted range 1 to 99.
TEST(Args, SetRefusesWhatTheDeckCannotTakeAsOneValue) {
  struct Case {
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"STRUCT.WVL", "expected CARD.KEY=VALUE"},
      {"WVL=0.9", "expected CARD.KEY=VALUE"},
      {"STRUCT.WVX=0.9", "unknown keyword WVX of STRUCT"},
      {"CASE.KPOL=2", "unknown keyword KPOL of CASE"},
      {"LOOPZ1.ZINC=0.1", "unknown card LOOPZ1"},
      {"LAYER.TL=0.1", "name the layer"},
      {"LAYER0.TL=0.1", "LAYER1 to LAYER99"},
      {"LAYER100.TL=0.1", "LAYER1 to LAYER99"},
      {"STRUCT.WVL=", "no value"},
      {"STRUCT.WVL=0.9 QW=1", "one word"},
      {"STRUCT.WVL=0.9,QW=1", "one word"},
      {"STRUCT.WVL=0.9!", "one word"},
      {"STRUCT.WVL=0.9\nEND", "one word"},
      // "STRUCT WVL=" and 61 digits end in column 72.
      {"STRUCT.WVL=" + std::string(61, '9'), "column 71"},
  };
  for (const Case& c : cases) {
    Override o;
    std::string why;
    // EXPECT rather than ASSERT, so every refused text is checked even after one of them fails.
    EXPECT_FALSE(parseSet(c.text, o, why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
}

TEST(Args, OptionsAndTheirStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;          // -1: evaluate
    const char* stream;  // text expected in standard output (status 0) or error (2)
  };
  const Case cases[] = {
      {{"a.l98"}, -1, ""},
      {{"-q", "--exact", "-o", "out/x", "--format", "json", "a.l98"}, -1, ""},
      {{"--help"}, 0, "--set CARD.KEY=VALUE"},
      {{"--version"}, 0, "luntar98 BETA v1.1"},
      {{"-q"}, 2, "DECK is required"},
      // An unknown option is named wherever it stands, before other faults.
      {{"--bogus", "a.l98"}, 2, "unknown option --bogus"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"-q", "a.l98", "--bogus=3"}, 2, "unknown option --bogus=3"},
      {{"-Z", "a.l98"}, 2, "unknown option -Z"},
      {{"-qZ", "a.l98"}, 2, "unknown option -Z"},
      {{"--bogus", "-j", "0", "a.l98"}, 2, "unknown option --bogus\n"},
      {{"--bogus", "a.l98", "-Z"}, 2, "unknown options --bogus, -Z\n"},
      {{"-q", "--", "-x.l98"}, -1, ""},
      {{"-o", "x", "a.l98", "b.l98"}, 2, "-o names the output of one deck; 2 decks given"},
      {{"--format", "xml", "a.l98"}, 2, "unknown format 'xml'"},
      {{"--format", ",", "a.l98"}, 2, "name at least one"},
      {{"--set", "STRUCT.WVX=1", "a.l98"}, 2, "--set STRUCT.WVX=1: unknown keyword WVX"},
      {{"--no-html", "--svg", "a.l98"}, 2, "--svg writes the figures of the report"},
      {{"--single", "--exact", "a.l98"}, 2, "--single and --exact are two readings"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.status, c.status) << c.args[0] << " " << p.err;
    // Usage faults are looked for in err and everything else in out. For the status -1 cases the
    // fragment is empty, and find of an empty string returns 0, so any output passes.
    const std::string& text = c.status == 2 ? p.err : p.out;
    EXPECT_NE(text.find(c.stream), std::string::npos) << c.args[0] << ": " << text;
  }
}

// The first run checks that given values reach the Options fields; the second, with no options,
// checks the defaults.
TEST(Args, ValuesReachTheOptions) {
  const Parsed p = parse({"-q", "--exact", "--format", "csv,fields", "--set", "STRUCT.WVL=0.9",
                          "--set", "LAYER2.TL=0.3", "-o", "run", "a.l98"});
  ASSERT_EQ(p.status, -1) << p.err;
  const Options& o = p.opt;
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.exact);
  // --format csv,fields turns on just the formats it names, so json stays off.
  EXPECT_TRUE(o.csv);
  EXPECT_FALSE(o.json);
  EXPECT_TRUE(o.fields);
  EXPECT_EQ(o.output, "run");
  ASSERT_EQ(o.decks, std::vector<std::string>{"a.l98"});
  // The sets keep the order of the command line: the second --set is at index 1.
  ASSERT_EQ(o.sets.size(), 2u);
  EXPECT_EQ(o.sets[1].cardLine(), "LAYER2 TL=0.3");

  const Parsed d = parse({"a.l98", "b.l98"});
  EXPECT_EQ(d.opt.decks.size(), 2u);
  // With no --format every format is on, and without -q the run is not quiet.
  EXPECT_TRUE(d.opt.csv && d.opt.json && d.opt.fields);
  EXPECT_FALSE(d.opt.quiet);
  // Decks are read in full precision unless --single asks for the shell's reading.
  EXPECT_TRUE(d.opt.exact);
  EXPECT_FALSE(parse({"--single", "a.l98"}).opt.exact);
  // The report page by default; --no-html leaves it out, --svg adds files.
  EXPECT_TRUE(d.opt.html);
  EXPECT_FALSE(d.opt.svg);
  EXPECT_FALSE(parse({"--no-html", "a.l98"}).opt.html);
  const Parsed s = parse({"--svg", "a.l98"});
  EXPECT_TRUE(s.opt.html && s.opt.svg);
}

}  // namespace
