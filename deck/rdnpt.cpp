// RDNPT: reads the control cards CASE, MODCON, OUTPUT, STRUCT, GAMOUT,
// LOOPX, LOOPZ, LAYER and END of a deck into the case record, then builds
// the layer stack with STRUCT and copies the start values of the X sweep.
//
// A keyword its card does not know, or a value the card cannot take (a
// number outside the scanner's grammar, an index beyond the record's
// tables, a material composition its model gives no index for), sets NERR
// -2 with the card's error text and the keyword; an unknown card sets NERR
// -3. Either ends the read at once, with the fault's place in the error
// pair. Keywords beyond column 72 leave warnings.
#include "deck/rdnpt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "deck/caserec.h"
#include "deck/place.h"
#include "deck/report.h"
#include "deck/scan.h"
#include "deck/struct.h"
#include "materials/neffsub.h"

namespace {

// Reader-local state of one call.
struct Reader {
  explicit Reader(CaseRecord& s) : st(s) {}
  CaseRecord& st;
  DeckFile deck;  // the file being read, at the current line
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

// The value of the current keyword; a number cut at column 72 is a fault
// that ends the program (NERR -4, which bad() keeps).
int value(Reader& r) {
  const int v = VALU(r.line, r.pos, r.number, r.text, r.st.KASETS_MOD.EXACT == 1);
  if (v == VALU_LONG)
    DECKSTOP(r.st, r.deck, VALCOL(r.deck.whole, r.deck.col), LINELONG(r.st.FILESM_MOD.TFILE),
             "the value of " + r.key.trim() + " runs into column 72: the line was cut there");
  return v;
}

// The next keyword of the card, with its column; false, with the fault
// that ends the program, for a keyword longer than ten characters.
bool nextKey(Reader& r) {
  if (!FNAME(r.line, r.pos, r.key))
    return DECKSTOP(r.st, r.deck, r.pos, KEYLONG(r.key.view()),
                    "keyword " + r.key.str() + "... is longer than 10 characters");
  r.deck.col = r.pos > 71 ? 0 : KEYCOL(r.line, r.pos, r.key);
  return true;
}

// The quoted text of the current value, or empty when a number was given.
std::string quoted(const Reader& r) {
  if (r.text.blank() || r.text == "^") return "";
  return r.text.trim();
}

// The place and description of a keyword fault: a sweep level beyond the
// tables (named by its number), a keyword the card does not list (with
// the nearest listed name, or the card that lists it), or a value the card
// cannot take (with the nearest sweep variable name for ILX and ILZ).
void locate(Reader& r, const Text<10>& key) {
  const std::string card = r.card.trim(), name = key.trim();
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
    DECKFAULT(r.st, r.deck, 6, "sweep level " + name + " of " + card + " card is outside the tables");
    return;
  }
  const std::vector<std::string> keys = RDKEYS(card.c_str());
  if (std::find(keys.begin(), keys.end(), name) == keys.end()) {
    std::string what = "unknown keyword " + name + " on " + card + " card";
    for (const char* other : {"CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT", "LAYER"}) {
      const std::vector<std::string> there = RDKEYS(other);
      if (std::find(there.begin(), there.end(), name) != there.end()) {
        what += " (it belongs on " + std::string(other) + ")";
        break;
      }
    }
    DECKFAULT(r.st, r.deck, r.deck.col, what, CLOSEST(name, keys));
    return;
  }
  std::string hint;
  if (name == "ILX" || name == "ILZ") hint = CLOSEST(quoted(r), RDKEYS(name.c_str()));
  DECKFAULT(r.st, r.deck, VALCOL(r.deck.whole, r.deck.col),
            "value of " + name + " on " + card + " card cannot be used", hint);
}

// Sets the keyword error of the card and returns false, so that callers
// can write `return bad(...)`.
bool bad(Reader& r, std::string_view cardText, const Text<10>& key) {
  if (r.st.ERR_MOD.NERR == -4) return false;  // the value's fault stands
  r.st.ERR_MOD.NERR = -2;
  r.st.ERR_MOD.ERRMES = std::string(cardText) + key.str();
  locate(r, key);
  return false;
}

// An index from the material model of code 0 at the composition x, for
// the STRUCT keyword being read; false, with the fault set, when the model
// gives none.
bool material(Reader& r, double x, double& n) {
  const double wvl = r.st.LAYCOM_MOD.WVL;
  const MatStatus s = NEFFSUB(0, x, 0.0, wvl, n);
  if (s == MatStatus::OK) return true;
  MATFAULT(r.st, r.deck, r.deck.col, s, "STRUCT " + r.key.trim(), 0, x, 0.0, wvl);
  return false;
}

// A negative well or barrier width becomes the thickness of every well or
// barrier layer, where its magnitude is used: the user is told.
void negativeWidth(Reader& r, const char* what) {
  if (r.number < 0.0)
    DECKWARN(r.st, r.deck, VALCOL(r.deck.whole, r.deck.col),
             std::string("the ") + what + " width " + r.key.trim() + "=" + NUM(r.number) +
                 " is negative; its magnitude is used");
}

// A keyword and the field of the case record it sets.
struct IntKey {
  const char* name;
  int& (*field)(CaseRecord& st);
};
struct RealKey {
  const char* name;
  double& (*field)(CaseRecord& st);
};
#define KEYFIELD(member) [](CaseRecord& st) -> auto& { return st.member; }
// The same, noting in the flag `given` that the deck set the field.
#define KEYFIELD_GIVEN(member, given) \
  [](CaseRecord& st) -> auto& { st.given = 1; return st.member; }

bool intKey(const IntKey* keys, std::size_t n, Reader& r, bool& ok) {
  for (std::size_t i = 0; i < n; ++i)
    if (is(r.key, keys[i].name)) {
      ok = toInt(r.number, keys[i].field(r.st));
      return true;
    }
  return false;
}

bool realKey(const RealKey* keys, std::size_t n, Reader& r) {
  for (std::size_t i = 0; i < n; ++i)
    if (is(r.key, keys[i].name)) {
      keys[i].field(r.st) = r.number;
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

// The CASE keywords: integer and real fields, keywords read and dropped,
// and those with an effect of their own.
const IntKey kCaseInts[] = {
    {"AUTOQW", KEYFIELD(GAMSEL_MOD.AUTOQW)}, {"IDEN", KEYFIELD(KASETS_MOD.IDEN)},
    {"IL", KEYFIELD(KASETS_MOD.IL)},         {"IMAX", KEYFIELD(KASETS_MOD.IMAX)},
    {"INFX", KEYFIELD_GIVEN(KASETS_MOD.INFX, KASETS_MOD.INFXGIVEN)},
    {"INITGS", KEYFIELD(KASETS_MOD.INITGS)},
    {"KASE", KEYFIELD(KASETS_MOD.KASE)},     {"KDOF", KEYFIELD(KASETS_MOD.KDOF)},
    {"KDOFY", KEYFIELD(QEFFIR_MOD.KDOFY)},   {"KDOI", KEYFIELD(KASETS_MOD.KDOI)},
    {"KDOM", KEYFIELD(KASETS_MOD.KDOM)},     {"KDOO", KEYFIELD(KASETS_MOD.KDOO)},
    {"KDOP", KEYFIELD(KASETS_MOD.KDOP)},     {"KDOS", KEYFIELD(KASETS_MOD.KDOS)},
    {"KDOZ", KEYFIELD(KASETS_MOD.KDOZ)},     {"KEIF", KEYFIELD(KASETS_MOD.KEIF)},
    {"KGCZ", KEYFIELD(KASETS_MOD.KGCZ)},     {"KGCZY", KEYFIELD(QEFFIR_MOD.KGCZY)},
    {"KGSS", KEYFIELD(KASETS_MOD.KGSS)},     {"KGSSY", KEYFIELD(QEFFIR_MOD.KGSSY)},
    {"KMDO", KEYFIELD(KASETS_MOD.KMDO)},     {"KOUE", KEYFIELD(KASETS_MOD.KOUE)},
    {"KOUF", KEYFIELD(KASETS_MOD.KOUF)},     {"KOUFY", KEYFIELD(QEFFIR_MOD.KOUFY)},
    {"KOUI", KEYFIELD(KASETS_MOD.KOUI)},     {"KOUM", KEYFIELD(KASETS_MOD.KOUM)},
    {"KOUP", KEYFIELD(KASETS_MOD.KOUP)},     {"KOUS", KEYFIELD(KASETS_MOD.KOUS)},
    {"KOUT", KEYFIELD(KASETS_MOD.KOUT)},     {"KOUZ", KEYFIELD(KASETS_MOD.KOUZ)},
    {"KXTL", KEYFIELD(LAYCOM_MOD.KXTL)},     {"LAYER", KEYFIELD(CFINT_MOD.LAYER)},
    {"LXYOPT", KEYFIELD(QEFFIR_MOD.LXYOPT)}, {"MN", KEYFIELD(KASETS_MOD.MN)},
    {"MNY", KEYFIELD(QEFFIR_MOD.MNY)},       {"NY", KEYFIELD(QEFFIR_MOD.NY)},
    {"PRINTF", KEYFIELD(FOURTR_MOD.PRINTF)}, {"M0", KEYFIELD(KASETS_MOD.MO)},
    {"NEFF", KEYFIELD(GRIN_MOD.NEFFFL)},
};
const RealKey kCaseReals[] = {
    {"ALPHAA", KEYFIELD(QEFFIR_MOD.ALPHAA)}, {"BL", KEYFIELD(QEFFIR_MOD.BL)},
    {"BR", KEYFIELD(QEFFIR_MOD.BR)},         {"DELTAL", KEYFIELD(QEFFIR_MOD.DELTAL)},
    {"DELTAR", KEYFIELD(QEFFIR_MOD.DELTAR)}, {"DTHETA", KEYFIELD(FOURTR_MOD.DTHETA)},
    {"DXIN", KEYFIELD_GIVEN(FOURTR_MOD.DXIN, KASETS_MOD.DXINGIVEN)},
    {"EPS1", KEYFIELD(KASETS_MOD.EPS1)},
    {"EPS2", KEYFIELD(KASETS_MOD.EPS2)},     {"EPS3", KEYFIELD(KASETS_MOD.EPS3)},
    {"GAMEPS", KEYFIELD(QEFFIR_MOD.GAMEPS)}, {"GCOEFF", KEYFIELD(QEFFIR_MOD.GCOEFF)},
    {"KCI", KEYFIELD(LAYCOM_MOD.KCI)},       {"KCR", KEYFIELD(LAYCOM_MOD.KCR)},
    {"KFI", KEYFIELD(LAYCOM_MOD.KFI)},       {"KFR", KEYFIELD(LAYCOM_MOD.KFR)},
    {"KO", KEYFIELD(LAYCOM_MOD.KO)},         {"LCL", KEYFIELD(QEFFIR_MOD.LCL)},
    {"LCR", KEYFIELD(QEFFIR_MOD.LCR)},       {"NBARFF", KEYFIELD(FOURTR_MOD.NBARFF)},
    {"PFIELD", KEYFIELD(QEFFIR_MOD.PFIELD)}, {"PMFR", KEYFIELD(KASETS_MOD.PMFR)},
    {"PMI", KEYFIELD(LAYCOM_MOD.PMI)},       {"PMR", KEYFIELD(LAYCOM_MOD.PMR)},
    {"QZNI", KEYFIELD(KASETS_MOD.QZNI)},     {"QZNR", KEYFIELD(KASETS_MOD.QZNR)},
    {"THETAX", KEYFIELD(FOURTR_MOD.THETAX)}, {"W", KEYFIELD(QEFFIR_MOD.W)},
    {"WFMP", KEYFIELD(KASETS_MOD.WFMP)},     {"WL", KEYFIELD(QEFFIR_MOD.WL)},
    {"WR", KEYFIELD(QEFFIR_MOD.WR)},         {"XU", KEYFIELD(LAYCOM_MOD.XU)},
    {"QZRMIN", KEYFIELD(KASETS_MOD.QZRMIN)}, {"QZRMAX", KEYFIELD(KASETS_MOD.QZRMAX)},
    {"QZIMIN", KEYFIELD(KASETS_MOD.QZIMIN)}, {"QZIMAX", KEYFIELD(KASETS_MOD.QZIMAX)},
    {"FWHPTOL", KEYFIELD(KASETS_MOD.FWHPTOL)},
};
// Accepted and dropped.
const char* const kCaseIgnored[] = {"ALPHA0", "B", "DELTA", "S", "SPREAD", "SR", "WC"};
// Keywords with an effect of their own (the chain in caseKey).
const char* const kCaseOwn[] = {"JE",     "FFPLT", "NFPLT", "KM",   "LCUTOF",
                                "XCUTOF", "QCNT",  "QZMR",  "QZMI", "SL"};

bool caseKey(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  CASE ";
  auto& Q = st.QEFFIR_MOD;
  auto& M = st.MODSET_MOD;
  bool ok = true;
  if (intKey(kCaseInts, std::size(kCaseInts), r, ok)) {
    // The search numbers the modes M0+1 ... M0+MN and works with twice the
    // highest number: an offset beyond 1E9 would leave the integer range.
    if (ok && is(r.key, "M0") && st.KASETS_MOD.MO > 1000000000) ok = false;
    return ok || bad(r, kCard, r.key);
  }
  if (realKey(kCaseReals, std::size(kCaseReals), r)) return true;
  if (listed(kCaseIgnored, r.key)) return true;
  if (!listed(kCaseOwn, r.key)) return bad(r, kCard, r.key);

  auto& P = st.PLOT_MOD;
  auto& O = st.OUTFLAG_MOD;
  int v = 0;
  if (is(r.key, "JE")) {
    Q.JE = r.number;
    st.INPUT_MOD.INJE = r.number;
  } else if (is(r.key, "FFPLT")) {
    if (!toInt(r.number, P.IFFPLT)) return bad(r, kCard, r.key);
    if (P.IFFPLT == 1) {
      P.NFPLT = 1;
      O.FWHPNO = 1;
      O.FWHPFO = 1;
    } else {
      O.FWHPFO = 0;
    }
  } else if (is(r.key, "NFPLT")) {
    if (!toInt(r.number, P.NFPLT)) return bad(r, kCard, r.key);
    if (P.NFPLT == 0) {
      P.IFFPLT = 0;
      O.FWHPNO = 0;
      O.FWHPFO = 0;
    } else {
      O.FWHPNO = 1;
    }
  } else if (is(r.key, "KM")) {
    if (r.nKM >= 10 || !toInt(r.number, v)) return bad(r, kCard, r.key);
    M.KM[static_cast<std::size_t>(++r.nKM)] = v;
  } else if (is(r.key, "LCUTOF")) {
    if (r.nLCUTOF >= 10) return bad(r, kCard, r.key);
    st.CUTOFF_MOD.LCUTOF[static_cast<std::size_t>(++r.nLCUTOF)] = r.number;
  } else if (is(r.key, "XCUTOF")) {
    if (r.nXCUTOF >= 10) return bad(r, kCard, r.key);
    st.CUTOFF_MOD.XCUTOF[static_cast<std::size_t>(++r.nXCUTOF)] = r.number;
  } else if (is(r.key, "QCNT")) {
    if (!toInt(r.number, r.QCNT)) return bad(r, kCard, r.key);
  } else if (is(r.key, "QZMR") || is(r.key, "QZMI")) {
    if (r.QCNT < 1 || r.QCNT > 10) return bad(r, kCard, r.key);
    if (is(r.key, "QZMR")) {
      M.QZMR = r.number;
      st.INTZ_MOD.INTQZMR = r.number;
    } else {
      M.QZMI = r.number;
      st.INTZ_MOD.INTQZMI = r.number;
    }
    M.QZM[static_cast<std::size_t>(r.QCNT)] = Complex(M.QZMR, M.QZMI);
  } else if (is(r.key, "SL")) {
    if (!toInt(r.number, r.SL)) return bad(r, kCard, r.key);
  } else {
    // TLY lands here too: it would need a Y-slice index that no card sets.
    return bad(r, kCard, r.key);
  }
  return true;
}

// The MODCON keywords: integer and real fields, and the parts of the
// complex boundary values.
const IntKey kModconInts[] = {
    {"KBC1", KEYFIELD(BDYCON_MOD.KBC1)}, {"KBC2", KEYFIELD(BDYCON_MOD.KBC2)},
    {"KBD1", KEYFIELD(BDYCON_MOD.KBD1)}, {"KBD2", KEYFIELD(BDYCON_MOD.KBD2)},
    {"KPOL", KEYFIELD(BDYCON_MOD.KPOL)}, {"L1", KEYFIELD(BDYCON_MOD.L1)},
    {"L2", KEYFIELD(BDYCON_MOD.L2)}};
const RealKey kModconReals[] = {{"APB1", KEYFIELD(BDYCON_MOD.APB1)},
                                {"APB2", KEYFIELD(BDYCON_MOD.APB2)},
                                {"F1", KEYFIELD(CFINT_MOD.F1)},
                                {"F2", KEYFIELD(CFINT_MOD.F2)}};
const char* const kModconParts[] = {"YB1R", "YB1I", "YB2R", "YB2I", "ZB1R", "ZB1I", "ZB2R", "ZB2I"};

bool modconKey(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  MODCON ";
  auto& B = st.BDYCON_MOD;
  bool ok = true;
  if (intKey(kModconInts, std::size(kModconInts), r, ok)) return ok || bad(r, kCard, r.key);
  if (realKey(kModconReals, std::size(kModconReals), r)) return true;
  if (!listed(kModconParts, r.key)) return bad(r, kCard, r.key);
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
      if (!*p.has) return bad(r, kCard, r.key);
      *p.field = Complex(*p.held, r.number);
      return true;
    }
  }
  return bad(r, kCard, r.key);
}

// The OUTPUT keywords, all integer switches.
const IntKey kOutputInts[] = {
    {"DBOUT", KEYFIELD(FILEFLAG_MOD.DBOUT)},   {"FFOUT", KEYFIELD(FILEFLAG_MOD.FFOUT)},
    {"FWHPFO", KEYFIELD(OUTFLAG_MOD.FWHPFO)},  {"FWHPNO", KEYFIELD(OUTFLAG_MOD.FWHPNO)},
    {"ITO", KEYFIELD(OUTFLAG_MOD.ITO)},        {"KMO", KEYFIELD(OUTFLAG_MOD.KMO)},
    {"LYROUT", KEYFIELD(FILEFLAG_MOD.LYROUT)}, {"MODOUT", KEYFIELD(FILEFLAG_MOD.MODOUT)},
    {"NFOUT", KEYFIELD(FILEFLAG_MOD.NFOUT)},   {"PHMO", KEYFIELD(OUTFLAG_MOD.PHMO)},
    {"QZIO", KEYFIELD(OUTFLAG_MOD.QZIO)},      {"QZMIO", KEYFIELD(OUTFLAG_MOD.QZMIO)},
    {"QZMRO", KEYFIELD(OUTFLAG_MOD.QZMRO)},    {"QZRO", KEYFIELD(OUTFLAG_MOD.QZRO)},
    {"SCROUT", KEYFIELD(FILEFLAG_MOD.SCROUT)}, {"WZIO", KEYFIELD(OUTFLAG_MOD.WZIO)},
    {"WZRO", KEYFIELD(OUTFLAG_MOD.WZRO)},      {"GAMMAO", KEYFIELD(OUTFLAG_MOD.RAO)},
    {"SFXFL", KEYFIELD(FILEFLAG_MOD.SPLTFL)},  {"SPLTFL", KEYFIELD(FILEFLAG_MOD.SPLTFL)},
};

bool outputKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  OUTPUT ";
  bool ok = true;
  if (intKey(kOutputInts, std::size(kOutputInts), r, ok)) return ok || bad(r, kCard, r.key);
  return bad(r, kCard, r.key);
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
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  STRUCT ";
  if (!listed(kStructKeys, r.key)) return bad(r, kCard, r.key);
  auto& G = st.GRIN_MOD;
  auto& Z = st.INTZ_MOD;
  const double v = r.number;
  auto k = [](int i) { return static_cast<std::size_t>(i); };
  int i = 0;
  if (is(r.key, "WVL")) {
    st.LAYCOM_MOD.WVL = v;
    Z.INTWVL = v;
  } else if (is(r.key, "QW")) {
    G.QW = v;
    Z.INTQW = v;
    negativeWidth(r, "well");
  } else if (is(r.key, "BW")) {
    G.BW = v;
    Z.INTBW = v;
    negativeWidth(r, "barrier");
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
      return bad(r, kCard, r.key);
    Z.INTMATSYS[k(i)] = 10 * G.MATSYS[k(i)];
  } else if (is(r.key, "NUMQW") || is(r.key, "NUMQWS")) {
    if (!toInt(v, G.NUMQW)) return bad(r, kCard, r.key);
    Z.INTNUMQW = G.NUMQW;
  } else if (is(r.key, "NSLC1")) {
    if (!toInt(v, G.NSLC1)) return bad(r, kCard, r.key);
    Z.INTNSLC[1] = G.NSLC1;
  } else if (is(r.key, "NSLC2")) {
    if (!toInt(v, G.NSLC2)) return bad(r, kCard, r.key);
    Z.INTNSLC[2] = G.NSLC2;
  } else if (is(r.key, "LN")) {
    if (!toInt(v, st.LAYCOM_MOD.LN)) return bad(r, kCard, r.key);
  } else if (is(r.key, "LGRAD")) {
    if (!toInt(v, G.LGRAD)) return bad(r, kCard, r.key);
  } else if (is(r.key, "LSTART")) {
    if (!toInt(v, G.LSTART)) return bad(r, kCard, r.key);
    r.counter = G.LSTART;
  } else if (is(r.key, "BALPERC")) {
    if (!material(r, v, G.NBAR)) return false;
  } else if (is(r.key, "QWALPERC")) {
    if (!material(r, v, G.NQW)) return false;
  } else if ((i = suffix14(r.key, "ALPERC")) > 0) {
    return DECKSTOP(st, r.deck, r.deck.col, OUTDATED(r.key.trim()),
                    r.key.trim() +
                        " of older decks is no longer read: give the composition with MATSYS "
                        "and XPERC");
  } else {
    return bad(r, kCard, r.key);
  }
  return true;
}

