// everyMode, every mode of a stack of any kind, against references written
// here apart from the program's kernel: closed forms (the single-face
// surface plasmon), the thin metal film's symmetric and antisymmetric
// dispersion relations, the published leaky modes of a five-layer guide,
// a laser on its substrate continued in the substrate's index from the
// structure where its mode is guided, and, for random stacks, the roots of
// an independent transfer-matrix relation found by scanning its modulus
// over a grid of the effective-index plane and refining every local
// minimum by Newton's method.
#include "solver/everymode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "deck/caserec.h"
#include "solver/putsin.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/state.h"

namespace {

constexpr Complex kI{0.0, 1.0};
constexpr double kPi = std::numbers::pi;
// Roots agree to this, relative in n_eff: the goal of the search.
constexpr double kAgree = 1e-10;

struct Layer {
  double n, kappa, t;  // index, extinction coefficient, thickness (um)
};

Complex epsOf(const Layer& l) { return {l.n * l.n - l.kappa * l.kappa, 2.0 * l.n * l.kappa}; }

// The stack's relation, apart from the kernel: y (EY in TE, HY in TM) and
// p y', p = 1 (TE) or 1/eps (TM), carried down the films by
//   | cos(kd)          sin(kd)/(p k) |
//   | -p k sin(kd)     cos(kd)       |,   k = k0 sqrt(eps - N**2),
// from the upper cladding's wave exp(-i s k0 x) (x < 0) to the lower's
// exp(i s k0 (x - D)), s = sqrt(eps - N**2) on the cladding's sheet: the
// decaying root (Im s > 0), or the outgoing one (Re s > 0) for a cladding
// in `leaks` (bit 1 top, bit 2 bottom). Residual: p y' - i s k0 p y at D.
struct Reference {
  std::vector<Layer> layers;
  double wvl = 1.55;
  int kpol = 1;

  Complex s(int j, Complex N, bool out) const {
    Complex v = std::sqrt(epsOf(layers[j]) - N * N);
    if (out ? v.real() < 0.0 : v.imag() < 0.0) v = -v;
    return v;
  }
  Complex p(int j) const { return kpol == 2 ? 1.0 / epsOf(layers[j]) : Complex(1.0); }
  Complex residual(Complex N, int leaks) const {
    const double k0 = 2.0 * kPi / wvl;
    const int m = static_cast<int>(layers.size()) - 1;
    Complex y = 1.0, py = -kI * s(0, N, leaks & 1) * k0 * p(0);
    for (int j = 1; j < m; ++j) {
      const Complex k = k0 * std::sqrt(epsOf(layers[j]) - N * N), d = layers[j].t;
      const Complex c = std::cos(k * d), sn = std::sin(k * d);
      // sin(kd)/k stays finite at k = 0.
      const Complex sk = std::abs(k * d) < 1e-8 ? d : sn / k;
      const Complex y1 = y * c + py * sk / p(j);
      py = -p(j) * k * k * sk * y + py * c;
      y = y1;
    }
    return py - kI * s(m, N, leaks & 2) * k0 * p(m) * y;
  }
  // Im n_eff of a mode whose power loss 2 k0 Im n_eff is alphaMax (1/cm).
  double lossBound(double alphaMax) const { return alphaMax / (2.0 * (2.0 * kPi / wvl) * 1e4); }
  // Newton's method from N (central-difference slope); NaN when it does
  // not settle.
  Complex root(Complex N, int leaks) const {
    for (int i = 0; i < 80; ++i) {
      const double h = 1e-7 * std::max(1.0, std::abs(N));
      const Complex slope = (residual(N + h, leaks) - residual(N - h, leaks)) / (2.0 * h);
      const Complex step = residual(N, leaks) / slope;
      N -= step;
      if (!std::isfinite(N.real()) || !std::isfinite(N.imag())) break;
      if (std::abs(step) < 1e-15 * std::abs(N)) return N;
    }
    return {NAN, NAN};
  }
  // Every root in r0 <= Re N <= r1, i0 <= Im N <= i1: the local minima of
  // |residual| over a grid, each refined.
  std::vector<Complex> scan(double r0, double r1, double i0, double i1, int leaks,
                            int nx = 400, int ny = 60) const {
    std::vector<double> a((nx + 1) * (ny + 1));
    auto at = [&](int i, int j) -> double& { return a[i * (ny + 1) + j]; };
    auto point = [&](int i, int j) {
      return Complex(r0 + (r1 - r0) * i / nx, i0 + (i1 - i0) * j / ny);
    };
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) at(i, j) = std::abs(residual(point(i, j), leaks));
    std::vector<Complex> roots;
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) {
        bool lowest = true;
        for (int di = -1; di <= 1 && lowest; ++di)
          for (int dj = -1; dj <= 1; ++dj) {
            const int k = i + di, l = j + dj;
            if ((di || dj) && k >= 0 && k <= nx && l >= 0 && l <= ny && at(k, l) < at(i, j))
              lowest = false;
          }
        if (!lowest) continue;
        const Complex r = root(point(i, j), leaks);
        // The search leaves out modes with Im N > Re N / 4.
        if (!std::isfinite(r.real()) || r.real() < r0 || r.real() > r1 || r.imag() < i0 ||
            r.imag() > i1 || r.imag() > 0.25 * r.real())
          continue;
        if (std::none_of(roots.begin(), roots.end(),
                         [&](Complex q) { return std::abs(q - r) < 1e-8 * std::abs(r); }))
          roots.push_back(r);
      }
    std::sort(roots.begin(), roots.end(),
              [](Complex x, Complex y) { return x.real() > y.real(); });
    return roots;
  }
};

