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
#include "shell/shell.h"
#include "shell/view.h"

namespace {

const std::string kDashes(72, '-');
const std::string kStars(72, '*');

// Copies the run of non-blank characters that starts at column i of the
// command line into `word` (cut to its length); returns the column after it.
template <std::size_t N>
int takeWord(int i, Text<N>& word, bool upper) {
  std::string s;
  while (i <= 70 && SHELL_MOD.CMDINP.at(i) != ' ') {
    char ch = SHELL_MOD.CMDINP.at(i);
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    s.push_back(ch);
    ++i;
  }
  word = s;
  return i;
}

int skipBlanks(int i) {
  while (i <= 70 && SHELL_MOD.CMDINP.at(i) == ' ') ++i;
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
        "Example  - View example input file    Exit    - Quit the program"})
    con::put(s);
  con::blank();
  con::put("                 [See HELP command for usage and examples] ");
  con::put(kStars);
  con::blank();
}

void saveManual(const char* command) {
  SHELL_MOD.AUTOCALC = "MANUAL";
  if (command) SHELL_MOD.AUTOCMD = command;
  UPDATECFG(OUTFLAG_MOD.CRICKET, FILESM_MOD.TFILE, FILESM_MOD.IFILE,
            SHELL_MOD.AUTOCALC, SHELL_MOD.AUTOCMD);
}

[[noreturn]] void quit() {
  saveManual("NONE");
  con::stop(0);
}

void crickett() {
  if (OUTFLAG_MOD.CRICKET == 0) {
    OUTFLAG_MOD.CRICKET = 1;
    con::put("CRICKET GRAPH = ON");
  } else {
    OUTFLAG_MOD.CRICKET = 0;
    con::put("CRICKET GRAPH = OFF");
  }
  saveManual(nullptr);
}

void viewCommand() {
  if (SHELL_MOD.CMD2.blank()) {
    con::blank();
    con::put("Usage: VIEW <filename>");
    con::blank();
    return;
  }
  VIEW(SHELL_MOD.CMD2.trim());
}

void outfile() {
  if (SHELL_MOD.CMD2.blank()) {
    con::blank();
    con::put(" Usage: OUTFILE <filename>");
    con::blank();
    con::put(" [Where <filename> is the file prefix (no extension please)]");
    con::blank();
    return;
  }
  FILESM_MOD.IFILE = SHELL_MOD.CMD2;
  saveManual("NONE");
}

void infile() {
  if (SHELL_MOD.CMD2.blank()) {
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
  Text72& t = SHELL_MOD.TEMPFILE;
  t = SHELL_MOD.CMD2;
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
  FILESM_MOD.TFILE = t;
  FILESM_MOD.IFILE = t.view().substr(0, static_cast<std::size_t>(p - 1));
  if (!SHELL_MOD.CMD3.blank()) FILESM_MOD.IFILE = SHELL_MOD.CMD3;
  saveManual("NONE");
  readDeckOrStop();
}

}  // namespace

void SPLITC() {
  ShellRecord& s = SHELL_MOD;
  int i = takeWord(1, s.CMD1, true);
  i = takeWord(skipBlanks(i), s.CMD2, false);
  takeWord(skipBlanks(i), s.CMD3, false);
}

const char* MATCHC(const Text<10>& CMD1) {
  static const char* const kKeys[] = {"QUIT", "EXIT", "COMM", "HELP", "ABOU",
                                      "EXAM", "CRIC", "OVER", "VIEW", "PROF",
                                      "LAYE", "OUT",  "IN",   "EDIT", "EVAL"};
  for (const char* key : kKeys) {
    std::string_view k(key);
    if (CMD1.view().substr(0, k.size()) == k) return key;
  }
  return "";
}

void DISPATCH(std::string_view line) {
  SHELL_MOD.CMDINP = line;
  SPLITC();
  std::string_view key = MATCHC(SHELL_MOD.CMD1);
  if (key == "QUIT" || key == "EXIT") quit();
  else if (key == "COMM") commandSummary();
  else if (key == "HELP") VIEW("L98HELP.TXT");
  else if (key == "ABOU") VIEW("L98ABOUT.TXT");
  else if (key == "EXAM") VIEW("L98EXAMP.TXT");
  else if (key == "CRIC") crickett();
  else if (key == "OVER") overlapCommand();
  else if (key == "VIEW") viewCommand();
  else if (key == "PROF") profileCommand(false);
  else if (key == "LAYE") layerCommand(false);
  else if (key == "OUT") outfile();
  else if (key == "IN") infile();
  else if (key == "EDIT") editCommand();
  else if (key == "EVAL") evalCommand(false);
  else con::put("Unrecognized Command");
}

void CLEARCMD() {
  ERR_MOD.NERR = 0;
  ERR_MOD.ERRMES = "";
  GRIN_MOD.LGRAD = 0;
  SHELL_MOD.EDITED = 0;
  SHELL_MOD.CMD1 = "";
  SHELL_MOD.CMD2 = "";
  SHELL_MOD.CMD3 = "";
}

namespace {

void interactive() {
  BANNER(0);
  for (;;) {
    con::put(kDashes);
    con::put("[Infile=" + FILESM_MOD.TFILE.trim() +
             " : Outfile=" + FILESM_MOD.IFILE.trim() + "]");
    CLEARCMD();
    con::prompt(" Luntar98 BETA v1.1> ");
    DISPATCH(con::get());
  }
}

[[noreturn]] void automatic() {
  BANNER(1);
  con::put(kDashes);
  std::string_view cmd = SHELL_MOD.AUTOCMD.sub(1, 4);
  bool done = true;
  if (cmd == "LAYE") done = layerCommand(true);
  else if (cmd == "OVER") done = autoOverlap();
  else if (cmd == "PROF") done = profileCommand(true);
  else if (cmd == "EVAL") {
    con::put(kStars);
    done = evalCommand(true);
  } else {
    con::put("Unrecognized Command");
  }
  // A missing deck or a failed sweep ends the run before the rewrite, so
  // the file stays in automatic mode.
  if (!done) con::stop(0);
  saveManual(nullptr);
  con::stop(0);
}

}  // namespace

void LUNTAR() {
  INITIALV();
  FILESM_MOD.TFILE = "default.l98";
  FILESM_MOD.IFILE = "default";
  CONFIG(OUTFLAG_MOD.CRICKET, FILESM_MOD.TFILE, FILESM_MOD.IFILE, SHELL_MOD.AC,
         SHELL_MOD.AUTOCMD);
  if (SHELL_MOD.AC == 0) interactive();
  automatic();
}
