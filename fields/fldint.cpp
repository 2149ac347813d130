// FLDINT, the integrator TROMB and the integrands AFY2, FYYRL, FYYIM (see
// fldint.h). The confinement factor of layer k for mode M is
//   GAMMA_k = integral over layer k of |FY|**2 / integral over E1..E2 of |FY|**2,
// where E1 and E2 reach F1 and F2 decay lengths into the two claddings;
// the complex factor is the same ratio with FY**2.
#include "fields/fldint.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include <optional>

#include "common/fmt.h"
#include "common/index.h"
#include "common/units.h"
#include "fields/fieldrec.h"
#include "fields/state.h"
#include "fields/trace.h"
#include "solver/matsys.h"
#include "solver/structrec.h"

namespace {

constexpr double kDelw = 0.0001;  // keeps a reach finite when the cladding wave number is 0
constexpr int kLeastStatus = 4;   // modes with KM above this are treated
constexpr int kHalvings = 14;     // halvings of TROMB at most: 2**14 intervals
constexpr int kKeptLayers = 30;   // layers whose complex factor the results table keeps

void putEmpty(std::FILE* OT, int n) {
  for (int i = 0; i < n; ++i) trace::put(OT, ed::Line());
}

// One FLDINT call: its inputs and its result.
struct Call {
  const FldintSettings& s;
  std::FILE* OT;  // the report, null when none is written
  FldintResult& r;
};

// Report line R(k) of mode M.
void ratioLine(const Call& c, int M, int k) {
  if (!c.OT) return;
  const FldintRecord& fldint = c.r.record;
  const auto K = at(k);
  ed::Line l;
  l.X(2).A("MODE").I(M, 3).A(":").X(2).A("LAYER=").I(k, 2);
  if (c.s.COMPGAM == 1)
    l.X(31).A("GAMMA= ").E(fldint.RATIO[K], 12, 6).slash().X(23).A("CMPLX GAM=( ")
        .E(fldint.CPXRAT[K].real(), 12, 6).X(4).E(fldint.CPXRAT[K].imag(), 12, 6).A(")");
  else
    l.X(11).A("GAMMA= ").E(fldint.RATIO[K], 12, 6);
  ed::put(c.OT, l);
}

// Layer k of mode M, integrated from A to B: RATIO(k), the complex factor,
// the report line and RA(M, k).
void treat(Call& c, const ModeFieldAt& f, int M, int k, double A, double B) {
  FldintRecord& fldint = c.r.record;
  const double eps = c.s.GAMEPS;
  const auto K = at(k);
  TROMB(f, A, B, 1, fldint.NUM, eps);
  if (c.s.COMPGAM == 1) {
    TROMB(f, A, B, 2, fldint.NUMRL, eps);
    TROMB(f, A, B, 3, fldint.NUMIM, eps);
    const Complex den{fldint.DENRL, fldint.DENIM};
    fldint.CPXRAT[K] = den != Complex{} ? Complex{fldint.NUMRL, fldint.NUMIM} / den : Complex{};
    if (k <= kKeptLayers) fldint.MYCPXRAT[K] = fldint.CPXRAT[K];
  }
  fldint.RATIO[K] = fldint.DENOM != 0.0 ? fldint.NUM / fldint.DENOM : 0.0;
  ratioLine(c, M, k);
  c.r.RA.push_back({M, k, fldint.RATIO[K]});
}

// The factors of mode M from its field f.
void mode(Call& c, const Structure& S, const BdyconRecord& B, const ModeFieldAt& f, int M) {
  FldintRecord& fldint = c.r.record;
  const FldintSettings& s = c.s;
  const double eps = s.GAMEPS;
  const int LN = S.LM;
  const auto& XL = S.XL;

  // Limits: F1 and F2 decay lengths 1/|KO*KC*WX| beyond the outer interfaces.
  const Complex kcko = S.KS * S.KCC;
  fldint.A1 = s.F1 / (std::abs(kcko * f.T.WX[1]) + kDelw);
  fldint.A2 = s.F2 / (std::abs(kcko * f.T.WX[at(LN)]) + kDelw);
  fldint.E1 = XL[at(B.L1)] - fldint.A1;
  fldint.E2 = XL[at(B.L2)] + fldint.A2;

  TROMB(f, fldint.E1, fldint.E2, 1, fldint.DENOM, eps);
  if (fldint.DENOM == 0.0 && c.OT)
    ed::put(c.OT, ed::Line().X(2).A("MODE").I(M, 3).A(":").X(2)
                      .A("DENOM= 0 (FIELD IS ZERO), CONFINEMENT FACTORS SET TO 0."));
  if (s.COMPGAM == 1) {
    TROMB(f, fldint.E1, fldint.E2, 2, fldint.DENRL, eps);
    TROMB(f, fldint.E1, fldint.E2, 3, fldint.DENIM, eps);
    if (fldint.DENRL == 0.0 && fldint.DENIM == 0.0 && c.OT)
      ed::put(c.OT, ed::Line().X(2).A("MODE").I(M, 3).A(":").X(2)
                        .A("DENRL= DENIM= 0, COMPLEX CONFINEMENT FACTORS SET TO 0."));
  }

  const int LAYCNT = s.LAYCNT;
  auto LAYOUT = [&s](int j) { return at(j) < s.LAYOUT.size() ? s.LAYOUT[at(j)] : 0; };
  const bool listed = LAYCNT >= 1;
  if (s.GAMCALC != 0 || (listed && LAYOUT(1) == 1)) treat(c, f, M, 1, fldint.E1, XL[1]);

  // Inner layers LAYR = L + 1, L = 1..LN-2; a listed layer k gives L = k - 1.
  const int LAST = s.GAMCALC >= 1 ? LN - 2 : LAYCNT;
  for (int j = 1; j <= LAST; ++j) {
    const int L = s.GAMCALC >= 1 ? j : LAYOUT(j) - 1;
    if (L > 0 && L <= LN - 2) treat(c, f, M, L + 1, XL[at(L)], XL[at(L + 1)]);
  }

  if (s.GAMCALC != 0 || (listed && LAYOUT(LAYCNT) == LN))
    treat(c, f, M, LN, XL[at(LN - 1)], fldint.E2);

  // LAYER comes from the deck unchecked: outside the table it gives 0.
  const int LAYER = s.LAYER;
  const bool inTable = LAYER >= 1 && at(LAYER) < fldint.RATIO.size();
  c.r.GAMMA.push_back({M, inTable ? fldint.RATIO[at(LAYER)] : 0.0});
}

}  // namespace

