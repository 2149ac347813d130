// FTFELD, its block writer, NRMLZF, WIDTH and PFAIL (see ftfeld.h).
//
// The far field of the near field F(x) at angle theta is
//   I(theta) = | g(theta) * integral F(x) exp(i KO sin(theta) (x - PZERO)) dx |**2
// with the obliquity factor
//   g(theta) = 2 cos(theta) (sqrt(NBARFF**2 - sin(theta)**2) + BTAK0N)
//              / (cos(theta) + sqrt(NBARFF**2 - sin(theta)**2)),
//   BTAK0N = Re(WZ / (KO NBARFF)),  g(0) = 2 (NBARFF + BTAK0N)/(NBARFF + 1).
// Writing F = Fr + i Fi, c = cos(KO sin(theta) x), s = sin(KO sin(theta) x),
// the integral is (A1 - A4) + i (A2 + A3) with A1 = int Fr c, A2 = int Fr s,
// A3 = int Fi c, A4 = int Fi s; at -theta A2 and A4 change sign.
//
// The quadrature is linear in the integrand, so off the axis each integral
// is the sum of the samples times weights W(I) taken once per call
// (int4ptWeights), A1 = sum W Fr c and so on. Along an evenly spaced run of
// positions, step h, the phase factors follow by the recurrence
//   c(I+1) + i s(I+1) = (c(I) + i s(I)) (cos(q h) + i sin(q h)),  q = KO sin(theta),
// from a factor evaluated directly at most kRun points before: each step
// adds a rounding of about 1e-16, so the factors stay within a few 1e-15 of
// direct evaluation, the size of the rounding of the argument q x itself.
#include "fields/ftfeld.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/index.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "fields/blocks.h"
#include "fields/fieldrec.h"
#include "fields/state.h"
#include "fields/trace.h"
#include "solver/matsys.h"

