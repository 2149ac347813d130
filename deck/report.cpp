// Fatal reports of the deck readers (see report.h).
#include "deck/report.h"

#include <string>

#include "common/console.h"
#include "common/hitkey.h"

void OUTDATED(std::string_view NAME) {
  con::put(" Luntar98 Error Report: OUTDATED INPUT CARD:");
  con::put(" > Possible problem: " + std::string(NAME) + " Input Card used.");
  con::put("   Use MATSYS and XPERC Cards instead.");
  con::blank();
  HITKEY();
}

void LINELONG(const Text72& NAME) {
  con::blank();
  con::put(" Luntar98 Error Report: INPUT FILE LINE TO LONG:");
  con::put(" One line in the input file: " + NAME.trim() + " exceeds 72 characters.");
  con::put(" Modify the file and restart Luntar98");
  con::blank();
  con::blank();
  HITKEY();
}

void DECKOPEN(const Text72& NAME) {
  con::blank();
  con::put(" Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:");
  con::put(" > Possible problem: another program is currently using: " + NAME.trim());
  con::put("   Close the file in the other program and restart Luntar98");
  con::blank();
  HITKEY();
}
