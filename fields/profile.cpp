// The exact profile of a mode (see profile.h).
#include "fields/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/index.h"
#include "solver/matsys.h"

namespace {

// Interface vectors are rescaled when they leave [1e-100, 1e100].
constexpr double kRescale = 1.0E100;

// FY at the distance s (um) below an interface with vector (fy, fz), in a
// layer of wave number wx and admittance factor yn.
Complex carry(double KO, Complex KC, Complex wx, Complex yn, Complex fy, Complex fz, double s) {
  Complex C, CL2, CL3;
  LAYMAT(KO * s, wx, KC, yn, C, CL2, CL3);
  return C * fy + CL3 * fz;
}

// sinh(y)/y, sin(x)/x and expm1(z)/z, each 1 at 0.
double shc(double y) { return y == 0.0 ? 1.0 : std::sinh(y) / y; }
double snc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }
double em1(double z) { return z == 0.0 ? 1.0 : std::expm1(z) / z; }

// sin(z)/z and expm1(z)/z of a complex argument, 1 at 0; the second only
// where |z| > 2, far from the cancellation at 0.
Complex csnc(Complex z) { return z == Complex{} ? Complex{1.0} : std::sin(z) / z; }
Complex cem1(Complex z) { return (std::exp(z) - 1.0) / z; }

}  // namespace

// The integrals over a finite stretch of thickness d, in closed form. With
// q = KO KC WX = alpha + i beta, x = 2 alpha d, y = 2 beta d,
//   FY(s) = a cos(q s) + c sin(q s)/q,  a = FY0,  c = i FZ0 KO KC / YN.
// A thin stretch (|q| d <= 1) integrates the three products of that form:
//   |cos|**2:          d (shc(y) + snc(x)) / 2
//   |sin/q|**2:        2 d**3 (shc(y) - snc(x)) / (x**2 + y**2)
//   cos conj(sin/q):   d**2 ((x/2) snc(x/2)**2 - i (y/2) shc(y/2)**2) / (x - i y),
// the second by its series sum over k >= 1 of h(k-1)/(2k+1)!, h the
// complete symmetric sums of y**2 and -x**2, free of the cancellation of
// shc - snc; and, for FY**2, with u = 2 q d,
//   cos**2:            d (1 + snc(u)) / 2
//   cos sin/q:         d**2 snc(u/2)**2 / 2
//   (sin/q)**2:        2 d**3 (u - sin u)/u**3 = 2 d**3 sum over k >= 0 of (-u**2)**k/(2k+3)!.
// A thick one writes FY = A exp(i q s) + B exp(-i q s),
// A, B = (a -+ i c/q)/2, whose products integrate to
//   |.|**2:  d expm1(-y)/(-y),  d expm1(y)/y,  d (snc(x) + i (1 - cos x)/x) for A conj(B),
//   (.)**2:  d expm1(i u)/(i u), d expm1(-i u)/(-i u), d for A B,
// terms that cannot cancel however much the layer damps or grows.
FieldIntegral layerIntegral(double KO, Complex KC, Complex wx, Complex yn, Complex fy, Complex fz,
                            double d) {
  if (!(d > 0.0)) return {};
  constexpr Complex kI{0.0, 1.0};
  const Complex q = KO * KC * wx;
  const double x = 2.0 * q.real() * d, y = 2.0 * q.imag() * d;
  const Complex a = fy, c = kI * fz * KO * KC / yn;
  const Complex u = 2.0 * q * d;
  if (std::abs(q) * d > 1.0) {
    const Complex A = 0.5 * (a - kI * c / q), B = 0.5 * (a + kI * c / q);
    const Complex osc(snc(x), x == 0.0 ? 0.0 : 2.0 * std::pow(std::sin(0.5 * x), 2) / x);
    return {d * (std::norm(A) * em1(-y) + std::norm(B) * em1(y) +
                 2.0 * (A * std::conj(B) * osc).real()),
            d * (A * A * cem1(kI * u) + B * B * cem1(-kI * u) + 2.0 * A * B)};
  }
  const double cc = 0.5 * d * (shc(y) + snc(x));
  // (shc(y) - snc(x)) / (x**2 + y**2) by its series: |x|, |y| <= 2 here,
  // and 14 terms reach rounding.
  const double Y = y * y, X = -x * x;
  double h = 1.0, Xk = 1.0, fact = 6.0, sum = 0.0;  // h(0), X**0, 3!
  for (int k = 1; k <= 14; ++k) {
    sum += h / fact;
    Xk *= X;
    h = Y * h + Xk;
    fact *= (2.0 * k + 2.0) * (2.0 * k + 3.0);
  }
  const double ss = 2.0 * d * d * d * sum;
  Complex cs = 0.5 * d * d;
  if (x != 0.0 || y != 0.0) {
    const double sx = snc(0.5 * x), sy = shc(0.5 * y);
    cs += d * d * Complex(0.5 * x * (sx * sx - 1.0), -0.5 * y * (sy * sy - 1.0)) / Complex(x, -y);
  }
  // (u - sin u)/u**3 by its series, |u| <= 2.
  const Complex U = -u * u;
  Complex term = 1.0 / 6.0, g = 0.0;
  for (int k = 0; k <= 14; ++k) {
    g += term;
    term *= U / ((2.0 * k + 4.0) * (2.0 * k + 5.0));
  }
  const Complex half = csnc(0.5 * u);
  const Complex square = a * a * (0.5 * d * (1.0 + csnc(u))) + 2.0 * a * c * (0.5 * d * d * half * half) +
                         c * c * (2.0 * d * d * d * g);
  return {std::norm(a) * cc + std::norm(c) * ss + 2.0 * (a * std::conj(c) * cs).real(), square};
}

