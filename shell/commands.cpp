// The shell commands that hand their work to the other subsystems.
#include "shell/commands.h"

#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/hitkey.h"
#include "deck/caserec.h"
#include "shell/shell.h"

namespace {

// Bell line and "FILE NOT FOUND: " with the active deck; false when the
// deck is missing.
bool deckPresent() {
  if (fileExists(FILESM_MOD.TFILE.trim().c_str())) return true;
  con::bell();
  con::put("FILE NOT FOUND: " + FILESM_MOD.TFILE.trim());
  return false;
}

// Commands whose subsystem is not part of this build say so plainly.
void unavailable(const char* what) {
  con::put(std::string(what) + " is not available in this version of Luntar98.");
}

}  // namespace

bool fileExists(const char* name) {
  std::FILE* f = std::fopen(name, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void readDeckOrStop() { unavailable("Reading input decks"); }

bool evalCommand(bool autoMode) {
  if (!deckPresent()) return !autoMode;
  unavailable("EVAL");
  return !autoMode;
}

bool layerCommand(bool autoMode) {
  if (!deckPresent()) return !autoMode;
  unavailable("LAYER");
  return !autoMode;
}

bool profileCommand(bool autoMode) {
  if (!deckPresent()) return !autoMode;
  unavailable("PROFILE");
  return !autoMode;
}

void overlapCommand() { unavailable("OVERLAP"); }
void autoOverlap() { unavailable("OVERLAP"); }
void editCommand() { unavailable("EDIT"); }