// FY of the mode at X, carried from the interface above X (from the top
// interface L1 into the upper cladding, from the bottom interface L2 into
// the lower one) by the layer matrix of the distance:
//   FY(X) = C*FY(L) + A*FZ(L),  (C, A) = first row of LAYMAT(KO*(X - XL(L))).
Complex ModeFieldAt::operator()(double X) const {
  const auto& fy = FY;
  const auto& fz = FZ;
  const auto& XL = S.XL;
  const auto& WX = T.WX;
  const auto& YN = S.YN;
  const double KO = S.KS;
  const Complex KC = S.KCC;
  const int L1 = B.L1, L2 = B.L2, LN = S.LM;
  Complex C, Bl, A;
  auto carry = [&](int L, int layer) {
    LAYMAT(KO * (X - XL[at(L)]), WX[at(layer)], KC, YN[at(layer)], C, Bl, A);
    return C * fy[at(L)] + A * fz[at(L)];
  };
  if (X < XL[at(L1)]) return carry(L1, 1);
  if (X > XL[at(L2)]) return carry(L2, LN);
  for (int L = L1; L <= L2; ++L)
    if (X == XL[at(L)]) return fy[at(L)];
  for (int L = L1; L < L2; ++L)
    if (XL[at(L)] < X && X < XL[at(L + 1)]) return carry(L, L + 1);
  return {};  // not a position (NaN)
}

double AFY2(const ModeFieldAt& f, double X) { return std::norm(f(X)); }

double FYYRL(const ModeFieldAt& f, double X) {
  const Complex v = f(X);
  return v.real() * v.real() - v.imag() * v.imag();
}

double FYYIM(const ModeFieldAt& f, double X) {
  const Complex v = f(X);
  return 2.0 * v.real() * v.imag();
}

// Trapezoidal sums on 2**N intervals of width H = (B - A)/2**N:
//   T(1) = (F(A) + F(B))*H0/2,
//   T(N+1) = T(N)/2 + H0/2**N * sum of F(A + I*H0/2**N), odd I < 2**N,
// each halving reusing the points of the last. The rule stops at the first
// N with |T(N+1) - T(N)| < GAMEPS*|T(N+1)|, which measures the change of
// one halving and not the error of T(N+1) (for a smooth integrand the
// error is about a third of that change); it also stops at once when T(2)
// is exactly 0. The 14-halving cap bounds the work at 2**14 + 1 integrand
// values whatever GAMEPS is (0 or negative never stops earlier) and ends
// an integrand that never settles (NaN values).
void TROMB(double A, double B, Integrand F, double& VAL, double GAMEPS, int* halvings) {
  std::array<double, kHalvings + 2> T{};  // T(1..15), [0] unused
  const double H0 = B - A;
  T[1] = (F(A) + F(B)) * H0 / 2.0;
  double ERR = 99.0;
  int N = 1;
  for (;; ++N) {
    const double parts = std::ldexp(1.0, N);  // 2**N
    double sum = 0.0;
    for (long long I = 1; I < (1LL << N); I += 2) sum += F(A + static_cast<double>(I) * H0 / parts);
    const auto n = at(N);
    T[n + 1] = T[n] / 2.0 + H0 * sum / parts;
    if (T[n + 1] != 0.0) ERR = std::fabs((T[n + 1] - T[n]) / T[n + 1]);
    if (ERR == 99.0 || ERR < GAMEPS || N == kHalvings) break;
  }
  VAL = T[at(N) + 1];
  if (halvings) *halvings = N;
}

