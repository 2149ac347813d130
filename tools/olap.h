// The overlap tool OLAP: how well guided-mode near fields match. A
// reference near-field file is compared with up to 20 others; for every
// pair the normalized amplitude overlap C and intensity overlap KAPPA go to
// a report file. Its numerical helpers: INT4PTV2 (integral of unequally
// spaced data), SPLINE and SPLINT (natural cubic spline and its values) and
// NEWX (the common grid of two position ranges).
//
// Arrays are 1-based (element 0 unused).
#pragma once

#include <array>
#include <span>

#include "common/quad.h"  // kIntFewPoints, kIntNotDistinct: FAIL of INT4PTV2
#include "common/text.h"

// Data points per file: the largest near field the program writes. FIELDS
// stores at most 1280 samples (MAXPTS of fields/fieldrec.h; interface
// positions are written to the main report only), FTFELD merges
// coincident ones, and nfBlock writes one row per remaining sample.
inline constexpr int kOlapMaxPt = 1280;
// Least number of steps of the common grid of the overlap integral; a
// file with more points gets a grid of as many steps as it has points.
inline constexpr int kOlapGrid = 500;
inline constexpr int kOlapMaxCmp = 20;  // comparison files per call

// IER of SPLINE and SPLINT.
inline constexpr int kSplTooMany = 129;    // more than kOlapMaxPt points
inline constexpr int kSplTooFew = 130;     // fewer than 2 points
inline constexpr int kSplUnordered = 131;  // abscissas not strictly monotonic
inline constexpr int kSplBadXa = 132;      // SPLINT: bracketing abscissas equal

// Compares the near field of OREFFILE with those of OCMPFILES(1..NFILES)
// and writes the results to OOFILE, replacing an old report. A data file
// has one header line, or two when its first line starts with "*", then
// one point per line: five numbers (position, intensity, phase, real and
// imaginary field; a line with fewer numbers continues on the next). A
// comparison that cannot be made is reported and skipped; a data line that
// is not numbers ends the call with an error report. Every file is closed
// on return. Only the first 20 names are used.
void OLAP(const Text72& OREFFILE, const Text72& OOFILE, int NFILES,
          const std::array<Text72, 21>& OCMPFILES);

// Integral of F(1..N) over [X(1), X(N)] by the four-point method of Gill
// and Miller (int4pt of common/quad.h, where a zero sum of two neighbouring
// steps among the first four points is no failure). On failure FAIL is set
// (kIntFewPoints, kIntNotDistinct) and the result is 0; on success FAIL is
// left as it was.
double INT4PTV2(std::span<const double> X, std::span<const double> F, int N, int& FAIL);

// Second derivatives Y2OUT(1..N) of the natural cubic spline through
// (XIN(i), YIN(i)). On failure IER is set (kSplTooMany, kSplTooFew,
// kSplUnordered) and Y2OUT is not written; on success IER is left as it was.
void SPLINE(std::span<const double> XIN, std::span<const double> YIN, int N,
            std::span<double> Y2OUT, int& IER);

// Values YOUT(1..M) at XOUT(1..M) of the spline given by SPLINE on
// XAIN(1..N) (increasing), YAIN and Y2AIN; outside the data range the end
// cubic is extended. Two equal bracketing abscissas set IER to kSplBadXa
// and end the evaluation.
void SPLINT(std::span<const double> XAIN, std::span<const double> YAIN,
            std::span<const double> Y2AIN, int N, int M, std::span<const double> XOUT,
            std::span<double> YOUT, int& IER);

// The grid XNEW(1..NPX+1) in NPX equal steps from the larger first to the
// smaller last position of XA(1..NP1) and XB(1..NP2).
void NEWX(std::span<const double> XA, std::span<const double> XB, int NP1, int NP2, int NPX,
          std::span<double> XNEW);
