// The shell commands that hand their work to the other subsystems: deck
// reading, evaluation, layer summary, index profile, overlap and editor.
#pragma once

// Reads the active deck; a deck fault is reported and ends the program.
void readDeckOrStop();
// EVAL, LAYER, PROFILE. In automatic mode they return false when the run
// must end at once (missing deck, failed sweep).
bool evalCommand(bool autoMode);
bool layerCommand(bool autoMode);
bool profileCommand(bool autoMode);
// OVERLAP with its list prompts, and the automatic overlap run (false when
// the configuration file names no reference: the run must end at once).
void overlapCommand();
bool autoOverlap();
// EDIT: the deck editor, then the re-read of the active deck.
void editCommand();
// Writes the layer summary of the case in memory into "L98LAYER.TMP";
// false, said on the console, when the file cannot be written.
bool writeLayerFile();
// True when a file of this name can be opened for reading.
bool fileExists(const char* name);
