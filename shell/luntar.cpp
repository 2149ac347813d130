// The main program and the command shell: the interactive loop with its
// status line and prompt, the splitting and matching of command words, the
// commands whose work is the shell's own, and automatic mode.
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/fmt.h"
#include "common/hitkey.h"
#include "deck/caserec.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/exact.h"
#include "shell/luntar.h"
#include "shell/plot.h"
#include "shell/session.h"
#include "shell/view.h"

namespace {

const std::string kDashes(72, '-');
const std::string kStars(72, '*');

// Copies the run of non-blank characters that starts at column i of the
// command line into `word` (cut to its length); returns the column after it.
template <std::size_t N>
int takeWord(Session& st, int i, Text<N>& word, bool upper) {
  std::string s;
  while (i <= 70 && st.SHELL_MOD.CMDINP.at(i) != ' ') {
    char ch = st.SHELL_MOD.CMDINP.at(i);
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    s.push_back(ch);
    ++i;
  }
  word = s;
  return i;
}

int skipBlanks(Session& st, int i) {
  while (i <= 70 && st.SHELL_MOD.CMDINP.at(i) == ' ') ++i;
  return i;
}

void commandSummary() {
  con::blank();
  con::put(kStars);
  for (const char* s :
       {"Commands - Command Summary            Infile  - Set Active Input File",
        "Help     - On-Line Help               Outfile - Set Active Output File",
        "About    - About Luntar98             Eval    - Evaluate Active File",
        "View     - View any file              Layer   - View Layer Summary",
        "Profile  - Create index profile file  Cricket - Toggle * in output files",
        "Overlap  - Compute Overlap Integral   Quit    - Quit the program",
        "Example  - View example input file    Exit    - Quit the program",
        "Exact    - Full double precision on/off",
        "Plot     - HTML report of the last Eval"})
    con::put(s);
  con::blank();
  con::put("                 [See HELP command for usage and examples] ");
  con::put(kStars);
  con::blank();
}

// Rewrites the configuration in manual mode. The prefix saved is the
// active one when its files can be written, else the one the file holds:
// a prefix in a folder that does not exist would come back at every start.
void saveManual(Session& st, const char* command) {
  ShellRecord& shell = st.SHELL_MOD;
  shell.AUTOCALC = "MANUAL";
  if (command) shell.AUTOCMD = command;
  if (prefixFault(st.FILESM_MOD.IFILE).empty()) shell.savedPrefix = st.FILESM_MOD.IFILE;
  UPDATECFG(st.OUTFLAG_MOD.CRICKET, st.FILESM_MOD.TFILE, shell.savedPrefix, shell.AUTOCALC,
            shell.AUTOCMD);
}

// A new active prefix: saved, or said not to be when its files cannot be
// written.
void savePrefix(Session& st) {
  if (const std::string why = prefixFault(st.FILESM_MOD.IFILE); !why.empty())
    con::put(" > " + st.FILESM_MOD.IFILE.trim() + ": " + why + "; the prefix is not saved.");
  saveManual(st, "NONE");
}

[[noreturn]] void quit(Session& st) {
  saveManual(st, "NONE");
  con::stop(0);
}

void crickett(Session& st) {
  if (st.OUTFLAG_MOD.CRICKET == 0) {
    st.OUTFLAG_MOD.CRICKET = 1;
    con::put("CRICKET GRAPH = ON");
  } else {
    st.OUTFLAG_MOD.CRICKET = 0;
    con::put("CRICKET GRAPH = OFF");
  }
  saveManual(st, nullptr);
}

void viewCommand(Session& st) {
  if (st.SHELL_MOD.CMD2.blank()) {
    con::blank();
    con::put("Usage: VIEW <filename>");
    con::blank();
    return;
  }
  VIEW(st.SHELL_MOD.CMD2.trim());
}

void outfile(Session& st) {
  if (st.SHELL_MOD.CMD2.blank()) {
    con::blank();
    con::put(" Usage: OUTFILE <filename>");
    con::blank();
    con::put(" [Where <filename> is the file prefix (no extension please)]");
    con::blank();
    return;
  }
  st.FILESM_MOD.IFILE = st.SHELL_MOD.CMD2;
  savePrefix(st);
}

void infile(Session& st) {
  if (st.SHELL_MOD.CMD2.blank()) {
    for (const char* s :
         {"", " Usage:  INFILE <input-filename> [<output-filename>]", "",
          " [Where <input-filename> is the input file (*.l98) ]",
          " [and <output-filename> is the file prefix for the ]",
          " [output files (no extension please).              ]",
          " [The <output-filename> is optional. if it is not  ]",
          " [present, the default will be the <input-filename>]",
          " [prefix.                                          ]", ""})
      con::put(s);
    return;
  }
  Text72& t = st.SHELL_MOD.TEMPFILE;
  t = st.SHELL_MOD.CMD2;
  if (!fileExists(t.trim().c_str())) {
    con::bell();
    con::put("FILE NOT FOUND: " + t.trim());
    return;
  }
  // The extension counts only at the end of the name: ".l98" then a blank.
  int p = 69;
  for (int i = 1; i <= 68; ++i) {
    std::string_view five = t.sub(i, i + 4);
    if (five == ".l98 " || five == ".L98 ") {
      p = i;
      break;
    }
  }
  st.FILESM_MOD.TFILE = t;
  st.FILESM_MOD.IFILE = t.view().substr(0, static_cast<std::size_t>(p - 1));
  if (!st.SHELL_MOD.CMD3.blank()) st.FILESM_MOD.IFILE = st.SHELL_MOD.CMD3;
  savePrefix(st);
  readDeckOrStop(st);
}

}  // namespace

