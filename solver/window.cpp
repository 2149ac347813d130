// searchWindow (see window.h): the checks of the rectangle against the branch
// points and cuts of the open bounding layers, the count of the zeros
// inside a cell by the winding of the eigen-condition along its edge, the
// splitting of the window into cells of one zero each, their refinement
// by CZEROM, and the report lines.
#include "solver/window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/index.h"
#include "deck/caserec.h"
#include "solver/allmodes.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "solver/polish.h"

namespace {

constexpr double kTwoPi = 2.0 * k98::PI;
constexpr double kQuarterTurn = k98::PI / 2.0;
constexpr int kModes = 10;                // slots of the mode arrays
constexpr int kFirstSteps = 16;           // steps along the longest edge, first pass
constexpr int kPasses = 8;                // passes, each with twice the steps of the last
constexpr int kHalvings = 40;             // halvings of a step before its phase is unresolved
constexpr double kTrapezoid = 0.5;        // |dlog F - trapezoid of its slopes| a step may keep
constexpr long kEvaluationCap = 4000000;  // evaluations of the eigen-condition per call
constexpr int kSplitDepth = 60;           // nested splits of a cell
// Where a cell is cut, as a fraction of its longer side: the middle first;
// off-centre when a zero lies on or next to the middle line.
constexpr double kCuts[] = {0.5, 0.45, 0.55, 0.4, 0.6, 0.35, 0.65};

// Why a count failed.
constexpr const char* kUnresolved =
    "PHASE OF THE EIGEN-CONDITION NOT RESOLVED (A ROOT ON OR NEXT TO THE EDGE?)";
constexpr const char* kNoNumber = "EIGEN-CONDITION ZERO OR NO NUMBER (OVERFLOW?)";
constexpr const char* kUnsettled = "COUNT NOT SETTLED BY FINER STEPS";
constexpr const char* kUnseparated = "ZEROS NOT SEPARATED BY CUTS OF THE CELL";
constexpr const char* kSpent = "LIMIT OF EVALUATIONS OF THE EIGEN-CONDITION REACHED";

struct Box {
  double r0 = 0.0, r1 = 0.0, i0 = 0.0, i1 = 0.0;  // Re QZ from r0 to r1, Im QZ from i0 to i1
  Complex centre() const { return {(r0 + r1) / 2.0, (i0 + i1) / 2.0}; }
  double width() const { return r1 - r0; }
  double height() const { return i1 - i0; }
  // Counterclockwise from the lower left corner.
  Complex corner(int k) const {
    switch (k & 3) {
      case 0: return {r0, i0};
      case 1: return {r1, i0};
      case 2: return {r1, i1};
      default: return {r0, i1};
    }
  }
  bool holds(Complex z, double slack = 0.0) const {
    return z.real() >= r0 - slack && z.real() <= r1 + slack && z.imag() >= i0 - slack &&
           z.imag() <= i1 + slack;
  }
};

// What the window search reads, the kernel's workspace and the notes it
// leaves for the console. neff: the cells are rectangles of the effective
// index N, QZ = N**2 (the mode search of every kind of mode), else of QZ
// (KGSS 5).
struct Search {
  const Structure& S;
  const BdyconRecord& B;
  const KasetsRecord& K;
  std::FILE* OT;
  MatsysRecord& M;
  Notes& notes;
  bool neff = false;
  // Branch points on the edges of the region (in the cells' plane): the
  // residual turns fastest next to them (as the square root of the
  // distance), so the walk samples toward them in geometric steps.
  std::vector<Complex> branch{};
  // The residual and its slope in QZ (the effective-index plane's walks).
  EigenCondition eigen{S, B};