void TROMB(const ModeFieldAt& f, double A, double B, int FUNC, double& VAL, double GAMEPS) {
  auto afy2 = [&f](double X) { return AFY2(f, X); };
  auto fyyrl = [&f](double X) { return FYYRL(f, X); };
  auto fyyim = [&f](double X) { return FYYIM(f, X); };
  switch (FUNC) {
    case 1: TROMB(A, B, afy2, VAL, GAMEPS); return;
    case 2: TROMB(A, B, fyyrl, VAL, GAMEPS); return;
    case 3: TROMB(A, B, fyyim, VAL, GAMEPS); return;
    default: VAL = 0.0;
  }
}

FldintResult FLDINT(const Structure& S, const BdyconRecord& B, const ModeList& modes,
                    const ModeInterfaces& fields, const FldintSettings& s,
                    const FldintRecord& kept, std::FILE* OT, MatsysRecord* M) {
  FldintResult r;
  r.record = kept;
  if (r.record.RATIO.size() < at(S.LM + 1)) r.record.RATIO.resize(at(S.LM + 1));
  if (r.record.CPXRAT.size() < at(S.LM + 1)) r.record.CPXRAT.resize(at(S.LM + 1));
  Call c{s, OT, r};
  if (OT) {
    putEmpty(OT, 5);
    ed::put(OT, ed::Line().X(5).A("OUTPUT OF SUBROUTINE FLDINT:"));
    putEmpty(OT, 2);
    ed::put(OT, ed::Line().A("     GAMMA EPSILON= ", 20).E(s.GAMEPS, 11, 4));
    putEmpty(OT, 1);
  }

  std::optional<MatsysRecord> own;
  M = &workspace(S, B, M, own);
  for (int m = 1; m <= modes.NM; ++m) {
    // An empty slot of the complete searches has no mode to integrate.
    const int KM = modes.KM[at(m)];
    if (KM == kNoMode && (s.KGSS == 4 || s.KGSS == 5)) continue;
    r.record.MM = m;
    SYSMAT(S, B, *M, modes.QZM[at(m)], S.KCC, 5);
    if (KM <= kLeastStatus) continue;
    const ModeFieldAt f{S, B, *M, fields.FYM[at(m)], fields.FZM[at(m)]};
    mode(c, S, B, f, m);
  }
  return r;
}

FldintSettings fldintSettings(const State& st) {
  FldintSettings s;
  s.GAMEPS = st.QEFFIR_MOD.GAMEPS;
  s.F1 = st.CFINT_MOD.F1;
  s.F2 = st.CFINT_MOD.F2;
  s.LAYER = st.CFINT_MOD.LAYER;
  s.COMPGAM = st.GAMSEL_MOD.COMPGAM;
  s.GAMCALC = st.GAMSEL_MOD.GAMCALC;
  s.LAYCNT = st.LOOP_MOD.LAYCNT;
  s.LAYOUT.assign(st.LOOP_MOD.LAYOUT.begin(), st.LOOP_MOD.LAYOUT.end());
  s.KGSS = st.KASETS_MOD.KGSS;
  return s;
}

void FLDINT(State& st) {
  ModeList modes;
  const auto& modset = st.MODSET_MOD;
  modes.NM = std::clamp(modset.NM, 0, static_cast<int>(modset.QZM.size()) - 1);
  modes.QZM.assign(modset.QZM.begin(), modset.QZM.end());
  modes.KM.assign(modset.KM.begin(), modset.KM.end());
  ModeInterfaces fields;
  for (int M = 0; M <= modes.NM; ++M) {
    const auto& fy = st.FIELD_MOD.FYM[at(M)];
    const auto& fz = st.FIELD_MOD.FZM[at(M)];
    fields.FYM.emplace_back(fy.begin(), fy.end());
    fields.FZM.emplace_back(fz.begin(), fz.end());
  }
  std::FILE* OT = st.QEFFIR_MOD.LXYOPT < 1 ? reportFile(st) : nullptr;
  const FldintResult r = FLDINT(st.STRUCT_MOD, st.BDYCON_MOD, modes, fields, fldintSettings(st),
                                st.FLDINT_MOD, OT, &st.MATSYS_MOD);
  st.FLDINT_MOD = r.record;
  for (const LayerFactor& f : r.RA) st.FIELD_MOD.RA[at(f.M)][at(f.k)] = f.RA;
  for (const ModeGamma& g : r.GAMMA) st.QEFFIR_MOD.GAMMA[at(g.M)] = g.GAMMA;
}
