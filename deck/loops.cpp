// Sweep variables: the point count shared by the Z and X sweeps, the
// setting of each point by repeated addition from the start values, and
// GUESS, the initial guess of the squared effective index from the stack.
#include "deck/loops.h"

#include <cmath>
#include <string>

#include "common/index.h"
#include "deck/caserec.h"
#include "deck/place.h"

namespace {

// One sweep variable: a real or an integer field, its start value and the
// loop name used in messages.
struct Var {
  double* real = nullptr;
  int* integer = nullptr;
  double start = 0.0;
  const char* name = "";
};

Var zvar(CaseRecord& st, int code) {
  auto& G = st.GRIN_MOD;
  auto& intz = st.INTZ_MOD;
  switch (code) {
    case 1: return {&st.LAYCOM_MOD.WVL, nullptr, intz.INTWVL, "WVL"};
    case 2: return {&G.GRW[1], nullptr, intz.INTGRW[1], "GRW1"};
    case 3: return {&G.QW, nullptr, intz.INTQW, "QW"};
    case 4: return {&G.NQW, nullptr, intz.INTNQW, "NQW"};
    case 5: case 6: case 7: case 8: {
      static const char* const n[] = {"XPERC1", "XPERC2", "XPERC3", "XPERC4"};
      return {&G.XPERC[at(code - 4)], nullptr, intz.INTXPERC[at(code - 4)], n[code - 5]};
    }
    case 9: case 10: case 11: {
      static const char* const n[] = {"GRW2", "GRW3", "GRW4"};
      return {&G.GRW[at(code - 7)], nullptr, intz.INTGRW[at(code - 7)], n[code - 9]};
    }
    case 12: return {nullptr, &G.NSLC1, double(intz.INTNSLC[1]), "NSLC1"};
    case 13: return {nullptr, &G.NSLC2, double(intz.INTNSLC[2]), "NSLC2"};
    case 14: return {&G.BW, nullptr, intz.INTBW, "BW"};
    case 15: return {&G.NBAR, nullptr, intz.INTNBAR, "NBAR"};
    case 16: return {nullptr, &G.NUMQW, double(intz.INTNUMQW), "NUMQW"};
    case 17: return {&st.MODSET_MOD.QZMR, nullptr, intz.INTQZMR, "QZMR"};
    case 18: return {&st.MODSET_MOD.QZMI, nullptr, intz.INTQZMI, "QZMI"};
    case 19: case 20: case 21: case 22: {
      static const char* const n[] = {"YPERC1", "YPERC2", "YPERC3", "YPERC4"};
      return {&G.YPERC[at(code - 18)], nullptr, intz.INTYPERC[at(code - 18)], n[code - 19]};
    }
    default: return {};
  }
}

// X variable of layer j; an entry naming no layer of the stack has none.
Var xvar(CaseRecord& st, int code, int j) {
  if (code == 6) return {&st.QEFFIR_MOD.JE, nullptr, st.INPUT_MOD.INJE, "JE"};
  if (code < 1 || code > 5 || j < 1 || j > 100) return {};
  const auto i = at(j);
  auto& I = st.INPUT_MOD;
  switch (code) {
    case 1: return {&st.LAYCOM_MOD.TL[i], nullptr, I.INTL[i], "TL"};
    case 2: return {&st.QEFFIR_MOD.NREAL[i], nullptr, I.INNREAL[i], "NREAL"};
    case 3: return {&st.QEFFIR_MOD.NLOSS[i], nullptr, I.INNLOSS[i], "NLOSS"};
    case 4: return {&st.LAYCOM_MOD.PER[i], nullptr, I.INPER[i], "PER"};
    default: return {&st.LAYCOM_MOD.PEI[i], nullptr, I.INPEI[i], "PEI"};
  }
}

// Points from s to the final value in steps of inc: the nearest whole
// number of steps plus one. An increment of 0 gives a single point.
int count(CaseRecord& st, const Var& v, double FINV, double inc) {
  st.ERR_MOD.NERR = 0;
  if (!v.real && !v.integer) return 1;
  if (inc == 0.0) return 1;
  const double d = (FINV - v.start) / inc;
  // Beyond two thousand million points the count no longer fits an integer.
  const double steps = d >= 0.0 ? std::trunc(d + 0.5) : std::trunc(d - 0.5);
  const double n = std::fmin(steps + 1.0, 2147483647.0);
  if (!(n >= 1.0)) {
    auto& err = st.ERR_MOD;
    err.NERR = -1;
    err.ERRMES = std::string(v.name) + " LOOP ERROR,  ENDPOINT < STARTPOINT";
    err.errWhat = "the sweep of " + std::string(v.name) + " from " + numText(v.start) +
                  " in steps of " + numText(inc) +
                  " never reaches its final value FINV=" + numText(FINV);
    return 0;
  }
  return static_cast<int>(n);
}

// Point P of one entry: the start value, or the previous value plus the
// increment (integers truncated toward zero).
void step(const Var& v, int P, double inc) {
  if (v.real) {
    *v.real = P == 1 ? v.start : *v.real + inc;
  } else if (v.integer) {
    const double next = P == 1 ? v.start : *v.integer + inc;
    *v.integer = std::fabs(next) < 2147483648.0 ? static_cast<int>(next) : *v.integer;
  }
}

}  // namespace

