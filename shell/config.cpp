// Start-up: the configuration file "luntar98.cfg" that keeps the active
// deck, the output prefix, the CRICKET marker and the run mode between
// runs, the welcome text of a first run, and the about banner.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/file.h"
#include "common/lines.h"
#include "common/wholefile.h"
#include "deck/caserec.h"
#include "shell/cfgfile.h"
#include "shell/config.h"
#include "shell/session.h"

namespace {

// The lines of the file, in order: three fixed lines, the CRICKET switch
// ("ON" or anything else for off, "OFF" when written), then one setting a
// line. UPDATECFG writes them all; CONFIG needs every one of them.
enum class Holds { Fixed, Switch, Setting };
// The settings, as indices into the list of texts each side passes.
enum Setting { Infile, Outfile, Mode, Command, kSettings };
struct CfgLine {
  Holds holds;
  std::string_view text = {};  // Fixed: the text written
  Setting setting = Infile;    // Setting: which one
};
const std::string kRule(62, '-');
const CfgLine kLayout[] = {
    {Holds::Fixed, "LUNTAR98 Configuration FILE: (Infile, Outfile, Auto/Man, CMD)"},
    {Holds::Fixed, "This file is auto-generated. Modifications may be overwritten."},
    {Holds::Fixed, kRule},
    {Holds::Switch},
    {Holds::Setting, {}, Infile},
    {Holds::Setting, {}, Outfile},
    {Holds::Setting, {}, Mode},
    {Holds::Setting, {}, Command},
};

// The value of a line: from its first non-blank character up to, not
// including, the first character whose code is at most that of "!"; false
// when the line holds no value.
bool cfgValue(const Text72& line, Text72& value) {
  int i = 1;
  while (i <= 72 && line.at(i) == ' ') ++i;
  if (i > 72) return false;
  int j = i;
  while (j <= 72 && static_cast<unsigned char>(line.at(j)) > '!') ++j;
  if (j == i) return false;
  value = line.sub(i, j - 1);
  return true;
}

// The most of a line that is looked at: the values stand in its first 72
// columns, and a binary file need not be read whole.
constexpr std::size_t kLongest = 4096;

// A line that no program wrote: a control character other than TAB (a
// binary or overwritten file).
bool binary(std::string_view line) {
  for (char ch : line)
    if (static_cast<unsigned char>(ch) < ' ' && ch != '\t') return true;
  return false;
}

void welcome() {
  for (const char* s :
       {"", "                     Welcome to LUNTAR98.", "",
        " > If this is your first time using LUNATR, please read over the",
        "     users manual for details on how to create input files and",
        "     what is contained in the output files.",
        " > If you have used a previous version of LUNTAR before, but this",
        "     is your first time using LUNTAR98, please type HELP at the",
        "     LUNTAR98 command prompt for a detailed list of available",
        "     commands, related files etc.",
        "", " Press return to continue"})
    con::put(s);
  con::get();
}

// Why the settings cannot be taken from the file, with the line where
// that shows; empty when every line holds what it must.
std::string damage(std::FILE* f, int& CRICKET, Text72* const (&settings)[kSettings]) {
  std::string whole;
  int n = 0;
  for (const CfgLine& l : kLayout) {
    ++n;
    const std::string at = "line " + std::to_string(n);
    if (!readLine(f, whole, {kLongest, true}))
      return n == 1 ? "the file is empty" : at + ": the file ends before it";
    if (binary(whole)) return at + ": it holds control characters (not a text file)";
    const Text72 line(whole);
    if (l.holds == Holds::Switch)
      CRICKET = (line.at(1) == 'O' && line.at(2) == 'N') ? 1 : 0;
    else if (l.holds == Holds::Setting && !cfgValue(line, *settings[l.setting]))
      return at + ": it holds no value";
  }
  return {};
}

}  // namespace

bool skipCfgSettings(std::FILE* f) {
  std::string ignored;
  for (std::size_t i = 0; i < std::size(kLayout); ++i)
    if (!readLine(f, ignored)) return false;
  return true;
}

