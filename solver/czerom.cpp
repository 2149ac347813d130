// The complex root finder CZEROM (see czerom.h): starting points, Muller
// iterations with deflation by the roots already found, the trace in the
// main report and the warning of the two-dimensional problem.
#include "solver/czerom.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "common/fmt.h"
#include "common/index.h"

namespace {

constexpr Complex kTurn{-0.6, 0.8};        // turns a starting offset by about 127 degrees
constexpr Complex kInward{-0.019, 0.064};  // draws the last two starting points in (|.| ~ 0.067)

// Squared modulus Re**2 + Im**2.
double absq(Complex w) { return w.real() * w.real() + w.imag() * w.imag(); }

// z and w are the same point to the tolerance EPSZ, measured on the sphere:
// |z - w|**2 <= EPSZ**2 * (|z|**2 + 1) * (|w|**2 + 1).
bool coincide(Complex z, Complex w, double EPSZ) {
  return absq(z - w) <= EPSZ * EPSZ * (absq(z) + 1.0) * (absq(w) + 1.0);
}

// One call: the record, the function, the trace stream (null: no trace)
// and the notes for the console.
struct Run {
  CzecomRecord& R;
  RootFunction F;
  std::FILE* trace;
  Notes& notes;

  // The function value at z for root N. Without a function the fault
  // text is left for the console and the last value is used again.
  Complex value(Complex z, int N, const char* fault) {
    if (F)
      R.lastValue = F(z, N);
    else
      notes.put(fault);
    return R.lastValue;
  }

