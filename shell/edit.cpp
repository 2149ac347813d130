// The deck editor EDIT (see edit.h). Accepted lines go to the scratch file
// at once, 72 columns wide, so that a deck read during the leaving dialogue
// (an existing deck chosen by name) and the shell's re-read can take them
// in as a continuation deck.
#include "shell/edit.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/file.h"
#include "common/fmt.h"
#include "common/lines.h"
#include "common/text.h"
#include "common/wholefile.h"
#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "deck/scan.h"
#include "shell/commands.h"
#include "shell/view.h"

namespace {

constexpr const char* kScratch = "TEMP_LUNII";

// Card keywords a typed line may start with, in upper case from column 1.
constexpr std::array<std::string_view, 8> kCards = {
    "CASE", "LAYER", "LOOPX", "LOOPZ", "MODCON", "STRUCT", "GAMOUT", "OUTPUT"};

bool isCard(const Text72& ED) {
  for (std::string_view k : kCards)
    if (ED.view().substr(0, k.size()) == k) return true;
  return false;
}

bool isAny(std::string_view s, std::initializer_list<std::string_view> set) {
  for (std::string_view t : set)
    if (s == t) return true;
  return false;
}

void menu() {
  con::blank();
  con::put("*******************  EDITOR  *****************");
  con::put("C - Commands");
  con::put("H - Help (manual)");
  con::put("V - View");
  con::put("X - eXit");
  con::blank();
}

// A one-character answer: the first non-blank character of the typed
// line, blank for an empty line.
char readChar() {
  for (char ch : con::get())
    if (ch != ' ') return ch;
  return ' ';
}

// A file name: the first word of the typed line (leading blanks skipped,
// ended by a blank or a comma); an empty line gives a blank name, which
// is one of the answers that leave without saving.
Text72 readWord() {
  const std::string line = con::get();
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return Text72();
  const std::size_t j = line.find_first_of(" ,", i);
  return Text72(std::string_view(line).substr(i, j == std::string::npos ? j : j - i));
}

// The layer summary of the case now in memory, written to "L98LAYER.TMP"
// and shown with the viewer, as the LAYER command shows a deck's.
void viewLayers(Session& st) {
  if (writeLayerFile(st)) VIEW("L98LAYER.TMP");
}

// Saves the typed cards into the deck `name` (a new one when it does not
// exist): before its END card, where the deck reader sees them, or at its
// end when it has none; the deck's own lines stay as they are. The deck is
// written whole beside itself and renamed into place, so a full disk
// leaves it as it was. Empty on success, else why it failed.
std::string saveCards(const std::string& name, const std::string& cards) {
  std::string text;
  if (fileExists(name.c_str())) {
    // Never a FIFO or a device (/dev/full reads for ever).
    if (const std::string why = notReadable(name, kMaxDeckBytes); !why.empty()) return why;
    std::ifstream in(name, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return "cannot read it";
  }
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? end : end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  const std::size_t e = endCardIndex(lines);
  std::size_t at = text.size();
  if (e < lines.size()) {
    at = 0;
    for (std::size_t i = 0; i < e; ++i) at += lines[i].size() + 1;
  } else if (!text.empty() && text.back() != '\n') {
    text += '\n';
    at = text.size();
  }
  text.insert(at, cards);
  return replaceFile(name, text);
}

}  // namespace

void EDIT(Session& st, int& EDITED, char& answer) {
  Text72& TFILE = st.FILESM_MOD.TFILE;
  st.EDFL_MOD.MYEDITFILE = 0;
  const Text72 OLDTFILE = TFILE;
  // "w+" replaces a scratch file left by an earlier run: every session
  // starts with no cards.
  File scratch(kScratch, "w+");
  if (!scratch) {
    con::bell();
    con::put("CANNOT CREATE SCRATCH FILE: TEMP_LUNII");
    return;
  }

  bool showMenu = true;
  for (;;) {
    if (showMenu) menu();
    showMenu = false;
    con::blank();
    con::put("?");
    const Text72 ED(con::get());
    const std::string CH = ED.trim();
    if (isAny(CH, {"X", "x", "Q", "q"})) break;
    if (isAny(CH, {"H", "h"})) {
      HELP();
      showMenu = true;
    } else if (isAny(CH, {"?", "C", "c"})) {
      showMenu = true;
    } else if (isAny(CH, {"V", "v"})) {
      viewLayers(st);
    } else if (isCard(ED)) {
      ed::put(scratch.get(), ED.view());
    } else {
      con::bell();
      con::put("ILLEGAL INPUT OR BAD COMMAND!");
      showMenu = true;
    }
  }
  // The cards must be on disk before a deck read takes them as its
  // continuation.
  std::fflush(scratch.get());

  bool save = false;
  if (!TFILE.blank()) {
    con::blank();
    con::bell();
    con::put("File=   " + TFILE.str());
    con::put("Save changes to this file (Y/N)?");
    answer = readChar();
    if (answer == 'Y' || answer == 'y') {
      save = true;
    } else {
      TFILE = "";
      st.EDFL_MOD.MYEDITFILE = 1;
    }
  }
  while (!save && TFILE.blank()) {
    con::blank();
    con::bell();
    con::put("Enter NEW INPUT FILENAME, <X> to eXit");
    TFILE = readWord();
    if (TFILE.blank() || TFILE == "X" || TFILE == "x") {
      scratch.close();
      if (st.EDFL_MOD.MYEDITFILE == 1) {
        // Declined every save: the cards wait for the next deck read.
        TFILE = OLDTFILE;
      } else {
        // Started without an active deck: no read could continue it.
        std::remove(kScratch);
      }
      return;
    }
    if (!fileExists(TFILE.trim().c_str())) {
      con::put(ed::Line().A("CREATING NEW INPUT FILE:  ").A(TFILE.view(), 72).str());
      save = true;
      EDITED = 1;
      break;
    }
    con::bell();
    con::put("FILE ALREADY EXISTS! Save changes to this file(Y/N)");
    answer = readChar();
    if (answer == 'N' || answer == 'n') {
      TFILE = "";
      continue;
    }
    readFresh(st, TFILE);
    save = true;
    EDITED = 1;
  }

  std::rewind(scratch.get());
  // The scratch lines are 72 columns already; a CR typed into a card
  // stays in it.
  std::string cards;
  Text72 line;
  while (readLine(scratch.get(), line, false)) cards += line.str() + "\n";
  if (const std::string why = saveCards(TFILE.trim(), cards); !why.empty()) {
    // Nothing was saved: the cards stay in the scratch file and the
    // shell's re-read of the active deck takes them in, as after a
    // declined save.
    con::bell();
    con::put("CANNOT WRITE TO FILE:  " + TFILE.trim() + " (" + why + ")");
    scratch.close();
    TFILE = OLDTFILE;
    st.EDFL_MOD.MYEDITFILE = 1;
    return;
  }
  scratch.close();
  std::remove(kScratch);
  st.EDFL_MOD.MYEDITFILE = 0;
}
