// The STRUCT card: the wavelength and the composition and widths of a
// graded or multi-well stack, which the layer reader STRUCT builds from
// (declared in cardreader.h).
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/index.h"
#include "deck/cardreader.h"
#include "deck/place.h"
#include "deck/report.h"
#include "materials/neffsub.h"

namespace cards {

namespace {

// An index from the material model of code 0 at the composition x, for
// the STRUCT keyword being read; false, with the fault set, when the model
// gives none.
bool material(Reader& r, double x, double& n) {
  const double wvl = r.st.LAYCOM_MOD.WVL;
  const MatStatus s = NEFFSUB(0, x, 0.0, wvl, n);
  if (s == MatStatus::Ok) return true;
  matFault(r.st, r.deck, r.deck.col, s, "STRUCT " + r.key.trim(), 0, x, 0.0, wvl);
  return false;
}

// A negative well or barrier width becomes the thickness of every well or
// barrier layer, where its magnitude is used: the user is told.
void negativeWidth(Reader& r, const char* what) {
  if (r.number < 0.0)
    deckWarn(r.st, r.deck, valueCol(r.deck.whole, r.deck.col),
             std::string("the ") + what + " width " + r.key.trim() + "=" + numText(r.number) +
                 " is negative; its magnitude is used");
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


}  // namespace

bool structKey(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  STRUCT ";
  if (!listed(kStructKeys, r.key)) return bad(r, kCard, r.key);
  auto& G = st.GRIN_MOD;
  auto& intz = st.INTZ_MOD;
  const double v = r.number;
  int i = 0;
  if (is(r.key, "WVL")) {
    st.LAYCOM_MOD.WVL = v;
    intz.INTWVL = v;
  } else if (is(r.key, "QW")) {
    G.QW = v;
    intz.INTQW = v;
    negativeWidth(r, "well");
  } else if (is(r.key, "BW")) {
    G.BW = v;
    intz.INTBW = v;
    negativeWidth(r, "barrier");
  } else if (is(r.key, "NQW")) {
    G.NQW = v;
    intz.INTNQW = v;
  } else if (is(r.key, "NBAR")) {
    G.NBAR = v;
    intz.INTNBAR = v;
  } else if ((i = suffix14(r.key, "XPERC")) > 0) {
    G.XPERC[at(i)] = v;
    intz.INTXPERC[at(i)] = v;
  } else if ((i = suffix14(r.key, "YPERC")) > 0) {
    G.YPERC[at(i)] = v;
    intz.INTYPERC[at(i)] = v;
  } else if (is(r.key, "GRW") || (i = suffix14(r.key, "GRW")) > 0) {
    if (i == 0) i = 1;
    G.GRW[at(i)] = v;
    intz.INTGRW[at(i)] = v;
  } else if ((i = suffix14(r.key, "MATSYS")) > 0) {
    if (!toInt(v * 10.0, G.MATSYS[at(i)]) ||
        std::abs(static_cast<long long>(G.MATSYS[at(i)])) > 214748364)
      return bad(r, kCard, r.key);
    intz.INTMATSYS[at(i)] = 10 * G.MATSYS[at(i)];
  } else if (is(r.key, "NUMQW") || is(r.key, "NUMQWS")) {
    if (!toInt(v, G.NUMQW)) return bad(r, kCard, r.key);
    intz.INTNUMQW = G.NUMQW;
  } else if (is(r.key, "NSLC1")) {
    if (!toInt(v, G.NSLC1)) return bad(r, kCard, r.key);
    intz.INTNSLC[1] = G.NSLC1;
  } else if (is(r.key, "NSLC2")) {
    if (!toInt(v, G.NSLC2)) return bad(r, kCard, r.key);
    intz.INTNSLC[2] = G.NSLC2;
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
    return fatalFault(st, r.deck, r.deck.col, outdatedCard(r.key.trim()),
                      r.key.trim() +
                          " of older decks is no longer read: give the composition with MATSYS "
                          "and XPERC");
  } else {
    return bad(r, kCard, r.key);
  }
  return true;
}

bool structCardKeys(std::string_view card, std::vector<std::string>& keys) {
  if (card != "STRUCT") return false;
  addNames(keys, kStructKeys);
  return true;
}

}  // namespace cards
