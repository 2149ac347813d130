// The CASE, MODCON and OUTPUT cards: keywords that set fields of the case
// record, most of them through tables (declared in cardreader.h).
#include <iterator>

#include "common/index.h"
#include "deck/cardreader.h"

namespace cards {

namespace {

// The CASE keywords: integer and real fields, keywords read and dropped,
// and those with an effect of their own.
const IntKey kCaseInts[] = {
    {"AUTOQW", KEYFIELD(GAMSEL_MOD.AUTOQW)}, {"IDEN", KEYFIELD(KASETS_MOD.IDEN)},
    {"IL", KEYFIELD(KASETS_MOD.IL)},         {"IMAX", KEYFIELD(KASETS_MOD.IMAX)},
    {"INFX", KEYFIELD_GIVEN(KASETS_MOD.INFX, KASETS_MOD.infxGiven)},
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
    {"NEFF", KEYFIELD(GRIN_MOD.NEFFFL)},     {"POLISH", KEYFIELD(KASETS_MOD.polish)},
    {"LEAKY", KEYFIELD(KASETS_MOD.leaky)},
};
// Each entry is stored straight from the card's number by realKey, with no range check; the DXIN
// entry also sets KASETS_MOD.dxinGiven, because realKey calls the field accessor whenever the name
// matches.
const RealKey kCaseReals[] = {
    {"ALPHAA", KEYFIELD(QEFFIR_MOD.ALPHAA)}, {"BL", KEYFIELD(QEFFIR_MOD.BL)},
    {"BR", KEYFIELD(QEFFIR_MOD.BR)},         {"DELTAL", KEYFIELD(QEFFIR_MOD.DELTAL)},
    {"DELTAR", KEYFIELD(QEFFIR_MOD.DELTAR)}, {"DTHETA", KEYFIELD(FOURTR_MOD.DTHETA)},
    {"DXIN", KEYFIELD_GIVEN(FOURTR_MOD.DXIN, KASETS_MOD.dxinGiven)},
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
    {"ALPHAMAX", KEYFIELD(KASETS_MOD.alphaMax)},
};
// Accepted and dropped.
const char* const kCaseIgnored[] = {"ALPHA0", "B", "DELTA", "S", "SPREAD", "SR", "WC"};
// Keywords with an effect of their own (the chain in caseKey).
const char* const kCaseOwn[] = {"JE",     "FFPLT", "NFPLT", "KM",   "LCUTOF",
                                "XCUTOF", "QCNT",  "QZMR",  "QZMI", "SL"};


// The MODCON keywords: integer and real fields, and the parts of the
// complex boundary values.
const IntKey kModconInts[] = {
    {"KBC1", KEYFIELD(BDYCON_MOD.KBC1)}, {"KBC2", KEYFIELD(BDYCON_MOD.KBC2)},
    {"KBD1", KEYFIELD(BDYCON_MOD.KBD1)}, {"KBD2", KEYFIELD(BDYCON_MOD.KBD2)},
    {"KPOL", KEYFIELD(BDYCON_MOD.KPOL)}, {"L1", KEYFIELD(BDYCON_MOD.L1)},
    {"L2", KEYFIELD(BDYCON_MOD.L2)}};
// Stored as given, like the CASE reals; these four take no check of their own.
const RealKey kModconReals[] = {{"APB1", KEYFIELD(BDYCON_MOD.APB1)},
                                {"APB2", KEYFIELD(BDYCON_MOD.APB2)},
                                {"F1", KEYFIELD(CFINT_MOD.F1)},
                                {"F2", KEYFIELD(CFINT_MOD.F2)}};
// Listed so that listed() passes these names on to the Pair loop in modconKey and caseCardKeys can
// offer them as MODCON keywords; their values are not stored from this table.
const char* const kModconParts[] = {"YB1R", "YB1I", "YB2R", "YB2I", "ZB1R", "ZB1I", "ZB2R", "ZB2I"};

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
    {"GROUPO", KEYFIELD(OUTFLAG_MOD.groupOut)}, {"GRADO", KEYFIELD(OUTFLAG_MOD.gradOut)},
};

}  // namespace

