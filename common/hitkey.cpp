// The fatal stop (see hitkey.h).
#include "hitkey.h"

#include "console.h"

void HITKEY() {
  if (!con::attended) con::stop(1);
  con::put(" Press Enter to exit program...");
  std::string ignored;
  con::tryGet(ignored);  // any line ends the program, so does end of input
  con::stop(0);
}
