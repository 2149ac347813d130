// RDNPT: reads the control cards CASE, MODCON, OUTPUT, STRUCT, GAMOUT,
// LOOPX, LOOPZ, LAYER and END of a deck into the case record, then builds
// the layer stack with STRUCT and copies the start values of the X sweep.
//
// A keyword its card does not know, or a value the card cannot take (a
// number outside the scanner's grammar, an index beyond the record's
// tables), sets NERR -2 with the card's error text and the keyword; an
// unknown card sets NERR -3. Either ends the read at once.
#include "deck/rdnpt.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/console.h"
#include "deck/caserec.h"
#include "deck/report.h"
#include "deck/scan.h"
#include "deck/struct.h"
#include "materials/neffsub.h"

namespace {

// Reader-local state of one call.
struct Reader {
  Text72 line, card;
  Text<10> key, text;
  double number = 0.0;  // keeps the previous value when a text is given
  int pos = 0;
  int QCNT = 1;         // entry of QZM that QZMR and QZMI update
  int SL = 0;           // layer index of TLY, which no card can use
  int nKM = 0, nLCUTOF = 0, nXCUTOF = 0;
  double YB1R = 0, YB2R = 0, ZB1R = 0, ZB2R = 0;  // held real parts
  bool hasYB1R = false, hasYB2R = false, hasZB1R = false, hasZB2R = false;
  int xLevel = 0, xEntry = 0;  // entry the last LOOPX card opened
  int zEntry = 0;              // entry the last LOOPZ card opened
  bool layerCards = false;
  bool continuation = false;
  int counter = 0;  // layer counter for the continuation deck
};

bool is(const Text<10>& key, std::string_view name) { return key == name; }

// A card value for an integer field: truncated toward zero; false when it
// does not fit an integer.
bool toInt(double v, int& out) {
  if (!(std::fabs(v) < 2147483648.0)) return false;
  out = static_cast<int>(v);
  return true;
}

// Sets the keyword error of the card and returns false, so that callers
// can write `return bad(...)`.
bool bad(std::string_view cardText, const Text<10>& key) {
  ERR_MOD.NERR = -2;
  ERR_MOD.ERRMES = std::string(cardText) + key.str();
  return false;
}

struct IntKey {
  const char* name;
  int* field;
};
struct RealKey {
  const char* name;
  double* field;
};

bool intKey(const IntKey* keys, std::size_t n, Reader& r, bool& ok) {
  for (std::size_t i = 0; i < n; ++i)
    if (is(r.key, keys[i].name)) {
      ok = toInt(r.number, *keys[i].field);
      return true;
    }
  return false;
}

bool realKey(const RealKey* keys, std::size_t n, Reader& r) {
  for (std::size_t i = 0; i < n; ++i)
    if (is(r.key, keys[i].name)) {
      *keys[i].field = r.number;
      return true;
    }
  return false;
}

// Whether KEY is one of NAMES.
template <std::size_t N>
bool listed(const char* const (&names)[N], const Text<10>& key) {
  for (const char* name : names)
    if (is(key, name)) return true;
  return false;
}

// The quoted text of the current value, or empty when a number was given.
std::string quoted(const Reader& r) {
  if (r.text.blank() || r.text == "^") return "";
  return r.text.trim();
}

// The CASE keywords: integer and real fields, keywords read and dropped,
// and those with an effect of their own.
const IntKey kCaseInts[] = {
    {"AUTOQW", &GAMSEL_MOD.AUTOQW}, {"IDEN", &KASETS_MOD.IDEN},   {"IL", &KASETS_MOD.IL},
    {"IMAX", &KASETS_MOD.IMAX},     {"INFX", &KASETS_MOD.INFX},   {"INITGS", &KASETS_MOD.INITGS},
    {"KASE", &KASETS_MOD.KASE},     {"KDOF", &KASETS_MOD.KDOF},   {"KDOFY", &QEFFIR_MOD.KDOFY},
    {"KDOI", &KASETS_MOD.KDOI},     {"KDOM", &KASETS_MOD.KDOM},   {"KDOO", &KASETS_MOD.KDOO},
    {"KDOP", &KASETS_MOD.KDOP},     {"KDOS", &KASETS_MOD.KDOS},   {"KDOZ", &KASETS_MOD.KDOZ},
    {"KEIF", &KASETS_MOD.KEIF},     {"KGCZ", &KASETS_MOD.KGCZ},   {"KGCZY", &QEFFIR_MOD.KGCZY},
    {"KGSS", &KASETS_MOD.KGSS},     {"KGSSY", &QEFFIR_MOD.KGSSY}, {"KMDO", &KASETS_MOD.KMDO},
    {"KOUE", &KASETS_MOD.KOUE},     {"KOUF", &KASETS_MOD.KOUF},   {"KOUFY", &QEFFIR_MOD.KOUFY},
    {"KOUI", &KASETS_MOD.KOUI},     {"KOUM", &KASETS_MOD.KOUM},   {"KOUP", &KASETS_MOD.KOUP},
    {"KOUS", &KASETS_MOD.KOUS},     {"KOUT", &KASETS_MOD.KOUT},   {"KOUZ", &KASETS_MOD.KOUZ},
    {"KXTL", &LAYCOM_MOD.KXTL},     {"LAYER", &CFINT_MOD.LAYER},  {"LXYOPT", &QEFFIR_MOD.LXYOPT},
    {"MN", &KASETS_MOD.MN},         {"MNY", &QEFFIR_MOD.MNY},     {"NY", &QEFFIR_MOD.NY},
    {"PRINTF", &FOURTR_MOD.PRINTF}, {"M0", &KASETS_MOD.MO},       {"NEFF", &GRIN_MOD.NEFFFL},
};
const RealKey kCaseReals[] = {
    {"ALPHAA", &QEFFIR_MOD.ALPHAA}, {"BL", &QEFFIR_MOD.BL},         {"BR", &QEFFIR_MOD.BR},
    {"DELTAL", &QEFFIR_MOD.DELTAL}, {"DELTAR", &QEFFIR_MOD.DELTAR}, {"DTHETA", &FOURTR_MOD.DTHETA},
    {"DXIN", &FOURTR_MOD.DXIN},     {"EPS1", &KASETS_MOD.EPS1},     {"EPS2", &KASETS_MOD.EPS2},
    {"EPS3", &KASETS_MOD.EPS3},     {"GAMEPS", &QEFFIR_MOD.GAMEPS}, {"GCOEFF", &QEFFIR_MOD.GCOEFF},
    {"KCI", &LAYCOM_MOD.KCI},       {"KCR", &LAYCOM_MOD.KCR},       {"KFI", &LAYCOM_MOD.KFI},
    {"KFR", &LAYCOM_MOD.KFR},       {"KO", &LAYCOM_MOD.KO},         {"LCL", &QEFFIR_MOD.LCL},
    {"LCR", &QEFFIR_MOD.LCR},       {"NBARFF", &FOURTR_MOD.NBARFF}, {"PFIELD", &QEFFIR_MOD.PFIELD},
    {"PMFR", &KASETS_MOD.PMFR},     {"PMI", &LAYCOM_MOD.PMI},       {"PMR", &LAYCOM_MOD.PMR},
    {"QZNI", &KASETS_MOD.QZNI},     {"QZNR", &KASETS_MOD.QZNR},     {"THETAX", &FOURTR_MOD.THETAX},
    {"W", &QEFFIR_MOD.W},           {"WFMP", &KASETS_MOD.WFMP},     {"WL", &QEFFIR_MOD.WL},
    {"WR", &QEFFIR_MOD.WR},         {"XU", &LAYCOM_MOD.XU},
};
// Accepted and dropped.
const char* const kCaseIgnored[] = {"ALPHA0", "B", "DELTA", "S", "SPREAD", "SR", "WC"};
// Keywords with an effect of their own (the chain in caseKey).
const char* const kCaseOwn[] = {"JE",     "FFPLT", "NFPLT", "KM",   "LCUTOF",
                                "XCUTOF", "QCNT",  "QZMR",  "QZMI", "SL"};

bool caseKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  CASE ";
  auto& Q = QEFFIR_MOD;
  auto& M = MODSET_MOD;
  bool ok = true;
  if (intKey(kCaseInts, std::size(kCaseInts), r, ok)) {
    // The search numbers the modes M0+1 ... M0+MN and works with twice the
    // highest number: an offset beyond 1E9 would leave the integer range.
    if (ok && is(r.key, "M0") && KASETS_MOD.MO > 1000000000) ok = false;
    return ok || bad(kCard, r.key);
  }
  if (realKey(kCaseReals, std::size(kCaseReals), r)) return true;
  if (listed(kCaseIgnored, r.key)) return true;
  if (!listed(kCaseOwn, r.key)) return bad(kCard, r.key);

