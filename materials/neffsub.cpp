// Material dispatcher NEFFSUB, the band-edge model with its per-system
// parameter fits, and the single-oscillator model of AlGaInP.
//
// Coefficients of the fits are single-precision constants widened to double
// (sp); the few exact doubles are written as plain literals. All arithmetic
// is double precision.
#include "materials/neffsub.h"

#include <cmath>

#include "common/taylor.h"

using mat::sp;

namespace {

// Band-edge model of the dielectric constant below the gap, from the
// photon energy E, the gap E0 and the split-off gap ES (eV):
//   n^2 = A0*(f(chi) + (E0/ES)^1.5/2 * f(chis)) + B0,   chi = E/E0, chis = E/ES,
//   f(u) = u^-2 * (2 - sqrt(1+u) - sqrt(1-u)).
// u^-2 is 1/(u*u); realPower takes it as pow(u, -2.0) instead (the
// AlGaInAs fit was made that way).
//
// The roots have real values only for -1 <= u < 1 and the index only for
// n^2 > 0. Outside that the status says which failed and N keeps its
// value. The 1+u < 0 side arises when a gap fit goes negative (AlInAsSb
// near X = 0); the test on n^2 is written so that a NaN (a negative E0/ES
// under the 1.5 power) fails it too.
template <class T>
MatStatus bandEdge(T E, T E0, T ES, T A0, T B0, bool realPower, T& N) {
  using std::pow;
  using std::sqrt;
  const T CHI = E / E0;
  const T CHIS = E / ES;
  if (1.0 - CHI <= 0.0 || 1.0 - CHIS <= 0.0 || 1.0 + CHI < 0.0 ||
      1.0 + CHIS < 0.0)
    return MatStatus::ChiRange;
  auto f = [realPower](T u) {
    const T inv2 = realPower ? pow(u, -2.0) : 1.0 / (u * u);
    return inv2 * (2.0 - sqrt(1.0 + u) - sqrt(1.0 - u));
  };
  const T EPSI = A0 * (f(CHI) + pow(E0 / ES, sp(1.5f)) / 2.0 * f(CHIS)) + B0;
  if (!(EPSI > 0.0)) return MatStatus::EpsiRange;
  N = sqrt(EPSI);
  return MatStatus::Ok;
}

// Bilinear interpolation between the four binaries of a quaternary:
// P00 at (x,y) = (0,0), P01 at (0,1), P10 at (1,0), P11 at (1,1).
template <class T>
T bilinear(T x, T y, float P00, float P01, float P10, float P11) {
  return (1.0 - x) * (1.0 - y) * sp(P00) + (1.0 - x) * y * sp(P01) +
         x * (1.0 - y) * sp(P10) + x * y * sp(P11);
}

// Photon energy in eV of a wavelength in micrometres (hc = 1.24 eV um).
template <class T>
T photonEnergy(T WVL) { return sp(1.24f) / WVL; }

}  // namespace

const char* matText(MatStatus s) {
  switch (s) {
    case MatStatus::Ok: return "";
    case MatStatus::ChiRange: return "CHI RANGE ERROR!";
    case MatStatus::EpsiRange: return "EPSI RANGE ERROR!";
    case MatStatus::NoSystem: return "Invalid Material System";
    case MatStatus::CompRange: return "COMPOSITION RANGE ERROR!";
  }
  return "";
}

int systemCode(double matsys) {
  const double v = 10.0 * matsys;
  return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int>(v) : -1;
}

const char* matRange(int MATSYS) {
  switch (MATSYS) {
    case 10: return "0 <= Y <= 1";
    case 20: return "X >= 0, Y >= 0, X + Y <= 1";
    case 30: case 40: case 50: case 60: return "0 <= X <= 1, 0 <= Y <= 1";
    case 0: case 1: case 2: case 70: case 80: case 90: case 91: case 100: return "0 <= X <= 1";
    default: return "";
  }
}

const char* matName(int MATSYS) {
  switch (MATSYS) {
    case 0: case 1: case 2: return "Al(X)Ga(1-X)As";
    case 10: return "InGaAsP";
    case 20: return "Al(X)Ga(Y)In(1-X-Y)As";
    case 30: return "Al(X)Ga(1-X)P(Y)Sb(1-Y)";
    case 40: return "Al(X)Ga(1-X)As(Y)Sb(1-Y)";
    case 50: return "Al(X)In(1-X)As(Y)Sb(1-Y)";
    case 60: return "Ga(X)In(1-X)P(Y)Sb(1-Y)";
    case 70: return "AlAs(X)Sb(1-X)";
    case 80: return "AlGaInP";
    case 90: case 91: return "In(1-X)Ga(X)As";
    case 100: return "Ga(X)In(1-X)P";
    default: return "";
  }
}