namespace {


constexpr int kRun = 16;  // phase factors carried by recurrence at most from a direct one

double absq(std::complex<double> F) { return F.real() * F.real() + F.imag() * F.imag(); }

// Phase of a near-field value in degrees; 0 where the value rounded to
// single precision is zero, as in the near-field file.
double phase(std::complex<double> F) {
  if (float(F.real()) == 0.0f && float(F.imag()) == 0.0f) return 0.0;
  return std::atan2(F.imag(), F.real()) * k98::RTODEG;
}

// Phase of a far-field value from its imaginary and real parts; 0 when both
// are zero.
double ffphase(double im, double re) {
  return im == 0.0 && re == 0.0 ? 0.0 : std::atan2(im, re) * k98::RTODEG;
}

// One FTFELD call: its inputs, its scratch space and its result.
struct Call {
  const FtfeldSettings& s;
  double KO;
  Complex WZ;
  std::FILE* OT;  // the report, null when none is written
  FtfeldWork& w;
  FtfeldResult& r;
};

// ANS := integral of S over XFT(1..N); a failure is reported and leaves ANS.
void integrate(Call& c, int N, double& ANS) {
  double ER = 0.0;
  int FAIL = 0;
  INT4PT(c.w.XFT, c.w.S, N, ANS, ER, FAIL);
  if (FAIL != 0) PFAIL(c.OT, c.r.notes, FAIL);
}

// The evenly spaced runs of XFT(1..N): from each point evaluated directly
// (the first, and any after a run), up to kRun following points whose
// positions lie, within a few roundings of the positions (scale is their
// magnitude), on a line of step dxRun. A run of fewer than 2 points is not
// worth its step factor. The beam centre (XFT 0) always starts a run, so
// its factor is exactly 1 and a field there alone has phase 0 at every
// angle.
void evenRuns(FtfeldWork& r, int N, double scale) {
  const double tol = 16 * std::numeric_limits<double>::epsilon() * scale;
  int I = 1;
  while (I <= N) {
    int m = std::min(kRun, N - I);
    for (int j = 1; j <= m; ++j)
      if (r.XFT[at(I + j)] == 0.0) m = j - 1;
    double h = 0.0;
    for (; m >= 2; --m) {
      h = (r.XFT[at(I + m)] - r.XFT[at(I)]) / m;
      int j = 1;
      while (j < m && std::fabs(r.XFT[at(I + j)] - (r.XFT[at(I)] + j * h)) <= tol) ++j;
      if (j == m) break;
    }
    if (m < 2) m = 0;
    r.run[at(I)] = m;
    r.dxRun[at(I)] = m > 0 ? h : 0.0;
    I += m + 1;
  }
}

// COSKXS and SINKXS at q = KO sin(theta): directly at the start of every
// run, by recurrence along it.
// The loops of an angle work on local pointers: a store through a heap
// table could otherwise alias the tables' own bookkeeping and force it
// back to memory at every point.
void phaseFactors(FtfeldWork& r, int N, double q) {
  const double *XFT = r.XFT.data(), *dxRun = r.dxRun.data();
  const int* run = r.run.data();
  double *COSKXS = r.COSKXS.data(), *SINKXS = r.SINKXS.data();
  int I = 1;
  while (I <= N) {
    const double K0XSTH = q * XFT[I];
    double c = std::cos(K0XSTH), s = std::sin(K0XSTH);
    COSKXS[I] = c;
    SINKXS[I] = s;
    const int m = run[I];
    if (m > 0) {
      const double qh = q * dxRun[I];
      const double ch = std::cos(qh), sh = std::sin(qh);
      for (int j = I + 1; j <= I + m; ++j) {
        const double cj = c * ch - s * sh;
        s = s * ch + c * sh;
        c = cj;
        COSKXS[j] = c;
        SINKXS[j] = s;
      }
    }
    I += m + 1;
  }
}

// The far field over 2*NTHETA+1 angles and its width.
void farField(Call& c) {
  FtfeldWork& w = c.w;
  FtfeldResult& r = c.r;
  const FtfeldSettings& ft = c.s;
  const int N = r.N;
  for (int I = 1; I <= N; ++I) w.XFT[at(I)] = r.XXFT[at(I)] - r.PZERO;

  if (N < 4) {
    trace::put(c.OT, " ---NOT ENOUGH POINTS FOR FAR FIELD CALCULATION");
    return;
  }

  const double NBAR2 = ft.NBARFF * ft.NBARFF;
  r.BTAK0N = (c.WZ / (c.KO * ft.NBARFF)).real();

  // On the axis.
  FtfeldIntegrals& a = r.ints;
  for (int I = 1; I <= N; ++I) w.S[at(I)] = r.FYXFT[at(I)].real();
  integrate(c, N, a.B1);
  for (int I = 1; I <= N; ++I) w.S[at(I)] = r.FYXFT[at(I)].imag();
  integrate(c, N, a.B2);
  r.G0 = 2 * (ft.NBARFF + r.BTAK0N) / (ft.NBARFF + 1);
  r.I0 = (a.B1 * a.B1 + a.B2 * a.B2) * r.G0 * r.G0;
  const int NT = ft.NTHETA;
  const int NTOTAL = 2 * NT + 1;
  r.FFIELD.assign(at(NTOTAL + 1), 0.0);
  r.FFPHAS.assign(at(NTOTAL + 1), 0.0);
  r.THETAA.assign(at(NTOTAL + 1), 0.0);
  r.FFIELD[at(NT + 1)] = r.I0;
  r.FFPHAS[at(NT + 1)] = ffphase(a.B2, a.B1);
  r.FFMAX = r.I0;

  // Both half-planes, one angle step at a time. Positions the quadrature
  // refuses fail every integral: each failure is reported and leaves the
  // integral as it was, as INT4PT does.
  const int FAIL = int4ptWeights(w.XFT, N, w.W);
  if (FAIL == 0) {
    double scale = std::fabs(r.PZERO);
    for (int I = 1; I <= N; ++I) scale = std::max(scale, std::fabs(r.XXFT[at(I)]));
    evenRuns(w, N, scale);
  }
  const double DTHETR = ft.DTHETA / k98::RTODEG;
  double THETA = 0.0;
  for (int ITH = 1; ITH <= NT; ++ITH) {
    THETA += DTHETR;
    const double SINTH = std::sin(THETA);
    const double K0STH = c.KO * SINTH;
    if (FAIL == 0) {
      phaseFactors(w, N, K0STH);
      const double *W = w.W.data(), *COSKXS = w.COSKXS.data(), *SINKXS = w.SINKXS.data();
      const Complex* FYXFT = r.FYXFT.data();
      double A1 = 0.0, A2 = 0.0, A3 = 0.0, A4 = 0.0;
      for (int I = 1; I <= N; ++I) {
        const double WR = W[I] * FYXFT[I].real();
        const double WI = W[I] * FYXFT[I].imag();
        A1 += WR * COSKXS[I];
        A2 += WR * SINKXS[I];
        A3 += WI * COSKXS[I];
        A4 += WI * SINKXS[I];
      }
      a.A1 = A1;
      a.A2 = A2;
      a.A3 = A3;
      a.A4 = A4;
    } else {
      for (int k = 0; k < 4; ++k) PFAIL(c.OT, r.notes, FAIL);
    }

    const double COSTH = std::cos(THETA);
    const double SRN2ST = std::sqrt(NBAR2 - SINTH * SINTH);
    const double GTHETA = 2 * COSTH * (SRN2ST + r.BTAK0N) / (COSTH + SRN2ST);
    for (const int sign : {1, -1}) {  // +theta, then -theta (sin is odd)
      const double im = sign * a.A2 + a.A3, re = a.A1 - sign * a.A4;
      const double ITHETA = (im * im + re * re) * GTHETA * GTHETA;
      const int k = NT + 1 + sign * ITH;
      r.FFIELD[at(k)] = ITHETA;
      if (ITHETA >= r.FFMAX) r.FFMAX = ITHETA;
      r.FFPHAS[at(k)] = ffphase(im, re);
    }
  }

  // Normalised to 1 at the maximum. An all-zero field has no maximum to
  // divide by: its intensities stay 0.
  r.NTOTAL = NTOTAL;
  ffAngle(NTOTAL, ft.THETAX, ft.DTHETA, r.THETAA);
  if (r.FFMAX != 0.0)
    for (int I = 1; I <= NTOTAL; ++I) r.FFIELD[at(I)] /= r.FFMAX;

  WIDTH(NTOTAL, r.THETAA, r.FFIELD, r.FWHPF);
  trace::put(c.OT, "");
  if (c.OT)
    ed::put(c.OT, ed::Line().A(" FWHP OF THE FAR FIELD IS ").E(r.FWHPF, 12, 6).A("  DEGREES"));
}

// The near and far field side by side in the main report.
void printTable(std::FILE* OT, const FtfeldResult& r) {
  if (!OT) return;
  const std::string rule = " " + std::string(96, '-');
  ed::put(OT, rule);
  ed::put(OT, ed::Line()
          .X(1)
          .T(7).A("X COORD.")
          .T(23).A("NF REAL")
          .T(37).A("NF IMAG.")
          .T(51).A("NF INTENSITY")
          .T(67).A("THETA")
          .T(75).A("FF INTENSITY"));
  ed::put(OT, ed::Line().A("+").T(110).A("PHASE"));
  ed::put(OT, rule);
  const int NLINES = std::max(r.N, r.NTOTAL);
  for (int I = 1; I <= NLINES; ++I) {
    if (I <= r.N) {
      const std::complex<double> F = r.FYXFT[at(I)];
      ed::put(OT, ed::Line()
              .X(1).I(I, 4).X(1).A("X=").X(2).F(r.XXFT[at(I)], 7, 3)
              .X(3).A("(").E(F.real(), 13, 6).A(",").E(F.imag(), 13, 6).A(")")
              .X(2).E(absq(F), 13, 6));
      ed::put(OT, ed::Line().A(" ").T(107).F(phase(F), 8, 3));
    } else {
      ed::put(OT, "");
    }
    if (I <= r.NTOTAL)
      ed::put(OT, ed::Line().A(" ").T(67).F(r.THETAA[at(I)], 7, 3).X(2).E(r.FFIELD[at(I)], 13, 6));
  }
  ed::put(OT, "1");
}

// Scratch arrays for n points.
void size(FtfeldWork& w, int n) {
  const auto k = at(n + 1);
  for (auto* v : {&w.S, &w.XFT, &w.SINKXS, &w.COSKXS, &w.W, &w.dxRun})
    if (v->size() < k) v->resize(k);
  if (w.run.size() < k) w.run.resize(k);
}

}  // namespace