  auto& P = PLOT_MOD;
  auto& O = OUTFLAG_MOD;
  int v = 0;
  if (is(r.key, "JE")) {
    Q.JE = r.number;
    INPUT_MOD.INJE = r.number;
  } else if (is(r.key, "FFPLT")) {
    if (!toInt(r.number, P.IFFPLT)) return bad(kCard, r.key);
    if (P.IFFPLT == 1) {
      P.NFPLT = 1;
      O.FWHPNO = 1;
      O.FWHPFO = 1;
    } else {
      O.FWHPFO = 0;
    }
  } else if (is(r.key, "NFPLT")) {
    if (!toInt(r.number, P.NFPLT)) return bad(kCard, r.key);
    if (P.NFPLT == 0) {
      P.IFFPLT = 0;
      O.FWHPNO = 0;
      O.FWHPFO = 0;
    } else {
      O.FWHPNO = 1;
    }
  } else if (is(r.key, "KM")) {
    if (r.nKM >= 10 || !toInt(r.number, v)) return bad(kCard, r.key);
    M.KM[static_cast<std::size_t>(++r.nKM)] = v;
  } else if (is(r.key, "LCUTOF")) {
    if (r.nLCUTOF >= 10) return bad(kCard, r.key);
    CUTOFF_MOD.LCUTOF[static_cast<std::size_t>(++r.nLCUTOF)] = r.number;
  } else if (is(r.key, "XCUTOF")) {
    if (r.nXCUTOF >= 10) return bad(kCard, r.key);
    CUTOFF_MOD.XCUTOF[static_cast<std::size_t>(++r.nXCUTOF)] = r.number;
  } else if (is(r.key, "QCNT")) {
    if (!toInt(r.number, r.QCNT)) return bad(kCard, r.key);
  } else if (is(r.key, "QZMR") || is(r.key, "QZMI")) {
    if (r.QCNT < 1 || r.QCNT > 10) return bad(kCard, r.key);
    if (is(r.key, "QZMR")) {
      M.QZMR = r.number;
      INTZ_MOD.INTQZMR = r.number;
    } else {
      M.QZMI = r.number;
      INTZ_MOD.INTQZMI = r.number;
    }
    M.QZM[static_cast<std::size_t>(r.QCNT)] = Complex(M.QZMR, M.QZMI);
  } else if (is(r.key, "SL")) {
    if (!toInt(r.number, r.SL)) return bad(kCard, r.key);
  } else {
    // TLY lands here too: it would need a Y-slice index that no card sets.
    return bad(kCard, r.key);
  }
  return true;
}

