// The shell commands that hand their work to the other subsystems: deck
// reading, evaluation, layer summary, index profile, overlap and editor.
#pragma once

#include <string>

#include "shell/session.h"

// Reads the deck named deck from the defaults, whatever the session read
// or evaluated before: the case and solver records are reset first,
// keeping only the session's settings (active files, CRICKET, EXACT) and a
// continuation deck the editor left. Faults come back as RDNPT leaves them, but for
// one that ends the program (a line cut at column 72, a keyword over ten
// characters, an outdated card, a deck that cannot be opened): its report
// and place are shown, automatic mode is set back to manual, and the
// program ends.
void readFresh(Session& st, const Text72& deck);
// Reads the active deck and shows its warnings; a deck fault is reported,
// with its place, and ends the program (in automatic mode the
// configuration is set back to manual first).
void readDeckOrStop(Session& st);
// EVAL, LAYER, PROFILE. In automatic mode they return false when they
// failed (missing deck, failed sweep); the run ends either way.
bool evalCommand(Session& st, bool autoMode);
bool layerCommand(Session& st, bool autoMode);
bool profileCommand(Session& st, bool autoMode);
// OVERLAP with its list prompts, and the automatic overlap run (false when
// the configuration file names no reference).
void overlapCommand(Session& st);
bool autoOverlap(Session& st);
// EDIT: the deck editor, then the re-read of the active deck.
void editCommand(Session& st);
// Writes the layer summary of the case in memory into "L98LAYER.TMP";
// false, said on the console, when the file cannot be written.
bool writeLayerFile(Session& st);
// Why the output files of the prefix cannot be written ("no folder
// nodir"), or empty when its folder is one the program may write into.
std::string prefixFault(const Text72& IFILE);
// True when a file of this name exists. It is not opened: the open of a
// FIFO would wait for a writer.
bool fileExists(const char* name);
