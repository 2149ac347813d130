// everyMode, fieldOrder, leaksOf, physicalSheet (see everymode.h).
//
// The plane of the effective index N = sqrt(QZ) is cut into strips by the
// claddings' indices n1 = Re sqrt(QN(L1)), n3 = Re sqrt(QN(L2+1)). Above
// both lie the guided modes, decaying into both claddings (Im W >= 0 on
// both sides, W = sqrt(QN - QZ)); between them the modes that leak into the
// higher cladding (outgoing there, Re W >= 0); below both those that leak
// into both. On each strip the eigen-condition is analytic on that sheet:
// a cladding's branch cut runs from its branch point QN along the ray the
// branch vector sets (QN - t**2 for the decaying wave, QN + t**2 for the
// outgoing one), on which Re N falls, respectively rises, away from the
// cladding's index: away from every strip on whose sheet it lies. The
// branch point itself sits on a strip's edge, where the residual stays
// continuous (it goes as sqrt(N - n)), so the winding along the edge
// counts the zeros inside.
//
// The strips' other edges (the derivation in ARCHITECTURE.md):
// - Im QZ: with y'' + (QN - QZ) y = 0 (TE) multiplied by conj(y) and
//   integrated over the cross-section,
//     Im QZ * int|y|**2 = int Im QN |y|**2 + sum over leaky claddings of Re W |y|**2,
//   so on the physical sheet (Re W >= 0 where the mode leaks) a passive
//   stack has no mode with Im QZ < 0, and one with gain none below its
//   largest gain, min Im QN. The strips start just below those.
// - The loss bound: a leaky mode's loss 2 KO Im N is at most alphaMax.
// - Re QZ of a guided mode: the same identity's real part gives
//   Re QZ <= max Re QN, exactly for TE and TM of positive permittivities,
//   which the count covers. With a layer of negative permittivity in TM,
//   modes bound to a metal's faces reach beyond: at large N every layer's
//   wave number is N (quasi-static), a single face between a and b carries
//   QZ = PE(a) PE(b)/(PE(a) + PE(b)), and a film f of phase thickness TR
//   between a and b has exp(2 N TR) = r_a r_b, r = (PE(n) - PE(f))/(PE(n) + PE(f)).
//   The strip reaches twice the largest of these and of max Re QN.
#include "solver/everymode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/index.h"
#include "solver/matsys.h"
#include "solver/polish.h"
#include "solver/window.h"

