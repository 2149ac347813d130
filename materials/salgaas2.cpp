// SALGAAS2: Al(X)Ga(1-X)As from a broadened complex dielectric function
// that stays defined above the gap. N is the real part of sqrt(eps1 + i eps2).
//
// eps is the sum of a background eps_inf and of
//   E0, E0+D0 (direct gap and split-off):
//     eps1 = A/E^2 * [ sqrt(E0) Re(2 - sqrt(1+c0) - sqrt(1-c0))
//                    + sqrt(E0+D0)/2 Re(2 - sqrt(1+cs) - sqrt(1-cs)) ]
//     eps2 = A * Re(2 sqrt(E-E0) + sqrt(E-E0-D0)) / E^2 / 3
//   E1, E1+D1 with the complex energy Et = E + i*Gamma:
//     Q = 1/(1 - (Et/EP)^2), c1^2 = Et^2/E1^2, g1 = min(1, exp(-alpha(E-E1)))/c1^2
//     eps1 = -B1 Re(g1 ln(Q(1 - c1^2))) - B2 Re(g1s ln(Q(1 - c1s^2)))
//     eps2 = max(0, pi max(0, Re(g1 (B1 - B11 R))) + pi max(0, Re(g1s (B2 - B21 R)))),
//            R = sqrt(E1 + D1 - Et)
//   E2, a damped oscillator with c2^2 = E^2/E2^2:
//     eps1 + i eps2 = C ((1 - c2^2) + i E gamma/E2) / ((1 - c2^2)^2 + (gamma/E2)^2 E^2)
//   indirect absorption:
//     eps2 = min(1, exp(-alpha2(E - EC))) D (E - EID)^2 / E^2
// Below E0 every eps2 term is zero; below E1 the E1 absorption too.
// Roots and logarithms of complex numbers are principal values, so a
// negative radicand of a real argument contributes only to the imaginary
// part and drops out of a real part.
#include <algorithm>
#include <cmath>
#include <complex>

#include "common/consts.h"
#include "materials/neffsub.h"

using mat::sp;
using Cx = std::complex<double>;

namespace {

// One fitted parameter, quadratic in p = X - 0.5.
double quadFit(double p, float c0, float c1, float c2) {
  return sp(c0) + sp(c1) * p + sp(c2) * p * p;
}

}  // namespace