  Complex qz(Complex z) const { return neff ? z * z : z; }
  // The point of the plane of the cells that is the root QZ (Re N >= 0).
  Complex point(Complex QZ) const { return neff ? std::sqrt(QZ) : QZ; }
};

// The residual SM(K1, K2) that EIGEQF selects, unscaled: an analytic
// function of QZ off the branch cuts, without poles (the layer matrices
// are entire in QX, the open layers' wave numbers analytic off their
// cuts), so that its winding along a closed edge is the number of zeros
// inside. EIGEQF's weights (KEIF >= 2) are real and positive and would not
// change the phase; they are left out here so that no trace is written for
// the many points of the edges.
Complex residual(const Search& c, Complex qz) {
  SYSMAT(c.S, c.B, c.M, qz, c.S.KCC, 4);
  const MatsysRecord& M = c.M;
  const int k1 = std::clamp(c.B.KBD1, 1, 2);
  const int k2 = std::clamp(c.B.KBD2, 1, 2);
  return k2 == 1 ? (k1 == 1 ? M.SM1 : M.SM2) : (k1 == 1 ? M.SM3 : M.SM4);
}

// A value of the residual on the walk, and its logarithmic derivative
// along the plane of the cells where known (else 0).
struct Sample {
  Complex f, g;
};

bool usable(const Sample& s) {
  const Complex f = s.f;
  return std::isfinite(f.real()) && std::isfinite(f.imag()) && f != Complex{};
}

// The zeros inside a cell: the winding number of the residual along its
// edge, and (1/2 pi i) times the integral of z dlog F along the edge, the
// sum of the zeros inside, from the same samples.
struct Count {
  bool ok = false;
  int zeros = 0;
  Complex sum;
  // In the effective-index plane: the power sums of the zeros about the
  // cell's centre in units of its half diagonal, the sums of u**k for
  // k = 1 .. 8, u = (z - centre)/half diagonal, from the same samples.
  std::array<Complex, 9> powers{};
  // In the effective-index plane: the walk's samples where the slope is
  // known, each as the point and its logarithmic derivative there (the
  // starts of fromSamples).
  std::vector<std::array<Complex, 2>> slopes{};
};

// One evaluation budget, and why and where a count failed.
struct Walk {
  const Search& c;
  long evaluations = 0;
  Complex lost;
  const char* why = "";
  // The centre and half diagonal of the cell walked, for its power sums.
  Complex centre{};
  double half = 1.0;
  std::array<Complex, 9> powers{};
  std::vector<std::array<Complex, 2>> slopes{};  // the walk's, for its Count

  void fail(Complex z, const char* reason) {
    lost = z;
    why = reason;
  }