class EveryMode : public t98::WithState<SolverRecord> {
 protected:
  // The stack in full precision, the claddings first and last.
  void stack(const Reference& r) {
    INITIALV(st);
    st.KASETS_MOD.exact = 1;
    st.LAYCOM_MOD.LN = static_cast<int>(r.layers.size());
    st.LAYCOM_MOD.WVL = r.wvl;
    const double k0 = 2.0 * kPi / r.wvl;
    for (std::size_t L = 1; L <= r.layers.size(); ++L) {
      st.LAYCOM_MOD.TL[L] = r.layers[L - 1].t;
      st.QEFFIR_MOD.NREAL[L] = r.layers[L - 1].n;
      st.QEFFIR_MOD.NLOSS[L] = r.layers[L - 1].kappa * k0;
    }
    st.BDYCON_MOD.KPOL = r.kpol;
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
  }
  EveryModeResult solve(const Reference& r, double alphaMax) {
    stack(r);
    return everyMode(st.STRUCT_MOD, st.BDYCON_MOD, st.KASETS_MOD, alphaMax);
  }
  // The modes of r below alphaMax that leak into the bottom cladding
  // against the scan (nx by ny points) of the strip between the top
  // cladding's index and the bottom's; the scan's roots (none when the
  // search gave no answer).
  std::vector<Complex> expectLeakyIntoTheBottom(const Reference& r, double alphaMax, int nx,
                                                int ny);
};

Complex neffOf(const KindedMode& m) { return std::sqrt(m.QZ); }

// The found modes of one kind against the reference's roots, both by
// decreasing Re n_eff.
void expectSame(const EveryModeResult& found, int leaks, const std::vector<Complex>& want) {
  std::vector<Complex> got;
  for (const KindedMode& m : found.modes)
    if (m.leaks == leaks) {
      EXPECT_GE(m.KM, 5);
      got.push_back(neffOf(m));
    }
  ASSERT_EQ(got.size(), want.size()) << "kind " << leaks;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(std::abs(got[i] - want[i]), kAgree * std::abs(want[i]))
        << "kind " << leaks << " mode " << i << ": " << got[i] << " against " << want[i];
}

std::vector<Complex> EveryMode::expectLeakyIntoTheBottom(const Reference& r, double alphaMax,
                                                         int nx, int ny) {
  const EveryModeResult f = solve(r, alphaMax);
  if (!f.answered) {
    ADD_FAILURE() << f.why;
    return {};
  }
  const std::vector<Complex> want = r.scan(r.layers.front().n, r.layers.back().n, -1e-9,
                                           r.lossBound(alphaMax), kLeaksBottom, nx, ny);
  expectSame(f, kLeaksBottom, want);
  return want;
}

const Layer kSilica{1.5, 0.0, 0.0};
// Silver and gold near 1.55 um.
constexpr double kSilverN = 0.145, kSilverK = 11.4;
constexpr double kGoldN = 0.52, kGoldK = 10.7;

