// Full double precision (KASETS_MOD.exact, the shell's EXACT command):
// the effective index of symmetric slabs, whatever the spelling of their
// numbers, against the closed-form dispersion relation solved here in long
// double; the default reading left as it was; the report line and the
// command at the prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "deck/rdnpt.h"
#include "fields/state.h"
#include "shell/eval.h"
#include "support/inproc.h"
#include "support/run.h"

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;

// The fundamental mode of a symmetric slab: core index n1 and thickness d
// (um) between claddings n2, wavelength wvl (um). With kx = k0 sqrt(n1² -
// n²) and g = k0 sqrt(n² - n2²) the even mode satisfies
//   tan(kx d/2) = r g/kx,   r = 1 (TE), n1²/n2² (TM),
// whose left side falls and right side rises in n on (n2, n1) when the
// guide is single-mode (kx d/2 < pi/2 there): bisection to the last bit of
// a long double.
long double slabIndex(long double n1, long double n2, long double d, long double wvl, bool tm) {
  const long double k0 = 2 * kPi / wvl, r = tm ? n1 * n1 / (n2 * n2) : 1.0L;
  auto f = [&](long double n) {
    const long double kx = k0 * std::sqrt(n1 * n1 - n * n), g = k0 * std::sqrt(n * n - n2 * n2);
    return std::tan(kx * d / 2) - r * g / kx;
  };
  long double lo = n2, hi = n1;
  for (int i = 0; i < 200; ++i) {
    const long double m = (lo + hi) / 2;
    (f(m) > 0 ? lo : hi) = m;
  }
  return lo;
}

struct Slab {
  const char* core;   // core index as written
  const char* clad;   // cladding index as written
  const char* thick;  // core thickness, um, as written
  const char* wvl;    // wavelength, um, as written
  double n1, n2, d, lambda;
  int kpol;
};

// The slab of the help's small deck in three spellings, other thicknesses
// and wavelengths, and TM.
const Slab kSlabs[] = {
    {"3.6", "3.4", "0.2", "0.85", 3.6, 3.4, 0.2, 0.85, 1},
    {"3.60000", "3.40000", "0.20000", "0.85000", 3.6, 3.4, 0.2, 0.85, 1},
    {"36E-1", "34E-1", "2E-1", "85E-2", 3.6, 3.4, 0.2, 0.85, 1},
    {"3.6", "3.4", "0.3", "0.85", 3.6, 3.4, 0.3, 0.85, 1},
    {"3.5", "3.17", "0.35", "1.3", 3.5, 3.17, 0.35, 1.3, 1},
    {"3.6", "3.4", "0.2", "0.85", 3.6, 3.4, 0.2, 0.85, 2},
    {"36E-1", "3.40", "0.200", "0.850", 3.6, 3.4, 0.2, 0.85, 2},
};

std::string slabDeck(const Slab& s) {
  return std::string("CASE   KASE=1 MN=1 QZMR=12.0 QZMI=0.0\n") +
         "MODCON KPOL=" + std::to_string(s.kpol) + "\n" +
         "STRUCT WVL=" + s.wvl + "\n" +
         "OUTPUT MODOUT=1 DBOUT=1 QZRO=1 WZRO=1\n" +
         "LAYER  NREAL=" + s.clad + " TL=0.0\n" +
         "LAYER  NREAL=" + s.core + " TL=" + s.thick + "\n" +
         "LAYER  NREAL=" + s.clad + " TL=0.0\n" + "END\n";
}

class Exact : public t98::InProcess {
 protected:
  // The effective index of the deck evaluated with EXACT as given; the
  // report's lines in `report`.
  double evaluate(const std::string& deck, int exact, std::vector<std::string>* report = nullptr) {
    write("slab.l98", deck);
    auto st = std::make_unique<State>();
    st->reset();
    st->KASETS_MOD.exact = exact;
    st->FILESM_MOD.TFILE = "slab.l98";
    st->FILESM_MOD.IFILE = "slab";
    RDNPT(*st, st->FILESM_MOD.TFILE);
    EXPECT_EQ(st->ERR_MOD.NERR, 0);
    evaluateDeck(*st);
    EXPECT_EQ(st->ERR_MOD.NERR, 0);
    EXPECT_GE(st->MODSET_MOD.KM[1], 5) << "root not converged";
    if (report) *report = readLines("slab.ot");
    return std::sqrt(st->MODSET_MOD.QZM[1].real());
  }
};

TEST_F(Exact, SlabIndexMatchesTheClosedFormWhateverTheSpelling) {
  for (const Slab& s : kSlabs) {
    SCOPED_TRACE(std::string(s.core) + " / " + s.clad + " x " + s.thick + " at " + s.wvl +
                 (s.kpol == 1 ? " TE" : " TM"));
    const double pi = static_cast<double>(kPi);
    const double V = 2 * pi / s.lambda * s.d * std::sqrt(s.n1 * s.n1 - s.n2 * s.n2);
    ASSERT_LT(V, pi) << "not single-mode";
    const long double ref = slabIndex(s.n1, s.n2, s.d, s.lambda, s.kpol == 2);
    ASSERT_GT(ref, s.n2);
    ASSERT_LT(ref, s.n1);
    EXPECT_NEAR(evaluate(slabDeck(s), 1), static_cast<double>(ref), 2e-8);
  }
}

// Without EXACT the numbers keep their single-precision powers of ten:
// the spellings of one slab give indices that differ by far more than the
// exact reading's error, and none of them is within 2E-8 of the closed
// form. The report says EXACT only when it is on.
TEST_F(Exact, DefaultReadingUnchangedAndTheReportSaysWhichIsUsed) {
  const double ref = static_cast<double>(slabIndex(3.6L, 3.4L, 0.2L, 0.85L, false));
  double lo = 10, hi = 0;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> ot;
    const double n = evaluate(slabDeck(kSlabs[k]), 0, &ot);
    EXPECT_GT(std::fabs(n - ref), 2e-8) << kSlabs[k].core;
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    for (const auto& l : ot) EXPECT_EQ(l.find("(EXACT)"), std::string::npos) << l;
  }
  EXPECT_GT(hi - lo, 2e-7);

  std::vector<std::string> ot;
  evaluate(slabDeck(kSlabs[0]), 1, &ot);
  int said = 0;
  for (const auto& l : ot) said += l.find(" FULL DOUBLE PRECISION (EXACT):") == 0;
  EXPECT_EQ(said, 1);
}

// EXACT ON and OFF at the prompt; EXACT alone shows the setting. A deck
// read after ON is evaluated in full precision, and the setting outlives
// the deck read.
TEST(ExactCommand, SwitchesThePrecisionOfTheDecksReadAfterIt) {
  t98::Sandbox sb;
  sb.manualConfig();
  sb.write("slab.l98", slabDeck(kSlabs[2]));
  const t98::RunResult r =
      sb.run("exact\nEXACT on\ninfile slab.l98\neval\nexac\nexact Off\nexact\nquit\n");
  ASSERT_EQ(r.status, 0);
  const std::string off = "FULL DOUBLE PRECISION = OFF", on = "FULL DOUBLE PRECISION = ON";
  const auto lines = r.lines();
  std::vector<std::string> said;
  for (const auto& l : lines)  // after the prompt, on its line
    if (l.ends_with(on) || l.ends_with(off)) said.push_back(l.ends_with(on) ? on : off);
  EXPECT_EQ(said, (std::vector<std::string>{off, on, on, off, off}));
  const std::string ot = sb.read("slab.ot");
  EXPECT_EQ(t98::count(ot, " FULL DOUBLE PRECISION (EXACT):"), 1);
}

}  // namespace