// LAYGAM=: a list of layer numbers and ranges up to the first letter or
// column 72, read character by character. Leaves pos before the letter.
bool laygam(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LAYOUT ";
  auto& L = st.LOOP_MOD;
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
          if (!append(n)) return bad(r, kCard, r.key);
      } else if (!append(num)) {
        return bad(r, kCard, r.key);
      }
      open = range = false;
    }
  }
  r.pos = i - 1;
  return true;
}

const char* const kGamoutKeys[] = {"LAYGAM", "COMPGAM", "GAMALL"};

bool gamoutKey(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LAYOUT ";
  if (!listed(kGamoutKeys, r.key)) return bad(r, kCard, r.key);
  if (is(r.key, "LAYGAM")) return laygam(r);
  if (value(r) != VALU_OK) return bad(r, kCard, r.key);
  bool ok = true;
  if (is(r.key, "COMPGAM")) ok = toInt(r.number, st.GAMSEL_MOD.COMPGAM);
  else if (is(r.key, "GAMALL")) ok = toInt(r.number, st.GAMSEL_MOD.GAMCALC);
  else return bad(r, kCard, r.key);
  return ok || bad(r, kCard, r.key);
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

// Records the card the reader stands on, at column col, as the place of a
// sweep level.
void spot(const Reader& r, SweepSpot& s, int col) {
  s = {r.deck.name, r.deck.line, col, r.deck.whole};
}

const char* const kLoopxKeys[] = {"FINV", "XINC", "LAYCH", "ILX"};
const char* const kLoopzKeys[] = {"FINV", "ZINC", "ILZ"};

// One LOOPX card. Returns false on an error; `withdrawn` ends the card.
bool loopxCard(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LOOPX ";
  auto& L = st.LOOP_MOD;
  const int level = cardLevel(r.line);
  // A level beyond the tables is named by its number in the message.
  Text<10> cardKey(std::to_string(level));
  if (level != -1) {
    if (level < 1 || level > 100 || L.LCNT[static_cast<std::size_t>(level)] >= 100)
      return bad(r, kCard, cardKey);
    r.xLevel = level;
    r.xEntry = ++L.LCNT[static_cast<std::size_t>(level)];
    if (r.xEntry == 1) spot(r, L.XAT[static_cast<std::size_t>(level)], 1);
  }
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) return true;
    if (value(r) != VALU_OK) return bad(r, kCard, r.key);
    if (!listed(kLoopxKeys, r.key)) return bad(r, kCard, r.key);
    // Keywords need an entry opened by this or an earlier LOOPX card.
    if (r.xEntry == 0) return bad(r, kCard, r.key);
    const auto lv = static_cast<std::size_t>(r.xLevel);
    const auto k = static_cast<std::size_t>(r.xEntry);
    if (is(r.key, "FINV")) {
      L.FINV[lv][k] = r.number;
      if (k == 1) spot(r, L.XAT[lv], VALCOL(r.deck.whole, r.deck.col));
    } else if (is(r.key, "XINC")) {
      L.XINC[lv][k] = r.number;
    } else if (is(r.key, "LAYCH")) {
      int j = 0;
      if (!toInt(r.number, j) || j < 1 || j > 100) return bad(r, kCard, r.key);
      L.LAYCH[lv][k] = j;
    } else if (is(r.key, "ILX")) {
      int code = 0;
      if (!varCode(r, kXCodes, code)) return bad(r, kCard, r.key);
      L.ILX[lv][k] = code;
      if (code == 0) {
        --L.LCNT[lv];
        r.xEntry = 0;
        return true;
      }
    } else {
      return bad(r, kCard, r.key);
    }
  }
}

