// Material index models through NEFFSUB: reference indices, the status of
// the range checks and of an unknown code, and a console left untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "materials/neffsub.h"
#include "support/inproc.h"

namespace {

using Neffsub = t98::InProcess;

constexpr double kUnset = -7.25;  // N before the call; kept on a range error

constexpr MatStatus kOk = MatStatus::Ok, kChi = MatStatus::ChiRange,
                     kEpsi = MatStatus::EpsiRange, kNoSys = MatStatus::NoSystem,
                     kComp = MatStatus::CompRange;

struct Case {
  int code;
  double x, y, wvl;
  double expected;  // kUnset: N must be left as it was
  double tol;
  MatStatus status;
};

// Tolerances: reference values quoted to a few digits get half a unit of the
// last digit. Values recomputed independently (python3 from the fit tables,
// every coefficient rounded to single precision through struct 'f', the same
// operation order) agree to rounding, so 1e-12 separates them from a
// coefficient taken in double (about 1e-8 away) or mistyped.
constexpr double kIndep = 1e-12;

const Case kCases[] = {
    // Band-edge AlGaAs with range checks.
    {0, 0.3, 0.0, 0.85, 3.4263, 5e-5, kOk},
    {0, 0.0, 0.0, 0.90, 3.5996, 5e-5, kOk},
    {0, 0.0, 0.0, 0.80, kUnset, 0, kChi},
    // Unknown codes give no index, not even one where code 0 would: the
    // ten times 0.1 of MATSYS=0.1 is code 1, but 9.5 is no system.
    {25, 0.3, 0.0, 0.85, kUnset, 0, kNoSys},
    {95, 0.3, 0.0, 2.00, kUnset, 0, kNoSys},
    {-10, 0.3, 0.0, 0.85, kUnset, 0, kNoSys},
    // Broadened AlGaAs, below, across and above the gaps.
    {1, 0.3, 0.0, 0.85, 3.41651, 5e-6, kOk},
    {1, 0.0, 0.0, 0.90, 3.59415, 5e-6, kOk},
    {1, 0.0, 0.0, 0.80, 3.67542, 5e-6, kOk},
    {1, 0.3, 0.0, 0.40, 4.53026, 5e-6, kOk},
    {1, 0.3, 0.0, 0.30, 3.71828, 5e-6, kOk},
    {1, 1.0, 0.0, 0.60, 3.15341, 5e-6, kOk},
    {1, 0.5, 0.0, 0.75, 3.37416, 5e-6, kOk},
    // One composition per system, values computed independently (python3).
    // Code 2 at X = 0.45 from E0 = 1.424 + 1.247*0.45 (the lower branch),
    // at X = 0.6 from the bent branch.
    {2, 0.45, 0.0, 0.90, 3.3583170334167405, kIndep, kOk},
    {2, 0.60, 0.0, 0.90, 3.297611663748769, kIndep, kOk},
    // Code 10 uses only Y: the same value for any X.
    {10, 0.0, 0.5, 1.55, 3.3511017411103396, kIndep, kOk},
    {10, 0.9, 0.5, 1.55, 3.3511017411103396, kIndep, kOk},
    {20, 0.3, 0.2, 1.55, 3.3406338945213303, kIndep, kOk},
    {30, 0.3, 0.4, 1.55, 3.3832010759098265, kIndep, kOk},
    {40, 0.3, 0.4, 1.55, 3.514988140499472, kIndep, kOk},
    {50, 0.5, 0.5, 2.00, 3.4229409477872212, kIndep, kOk},
    {60, 0.5, 0.5, 1.55, 3.5109633768029416, kIndep, kOk},
    {70, 0.5, 0.0, 1.55, 3.1721163207300367, kIndep, kOk},
    {80, 0.5, 0.0, 0.65, 3.4132232176586506, kIndep, kOk},
    {90, 0.47, 0.0, 2.00, 3.4913445296763927, kIndep, kOk},
    {91, 0.47, 0.0, 2.00, 3.4990827970238216, kIndep, kOk},
    {100, 0.5, 0.0, 0.85, 3.252521387206103, kIndep, kOk},
    // Systems fitted without range checks still refuse an index that has no
    // real value. InGaAs at 1 um: E = 1.24 above E0 = 0.741.
    {90, 0.47, 0.0, 1.00, kUnset, 0, kChi},
    // AlInAsSb at X = 0: the gap fit is -0.173 eV, chi = -3.58.
    {50, 0.0, 0.0, 2.00, kUnset, 0, kChi},
    // A fraction outside the alloy gives no index, whatever the fit would
    // extrapolate (AlAsSb at X = 3 would give n^2 = -1.02): only the
    // fractions a system uses count (code 10 uses Y alone, code 0 X alone).
    {70, 3.0, 0.0, 10.0, kUnset, 0, kComp},
    {0, -0.1, 0.0, 0.90, kUnset, 0, kComp},
    {1, 1.5, 0.0, 0.85, kUnset, 0, kComp},
    {10, 0.0, 1.2, 1.55, kUnset, 0, kComp},
    {10, 7.0, 0.5, 1.55, 3.3511017411103396, kIndep, kOk},
    {0, 0.3, 7.0, 0.85, 3.4263, 5e-5, kOk},
    {20, 0.6, 0.5, 1.55, kUnset, 0, kComp},
    {30, 0.3, -0.2, 1.55, kUnset, 0, kComp},
    {50, 0.5, 1.01, 2.00, kUnset, 0, kComp},
    // AlGaInP past the oscillator resonance: n^2 = -16.0.
    {80, 0.0, 0.0, 0.30, kUnset, 0, kEpsi},
    // Broadened model with a degenerate wavelength: no NaN is stored.
    {1, 0.3, 0.0, 0.0, kUnset, 0, kEpsi},
};

TEST_F(Neffsub, IndexAndStatusPerSystem) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " X=" +
                 std::to_string(c.x) + " Y=" + std::to_string(c.y) +
                 " WVL=" + std::to_string(c.wvl));
    double n = kUnset;
    EXPECT_EQ(NEFFSUB(c.code, c.x, c.y, c.wvl, n), c.status);
    if (c.expected == kUnset)
      EXPECT_EQ(n, kUnset);
    else
      EXPECT_NEAR(n, c.expected, c.tol);
  }
  // The caller reports a failure: the models write nothing.
  EXPECT_EQ(output(), "");
}