// The MODCON keywords: integer and real fields, and the parts of the
// complex boundary values.
const IntKey kModconInts[] = {{"KBC1", &BDYCON_MOD.KBC1}, {"KBC2", &BDYCON_MOD.KBC2},
                              {"KBD1", &BDYCON_MOD.KBD1}, {"KBD2", &BDYCON_MOD.KBD2},
                              {"KPOL", &BDYCON_MOD.KPOL}, {"L1", &BDYCON_MOD.L1},
                              {"L2", &BDYCON_MOD.L2}};
const RealKey kModconReals[] = {{"APB1", &BDYCON_MOD.APB1},
                                {"APB2", &BDYCON_MOD.APB2},
                                {"F1", &CFINT_MOD.F1},
                                {"F2", &CFINT_MOD.F2}};
const char* const kModconParts[] = {"YB1R", "YB1I", "YB2R", "YB2I", "ZB1R", "ZB1I", "ZB2R", "ZB2I"};

bool modconKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  MODCON ";
  auto& B = BDYCON_MOD;
  bool ok = true;
  if (intKey(kModconInts, std::size(kModconInts), r, ok)) return ok || bad(kCard, r.key);
  if (realKey(kModconReals, std::size(kModconReals), r)) return true;
  if (!listed(kModconParts, r.key)) return bad(kCard, r.key);
  struct Pair {
    const char* re;
    const char* im;
    double* held;
    bool* has;
    Complex* field;
  };
  const Pair pairs[] = {{"YB1R", "YB1I", &r.YB1R, &r.hasYB1R, &B.YB1},
                        {"YB2R", "YB2I", &r.YB2R, &r.hasYB2R, &B.YB2},
                        {"ZB1R", "ZB1I", &r.ZB1R, &r.hasZB1R, &B.ZB1},
                        {"ZB2R", "ZB2I", &r.ZB2R, &r.hasZB2R, &B.ZB2}};
  for (const Pair& p : pairs) {
    if (is(r.key, p.re)) {
      *p.held = r.number;
      *p.has = true;
      return true;
    }
    if (is(r.key, p.im)) {
      // The imaginary part needs a real part given before it in this deck.
      if (!*p.has) return bad(kCard, r.key);
      *p.field = Complex(*p.held, r.number);
      return true;
    }
  }
  return bad(kCard, r.key);
}