  // F at z and, in the effective-index plane, its logarithmic derivative
  // dlog F/dN (from the analytic slope, dF/dN = 2 N dF/dQZ); 0 in QZ.
  Sample value(Complex z) {
    ++evaluations;
    if (!c.neff) return {residual(c, z), Complex{}};
    // (Infinite at a branch point, where it is left out.)
    const EigenSlope e = c.eigen(z * z);
    const Complex g = 2.0 * z * e.dF / e.F;
    if (!std::isfinite(g.real()) || !std::isfinite(g.imag())) return {e.F, Complex{}};
    if (g != Complex{}) slopes.push_back({z, g});
    return {e.F, g};
  }
  bool spent() const { return evaluations >= kEvaluationCap; }
};

// Gauss-Legendre nodes and weights on [0, 1], six points: exact for
// polynomials of degree 11.
constexpr double kGaussT[] = {0.033765242898423987, 0.16939530676686776, 0.38069040695840156,
                              0.61930959304159844, 0.83060469323313224, 0.96623475710157601};
constexpr double kGaussW[] = {0.085662246189585178, 0.18038078652406930, 0.23395696728634552,
                              0.23395696728634552, 0.18038078652406930, 0.085662246189585178};

// A step's share of the power sums, the integrals of u**k dlog F: with
// z = za + t (zb - za), the logarithmic derivative g = dlog F/dz taken as
// the quadratic in t with its values ga, gb at the ends and its integral
// dlog over the step (the turn the walk counted), times u**k integrated by
// Gauss' rule. Where the slope is not known (a branch point at an end) u**k
// at the middle times dlog.
void addPowers(Walk& w, Complex za, Complex ga, Complex zb, Complex gb, Complex dlog) {
  const Complex h = zb - za;
  if (ga == Complex{} || gb == Complex{}) {
    const Complex u = (0.5 * (za + zb) - w.centre) / w.half;
    Complex uk = 1.0;
    for (std::size_t k = 1; k < w.powers.size(); ++k) w.powers[k] += (uk *= u) * dlog;
    return;
  }
  // g(t) h = ga h (1-t) + gb h t + c t (1-t), the integral of t(1-t) being 1/6.
  const Complex c = 6.0 * (dlog - 0.5 * (ga + gb) * h);
  for (int i = 0; i < 6; ++i) {
    const double t = kGaussT[i];
    const Complex gh = (ga * (1.0 - t) + gb * t) * h + c * (t * (1.0 - t));
    const Complex u = (za + t * h - w.centre) / w.half;
    Complex uk = kGaussW[i] * gh;
    for (std::size_t k = 1; k < w.powers.size(); ++k) w.powers[k] += (uk *= u);
  }
}

// A step from za to zb along the edge, halved until the phase of F turns by
// less than a quarter turn per step, and, where the slope is known, until
// - |dlog F| the slope predicts from either end is less than a quarter turn
//   too: a step over which the phase turns by a whole turn and more looks
//   like a small one between its ends. The whole of dlog F, not its phase
//   alone: next to a zero dlog F/dz is about 1/(z - z0), which is mostly
//   real where the zero lies ahead along the edge, and two zeros just
//   inside the edge each turn the phase by half a turn in one step;
// - and the step's dlog F = log|fb/fa| + i*(turn) agrees with the trapezoid
//   of its end slopes to kTrapezoid: a turn the step missed puts 2 pi i
//   between them, and the slopes of zeros on either side of the edge can
//   cancel at both ends while the phase turns between them.
// Adds the turn and the step's share of the integral of z dlog F, z at the
// middle of the step.
bool step(Walk& w, Complex za, const Sample& fa, Complex zb, const Sample& fb, int depth,
          double& turn, Complex& moment) {
  const double d = std::remainder(std::arg(fb.f) - std::arg(fa.f), kTwoPi);
  const Complex zm = 0.5 * (za + zb);
  const double ahead = std::max(std::abs(fa.g * (zb - za)), std::abs(fb.g * (zb - za)));
  const Complex dlog(std::log(std::abs(fb.f)) - std::log(std::abs(fa.f)), d);
  const bool trapezoid = fa.g == Complex{} || fb.g == Complex{} ||
                         std::abs(dlog - 0.5 * (fa.g + fb.g) * (zb - za)) < kTrapezoid;
  if (std::fabs(d) < kQuarterTurn && !(ahead >= kQuarterTurn) && trapezoid) {
    turn += d;
    moment += zm * dlog;
    if (w.c.neff) addPowers(w, za, fa.g, zb, fb.g, dlog);
    return true;
  }
  if (depth >= kHalvings || w.spent()) {
    w.fail(zm, w.spent() ? kSpent : kUnresolved);
    return false;
  }
  const Sample fm = w.value(zm);
  if (!usable(fm)) {
    w.fail(zm, kNoNumber);
    return false;
  }
  return step(w, za, fa, zm, fm, depth + 1, turn, moment) &&
         step(w, zm, fm, zb, fb, depth + 1, turn, moment);
}

// The fractions 0 < s <= 1 of the edge from a to e where the walk samples
// it: n equal steps, and about a branch point on the edge steps that
// shrink sixteenfold toward it down to 1e-14 of its size, so that a zero
// close to the branch point (a mode just above cut-off) is seen at its own
// scale (the slope check refines between them where the phase turns).
std::vector<double> samples(const Search& c, Complex a, Complex e, int n) {
  std::vector<double> s;
  for (int j = 1; j <= n; ++j) s.push_back(double(j) / n);
  const double length = std::abs(e - a);
  for (Complex p : c.branch) {
    const Complex d = (p - a) / (e - a);
    const double size = std::max(std::abs(p), 1.0);
    if (std::fabs(d.imag()) * length > 1.0E-12 * size || d.real() < 0.0 || d.real() > 1.0)
      continue;
    for (double h = 1.0E-14 * size / length; h < 1.0 / n; h *= 16.0)
      for (double t : {d.real() - h, d.real(), d.real() + h})
        if (t > 0.0 && t < 1.0) s.push_back(t);
  }
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end()), s.end());
  return s;
}

Count walkOnce(Walk& w, const Box& b, int steps) {
  Count c;
  w.centre = b.centre();
  w.half = 0.5 * std::hypot(b.width(), b.height());
  w.powers.fill(Complex{});
  w.slopes.clear();
  const double longest = std::max(b.width(), b.height());
  double turn = 0.0;
  Complex moment;
  for (int k = 0; k < 4; ++k) {
    const Complex a = b.corner(k), e = b.corner(k + 1);
    const int n = std::max(2, static_cast<int>(std::ceil(steps * std::abs(e - a) / longest)));
    Complex za = a;
    Sample fa = w.value(a);
    if (!usable(fa)) {
      w.fail(a, kNoNumber);
      return c;
    }
    for (const double t : samples(w.c, a, e, n)) {
      const Complex zb = t == 1.0 ? e : a + (e - a) * t;
      const Sample fb = w.value(zb);
      if (!usable(fb)) {
        w.fail(zb, kNoNumber);
        return c;
      }
      if (!step(w, za, fa, zb, fb, 0, turn, moment)) return c;
      za = zb;
      fa = fb;
    }
  }
  const double winding = turn / kTwoPi;
  c.zeros = static_cast<int>(std::lround(winding));
  c.sum = moment / Complex(0.0, kTwoPi);
  for (std::size_t k = 1; k < c.powers.size(); ++k) c.powers[k] = w.powers[k] / Complex(0.0, kTwoPi);
  c.slopes = std::move(w.slopes);
  c.ok = c.zeros >= 0 && std::fabs(winding - c.zeros) < 0.25;
  if (!c.ok) w.fail(b.centre(), kUnsettled);
  return c;
}

