// The block layouts of the near-field (".nf") and far-field (".ff") data
// files, and the angle column of the far field. Every value is ES12.4 and
// the values of a row are separated by a TAB.
#pragma once

#include <cstdio>
#include <span>

#include "common/complex.h"

// One near-field block into f (nothing when f is null): the marker line "*"
// when CRICKET is 1, the header, then for I = 1..N the position XXFT(I),
// the intensity |F|^2, the phase of F in degrees (0 where F rounded to
// single precision is zero), Re F and Im F of F = FYXFT(I). Arrays are
// 1-based (element 0 unused) and hold at least N+1 elements.
void nfBlock(std::FILE* f, int CRICKET, int N, std::span<const double> XXFT,
             std::span<const Complex> FYXFT);

// One far-field block into f (nothing when f is null): the marker line when
// CRICKET is 1, the header, then for I = 1..NTOTAL the angle THETAA(I) in
// degrees, the normalised intensity FFIELD(I) and the phase FFPHAS(I) in
// degrees. 1-based arrays of at least NTOTAL+1 elements.
void ffBlock(std::FILE* f, int CRICKET, int NTOTAL, std::span<const double> THETAA,
             std::span<const double> FFIELD, std::span<const double> FFPHAS);

// The angle column of the far-field file: THETAA(1..NTOTAL) from -THETAX in
// steps of DTHETA, accumulated by addition; an angle closer to 0 than
// DTHETA*0.0001 becomes exactly 0 (and the steps go on from there).
void ffAngle(int NTOTAL, double THETAX, double DTHETA, std::span<double> THETAA);