// The OUTPUT keywords, all integer switches.
const IntKey kOutputInts[] = {
    {"DBOUT", &FILEFLAG_MOD.DBOUT},   {"FFOUT", &FILEFLAG_MOD.FFOUT},
    {"FWHPFO", &OUTFLAG_MOD.FWHPFO},  {"FWHPNO", &OUTFLAG_MOD.FWHPNO},
    {"ITO", &OUTFLAG_MOD.ITO},        {"KMO", &OUTFLAG_MOD.KMO},
    {"LYROUT", &FILEFLAG_MOD.LYROUT}, {"MODOUT", &FILEFLAG_MOD.MODOUT},
    {"NFOUT", &FILEFLAG_MOD.NFOUT},   {"PHMO", &OUTFLAG_MOD.PHMO},
    {"QZIO", &OUTFLAG_MOD.QZIO},      {"QZMIO", &OUTFLAG_MOD.QZMIO},
    {"QZMRO", &OUTFLAG_MOD.QZMRO},    {"QZRO", &OUTFLAG_MOD.QZRO},
    {"SCROUT", &FILEFLAG_MOD.SCROUT}, {"WZIO", &OUTFLAG_MOD.WZIO},
    {"WZRO", &OUTFLAG_MOD.WZRO},      {"GAMMAO", &OUTFLAG_MOD.RAO},
    {"SFXFL", &FILEFLAG_MOD.SPLTFL},  {"SPLTFL", &FILEFLAG_MOD.SPLTFL},
};

bool outputKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  OUTPUT ";
  bool ok = true;
  if (intKey(kOutputInts, std::size(kOutputInts), r, ok)) return ok || bad(kCard, r.key);
  return bad(kCard, r.key);
}

// k of a keyword NAME1 ... NAME4, or 0.
int suffix14(const Text<10>& key, std::string_view stem) {
  for (int k = 1; k <= 4; ++k)
    if (key == std::string(stem) + static_cast<char>('0' + k)) return k;
  return 0;
}

// The STRUCT keywords (the chain in structKey); ALPERC1 to ALPERC4 are
// known only to be refused as outdated.
const char* const kStructKeys[] = {"WVL",      "QW",      "BW",      "NQW",     "NBAR",   "XPERC1",
                                   "XPERC2",   "XPERC3",  "XPERC4",  "YPERC1",  "YPERC2", "YPERC3",
                                   "YPERC4",   "GRW",     "GRW1",    "GRW2",    "GRW3",   "GRW4",
                                   "MATSYS1",  "MATSYS2", "MATSYS3", "MATSYS4", "NUMQW",  "NUMQWS",
                                   "NSLC1",    "NSLC2",   "LN",      "LGRAD",   "LSTART", "BALPERC",
                                   "QWALPERC", "ALPERC1", "ALPERC2", "ALPERC3", "ALPERC4"};