namespace model {

// AlGaAs with the gap and split-off gap fitted directly. Here hc is formed
// as Planck's constant (eV s) times the speed of light (um/s), each factor a
// single-precision constant and the product taken in double: 1.2420000877.
template <class T>
MatStatus SALGAAS1(T WVL, T X, T& N) {
  const T HC = sp(4.14E-15f) * sp(3.0E14f);
  const T E0 = sp(1.425f) + sp(1.155f) * X + sp(0.37f) * X * X;
  const T ES = sp(1.765f) + sp(1.115f) * X + sp(0.37f) * X * X;
  return bandEdge(HC / WVL, E0, ES, sp(6.3f) + sp(19.0f) * X,
                  sp(9.4f) - sp(10.2f) * X, false, N);
}

// AlGaAs with a gap that bends upward above X = 0.45.
template <class T>
MatStatus SALGAAS3(T WVL, T X, T& N) {
  T E0 = sp(1.424f) + sp(1.247f) * X;
  if (X > sp(0.45f)) E0 += sp(1.147f) * (X - sp(0.45f)) * (X - sp(0.45f));
  const T ES = E0 + (sp(0.34f) - sp(0.5f) * X);
  return bandEdge(photonEnergy(WVL), E0, ES, sp(6.64f) + sp(16.92f) * X,
                  sp(9.2f) - sp(9.22f) * X, false, N);
}

template <class T>
MatStatus SINGAASP(T WVL, T Y, T& N) {
  const T E0 = sp(1.35f) - sp(0.72f) * Y + sp(0.12f) * Y * Y;
  const T ES = sp(1.466f) - sp(0.557f) * Y + sp(0.129f) * Y * Y;
  return bandEdge(photonEnergy(WVL), E0, ES, sp(8.4f) - sp(3.4f) * Y,
                  sp(6.6f) + sp(3.4f) * Y, false, N);
}

// AlGaInAs: hc = 1.24 and the gap slope 1.548 are exact doubles, and the
// fit takes u^-2 as a real power.
template <class T>
MatStatus SALGAINAS(T WVL, T X, T Y, T& N) {
  const T Z = 1.0 - X - Y;  // indium share
  const T E0 = sp(0.75f) + 1.548 * X;
  const T ES = E0 + (sp(0.28f) * X + sp(0.34f) * Y + sp(0.38f) * Z);
  return bandEdge(1.24 / WVL, E0, ES, sp(25.3f) * X + sp(6.3f) * Y + sp(5.14f) * Z,
                  sp(-0.8f) * X + sp(9.4f) * Y + sp(10.15f) * Z, true, N);
}

template <class T>
MatStatus SALGAPSB(T WVL, T X, T Y, T& N) {
  const T E0 = sp(0.885f) + sp(2.33f) * X - sp(1.231f) * X * X;
  const T ES = E0 + bilinear(X, Y, 0.82f, 0.08f, 0.65f, 0.07f);
  return bandEdge(photonEnergy(WVL), E0, ES, bilinear(X, Y, 4.05f, 22.25f, 59.68f, 24.1f),
                  bilinear(X, Y, 12.66f, 0.9f, -9.53f, -2.0f), false, N);
}

template <class T>
MatStatus SALGAASSB(T WVL, T X, T Y, T& N) {
  const T E0 = sp(0.829f) + sp(1.822f) * X - sp(0.22f) * X * X;
  const T ES = E0 + bilinear(X, Y, 0.82f, 0.34f, 0.65f, 0.28f);
  return bandEdge(photonEnergy(WVL), E0, ES, bilinear(X, Y, 4.05f, 6.3f, 59.68f, 25.3f),
                  bilinear(X, Y, 12.66f, 9.4f, -9.53f, -0.8f), false, N);
}

template <class T>
MatStatus SALINASSB(T WVL, T X, T Y, T& N) {
  const T E0 = sp(-0.173f) + sp(4.014f) * X - sp(1.418f) * X * X;
  const T ES = E0 + bilinear(X, Y, 0.81f, 0.38f, 0.65f, 0.28f);
  return bandEdge(photonEnergy(WVL), E0, ES, bilinear(X, Y, 7.91f, 5.14f, 59.68f, 25.3f),
                  bilinear(X, Y, 13.07f, 10.15f, -9.53f, -0.8f), false, N);
}

template <class T>
MatStatus SGAINPSB(T WVL, T X, T Y, T& N) {
  const T E0 = sp(1.326f) - sp(0.018f) * X - sp(0.34f) * X * X;
  const T ES = E0 + bilinear(X, Y, 0.81f, 0.11f, 0.82f, 0.08f);
  return bandEdge(photonEnergy(WVL), E0, ES, bilinear(X, Y, 7.91f, 8.4f, 4.05f, 22.25f),
                  bilinear(X, Y, 13.07f, 6.6f, 12.66f, 0.9f), false, N);
}

template <class T>
MatStatus SALASSB(T WVL, T X, T& N) {
  const T E0 = sp(1.7f) + sp(0.53f) * X;
  const T ES = E0 + (sp(0.65f) * (1.0 - X) + sp(0.28f) * X);
  return bandEdge(photonEnergy(WVL), E0, ES, sp(59.68f) * (1.0 - X) + sp(25.3f) * X,
                  sp(-9.53f) * (1.0 - X) - sp(0.8f) * X, false, N);
}

// AlGaInP, single oscillator: n^2 = 1 + Em*Ed/(Em^2 - E^2) with the
// oscillator energy Em and dispersion energy Ed (eV). Past the resonance
// n^2 can fall to zero or below: EpsiRange and N unchanged.
template <class T>
MatStatus SALGAINP(T WVL, T X, T& N) {
  const T E = photonEnergy(WVL);
  const T EM = sp(3.39f) + sp(0.62f) * X;
  const T ED = sp(28.07f) + sp(1.72f) * X;
  const T EPSI = 1.0 + EM * ED / (EM * EM - E * E);
  if (!(EPSI > 0.0)) return MatStatus::EpsiRange;
  using std::sqrt;
  N = sqrt(EPSI);
  return MatStatus::Ok;
}

// InGaAs, the two gap fits share the other parameters.
template <class T>
MatStatus inGaAs(T WVL, T X, T E0, T& N) {
  const T ES = E0 + (sp(0.38f) * (1.0 - X) + sp(0.34f) * X);
  return bandEdge(photonEnergy(WVL), E0, ES, sp(5.14f) * (1.0 - X) + sp(6.3f) * X,
                  sp(10.15f) * (1.0 - X) + sp(9.4f) * X, false, N);
}

template <class T>
MatStatus SINGAAS1(T WVL, T X, T& N) {
  return inGaAs(WVL, X, sp(0.324f) + sp(0.7f) * X + sp(0.4f) * X * X, N);
}

template <class T>
MatStatus SINGAAS2(T WVL, T X, T& N) {
  return inGaAs(WVL, X, sp(0.36f) + sp(0.509f) * X + sp(0.555f) * X * X, N);
}

template <class T>
MatStatus SGAINP(T WVL, T X, T& N) {
  const T E0 = sp(1.35f) * (1.0 - X) + sp(2.74f) * X;
  const T ES = E0 + (sp(0.11f) * (1.0 - X) + sp(0.08f) * X);
  return bandEdge(photonEnergy(WVL), E0, ES, sp(8.4f) * (1.0 - X) + sp(22.25f) * X,
                  sp(6.6f) * (1.0 - X) + sp(0.9f) * X, false, N);
}

}  // namespace model

