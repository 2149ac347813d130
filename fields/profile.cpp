// The exact profile of a mode (see profile.h).
#include "fields/profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "solver/matsys.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Gauss-Legendre nodes and weights of 16 points on [-1, 1], the positive
// half (the rule is symmetric).
constexpr std::array<double, 8> kNode{
    0.0950125098376374401853193, 0.2816035507792589132304605, 0.4580167776572273863424194,
    0.6178762444026437484466718, 0.7554044083550030338951012, 0.8656312023878317438804679,
    0.9445750230732325760779884, 0.9894009349916499325961542};
constexpr std::array<double, 8> kWeight{
    0.1894506104550684962853967, 0.1826034150449235888667637, 0.1691565193950025381893121,
    0.1495959888165767320815017, 0.1246289712555338720524763, 0.0951585116824927848099251,
    0.0622535239386478928628438, 0.0271524594117540948517806};
// Largest |q| h of a panel: the rule's error stays far below rounding.
constexpr double kPanel = 4.0;
// Interface vectors are rescaled when they leave [1e-100, 1e100].
constexpr double kRescale = 1.0E100;

// FY at the distance s (um) below an interface with vector (fy, fz), in a
// layer of wave number wx and admittance factor yn.
Complex carry(double KO, Complex KC, Complex wx, Complex yn, Complex fy, Complex fz, double s) {
  Complex C, CL2, CL3;
  LAYMAT(KO * s, wx, KC, yn, C, CL2, CL3);
  return C * fy + CL3 * fz;
}

// The integral of |FY|**2 over a finite layer of thickness d.
double layerPower(double KO, Complex KC, Complex wx, Complex yn, Complex fy, Complex fz,
                  double d) {
  if (!(d > 0.0)) return 0.0;
  const double q = KO * std::abs(KC * wx);
  const int panels = std::max(1, static_cast<int>(std::ceil(q * d / kPanel)));
  const double h = d / panels;
  double sum = 0.0;
  for (int p = 0; p < panels; ++p) {
    const double mid = (p + 0.5) * h, half = 0.5 * h;
    double part = 0.0;
    for (std::size_t i = 0; i < kNode.size(); ++i) {
      const double off = half * kNode[i];
      part += kWeight[i] * (std::norm(carry(KO, KC, wx, yn, fy, fz, mid - off)) +
                            std::norm(carry(KO, KC, wx, yn, fy, fz, mid + off)));
    }
    sum += part * half;
  }
  return sum;
}

// The integral of |FY|**2 over a semi-infinite cladding whose field at the
// interface is fy and that varies as exp(i q s) with the distance s from
// it: infinite unless the field decays.
double claddingPower(double KO, Complex KC, Complex w, Complex fy) {
  const double kappa = (KO * KC * w).imag();
  if (!(kappa > 0.0)) return std::numeric_limits<double>::infinity();
  return std::norm(fy) / (2.0 * kappa);
}

}  // namespace