bool structKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  STRUCT ";
  if (!listed(kStructKeys, r.key)) return bad(kCard, r.key);
  auto& G = GRIN_MOD;
  auto& Z = INTZ_MOD;
  const double v = r.number;
  auto k = [](int i) { return static_cast<std::size_t>(i); };
  int i = 0;
  if (is(r.key, "WVL")) {
    LAYCOM_MOD.WVL = v;
    Z.INTWVL = v;
  } else if (is(r.key, "QW")) {
    G.QW = v;
    Z.INTQW = v;
  } else if (is(r.key, "BW")) {
    G.BW = v;
    Z.INTBW = v;
  } else if (is(r.key, "NQW")) {
    G.NQW = v;
    Z.INTNQW = v;
  } else if (is(r.key, "NBAR")) {
    G.NBAR = v;
    Z.INTNBAR = v;
  } else if ((i = suffix14(r.key, "XPERC")) > 0) {
    G.XPERC[k(i)] = v;
    Z.INTXPERC[k(i)] = v;
  } else if ((i = suffix14(r.key, "YPERC")) > 0) {
    G.YPERC[k(i)] = v;
    Z.INTYPERC[k(i)] = v;
  } else if (is(r.key, "GRW") || (i = suffix14(r.key, "GRW")) > 0) {
    if (i == 0) i = 1;
    G.GRW[k(i)] = v;
    Z.INTGRW[k(i)] = v;
  } else if ((i = suffix14(r.key, "MATSYS")) > 0) {
    if (!toInt(v * 10.0, G.MATSYS[k(i)]) ||
        std::abs(static_cast<long long>(G.MATSYS[k(i)])) > 214748364)
      return bad(kCard, r.key);
    Z.INTMATSYS[k(i)] = 10 * G.MATSYS[k(i)];
  } else if (is(r.key, "NUMQW") || is(r.key, "NUMQWS")) {
    if (!toInt(v, G.NUMQW)) return bad(kCard, r.key);
    Z.INTNUMQW = G.NUMQW;
  } else if (is(r.key, "NSLC1")) {
    if (!toInt(v, G.NSLC1)) return bad(kCard, r.key);
    Z.INTNSLC[1] = G.NSLC1;
  } else if (is(r.key, "NSLC2")) {
    if (!toInt(v, G.NSLC2)) return bad(kCard, r.key);
    Z.INTNSLC[2] = G.NSLC2;
  } else if (is(r.key, "LN")) {
    if (!toInt(v, LAYCOM_MOD.LN)) return bad(kCard, r.key);
  } else if (is(r.key, "LGRAD")) {
    if (!toInt(v, G.LGRAD)) return bad(kCard, r.key);
  } else if (is(r.key, "LSTART")) {
    if (!toInt(v, G.LSTART)) return bad(kCard, r.key);
    r.counter = G.LSTART;
  } else if (is(r.key, "BALPERC")) {
    NEFFSUB(0, v, 0.0, LAYCOM_MOD.WVL, G.NBAR);
  } else if (is(r.key, "QWALPERC")) {
    NEFFSUB(0, v, 0.0, LAYCOM_MOD.WVL, G.NQW);
  } else if ((i = suffix14(r.key, "ALPERC")) > 0) {
    OUTDATED(r.key.trim());
  } else {
    return bad(kCard, r.key);
  }
  return true;
}

// LAYGAM=: a list of layer numbers and ranges up to the first letter or
// column 72, read character by character. Leaves pos before the letter.
bool laygam(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  LAYOUT ";
  auto& L = LOOP_MOD;
  auto append = [&](long long n) {
    if (n <= 0) return true;
    if (L.LAYCNT >= 100 || n > 100) return false;
    L.LAYOUT[static_cast<std::size_t>(++L.LAYCNT)] = static_cast<int>(n);
    return true;
  };
  long long num = 0, from = 0;
  bool open = false, range = false;
  int i = r.pos + 1;
  for (; i <= 72; ++i) {
    char ch = r.line.at(i);
    if (ch >= 'A' && ch <= 'Z') break;
    if (ch >= '0' && ch <= '9') {
      num = open ? std::min(num * 10 + (ch - '0'), 1000000LL) : ch - '0';
      open = true;
    } else if (ch == '-' && open) {
      from = num;
      range = true;
      open = false;
    } else if ((ch == ' ' || ch == ',') && open) {
      if (range) {
        for (long long n = from; n <= num; ++n)
          if (!append(n)) return bad(kCard, r.key);
      } else if (!append(num)) {
        return bad(kCard, r.key);
      }
      open = range = false;
    }
  }
  r.pos = i - 1;
  return true;
}

