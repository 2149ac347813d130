// The mode search: initial guesses, the root finder, and the report of
// the modes found.
#pragma once

// Finds the QZ of the MN modes of the current case into MODSET_MOD and
// writes the results section of the main report.
void SEARCH();