  bool tracing(int level) const { return trace != nullptr && R.KTUO >= level; }
};

// One trace line: root, status, iteration, four complex values, one real.
void traceLine(std::FILE* f, int N, int KS, int I, Complex a, Complex b, Complex c, Complex d,
               double q) {
  ed::Line l;
  l.I(N, 2).I(KS, 2).I(I, 3);
  for (Complex v : {a, b, c, d}) l.A(" (").E(v.real(), 10, 3).A(",").E(v.imag(), 10, 3).A(") ");
  l.G(q, 10, 3);
  ed::put(f, l);
}

// Marks the deflated value at ZZ as not formed.
void noDeflatedValue(CzecomRecord& R) {
  R.FZ = Complex(-0.0, -0.0);
  R.FQR = -0.0;
}

// The search for root N (entry status KS in 0..7): starting points and
// Muller iterations. Leaves the result point in ZZ (with FCZ, FZ, FQR, DZ)
// and IT(N) set, and returns the status.
int seek(Run& run, int N, int KS) {
  auto& R = run.R;
  const int entry = KS;
  const double EPSF2 = R.EPSF * R.EPSF;

  // Four starting points around the guess, each tested against the roots
  // that deflate and valued by the deflated function G = F/D. Neither
  // divisor can vanish: |DZ*CZ| < 0.5, and a factor of D that is not a
  // coincidence is at least EPSZ in size.
  if (KS == 0) R.ZZ = Complex(1.0, 0.0);
  const Complex guess = R.ZZ;
  const Complex CZ = std::conj(guess);
  const double RR = 0.5 / (std::abs(guess) + 0.5);
  double FF = 1.0;
  if (KS > 1)
    for (int k = 0; k < KS; ++k) FF *= 0.1;
  R.DZ = R.CG * (FF * RR);
  std::array<Complex, 5> z{}, f{}, g{};
  std::array<double, 5> q{};
  for (int K = 1; K <= 4; ++K) {
    const std::size_t k = at(K);
    z[k] = (guess + R.DZ) / (1.0 - R.DZ * CZ);
    f[k] = run.value(z[k], N, "2.BIG Error Selecting Function in CZEROM");
    Complex D(1.0, 0.0);
    for (int L = 1; L <= R.NN; ++L) {
      if (L == N || R.KR[at(L)] <= 3) continue;
      if (coincide(z[k], R.Z0[at(L)], R.EPSZ)) {
        R.ZZ = z[k];
        R.FCZ = f[k];
        R.FQZ = absq(f[k]);
        noDeflatedValue(R);
        R.IT[at(N)] = 0;
        return R.KR[at(L)];
      }
      D *= z[k] - R.Z0[at(L)];
    }
    g[k] = f[k] / D;
    q[k] = absq(g[k]);
    if (run.tracing(4))
      traceLine(run.trace, N, entry, 0, Complex(0.0, 0.0), z[k], f[k], g[k], q[k]);
    R.DZ *= kTurn;
    if (K >= 3) R.DZ *= kInward;
  }
  R.CG = -kTurn * R.CG;

  // Order by decreasing |G|**2 (an exchange on ties too) and keep the best
  // three; the best is the current point.
  for (std::size_t i = 1; i <= 3; ++i)
    for (std::size_t j = i + 1; j <= 4; ++j)
      if (q[i] <= q[j]) {
        std::swap(z[i], z[j]);
        std::swap(f[i], f[j]);
        std::swap(g[i], g[j]);
        std::swap(q[i], q[j]);
      }
  R.ZA = z[2], R.FA = g[2], R.FQA = q[2];
  R.ZB = z[3], R.FB = g[3], R.FQB = q[3];
  R.ZC = z[4], R.FC = g[4], R.FQC = q[4];
  R.ZZ = z[4], R.FCZ = f[4], R.FQZ = absq(f[4]), R.FZ = g[4], R.FQR = q[4];
  KS = 4;
  R.KR[at(N)] = 4;

  for (int I = 1; I <= R.II; ++I) {
    // Two coincident interpolation points, or a quadratic whose zero cannot
    // be formed (its slope at the zero is 0, as for a constant function),
    // end the search unconverged instead of dividing by zero.
    const Complex AB = R.ZA - R.ZB, BC = R.ZB - R.ZC, AC = R.ZA - R.ZC;
    if (AB == 0.0 || BC == 0.0 || AC == 0.0) {
      R.IT[at(N)] = I;
      ++R.KANT;
      return 4;
    }
    const Complex DFAB = (R.FA - R.FB) / AB;
    const Complex DFBC = (R.FB - R.FC) / BC;
    const Complex DDFC = (DFAB - DFBC) / AC;
    const Complex CB = DFBC + DDFC * (R.ZC - R.ZB);
    const Complex CD = std::sqrt(CB * CB - 4.0 * R.FC * DDFC);
    const Complex DFDZ = 0.5 * (absq(CB - CD) > absq(CB + CD) ? CB - CD : CB + CD);
    if (DFDZ == 0.0) {
      R.IT[at(N)] = I;
      ++R.KANT;
      return 4;
    }
    R.DZ = -R.FC / DFDZ;
    R.ZZ = R.ZC + R.DZ;
    R.FCZ = run.value(R.ZZ, N, "3.BIG Error Selecting Function in CZEROM");
    R.FQZ = absq(R.FCZ);

    // Deflate; landing on a converged root ends the search with its status.
    // A product of exactly 0 can only come from a point that is bitwise an
    // unconverged root (status 4, not tested for coincidence) or from
    // underflow: the deflated value cannot be formed, and the search ends
    // as on that root, with status 4.
    Complex D(1.0, 0.0);
    for (int L = 1; L <= R.NN; ++L) {
      if (L == N || R.KR[at(L)] <= 3) continue;
      if (R.KR[at(L)] > 4 && coincide(R.ZZ, R.Z0[at(L)], R.EPSZ)) {
        noDeflatedValue(R);
        R.IT[at(N)] = I;
        return R.KR[at(L)];
      }
      D *= R.ZZ - R.Z0[at(L)];
    }
    if (D == 0.0) {
      noDeflatedValue(R);
      R.IT[at(N)] = I;
      return 4;
    }
    R.FZ = R.FCZ / D;
    R.FQR = absq(R.FZ);

    if (R.FQR < EPSF2) KS = 5;
    if (R.FQZ < EPSF2) KS = 6;
    if (absq(R.DZ) <= (absq(R.ZZ) * absq(R.ZZ) + 1.0) * R.EPSZ * R.EPSZ) KS = 7;
    if (KS > 4) {
      R.IT[at(N)] = I;
      return KS;
    }

    // The new point replaces the worst, the three kept in order of
    // decreasing |G|**2.
    if (R.FQB < R.FQR) {
      R.ZA = R.ZZ, R.FA = R.FZ, R.FQA = R.FQR;
    } else {
      R.ZA = R.ZB, R.FA = R.FB, R.FQA = R.FQB;
      if (R.FQC < R.FQR) {
        R.ZB = R.ZZ, R.FB = R.FZ, R.FQB = R.FQR;
      } else {
        R.ZB = R.ZC, R.FB = R.FC, R.FQB = R.FQC;
        R.ZC = R.ZZ, R.FC = R.FZ, R.FQC = R.FQR;
      }
    }
    if (run.tracing(4)) traceLine(run.trace, N, KS, I, R.DZ, R.ZZ, R.FCZ, R.FZ, R.FQR);
  }
  R.IT[at(N)] = R.II;
  ++R.KANT;
  return 4;
}

}  // namespace