const char* const kGamoutKeys[] = {"LAYGAM", "COMPGAM", "GAMALL"};

bool gamoutKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  LAYOUT ";
  if (!listed(kGamoutKeys, r.key)) return bad(kCard, r.key);
  if (is(r.key, "LAYGAM")) return laygam(r);
  if (VALU(r.line, r.pos, r.number, r.text) != VALU_OK) return bad(kCard, r.key);
  bool ok = true;
  if (is(r.key, "COMPGAM")) ok = toInt(r.number, GAMSEL_MOD.COMPGAM);
  else if (is(r.key, "GAMALL")) ok = toInt(r.number, GAMSEL_MOD.GAMCALC);
  else return bad(kCard, r.key);
  return ok || bad(kCard, r.key);
}

// Level number in columns 6 and 7 of a LOOPX or LOOPZ card, -1 when column
// 6 holds no digit.
int cardLevel(const Text72& line) {
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (!digit(line.at(6))) return -1;
  int n = line.at(6) - '0';
  if (digit(line.at(7))) n = 10 * n + (line.at(7) - '0');
  return n;
}

struct Code {
  const char* name;
  int code;
};

const Code kXCodes[] = {{"NO", 0},    {"NONE", 0},  {"OFF", 0},
                        {"TL", 1},    {"NREAL", 2}, {"NLOSS", 3},
                        {"PER", 4},   {"PEI", 5}};
const Code kZCodes[] = {
    {"NO", 0},      {"NONE", 0},    {"OFF", 0},     {"WVL", 1},
    {"GRW", 2},     {"GRW1", 2},    {"QW", 3},      {"NQW", 4},
    {"XPERC1", 5},  {"XPERC2", 6},  {"XPERC3", 7},  {"XPERC4", 8},
    {"GRW2", 9},    {"GRW3", 10},   {"GRW4", 11},   {"NSLC", 12},
    {"NSLC1", 12},  {"NSLC2", 13},  {"BW", 14},     {"NBAR", 15},
    {"NUMQW", 16},  {"NUMQWS", 16}, {"QWS", 16},    {"QZMR", 17},
    {"QZMI", 18},   {"YPERC1", 19}, {"YPERC2", 20}, {"YPERC3", 21},
    {"YPERC4", 22}};

// The variable code of ILX or ILZ: a quoted name from the table, or the
// number itself. False for an unknown name or a number beyond an integer.
template <std::size_t N>
bool varCode(const Reader& r, const Code (&table)[N], int& code) {
  std::string name = quoted(r);
  if (name.empty()) return toInt(r.number, code);
  for (const Code& c : table)
    if (name == c.name) {
      code = c.code;
      return true;
    }
  return false;
}

const char* const kLoopxKeys[] = {"FINV", "XINC", "LAYCH", "ILX"};
const char* const kLoopzKeys[] = {"FINV", "ZINC", "ILZ"};