FtfeldResult FTFELD(const FtfeldSettings& s, const Samples& near, double KO, Complex WZ,
                    std::FILE* OT, const FtfeldIntegrals& kept, FtfeldWork* work) {
  FtfeldResult r;
  FtfeldWork own;
  FtfeldWork& w = work ? *work : own;
  size(w, near.ICNT);
  r.ints = kept;
  r.PZERO = s.PZERO;
  Call c{s, KO, WZ, OT, w, r};
  if (s.PRINTF) trace::put(OT, "1");

  // Merge coincident samples (an interface sampled from both of its
  // layers): the later field replaces the earlier, the position stays.
  r.XXFT.assign(at(near.ICNT + 1), 0.0);
  r.FYXFT.assign(at(near.ICNT + 1), Complex{});
  int N = 0;
  double TEMP = 1.0E30;
  for (int I = 1; I <= near.ICNT; ++I) {
    if (std::fabs(near.XXFT[at(I)] - TEMP) < near.DX * 0.0001) {
      r.FYXFT[at(N)] = near.FYXFT[at(I)];
    } else {
      ++N;
      r.XXFT[at(N)] = near.XXFT[at(I)];
      r.FYXFT[at(N)] = near.FYXFT[at(I)];
      TEMP = near.XXFT[at(I)];
    }
    w.S[at(N)] = absq(r.FYXFT[at(N)]);
  }
  r.N = N;

  if (const int FAIL = NRMLZF(s.PFIELD, r.XXFT, r.FYXFT, w.S, N); FAIL != 0)
    PFAIL(OT, r.notes, FAIL);

  WIDTH(N, r.XXFT, w.S, r.FWHPN);
  trace::put(OT, "");
  if (OT) ed::put(OT, ed::Line().A(" FWHP OF THE NEAR FIELD IS  ").E(r.FWHPN, 12, 6).A(" MICRONS"));

  if (s.farField) farField(c);

  if (s.PRINTF) printTable(OT, r);
  return r;
}

