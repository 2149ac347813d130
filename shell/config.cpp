// Start-up: the configuration file "luntar98.cfg" that keeps the active
// deck, the output prefix, the CRICKET marker and the run mode between
// runs, the welcome text of a first run, and the about banner.
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/file.h"
#include "common/lines.h"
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

[[noreturn]] void cfgReadError() {
  con::put(kCfgReadErr);
  con::stop(0);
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
  File f(kCfgName, "w");
  if (!f) {
    con::put("Cannot write luntar98.cfg: the settings of this run are not saved.");
    return;
  }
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
  std::fputs(body.c_str(), f.get());
  if (f.close() != 0)
    con::put("Cannot write luntar98.cfg: the settings of this run are not saved.");
}

void CONFIG(int& CRICKET, Text72& TFILE, Text72& IFILE, int& AC,
            Text72& AUTOCMD) {
  File f(kCfgName, "r");
  if (!f) {
    Text72 mode("MANUAL");
    AUTOCMD = "NONE";
    CRICKET = 0;
    UPDATECFG(CRICKET, TFILE, IFILE, mode, AUTOCMD);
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
    return;
  }
  Text72 line, mode;
  Text72* settings[kSettings] = {&TFILE, &IFILE, &mode, &AUTOCMD};
  for (const CfgLine& l : kLayout) {
    if (!readLine(f.get(), line, true)) cfgReadError();
    if (l.holds == Holds::Switch)
      CRICKET = (line.at(1) == 'O' && line.at(2) == 'N') ? 1 : 0;
    else if (l.holds == Holds::Setting && !cfgValue(line, *settings[l.setting]))
      cfgReadError();
  }
  f.close();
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