ModeProfile modeProfile(const Structure& S, const BdyconRecord& B, Complex QZ) {
  ModeProfile P;
  P.QZ = QZ;
  P.L1 = B.L1;
  P.L2 = B.L2;
  P.KO = S.KS;
  P.KC = S.KCC;
  MatsysRecord M(S.LM);
  SYSMAT(S, B, M, Complex{}, S.KCC, 0);
  SYSMAT(S, B, M, QZ, S.KCC, 4);
  P.WX = M.WX;
  const std::size_t n = at(S.LM) + 1;
  P.FY.assign(n, Complex{});
  P.FZ.assign(n, Complex{});
  P.LOGS.assign(n, 0.0);
  P.POWER.assign(n, 0.0);

  // Interface vectors down the stack, rescaled as they grow or shrink.
  P.FY[at(P.L1)] = M.FY1;
  P.FZ[at(P.L1)] = M.FZ1;
  for (int L = P.L1 + 1; L <= P.L2; ++L) {
    const Complex fy = P.FY[at(L - 1)], fz = P.FZ[at(L - 1)];
    Complex C, CL2, CL3;
    LAYMAT(S.TR[at(L)].real(), P.WX[at(L)], S.KCC, S.YN[at(L)], C, CL2, CL3);
    Complex y = C * fy + CL3 * fz, z = CL2 * fy + C * fz;
    double logs = P.LOGS[at(L - 1)];
    const double m = std::max(std::abs(y), std::abs(z));
    if (m > kRescale || (m > 0.0 && m < 1.0 / kRescale)) {
      y /= m;
      z /= m;
      logs += std::log(m);
    }
    P.FY[at(L)] = y;
    P.FZ[at(L)] = z;
    P.LOGS[at(L)] = logs;
  }

  // Powers of every layer, at the common scale of the largest interface.
  P.LOGTOP = *std::max_element(P.LOGS.begin() + P.L1, P.LOGS.begin() + P.L2 + 1);
  const auto scale = [&P](int interface) {
    return std::exp(2.0 * (P.LOGS[at(interface)] - P.LOGTOP));
  };
  const int L3 = P.L2 + 1;
  P.POWER[at(P.L1)] = claddingPower(P.KO, P.KC, P.WX[at(P.L1)], P.FY[at(P.L1)]) * scale(P.L1);
  for (int L = P.L1 + 1; L <= P.L2; ++L)
    P.POWER[at(L)] = layerPower(P.KO, P.KC, P.WX[at(L)], S.YN[at(L)], P.FY[at(L - 1)],
                                P.FZ[at(L - 1)], S.TL[at(L)]) *
                     scale(L - 1);
  P.POWER[at(L3)] = claddingPower(P.KO, P.KC, P.WX[at(L3)], P.FY[at(P.L2)]) * scale(P.L2);
  for (int L = P.L1; L <= L3; ++L) P.TOTAL += P.POWER[at(L)];
  return P;
}

std::vector<double> confinement(const ModeProfile& P) {
  std::vector<double> g(P.POWER.size(), std::numeric_limits<double>::quiet_NaN());
  if (!(P.TOTAL > 0.0) || !std::isfinite(P.TOTAL)) return g;
  for (int L = P.L1; L <= P.L2 + 1; ++L) g[at(L)] = P.POWER[at(L)] / P.TOTAL;
  return g;
}

std::vector<Complex> profileAt(const Structure& S, const ModeProfile& P,
                               const std::vector<double>& x) {
  const bool unit = P.TOTAL > 0.0 && std::isfinite(P.TOTAL);
  const double norm = unit ? 1.0 / std::sqrt(P.TOTAL) : 1.0;
  const double logTop = unit ? P.LOGTOP : 0.0;
  std::vector<Complex> out(x.size());
  const int L3 = P.L2 + 1;
  // The interfaces XL(L1..L2) in order: the layer of a position by bisection.
  const auto first = S.XL.begin() + P.L1, last = S.XL.begin() + P.L2 + 1;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double X = x[i];
    if (std::isnan(X)) {
      out[i] = Complex(X, X);
      continue;
    }
    int L;      // the interface the field is carried from
    int layer;  // the layer X lies in
    if (X < S.XL[at(P.L1)]) {
      L = P.L1;
      layer = P.L1;
    } else {
      // The last interface at or above X.
      L = P.L1 + static_cast<int>(std::upper_bound(first, last, X) - first) - 1;
      layer = L == P.L2 ? L3 : L + 1;
    }
    // In a cladding the field is its single decaying wave, exp(i q |s|).
    const double s = X - S.XL[at(L)];
    const Complex f =
        layer == P.L1 || layer == L3
            ? P.FY[at(L)] * std::exp(Complex(0.0, 1.0) * P.KO * P.KC * P.WX[at(layer)] * std::abs(s))
            : carry(P.KO, P.KC, P.WX[at(layer)], S.YN[at(layer)], P.FY[at(L)], P.FZ[at(L)], s);
    out[i] = f * (norm * std::exp(P.LOGS[at(L)] - logTop));
  }
  return out;
}