TEST_F(Neffsub, EachFailureHasTheTextTheProgramUsedToWrite) {
  EXPECT_STREQ(matText(kOk), "");
  EXPECT_STREQ(matText(kChi), "CHI RANGE ERROR!");
  EXPECT_STREQ(matText(kEpsi), "EPSI RANGE ERROR!");
  EXPECT_STREQ(matText(kNoSys), "Invalid Material System");
}

// The slopes against differences of the model at shifted arguments,
// extrapolated from two steps (error of order h**6 for the first slope,
// h**4 for the second), on every system at a composition and wavelength
// it takes.
TEST_F(Neffsub, SlopesAreThoseOfTheModel) {
  for (const Case& c : kCases) {
    if (c.status != kOk) continue;
    SCOPED_TRACE("code " + std::to_string(c.code) + " X=" + std::to_string(c.x));
    auto n = [&](double x, double y, double w) {
      double v = 0.0;
      EXPECT_EQ(NEFFSUB(c.code, x, y, w, v), kOk);
      return v;
    };
    // Central differences at h, h/2, h/4, Richardson twice.
    auto slope = [](auto f, double h) {
      double d[3];
      for (int k = 0; k < 3; ++k, h /= 2) d[k] = (f(h) - f(-h)) / (2 * h);
      const double r1 = (4 * d[1] - d[0]) / 3, r2 = (4 * d[2] - d[1]) / 3;
      return (16 * r2 - r1) / 15;
    };
    auto curvature = [](auto f, double h) {
      double d[3];
      for (int k = 0; k < 3; ++k, h /= 2) d[k] = (f(h) - 2 * f(0.0) + f(-h)) / (h * h);
      const double r1 = (4 * d[1] - d[0]) / 3, r2 = (4 * d[2] - d[1]) / 3;
      return (16 * r2 - r1) / 15;
    };
    const MatSlopes s = materialSlopes(c.code, c.x, c.y, c.wvl);
    ASSERT_EQ(s.status, kOk);
    EXPECT_EQ(s.n, n(c.x, c.y, c.wvl));
    // The broadened model's own slopes are differences too (at other steps):
    // they agree to their truncation.
    const double h = (c.code == 1 ? 0.0023 : 0.001) * c.wvl, tol = c.code == 1 ? 1e-8 : 1e-10;
    EXPECT_NEAR(s.dWVL, slope([&](double d) { return n(c.x, c.y, c.wvl + d); }, h),
                tol * (1 + std::abs(s.dWVL)));
    EXPECT_NEAR(s.d2WVL, curvature([&](double d) { return n(c.x, c.y, c.wvl + d); }, 4 * h),
                1e-6 * (1 + std::abs(s.d2WVL)));
    // Code 2 bends at X = 0.45: no difference across it.
    const bool kink = c.code == 2 && std::abs(c.x - 0.45) < 0.01;
    const bool edge = c.x < 0.004 || c.x > 0.996;
    if (c.code != 10 && !kink && !edge) {
      EXPECT_NEAR(s.dX, slope([&](double d) { return n(c.x + d, c.y, c.wvl); }, 0.004),
                tol * (1 + std::abs(s.dX)));
    }
    if (c.code >= 10 && c.code <= 60 && c.y > 0.004 && c.y < 0.996) {
      EXPECT_NEAR(s.dY, slope([&](double d) { return n(c.x, c.y + d, c.wvl); }, 0.004), 1e-9);
    } else if (c.code < 10 || c.code > 60) {
      EXPECT_EQ(s.dY, 0.0);
    }
  }
}

}  // namespace