// Tries the integer table, then the real table, then the dropped names, then the chain of keywords
// with their own effect; a name in none of them is a keyword fault. Counters and held values live
// in the Reader, so they run across all CASE cards of one RDNPT call.
bool caseKey(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  CASE ";
  auto& Q = st.QEFFIR_MOD;
  auto& modset = st.MODSET_MOD;
  bool ok = true;
  // When the value does not fit an int, toInt leaves the field as it was and ok is false.
  if (intKey(kCaseInts, std::size(kCaseInts), r, ok)) {
    // The search numbers the modes M0+1 ... M0+MN and works with twice the
    // highest number: an offset beyond 1E9 would leave the integer range.
    if (ok && is(r.key, "M0") && st.KASETS_MOD.MO > 1000000000) ok = false;
    // bad always returns false, so this returns ok and sets the fault only when ok is false.
    return ok || bad(r, kCard, r.key);
  }
  if (realKey(kCaseReals, std::size(kCaseReals), r)) return true;
  if (listed(kCaseIgnored, r.key)) return true;
  if (!listed(kCaseOwn, r.key)) return bad(r, kCard, r.key);

  auto& P = st.PLOT_MOD;
  auto& O = st.OUTFLAG_MOD;
  int v = 0;
  // JE takes the raw real value, with no truncation, into both records.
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
    // Zero turns off the far-field plot too; any other value only turns FWHPNO on.
    if (!toInt(r.number, P.NFPLT)) return bad(r, kCard, r.key);
    if (P.NFPLT == 0) {
      P.IFFPLT = 0;
      O.FWHPNO = 0;
      O.FWHPFO = 0;
    } else {
      O.FWHPNO = 1;
    }
  } else if (is(r.key, "KM")) {
    // At most ten KM values per deck: the counter is pre-incremented, so the first KM fills entry
    // 1 and an eleventh is refused before any entry is written.
    if (r.nKM >= 10 || !toInt(r.number, v)) return bad(r, kCard, r.key);
    modset.KM[at(++r.nKM)] = v;
  } else if (is(r.key, "LCUTOF")) {
    // Same ten-entry rule as KM, but the value is kept as a real.
    if (r.nLCUTOF >= 10) return bad(r, kCard, r.key);
    st.CUTOFF_MOD.LCUTOF[at(++r.nLCUTOF)] = r.number;
  } else if (is(r.key, "XCUTOF")) {
    if (r.nXCUTOF >= 10) return bad(r, kCard, r.key);
    st.CUTOFF_MOD.XCUTOF[at(++r.nXCUTOF)] = r.number;
  } else if (is(r.key, "QCNT")) {
    // QCNT is not range-checked here; it is checked only when QZMR or QZMI uses it.
    if (!toInt(r.number, r.QCNT)) return bad(r, kCard, r.key);
  } else if (is(r.key, "QZMR") || is(r.key, "QZMI")) {
    // Each part is written to the shared scalar, and then entry QCNT is rebuilt from both scalars.
    // The other part is whatever was last given, even for an earlier QCNT. For example, QCNT 2
    // then QZMR 1.5 sets entry 2 to (1.5, previous QZMI); a following QZMI 0.2 makes it (1.5,
    // 0.2).
    if (r.QCNT < 1 || r.QCNT > 10) return bad(r, kCard, r.key);
    if (is(r.key, "QZMR")) {
      modset.QZMR = r.number;
      st.INTZ_MOD.INTQZMR = r.number;
    } else {
      modset.QZMI = r.number;
      st.INTZ_MOD.INTQZMI = r.number;
    }
    modset.QZM[at(r.QCNT)] = Complex(modset.QZMR, modset.QZMI);
  } else if (is(r.key, "SL")) {
    // Kept only in the Reader; no case-record field takes it.
    if (!toInt(r.number, r.SL)) return bad(r, kCard, r.key);
  } else {
    // TLY lands here too: it would need a Y-slice index that no card sets.
    return bad(r, kCard, r.key);
  }
  return true;
}

// Integer fields are written before they are checked, so after a rejected KPOL the field holds the
// card's value and the keyword fault is set.
bool modconKey(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  MODCON ";
  auto& B = st.BDYCON_MOD;
  bool ok = true;
  if (intKey(kModconInts, std::size(kModconInts), r, ok)) {
    if (!ok) return bad(r, kCard, r.key);
    // Any other value would be computed as one polarisation and
    // labelled as the other.
    if (is(r.key, "KPOL") && B.KPOL != 1 && B.KPOL != 2)
      return bad(r, kCard, r.key, "KPOL is 1 (TE) or 2 (TM)");
    return true;
  }
  if (realKey(kModconReals, std::size(kModconReals), r)) return true;
  if (!listed(kModconParts, r.key)) return bad(r, kCard, r.key);
  // Ties a real-part keyword and an imaginary-part keyword to the Reader slot that holds the real
  // part, its given flag, and the complex field they set together.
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
  // A real part is only held; the complex field is written when its imaginary part arrives. For
  // example, YB1R 2 then YB1I 0.5 gives YB1 = (2, 0.5). A real part with no imaginary part leaves
  // the field untouched, and an imaginary part with no earlier real part is a fault.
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

// Every OUTPUT keyword is an integer switch. SFXFL and SPLTFL both set FILEFLAG_MOD.SPLTFL, and
// GAMMAO sets OUTFLAG_MOD.RAO, so names and fields do not always match.
bool outputKey(Reader& r) {
  static constexpr const char* kCard = "INPUT ERROR:  OUTPUT ";
  bool ok = true;
  if (intKey(kOutputInts, std::size(kOutputInts), r, ok)) return ok || bad(r, kCard, r.key);
  return bad(r, kCard, r.key);
}

// Appends the names in table order: integers, reals, then the dropped names or MODCON parts, then
// the CASE keywords with their own effect. The keyword-fault messages use these lists to pick the
// nearest name or the card a stray keyword belongs on.
bool caseCardKeys(std::string_view card, std::vector<std::string>& keys) {
  if (card == "CASE") {
    addNames(keys, kCaseInts);
    addNames(keys, kCaseReals);
    addNames(keys, kCaseIgnored);
    addNames(keys, kCaseOwn);
  } else if (card == "MODCON") {
    addNames(keys, kModconInts);
    addNames(keys, kModconReals);
    addNames(keys, kModconParts);
  } else if (card == "OUTPUT") {
    addNames(keys, kOutputInts);
  } else {
    return false;
  }
  return true;
}

}  // namespace cards