// The count of a cell, taken as settled when two walks, the second with
// twice the first steps, agree: a first grid so coarse that the phase
// turns by a whole turn unseen between two of its points is caught by the
// finer one. Where the slope checks every step (the effective-index
// plane), no turn hides between two samples: one walk on half the grid
// settles the count, the steps refined where the phase turns.
Count count(Walk& w, const Box& b) {
  Count last = walkOnce(w, b, w.c.neff ? kFirstSteps / 2 : kFirstSteps);
  if (!last.ok || w.c.neff) return last;
  for (int p = 1; p < kPasses; ++p) {
    Count next = walkOnce(w, b, kFirstSteps << p);
    if (!next.ok) return next;
    if (next.zeros == last.zeros) return next;
    last = next;
  }
  last.ok = false;
  w.fail(b.centre(), kUnsettled);
  return last;
}

// The two halves of b cut across its longer side at fraction t.
void cut(const Box& b, double t, Box& lo, Box& hi) {
  lo = hi = b;
  if (b.width() >= b.height()) {
    const double m = b.r0 + t * b.width();
    lo.r1 = hi.r0 = m;
  } else {
    const double m = b.i0 + t * b.height();
    lo.i1 = hi.i0 = m;
  }
}

struct Cell {
  Box box;
  Count n;
  int depth = 0;
};

struct Root {
  Complex z;
  int kr = 4;
  int it = 0;
};

// CZEROM's start code for a guess at z: the largest spread of its
// starting points, about 0.5/(|z|+0.5)*(1+|z|**2)*0.1**KR, that stays
// within a tenth of the cell's shorter side (times `scale`, the length in
// QZ of a unit of the cells' plane).
int startCode(Complex z, const Box& b, double scale) {
  const double target = 0.1 * std::min(b.width(), b.height()) * scale;
  const double a = std::abs(z);
  const double spread = 0.5 / (a + 0.5) * (1.0 + a * a);
  if (spread <= target) return 1;
  int code = 2;
  double s = spread * 0.01;
  while (code < 7 && s > target) {
    ++code;
    s *= 0.1;
  }
  return code;
}

// The zero of the residual in the cell b of the N plane by Newton's method
// on F(N**2) from N, with the analytic slope dF/dN = 2 N dF/dQZ; NaN when
// an iterate leaves the cell or the iteration does not settle.
Complex newtonInCell(const Search& s, const Box& b, Complex N) {
  const double slack = 1.0E-9 * std::max(b.width(), b.height());
  for (int k = 0; k < 40; ++k) {
    const EigenSlope e = s.eigen(N * N);
    const Complex step = e.F / (2.0 * N * e.dF);
    if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) break;
    N -= step;
    if (!b.holds(N, slack)) break;
    if (std::abs(step) <= 1.0E-14 * std::abs(N)) return polishRoot(s.S, s.B, N * N);
  }
  return {NAN, NAN};
}

// The zeros of one cell (one, or a cluster the splits could not part) by
// CZEROM on the eigen-condition scaled as EIGEQF scales it for KEIF >= 2
// (without the mode-number weight of KEIF = 3: a window's roots have no
// intended mode number), from the sum of the zeros the edge gives (their
// mean, when inside the cell) or the cell's centre. A root that converges
// outside its cell is another cell's: its status becomes 4.
void refine(const Search& s, const Cell& c, std::vector<Root>& roots) {
  const KasetsRecord& K = s.K;
  const int n = c.n.zeros;
  const Complex mean = c.n.sum / double(n);
  const Complex centre = c.box.holds(mean) ? mean : c.box.centre();
  const Complex start = s.qz(centre);
  // dQZ = 2 N dN where the cells are of the effective index.
  const double scale = s.neff ? 2.0 * std::abs(centre) : 1.0;
  CzecomRecord R;
  R.NN = std::min(n, kModes);
  R.EPSZ = K.EPS1;
  R.EPSF = K.EPS2;
  R.II = K.IL;
  R.KTUO = K.KOUZ;
  for (int k = 1; k <= R.NN; ++k) {
    R.Z0[at(k)] = start;
    R.KR[at(k)] = startCode(start, c.box, scale);
  }
  const bool scaled = K.KEIF > 1;
  auto eigen = [&s, scaled](Complex qz, int) {
    Complex f = residual(s, qz);
    if (scaled) {
      const MatsysRecord& M = s.M;
      const double e = ABSQ(M.SM1) + ABSQ(M.SM2) + ABSQ(M.SM3) + ABSQ(M.SM4);
      if (std::isfinite(4.0 / e)) f *= std::sqrt(4.0 / e);
    }
    return f;
  };
  CZEROM(R, eigen, s.OT, false, s.notes);
  for (int k = 1; k <= R.NN; ++k) {
    Root r{R.Z0[at(k)], R.KR[at(k)], R.IT[at(k)]};
    if (K.polish == 1 && r.kr >= 5) r.z = polishRoot(s.S, s.B, r.z);
    const double slack = std::max(R.EPSZ, 1.0E-12) * (1.0 + ABSQ(r.z)) / scale;
    if (r.kr >= 5 && !c.box.holds(s.point(r.z), slack)) r.kr = 4;
    // In the effective-index plane a lone zero the root finder missed is
    // sought once more by Newton's method in N from the same start.
    if (r.kr < 5 && s.neff && n == 1) {
      const Complex z = newtonInCell(s, c.box, centre);
      if (std::isfinite(z.real())) r = {z, 6, r.it};
    }
    roots.push_back(r);
  }
  // Zeros of a cluster beyond CZEROM's ten: counted, not sought.
  for (int k = R.NN + 1; k <= n; ++k) roots.push_back({start, 4, 0});
}