void splitCommand(Session& st) {
  ShellRecord& shell = st.SHELL_MOD;
  int i = takeWord(st, 1, shell.CMD1, true);
  i = takeWord(st, skipBlanks(st, i), shell.CMD2, false);
  takeWord(st, skipBlanks(st, i), shell.CMD3, false);
}

namespace {

// The commands. A typed command word (upper case, CMD1) selects the first
// entry whose key it begins with, so "QUITNOW" is QUIT, "EXITS" is EXIT
// (before EXAM) and "IN" or "INFILE" is IN; "QUI" selects nothing. The
// configuration file's command (automatic mode) selects the entry with an
// automatic form whose key equals its first four characters as written.
struct Command {
  const char* key;
  void (*run)(Session& st);      // at the prompt
  bool (*runAuto)(Session& st);  // in automatic mode (false: it failed), or null
};

const Command kCommands[] = {
    {"QUIT", quit, nullptr},
    {"EXIT", quit, nullptr},
    {"COMM", [](Session&) { commandSummary(); }, nullptr},
    {"HELP", [](Session&) { VIEW("L98HELP.TXT"); }, nullptr},
    {"ABOU", [](Session&) { VIEW("L98ABOUT.TXT"); }, nullptr},
    {"EXAM", [](Session&) { VIEW("L98EXAMP.TXT"); }, nullptr},
    {"CRIC", crickett, nullptr},
    {"EXAC", exactCommand, nullptr},
    {"PLOT", plotCommand, nullptr},
    {"OVER", overlapCommand, autoOverlap},
    {"VIEW", viewCommand, nullptr},
    {"PROF", [](Session& st) { profileCommand(st, false); },
     [](Session& st) { return profileCommand(st, true); }},
    {"LAYE", [](Session& st) { layerCommand(st, false); },
     [](Session& st) { return layerCommand(st, true); }},
    {"OUT", outfile, nullptr},
    {"IN", infile, nullptr},
    {"EDIT", editCommand, nullptr},
    {"EVAL", [](Session& st) { evalCommand(st, false); },
     [](Session& st) {
       con::put(kStars);
       return evalCommand(st, true);
     }},
};

const Command* findCommand(std::string_view word) {
  for (const Command& c : kCommands)
    if (word.starts_with(c.key)) return &c;
  return nullptr;
}

const Command* findAutomatic(std::string_view first4) {
  for (const Command& c : kCommands)
    if (c.runAuto && first4 == c.key) return &c;
  return nullptr;
}

}  // namespace

const char* matchCommand(const Text<10>& CMD1) {
  const Command* c = findCommand(CMD1.view());
  return c ? c->key : "";
}

void dispatch(Session& st, std::string_view line) {
  st.SHELL_MOD.CMDINP = line;
  splitCommand(st);
  if (const Command* c = findCommand(st.SHELL_MOD.CMD1.view()))
    c->run(st);
  else
    con::put("Unrecognized Command");
}

void clearCmd(Session& st) {
  st.ERR_MOD.NERR = 0;
  st.ERR_MOD.ERRMES = "";
  st.GRIN_MOD.LGRAD = 0;
  st.SHELL_MOD.EDITED = 0;
  st.SHELL_MOD.CMD1 = "";
  st.SHELL_MOD.CMD2 = "";
  st.SHELL_MOD.CMD3 = "";
}

namespace {

void interactive(Session& st) {
  aboutBanner(st, 0);
  for (;;) {
    con::put(kDashes);
    con::put("[Infile=" + st.FILESM_MOD.TFILE.trim() +
             " : Outfile=" + st.FILESM_MOD.IFILE.trim() + "]");
    clearCmd(st);
    con::prompt(" Luntar98 BETA v1.1> ");
    dispatch(st, con::get());
  }
}

[[noreturn]] void automatic(Session& st) {
  aboutBanner(st, 1);
  con::put(kDashes);
  const Command* c = findAutomatic(st.SHELL_MOD.AUTOCMD.sub(1, 4));
  if (c)
    c->runAuto(st);
  else
    con::put("Unrecognized Command");
  // Whatever the command met (a missing deck or overlap reference, a
  // failed sweep), the next start is interactive: a file left in
  // automatic mode would meet the same end at every start. A deck fault
  // has set it to manual already (leaveAuto).
  saveManual(st, nullptr);
  con::stop(0);
}

}  // namespace

void leaveAuto(Session& st) { saveManual(st, nullptr); }

void LUNTAR(Session& st) {
  st.reset();
  st.FILESM_MOD.TFILE = "default.l98";
  st.FILESM_MOD.IFILE = "default";
  CONFIG(st.OUTFLAG_MOD.CRICKET, st.FILESM_MOD.TFILE, st.FILESM_MOD.IFILE, st.SHELL_MOD.AC,
         st.SHELL_MOD.AUTOCMD);
  st.SHELL_MOD.savedPrefix = st.FILESM_MOD.IFILE;
  if (st.SHELL_MOD.AC == 0) interactive(st);
  automatic(st);
}