MatStatus SALGAAS1(double WVL, double X, double& N) { return model::SALGAAS1(WVL, X, N); }
MatStatus SALGAAS3(double WVL, double X, double& N) { return model::SALGAAS3(WVL, X, N); }
MatStatus SINGAASP(double WVL, double Y, double& N) { return model::SINGAASP(WVL, Y, N); }
MatStatus SALGAINAS(double WVL, double X, double Y, double& N) { return model::SALGAINAS(WVL, X, Y, N); }
MatStatus SALGAPSB(double WVL, double X, double Y, double& N) { return model::SALGAPSB(WVL, X, Y, N); }
MatStatus SALGAASSB(double WVL, double X, double Y, double& N) { return model::SALGAASSB(WVL, X, Y, N); }
MatStatus SALINASSB(double WVL, double X, double Y, double& N) { return model::SALINASSB(WVL, X, Y, N); }
MatStatus SGAINPSB(double WVL, double X, double Y, double& N) { return model::SGAINPSB(WVL, X, Y, N); }
MatStatus SALASSB(double WVL, double X, double& N) { return model::SALASSB(WVL, X, N); }
MatStatus SALGAINP(double WVL, double X, double& N) { return model::SALGAINP(WVL, X, N); }
MatStatus SINGAAS1(double WVL, double X, double& N) { return model::SINGAAS1(WVL, X, N); }
MatStatus SINGAAS2(double WVL, double X, double& N) { return model::SINGAAS2(WVL, X, N); }
MatStatus SGAINP(double WVL, double X, double& N) { return model::SGAINP(WVL, X, N); }

