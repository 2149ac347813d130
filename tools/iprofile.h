// The index profile IPROFILE: turns a layer summary into a table of
// position across the stack, real index and loss, two rows per layer, so
// that a plotting program draws the index as a staircase.
#pragma once

#include "common/text.h"

// Reads the layer summary INFILE and writes the profile to the file named
// by the trimmed prefix OUTFILE followed by ".ip", replacing an old one.
// The console gets " File Converted! ( name )" or the reason why nothing
// was converted: a summary that is missing, cannot be opened or read, a
// profile file that cannot be created, or a layer line with a value that
// is not a decimal number (the partial profile is then removed).
void IPROFILE(const Text72& INFILE, const Text72& OUTFILE);
