// The reports of the deck faults that end the program (see report.h).
#include "deck/report.h"

std::vector<std::string> OUTDATED(std::string_view NAME) {
  return {" Luntar98 Error Report: OUTDATED INPUT CARD:",
          " > Possible problem: " + std::string(NAME) + " Input Card used.",
          "   Use MATSYS and XPERC Cards instead.", ""};
}

std::vector<std::string> LINELONG(const Text72& NAME) {
  return {"", " Luntar98 Error Report: INPUT FILE LINE TO LONG:",
          " One line in the input file: " + NAME.trim() + " exceeds 72 characters.",
          " Modify the file and restart Luntar98", "", ""};
}

std::vector<std::string> KEYLONG(std::string_view FIRST) {
  return {" Luntar98 Error Report: INPUT FILE ERROR: " + std::string(FIRST),
          " > Unrecognized card.", ""};
}

std::vector<std::string> DECKOPEN(const Text72& NAME) {
  return {"", " Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:",
          " > Possible problem: another program is currently using: " + NAME.trim(),
          "   Close the file in the other program and restart Luntar98", ""};
}