namespace {

// The models of the band-edge and oscillator kind, on any number type
// (double, or a Taylor series for their slopes). SALGAAS2 is not one.
template <class T>
MatStatus bandModel(int MATSYS, T X, T Y, T WVL, T& N) {
  switch (MATSYS) {
    case 0: return model::SALGAAS1(WVL, X, N);
    case 2: return model::SALGAAS3(WVL, X, N);
    case 10: return model::SINGAASP(WVL, Y, N);
    case 20: return model::SALGAINAS(WVL, X, Y, N);
    case 30: return model::SALGAPSB(WVL, X, Y, N);
    case 40: return model::SALGAASSB(WVL, X, Y, N);
    case 50: return model::SALINASSB(WVL, X, Y, N);
    case 60: return model::SGAINPSB(WVL, X, Y, N);
    case 70: return model::SALASSB(WVL, X, N);
    case 80: return model::SALGAINP(WVL, X, N);
    case 90: return model::SINGAAS1(WVL, X, N);
    case 91: return model::SINGAAS2(WVL, X, N);
    case 100: return model::SGAINP(WVL, X, N);
    default: return MatStatus::NoSystem;
  }
}

// A fraction outside its range is no alloy: the fits would extrapolate.
bool inRange(int MATSYS, double X, double Y) {
  auto fraction = [](double v) { return v >= 0.0 && v <= 1.0; };
  const bool usesX = MATSYS != 10, usesY = MATSYS >= 10 && MATSYS <= 60;
  return *matRange(MATSYS) == '\0' ||
         !((usesX && !fraction(X)) || (usesY && !fraction(Y)) || (MATSYS == 20 && X + Y > 1.0));
}

}  // namespace

MatStatus NEFFSUB(int MATSYS, double X, double Y, double WVL, double& N) {
  if (!inRange(MATSYS, X, Y)) return MatStatus::CompRange;
  if (MATSYS == 1) return SALGAAS2(WVL, X, N);
  return bandModel(MATSYS, X, Y, WVL, N);
}

MatSlopes materialSlopes(int MATSYS, double X, double Y, double WVL) {
  MatSlopes r;
  r.status = NEFFSUB(MATSYS, X, Y, WVL, r.n);
  if (r.status != MatStatus::Ok) return r;
  if (MATSYS == 1) {
    // The broadened model is a formula of complex roots and logarithms with
    // clipped terms: its slopes by central differences at h, h/2, h/4,
    // extrapolated twice (Richardson) to an error of order h**6.
    auto at = [&](double x, double w) {
      double n = r.n;
      (void)SALGAAS2(w, x, n);
      return n;
    };
    auto extrapolate = [](const double (&d)[3]) {
      const double r1 = (4.0 * d[1] - d[0]) / 3.0, r2 = (4.0 * d[2] - d[1]) / 3.0;
      return (16.0 * r2 - r1) / 15.0;
    };
    auto slope = [&](double h, auto f) {
      double d[3];
      for (int k = 0; k < 3; ++k, h /= 2.0) d[k] = (f(h) - f(-h)) / (2.0 * h);
      return extrapolate(d);
    };
    auto curvature = [&](double h, auto f) {
      double d[3];
      for (int k = 0; k < 3; ++k, h /= 2.0) d[k] = (f(h) - 2.0 * r.n + f(-h)) / (h * h);
      return extrapolate(d);
    };
    const auto inWvl = [&](double d) { return at(X, WVL + d); };
    r.dWVL = slope(1.0E-3 * WVL, inWvl);
    r.d2WVL = curvature(4.0E-3 * WVL, inWvl);
    r.dX = slope(1.0E-3, [&](double d) { return at(X + d, WVL); });
    return r;
  }
  // The other models on Taylor series: exact slopes.
  using T = Taylor<double>;
  T n;
  (void)bandModel<T>(MATSYS, T(X), T(Y), T::variable(WVL), n);
  r.dWVL = n.first();
  r.d2WVL = n.second();
  (void)bandModel<T>(MATSYS, T::variable(X), T(Y), T(WVL), n);
  r.dX = n.first();
  (void)bandModel<T>(MATSYS, T(X), T::variable(Y), T(WVL), n);
  r.dY = n.first();
  return r;
}
