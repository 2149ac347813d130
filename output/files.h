// The output file set of an evaluation: FILES names and opens the up to
// five files that share the output prefix (report ".ot", results table
// ".db", layer summary ".ly", near field ".nf", far field ".ff"), CLOSEF
// closes them, and the block writers lay out the near- and far-field data
// files.
//
// Only the streams of files that are wanted go into UNITS_MOD. A stale file
// of a name that is not wanted is emptied and held open privately until the
// set is closed, so no writer can ever put data into it.
#pragma once

#include <complex>
#include <cstdio>
#include <span>

// Builds the five names from IFILE (with the split suffix of the current
// loop point when SPLTFL > 0), closes the streams of an earlier set, creates
// the wanted files, empties existing files that are not wanted, announces
// every created file on the console and sets OPENF. Clears FWHPNO/FWHPFO
// when the near-/far-field file is not produced, and SPLTFL when a single
// loop level makes further sets pointless. A file that cannot be opened
// ends the program through the file-open report and HITKEY.
void FILES();

// Closes every stream of the current set and nulls UNITS_MOD; closing a set
// that is not open does nothing.
void CLOSEF();

// One near-field block into f (nothing when f is null): the marker line "*"
// when CRICKET is 1, the header, then for I = 1..N the position XXFT(I),
// the intensity |F|^2, the phase of F in degrees (0 where F rounded to
// single precision is zero), Re F and Im F of F = FYXFT(I). Arrays are
// 1-based (element 0 unused) and hold at least N+1 elements.
void NFBLOCK(std::FILE* f, int N, std::span<const double> XXFT,
             std::span<const std::complex<double>> FYXFT);

// One far-field block into f (nothing when f is null): the marker line when
// CRICKET is 1, the header, then for I = 1..NTOTAL the angle THETAA(I) in
// degrees, the normalised intensity FFIELD(I) and the phase FFPHAS(I) in
// degrees. 1-based arrays of at least NTOTAL+1 elements.
void FFBLOCK(std::FILE* f, int NTOTAL, std::span<const double> THETAA,
             std::span<const double> FFIELD, std::span<const double> FFPHAS);

// The angle column of the far-field file: THETAA(1..NTOTAL) from -THETAX in
// steps of DTHETA, accumulated by addition; an angle closer to 0 than
// DTHETA*0.0001 becomes exactly 0 (and the steps go on from there).
void FFANGLE(int NTOTAL, double THETAX, double DTHETA, std::span<double> THETAA);