ed::Line& cF(ed::Line& l, Complex z) {
  return l.A("(").F(z.real(), 11, 6).A(",").F(z.imag(), 11, 6).A(")");
}

// A refusal or failure: the console line (after an empty one) and the
// same line in the report.
void refuse(const Search& s, const ed::Line& l) {
  s.notes.blank();
  s.notes.show(l);
  if (s.OT) ed::put(s.OT, l);
}

const char* side(int L, int L1) { return L == L1 ? " (TOP)" : " (BOTTOM)"; }

// The open bounding layers: their indices, and their branch vectors.
struct Open {
  int L;
  Complex vpb;
  const char* apb;
};

std::vector<Open> openLayers(const BdyconRecord& B) {
  std::vector<Open> v;
  if (B.KBC1 <= 1) v.push_back({B.L1, B.VPB1, "APB1"});
  if (B.KBC2 <= 1) v.push_back({B.L2 + 1, B.VPB2, "APB2"});
  return v;
}

// Whether the ray q + s*d, s >= 0, meets the closed box (slab method).
bool rayMeets(const Box& b, Complex q, Complex d) {
  double lo = 0.0, hi = INFINITY;
  const double p[2] = {q.real(), q.imag()}, v[2] = {d.real(), d.imag()};
  const double mn[2] = {b.r0, b.i0}, mx[2] = {b.r1, b.i1};
  for (int k = 0; k < 2; ++k) {
    if (v[k] == 0.0) {
      if (p[k] < mn[k] || p[k] > mx[k]) return false;
      continue;
    }
    double s0 = (mn[k] - p[k]) / v[k], s1 = (mx[k] - p[k]) / v[k];
    if (s0 > s1) std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
    if (lo > hi) return false;
  }
  return true;
}

// The window's own checks. The open layer's wave number W = +-sqrt(QN-QZ)
// is taken on the side of VPB (Re W*Re VPB + Im W*Im VPB >= 0); the side
// changes where W is perpendicular to VPB, W = i*t*VPB with t real, that
// is on the ray QZ = QN + t**2*VPB**2 from the branch point QN. A window
// the ray meets is not on one sheet, and its winding counts nothing.
bool acceptable(const Search& s, const Box& b) {
  const bool finite =
      std::isfinite(b.r0) && std::isfinite(b.r1) && std::isfinite(b.i0) && std::isfinite(b.i1);
  if (!finite || !(b.r0 < b.r1) || !(b.i0 < b.i1)) {
    refuse(s, ed::Line()
                  .A(" ****KGSS=5 WINDOW EMPTY OR INVERTED, NO SEARCH.  QZRMIN=")
                  .G(b.r0, 12, 5)
                  .A(" QZRMAX=")
                  .G(b.r1, 12, 5)
                  .A(" QZIMIN=")
                  .G(b.i0, 12, 5)
                  .A(" QZIMAX=")
                  .G(b.i1, 12, 5));
    return false;
  }
  const auto open = openLayers(s.B);
  for (const Open& o : open) {
    const Complex qn = s.S.QN[at(o.L)];
    if (!b.holds(qn)) continue;
    ed::Line l;
    l.A(" ****KGSS=5 WINDOW HOLDS THE BRANCH POINT QZ=QN=");
    cF(l, qn)
        .A(" OF OPEN LAYER L=")
        .I(o.L, 3)
        .A(side(o.L, s.B.L1))
        .A(", NO SEARCH.  MOVE THE WINDOW.");
    refuse(s, l);
    return false;
  }
  for (const Open& o : open) {
    const Complex qn = s.S.QN[at(o.L)];
    const Complex d = o.vpb * o.vpb;
    if (!rayMeets(b, qn, d)) continue;
    ed::Line l;
    l.A(" ****KGSS=5 WINDOW CROSSED BY THE BRANCH CUT QZ=QN+S*");
    cF(l, d)
        .A(", S>0, OF OPEN LAYER L=")
        .I(o.L, 3)
        .A(side(o.L, s.B.L1))
        .A(", NO SEARCH.  MOVE THE WINDOW OR TURN THE CUT BY ")
        .A(o.apb)
        .A(".");
    refuse(s, l);
    return false;
  }
  return true;
}

