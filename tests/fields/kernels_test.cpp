// The field kernels on values, without a state, a deck or a file: FIELDS,
// FTFELD and FLDINT on a symmetric slab built as a Structure, against the
// closed-form guided modes (cos or sin in the core, exponential tails) of
// every order, in TE and TM, with the core also cut into many layers (more
// than the deck's 100) and with more modes than the deck's ten slots: the
// sampled field, the near-field width and the confinement factors. The
// roots come from the three-layer dispersion relation of the test support
// (support/threelayer.h), independent of the kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "common/index.h"
#include "deck/caserec.h"
#include "fields/fields.h"
#include "fields/fldint.h"
#include "fields/ftfeld.h"
#include "solver/structure.h"
#include "support/threelayer.h"

namespace {

using std::numbers::pi;

// A symmetric slab: core n1 of thickness d between claddings n2, the core
// from x = 0 to x = d, x downward.
struct Slab {
  double n1 = 3.5, n2 = 3.2, d = 0.6, wvl = 1.3;
  int kpol = 1;  // 1 TE, 2 TM

  double k0() const { return 2.0 * pi / wvl; }
  double kappa(double ne) const { return k0() * std::sqrt(n1 * n1 - ne * ne); }
  double gamma(double ne) const { return k0() * std::sqrt(ne * ne - n2 * n2); }
  // The effective index of every guided order, 0 first.
  std::vector<double> neffs() const {
    std::vector<double> ne;
    for (Complex q : t98::guidedModes({"slab", n2 * n2, n1 * n1, n2 * n2, d, wvl, kpol}))
      ne.push_back(std::sqrt(q.real()));
    return ne;
  }
  // The tangential field FY (EY in TE, HY in TM) of order m at x:
  // cos(kappa u - m pi/2) in the core, u = x - d/2, and its edge value
  // decaying as exp(-gamma (|u| - d/2)) outside.
  double field(int m, double ne, double x) const {
    const double u = x - d / 2, a = d / 2, k = kappa(ne);
    if (std::fabs(u) <= a) return std::cos(k * u - m * pi / 2);
    const double edge = std::cos(k * (u > 0 ? a : -a) - m * pi / 2);
    return edge * std::exp(-gamma(ne) * (std::fabs(u) - a));
  }
  // The integrals of FY^2 over the core and over one cladding.
  double corePower(int m, double ne) const {
    const double k = kappa(ne), a = d / 2;
    return a + (m % 2 == 0 ? 1.0 : -1.0) * std::sin(2 * k * a) / (2 * k);
  }
  double cladPower(int m, double ne) const {
    const double e = std::cos(kappa(ne) * d / 2 - m * pi / 2);
    return e * e / (2 * gamma(ne));
  }
  // The full width at half maximum of FY^2 of order 0, um.
  double fwhp0(double ne) const {
    const double k = kappa(ne), a = d / 2, xc = pi / (4 * k);
    if (xc <= a) return 2 * xc;
    const double c = std::cos(k * a);
    return 2 * (a + std::log(2 * c * c) / (2 * gamma(ne)));
  }

