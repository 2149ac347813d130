// The EXACT command: full double precision for the decks read after it
// (deck numbers read as the nearest double of their decimals, layer
// phases kept in double), the interactive counterpart of batch --exact.
#pragma once

#include "shell/session.h"

// "EXACT ON" and "EXACT OFF" set KASETS_MOD.exact for the rest of the run
// (no deck resets it); "EXACT" alone, or any other word, shows the
// setting. Each form ends with the setting on the console.
void exactCommand(Session& st);