void sweepPlace(CaseRecord& st, bool z, int level) {
  if (level < 1 || level > (z ? 20 : 100)) return;
  const SweepSpot& s = z ? st.LOOPZ_MOD.zAt[at(level)]
                         : st.LOOP_MOD.xAt[at(level)];
  if (s.line <= 0) return;
  auto& err = st.ERR_MOD;
  err.errFile = s.file;
  err.errLine = s.line;
  err.errCol = s.col;
  err.errCard = s.card;
}

int NUMZLP(CaseRecord& st, double ZFINV, int ILZ, double ZINC) {
  return count(st, zvar(st, ILZ), ZFINV, ZINC);
}

int NUMLOO(CaseRecord& st, double FINV, int ILX, int LAYCH, double XINC) {
  return count(st, xvar(st, ILX, LAYCH), FINV, XINC);
}

void ZINCR(CaseRecord& st, int P, int level) {
  if (level < 1 || level > 20) return;
  const auto lv = at(level);
  auto& loopz = st.LOOPZ_MOD;
  auto& modset = st.MODSET_MOD;
  for (std::size_t k = 1; k <= static_cast<std::size_t>(loopz.LZCNT[lv]) && k <= 20; ++k) {
    const int code = loopz.ILZ[lv][k];
    step(zvar(st, code), P, loopz.ZINC[lv][k]);
    if (code == 17 || code == 18) modset.QZM[1] = Complex(modset.QZMR, modset.QZMI);
    if (code == 17) st.KASETS_MOD.INITGS = 0;
  }
}

void XINCR(CaseRecord& st, int P, int level) {
  auto& L = st.LAYCOM_MOD;
  if (L.LN >= 1 && L.LN <= 100) L.TL[at(L.LN)] = 0.0;
  if (level < 1 || level > 100) return;
  const auto lv = at(level);
  auto& X = st.LOOP_MOD;
  for (std::size_t k = 1; k <= static_cast<std::size_t>(X.LCNT[lv]) && k <= 100; ++k)
    step(xvar(st, X.ILX[lv][k], X.LAYCH[lv][k]), P, X.XINC[lv][k]);
}

void GUESS(CaseRecord& st) {
  // Thresholds and coefficients are single-precision constants.
  auto sp = [](float f) { return double(f); };
  auto& G = st.GRIN_MOD;
  auto& modset = st.MODSET_MOD;
  const auto& N = st.QEFFIR_MOD.NREAL;
  if (G.LGRAD == 0) {
    if (G.LBQW < 1 || G.LBQW > 100) return;
    const double t = st.LAYCOM_MOD.TL[at(G.LBQW)];
    const double b = N[at(G.LBQW)];
    const double a = G.LBQW == 1 ? 0.0 : N[at(G.LBQW - 1)];
    double f;
    if (t < sp(0.125f)) f = sp(0.758f) * (a - b) + sp(0.725f);
    else if (t < sp(0.175f)) f = sp(0.71f) * (a - b) + sp(0.551f);
    else if (t < sp(0.25f)) f = sp(0.597f) * (a - b) + sp(0.419f);
    else f = sp(0.401f) * (a - b) + sp(0.256f);
    modset.QZMR = b * b + (a * a - b * b) * f;
  } else {
    const double g = G.GRW[1];
    int l = G.LGRAD + 6;
    if (g < sp(0.125f)) l = G.LGRAD + 2;
    else if (g < sp(0.175f)) l = G.LGRAD + 3;
    else if (g < sp(0.25f)) l = G.LGRAD + 4;
    else if (g < sp(0.35f)) l = G.LGRAD + 5;
    if (l < 1 || l > 100) return;
    modset.QZMR = N[at(l)] * N[at(l)];
  }
  modset.QZM[1] = Complex(modset.QZMR, modset.QZMI);
}
