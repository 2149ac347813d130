// PUTSIN, the start of every case: checks the problem dimensions, turns the
// layer data of the case record into the normalised structure record
// STRUCT_MOD, clamps the mode set and the boundary indices, resets the
// kernel (SYSMAT level 0) and the per-case results, writes the banner and
// the structure summary to the main report, and holds the number of
// far-field angles to the arrays' capacity.
#pragma once

// Reads and writes the case record; writes STRUCT_MOD. The report lines go
// to UNITS_MOD.OT while MODOUT > 0 and the stream is open. A dimension
// fault, a wavelength that is not positive or a zero admittance
// denominator is shown on the console and ends the program. Too many (or a
// negative number of) far-field angles make it ask the console for a new
// DTHETA until the count is within 0..180.
void PUTSIN();
