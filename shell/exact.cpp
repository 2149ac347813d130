// The EXACT command (see exact.h).
#include "shell/exact.h"

#include <string>

#include "common/console.h"

void exactCommand(Session& st) {
  // The argument in capitals: "on", "On" and "ON" are the same.
  std::string arg = st.SHELL_MOD.CMD2.trim();
  for (char& c : arg)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  int& exact = st.KASETS_MOD.exact;
  if (arg == "ON")
    exact = 1;
  else if (arg == "OFF")
    exact = 0;
  con::put(exact == 1 ? "FULL DOUBLE PRECISION = ON" : "FULL DOUBLE PRECISION = OFF");
}
