// The shell commands that hand their work to the other subsystems.
#include "shell/commands.h"

#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/file.h"
#include "common/hitkey.h"
#include "deck/caserec.h"
#include "deck/outlay.h"
#include "deck/rdnpt.h"
#include "output/files.h"
#include "shell/edit.h"
#include "shell/eval.h"
#include "shell/shell.h"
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

bool fileExists(const char* name) {
  std::FILE* f = std::fopen(name, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Deck fault: two bell lines, the whole message, then the fatal stop.
void readDeckOrStop(Session& st) {
  RDNPT(st, st.FILESM_MOD.TFILE);
  if (st.ERR_MOD.NERR == 0) {
    st.SHELL_MOD.EDITED = 1;
    return;
  }
  con::bell();
  con::bell();
  con::put(st.ERR_MOD.ERRMES.view());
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
  readDeckOrStop(st);
  con::blank();
  con::put("Processing File...");
  EVALUATE(st);
  if (st.ERR_MOD.NERR == 0) {
    if (!autoMode) con::blank();
    return true;
  }
  if (autoMode) {
    con::bell();
    con::bell();
    con::put(st.ERR_MOD.ERRMES.view());
    return false;
  }
  con::blank();
  con::bell();
  con::bell();
  con::put(st.ERR_MOD.ERRMES.view());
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
  RDNPT(st, st.FILESM_MOD.TFILE);
  st.SHELL_MOD.EDITED = 1;
}
