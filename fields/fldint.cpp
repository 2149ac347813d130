// FLDINT, the integrator TROMB and the integrands AFY2, FYYRL, FYYIM (see
// fldint.h). The confinement factor of layer k for mode M is
//   GAMMA_k = integral over layer k of |FY|**2 / integral over E1..E2 of |FY|**2,
// where E1 and E2 reach F1 and F2 decay lengths into the two claddings;
// the complex factor is the same ratio with FY**2.
#include "fields/fldint.h"

#include <cmath>
#include <complex>
#include <cstdio>

#include "common/fmt.h"
#include "common/index.h"
#include "common/units.h"
#include "fields/fieldrec.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "solver/structrec.h"

namespace {

constexpr double kDelw = 0.0001;  // keeps a reach finite when the cladding wave number is 0
constexpr int kLeastStatus = 4;   // modes with KM above this are treated
constexpr int kHalvings = 14;     // halvings of TROMB at most: 2**14 intervals
constexpr int kKeptLayers = 30;   // layers whose complex factor the results table keeps

// Report lines go to the main report of a one-dimensional problem, and
// are built only when they are written.
bool shown(const State& st) { return st.QEFFIR_MOD.LXYOPT < 1 && reportFile(st) != nullptr; }
void put(State& st, const ed::Line& l) {
  if (shown(st)) reportPut(st, l);
}
void putEmpty(State& st, int n) {
  for (int i = 0; i < n; ++i) put(st, ed::Line());
}

// FY of mode MM at X, carried from the interface above X (from the top
// interface L1 into the upper cladding, from the bottom interface L2 into
// the lower one) by the layer matrix of the distance:
//   FY(X) = C*FY(L) + A*FZ(L),  (C, A) = first row of LAYMAT(KO*(X - XL(L))).
Complex fieldAt(const State& st, double X) {
  const int MM = st.FLDINT_MOD.MM;
  const auto& fy = st.FIELD_MOD.FYM[at(MM)];
  const auto& fz = st.FIELD_MOD.FZM[at(MM)];
  const auto& XL = st.LAYCOM_MOD.XL;
  const auto& WX = st.MATSYS_MOD.WX;
  const auto& YN = st.STRUCT_MOD.YN;
  const double KO = st.LAYCOM_MOD.KO;
  const Complex KC = st.STRUCT_MOD.KCC;
  const int L1 = st.BDYCON_MOD.L1, L2 = st.BDYCON_MOD.L2, LN = st.LAYCOM_MOD.LN;
  Complex C, B, A;
  auto carry = [&](int L, int layer) {
    LAYMAT(KO * (X - XL[L]), WX[layer], KC, YN[layer], C, B, A);
    return C * fy[L] + A * fz[L];
  };
  if (X < XL[L1]) return carry(L1, 1);
  if (X > XL[L2]) return carry(L2, LN);
  for (int L = L1; L <= L2; ++L)
    if (X == XL[L]) return fy[L];
  for (int L = L1; L < L2; ++L)
    if (XL[L] < X && X < XL[L + 1]) return carry(L, L + 1);
  return {};  // not a position (NaN)
}

// Report line R(k) of mode M.
void ratioLine(State& st, int M, int k) {
  if (!shown(st)) return;
  const FldintRecord& fldint = st.FLDINT_MOD;
  const auto K = at(k);
  ed::Line l;
  l.X(2).A("MODE").I(M, 3).A(":").X(2).A("LAYER=").I(k, 2);
  if (st.GAMSEL_MOD.COMPGAM == 1)
    l.X(31).A("GAMMA= ").E(fldint.RATIO[K], 12, 6).slash().X(23).A("CMPLX GAM=( ")
        .E(fldint.CPXRAT[K].real(), 12, 6).X(4).E(fldint.CPXRAT[K].imag(), 12, 6).A(")");
  else
    l.X(11).A("GAMMA= ").E(fldint.RATIO[K], 12, 6);
  put(st, l);
}

// Layer k of mode M, integrated from A to B: RATIO(k), the complex factor,
// the report line and RA(M, k).
void treat(State& st, int M, int k, double A, double B) {
  FldintRecord& fldint = st.FLDINT_MOD;
  const double eps = st.QEFFIR_MOD.GAMEPS;
  const auto K = at(k);
  TROMB(st, A, B, 1, fldint.NUM, eps);
  if (st.GAMSEL_MOD.COMPGAM == 1) {
    TROMB(st, A, B, 2, fldint.NUMRL, eps);
    TROMB(st, A, B, 3, fldint.NUMIM, eps);
    const Complex den{fldint.DENRL, fldint.DENIM};
    fldint.CPXRAT[K] = den != Complex{} ? Complex{fldint.NUMRL, fldint.NUMIM} / den : Complex{};
    if (k <= kKeptLayers) fldint.MYCPXRAT[K] = fldint.CPXRAT[K];
  }
  fldint.RATIO[K] = fldint.DENOM != 0.0 ? fldint.NUM / fldint.DENOM : 0.0;
  ratioLine(st, M, k);
  st.FIELD_MOD.RA[at(M)][K] = fldint.RATIO[K];
}

}  // namespace

double AFY2(const State& st, double X) { return std::norm(fieldAt(st, X)); }

