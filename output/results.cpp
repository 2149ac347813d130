// The results table (see results.h). LABELS and WRITE walk the columns in
// one order through the same helpers, so a header and its rows always
// agree column by column.
#include "output/results.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/fmt.h"
#include "common/index.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/fldint.h"
#include "output/record.h"
#include "solver/czerom.h"
#include "solver/matsys.h"

namespace {

constexpr int kZTable = 20;       // levels and entries of the Z tables
constexpr int kXTable = 100;      // levels and entries of the X tables
constexpr int kKeptLayers = 30;   // layers with a kept complex factor


// Layouts of one column, each closed by its TAB.
void labelW(ed::Line& l, std::string_view s) { l.X(4).A(s, 5).X(4).A("\t"); }
void labelN(ed::Line& l, std::string_view s) { l.X(4).A(s, 9).A("\t"); }
// NAME(j) in 2X A6 I2 ")" 2X.
void labelLayer(ed::Line& l, std::string_view name, int j) {
  l.X(2).A(name, 6).I(j, 2).A(")").X(2).A("\t");
}
void real(ed::Line& l, double v) { l.ES(v, 13, 6).A("\t"); }
void integer(ed::Line& l, int v) { l.X(4).I(v, 4).X(5).A("\t"); }

// The levels whose values are not already in the file name.
bool zShown(const State& st, int L, int SPLTFL) {
  return SPLTFL == 0 || (SPLTFL == 1 && st.NLOOP_MOD.LOOPN == 0 && L == st.NLOOP_MOD.NLOOPZ);
}
bool xShown(const State& st, int L, int SPLTFL) {
  return SPLTFL == 0 || (SPLTFL == 1 && L == st.NLOOP_MOD.LOOPN);
}

// Calls f(code) for every Z column shown, in level order.
template <typename Fn>
void eachZ(const State& st, int SPLTFL, Fn f) {
  const LoopzRecord& z = st.LOOPZ_MOD;
  for (int L = 1; L <= std::min(st.NLOOP_MOD.NLOOPZ, kZTable); ++L) {
    if (!zShown(st, L, SPLTFL)) continue;
    for (int K = 1; K <= std::min(z.LZCNT[at(L)], kZTable); ++K) f(z.ILZ[at(L)][at(K)]);
  }
}

// Calls f(code, layer) for every X column shown; levels beyond the tables
// hold no entries.
template <typename Fn>
void eachX(const State& st, int SPLTFL, Fn f) {
  const LoopRecord& x = st.LOOP_MOD;
  for (int L = 1; L <= std::min(st.NLOOP_MOD.LOOPN, kXTable); ++L) {
    if (!xShown(st, L, SPLTFL)) continue;
    for (int K = 1; K <= std::min(x.LCNT[at(L)], kXTable); ++K)
      f(x.ILX[at(L)][at(K)], x.LAYCH[at(L)][at(K)]);
  }
}

// Whether Z code `code` is a column of this table already.
bool zColumn(const State& st, int SPLTFL, int code) {
  bool found = false;
  eachZ(st, SPLTFL, [&](int c) { found = found || c == code; });
  return found;
}

void zLabel(ed::Line& l, int code) {
  static constexpr std::string_view kW[] = {"",     "WVL",  "GRW1",  "QW",    "NQW",
                                            "",     "",     "",      "",      "GRW2",
                                            "GRW3", "GRW4", "NSLC1", "NSLC2", "BW",
                                            "NBAR", "",     "QZMR",  "QZMI"};
  if (code >= 5 && code <= 8) {
    const char n[] = {'X', 'P', 'E', 'R', 'C', '(', char('0' + code - 4), ')'};
    labelN(l, std::string_view(n, sizeof n));
  } else if (code >= 19 && code <= 22) {
    const char n[] = {'Y', 'P', 'E', 'R', 'C', '(', char('0' + code - 18), ')'};
    labelN(l, std::string_view(n, sizeof n));
  } else if (code == 16) {
    labelN(l, "NUMQWS");
  } else if (code >= 1 && code <= 18) {
    labelW(l, kW[code]);
  }
}

// The value of Z code `code` at the current point; NSLC1, NSLC2 and NUMQW
// are whole numbers.
double zNumber(const State& st, int code) {
  const GrinRecord& g = st.GRIN_MOD;
  const ModsetRecord& m = st.MODSET_MOD;
  switch (code) {
    case 1: return st.LAYCOM_MOD.WVL;
    case 2: return g.GRW[1];
    case 3: return g.QW;
    case 4: return g.NQW;
    case 5: case 6: case 7: case 8: return g.XPERC[at(code - 4)];
    case 9: case 10: case 11: return g.GRW[at(code - 7)];
    case 12: return g.NSLC1;
    case 13: return g.NSLC2;
    case 14: return g.BW;
    case 15: return g.NBAR;
    case 16: return g.NUMQW;
    case 17: return m.QZMR;
    case 18: return m.QZMI;
    case 19: case 20: case 21: case 22: return g.YPERC[at(code - 18)];
    default: return 0.0;
  }
}

bool zWhole(int code) { return code == 12 || code == 13 || code == 16; }
bool zKnown(int code) { return code >= 1 && code <= 22; }

void zValue(const State& st, ed::Line& l, int code) {
  if (!zKnown(code)) return;
  if (zWhole(code)) integer(l, static_cast<int>(zNumber(st, code)));
  else real(l, zNumber(st, code));
}

// X codes 1..5; code 6 (JE) has no column.
constexpr std::string_view kXName[] = {"", "TL(", "NREAL(", "NLOSS(", "PER(", "PEI("};

// The value of X code `code` (1..5) of layer j at the current point.
double xNumber(const State& st, int code, int j) {
  const LaycomRecord& c = st.LAYCOM_MOD;
  const QeffirRecord& q = st.QEFFIR_MOD;
  const auto J = at(j);
  switch (code) {
    case 1: return c.TL[J];
    case 2: return q.NREAL[J];
    case 3: return q.NLOSS[J];
    case 4: return c.PER[J];
    case 5: return c.PEI[J];
    default: return 0.0;
  }
}

void xValue(const State& st, ed::Line& l, int code, int j) {
  if (code >= 1 && code <= 5) real(l, xNumber(st, code, j));
}

// A label of the table without its padding: "XPERC(1)", "TL(3)".
std::string bare(const ed::Line& l) {
  std::string s;
  for (char ch : l.str())
    if (ch != ' ' && ch != '\t') s.push_back(ch);
  return s;
}

// The group index and dispersion of the last converged mode, the mode
// the table's WZ and QZ show (0 where the slot's derivatives do not exist).
Mode lastSlopes(const State& st) {
  const auto& modset = st.MODSET_MOD;
  Mode m;
  for (int M = modset.NM; M >= 1; --M) {
    if (modset.KM[at(M)] < 5 || modset.KM[at(M)] > 7) continue;
    m.qz = modset.QZM[at(M)];
    m.neff = st.QEFFIR_MOD.WZM[at(M)];
    addSlopes(m, st, M, layersOf(st), false);
    break;
  }
  return m;
}

// The switch columns: (label, value) per column in table order.
void switches(const State& st, ed::Line& l, int SPLTFL, bool header) {
  const OutflagRecord& o = st.OUTFLAG_MOD;
  const LoopRecord& lp = st.LOOP_MOD;
  const ModsetRecord& m = st.MODSET_MOD;
  const MatsysRecord& matsys = st.MATSYS_MOD;
  const FieldRecord& fr = st.FIELD_MOD;
  auto col = [&](int on, std::string_view label, double v) {
    if (on == 0) return;
    if (header) labelW(l, label);
    else real(l, v);
  };
  col(o.PHMO, "PHM", m.PHM[1].real());
  if (o.RAO != 0) {
    const int MM = st.FLDINT_MOD.MM;
    for (int i = 1; i <= std::min(lp.LAYCNT, 100); ++i) {
      const int kl = lp.LAYOUT[at(i)];
      if (header) labelLayer(l, "GAMMA(", kl);
      else real(l, fr.RA[at(MM)][at(kl)]);
      // Complex factors are kept for layers 1..30 only: no column beyond.
      if (st.GAMSEL_MOD.COMPGAM != 1 || kl > kKeptLayers) continue;
      if (header) {
        l.X(4).A("GAMMA Real(", 11).I(kl, 2).A(")").X(2).A("\t");
        l.X(4).A("GAMMA Imag(", 11).I(kl, 2).A(")").X(2).A("\t");
      } else {
        const Complex r = st.FLDINT_MOD.MYCPXRAT[at(kl)];
        l.X(4).ES(r.real(), 13, 6).X(3).A("\t");
        l.X(4).ES(r.imag(), 13, 6).X(3).A("\t");
      }
    }
  }
  col(zColumn(st, SPLTFL, 17) ? 0 : o.QZMRO, "QZMR", m.QZMR);
  col(zColumn(st, SPLTFL, 18) ? 0 : o.QZMIO, "QZMI", m.QZMI);
  col(o.WZRO, "WZR", matsys.WZ.real());
  col(o.WZIO, "WZI", matsys.WZ.imag());
  col(o.QZRO, "QZR", matsys.QZS.real());
  col(o.QZIO, "QZI", matsys.QZS.imag());
  col(o.FWHPNO, "FWHPN", fr.FWHPN);
  col(o.FWHPFO, "FWHPF", fr.FWHPF);
  if (o.KMO != 0) {
    if (header) labelW(l, "KM");
    else integer(l, m.KM[1]);
  }
  if (o.ITO != 0) {
    if (header) labelW(l, "IT");
    else integer(l, st.CZECOM_MOD.IT[1]);
  }
  if (o.groupOut != 0) {
    const Mode last = header ? Mode{} : lastSlopes(st);
    col(1, "NG", last.groupIndex.value_or(0.0).real());
    col(1, "BETA2", last.gvd.value_or(0.0).real());
    col(1, "D", last.dispersion.value_or(0.0).real());
  }
}

}  // namespace