void ftfeldBlocks(const FtfeldResult& r, int CRICKET, std::FILE* NF, std::FILE* FF) {
  nfBlock(NF, CRICKET, r.N, r.XXFT, r.FYXFT);
  if (r.NTOTAL > 0) ffBlock(FF, CRICKET, r.NTOTAL, r.THETAA, r.FFIELD, r.FFPHAS);
}

double beamCentre(const LaycomRecord& lay) {
  if (lay.KXTL == 0) return lay.XL[1] + (lay.XL[at(lay.LN - 1)] - lay.XL[1]) / 2;
  double THICK = 0.0;
  for (int k = 2; k <= lay.LN - 1; ++k) THICK += lay.TL[at(k)];
  return THICK / 2;
}

double beamCentre(const Structure& S) {
  return S.XL[1] + (S.XL[at(S.LM - 1)] - S.XL[1]) / 2;
}

FtfeldSettings ftfeldSettings(const State& st) {
  const FourtrRecord& ft = st.FOURTR_MOD;
  FtfeldSettings s;
  s.PFIELD = st.QEFFIR_MOD.PFIELD;
  s.farField = st.PLOT_MOD.IFFPLT != 0;
  s.NTHETA = ft.NTHETA;
  s.DTHETA = ft.DTHETA;
  s.THETAX = ft.THETAX;
  s.NBARFF = ft.NBARFF;
  s.PRINTF = ft.PRINTF != 0;
  s.CRICKET = st.OUTFLAG_MOD.CRICKET;
  if (s.farField) s.PZERO = beamCentre(st.LAYCOM_MOD);
  return s;
}

void FTFELD(State& st) {
  FieldRecord& f = st.FIELD_MOD;
  Samples near;
  near.ICNT = std::clamp(f.ICNT, 0, MAXPTS);
  near.DX = f.DX;
  near.XXFT.assign(f.XXFT.begin(), f.XXFT.begin() + near.ICNT + 1);
  near.FYXFT.assign(f.FYXFT.begin(), f.FYXFT.begin() + near.ICNT + 1);
  const FtfeldSettings s = ftfeldSettings(st);
  FtfeldResult r = FTFELD(s, near, st.LAYCOM_MOD.KO, st.MATSYS_MOD.WZ, reportFile(st),
                          st.FTFELD_MOD.ints);
  storeFtfeld(st, r);
  ftfeldBlocks(r, s.CRICKET, st.FILEFLAG_MOD.NFOUT > 0 ? st.UNITS_MOD.NF : nullptr,
               st.FILEFLAG_MOD.FFOUT > 0 ? st.UNITS_MOD.FF : nullptr);
  st.notes.take(std::move(r.notes));
}

