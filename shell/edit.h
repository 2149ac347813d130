// The deck editor EDIT: a line-entry editor that collects new cards in the
// scratch file "TEMP_LUNII" and, on leaving, appends them to the active
// deck or to another deck, or leaves them in the scratch file for the next
// deck read to take in once as a continuation deck.
#pragma once

#include "shell/session.h"

// Runs the editor on the active deck FILESM_MOD.TFILE. EDITED becomes 1
// when the cards were saved into a file other than the active deck, which
// then is the new TFILE; answer receives the user's yes/no answers.
// EDFL_MOD.MYEDITFILE is left at 1 when the user declined every save.
void EDIT(Session& st, int& EDITED, char& answer);
