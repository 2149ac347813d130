// Newton's polish of a root: the residual's analytic derivative against
// difference quotients of the residual along both axes (analytic: the two
// agree), the residual itself against the kernel's, and polished roots
// against closed forms: the single-interface surface plasmon in TM and a
// symmetric slab's fundamental mode just above cut-off.
#include "solver/polish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "common/units.h"
#include "deck/caserec.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/state.h"

namespace {

constexpr Complex kI{0.0, 1.0};

struct Layer {
  double n, kappa, t;  // index, extinction coefficient, thickness (um)
};

class Polish : public t98::WithState<SolverRecord> {
 protected:
  // The stack in full precision, the claddings first and last.
  void stack(double wvl, int kpol, const std::vector<Layer>& layers) {
    INITIALV(st);
    st.KASETS_MOD.exact = 1;
    st.LAYCOM_MOD.LN = static_cast<int>(layers.size());
    st.LAYCOM_MOD.WVL = wvl;
    const double k0 = 2.0 * std::numbers::pi / wvl;
    for (std::size_t L = 1; L <= layers.size(); ++L) {
      st.LAYCOM_MOD.TL[L] = layers[L - 1].t;
      st.QEFFIR_MOD.NREAL[L] = layers[L - 1].n;
      st.QEFFIR_MOD.NLOSS[L] = layers[L - 1].kappa * k0;
    }
    st.BDYCON_MOD.KPOL = kpol;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
  }
  const Structure& S() const { return st.STRUCT_MOD; }
  const BdyconRecord& B() const { return st.BDYCON_MOD; }
};

Complex eps(double n, double kappa) { return {n * n - kappa * kappa, 2.0 * n * kappa}; }

TEST_F(Polish, SlopeIsTheResidualsDerivative) {
  struct Case {
    const char* name;
    int kpol;
    std::vector<Layer> layers;
    Complex QZ;
  };
  const Case cases[] = {
      {"lossy laser guide, TE", 1,
       {{3.17, 0, 0}, {3.4, 1e-4, 0.1}, {3.6, -2e-4, 0.008}, {3.4, 1e-4, 0.1}, {3.17, 1e-5, 0}},
       {11.5, 0.002}},
      {"the same in TM", 2,
       {{3.17, 0, 0}, {3.4, 1e-4, 0.1}, {3.6, -2e-4, 0.008}, {3.4, 1e-4, 0.1}, {3.17, 1e-5, 0}},
       {11.5, 0.002}},
      {"a film at its own cut-off (phase near 0)", 1,
       {{1.0, 0, 0}, {1.5, 0, 0.4}, {1.6, 0, 1.0}, {1.45, 0, 0}}, {2.25 + 1e-7, 1e-9}},
      {"silver film in TM", 2, {{1.5, 0, 0}, {0.05, 4.0, 0.03}, {1.5, 0, 0}}, {2.6, 0.01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stack(1.55, c.kpol, c.layers);
    const EigenSlope e = eigenSlope(S(), B(), c.QZ);
    // The residual is the kernel's SM(K1, K2) (both ends outward: SM4).
    MatsysRecord M(S().LM);
    SYSMAT(S(), B(), M, Complex{}, S().KCC, 0);
    SYSMAT(S(), B(), M, c.QZ, S().KCC, 4);
    EXPECT_LE(std::abs(e.F - M.SM4), 1e-12 * std::abs(M.SM4));
    // Central differences along the real and the imaginary axis: both the
    // derivative of an analytic function.
    const double h = 1e-6 * std::abs(c.QZ);
    for (const Complex step : {Complex(h, 0.0), Complex(0.0, h)}) {
      const Complex dq = (eigenSlope(S(), B(), c.QZ + step).F -
                          eigenSlope(S(), B(), c.QZ - step).F) / (2.0 * step);
      EXPECT_LE(std::abs(e.dF - dq), 1e-6 * std::abs(e.dF)) << "step " << step;
    }
  }
}

TEST_F(Polish, RootsReachTheirClosedForms) {
  // The single-interface surface plasmon of glass on a lossy metal (TM):
  // QZ = e1 e2 / (e1 + e2), from a start 1e-7 off.
  const Complex ed = eps(1.5, 0.0), em = eps(0.2, 4.5);
  stack(0.8, 2, {{1.5, 0, 0}, {1.5, 0, 0.05}, {0.2, 4.5, 0}});
  const Complex spp = ed * em / (ed + em);
  EXPECT_LE(std::abs(polishRoot(S(), B(), spp * Complex(1.0 + 1e-7, 1e-7)) - spp),
            1e-13 * std::abs(spp));

  // A symmetric slab with V = 0.02: u tan u = sqrt(V**2 - u**2), u ~ V**2,
  // the mode 4e-4 of its index above the claddings' QZ, from the start a
  // root finder's 1e-8 would leave.
  const double n1 = 3.4, n2 = 3.6, wvl = 1.0;
  const double k0 = 2.0 * std::numbers::pi / wvl, V = 0.02;
  const double d = 2.0 * V / (k0 * std::sqrt(n2 * n2 - n1 * n1));
  double lo = 0.0, hi = V;
  for (int i = 0; i < 200; ++i) {
    const double u = 0.5 * (lo + hi);
    (u * std::tan(u) < std::sqrt(V * V - u * u) ? lo : hi) = u;
  }
  const double u = 0.5 * (lo + hi), qz = n2 * n2 - std::pow(2.0 * u / (k0 * d), 2);
  stack(wvl, 1, {{n1, 0, 0}, {n2, 0, d}, {n1, 0, 0}});
  const Complex got = polishRoot(S(), B(), Complex(qz * (1.0 + 1e-8), 0.0));
  EXPECT_LE(std::abs(got - qz), 1e-14 * qz);
  EXPECT_GT(got.real(), n1 * n1);
}

TEST_F(Polish, StaysWhereNoRootIsNear) {
  stack(1.0, 1, {{3.4, 0, 0}, {3.6, 0, 0.3}, {3.4, 0, 0}});
  for (const Complex start : {Complex(12.3, 0.5), Complex(50.0, 0.0), Complex(NAN, 0.0)}) {
    const Complex got = polishRoot(S(), B(), start);
    EXPECT_TRUE(got == start || (std::isnan(got.real()) && std::isnan(start.real()))) << start;
  }
}

}  // namespace