void storeFtfeld(State& st, const FtfeldResult& r) {
  FieldRecord& f = st.FIELD_MOD;
  FtfeldRecord& ftfeld = st.FTFELD_MOD;
  std::copy_n(r.XXFT.begin(), at(r.N + 1), f.XXFT.begin());
  std::copy_n(r.FYXFT.begin(), at(r.N + 1), f.FYXFT.begin());
  f.FWHPN = r.FWHPN;
  ftfeld.N = r.N;
  ftfeld.NTOTAL = r.NTOTAL;
  ftfeld.PZERO = r.PZERO;
  ftfeld.ints = r.ints;
  if (r.NTOTAL > 0) {
    f.FWHPF = r.FWHPF;
    const auto n = std::min(at(r.NTOTAL + 1), ftfeld.FFIELD.size());
    std::copy_n(r.THETAA.begin(), n, ftfeld.THETAA.begin());
    std::copy_n(r.FFIELD.begin(), n, ftfeld.FFIELD.begin());
    std::copy_n(r.FFPHAS.begin(), n, ftfeld.FFPHAS.begin());
  }
}

int NRMLZF(double PFIELD, std::span<const double> XXFT, std::span<Complex> FYXFT,
           std::span<double> S, int N) {
  if (N <= 3) return 0;
  double A = 0.0, ER = 0.0;
  int FAIL = 0;
  INT4PT(XXFT, S, N, A, ER, FAIL);
  // A zero integral (a field zero everywhere) cannot be scaled to any power.
  if (A == 0.0) return FAIL;
  const double scale = std::sqrt(PFIELD / A);
  for (int I = 1; I <= N; ++I) {
    FYXFT[at(I)] *= scale;
    S[at(I)] = absq(FYXFT[at(I)]);
  }
  return FAIL;
}

void WIDTH(int N, std::span<const double> X, std::span<const double> FY, double& FWHP) {
  FWHP = 0.0;
  if (N < 2) return;
  double Q = 0.0;
  for (int I = 1; I <= N; ++I) Q = std::max(Q, FY[at(I)]);
  if (Q == 0.0) return;  // zero everywhere: no half maximum
  auto x = [&](int i) { return X[at(i)]; };
  auto y = [&](int i) { return FY[at(i)] / Q; };  // the curve divided by its maximum

  // First point above half maximum, then the first one below it again.
  int I = 2;
  while (I <= N && y(I) <= 0.5) ++I;
  if (I > N) return;  // never rises above half maximum after the first point
  const int IL = I;
  while (I <= N && y(I) >= 0.5) ++I;
  if (I > N) return;  // never falls back below half maximum
  // Level first two points above half maximum: no flank to extrapolate.
  if (y(IL) == y(IL - 1)) return;

  const double XHPL = x(IL - 1) + (0.5 - y(IL - 1)) * (x(IL) - x(IL - 1)) / (y(IL) - y(IL - 1));
  const double XHPU = x(I) + (0.5 - y(I)) * (x(I) - x(I - 1)) / (y(I) - y(I - 1));
  FWHP = XHPU - XHPL;
}

void PFAIL(std::FILE* OT, Notes& notes, int FAIL) {
  const char* text = FAIL == 1   ? " LESS THAN 4 POINTS SUPPLIED"
                     : FAIL == 2 ? " POINTS NOT IN INCREASING OR DECREASING ORDER"
                     : FAIL == 3 ? " POINTS NOT ALL DISTINCT"
                                 : nullptr;
  if (!text) return;
  trace::put(OT, "");
  trace::put(OT, text);
  notes.blank();
  notes.put(text);
}