namespace {

constexpr double kUmPerCm = 1.0E4;
constexpr Complex kUp{0.0, 1.0};    // branch vector of the decaying wave: Im W >= 0
constexpr Complex kOut{1.0, 0.0};   // of the outgoing wave: Re W >= 0
// Leaky strips reach down to this fraction of the lower cladding's index.
constexpr double kLowest = 0.01;
// Bound on how far the strip of metal-bound modes reaches, in units of
// the largest index (a face whose permittivities nearly cancel).
constexpr double kFarthest = 1.0E3;

Complex nOf(Complex QN) { return std::sqrt(QN.imag() == 0.0 ? Complex(QN.real(), 0.0) : QN); }

// The index a cladding's waves radiate with: Re sqrt(QN); 0 for a metal
// (Re QN <= 0), which carries no wave away, so that no mode leaks into it.
double radiating(Complex QN) { return QN.real() > 0.0 ? nOf(QN).real() : 0.0; }

// The upper edge of Re N for guided modes where the count does not hold
// (a layer of negative permittivity in TM): see the derivation above.
double boundReach(const Structure& S, const BdyconRecord& B) {
  const int L1 = B.L1, L3 = B.L2 + 1;
  double reach = 0.0, largest = 0.0;
  for (int L = L1; L <= L3; ++L) {
    const Complex q = S.QN[at(L)];
    reach = std::max(reach, std::sqrt(std::max(q.real(), 0.0)));
    largest = std::max(largest, std::abs(nOf(q)));
  }
  const Complex PM = S.PM;
  for (int L = L1; L < L3; ++L) {
    const Complex a = S.PE[at(L)], b = S.PE[at(L + 1)];
    if (a.real() * b.real() < 0.0 && a + b != Complex{})
      reach = std::max(reach, std::abs(nOf(PM * a * b / (a + b))));
  }
  for (int f = L1 + 1; f < L3; ++f) {
    const Complex e = S.PE[at(f)], a = S.PE[at(f - 1)], b = S.PE[at(f + 1)];
    const double tr = S.TR[at(f)].real();
    if (!(tr > 0.0) || a + e == Complex{} || b + e == Complex{}) continue;
    const double g = std::log(std::abs((a - e) / (a + e) * ((b - e) / (b + e)))) / (2.0 * tr);
    if (std::isfinite(g)) reach = std::max(reach, g);
  }
  return std::min(2.0 * reach, kFarthest * std::max(largest, 1.0));
}

// The lowest Im N a mode can have at Re N >= r0 (see above); with gain, no
// lower than a tenth of the largest Re N (a mode whose gain doubles its
// power within a few wavelengths).
double lowestImag(const Structure& S, const BdyconRecord& B, double r0, double r1) {
  double gain = 0.0;
  for (int L = B.L1; L <= B.L2 + 1; ++L) gain = std::min(gain, S.QN[at(L)].imag());
  return std::max(gain / (2.0 * r0) * 1.2, -0.1 * std::max(1.0, r1));
}

// Whether every admittance factor of the lossless counterpart is positive
// (TE, or TM without a layer of negative permittivity): where the count of
// guided modes holds.
bool positive(const Structure& S, const BdyconRecord& B) {
  if (S.KPOL < 2) return S.PM.real() * S.KF.real() > 0.0;
  for (int L = B.L1; L <= B.L2 + 1; ++L)
    if (!(S.PE[at(L)].real() * S.KF.real() > 0.0)) return false;
  return true;
}

// The modes in one strip r0 <= Re N <= r1, lowest <= Im N <= i1 on the
// sheet of `leaks`, into res; of those only the ones with Im N <= Re N / 4
// (a mode that loses less than a factor exp(pi/2) of its power per
// wavelength; beyond Im N = Re N a field does not even propagate, Re QZ < 0,
// and walking there meets zeros at the imaginary axis): where Re N < 2 i1,
// the strip is walked as boxes [a, 2a] of height a/2. Each box is walked
// from below `lowest`, by half its height or a tenth of its width, whichever
// is less: no mode lies there, and an edge far from the real axis keeps the
// modes of a lossless stack (real, or just above it) away from the edge.
// What roots lie there (backward waves of metal guides, on the sheet of the
// guided modes) are dropped. False when the modes could not be counted.
bool strip(const Structure& S, const BdyconRecord& B, const KasetsRecord& K, int leaks, double r0,
           double r1, double lowest, double i1, EveryModeResult& res) {
  if (!(r1 > r0) || !(i1 > lowest)) return true;
  const BdyconRecord sheet = physicalSheet(S, B, leaks);
  MatsysRecord M(S.LM);
  SYSMAT(S, sheet, M, Complex{}, S.KCC, 0);
  const std::vector<Complex> branch{nOf(S.QN[at(B.L1)]), nOf(S.QN[at(B.L2 + 1)])};
  struct Part {
    double r0, r1, i1;
  };
  std::vector<Part> parts;
  const double split = std::clamp(2.0 * i1, r0, r1);
  if (split < r1) parts.push_back({split, r1, i1});
  for (double x = split; x > r0;) {
    const double a = std::max(0.5 * x, r0);
    parts.push_back({a, x, std::min(i1, 0.5 * a)});
    x = a;
  }
  for (const Part& p : parts) {
    if (!(p.i1 > lowest)) continue;
    const double i0 = lowest - std::min(0.5 * (p.i1 - lowest), 0.1 * (p.r1 - p.r0));
    RegionZeros z = zerosOfRegion(S, sheet, K, p.r0, p.r1, i0, p.i1, M, branch);
    // A zero on the edge, at the loss bound: a little farther.
    if (!z.counted && leaks != kGuided) {
      RegionZeros again = zerosOfRegion(S, sheet, K, p.r0, p.r1, i0, p.i1 * 1.0137, M, branch);
      again.evaluations += z.evaluations;
      z = std::move(again);
    }
    res.evaluations += z.evaluations;
    res.notes.take(std::move(z.notes));
    if (!z.counted) {
      char near[96];
      std::snprintf(near, sizeof near, " near n_eff = (%.6g, %.6g)", z.near.real(),
                    z.near.imag());
      res.why = std::string("the modes could not be counted: ") + z.why + near;
      return false;
    }
    for (const OrderRoot& r : z.roots) {
      const Complex N = std::sqrt(r.QZ);
      if (r.KM >= 5 && N.imag() < lowest - 1.0E-9 * std::abs(N)) continue;
      KindedMode m{r.QZ, r.KM, r.IT, 0, leaks};
      if (m.KM >= 5) m.order = fieldOrder(S, sheet, r.QZ);
      res.modes.push_back(m);
    }
  }
  return true;
}

}  // namespace

int leaksOf(const Structure& S, const BdyconRecord& B, Complex QZ) {
  const double n = nOf(QZ).real();
  int leaks = kGuided;
  if (radiating(S.QN[at(B.L1)]) > n) leaks |= kLeaksTop;
  if (radiating(S.QN[at(B.L2 + 1)]) > n) leaks |= kLeaksBottom;
  return leaks;
}

BdyconRecord physicalSheet(const Structure&, const BdyconRecord& B, int leaks) {
  BdyconRecord b = B;
  b.VPB1 = (leaks & kLeaksTop) ? kOut : kUp;
  b.VPB2 = (leaks & kLeaksBottom) ? kOut : kUp;
  b.APB1 = (leaks & kLeaksTop) ? 0.0 : 0.5;
  b.APB2 = (leaks & kLeaksBottom) ? 0.0 : 0.5;
  return b;
}

