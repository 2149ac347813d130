// modeCount and allModes (see allmodes.h).
//
// In the lossless counterpart every layer L has a real QN(L) and a real
// admittance factor p(L) = YN(L), and the transverse field y obeys, in the
// normalised length u = KO*KC*x,
//   (p y')' + p (QN - QZ) y = 0,   y and p y' continuous at the interfaces,
// a Sturm-Liouville problem in the eigenvalue QZ when every p is positive.
// The solution that decays into the upper cladding has, for a trial QZ = Q
// below the largest QN, exactly as many zeros on the whole line as the
// structure has guided modes above Q (the oscillation theorem). Inside a
// layer with QN > Q it turns by the Pruefer angle kappa*d, kappa =
// sqrt(QN - Q); a layer with QN < Q holds at most one zero; in the lower
// cladding the field has a zero when it overshoots the decaying condition
// p y' = -p gamma y. Counting is exact, so bisection on the count can
// neither miss a mode nor take one twice, however close two modes lie.
//
// The count isolates every mode wanted in an interval of its own (one
// bisection tree shared by all of them); inside it the mode is the one
// zero of the Wronskian of the field decaying from the top and the field
// decaying from the bottom, both carried to the interface where the mode
// lives, which Brent's method finds to two roundings of Q. Matching there,
// rather than at the far cladding, keeps the function smooth: a field
// shot from one side only meets the other cladding as a step function of
// Q once thick evanescent layers lie between.
#include "solver/allmodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "common/fmt.h"
#include "common/index.h"
#include "deck/caserec.h"
#include "solver/czerom.h"
#include "solver/eigeqf.h"
#include "solver/matsys.h"
#include "solver/polish.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Continuation in the loss: first step, and the smallest step before a
// mode is given up as not converged.
constexpr double kFirstStep = 0.25;
constexpr double kLeastStep = 1.0 / 1024.0;