// One LOOPX card. Returns false on an error; `withdrawn` ends the card.
bool loopxCard(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  LOOPX ";
  auto& L = LOOP_MOD;
  const int level = cardLevel(r.line);
  // A level beyond the tables is named by its number in the message.
  Text<10> cardKey(std::to_string(level));
  if (level != -1) {
    if (level < 1 || level > 100 || L.LCNT[static_cast<std::size_t>(level)] >= 100)
      return bad(kCard, cardKey);
    r.xLevel = level;
    r.xEntry = ++L.LCNT[static_cast<std::size_t>(level)];
  }
  for (;;) {
    FNAME(r.line, r.pos, r.key);
    if (r.pos > 71) return true;
    if (VALU(r.line, r.pos, r.number, r.text) != VALU_OK) return bad(kCard, r.key);
    if (!listed(kLoopxKeys, r.key)) return bad(kCard, r.key);
    // Keywords need an entry opened by this or an earlier LOOPX card.
    if (r.xEntry == 0) return bad(kCard, r.key);
    const auto lv = static_cast<std::size_t>(r.xLevel);
    const auto k = static_cast<std::size_t>(r.xEntry);
    if (is(r.key, "FINV")) {
      L.FINV[lv][k] = r.number;
    } else if (is(r.key, "XINC")) {
      L.XINC[lv][k] = r.number;
    } else if (is(r.key, "LAYCH")) {
      int j = 0;
      if (!toInt(r.number, j) || j < 1 || j > 100) return bad(kCard, r.key);
      L.LAYCH[lv][k] = j;
    } else if (is(r.key, "ILX")) {
      int code = 0;
      if (!varCode(r, kXCodes, code)) return bad(kCard, r.key);
      L.ILX[lv][k] = code;
      if (code == 0) {
        --L.LCNT[lv];
        r.xEntry = 0;
        return true;
      }
    } else {
      return bad(kCard, r.key);
    }
  }
}

bool loopzCard(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  LOOPZ ";
  auto& Z = LOOPZ_MOD;
  const int level = cardLevel(r.line);
  // A level beyond the tables is named by its number in the message.
  Text<10> cardKey(std::to_string(level));
  if (level != -1) {
    if (level < 1 || level > 20 || Z.LZCNT[static_cast<std::size_t>(level)] >= 20)
      return bad(kCard, cardKey);
    NLOOP_MOD.NLOOPZ = level;
    r.zEntry = ++Z.LZCNT[static_cast<std::size_t>(level)];
  }
  for (;;) {
    FNAME(r.line, r.pos, r.key);
    if (r.pos > 71) return true;
    if (VALU(r.line, r.pos, r.number, r.text) != VALU_OK) return bad(kCard, r.key);
    if (!listed(kLoopzKeys, r.key)) return bad(kCard, r.key);
    if (r.zEntry == 0) return bad(kCard, r.key);
    const auto lv = static_cast<std::size_t>(NLOOP_MOD.NLOOPZ);
    const auto k = static_cast<std::size_t>(r.zEntry);
    if (is(r.key, "FINV")) {
      Z.ZFINV[lv][k] = r.number;
    } else if (is(r.key, "ZINC")) {
      Z.ZINC[lv][k] = r.number;
    } else if (is(r.key, "ILZ")) {
      if (quoted(r) == "ALPERC1") OUTDATED("ALPERC1");
      int code = 0;
      if (!varCode(r, kZCodes, code)) return bad(kCard, r.key);
      Z.ILZ[lv][k] = code;
      if (code == 3) GAMSEL_MOD.AUTOQW = 0;
      if (code == 0) {
        --Z.LZCNT[lv];
        r.zEntry = 0;
        return true;
      }
    } else {
      return bad(kCard, r.key);
    }
  }
}

// Keywords of a card read by FNAME/VALU, handed to `act` one by one.
template <typename Act>
bool eachKey(Reader& r, std::string_view cardText, Act act) {
  for (;;) {
    FNAME(r.line, r.pos, r.key);
    if (r.pos > 71) return true;
    if (VALU(r.line, r.pos, r.number, r.text) != VALU_OK) return bad(cardText, r.key);
    if (!act(r)) return false;
  }
}

bool gamoutCard(Reader& r) {
  for (;;) {
    FNAME(r.line, r.pos, r.key);
    if (r.pos > 71) break;
    if (!gamoutKey(r)) return false;
  }
  // A stable insertion sort keeps equal entries in their order.
  auto& L = LOOP_MOD;
  for (int i = 2; i <= L.LAYCNT; ++i) {
    int v = L.LAYOUT[static_cast<std::size_t>(i)];
    int j = i - 1;
    while (j >= 1 && L.LAYOUT[static_cast<std::size_t>(j)] > v) {
      L.LAYOUT[static_cast<std::size_t>(j + 1)] = L.LAYOUT[static_cast<std::size_t>(j)];
      --j;
    }
    L.LAYOUT[static_cast<std::size_t>(j + 1)] = v;
  }
  return true;
}

