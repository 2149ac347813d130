// Material index models: the refractive index of a layer from its material
// system code, composition fractions and wavelength (micrometres).
//
// NEFFSUB dispatches on the code; each model routine takes the wavelength,
// the fraction(s) it uses and the result variable, and returns a status. A
// model that cannot give a real index (photon energy at or past a gap, a
// non-positive dielectric constant) returns ChiRange or EpsiRange and
// leaves the result as it was; nothing here writes to the console, the
// caller decides what a failure means.
#pragma once

namespace mat {

// Single-precision constant widened to double: the material fits carry
// their coefficients at that precision (6.3 is used as 6.300000190734863).
constexpr double sp(float v) { return static_cast<double>(v); }

}  // namespace mat

// What a model gives: an index, or why it could not give one.
enum class MatStatus {
  Ok,
  ChiRange,    // photon energy at or past a gap (or a negative gap fit)
  EpsiRange,   // dielectric constant not positive, or no finite index
  NoSystem,    // no model has this code
  CompRange,   // a composition fraction outside the system's range (matRange)
};

// The short text of a status, as the program used to write it:
// "CHI RANGE ERROR!", "EPSI RANGE ERROR!", "Invalid Material System";
// empty for Ok.
const char* matText(MatStatus s);

//   code  routine     system (X, Y)
//     0   SALGAAS1    Al(X)Ga(1-X)As, band edge, range checks
//     1   SALGAAS2    Al(X)Ga(1-X)As, broadened complex dielectric function
//     2   SALGAAS3    Al(X)Ga(1-X)As, band edge, piecewise gap
//    10   SINGAASP    InGaAsP, arsenic share Y
//    20   SALGAINAS   Al(X)Ga(Y)In(1-X-Y)As
//    30   SALGAPSB    Al(X)Ga(1-X)P(Y)Sb(1-Y)
//    40   SALGAASSB   Al(X)Ga(1-X)As(Y)Sb(1-Y)
//    50   SALINASSB   Al(X)In(1-X)As(Y)Sb(1-Y)
//    60   SGAINPSB    Ga(X)In(1-X)P(Y)Sb(1-Y)
//    70   SALASSB     AlAs(X)Sb(1-X)
//    80   SALGAINP    AlGaInP, aluminium share X, single oscillator
//    90   SINGAAS1    In(1-X)Ga(X)As
//    91   SINGAAS2    In(1-X)Ga(X)As, second gap fit
//   100   SGAINP      Ga(X)In(1-X)P
// Any other code returns NoSystem with N unchanged; a composition outside
// the system's range (matRange) returns CompRange.
[[nodiscard]] MatStatus NEFFSUB(int MATSYS, double X, double Y, double WVL, double& N);

// A model's index with its slopes: in the wavelength (1/um, 1/um**2) and
// in the composition fractions, for the derivatives of a mode (group index,
// dispersion, sensitivities). Exact for the band-edge and oscillator models
// (evaluated on Taylor series); SALGAAS2 by differences of its formula
// extrapolated to fourth order. status as NEFFSUB's; the slopes are 0 where
// it is not Ok, dY where the system has no Y.
struct MatSlopes {
  MatStatus status = MatStatus::Ok;
  double n = 0.0;
  double dWVL = 0.0, d2WVL = 0.0;
  double dX = 0.0, dY = 0.0;
};
MatSlopes materialSlopes(int MATSYS, double X, double Y, double WVL);

// The model code of a MATSYS value as a deck writes it: ten times the
// value, truncated; -1 for a value no int holds (no model has it).
int systemCode(double matsys);

// The system of a code as in the table above ("Al(X)Ga(1-X)As"); empty for
// a code no model has.
const char* matName(int MATSYS);
// The compositions the system of code MATSYS takes ("0 <= X <= 1"); empty
// for a code no model has. Others give CompRange.
const char* matRange(int MATSYS);

[[nodiscard]] MatStatus SALGAAS1(double WVL, double X, double& N);
[[nodiscard]] MatStatus SALGAAS2(double WVL, double X, double& N);
[[nodiscard]] MatStatus SALGAAS3(double WVL, double X, double& N);
[[nodiscard]] MatStatus SINGAASP(double WVL, double Y, double& N);
[[nodiscard]] MatStatus SALGAINAS(double WVL, double X, double Y, double& N);
[[nodiscard]] MatStatus SALGAPSB(double WVL, double X, double Y, double& N);
[[nodiscard]] MatStatus SALGAASSB(double WVL, double X, double Y, double& N);
[[nodiscard]] MatStatus SALINASSB(double WVL, double X, double Y, double& N);
[[nodiscard]] MatStatus SGAINPSB(double WVL, double X, double Y, double& N);
[[nodiscard]] MatStatus SALASSB(double WVL, double X, double& N);
[[nodiscard]] MatStatus SALGAINP(double WVL, double X, double& N);
[[nodiscard]] MatStatus SINGAAS1(double WVL, double X, double& N);
[[nodiscard]] MatStatus SINGAAS2(double WVL, double X, double& N);
[[nodiscard]] MatStatus SGAINP(double WVL, double X, double& N);
