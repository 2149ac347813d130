// The shell commands that hand their work to the other subsystems.
#include "shell/commands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/console.h"
#include "common/file.h"
#include "common/hitkey.h"
#include "deck/caserec.h"
#include "deck/outlay.h"
#include "deck/rdnpt.h"
#include "output/files.h"
#include "shell/edit.h"
#include "shell/eval.h"
#include "shell/luntar.h"
#include "shell/session.h"
#include "shell/view.h"
#include "tools/iprofile.h"

namespace {

// Bell line and "FILE NOT FOUND: " with the active deck; false when the
// deck is missing.
bool deckPresent(Session& st) {
  if (fileExists(st.FILESM_MOD.TFILE.trim().c_str())) return true;
  con::bell();
  con::put("FILE NOT FOUND: " + st.FILESM_MOD.TFILE.trim());
  return false;
}


}  // namespace

namespace {

// The line under a deck fault's message that tells where it stands,
// " > in deck.l98, line 3, column 14: LAYER NRAEL=3.4", kept within 72
// columns: the card is cut (ending "...") first, then a long file name
// loses its beginning. For a fault without a line, " > " and its
// description ("cannot open the deck s.l98: is a directory"), if any.
std::string placeLine(const ErrRecord& e) {
  constexpr std::size_t kWidth = 72;
  if (e.errLine <= 0) return e.errWhat.empty() ? "" : " > " + e.errWhat;
  std::string at = ", line " + std::to_string(e.errLine);
  if (e.errCol > 0) at += ", column " + std::to_string(e.errCol);
  std::string file = e.errFile;
  const std::size_t fixed = std::string(" > in ").size() + at.size();
  if (fixed + file.size() > kWidth) file = "..." + file.substr(file.size() + fixed + 3 - kWidth);
  std::string line = " > in " + file + at;
  std::string card = e.errCard;
  for (char& c : card)
    if (c == '\t') c = ' ';
  card.erase(card.find_last_not_of(' ') + 1);
  // Room for ": ", a few characters of the card and "...".
  if (card.empty() || line.size() + 8 > kWidth) return line;
  line += ": ";
  if (line.size() + card.size() > kWidth) card = card.substr(0, kWidth - line.size() - 3) + "...";
  return line + card;
}

// A fault that ends the program (NERR -4): its report, the line that
// places it after the report's text, back to manual mode when automatic,
// and the fatal stop.
[[noreturn]] void deckStop(Session& st) {
  const auto& report = st.ERR_MOD.fatal;
  std::size_t text = report.size();
  while (text > 0 && report[text - 1].empty()) --text;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (i == text)
      if (const std::string where = placeLine(st.ERR_MOD); !where.empty()) con::put(where);
    con::put(report[i]);
  }
  if (st.SHELL_MOD.AC == 1) leaveAuto(st);
  HITKEY();
}

}  // namespace

void readFresh(Session& st, const Text72& deck) {
  const Text72 tfile = st.FILESM_MOD.TFILE, ifile = st.FILESM_MOD.IFILE;
  const int cricket = st.OUTFLAG_MOD.CRICKET, exact = st.KASETS_MOD.exact;
  const int continuation = st.EDFL_MOD.MYEDITFILE;
  st.State::reset();
  st.FILESM_MOD.TFILE = tfile;
  st.FILESM_MOD.IFILE = ifile;
  st.OUTFLAG_MOD.CRICKET = cricket;
  st.KASETS_MOD.exact = exact;
  st.EDFL_MOD.MYEDITFILE = continuation;
  RDNPT(st, deck);
  if (st.ERR_MOD.NERR == -4) deckStop(st);
}

std::string prefixFault(const Text72& IFILE) {
  const std::filesystem::path folder = std::filesystem::path(IFILE.trim()).parent_path();
  if (folder.empty()) return {};
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return "no folder " + folder.string();
  if (!std::filesystem::is_directory(folder, ec)) return folder.string() + " is no folder";
  if (access(folder.c_str(), W_OK) != 0) return "the folder " + folder.string() + " is not writable";
  return {};
}