bool loopzCard(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LOOPZ ";
  auto& Z = st.LOOPZ_MOD;
  const int level = cardLevel(r.line);
  // A level beyond the tables is named by its number in the message.
  Text<10> cardKey(std::to_string(level));
  if (level != -1) {
    if (level < 1 || level > 20 || Z.LZCNT[static_cast<std::size_t>(level)] >= 20)
      return bad(r, kCard, cardKey);
    st.NLOOP_MOD.NLOOPZ = level;
    r.zEntry = ++Z.LZCNT[static_cast<std::size_t>(level)];
    if (r.zEntry == 1) spot(r, Z.ZAT[static_cast<std::size_t>(level)], 1);
  }
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) return true;
    if (value(r) != VALU_OK) return bad(r, kCard, r.key);
    if (!listed(kLoopzKeys, r.key)) return bad(r, kCard, r.key);
    if (r.zEntry == 0) return bad(r, kCard, r.key);
    const auto lv = static_cast<std::size_t>(st.NLOOP_MOD.NLOOPZ);
    const auto k = static_cast<std::size_t>(r.zEntry);
    if (is(r.key, "FINV")) {
      Z.ZFINV[lv][k] = r.number;
      if (k == 1) spot(r, Z.ZAT[lv], VALCOL(r.deck.whole, r.deck.col));
    } else if (is(r.key, "ZINC")) {
      Z.ZINC[lv][k] = r.number;
    } else if (is(r.key, "ILZ")) {
      if (quoted(r) == "ALPERC1")
        return DECKSTOP(st, r.deck, VALCOL(r.deck.whole, r.deck.col), OUTDATED("ALPERC1"),
                        "the ALPERC1 sweep of older decks is no longer read: sweep XPERC1");
      int code = 0;
      if (!varCode(r, kZCodes, code)) return bad(r, kCard, r.key);
      Z.ILZ[lv][k] = code;
      if (code == 3) st.GAMSEL_MOD.AUTOQW = 0;
      if (code == 0) {
        --Z.LZCNT[lv];
        r.zEntry = 0;
        return true;
      }
    } else {
      return bad(r, kCard, r.key);
    }
  }
}

