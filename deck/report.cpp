// The reports of the deck faults that end the program (see report.h).
#include "deck/report.h"

// Each report is a list of lines ending with an empty one; this one points the user to MATSYS and
// XPERC in place of the named card.
std::vector<std::string> outdatedCard(std::string_view name) {
  return {" Luntar98 Error Report: OUTDATED INPUT CARD:",
          " > Possible problem: " + std::string(name) + " Input Card used.",
          "   Use MATSYS and XPERC Cards instead.", ""};
}

std::vector<std::string> lineLong(const Text72& name) {
  // The deck name is trimmed before it goes into the message, and two empty lines close this
  // report.
  return {"", " Luntar98 Error Report: INPUT FILE LINE TO LONG:",
          " One line in the input file: " + name.trim() + " exceeds 72 characters.",
          " Modify the file and restart Luntar98", "", ""};
}

std::vector<std::string> keyLong(std::string_view first) {
  // Only the first ten characters of the keyword follow the heading, as FNAME gave them.
  return {" Luntar98 Error Report: INPUT FILE ERROR: " + std::string(first),
          " > Unrecognized card.", ""};
}

std::vector<std::string> deckOpen(const Text72& name) {
  // Whatever made the open fail, the report suggests another program is holding the named file.
  return {"", " Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:",
          " > Possible problem: another program is currently using: " + name.trim(),
          "   Close the file in the other program and restart Luntar98", ""};
}