// Whether the zero N of the effective-index plane is one of `found`
// (to 1e-9 relative: a root polished twice differs in its roundings).
bool among(const Search& s, const std::vector<Root>& found, Complex N) {
  for (const Root& r : found)
    if (std::abs(s.point(r.z) - N) <= 1.0E-9 * std::abs(N)) return true;
  return false;
}

// The zeros of a cell of the effective-index plane from the power sums of
// its walk: the polynomial whose roots have those power sums (Newton's
// identities), its roots (Weierstrass' simultaneous iteration), each
// refined by Newton's method on the residual within the cell. The sums
// are only as good as the walk's quadrature, so two close zeros may both
// draw Newton's method to one of them: the zeros found are taken out of
// the sums (deflation) and the rest sought again from what remains. True
// when as many distinct roots as zeros were found (then no zero is left
// out: the count holds them all); otherwise the cell is split (separate)
// as for more zeros than the sums can hold.
bool fromPowers(const Search& s, const Cell& c, std::vector<Root>& roots) {
  const int n = c.n.zeros;
  if (n < 1 || n >= static_cast<int>(c.n.powers.size())) return n == 0;
  const Complex centre = c.box.centre();
  const double half = 0.5 * std::hypot(c.box.width(), c.box.height());
  std::array<Complex, 9> powers = c.n.powers;
  std::vector<Root> found;
  for (int rest = n; rest > 0;) {
    // e(k): the elementary symmetric functions, k e(k) = sum over i of
    // (-1)**(i-1) e(k-i) p(i); the monic polynomial's coefficients a(k)
    // of u**(rest-k) are (-1)**k e(k).
    std::array<Complex, 9> e{}, a{};
    e[0] = 1.0;
    for (int k = 1; k <= rest; ++k) {
      Complex t;
      for (int i = 1; i <= k; ++i) t += (i % 2 ? 1.0 : -1.0) * e[at(k - i)] * powers[at(i)];
      e[at(k)] = t / double(k);
    }
    for (int k = 0; k <= rest; ++k) a[at(k)] = (k % 2 ? -1.0 : 1.0) * e[at(k)];
    const auto poly = [&](Complex u) {
      Complex v = 1.0;
      for (int k = 1; k <= rest; ++k) v = v * u + a[at(k)];
      return v;
    };
    std::vector<Complex> u(static_cast<std::size_t>(rest));
    for (int i = 0; i < rest; ++i) u[at(i)] = std::polar(0.5, 0.4 + 2.0 * k98::PI * i / rest);
    for (int it = 0; it < 200; ++it) {
      double moved = 0.0;
      for (int i = 0; i < rest; ++i) {
        Complex d = 1.0;
        for (int j = 0; j < rest; ++j)
          if (j != i) d *= u[at(i)] - u[at(j)];
        const Complex step = poly(u[at(i)]) / d;
        u[at(i)] -= step;
        moved = std::max(moved, std::abs(step));
      }
      if (moved < 1.0E-12) break;
    }
    int fresh = 0;
    for (const Complex v : u) {
      const Complex z = newtonInCell(s, c.box, centre + half * v);
      // Inside the cell itself (see fromSamples).
      if (!std::isfinite(z.real()) || !c.box.holds(s.point(z))) continue;
      const Complex N = s.point(z);
      if (among(s, found, N)) continue;
      found.push_back({z, 6, 0});
      ++fresh;
      // Its share of the sums: u**k of the zero.
      const Complex w = (N - centre) / half;
      Complex wk = 1.0;
      for (std::size_t k = 1; k < powers.size(); ++k) powers[k] -= (wk *= w);
    }
    if (fresh == 0) return false;
    rest -= fresh;
  }
  if (static_cast<int>(found.size()) != n) return false;
  roots.insert(roots.end(), found.begin(), found.end());
  return true;
}