double FYYRL(const State& st, double X) {
  const Complex f = fieldAt(st, X);
  return f.real() * f.real() - f.imag() * f.imag();
}

double FYYIM(const State& st, double X) {
  const Complex f = fieldAt(st, X);
  return 2.0 * f.real() * f.imag();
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

void TROMB(const State& st, double A, double B, int FUNC, double& VAL, double GAMEPS) {
  auto afy2 = [&st](double X) { return AFY2(st, X); };
  auto fyyrl = [&st](double X) { return FYYRL(st, X); };
  auto fyyim = [&st](double X) { return FYYIM(st, X); };
  switch (FUNC) {
    case 1: TROMB(A, B, afy2, VAL, GAMEPS); return;
    case 2: TROMB(A, B, fyyrl, VAL, GAMEPS); return;
    case 3: TROMB(A, B, fyyim, VAL, GAMEPS); return;
    default: VAL = 0.0;
  }
}

void FLDINT(State& st) {
  FldintRecord& fldint = st.FLDINT_MOD;
  const LaycomRecord& c = st.LAYCOM_MOD;
  const LoopRecord& lp = st.LOOP_MOD;
  const GamselRecord& gamsel = st.GAMSEL_MOD;
  const MatsysRecord& matsys = st.MATSYS_MOD;
  const double eps = st.QEFFIR_MOD.GAMEPS;
  const int LN = c.LN;

  if (shown(st)) {
    putEmpty(st, 5);
    put(st, ed::Line().X(5).A("OUTPUT OF SUBROUTINE FLDINT:"));
    putEmpty(st, 2);
    put(st, ed::Line().A("     GAMMA EPSILON= ", 20).E(eps, 11, 4));
    putEmpty(st, 1);
  }

  for (int M = 1; M <= st.MODSET_MOD.NM; ++M) {
    // An empty slot of the complete searches has no mode to integrate.
    const int KGSS = st.KASETS_MOD.KGSS;
    if (st.MODSET_MOD.KM[at(M)] == kNoMode && (KGSS == 4 || KGSS == 5)) continue;
    fldint.MM = M;
    SYSMAT(st, st.MODSET_MOD.QZM[at(M)], st.STRUCT_MOD.KCC, 5);
    if (st.MODSET_MOD.KM[at(M)] <= kLeastStatus) continue;

    // Limits: F1 and F2 decay lengths 1/|KO*KC*WX| beyond the outer interfaces.
    const Complex kcko = c.KO * st.STRUCT_MOD.KCC;
    fldint.A1 = st.CFINT_MOD.F1 / (std::abs(kcko * matsys.WX[1]) + kDelw);
    fldint.A2 = st.CFINT_MOD.F2 / (std::abs(kcko * matsys.WX[at(LN)]) + kDelw);
    fldint.E1 = c.XL[at(st.BDYCON_MOD.L1)] - fldint.A1;
    fldint.E2 = c.XL[at(st.BDYCON_MOD.L2)] + fldint.A2;

    TROMB(st, fldint.E1, fldint.E2, 1, fldint.DENOM, eps);
    if (fldint.DENOM == 0.0 && shown(st))
      put(st, ed::Line().X(2).A("MODE").I(M, 3).A(":").X(2)
              .A("DENOM= 0 (FIELD IS ZERO), CONFINEMENT FACTORS SET TO 0."));
    if (gamsel.COMPGAM == 1) {
      TROMB(st, fldint.E1, fldint.E2, 2, fldint.DENRL, eps);
      TROMB(st, fldint.E1, fldint.E2, 3, fldint.DENIM, eps);
      if (fldint.DENRL == 0.0 && fldint.DENIM == 0.0 && shown(st))
        put(st, ed::Line().X(2).A("MODE").I(M, 3).A(":").X(2)
                .A("DENRL= DENIM= 0, COMPLEX CONFINEMENT FACTORS SET TO 0."));
    }

    const bool listed = lp.LAYCNT >= 1;
    if (gamsel.GAMCALC != 0 || (listed && lp.LAYOUT[1] == 1)) treat(st, M, 1, fldint.E1, c.XL[1]);

    // Inner layers LAYR = L + 1, L = 1..LN-2; a listed layer k gives L = k - 1.
    const int LAST = gamsel.GAMCALC >= 1 ? LN - 2 : lp.LAYCNT;
    for (int j = 1; j <= LAST; ++j) {
      const int L = gamsel.GAMCALC >= 1 ? j : lp.LAYOUT[at(j)] - 1;
      if (L > 0 && L <= LN - 2) treat(st, M, L + 1, c.XL[at(L)], c.XL[at(L + 1)]);
    }

    if (gamsel.GAMCALC != 0 || (listed && lp.LAYOUT[at(lp.LAYCNT)] == LN))
      treat(st, M, LN, c.XL[at(LN - 1)], fldint.E2);

    // LAYER comes from the deck unchecked: outside the table it gives 0.
    const int LAYER = st.CFINT_MOD.LAYER;
    st.QEFFIR_MOD.GAMMA[at(M)] = LAYER >= 1 && LAYER <= 100 ? fldint.RATIO[at(LAYER)] : 0.0;
  }
}