void UPDATECFG(int CRICKET, const Text72& TFILE, const Text72& IFILE,
               const Text72& AUTOCALC, const Text72& AUTOCMD) {
  const Text72* settings[kSettings] = {&TFILE, &IFILE, &AUTOCALC, &AUTOCMD};
  std::string body;
  for (const CfgLine& l : kLayout) {
    switch (l.holds) {
      case Holds::Fixed: body += l.text; break;
      case Holds::Switch: body += CRICKET == 1 ? "ON" : "OFF"; break;
      case Holds::Setting: body += settings[l.setting]->trim(); break;
    }
    body += '\n';
  }
  // Written beside the old file and renamed over it: a crash or a full
  // disk leaves the old settings or the new ones, never a cut file.
  if (!replaceFile(kCfgName, body).empty())
    con::put("Cannot write luntar98.cfg: the settings of this run are not saved.");
}

void CONFIG(int& CRICKET, Text72& TFILE, Text72& IFILE, int& AC,
            Text72& AUTOCMD) {
  const Text72 deck = TFILE, prefix = IFILE;
  Text72 mode("MANUAL");
  // A folder, FIFO or device of that name is damage too, found unopened.
  std::string why = notReadable(kCfgName, UINTMAX_MAX);
  File f;
  if (why.empty()) f = File(kCfgName, "r");
  if (why == "no such file" || (why.empty() && !f)) {
    AUTOCMD = "NONE";
    CRICKET = 0;
    UPDATECFG(CRICKET, TFILE, IFILE, mode, AUTOCMD);
    welcome();
    return;
  }
  Text72* settings[kSettings] = {&TFILE, &IFILE, &mode, &AUTOCMD};
  if (why.empty()) why = damage(f.get(), CRICKET, settings);
  else why = "the file " + why;
  f.close();
  if (!why.empty()) {
    // A damaged file would end every start here: its place is told and
    // the defaults take its place.
    con::put(kCfgReadErr);
    con::put(" > in luntar98.cfg, " + why + "; the default settings replace it.");
    TFILE = deck;
    IFILE = prefix;
    mode = "MANUAL";
    AUTOCMD = "NONE";
    CRICKET = 0;
    UPDATECFG(CRICKET, TFILE, IFILE, mode, AUTOCMD);
    return;
  }
  if (mode.at(1) == 'A') {
    con::put("Autocalc in progress...");
    AC = 1;
  }
}

void aboutBanner(const Session& st, int banType) {
  // The picture: the program's initials over a slab waveguide and the
  // bell-shaped intensity of its fundamental mode. Lines 8 to 10 carry the
  // labels in columns 42 to 61.
  static const char* const kPicture[15] = {
      "   LL             999999      888888",
      "   LL            99    99    88    88",
      "   LL            99    99    88    88",
      "   LL             9999999     888888",
      "   LL                  99    88    88",
      "   LL            99    99    88    88",
      "   LLLLLLLLLL     999999      888888",
      "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC     ",
      "  GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG     ",
      "  CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC     ",
      "                  MMM",
      "                MMMMMMM",
      "              MMMMMMMMMMM",
      "          MMMMMMMMMMMMMMMMMMM",
      "  MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
  };
  const Text<20>* labels[3] = {&st.INFO_MOD.PROGRAM, &st.INFO_MOD.VERSION,
                               &st.INFO_MOD.REVDATE};
  con::put(std::string(72, '*'));
  for (int i = 0; i < 15; ++i) {
    if (i >= 7 && i <= 9) {
      Text<41> art(kPicture[i]);
      con::put(art.str() + labels[i - 7]->str() + std::string(11, ' '));
    } else {
      con::put(kPicture[i]);
    }
  }
  if (banType != 0) return;
  con::put(std::string(72, '*'));
  for (const char* s :
       {"Commands - Command Summary            Infile  - Set Active Input File",
        "Help     - On-Line Help               Outfile - Set Active Output File",
        "About    - About Luntar98             Eval    - Evaluate Active File",
        "Profile  - Create index profile file  Layer   - View Layer Summary",
        "View     - View any file              Quit    - Quit Program"})
    con::put(s);
}