// The zeros of a cell of the effective-index plane from its walk's
// samples. Next to a zero z0 the logarithmic derivative is 1/(z - z0) and
// what the other zeros and the residual's own turning add, so z - 1/g(z)
// at a sample where the phase turns fast is a start for Newton's method
// (close to the zero when the zero lies close to the edge, where the walk
// crowds its samples). Every distinct zero Newton's method reaches within
// the cell is one of those counted; as many as the count are all of them.
// The starts are tried where the phase turns fastest first, each only
// once per neighbourhood and not next to a zero already found.
bool fromSamples(const Search& s, const Cell& c, std::vector<Root>& roots) {
  const int n = c.n.zeros;
  if (n < 1) return n == 0;
  struct Start {
    Complex z;
    double reach;  // |1/g|: how far the estimate may be off
  };
  std::vector<Start> starts;
  for (const auto& [z, g] : c.n.slopes) {
    // Next to a branch point the residual goes as its square root, g as
    // 1/(2 (z - b)): that turn is the branch point's, not a zero's.
    bool branch = false;
    for (const Complex b : s.branch) branch = branch || std::abs(g * (z - b)) < 2.0;
    if (branch) continue;
    const Complex step = 1.0 / g;
    const Start st{z - step, std::abs(step)};
    if (c.box.holds(st.z)) starts.push_back(st);
  }
  std::sort(starts.begin(), starts.end(),
            [](const Start& a, const Start& b) { return a.reach < b.reach; });
  std::vector<Root> found;
  std::vector<Start> tried;
  const int tries = 3 * n + 2;
  for (const Start& st : starts) {
    if (static_cast<int>(found.size()) == n || static_cast<int>(tried.size()) == tries) break;
    bool near = false;
    for (const Start& t : tried) near = near || std::abs(t.z - st.z) < 0.5 * t.reach;
    for (const Root& r : found) near = near || std::abs(s.point(r.z) - st.z) < 0.5 * st.reach;
    if (near) continue;
    tried.push_back(st);
    // Inside the cell itself, not only within newtonInCell's slack: a zero
    // just outside is another cell's, and taking it would leave one of
    // this cell's unfound while the tally still matched.
    const Complex z = newtonInCell(s, c.box, st.z);
    if (!std::isfinite(z.real()) || !c.box.holds(s.point(z))) continue;
    if (!among(s, found, s.point(z))) found.push_back({z, 6, 0});
  }
  if (static_cast<int>(found.size()) != n) return false;
  roots.insert(roots.end(), found.begin(), found.end());
  return true;
}

// Splits the window until every cell holds one zero (or is too small to
// split further), and refines every cell. False when a count fails.
bool separate(Walk& w, const Cell& window, std::vector<Root>& roots) {
  const double eps = std::max(w.c.K.EPS1, 1.0E-12);
  std::vector<Cell> todo{window};
  while (!todo.empty()) {
    const Cell c = todo.back();
    todo.pop_back();
    if (c.n.zeros == 0) continue;
    // A cell whose zeros its walk's samples or power sums give all needs
    // no more walks.
    if (w.c.neff && (fromSamples(w.c, c, roots) || (c.n.zeros > 1 && fromPowers(w.c, c, roots))))
      continue;
    const double size = std::max(c.box.width(), c.box.height());
    const bool tiny = size <= 10.0 * eps * (1.0 + ABSQ(c.box.centre()));
    if (c.n.zeros == 1 || tiny || c.depth >= kSplitDepth) {
      std::vector<Root> found;
      refine(w.c, c, found);
      // In the effective-index plane a lone zero the root finder missed
      // is sought again in the half of the cell that holds it: the mean of
      // a smaller cell's edge is a closer start.
      const bool missed = w.c.neff && c.n.zeros == 1 && found.front().kr < 5 && !tiny &&
                          c.depth < kSplitDepth;
      if (!missed) {
        roots.insert(roots.end(), found.begin(), found.end());
        continue;
      }
    }
    bool split = false;
    for (double t : kCuts) {
      Box lo, hi;
      cut(c.box, t, lo, hi);
      const Count a = count(w, lo);
      const Count b = a.ok ? count(w, hi) : Count{};
      if (a.ok && b.ok && a.zeros + b.zeros == c.n.zeros) {
        todo.push_back({lo, a, c.depth + 1});
        todo.push_back({hi, b, c.depth + 1});
        split = true;
        break;
      }
      if (w.spent()) break;
    }
    if (!split) {
      if (!w.spent()) w.fail(c.box.centre(), kUnseparated);
      return false;
    }
  }
  return true;
}

}  // namespace