FieldIntegral claddingIntegral(double KO, Complex KC, Complex w, Complex fy) {
  const Complex q = KO * KC * w;
  if (!(q.imag() > 0.0))
    return {std::numeric_limits<double>::infinity(),
            Complex(std::numeric_limits<double>::quiet_NaN(), 0.0)};
  return {std::norm(fy) / (2.0 * q.imag()), Complex(0.0, 1.0) * fy * fy / (2.0 * q)};
}

double fluxWeight(Complex QZ, Complex YNL, Complex YNref) {
  if (YNL == YNref) return 1.0;
  const Complex neff = std::sqrt(QZ);
  const double ref = (neff * YNref).real();
  return ref != 0.0 ? (neff * YNL).real() / ref : (neff * YNL).real();
}

Complex squareWeight(Complex YNL, Complex YNref) {
  return YNL == YNref ? Complex{1.0} : YNL / YNref;
}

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
  P.PHR = M.PHR;
  P.PHI = M.PHI;
  const std::size_t n = at(S.LM) + 1;
  P.FY.assign(n, Complex{});
  P.FZ.assign(n, Complex{});
  P.logScale.assign(n, 0.0);
  P.power.assign(n, 0.0);

  // Interface vectors down the stack, rescaled as they grow or shrink.
  P.FY[at(P.L1)] = M.FY1;
  P.FZ[at(P.L1)] = M.FZ1;
  for (int L = P.L1 + 1; L <= P.L2; ++L) {
    const Complex fy = P.FY[at(L - 1)], fz = P.FZ[at(L - 1)];
    Complex C, CL2, CL3;
    LAYMAT(S.TR[at(L)].real(), P.WX[at(L)], S.KCC, S.YN[at(L)], C, CL2, CL3);
    Complex y = C * fy + CL3 * fz, z = CL2 * fy + C * fz;
    double logs = P.logScale[at(L - 1)];
    const double m = std::max(std::abs(y), std::abs(z));
    if (m > kRescale || (m > 0.0 && m < 1.0 / kRescale)) {
      y /= m;
      z /= m;
      logs += std::log(m);
    }
    P.FY[at(L)] = y;
    P.FZ[at(L)] = z;
    P.logScale[at(L)] = logs;
  }

  // Powers of every layer, at the common scale of the largest interface.
  P.logTop = *std::max_element(P.logScale.begin() + P.L1, P.logScale.begin() + P.L2 + 1);
  const auto scale = [&P](int interface) {
    return std::exp(2.0 * (P.logScale[at(interface)] - P.logTop));
  };
  const int L3 = P.L2 + 1;
  P.power[at(P.L1)] =
      claddingIntegral(P.KO, P.KC, P.WX[at(P.L1)], P.FY[at(P.L1)]).power * scale(P.L1);
  for (int L = P.L1 + 1; L <= P.L2; ++L)
    P.power[at(L)] = layerIntegral(P.KO, P.KC, P.WX[at(L)], S.YN[at(L)], P.FY[at(L - 1)],
                                   P.FZ[at(L - 1)], S.TL[at(L)])
                         .power *
                     scale(L - 1);
  P.power[at(L3)] =
      claddingIntegral(P.KO, P.KC, P.WX[at(L3)], P.FY[at(P.L2)]).power * scale(P.L2);
  P.flux.assign(n, 0.0);
  for (int L = P.L1; L <= L3; ++L) {
    P.total += P.power[at(L)];
    P.flux[at(L)] = P.power[at(L)] * fluxWeight(QZ, S.YN[at(L)], S.YN[at(P.L1)]);
    P.totalFlux += P.flux[at(L)];
  }
  return P;
}

std::vector<double> confinement(const ModeProfile& P) {
  std::vector<double> g(P.power.size(), std::numeric_limits<double>::quiet_NaN());
  if (!(P.total > 0.0) || !std::isfinite(P.total) || P.totalFlux == 0.0) return g;
  for (int L = P.L1; L <= P.L2 + 1; ++L) g[at(L)] = P.flux[at(L)] / P.totalFlux;
  return g;
}

std::vector<Complex> profileAt(const Structure& S, const ModeProfile& P,
                               const std::vector<double>& x) {
  const bool unit = P.total > 0.0 && std::isfinite(P.total);
  const double norm = unit ? 1.0 / std::sqrt(P.total) : 1.0;
  const double logTop = unit ? P.logTop : 0.0;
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
    out[i] = f * (norm * std::exp(P.logScale[at(L)] - logTop));
  }
  return out;
}