MatStatus SALGAAS2(double WVL, double X, double& N) {
  constexpr double HC = 1.2398520663751917;  // eV um

  const double p = X - 0.5;
  const double A = quadFit(p, 4.264374f, 4.402701f, 9.160232f);
  const double B1 = quadFit(p, 8.256268f, -0.58535f, -1.90185f);
  const double B2 = quadFit(p, 0.462866f, 0.012206f, 1.047697f);
  const double B11 = quadFit(p, 19.788258f, -3.706511f, 2.990894f);
  const double B21 = quadFit(p, 0.539077f, -0.172307f, 1.031416f);
  const double C = quadFit(p, 3.078636f, -1.598544f, -0.742071f);
  const double D = quadFit(p, 29.803617f, -22.124037f, -57.863106f);
  const double E1 = quadFit(p, 3.212414f, 0.804397f, 0.228317f);
  const double E2 = quadFit(p, 4.724383f, 0.024499f, 0.030653f);
  const double EC = quadFit(p, 3.160138f, 0.138046f, 1.066214f);
  const double EPSINF = quadFit(p, -0.494941f, -0.030802f, 0.486201f);
  const double EP = quadFit(p, 6.413109f, 0.571119f, -0.73561f);
  const double GAM = quadFit(p, 0.263476f, 0.090532f, -0.254099f);
  const double GAMMA2 = quadFit(p, 0.147517f, -0.068764f, 0.047345f);
  const double ALPHA = quadFit(p, 1.628226f, -1.682422f, -2.081273f);
  const double ALPHA2 = quadFit(p, 0.507707f, -0.070165f, -0.122169f);

  const double E0 = sp(1.425f) + sp(1.155f) * X + sp(0.37f) * X * X;
  const double EID = sp(1.734f) + sp(0.574f) * X + sp(0.055f) * X * X;
  const double D0 = sp(0.34f);
  const double D1 = sp(0.23f) - sp(0.03f) * X;

  const double E = HC / WVL;
  const double ESQ = E * E;
  const double EM2 = 1.0 / ESQ;

  // E0 and E0+D0.
  const Cx CHI0(E / E0, 0.0);
  const Cx CHIS(E / (E0 + D0), 0.0);
  const double EPS10 =
      A * EM2 * std::sqrt(E0) *
      std::real(2.0 - std::sqrt(1.0 + CHI0) - std::sqrt(1.0 - CHI0));
  const double EPS10S =
      A * EM2 * (std::sqrt(E0 + D0) / 2.0) *
      std::real(2.0 - std::sqrt(1.0 + CHIS) - std::sqrt(1.0 - CHIS));
  double EPS20 = A *
                 std::real((2.0 * std::sqrt(Cx(E - E0, 0.0)) +
                            std::sqrt(Cx(E - E0 - D0, 0.0))) /
                           ESQ) /
                 3.0;

  // E1 and E1+D1.
  const Cx ET(E, GAM);
  const Cx ETQ = ET / EP;
  const Cx Q = 1.0 / (1.0 - ETQ * ETQ);
  const Cx CHI1SQ = ET * ET / (E1 * E1);
  const Cx CHI1SSQ = ET * ET / ((E1 + D1) * (E1 + D1));
  const double F1 = std::min(1.0, std::exp(-ALPHA * (E - E1)));
  const double F1S = std::min(1.0, std::exp(-ALPHA * (E - E1 - D1)));
  const Cx G1 = F1 / CHI1SQ;
  const Cx G1S = F1S / CHI1SSQ;
  const double EPS11 = -B1 * std::real(G1 * std::log(Q * (1.0 - CHI1SQ))) -
                       B2 * std::real(G1S * std::log(Q * (1.0 - CHI1SSQ)));
  const Cx R = std::sqrt(E1 + D1 - ET);
  const double AA = std::max(0.0, std::real(G1 * (B1 - B11 * R))) * k98::PI;
  const double BB = std::max(0.0, std::real(G1S * (B2 - B21 * R))) * k98::PI;
  double EPS21 = std::max(0.0, AA + BB);

  // E2 oscillator.
  const double CHI2SQ = ESQ / (E2 * E2);
  const double GE2 = GAMMA2 / E2;
  const double den = (1.0 - CHI2SQ) * (1.0 - CHI2SQ) + GE2 * GE2 * ESQ;
  const double EPS12 = C * (1.0 - CHI2SQ) / den;
  double EPS22 = C * (E * GAMMA2 / E2) / den;

  // Indirect absorption, rolled off above EC; no threshold at EID itself.
  double EPS2ID = std::min(1.0, std::exp(-ALPHA2 * (E - EC))) * D *
                  (E - EID) * (E - EID) / ESQ;

  if (E < E0) {
    EPS20 = 0.0;
    EPS21 = 0.0;
    EPS22 = 0.0;
    EPS2ID = 0.0;
  }
  if (E < E1) EPS21 = 0.0;

  const double EPS1 = EPSINF + EPS10 + EPS10S + EPS11 + EPS12;
  const double EPS2 = EPS20 + EPS21 + EPS22 + EPS2ID;
  const double result = std::real(std::sqrt(Cx(EPS1, EPS2)));

  // Far outside 0 <= X <= 1 the broadening can vanish and a logarithm meet a
  // zero argument; a non-finite index is not stored.
  if (!std::isfinite(result)) return MatStatus::EpsiRange;
  N = result;
  return MatStatus::Ok;
}