// Products formed as (ac - bd, ad + bc), as PUTSIN forms the structure.
Complex mul(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The lossless counterpart of the structure between the bounding layers
// L1 and L2+1: real QN and p per layer, and the normalised thickness
// TR*KC of the finite layers.
struct Lossless {
  int L1 = 1, L2 = 1;
  std::vector<double> QN, P, D;
  bool sturm = true;  // every p positive: the count is exact
};

Lossless lossless(const Structure& S, const BdyconRecord& b) {
  Lossless s;
  s.L1 = b.L1;
  s.L2 = b.L2;
  const std::size_t n = static_cast<std::size_t>(std::max(S.LM, s.L2 + 1)) + 1;
  s.QN.assign(n, 0.0);
  s.P.assign(n, 0.0);
  s.D.assign(n, 0.0);
  const double PMR = S.PM.real(), KFR = S.KF.real(), KCR = S.KCC.real();
  for (int L = s.L1; L <= s.L2 + 1; ++L) {
    const double pe = S.PE[at(L)].real();
    s.QN[at(L)] = pe * PMR;
    s.P[at(L)] = 1.0 / ((S.KPOL < 2 ? PMR : pe) * KFR);
    s.D[at(L)] = double(S.TR[at(L)].real()) * KCR;
    if (!(s.P[at(L)] > 0.0) || !std::isfinite(s.P[at(L)])) s.sturm = false;
  }
  return s;
}
// Carries (y, s) = (y, p y'/(p g)) across an evanescent layer of g d:
// y1 = y cosh(gd) + s sinh(gd), s1 = y sinh(gd) + s cosh(gd), where from
// gd = 20 on the common factor exp(gd)/2 is taken out; returns the log of
// the factor taken out (0 below).
double acrossEvanescent(double y, double s, double gd, double& y1, double& s1) {
  if (gd < 20.0) {
    const double ch = std::cosh(gd), sh = std::sinh(gd);
    y1 = y * ch + s * sh;
    s1 = y * sh + s * ch;
    return 0.0;
  }
  const double e = std::exp(-2.0 * gd);
  y1 = (y + s) + e * (y - s);
  s1 = (y + s) - e * (y - s);
  return gd - std::numbers::ln2;
}

// The count of guided modes above Q and the continuous phase (see
// allmodes.h), for the lossless stack s.
int count(const Lossless& s, double Q, double* cont) {
  const int L1 = s.L1, L3 = s.L2 + 1;
  const double gTop = std::sqrt(std::max(Q - s.QN[at(L1)], 0.0));
  double y = 1.0, w = s.P[at(L1)] * gTop;  // p y' of exp(gamma u), u < 0
  long long Z = 0;
  for (int L = L1 + 1; L < L3; ++L) {
    const double a = s.QN[at(L)] - Q, p = s.P[at(L)], d = s.D[at(L)];
    if (a > 0.0) {
      // y = r sin(theta), p y'/(p kappa) = r cos(theta); theta advances by
      // kappa*d and every multiple of pi passed is a zero.
      const double k = std::sqrt(a);
      const double t0 = std::atan2(y, w / (p * k)), t1 = t0 + k * d;
      Z += static_cast<long long>(std::floor(t1 / kPi) - std::floor(t0 / kPi));
      y = std::sin(t1);
      w = p * k * std::cos(t1);
    } else if (a < 0.0) {
      // y = y0 cosh(g u) + s0 sinh(g u), s0 = p y'/(p g): at most one zero.
      const double g = std::sqrt(-a);
      double y1, s1;
      acrossEvanescent(y, w / (p * g), g * d, y1, s1);  // signs are what count
      if (y != 0.0 && (y1 == 0.0 || (y1 > 0.0) != (y > 0.0))) ++Z;
      y = y1;
      w = p * g * s1;
    } else {
      const double y1 = y + w / p * d;
      if (y != 0.0 && (y1 == 0.0 || (y1 > 0.0) != (y > 0.0))) ++Z;
      y = y1;
    }
    const double m = std::max(std::fabs(y), std::fabs(w));
    if (m > 0.0 && std::isfinite(m)) {
      y /= m;
      w /= m;
    }
  }
  // Lower cladding: y = yL cosh(g t) + s sinh(g t) has a zero at t > 0 when
  // s and yL have opposite signs and |s| > |yL|, i.e. when the angle of
  // (y, s), taken modulo pi, lies beyond 3/4 pi (3/4 pi is s = -y: the mode).
  const double gBot = std::sqrt(std::max(Q - s.QN[at(L3)], 0.0));
  const double sb = w / (s.P[at(L3)] * gBot);
  double phi = std::atan2(y, sb);
  if (phi < 0.0) phi += kPi;
  if (phi >= kPi) phi -= kPi;
  if (cont) *cont = kPi * static_cast<double>(Z) + phi;
  return static_cast<int>(std::min<long long>(Z + (phi > 0.75 * kPi ? 1 : 0), 1000000));
}

// The field of the lossless stack at Q that decays into one cladding,
// carried from that cladding to the interface `to`: from the top
// (down = true, interfaces L1..to) or from the bottom (interfaces
// L2..to, the coordinate reversed). (y, w) is the field and p y' at the
// interface, rescaled as it goes (only its direction counts). GROWN, when
// given, receives at every interface passed the log of the field's growth
// from the cladding.
void shoot(const Lossless& s, double Q, bool down, int to, double& y, double& w,
           std::vector<double>* grown = nullptr) {
  const int L3 = s.L2 + 1;
  const int start = down ? s.L1 : L3;
  const double g0 = std::sqrt(std::max(Q - s.QN[at(start)], 0.0));
  y = 1.0;
  w = s.P[at(start)] * g0;  // p y' of exp(gamma u) toward the stack
  double logs = 0.0;
  const int first = down ? s.L1 + 1 : s.L2, last = down ? to : to + 1, step = down ? 1 : -1;
  for (int L = first; down ? L <= last : L >= last; L += step) {
    const double a = s.QN[at(L)] - Q, p = s.P[at(L)], d = s.D[at(L)];
    if (a > 0.0) {
      const double k = std::sqrt(a), c = std::cos(k * d), sn = std::sin(k * d);
      const double y1 = y * c + w / (p * k) * sn;
      w = -p * k * y * sn + w * c;
      y = y1;
    } else if (a < 0.0) {
      const double g = std::sqrt(-a);
      double y1, s1;
      logs += acrossEvanescent(y, w / (p * g), g * d, y1, s1);
      y = y1;
      w = p * g * s1;
    } else {
      y += w / p * d;
    }
    const double m = std::max(std::fabs(y), std::fabs(w));
    if (m > 0.0 && std::isfinite(m)) {
      y /= m;
      w /= m;
      if (grown) logs += std::log(m);
    }
    if (grown) (*grown)[at(down ? L : L - 1)] = logs;
  }
}

// The Wronskian of the two decaying fields at interface j, both scaled to
// unit size: zero exactly where they are one field, a mode, and a smooth
// function of Q (the shots from the two sides meet where the mode lives,
// so neither carries an exponentially small part of the other).
double wronskian(const Lossless& s, double Q, int j) {
  double y1, w1, y2, w2;
  shoot(s, Q, true, j, y1, w1);
  shoot(s, Q, false, j, y2, w2);
  // w2 is p y' in the reversed coordinate.
  return (y1 * w2 + y2 * w1) / (std::hypot(y1, w1) * std::hypot(y2, w2));
}

// The interface where the mode of an interval lives, at Q: where the field
// decaying from the top and that decaying from the bottom have grown most
// together.
int meeting(const Lossless& s, double Q) {
  std::vector<double> top(s.QN.size(), 0.0), bottom(s.QN.size(), 0.0);
  double y, w;
  shoot(s, Q, true, s.L2, y, w, &top);
  shoot(s, Q, false, s.L1, y, w, &bottom);
  int best = s.L1;
  for (int j = s.L1; j <= s.L2; ++j)
    if (top[at(j)] + bottom[at(j)] > top[at(best)] + bottom[at(best)]) best = j;
  return best;
}

// The root of the lossless stack in (a, b), an interval that holds one
// mode alone (its ends count m + 1 and m): Brent's method on the
// Wronskian of the two decaying fields where the mode lives, which changes
// sign at the mode only (inverse quadratic or secant steps inside the
// bracket, a bisection when they would not shrink it fast enough), until
// the bracket is two roundings of Q wide. Steps of at least that size
// toward the far end close the bracket from both sides: the root comes in
// about ten evaluations. (A field shot from one cladding alone would meet
// the other as a step function of Q wherever thick evanescent layers lie
// between the mode and that cladding.)
double order(const Lossless& s, double a, double b) {
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  const int j = meeting(s, 0.5 * (a + b));
  const auto f = [&](double Q) { return wronskian(s, Q, j); };
  double fa = f(a), fb = f(b);
  double c = a, fc = fa, d = b - a, e = d;
  for (int i = 0; i < 200; ++i) {
    if ((fb > 0.0) == (fc > 0.0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {  // b the better end
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2.0 * kEps * std::fabs(b), half = 0.5 * (c - b);
    if (std::fabs(half) <= tol || fb == 0.0) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double p, q;
      const double t = fb / fa;
      if (a == c) {  // secant
        p = 2.0 * half * t;
        q = 1.0 - t;
      } else {  // inverse quadratic through a, b, c
        const double u = fa / fc, v = fb / fc;
        p = t * (2.0 * half * u * (u - v) - (b - a) * (v - 1.0));
        q = (u - 1.0) * (v - 1.0) * (t - 1.0);
      }
      if (p > 0.0) q = -q;
      else p = -p;
      if (2.0 * p < std::min(3.0 * half * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = half;
      }
    } else {
      d = e = half;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : std::copysign(tol, half);
    fb = f(b);
  }
  return b;
}

// The lossless roots of the orders lowest..last of the guided modes between
// floor and top (q[m], 0 for the other orders). The count isolates each
// order in an interval of its own, by bisections that the orders share
// (an interval whose ends count m + 1 and m holds the root of order m
// alone), and the phase finds it there (order()): a few counts an order
// rather than the bisection of the whole range for every one.
std::vector<double> losslessRoots(const Lossless& s, int lowest, int last, double floor, double top,
                                  int guided) {
  std::vector<double> q(at(std::max(guided, 0)), 0.0);
  struct Span {
    double a, b;
    int ca, cb;  // the counts at a and b: orders cb..ca-1 lie between
  };
  std::vector<Span> work{{floor, top, guided, 0}};
  while (!work.empty()) {
    const Span sp = work.back();
    work.pop_back();
    // No order wanted here (or none at all: the count is monotone, but
    // rounding may let two neighbouring counts disagree by one).
    if (sp.ca <= sp.cb || sp.ca - 1 < lowest || sp.cb > last) continue;
    if (sp.ca - sp.cb == 1) {
      q[at(sp.cb)] = order(s, sp.a, sp.b);
      continue;
    }
    const double mid = 0.5 * (sp.a + sp.b);
    if (mid <= sp.a || mid >= sp.b) {  // roots within one rounding of each other
      for (int m = std::max(sp.cb, lowest); m <= std::min(sp.ca - 1, last); ++m) q[at(m)] = mid;
      continue;
    }
    const int cm = std::clamp(count(s, mid, nullptr), sp.cb, sp.ca);
    work.push_back({sp.a, mid, sp.ca, cm});
    work.push_back({mid, sp.b, cm, sp.cb});
  }
  return q;
}

// The structure with its imaginary parts (of PE, PM, KF and KC) scaled by
// t, formed as PUTSIN forms it (t = 1 gives PUTSIN's values exactly), from
// the structure S into W.
void lossFraction(const Structure& S, double t, Structure& W) {
  const Complex pm{S.PM.real(), t * S.PM.imag()}, kf{S.KF.real(), t * S.KF.imag()};
  W.KF = kf;
  W.KCC = Complex{S.KCC.real(), t * S.KCC.imag()};
  for (int L = 1; L <= S.LM; ++L) {
    const Complex pe{S.PE[at(L)].real(), t * S.PE[at(L)].imag()};
    W.QN[at(L)] = mul(pe, pm);
    W.YN[at(L)] = 1.0 / mul(S.KPOL < 2 ? pm : pe, kf);
  }
}

// One root of the eigen-condition of slot M near z by the root finder
// alone (no deflation), traced to OT when given.
struct Refined {
  Complex z;
  int KR = 4;
  int IT = 0;
};

// What the refinements of one search share: the structure, the boundary
// conditions, the settings and the kernel's workspace.
struct Refiner {
  const BdyconRecord& B;
  const KasetsRecord& K;
  MatsysRecord& M;
  EigeqfRecord& E;
  Notes& notes;
  long long evaluations = 0;

  Refined operator()(const Structure& S, int slot, Complex z, int start, std::FILE* OT) {
    CzecomRecord R;
    R.NN = 1;
    R.EPSZ = K.EPS1;
    R.EPSF = K.EPS2;
    R.II = K.IL;
    R.KTUO = OT ? K.KOUZ : 0;
    R.Z0[1] = z;
    R.KR[1] = start;
    auto eigen = [&](Complex QZ, int) {
      ++evaluations;
      return EIGEQF(S, B, K, M, E, QZ, slot, OT);
    };
    CZEROM(R, eigen, OT, false, notes);
    return {R.Z0[1], R.KR[1], R.IT[1]};
  }
};

}  // namespace

int modeCount(const Structure& S, const BdyconRecord& B, double Q, double* cont) {
  return count(lossless(S, B), Q, cont);
}

int modeCount(const SolverRecord& st, double Q, double* cont) {
  return modeCount(st.STRUCT_MOD, st.BDYCON_MOD, Q, cont);
}

namespace {

// Just above the claddings' QN, so that their fields still decay.
double decayFloor(double lo) { return lo + 1.0E-14 * std::max(1.0, std::fabs(lo)); }

// The plan of S with the boundary conditions B, whose lossless counterpart
// is s.
AllModesPlan planOf(const Structure& S, const BdyconRecord& B, const Lossless& s) {
  AllModesPlan p;
  p.open = B.KBC1 <= 1 && B.KBC2 <= 1 && B.L2 > B.L1;
  if (!p.open) return p;
  p.sturm = s.sturm;
  p.lossy = lossy(S);  // see structure.h
  const int L3 = s.L2 + 1;
  // The guided range: above the open claddings, below the largest QN.
  p.lo = std::max(s.QN[at(s.L1)], s.QN[at(L3)]);
  p.hi = p.lo;
  for (int L = s.L1 + 1; L <= s.L2; ++L) p.hi = std::max(p.hi, s.QN[at(L)]);
  const double floor = decayFloor(p.lo);
  if (s.sturm) p.guided = p.hi > floor ? count(s, floor, nullptr) : 0;
  return p;
}

}  // namespace

AllModesPlan planAllModes(const Structure& S, const BdyconRecord& B) {
  return planOf(S, B, lossless(S, B));
}

AllModesResult allModes(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                        int first, int count, std::FILE* OT, bool refineLossless,
                        MatsysRecord* M,
                        EigeqfRecord* E) {
  AllModesResult res;
  const Lossless s = lossless(S, B);
  res.plan = planOf(S, B, s);
  const AllModesPlan& p = res.plan;
  if (!p.open || !p.sturm) return res;
  const int guided = p.guided;
  if (count < 0) count = std::max(guided - first, 0);
  res.roots.resize(at(count));
  for (int i = 0; i < count; ++i) res.roots[at(i)].order = first + i;

  const double floor = decayFloor(p.lo);
  const double hi = p.hi;
  // The lossless roots of the orders wanted and of their neighbours, which
  // bound how far a refined root may move.
  const int lowest = std::max(first - 1, 0);
  const int last = std::min(first + count, guided - 1);
  const std::vector<double> q = losslessRoots(s, lowest, last, floor, hi, guided);

  std::optional<MatsysRecord> ownM;
  std::optional<EigeqfRecord> ownE;
  M = &workspace(S, B, M, ownM);
  if (!E) E = &ownE.emplace();
  Refiner refine{B, K, *M, *E, res.notes};
  Structure work;  // the structure at a fraction of its loss
  if (p.lossy) work = S;

  for (int i = 0; i < count; ++i) {
    const int slot = i + 1, m = first + i;
    if (m < 0 || m >= guided) continue;
    const double qm = q[at(m)];
    // Half-way to the neighbouring roots (or to the ends of the range).
    const double up = m > 0 ? 0.5 * (qm + q[at(m - 1)]) : hi;
    const double down = m + 1 < guided && m + 1 <= last ? 0.5 * (qm + q[at(m + 1)]) : floor;
    const double gap = std::min(up - qm, qm - down);
    Refined r;
    if (!p.lossy && !refineLossless) {
      r = {Complex(qm, 0.0), 7, 0};
    } else if (!p.lossy) {
      r = refine(S, slot, Complex(qm, 0.0), 7, OT);
      // The count brackets the root more tightly than the root finder's
      // tolerance can: a result beyond the neighbours' half-way points (a
      // nearly degenerate partner) gives way to the counted root.
      if (r.KR < 5 || !(r.z.real() > down && r.z.real() < up)) r = {Complex(qm, 0.0), 7, 0};
    } else {
      // From the lossless root to the real structure: steps in the loss
      // fraction t, each started from the last roots' linear extrapolation;
      // a step that does not converge, or lands farther from its prediction
      // than half the distance to the neighbouring modes, is halved.
      Complex z(qm, 0.0), zPrev = z;
      double t = 0.0, h = kFirstStep, hPrev = 0.0;
      bool failed = false;
      while (t < 1.0 && !failed) {
        const double t1 = std::min(1.0, t + h);
        lossFraction(S, t1, work);
        const Complex pred = hPrev > 0.0 ? z + (z - zPrev) * ((t1 - t) / hPrev) : z;
        const Refined step = refine(work, slot, pred, 5, nullptr);
        if (step.KR >= 5 && std::abs(step.z - pred) <= 0.5 * gap + std::abs(pred - z)) {
          zPrev = z;
          z = step.z;
          hPrev = t1 - t;
          t = t1;
          h = std::min(2.0 * h, kFirstStep);
        } else if (h > kLeastStep) {
          h *= 0.5;
        } else {
          failed = true;
        }
      }
      r = refine(S, slot, z, 7, OT);
      if (failed) r.KR = std::min(r.KR, 4);
    }
    if (K.polish == 1 && r.KR >= 5) r.z = polishRoot(S, B, r.z);
    res.roots[at(i)] = {m, r.z, r.KR, r.IT};
  }

  // No two orders may end on the same root: two modes whose lossless roots
  // lay apart beyond the tolerance and that end within it have met, and
  // the later one is not converged. Roots are ordered by their real part,
  // so only near neighbours in the list can meet.
  const auto near = [&K](Complex a, Complex b) {
    return std::abs(a - b) <= K.EPS1 * (1.0 + std::abs(a));
  };
  for (int i = 1; i < count; ++i)
    for (int j = 0; j < i; ++j) {
      OrderRoot &rM = res.roots[at(i)], &rJ = res.roots[at(j)];
      if (rM.KM < 5 || rJ.KM < 5) continue;
      const Complex qM(q[at(rM.order)], 0.0), qJ(q[at(rJ.order)], 0.0);
      if (rM.QZ == rJ.QZ || (near(rM.QZ, rJ.QZ) && !near(qM, qJ))) rM.KM = 4;
    }
  res.evaluations = refine.evaluations;
  return res;
}