int fieldOrder(const Structure& S, const BdyconRecord& B, Complex QZ) {
  MatsysRecord M(S.LM);
  SYSMAT(S, B, M, Complex{}, S.KCC, 0);
  SYSMAT(S, B, M, QZ, S.KCC, 4);
  // The field down the finite layers, sampled finely enough that the real
  // part cannot change sign twice between two samples: at least eight
  // samples per half wave of the layer's phase.
  std::vector<Complex> y{M.FY1};
  Complex fy = M.FY1, fz = M.FZ1;
  for (int L = B.L1 + 1; L <= B.L2; ++L) {
    const double tr = S.TR[at(L)].real();
    const int n = 8 + 8 * static_cast<int>(std::ceil(std::fabs(M.PH[at(L)].real()) / 3.14159));
    Complex c, cl2, cl3;
    LAYMAT(tr / n, M.WX[at(L)], S.KCC, S.YN[at(L)], c, cl2, cl3);
    for (int j = 0; j < n; ++j) {
      const Complex a = c * fy + cl3 * fz, b = cl2 * fy + c * fz;
      fy = a;
      fz = b;
      y.push_back(fy);
    }
  }
  std::size_t top = 0;
  for (std::size_t i = 1; i < y.size(); ++i)
    if (std::abs(y[i]) > std::abs(y[top])) top = i;
  const double largest = std::abs(y[top]);
  if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
  const Complex turn = std::conj(y[top]) / largest;
  // Sign changes of Re(y turn), values within rounding of 0 skipped.
  int zeros = 0, sign = 0;
  for (const Complex& v : y) {
    const double r = (v * turn).real();
    if (std::fabs(r) <= 1.0E-9 * largest) continue;
    const int s = r > 0.0 ? 1 : -1;
    if (sign != 0 && s != sign) ++zeros;
    sign = s;
  }
  return zeros;
}

EveryModeResult everyMode(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                          double alphaMax) {
  EveryModeResult res;
  if (B.KBC1 > 1 || B.KBC2 > 1 || B.L2 < B.L1) {
    res.why = "every mode needs two open claddings (KBC1, KBC2 <= 1)";
    return res;
  }
  KasetsRecord k = K;
  k.polish = 1;
  const double nTop = radiating(S.QN[at(B.L1)]), nBottom = radiating(S.QN[at(B.L2 + 1)]);
  const double hi = std::max(nTop, nBottom), lo = std::min(nTop, nBottom);

  // Guided modes: the count, where it holds; else the strip above both
  // claddings.
  const bool sturm = positive(S, B);
  if (sturm && B.L2 > B.L1) {
    AllModesResult a = allModes(S, B, k, 0, -1, nullptr, false);
    res.evaluations += a.evaluations;
    res.notes.take(std::move(a.notes));
    // Between metal claddings the count goes on below QZ = 0, to fields
    // that do not propagate.
    for (const OrderRoot& r : a.roots)
      if (r.QZ.real() > 0.0) res.modes.push_back({r.QZ, r.KM, r.IT, r.order, kGuided});
  } else if (!sturm) {
    // (A single face of media of positive permittivity guides nothing.)
    const double r0 = std::max(hi, 1.0E-2);
    const double r1 = std::max(boundReach(S, B), r0);
    // Up to the largest extinction of the layers, below the branch cut of a
    // metal cladding (from its index leftward, at Im N >= its Im n).
    double i1 = 0.0;
    for (int L = B.L1; L <= B.L2 + 1; ++L) i1 = std::max(i1, 1.2 * nOf(S.QN[at(L)]).imag());
    for (const int L : {B.L1, B.L2 + 1})
      if (S.QN[at(L)].real() <= 0.0) i1 = std::min(i1, 0.9 * nOf(S.QN[at(L)]).imag());
    i1 = std::clamp(i1, 1.0E-3 * r1, r1);
    if (!strip(S, B, k, kGuided, r0, r1, lowestImag(S, B, r0, r1), i1, res)) return res;
  }
  res.guided = static_cast<int>(res.modes.size());

  if (alphaMax > 0.0) {
    const double i1 = alphaMax / (2.0 * S.KS * kUmPerCm);
    const int higher = nTop >= nBottom ? kLeaksTop : kLeaksBottom;
    const std::size_t first = res.modes.size();
    if (hi > lo && !strip(S, B, k, higher, lo, hi, lowestImag(S, B, lo, hi), i1, res)) return res;
    const double r0 = kLowest * lo;
    if (lo > 0.0 && !strip(S, B, k, kLeaksBoth, r0, lo, lowestImag(S, B, r0, lo), i1, res))
      return res;
    res.leaky = static_cast<int>(res.modes.size() - first);
  }
  res.answered = true;
  return res;
}