std::vector<Swept> sweptValues(const State& st) {
  std::vector<Swept> v;
  eachZ(st, 0, [&](int code) {
    ed::Line l;
    zLabel(l, code);
    if (zKnown(code)) v.push_back({bare(l), zNumber(st, code), zWhole(code)});
  });
  eachX(st, 0, [&](int code, int j) {
    if (code < 1 || code > 5) return;
    ed::Line l;
    labelLayer(l, kXName[code], j);
    v.push_back({bare(l), xNumber(st, code, j), false});
  });
  return v;
}

void LABELS(const State& st, std::FILE* f, int SPLTFL) {
  if (!f) return;
  if (st.OUTFLAG_MOD.CRICKET == 1) ed::put(f, "*");
  ed::Line l;
  eachZ(st, SPLTFL, [&](int code) { zLabel(l, code); });
  eachX(st, SPLTFL, [&](int code, int j) {
    if (code >= 1 && code <= 5) labelLayer(l, kXName[code], j);
  });
  switches(st, l, SPLTFL, true);
  ed::put(f, l);
}

void WRITE(const State& st, std::FILE* f, int SPLTFL) {
  if (!f) return;
  ed::Line l;
  eachZ(st, SPLTFL, [&](int code) { zValue(st, l, code); });
  eachX(st, SPLTFL, [&](int code, int j) { xValue(st, l, code, j); });
  switches(st, l, SPLTFL, false);
  ed::put(f, l);
}