  // The slab as the kernels take it, its core cut into `cuts` equal layers;
  // both bounding layers open, the conditions at the outer interfaces.
  Structure structure(int cuts) const {
    Structure S;
    const int LM = cuts + 2;
    S.resize(LM);
    S.LM = LM;
    S.LL = LM - 1;
    S.LK = LM - 2;
    S.WVL = wvl;
    S.KS = k0();
    S.KPOL = kpol;
    for (int L = 1; L <= LM; ++L) {
      const double n = L == 1 || L == LM ? n2 : n1;
      const double t = L == 1 || L == LM ? 0.0 : d / cuts;
      S.PE[at(L)] = S.QN[at(L)] = n * n;
      S.YN[at(L)] = kpol == 1 ? Complex(1.0) : Complex(1.0 / (n * n));
      S.TL[at(L)] = t;
      S.TR[at(L)] = S.KS * t;
      if (L > 1 && L < LM) S.XL[at(L)] = S.XL[at(L - 1)] + t;
    }
    S.XL[at(LM)] = S.XL[at(LM - 1)];
    return S;
  }
  BdyconRecord bounds(const Structure& S) const {
    BdyconRecord B;
    B.KPOL = kpol;
    B.L1 = 1;
    B.L2 = S.LM - 1;
    B.KBCO = 3;  // both flags: the average of F and G is kept
    B.VPB1 = B.VPB2 = Complex(std::cos(pi / 4), std::sin(pi / 4));
    return B;
  }
};

// The modes of effective indices ne (order 0 first), converged (KM 7).
ModeList modesOf(const std::vector<double>& ne) {
  ModeList modes;
  modes.NM = static_cast<int>(ne.size());
  modes.QZM.assign(at(modes.NM + 1), Complex{});
  modes.KM.assign(at(modes.NM + 1), 0);
  for (int M = 1; M <= modes.NM; ++M) {
    modes.QZM[at(M)] = ne[at(M - 1)] * ne[at(M - 1)];
    modes.KM[at(M)] = 7;
  }
  return modes;
}

// Sampled, near and far field wanted, no report.
FieldSettings sampledSettings(const Structure& S, double dxin) {
  FieldSettings F;
  F.KOUF = 2;
  F.DXIN = dxin;
  F.nearField = true;
  F.far.farField = true;
  F.far.NTHETA = 90;
  F.far.PZERO = beamCentre(S);
  return F;
}

// The largest distance of the samples from the closed-form field of order
// m times the best real-or-complex scale, relative to the largest sample.
double sampleError(const Slab& g, int m, double ne, const Samples& s) {
  Complex num{};
  double den = 0.0, peak = 0.0;
  for (int I = 1; I <= s.ICNT; ++I) {
    const double e = g.field(m, ne, s.XXFT[at(I)]);
    num += s.FYXFT[at(I)] * e;
    den += e * e;
    peak = std::max(peak, std::abs(s.FYXFT[at(I)]));
  }
  const Complex scale = num / den;
  double err = 0.0;
  for (int I = 1; I <= s.ICNT; ++I)
    err = std::max(err, std::abs(s.FYXFT[at(I)] - scale * g.field(m, ne, s.XXFT[at(I)])));
  return err / peak;
}

struct Case {
  const char* name;
  Slab slab;
  int cuts;  // layers the core is cut into
};

// The fundamental mode of a slab: its samples are the closed-form field,
// FTFELD's near-field width is that of the closed-form intensity, and
// FLDINT's confinement factors are the closed-form shares of the power.
TEST(FieldKernels, FundamentalModeAgainstClosedForm) {
  Slab te, tm, thick;
  tm.kpol = 2;
  thick.d = 2.0;
  const Case cases[] = {
      {"TE", te, 1}, {"TM", tm, 1}, {"TE, core in 150 layers", te, 150}, {"thick TE", thick, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Slab& g = c.slab;
    const Structure S = g.structure(c.cuts);
    const BdyconRecord B = g.bounds(S);
    const double ne = g.neffs().at(0), h = g.d / 300;  // at most ~1000 samples: no thinning
    const ModeList modes = modesOf({ne});
    const FieldsResult r = FIELDS(S, B, modes, sampledSettings(S, h));
    ASSERT_EQ(r.modes.size(), 2u);
    const ModeFields& f = r.modes[1];
    ASSERT_TRUE(f.solved && f.sampled && f.measured);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_LT(sampleError(g, 0, ne, f.samples), 1e-9);
    // The window reaches INFX = 3 decay lengths into either cladding.
    const Samples& s = f.samples;
    EXPECT_NEAR(s.XXFT[1], -3.0 / g.gamma(ne), 2 * h);
    EXPECT_NEAR(s.XXFT[at(s.ICNT)], g.d + 3.0 / g.gamma(ne), 2 * h);
    // Linear interpolation of the half-power points between samples h
    // apart: within a small part of a step.
    EXPECT_NEAR(f.far.FWHPN, g.fwhp0(ne), 0.1 * h);
    EXPECT_EQ(f.FWHPN, f.far.FWHPN);
    // A near field symmetric about the beam centre (up to a sample of its
    // window's ends): the far field is even, greatest on the axis.
    ASSERT_EQ(f.far.NTOTAL, 181);
    EXPECT_DOUBLE_EQ(f.far.FFIELD[91], 1.0);
    for (int k = 1; k <= 90; ++k)
      EXPECT_NEAR(f.far.FFIELD[at(91 + k)], f.far.FFIELD[at(91 - k)], 1e-3) << k;

    // Confinement factors from the interface fields, every layer.
    ModeInterfaces in;
    in.FYM = {{}, f.FY};
    in.FZM = {{}, f.FZ};
    FldintSettings fs;
    fs.GAMCALC = 1;
    const FldintResult q = FLDINT(S, B, modes, in, fs);
    // The power flux carries FY**2 with the weight 1 in TE, 1/n**2 in TM.
    const auto weight = [&g](double n) { return g.kpol == 2 ? 1.0 / (n * n) : 1.0; };
    const double core = g.corePower(0, ne) * weight(g.n1), clad = g.cladPower(0, ne) * weight(g.n2);
    const double total = core + 2 * clad;
    double inner = 0.0;
    for (const LayerFactor& k : q.RA)
      if (k.k > 1 && k.k < S.LM) inner += k.RA;
    ASSERT_EQ(q.RA.size(), static_cast<std::size_t>(S.LM));
    EXPECT_NEAR(q.RA.front().RA, clad / total, 1e-9);
    EXPECT_NEAR(q.RA.back().RA, clad / total, 1e-9);
    EXPECT_NEAR(inner, core / total, 1e-9);
  }
}

// A thick core guiding more modes than the deck's ten slots: every order's
// sampled field is its closed form (cos or sin in the core), with m zeros.
TEST(FieldKernels, EveryOrderOfAManyModeGuide) {
  Slab g;
  g.d = 7.0;
  const std::vector<double> ne = g.neffs();
  const int n = static_cast<int>(ne.size());
  ASSERT_GT(n, 12);
  const Structure S = g.structure(1);
  FieldSettings F;
  F.KOUF = 2;  // sampled at the automatic steps, no near or far field
  const FieldsResult r = FIELDS(S, g.bounds(S), modesOf(ne), F);
  ASSERT_EQ(r.modes.size(), static_cast<std::size_t>(n + 1));
  for (int m = 0; m < n; ++m) {
    SCOPED_TRACE(m);
    const ModeFields& f = r.modes[at(m + 1)];
    ASSERT_TRUE(f.solved && f.sampled);
    EXPECT_FALSE(f.measured);
    EXPECT_LT(sampleError(g, m, ne[at(m)], f.samples), 1e-8);
    int zeros = 0;
    for (int I = 2; I <= f.samples.ICNT; ++I)
      zeros += (f.samples.FYXFT[at(I)].real() > 0) != (f.samples.FYXFT[at(I - 1)].real() > 0);
    EXPECT_EQ(zeros, m);
  }
}

// The sinks take the report and the blocks without changing a number: the
// same mode with and without them, at the highest print level.
TEST(FieldKernels, SinksWriteWithoutChangingTheResult) {
  const Slab g;
  const Structure S = g.structure(1);
  const BdyconRecord B = g.bounds(S);
  const ModeList modes = modesOf({g.neffs().at(0)});
  FieldSettings F = sampledSettings(S, 0.01);
  F.KOUF = 4;
  const FieldsResult quiet = FIELDS(S, B, modes, F);
  std::FILE* files[3] = {std::tmpfile(), std::tmpfile(), std::tmpfile()};
  ASSERT_TRUE(files[0] && files[1] && files[2]);
  const FieldsResult told = FIELDS(S, B, modes, F, {files[0], files[1], files[2]});
  long lines[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    std::rewind(files[k]);
    for (int c; (c = std::fgetc(files[k])) != EOF;) lines[k] += c == '\n';
    std::fclose(files[k]);
  }
  const ModeFields &a = quiet.modes[1], &b = told.modes[1];
  EXPECT_GT(lines[0], 3L * a.samples.ICNT);  // a row, its longitudinal field, per sample at least
  EXPECT_EQ(lines[1], a.far.N + 1);          // header and one row a point
  EXPECT_EQ(lines[2], a.far.NTOTAL + 1);
  ASSERT_EQ(a.samples.ICNT, b.samples.ICNT);
  for (int I = 1; I <= a.samples.ICNT; ++I) EXPECT_EQ(a.samples.FYXFT[at(I)], b.samples.FYXFT[at(I)]);
  EXPECT_EQ(a.far.FWHPN, b.far.FWHPN);
  EXPECT_EQ(a.far.FWHPF, b.far.FWHPF);
  EXPECT_EQ(a.FY, b.FY);
}

// FTFELD alone on the closed-form field sampled by hand: its near-field
// width is that of the intensity, and the field comes back normalised to
// PFIELD.
TEST(FieldKernels, NearFieldWidthOfClosedFormSamples) {
  const Slab g;
  const double ne = g.neffs().at(0), h = 0.001, reach = 5.0 / g.gamma(ne);
  Samples s{{0.0}, {Complex{}}, 0, h};
  for (double x = -reach; x <= g.d + reach; x += h) {
    s.XXFT.push_back(x);
    s.FYXFT.push_back(g.field(0, ne, x));
  }
  s.ICNT = static_cast<int>(s.XXFT.size()) - 1;
  FtfeldSettings set;
  set.PFIELD = 2.5;
  const FtfeldResult r = FTFELD(set, s, g.k0(), ne);
  EXPECT_NEAR(r.FWHPN, g.fwhp0(ne), 0.1 * h);
  EXPECT_EQ(r.NTOTAL, 0);  // no far field asked for
  // The scale of the normalised field from the closed-form power over the
  // window (its tails beyond 5 decay lengths hold exp(-10) of it).
  const double power = g.corePower(0, ne) + 2 * g.cladPower(0, ne) * (1 - std::exp(-10.0));
  const double scale = r.FYXFT[at(r.N / 2)].real() / g.field(0, ne, r.XXFT[at(r.N / 2)]);
  EXPECT_NEAR(scale * scale * power, 2.5, 1e-6);
  EXPECT_TRUE(r.notes.empty());
}

}  // namespace
