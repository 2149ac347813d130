// The layer summary OUTLAY (see outlay.h). The sweep lines keep the shape
// of their edit lists: a real Z value is written as 4X, A6, 6G10.4, 4X, /, /
// and its record ends with the value, while an integer one is written as
// 4X, A6, I4, 4X, /, / and both record ends are reached, so an integer line
// is followed by two empty lines.
#include "deck/outlay.h"

#include <algorithm>
#include <string>

#include "common/fmt.h"
#include "deck/caserec.h"

namespace {

constexpr int kLayers = 100;   // layers of the stack
constexpr int kZLevels = 20;   // levels and entries of the Z tables
constexpr int kXLevels = 100;  // levels and entries of the X tables

// Labels of the Z sweep variables by code; a seven-character label loses
// its "=" in the six-column field.
constexpr const char* kZLabel[23] = {
    "",        "WVL=",    "GRW1=",   "QW=",    "NQW=",   "XPERC1=", "XPERC2=", "XPERC3=",
    "XPERC4=", "GRW2=",   "GRW3=",   "GRW4=",  "NSLC1=", "NSLC2=",  "BW=",     "NBAR=",
    "NUMQWS=", "QZMR=",   "QZMI=",   "YPERC1=", "YPERC2=", "YPERC3=", "YPERC4="};

// The Z line of sweep variable `code`; false for a code that is not a Z
// sweep variable (nothing is written for it).
bool zLine(const CaseRecord& st, int code, ed::Line& l) {
  if (code < 1 || code > 22) return false;
  const GrinRecord& g = st.GRIN_MOD;
  l.X(4).A(kZLabel[code], 6);
  int whole = 0;
  double v = 0.0;
  switch (code) {
    case 1: v = st.LAYCOM_MOD.WVL; break;
    case 2: v = g.GRW[1]; break;
    case 3: v = g.QW; break;
    case 4: v = g.NQW; break;
    case 5: case 6: case 7: case 8: v = g.XPERC[code - 4]; break;
    case 9: case 10: case 11: v = g.GRW[code - 7]; break;
    case 12: whole = g.NSLC1; break;
    case 13: whole = g.NSLC2; break;
    case 14: v = g.BW; break;
    case 15: v = g.NBAR; break;
    case 16: whole = g.NUMQW; break;
    case 17: v = st.MODSET_MOD.QZMR; break;
    case 18: v = st.MODSET_MOD.QZMI; break;
    default: v = g.YPERC[code - 18]; break;  // 19 to 22
  }
  if (code == 12 || code == 13 || code == 16)
    l.I(whole, 4).X(4).slash().slash();
  else
    l.G(v, 10, 4);
  return true;
}

// The X line of sweep variable `code` of layer j; false when nothing is
// written (another code, JE while JEO is off, a layer outside the stack).
bool xLine(const CaseRecord& st, int code, int j, ed::Line& l) {
  if (code == 6) {
    if (st.OUTFLAG_MOD.JEO <= 0) return false;
    l.X(4).A("JE=", 6).G(st.QEFFIR_MOD.JE, 10, 4);
    return true;
  }
  if (code < 1 || code > 5 || j < 1 || j > kLayers) return false;
  const char* label = "TL(";
  double v = st.LAYCOM_MOD.TL[j];
  switch (code) {
    case 1:
      // In the two-dimensional option too: the slice thicknesses TLY cannot
      // be set from a deck, so the layer's TL is what describes the point.
      break;
    case 2: label = "NREAL("; v = st.QEFFIR_MOD.NREAL[j]; break;
    case 3: label = "NLOSS("; v = st.QEFFIR_MOD.NLOSS[j]; break;
    case 4: label = "PER(";   v = st.LAYCOM_MOD.PER[j];   break;
    default: label = "PEI(";  v = st.LAYCOM_MOD.PEI[j];   break;
  }
  l.A(label, 6).I(j, 2).A(")=", 2).G(v, 10, 4);
  return true;
}

}  // namespace

void OUTLAY(const CaseRecord& st, std::FILE* f, int N, bool scratch) {
  if (!scratch) {
    const LoopzRecord& z = st.LOOPZ_MOD;
    for (int lv = 1; lv <= std::min(st.NLOOP_MOD.NLOOPZ, kZLevels); ++lv)
      for (int k = 1; k <= std::min(z.LZCNT[lv], kZLevels); ++k) {
        ed::Line l;
        if (zLine(st, z.ILZ[lv][k], l)) ed::put(f, l);
      }
    const LoopRecord& x = st.LOOP_MOD;
    for (int lv = 1; lv <= std::min(st.NLOOP_MOD.LOOPN, kXLevels); ++lv)
      for (int k = 1; k <= std::min(x.LCNT[lv], kXLevels); ++k) {
        ed::Line l;
        if (xLine(st, x.ILX[lv][k], x.LAYCH[lv][k], l)) ed::put(f, l);
      }
  }
  ed::put(f, ed::List());
  ed::put(f, ed::List());
  ed::put(f, ed::List().A("# of layers =").I(N));

  // One statement for all layers, one record per layer.
  const int n = std::min(N, kLayers);
  ed::Line l;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) l.slash();
    l.A("LAYER").I(i, 2, 2).A("  ");
    l.A("NLOSS=").F(st.QEFFIR_MOD.NLOSS[i], 8, 5).A("     ");
    l.A("NREAL=").F(st.QEFFIR_MOD.NREAL[i], 8, 5).A("     ");
    l.A("TL=").F(st.LAYCOM_MOD.TL[i], 8, 5);
  }
  if (n >= 1) ed::put(f, l);

  ed::put(f, ed::List());
  if (!scratch) ed::put(f, ed::List().A(std::string(39, '*')).A(std::string(35, '*')));
  ed::put(f, ed::List());
}
