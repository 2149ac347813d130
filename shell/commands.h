// The shell commands that hand their work to the other subsystems: deck
// reading, evaluation, layer summary, index profile, overlap and editor.
#pragma once

#include "shell/shell.h"

// Reads the active deck; a deck fault is reported and ends the program.
void readDeckOrStop(Session& st);
// EVAL, LAYER, PROFILE. In automatic mode they return false when the run
// must end at once (missing deck, failed sweep).
bool evalCommand(Session& st, bool autoMode);
bool layerCommand(Session& st, bool autoMode);
bool profileCommand(Session& st, bool autoMode);
// OVERLAP with its list prompts, and the automatic overlap run (false when
// the configuration file names no reference: the run must end at once).
void overlapCommand(Session& st);
bool autoOverlap(Session& st);
// EDIT: the deck editor, then the re-read of the active deck.
void editCommand(Session& st);
// Writes the layer summary of the case in memory into "L98LAYER.TMP";
// false, said on the console, when the file cannot be written.
bool writeLayerFile(Session& st);
// True when a file of this name can be opened for reading.
bool fileExists(const char* name);