// Reads the cards of one file; true at END or end of file, false when a
// fault is pending.
bool readCards(std::FILE* f, Reader& r) {
  while (RDLINE(f, r.line)) {
    CLEANL(r.line, true);
    if (!ISCARD(r.line)) continue;
    r.card = CARDNM(r.line, r.pos);
    bool ok = true;
    if (r.card == "CASE") ok = eachKey(r, "INPUT ERROR:  CASE ", caseKey);
    else if (r.card == "END") return true;
    else if (r.card == "GAMOUT") ok = gamoutCard(r);
    else if (r.card == "LAYER") r.layerCards = true;
    else if (r.card == "LOOPX") ok = loopxCard(r);
    else if (r.card == "LOOPZ") ok = loopzCard(r);
    else if (r.card == "MODCON") ok = eachKey(r, "INPUT ERROR:  MODCON ", modconKey);
    else if (r.card == "OUTPUT") ok = eachKey(r, "INPUT ERROR:  OUTPUT ", outputKey);
    else if (r.card == "STRUCT") ok = eachKey(r, "INPUT ERROR:  STRUCT ", structKey);
    else {
      ERR_MOD.NERR = -3;
      ERR_MOD.ERRMES = "CARD INPUT ERROR:  " + r.card.trim();
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void RDNPT(const Text72& DECK) {
  RDRESET();
  Reader r;
  std::FILE* f = std::fopen(DECK.trim().c_str(), "r");
  if (!f) DECKOPEN(DECK);
  bool ok = readCards(f, r);
  std::fclose(f);
  if (!ok) return;

  const Text72 scratch("TEMP_LUNII");
  if (EDFL_MOD.MYEDITFILE == 1) {
    EDFL_MOD.MYEDITFILE = 0;
    r.continuation = true;
    std::FILE* c = std::fopen(scratch.trim().c_str(), "r");
    if (!c) DECKOPEN(scratch);
    ok = readCards(c, r);
    std::fclose(c);
    if (!ok) return;
  }

  auto& L = LAYCOM_MOD;
  int n = 0;
  bool stacked = false;
  if (r.layerCards) {
    STRUCT(GRIN_MOD.LSTART, 1, DECK);
    n = GRIN_MOD.LSTART;
    L.LN = n;
    stacked = true;
    if (ERR_MOD.NERR < 0) return;
  }
  if (r.continuation) {
    int c = stacked ? n : r.counter;
    STRUCT(c, 1, scratch);
    L.LN = stacked ? std::max(n, c) : c;
    if (ERR_MOD.NERR < 0) return;
  }
  for (std::size_t i = 1; i <= 100; ++i) {
    INPUT_MOD.INTL[i] = L.TL[i];
    INPUT_MOD.INNREAL[i] = QEFFIR_MOD.NREAL[i];
    INPUT_MOD.INNLOSS[i] = QEFFIR_MOD.NLOSS[i];
    INPUT_MOD.INPER[i] = L.PER[i];
    INPUT_MOD.INPEI[i] = L.PEI[i];
  }
}

std::vector<std::string> RDKEYS(const char* card) {
  std::vector<std::string> keys;
  auto add = [&keys](const auto& table) {
    for (const auto& entry : table) {
      if constexpr (std::is_pointer_v<std::decay_t<decltype(entry)>>) keys.emplace_back(entry);
      else keys.emplace_back(entry.name);
    }
  };
  const std::string_view c(card);
  if (c == "CASE") {
    add(kCaseInts);
    add(kCaseReals);
    add(kCaseIgnored);
    add(kCaseOwn);
  } else if (c == "MODCON") {
    add(kModconInts);
    add(kModconReals);
    add(kModconParts);
  } else if (c == "OUTPUT") {
    add(kOutputInts);
  } else if (c == "STRUCT") {
    add(kStructKeys);
  } else if (c == "GAMOUT") {
    add(kGamoutKeys);
  } else if (c == "LOOPX") {
    add(kLoopxKeys);
  } else if (c == "LOOPZ") {
    add(kLoopzKeys);
  } else if (c == "LAYER") {
    keys = LAYKEYS();
  } else if (c == "ILX") {
    add(kXCodes);
  } else if (c == "ILZ") {
    add(kZCodes);
  }
  return keys;
}