// Muller's method. Through the three points za, zb, zc (zc the best) and
// the deflated values fa, fb, fc the quadratic, written around zc, is
//   p(z) = fc + b*(z - zc) + a*(z - zc)**2,
//   a = (f[za,zb] - f[zb,zc])/(za - zc),   b = f[zb,zc] + a*(zc - zb),
// with the divided differences f[u,v] = (fu - fv)/(u - v). Its zero next to
// zc is zc + DZ with
//   DZ = -fc/s,   s = (b +- sqrt(b**2 - 4*fc*a))/2,
// the sign chosen so that |s| is the larger (+ on a tie); the square root
// is the principal one. The new point always replaces the worst of the
// three.
//
// Deflation: while root N is sought, the function is divided by
//   D(z) = product of (z - Z0(L)) over the other roots L with KR(L) > 3,
// so that a root already found is not found again (a guess with entry
// status 4..7 deflates too).
//
// Distances are chordal, so one tolerance serves for any size of QZ: z and
// w coincide when |z - w|**2 <= EPSZ**2*(|z|**2 + 1)*(|w|**2 + 1), and a
// step is small when |DZ|**2 <= (|z|**4 + 1)*EPSZ**2.
//
// Starting points: z_k = (z + d_k)/(1 - d_k*conj(z)), k = 1..4, around the
// guess z, which for small d_k is z + d_k*(1 + |z|**2): an offset relative
// to the size of z. d_1 = CG*FF*0.5/(|z| + 0.5) with FF = 0.1**KS for
// KS > 1, else 1; each next d is the last turned by (-0.6,0.8), and d_4 is
// in addition drawn in by (-0.019,0.064). CG, (-0.6,0.8) at every call, is
// turned by -(-0.6,0.8) after each root, so roots start in new directions.
// The worst of the four is dropped.
Outcome CZEROM(CzecomRecord& R, RootFunction F, std::FILE* OT, bool twoD, Notes& notes) {
  Run run{R, F, twoD ? nullptr : OT, notes};
  R.NN = std::min(R.NN, 10);
  R.NT = 0;
  if (R.NN <= 0) return Outcome::Go;
  R.EPSZ = std::max(R.EPSZ, 1.0E-12);
  R.EPSF = std::max(R.EPSF, 1.0E-12);
  R.CG = kTurn;
  R.KANT = 0;

  if (run.tracing(1)) {
    ed::put(OT, "");
    ed::put(OT, " SUBROUTINE CZEROM ITERATIONS.");
  }
  if (run.tracing(3)) {
    ed::Line l;
    l.X(1).A("N").X(1).A("KR").X(1).A("I");
    l.T(19).A("DZ(I)").T(45).A("Z(I)").T(70).A("F(Z)").T(91).A("F(Z)-REDUCED").T(111).A("F-SQD");
    ed::put(OT, l);
  }

  for (int N = 1; N <= R.NN; ++N) {
    const std::size_t n = at(N);
    R.NT = N;
    int KS = R.KR[n];
    R.ZZ = R.Z0[n];
    if (KS < 0 || KS > 7) {
      // Not searched: the guess is valued for the trace only.
      R.IT[n] = 0;
      R.DZ = Complex(0.0, 0.0);
      R.FCZ = run.value(R.ZZ, N, "1.Big Error Selecting Function in CZEROM");
      noDeflatedValue(R);
    } else {
      KS = seek(run, N, KS);
      R.Z0[n] = R.ZZ;
      R.KR[n] = KS;
      if (KS >= 5) R.KANT = 0;
    }

    if (!twoD) {
      if (run.tracing(3)) traceLine(OT, N, R.KR[n], R.IT[n], R.DZ, R.Z0[n], R.FCZ, R.FZ, R.FQR);
      if (R.KANT > 1) break;  // two roots in a row failed: the rest keep their guesses
    } else if (R.KANT != 0) {
      ed::Line w;
      w.A(" *** WARNING ...  ROOT FAILED TO CONVERGE FOR MODE ").I(N, 2).A(",    Y(");
      w.I(R.IY, 2).A(") = NA").A("   IT = ").I(R.IT[n], 3).A("   KR = ").I(KS, 3);
      notes.show(w);
      if (OT != nullptr) ed::put(OT, w);
      if (N == 1)
        return Outcome::Stop;  // the first root of a 2-D slice failed: nothing to go on with
    }
  }
  return Outcome::Go;
}