// Keywords of a card read by FNAME/VALU, handed to `act` one by one.
template <typename Act>
bool eachKey(Reader& r, std::string_view cardText, Act act) {
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) return true;
    if (value(r) != VALU_OK) return bad(r, cardText, r.key);
    if (!act(r)) return false;
  }
}

bool gamoutCard(Reader& r) {
  CaseRecord& st = r.st;
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) break;
    if (!gamoutKey(r)) return false;
  }
  // A stable insertion sort keeps equal entries in their order.
  auto& L = st.LOOP_MOD;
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
bool readCards(Reader& r) {
  CaseRecord& st = r.st;
  while (RDLINE(r.deck, r.line)) {
    CLEANL(r.line, true);
    if (!ISCARD(r.line)) continue;
    LATEWARN(st, r.deck);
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
      st.ERR_MOD.NERR = -3;
      st.ERR_MOD.ERRMES = "CARD INPUT ERROR:  " + r.card.trim();
      DECKFAULT(st, r.deck, 1, "unknown card " + r.card.trim(),
                CLOSEST(r.card.trim(), {"CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT", "LOOPX",
                                        "LOOPZ", "LAYER", "END"}));
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void RDNPT(CaseRecord& st, const Text72& DECK) {
  RDRESET(st);
  Reader r(st);
  std::FILE* f = std::fopen(DECK.trim().c_str(), "r");
  r.deck = DeckFile{f, DECK.trim()};
  if (!f) {
    DECKSTOP(st, r.deck, 0, DECKOPEN(DECK), "cannot open the deck");
    return;
  }
  bool ok = readCards(r);
  std::fclose(f);
  if (!ok) return;

  const Text72 scratch("TEMP_LUNII");
  if (st.EDFL_MOD.MYEDITFILE == 1) {
    st.EDFL_MOD.MYEDITFILE = 0;
    r.continuation = true;
    std::FILE* c = std::fopen(scratch.trim().c_str(), "r");
    r.deck = DeckFile{c, scratch.trim()};
    if (!c) {
      DECKSTOP(st, r.deck, 0, DECKOPEN(scratch), "cannot open the editor's continuation deck");
      return;
    }
    ok = readCards(r);
    std::fclose(c);
    if (!ok) return;
  }

  auto& L = st.LAYCOM_MOD;
  int n = 0;
  bool stacked = false;
  if (r.layerCards) {
    STRUCT(st, st.GRIN_MOD.LSTART, 1, DECK);
    n = st.GRIN_MOD.LSTART;
    L.LN = n;
    stacked = true;
    if (st.ERR_MOD.NERR < 0) return;
  }
  if (r.continuation) {
    int c = stacked ? n : r.counter;
    STRUCT(st, c, 1, scratch);
    L.LN = stacked ? std::max(n, c) : c;
    if (st.ERR_MOD.NERR < 0) return;
  }
  for (std::size_t i = 1; i <= 100; ++i) {
    st.INPUT_MOD.INTL[i] = L.TL[i];
    st.INPUT_MOD.INNREAL[i] = st.QEFFIR_MOD.NREAL[i];
    st.INPUT_MOD.INNLOSS[i] = st.QEFFIR_MOD.NLOSS[i];
    st.INPUT_MOD.INPER[i] = L.PER[i];
    st.INPUT_MOD.INPEI[i] = L.PEI[i];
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