TEST_F(EveryMode, SurfacePlasmonOfOneFaceIsTheClosedForm) {
  const Reference r{{kSilica, {kSilverN, kSilverK, 0.0}}, 1.55, 2};
  const EveryModeResult f = solve(r, 0.0);
  ASSERT_TRUE(f.answered) << f.why;
  const Complex e1 = epsOf(r.layers[0]), e2 = epsOf(r.layers[1]);
  const Complex closed = std::sqrt(e1 * e2 / (e1 + e2));
  expectSame(f, kGuided, {closed});
  EXPECT_EQ(f.modes[0].order, 0);
  // TE: a single face guides nothing.
  EXPECT_TRUE(solve({r.layers, 1.55, 1}, 0.0).modes.empty());
}

// A metal film in silica: the plasmons of its two faces couple into the
// long-range mode (HY even about the film's middle) and the short-range
// one (odd: one zero of its field). With g = k0 sqrt(N**2 - eps) in the
// film (m) and around it (d): tanh(g_m t/2) = -(eps_m g_d)/(eps_d g_m) for
// the even mode, coth for the odd one.
TEST_F(EveryMode, ThinMetalFilmHasItsLongAndShortRangePlasmons) {
  const double t = 0.02;
  const Layer metal{kSilverN, kSilverK, t};
  const Reference r{{kSilica, metal, kSilica}, 1.55, 2};
  const Complex em = epsOf(metal), ed = epsOf(kSilica);
  const double k0 = 2.0 * kPi / 1.55;
  auto film = [&](Complex N, bool even) {
    const Complex gm = k0 * std::sqrt(N * N - em), gd = k0 * std::sqrt(N * N - ed);
    const Complex th = std::tanh(gm * t / 2.0);
    return (even ? th : 1.0 / th) + em * gd / (ed * gm);
  };
  auto newton = [&](Complex N, bool even) {
    for (int i = 0; i < 100; ++i) {
      const double h = 1e-7;
      const Complex step = film(N, even) / ((film(N + h, even) - film(N - h, even)) / (2 * h));
      N -= step;
      if (std::abs(step) < 1e-15) break;
    }
    return N;
  };
  const Complex lr = newton({1.51, 0.001}, true), sr = newton({3.0, 0.1}, false);
  ASSERT_LT(std::abs(film(lr, true)), 1e-9);
  ASSERT_LT(std::abs(film(sr, false)), 1e-9);
  ASSERT_GT(sr.real(), lr.real());
  const EveryModeResult f = solve(r, 0.0);
  ASSERT_TRUE(f.answered) << f.why;
  expectSame(f, kGuided, {sr, lr});
  EXPECT_EQ(f.modes[0].order, 1);  // the short-range mode's field changes sign
  EXPECT_EQ(f.modes[1].order, 0);
}