// The argument principle: for F analytic on and inside a closed edge C,
// without zeros on C,
//   (1/2 pi) * (change of arg F along C) = number of zeros inside C,
//   (1/2 pi i) * integral over C of z F'/F dz = sum of the zeros inside C.
// The change of arg F is summed over steps short enough that arg F turns
// by less than a quarter turn in each; the sum of the zeros by the
// midpoint rule on the same steps.
WindowResult searchWindow(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                          std::FILE* OT, MatsysRecord* work) {
  WindowResult res;
  std::optional<MatsysRecord> own;
  const Search s{S, B, K, OT, workspace(S, B, work, own), res.notes};
  const int MN = std::clamp(K.MN, 1, kModes);

  const Box box{K.QZRMIN, K.QZRMAX, K.QZIMIN, K.QZIMAX};
  if (OT)
    ed::put(OT, ed::Line()
                    .A(" KGSS= 5.  EVERY ROOT IN THE WINDOW  RE QZ FROM")
                    .E(box.r0, 14, 6)
                    .A(" TO")
                    .E(box.r1, 14, 6)
                    .A(",  IM QZ FROM")
                    .E(box.i0, 14, 6)
                    .A(" TO")
                    .E(box.i1, 14, 6)
                    .A("."));
  if (!acceptable(s, box)) return res;

  Walk w{s, 0, Complex{}, ""};
  Cell window{box, count(w, box), 0};
  std::vector<Root> roots;
  if (!window.n.ok || !separate(w, window, roots)) {
    ed::Line l;
    l.A(" ****KGSS=5 ZEROS IN THE WINDOW NOT COUNTED: ").A(w.why).slash().X(11).A("NEAR QZ=");
    cF(l, w.lost).A(".  NO SEARCH.");
    refuse(s, l);
    return res;
  }

  const int zeros = window.n.zeros;
  res.zeros = zeros;
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Root& a, const Root& b) { return a.z.real() > b.z.real(); });
  const int kept = std::min(static_cast<int>(roots.size()), MN);
  for (int M = 1; M <= kept; ++M) {
    const Root& r = roots[at(M - 1)];
    res.roots.push_back({M - 1, r.z, r.kr, r.it});
  }

  const int converged = static_cast<int>(
      std::count_if(roots.begin(), roots.end(), [](const Root& r) { return r.kr >= 5; }));
  if (!OT) return res;
  ed::put(OT, ed::Line()
                  .A(" ZEROS COUNTED BY THE ARGUMENT PRINCIPLE NGM=")
                  .I(zeros, 4)
                  .A(",  CONVERGED=")
                  .I(converged, 4)
                  .A("."));
  if (K.KOUS > 1)
    ed::put(OT, ed::Line()
                    .A(" ")
                    .I(w.evaluations, 8)
                    .A(" EVALUATIONS OF THE EIGEN-CONDITION ON THE EDGES OF THE CELLS."));
  if (zeros > MN)
    ed::put(OT, ed::Line()
                    .A(" ****KGSS=5 ")
                    .I(zeros, 4)
                    .A(" ZEROS IN THE WINDOW, MN=")
                    .I(MN, 3)
                    .A(" SLOTS: THE ")
                    .I(MN, 3)
                    .A(" OF LARGEST RE QZ ARE KEPT."));
  if (converged != zeros)
    ed::put(OT, ed::Line()
                    .A(" ****KGSS=5 ONLY ")
                    .I(converged, 4)
                    .A(" OF THE ")
                    .I(zeros, 4)
                    .A(" ZEROS COUNTED CONVERGED IN THEIR CELLS."));
  return res;
}

RegionZeros zerosOfRegion(const Structure& S, const BdyconRecord& B, const KasetsRecord& K,
                          double r0, double r1, double i0, double i1, MatsysRecord& M,
                          const std::vector<Complex>& branch) {
  RegionZeros res;
  const Search s{S, B, K, nullptr, M, res.notes, true, branch};
  const Box box{r0, r1, i0, i1};
  Walk w{s, 0, Complex{}, ""};
  Cell region{box, count(w, box), 0};
  std::vector<Root> roots;
  res.counted = region.n.ok && (fromSamples(s, region, roots) || fromPowers(s, region, roots) ||
                                separate(w, region, roots));
  res.evaluations = w.evaluations;
  if (!res.counted) {
    res.why = w.why;
    res.near = w.lost;
    return res;
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Root& a, const Root& b) { return a.z.real() > b.z.real(); });
  for (const Root& r : roots) res.roots.push_back({0, r.z, r.kr, r.it});
  return res;
}