bool fileExists(const char* name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

// Deck fault: two bell lines, the whole message and its place, then the
// fatal stop.
void readDeckOrStop(Session& st) {
  readFresh(st, st.FILESM_MOD.TFILE);
  if (st.ERR_MOD.NERR == 0) {
    for (const std::string& w : st.ERR_MOD.warnings) con::put(" > " + w);
    st.SHELL_MOD.EDITED = 1;
    return;
  }
  con::bell();
  con::bell();
  con::put(st.ERR_MOD.ERRMES.view());
  if (const std::string where = placeLine(st.ERR_MOD); !where.empty()) con::put(where);
  if (st.SHELL_MOD.AC == 1) leaveAuto(st);
  st.ERR_MOD.NERR = 0;
  st.ERR_MOD.ERRMES = "";
  HITKEY();
}

namespace {

// LAYER and PROFILE steps 1 to 3: read the deck and write its layer
// summary into "L98LAYER.TMP".
bool writeLayerSummary(Session& st) {
  if (!deckPresent(st)) return false;
  readDeckOrStop(st);
  return writeLayerFile(st);
}

}  // namespace

bool writeLayerFile(Session& st) {
  File f("L98LAYER.TMP", "w");
  if (!f) {
    con::put("Cannot write L98LAYER.TMP.");
    return false;
  }
  OUTLAY(st, f.get(), st.LAYCOM_MOD.LN, true);
  return true;
}

bool evalCommand(Session& st, bool autoMode) {
  if (!deckPresent(st)) return !autoMode;
  // Files that cannot be written are told before the deck is read, and
  // the prompt returns: the user gives another prefix with OUTFILE.
  if (const std::string why = prefixFault(st.FILESM_MOD.IFILE); !why.empty()) {
    con::bell();
    con::put("CANNOT WRITE OUTPUT FILES: " + st.FILESM_MOD.IFILE.trim() + ".* (" + why + ")");
    return !autoMode;
  }
  readDeckOrStop(st);
  con::blank();
  con::put("Processing File...");
  st.lastEval = LastEval{true, st.FILESM_MOD.TFILE.trim(), st.FILESM_MOD.IFILE.trim(), {}};
  Recorder rec;
  rec.sink([&](Point&& p) { st.lastEval.page.add(std::move(p)); });
  evaluateDeck(st, &rec);
  if (st.ERR_MOD.NERR == 0) {
    if (!autoMode) con::blank();
    return true;
  }
  if (st.ERR_MOD.NERR == -4) deckStop(st);
  // A fault of the sweep (a range, or a layer the swept values spoil)
  // comes from the deck: in automatic mode every later start would meet it.
  const std::string where = placeLine(st.ERR_MOD);
  if (autoMode) {
    con::bell();
    con::bell();
    con::put(st.ERR_MOD.ERRMES.view());
    if (!where.empty()) con::put(where);
    return false;
  }
  con::blank();
  con::bell();
  con::bell();
  con::put(st.ERR_MOD.ERRMES.view());
  if (!where.empty()) con::put(where);
  st.ERR_MOD.NERR = 0;
  st.ERR_MOD.ERRMES = "";
  con::blank();
  return true;
}

bool layerCommand(Session& st, bool autoMode) {
  if (!writeLayerSummary(st)) return !autoMode;
  if (!autoMode) VIEW("L98LAYER.TMP");
  return true;
}

bool profileCommand(Session& st, bool autoMode) {
  if (!writeLayerSummary(st)) return !autoMode;
  IPROFILE(Text72("L98LAYER.TMP"), st.FILESM_MOD.IFILE);
  return true;
}

// The editor, then the re-read of the active deck (taking in the editor's
// continuation deck when it left one). A fault of this read is not shown:
// the next prompt clears it.
void editCommand(Session& st) {
  char answer = 'E';
  EDIT(st, st.SHELL_MOD.EDITED, answer);
  readFresh(st, st.FILESM_MOD.TFILE);
  st.SHELL_MOD.EDITED = 1;
}