// The rule of INT4PT (common/quad.cpp) run on linear forms instead of
// numbers: every divided difference it forms at interval i involves
// F(i-3..i+1) only, so it is kept as its five coefficients over that
// window (slot k for F(b+k), b = i-3), and every term the rule adds to the
// integral adds its coefficients to W. The steps and their sums are those
// INT4PT forms and tests for zero, in the same order.
int int4ptWeights(std::span<const double> X, int N, std::span<double> W) {
  if (N < 4) return kIntFewPoints;
  using Form = std::array<double, 5>;
  auto x = [&](int i) { return X[at(i)]; };
  // (F(b+hi) - F(b+lo))/h, and the difference (a - c)/h of two forms.
  auto step = [](int hi, int lo, double h) {
    Form f{};
    f[at(hi)] = 1.0 / h;
    f[at(lo)] = -1.0 / h;
    return f;
  };
  auto diff = [](const Form& a, const Form& c, double h) {
    Form f;
    for (std::size_t k = 0; k < 5; ++k) f[k] = (a[k] - c[k]) / h;
    return f;
  };
  // W(b..b+4) += sum of t * form over the terms.
  auto add = [&](int b, std::initializer_list<std::pair<double, const Form*>> terms) {
    for (const auto& [t, form] : terms)
      for (int k = 0; k < 5; ++k)
        if (b + k >= 1) W[at(b + k)] += t * (*form)[at(k)];
  };
  auto shift = [](Form& f) {
    for (std::size_t k = 0; k < 4; ++k) f[k] = f[k + 1];
    f[4] = 0.0;
  };
  for (int I = 1; I <= N; ++I) W[at(I)] = 0.0;

  // First block: the cubic through points 1..4 (window b = 0).
  double H2 = x(2) - x(1), H3 = x(3) - x(2), H4 = x(4) - x(3);
  if (H2 == 0.0 || H3 == 0.0 || H4 == 0.0 || H2 + H3 == 0.0 || H3 + H4 == 0.0 ||
      H2 + H3 + H4 == 0.0)
    return kIntNotDistinct;
  const Form D3 = step(2, 1, H2);
  Form D1 = step(3, 2, H3);
  double H1 = H2 + H3;
  Form D2 = diff(D1, D3, H1);
  Form R1 = step(4, 3, H4);
  Form R2 = diff(R1, D1, H4 + H3);
  H1 = H1 + H4;
  Form R3 = diff(R2, D2, H1);
  // F(b+1), F(b+2), F(b+3) and F(b+4) alone.
  Form y1{}, y2{}, y3{}, y4{};
  y1[1] = y2[2] = y3[3] = y4[4] = 1.0;
  // H2 (F(1) + H2 (D3/2 - H2 (D2/6 - (H2 + 2 H3) R3/12)))
  add(0, {{H2, &y1},
          {H2 * H2 / 2, &D3},
          {-H2 * H2 * H2 / 6, &D2},
          {H2 * H2 * H2 * (H2 + 2 * H3) / 12, &R3}});

  // The fourth differences (R3 - D3)/s4 feed only INT4PT's error estimate:
  // D3 is not carried.
  for (int i = 3; i <= N - 1; ++i) {
    const int b = i - 3;
    if (i > 3) {
      shift(D1);
      shift(D2);
      H4 = x(i + 1) - x(i);
      const double s2 = H4 + H3, s3 = s2 + H2, s4 = s3 + H1;
      if (H4 == 0.0 || s2 == 0.0 || s3 == 0.0 || s4 == 0.0) return kIntNotDistinct;
      R1 = step(4, 3, H4);
      R2 = diff(R1, D1, s2);
      R3 = diff(R2, D2, s3);
    }
    // H3 ((F(i) + F(i-1))/2 - H3**2 (D2 + R2 + (H2 - H4) R3)/12)
    const double h3 = H3 * H3 * H3 / 12;
    add(b, {{H3 / 2, &y3}, {H3 / 2, &y2}, {-h3, &D2}, {-h3, &R2}, {-h3 * (H2 - H4), &R3}});
    if (i == N - 1) {
      // The last interval: H4 (F(N) - H4 (R1/2 + H4 (R2/6 + (2 H3 + H4) R3/12)))
      const double h4 = H4 * H4;
      add(b, {{H4, &y4}, {-h4 / 2, &R1}, {-h4 * H4 / 6, &R2}, {-h4 * H4 * (2 * H3 + H4) / 12, &R3}});
    } else {
      H1 = H2;
      H2 = H3;
      H3 = H4;
      D1 = R1;
      D2 = R2;
    }
  }
  return 0;
}
