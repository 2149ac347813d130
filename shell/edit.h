// The deck editor EDIT: a line-entry editor that collects new cards in the
// scratch file "TEMP_LUNII" and, on leaving, inserts them before the END
// card of the active deck or of another deck (at its end when it has
// none), or leaves them in the scratch file for the next deck read to take
// in once as a continuation deck.
#pragma once

#include "shell/session.h"

// Runs the editor on the active deck FILESM_MOD.TFILE. EDITED becomes 1
// when the cards were saved into a file other than the active deck, which
// then is the new TFILE; answer receives the user's yes/no answers.
// EDFL_MOD.MYEDITFILE is left at 1 when the user declined every save, or
// when the save failed (said on the console; TFILE is then the active deck
// again): either way the typed cards wait in the scratch file.
void EDIT(Session& st, int& EDITED, char& answer);
