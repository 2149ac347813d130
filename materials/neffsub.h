// Material index models: the refractive index of a layer from its material
// system code, composition fractions and wavelength (micrometres).
//
// NEFFSUB dispatches on the code; each model routine takes the wavelength,
// the fraction(s) it uses and the result variable. A model that cannot give
// a real index (photon energy at or past a gap, a non-positive dielectric
// constant) writes "CHI RANGE ERROR!" or "EPSI RANGE ERROR!" on the console
// and leaves the result as it was, so the layer keeps its previous index.
#pragma once

namespace mat {

// Single-precision constant widened to double: the material fits carry
// their coefficients at that precision (6.3 is used as 6.300000190734863).
constexpr double sp(float v) { return static_cast<double>(v); }

}  // namespace mat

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
// Any other code writes ">> Invalid Material System..." and uses code 0.
void NEFFSUB(int MATSYS, double X, double Y, double WVL, double& N);

void SALGAAS1(double WVL, double X, double& N);
void SALGAAS2(double WVL, double X, double& N);
void SALGAAS3(double WVL, double X, double& N);
void SINGAASP(double WVL, double Y, double& N);
void SALGAINAS(double WVL, double X, double Y, double& N);
void SALGAPSB(double WVL, double X, double Y, double& N);
void SALGAASSB(double WVL, double X, double Y, double& N);
void SALINASSB(double WVL, double X, double Y, double& N);
void SGAINPSB(double WVL, double X, double Y, double& N);
void SALASSB(double WVL, double X, double& N);
void SALGAINP(double WVL, double X, double& N);
void SINGAAS1(double WVL, double X, double& N);
void SINGAAS2(double WVL, double X, double& N);
void SGAINP(double WVL, double X, double& N);
