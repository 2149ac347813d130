// The exact mode profile: the closed-form power of every finite layer
// against a composite Simpson rule of the squared field the profile itself
// gives point by point (through the layer matrix), over layers that are
// thin and thick, oscillating, evanescent, lossy and with gain, at cut-off,
// in TE and TM; and the confinement factors summing to one.
#include "fields/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "common/index.h"
#include "deck/caserec.h"
#include "solver/structure.h"

namespace {

struct Stack {
  std::vector<Complex> n;  // complex index per layer, top cladding first
  std::vector<double> t;   // thickness per layer, um (claddings ignored)
  double wvl = 1.0;
  int kpol = 1;
};

struct Built {
  Structure S;
  BdyconRecord B;
};

// The structure of a stack as the library builds it (PM = KF = KC = 1).
Built build(const Stack& st) {
  Built b;
  const int LM = static_cast<int>(st.n.size());
  Structure& S = b.S;
  S.resize(LM);
  S.LM = LM;
  S.LL = LM - 1;
  S.LK = LM - 2;
  S.WVL = st.wvl;
  S.KS = 2.0 * std::numbers::pi / st.wvl;
  S.KPOL = st.kpol;
  for (int L = 1; L <= LM; ++L) {
    const Complex n = st.n[at(L - 1)];
    const double d = L == 1 || L == LM ? 0.0 : st.t[at(L - 1)];
    S.PE[at(L)] = n * n;
    S.QN[at(L)] = n * n;
    S.YN[at(L)] = st.kpol == 1 ? Complex(1.0) : 1.0 / (n * n);
    S.TL[at(L)] = d;
    S.TR[at(L)] = S.KS * d;
    if (L > 1 && L < LM) S.XL[at(L)] = S.XL[at(L - 1)] + d;
  }
  S.XL[at(LM)] = S.XL[at(LM - 1)];
  b.B.KPOL = st.kpol;
  b.B.L1 = 1;
  b.B.L2 = LM - 1;
  b.B.VPB1 = b.B.VPB2 = Complex(std::cos(0.25 * std::numbers::pi), std::sin(0.25 * std::numbers::pi));
  return b;
}

// Simpson's rule of |FY|**2 over [x0, x1] on 2*n panels, with FY from
// profileAt (unnormalised: the profile's own scale).
double simpson(const Built& b, const ModeProfile& P, double x0, double x1, int n) {
  std::vector<double> x;
  for (int i = 0; i <= 2 * n; ++i) x.push_back(x0 + (x1 - x0) * i / (2.0 * n));
  const std::vector<Complex> f = profileAt(b.S, P, x);
  double s = 0.0;
  for (int i = 0; i <= 2 * n; ++i)
    s += (i == 0 || i == 2 * n ? 1.0 : i % 2 ? 4.0 : 2.0) * std::norm(f[at(i)]);
  return s * (x1 - x0) / (6.0 * n);
}

TEST(Profile, LayerPowerEqualsTheIntegralOfTheSquaredField) {
  struct Case {
    const char* what;
    Stack stack;
    Complex QZ;
  } cases[] = {
      // A guide's layers above and below the trial index: thin (|q| d < 1)
      // and thick, oscillating and evanescent.
      {"lossless TE", {{3.2, 3.5, 3.3, 3.6, 3.25, 3.22}, {0, 0.05, 0.8, 0.3, 2.0, 0}, 0.98}, {3.4 * 3.4, 0}},
      {"lossless TM", {{3.2, 3.5, 3.3, 3.6, 3.25, 3.22}, {0, 0.05, 0.8, 0.3, 2.0, 0}, 0.98, 2}, {3.4 * 3.4, 0}},
      // Loss and gain: complex q in every layer.
      {"loss and gain", {{3.2, {3.5, 0.01}, {3.3, -0.02}, {3.6, 0.005}, 3.22}, {0, 0.4, 1.5, 0.02, 0}, 0.85}, {3.42 * 3.42, 0.01}},
      // The trial index equal to a layer's: q = 0 there (cut-off).
      {"at cut-off", {{3.2, 3.4, 3.5, 3.4, 3.2}, {0, 0.3, 0.2, 0.7, 0}, 0.98}, {3.4 * 3.4, 0}},
      // Thick evanescent layers in which the field grows and decays by
      // many orders of magnitude.
      {"deep barrier", {{3.2, 3.6, 3.2, 3.6, 3.2}, {0, 0.5, 3.0, 0.5, 0}, 0.85}, {3.5 * 3.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b = build(c.stack);
    const ModeProfile P = modeProfile(b.S, b.B, c.QZ);
    for (int L = 2; L < b.S.LM; ++L) {
      SCOPED_TRACE(L);
      // profileAt scales by the whole line's power (unit power, when it
      // exists): undo it to compare with the layer's own power.
      const double unit = P.total > 0.0 && std::isfinite(P.total) ? P.total : 1.0;
      const double ref = simpson(b, P, b.S.XL[at(L - 1)], b.S.XL[at(L)], 20000) * unit;
      // Simpson's error on 40000 panels, even across the deep barrier's
      // growth by exp(2 * 31): about 1e-11.
      EXPECT_NEAR(P.power[at(L)] / ref, 1.0, 1e-10);
    }
  }
}

TEST(Profile, ConfinementFactorsSumToOneAndNeedADecayingField) {
  // A slab's fundamental at its exact root (kappa d = 2 atan(gamma/kappa)).
  const double n1 = 3.6, n2 = 3.4, d = 0.4, wvl = 0.9, k0 = 2 * std::numbers::pi / wvl;
  double lo = n2, hi = n1;
  for (int i = 0; i < 200; ++i) {
    const double ne = 0.5 * (lo + hi);
    const double k = k0 * std::sqrt(n1 * n1 - ne * ne), g = k0 * std::sqrt(ne * ne - n2 * n2);
    (k * d - 2 * std::atan(g / k) > 0 ? lo : hi) = ne;
  }
  const double ne = 0.5 * (lo + hi);
  const Built b = build({{n2, n1, n2}, {0, d, 0}, wvl});
  const std::vector<double> g = confinement(modeProfile(b.S, b.B, {ne * ne, 0.0}));
  EXPECT_NEAR(g[1] + g[2] + g[3], 1.0, 1e-14);
  EXPECT_NEAR(g[1], g[3], 1e-9);  // symmetric tails
  // Below the cladding index the field does not decay: no factors.
  const std::vector<double> none = confinement(modeProfile(b.S, b.B, {3.3 * 3.3, 0.0}));
  EXPECT_TRUE(std::isnan(none[2]));
}

}  // namespace
