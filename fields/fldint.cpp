// FLDINT (see fldint.h). The confinement factor of layer k for mode M is
// its share of the power flux,
//   GAMMA_k = integral over layer k of w_k |FY|**2 / the same over every layer,
// w_k = 1 in TE and Re(n_eff/PE(k)) relative to the upper cladding in TM
// (see profile.h); the complex factor is the same ratio with FY**2 and
// w_k = PE(1)/PE(k) in TM. Every integral is exact (layerIntegral,
// claddingIntegral), the claddings' to infinity where the field decays.
#include "fields/fldint.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <optional>
#include <span>

#include "common/fmt.h"
#include "common/index.h"
#include "common/units.h"
#include "fields/fieldrec.h"
#include "fields/profile.h"
#include "fields/state.h"
#include "fields/trace.h"
#include "solver/matsys.h"
#include "solver/structrec.h"

namespace {

constexpr double kDelw = 0.0001;  // keeps a reach finite when the cladding wave number is 0
constexpr int kLeastStatus = 4;   // modes with KM above this are treated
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

// Layer k of mode M: RATIO(k), the complex factor, the report line and
// RA(M, k), from the layer's integrals I.
void treat(Call& c, const FieldIntegral& I, int M, int k) {
  FldintRecord& fldint = c.r.record;
  const auto K = at(k);
  fldint.NUM = I.power;
  if (c.s.COMPGAM == 1) {
    fldint.NUMRL = I.square.real();
    fldint.NUMIM = I.square.imag();
    const Complex den{fldint.DENRL, fldint.DENIM};
    fldint.CPXRAT[K] = den != Complex{} ? Complex{fldint.NUMRL, fldint.NUMIM} / den : Complex{};
    if (k <= kKeptLayers) fldint.MYCPXRAT[K] = fldint.CPXRAT[K];
  }
  fldint.RATIO[K] = fldint.DENOM != 0.0 ? fldint.NUM / fldint.DENOM : 0.0;
  ratioLine(c, M, k);
  c.r.RA.push_back({M, k, fldint.RATIO[K]});
}

// The integrals over every layer 1..LN of the mode QZ whose interface
// fields are FY, FZ and wave numbers WX: the finite layers carried from the
// interface above them; an open cladding into which the field decays to
// infinity; a cladding that does not bound the field (a leaky mode, a
// fixed boundary) over its reach A1 or A2. Each weighted into the power
// flux (power) and its complex form (square), see profile.h.
std::vector<FieldIntegral> integrals(const Structure& S, const BdyconRecord& B,
                                     const std::vector<Complex>& WX, std::span<const Complex> FY,
                                     std::span<const Complex> FZ, Complex QZ,
                                     const FldintRecord& fldint) {
  const int LN = S.LM, L1 = B.L1, L2 = B.L2;
  const double KO = S.KS;
  const Complex KC = S.KCC;
  const auto& YN = S.YN;
  std::vector<FieldIntegral> I(at(LN) + 1);
  const auto decays = [&](int kind, int layer) {
    return kind <= 1 && (KO * KC * WX[at(layer)]).imag() > 0.0;
  };
  I[1] = decays(B.KBC1, 1) ? claddingIntegral(KO, KC, WX[1], FY[at(L1)])
                           : layerIntegral(KO, KC, WX[1], YN[1], FY[at(L1)], -FZ[at(L1)], fldint.A1);
  // A finite layer is as thick as the kernel took it: TR/KO (rounded to
  // single precision in the deck's specified reading).
  for (int L = L1; L < L2; ++L)
    I[at(L + 1)] = layerIntegral(KO, KC, WX[at(L + 1)], YN[at(L + 1)], FY[at(L)], FZ[at(L)],
                                 S.TR[at(L + 1)].real() / KO);
  I[at(LN)] = decays(B.KBC2, LN)
                  ? claddingIntegral(KO, KC, WX[at(LN)], FY[at(L2)])
                  : layerIntegral(KO, KC, WX[at(LN)], YN[at(LN)], FY[at(L2)], FZ[at(L2)], fldint.A2);
  for (int L = 1; L <= LN; ++L) {
    I[at(L)].power *= fluxWeight(QZ, YN[at(L)], YN[1]);
    I[at(L)].square *= squareWeight(YN[at(L)], YN[1]);
  }
  return I;
}

// The factors of mode M, whose field is FY, FZ at the wave numbers WX.
void mode(Call& c, const Structure& S, const BdyconRecord& B, const std::vector<Complex>& WX,
          std::span<const Complex> FY, std::span<const Complex> FZ, Complex QZ, int M) {
  FldintRecord& fldint = c.r.record;
  const FldintSettings& s = c.s;
  const int LN = S.LM;
  const auto& XL = S.XL;

  // The reach of a cladding that does not bound the field: F1 and F2 decay
  // lengths 1/|KO*KC*WX| beyond the outer interfaces.
  const Complex kcko = S.KS * S.KCC;
  fldint.A1 = s.F1 / (std::abs(kcko * WX[1]) + kDelw);
  fldint.A2 = s.F2 / (std::abs(kcko * WX[at(LN)]) + kDelw);
  fldint.E1 = XL[at(B.L1)] - fldint.A1;
  fldint.E2 = XL[at(B.L2)] + fldint.A2;

  const std::vector<FieldIntegral> I = integrals(S, B, WX, FY, FZ, QZ, fldint);
  FieldIntegral total;
  for (int L = 1; L <= LN; ++L) {
    total.power += I[at(L)].power;
    total.square += I[at(L)].square;
  }
  fldint.DENOM = total.power;
  if (fldint.DENOM == 0.0 && c.OT)
    ed::put(c.OT, ed::Line().X(2).A("MODE").I(M, 3).A(":").X(2)
                      .A("DENOM= 0 (FIELD IS ZERO), CONFINEMENT FACTORS SET TO 0."));
  if (s.COMPGAM == 1) {
    fldint.DENRL = total.square.real();
    fldint.DENIM = total.square.imag();
    if (fldint.DENRL == 0.0 && fldint.DENIM == 0.0 && c.OT)
      ed::put(c.OT, ed::Line().X(2).A("MODE").I(M, 3).A(":").X(2)
                        .A("DENRL= DENIM= 0, COMPLEX CONFINEMENT FACTORS SET TO 0."));
  }

  const int LAYCNT = s.LAYCNT;
  auto LAYOUT = [&s](int j) { return at(j) < s.LAYOUT.size() ? s.LAYOUT[at(j)] : 0; };
  const bool listed = LAYCNT >= 1;
  if (s.GAMCALC != 0 || (listed && LAYOUT(1) == 1)) treat(c, I[1], M, 1);

  // Inner layers LAYR = L + 1, L = 1..LN-2; a listed layer k gives L = k - 1.
  const int LAST = s.GAMCALC >= 1 ? LN - 2 : LAYCNT;
  for (int j = 1; j <= LAST; ++j) {
    const int L = s.GAMCALC >= 1 ? j : LAYOUT(j) - 1;
    if (L > 0 && L <= LN - 2) treat(c, I[at(L + 1)], M, L + 1);
  }

  if (s.GAMCALC != 0 || (listed && LAYOUT(LAYCNT) == LN)) treat(c, I[at(LN)], M, LN);

  // LAYER comes from the deck unchecked: outside the table it gives 0.
  const int LAYER = s.LAYER;
  const bool inTable = LAYER >= 1 && at(LAYER) < fldint.RATIO.size();
  c.r.GAMMA.push_back({M, inTable ? fldint.RATIO[at(LAYER)] : 0.0});
}

}  // namespace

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
    mode(c, S, B, M->WX, fields.FYM[at(m)], fields.FZM[at(m)], modes.QZM[at(m)], m);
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
