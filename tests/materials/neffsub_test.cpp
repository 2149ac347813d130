// Material index models through NEFFSUB: reference indices, the console
// messages of the range checks and the fallback for an unknown code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "materials/neffsub.h"
#include "support/inproc.h"

namespace {

using Neffsub = t98::InProcess;

constexpr double kUnset = -7.25;  // N before the call; kept on a range error

struct Case {
  int code;
  double x, y, wvl;
  double expected;  // kUnset: N must be left as it was
  double tol;
  const char* console;
};

// Tolerances: reference values quoted to a few digits get half a unit of the
// last digit. Values recomputed independently (python3 from the fit tables,
// every coefficient rounded to single precision through struct 'f', the same
// operation order) agree to rounding, so 1e-12 separates them from a
// coefficient taken in double (about 1e-8 away) or mistyped.
constexpr double kIndep = 1e-12;

const Case kCases[] = {
    // Band-edge AlGaAs with range checks.
    {0, 0.3, 0.0, 0.85, 3.4263, 5e-5, ""},
    {0, 0.0, 0.0, 0.90, 3.5996, 5e-5, ""},
    {0, 0.0, 0.0, 0.80, kUnset, 0, "CHI RANGE ERROR!\n"},
    // Unknown code: message, then the checked code-0 model for X.
    {25, 0.3, 0.0, 0.85, 3.4263, 5e-5, ">> Invalid Material System...\n"},
    {25, 0.0, 0.0, 0.80, kUnset, 0,
     ">> Invalid Material System...\nCHI RANGE ERROR!\n"},
    // Broadened AlGaAs, below, across and above the gaps.
    {1, 0.3, 0.0, 0.85, 3.41651, 5e-6, ""},
    {1, 0.0, 0.0, 0.90, 3.59415, 5e-6, ""},
    {1, 0.0, 0.0, 0.80, 3.67542, 5e-6, ""},
    {1, 0.3, 0.0, 0.40, 4.53026, 5e-6, ""},
    {1, 0.3, 0.0, 0.30, 3.71828, 5e-6, ""},
    {1, 1.0, 0.0, 0.60, 3.15341, 5e-6, ""},
    {1, 0.5, 0.0, 0.75, 3.37416, 5e-6, ""},
    // One composition per system, values computed independently (python3).
    // Code 2 at X = 0.45 from E0 = 1.424 + 1.247*0.45 (the lower branch),
    // at X = 0.6 from the bent branch.
    {2, 0.45, 0.0, 0.90, 3.3583170334167405, kIndep, ""},
    {2, 0.60, 0.0, 0.90, 3.297611663748769, kIndep, ""},
    // Code 10 uses only Y: the same value for any X.
    {10, 0.0, 0.5, 1.55, 3.3511017411103396, kIndep, ""},
    {10, 0.9, 0.5, 1.55, 3.3511017411103396, kIndep, ""},
    {20, 0.3, 0.2, 1.55, 3.3406338945213303, kIndep, ""},
    {30, 0.3, 0.4, 1.55, 3.3832010759098265, kIndep, ""},
    {40, 0.3, 0.4, 1.55, 3.514988140499472, kIndep, ""},
    {50, 0.5, 0.5, 2.00, 3.4229409477872212, kIndep, ""},
    {60, 0.5, 0.5, 1.55, 3.5109633768029416, kIndep, ""},
    {70, 0.5, 0.0, 1.55, 3.1721163207300367, kIndep, ""},
    {80, 0.5, 0.0, 0.65, 3.4132232176586506, kIndep, ""},
    {90, 0.47, 0.0, 2.00, 3.4913445296763927, kIndep, ""},
    {91, 0.47, 0.0, 2.00, 3.4990827970238216, kIndep, ""},
    {100, 0.5, 0.0, 0.85, 3.252521387206103, kIndep, ""},
    // Systems fitted without range checks still refuse an index that has no
    // real value. InGaAs at 1 um: E = 1.24 above E0 = 0.741.
    {90, 0.47, 0.0, 1.00, kUnset, 0, "CHI RANGE ERROR!\n"},
    // AlInAsSb at X = 0: the gap fit is -0.173 eV, chi = -3.58.
    {50, 0.0, 0.0, 2.00, kUnset, 0, "CHI RANGE ERROR!\n"},
    // AlAsSb extrapolated to X = 3: n^2 = -1.02 below the gap.
    {70, 3.0, 0.0, 10.0, kUnset, 0, "EPSI RANGE ERROR!\n"},
    // AlGaInP past the oscillator resonance: n^2 = -16.0.
    {80, 0.0, 0.0, 0.30, kUnset, 0, "EPSI RANGE ERROR!\n"},
    // Broadened model with a degenerate wavelength: no NaN is stored.
    {1, 0.3, 0.0, 0.0, kUnset, 0, "EPSI RANGE ERROR!\n"},
};

TEST_F(Neffsub, IndexAndMessagesPerSystem) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " X=" +
                 std::to_string(c.x) + " Y=" + std::to_string(c.y) +
                 " WVL=" + std::to_string(c.wvl));
    double n = kUnset;
    const std::size_t before = output().size();
    NEFFSUB(c.code, c.x, c.y, c.wvl, n);
    const std::string shown = output().substr(before);
    if (c.expected == kUnset)
      EXPECT_EQ(n, kUnset);
    else
      EXPECT_NEAR(n, c.expected, c.tol);
    EXPECT_EQ(shown, c.console);
  }
}

}  // namespace