// Guides with metal: a gap between two metals (the gap plasmon and, for a
// wide gap, the guide's own modes) and a metal-clad slab, TE and TM,
// against the scan of the reference relation over the guided strip.
TEST_F(EveryMode, MetalGuidesHaveEveryModeTheScanFinds) {
  const Layer gold{kGoldN, kGoldK, 0.0};
  struct Case {
    const char* name;
    Reference r;
    int expected;
  };
  const Case cases[] = {
      {"50 nm gap, TM", {{gold, {1.5, 0.0, 0.05}, gold}, 1.55, 2}, 1},
      {"2 um slab clad by gold, TM", {{gold, {1.5, 0.0, 2.0}, gold}, 1.55, 2}, -1},
      {"2 um slab clad by gold, TE", {{gold, {1.5, 0.0, 2.0}, gold}, 1.55, 1}, -1},
      {"gold film on silica under air, TM", {{{1.0, 0, 0}, {kGoldN, kGoldK, 0.03}, kSilica}, 1.55, 2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EveryModeResult f = solve(c.r, 0.0);
    ASSERT_TRUE(f.answered) << f.why;
    // A metal cladding radiates nothing: guided down to n_eff = 0.
    auto radiating = [](const Layer& l) { return l.n > l.kappa ? l.n : 0.0; };
    const double lo = std::max(radiating(c.r.layers.front()), radiating(c.r.layers.back()));
    const std::vector<Complex> want = c.r.scan(std::max(lo, 0.01), 8.0, -1e-6, 2.0, 0, 800, 200);
    if (c.expected >= 0) {
      EXPECT_EQ(static_cast<int>(want.size()), c.expected);
    }
    expectSame(f, kGuided, want);
  }
}

// Cover 1.0, films 1.66, 1.53, 1.60, 1.66 (0.5 um each), substrate 1.50,
// 0.6328 um: the published leaky TE modes (to five decimals; the second's
// real part is 1.1e-5 high in print), which leak into the substrate.
TEST_F(EveryMode, PublishedLeakyModesOfTheFiveLayerGuide) {
  const Reference r{{{1.0, 0, 0}, {1.66, 0, 0.5}, {1.53, 0, 0.5}, {1.60, 0, 0.5}, {1.66, 0, 0.5},
                     {1.50, 0, 0}},
                    0.6328,
                    1};
  const Complex quoted[] = {{1.46186, 0.00716}, {1.38250, 0.01817}, {1.28136, 0.03588}};
  // Loss of the third: 2 k0 Im N = 7124 /cm; the bound takes in all three.
  const EveryModeResult f = solve(r, 7500.0);
  ASSERT_TRUE(f.answered) << f.why;
  std::vector<Complex> want;
  for (Complex q : quoted) {
    want.push_back(r.root(q, kLeaksBottom));
    EXPECT_NEAR(want.back().real(), q.real(), 1.5e-5);
    EXPECT_NEAR(want.back().imag(), q.imag(), 1.5e-5);
  }
  expectSame(f, kLeaksBottom, want);
  EXPECT_EQ(f.leaky, 3);
  // Guided modes too, above the substrate's index.
  expectSame(f, kGuided, r.scan(1.5, 1.66, -1e-9, 1e-6, 0, 400, 4));
  // A lower bound leaves the lossier ones out.
  EXPECT_EQ(solve(r, 2000.0).leaky, 1);
}

// A 980 nm laser on its GaAs substrate: 1.5 um of Al0.3 cladding (3.37)
// below the guide, the substrate (3.52) above the mode. Its fundamental
// mode leaks into the substrate. Reference: the mode of the structure
// with the substrate lowered to 3.30, where it is guided, carried up to
// 3.52 in steps of the substrate index by Newton's method in the
// substrate's transverse wave number s (N**2 = ns**2 - s**2), which passes
// through the branch point s = 0 smoothly where the mode starts to leak.
TEST_F(EveryMode, LaserOnItsSubstrateLeaksItsFundamentalMode) {
  Reference r{{{3.37, 0, 0},
               {3.45, 0, 0.1},
               {3.60, 0, 0.008},
               {3.45, 0, 0.1},
               {3.37, 0, 1.5},
               {3.30, 0, 0}},
              0.98,
              1};
  const double k0 = 2.0 * kPi / r.wvl;
  auto inS = [&](Complex s) {
    const double ns = r.layers.back().n;
    const Complex N = std::sqrt(ns * ns - s * s);
    const bool out = s.real() > 0.0 && s.imag() <= 0.0;
    return r.residual(N, out ? kLeaksBottom : 0);
  };
  // The guided mode of the lowered structure: N from the scan, s = i|...|.
  const std::vector<Complex> guided = r.scan(3.37, 3.60, -1e-9, 1e-9, 0, 2000, 2);
  ASSERT_EQ(guided.size(), 1u);
  Complex s = std::sqrt(3.30 * 3.30 - guided[0] * guided[0]);
  if (s.imag() < 0.0) s = -s;
  for (double ns = 3.30; ns < 3.52 + 1e-12; ns += 0.005) {
    r.layers.back().n = std::min(ns, 3.52);
    for (int i = 0; i < 50; ++i) {
      const double h = 1e-9;
      const Complex step = inS(s) / ((inS(s + h) - inS(s - h)) / (2 * h));
      s -= step;
      if (std::abs(step) < 1e-16) break;
    }
  }
  const Complex want = std::sqrt(3.52 * 3.52 - s * s);
  ASSERT_GT(s.real(), 0.0);  // outgoing into the substrate
  ASSERT_GT(want.imag(), 0.0);
  const double loss = 2.0 * k0 * want.imag() * 1e4;
  EXPECT_GT(loss, 1e-4);
  EXPECT_LT(loss, 10.0);

  const EveryModeResult f = solve(r, 1000.0);
  ASSERT_TRUE(f.answered) << f.why;
  EXPECT_EQ(f.guided, 0);
  ASSERT_GE(f.leaky, 1);
  EXPECT_EQ(f.modes[0].leaks, kLeaksBottom);
  EXPECT_EQ(f.modes[0].order, 0);
  EXPECT_LE(std::abs(neffOf(f.modes[0]) - want), kAgree * std::abs(want))
      << neffOf(f.modes[0]) << " against " << want;
}

// Two leaky modes just under the loss bound, 0.0164 apart in Re n_eff and
// 0.0023 and 0.0007 below the strip's upper edge (a TM guide with a gold
// film on a substrate above its upper cladding). Walking that edge, the
// phase turns by half a turn at each; seen from points on either side the
// logarithmic derivative is mostly real (the zeros lie along the edge),
// so a step that checked only the turn the slope predicts took both at
// once, their two half turns adding up to one whole turn that did not
// count, and the lossier mode was lost.
TEST_F(EveryMode, LeakyModesCloseUnderTheLossBoundAreCounted) {
  const Reference r{{{1.09987150605686, 0.0, 0.0},
                     {kGoldN, kGoldK, 0.0332497498089247},
                     {3.03614589865988, 9.91785095998793e-05, 0.650218941899442},
                     {3.63215383984226, 1.48060708282048e-05, 0.669550618613501},
                     {3.79960992305141, 4.54988754752148e-05, 0.668684113157345},
                     {3.26862544520842, 0.0, 0.0}},
                    1.48692126269833,
                    2};
  const std::vector<Complex> want = expectLeakyIntoTheBottom(r, 2000.0, 1500, 40);
  ASSERT_EQ(want.size(), 3u);
  EXPECT_NEAR(want[0].real(), 3.2522535, 1e-6);
  EXPECT_NEAR(want[1].real(), 3.1878646, 1e-6);
}

// A 0.83 um laser on a substrate above its claddings, with nine leaky
// modes below 1000 /cm, five of them within 0.0016 of the strip's upper
// edge. Over one step of that edge the slopes of the zeros on either side
// of it cancelled at both ends while the phase turned once: the count of
// the strip came out one too high, no split of it added up, and the search
// gave no answer.
TEST_F(EveryMode, LaserWithManyLeakyModesIsCounted) {
  const Reference r{{{1.0, 0.0, 0.0},
                     {3.49217880378907, 0.0, 0.125469894771549},
                     {3.25452309115664, 0.0, 1.83322104058578},
                     {3.27212159381238, 1.55999431133628e-06, 0.0293194611146809},
                     {3.53934486414932, 3.75062115742877e-06, 0.117764349922707},
                     {3.62677169618915, 7.63419933217546e-06, 0.0992135603881739},
                     {3.27216917944105, 5.12423592036201e-06, 0.138236757224798},
                     {3.29003549648075, 2.55705312533622e-06, 0.0358660909873421},
                     {3.25452309115664, 0.0, 1.31810534806833},
                     {3.59176444079061, 0.0, 0.0}},
                    0.827637607653878,
                    1};
  EXPECT_EQ(expectLeakyIntoTheBottom(r, 1000.0, 4000, 60).size(), 9u);
}

// Random stacks with a substrate above part of the guide, TE and TM, and
// with a metal layer in TM: every mode the search finds, of each kind,
// against the scan of each strip of the plane on its own sheet.
TEST_F(EveryMode, RandomStacksAgreeWithTheScanOnEverySheet) {
  std::mt19937 gen(20261214);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 8; ++trial) {
    Reference r;
    r.wvl = 1.0 + u(gen);
    r.kpol = 1 + trial % 2;
    const int films = 2 + static_cast<int>(4 * u(gen));
    r.layers.push_back({1.0 + 2.0 * u(gen), 0.0, 0.0});
    for (int j = 0; j < films; ++j)
      r.layers.push_back({2.0 + 2.0 * u(gen), 1e-4 * u(gen), 0.1 + 0.6 * u(gen)});
    r.layers.push_back({2.5 + 1.0 * u(gen), 0.0, 0.0});
    if (trial >= 6) r.layers[1] = {kGoldN, kGoldK, 0.02 + 0.03 * u(gen)};
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const double alphaMax = 2000.0;
    const EveryModeResult f = solve(r, alphaMax);
    ASSERT_TRUE(f.answered) << f.why;
    const double im = r.lossBound(alphaMax);
    const double nTop = r.layers.front().n, nBottom = r.layers.back().n;
    const double hi = std::max(nTop, nBottom), lo = std::min(nTop, nBottom);
    expectSame(f, kGuided, r.scan(hi, 8.0, -1e-6, trial >= 6 ? 2.0 : 1e-3, 0, 800, 60));
    const int higher = nTop > nBottom ? kLeaksTop : kLeaksBottom;
    expectSame(f, higher, r.scan(lo, hi, -1e-9, im, higher, 1500, 40));
    expectSame(f, kLeaksBoth, r.scan(0.01 * lo, lo, -1e-9, im, kLeaksBoth, 1500, 40));
  }
}

}  // namespace
