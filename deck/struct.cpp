// The layer reader STRUCT, the graded-region builder GRADLAYER and the
// automatic well width QWCALC (see struct.h).
#include "deck/struct.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "common/index.h"
#include "deck/caserec.h"
#include "deck/place.h"
#include "deck/report.h"
#include "deck/scan.h"
#include "materials/neffsub.h"

namespace {

constexpr int kMaxLayers = 100;  // layers the stack holds
constexpr int kLastPos = 71;     // FNAME leaves a larger position at the card's end

double& NR(CaseRecord& st, long long i) { return st.QEFFIR_MOD.NREAL[static_cast<std::size_t>(i)]; }
double& NL(CaseRecord& st, long long i) { return st.QEFFIR_MOD.NLOSS[static_cast<std::size_t>(i)]; }
double& T(CaseRecord& st, long long i) { return st.LAYCOM_MOD.TL[static_cast<std::size_t>(i)]; }

// The current material of a card: code (ten times the deck's system
// number), compositions, and which of the three a keyword has given.
struct Material {
  int code = 0;
  double x = 0.0, y = 0.0;
  bool codeGiven = false, xGiven = false, yGiven = false;
  bool complete() const { return codeGiven && xGiven && yGiven; }
};

// State of one pass over the deck.
struct Pass {
  explicit Pass(CaseRecord& s) : st(s) {}
  CaseRecord& st;
  int c = 0;           // layer the current card acts on
  double width = 0.0;  // graded width for NSLC= and SYM=
  Material m;          // carries over from card to card
  double number = 0.0;  // last number read; a quoted text leaves it
  int first = 0;       // first-read flag
  DeckFile* d = nullptr;
};

// The rejection of a keyword: the pass ends and the callers return. The
// place is the keyword's column on d's line for a keyword no layer card
// takes (with the nearest one that it does), else its value's.
bool reject(CaseRecord& st, const DeckFile& d, const Text<10>& key) {
  if (st.ERR_MOD.NERR == -4) return false;  // the value's fault stands
  st.ERR_MOD.NERR = -2;
  st.ERR_MOD.ERRMES = "INPUT ERROR:  LAYER " + key.str();
  const std::string name = key.trim();
  const std::vector<std::string> keys = layerKeys();
  if (std::find(keys.begin(), keys.end(), name) == keys.end())
    placeFault(st, d, d.col, "unknown keyword " + name + " on LAYER card", closest(name, keys));
  else
    placeFault(st, d, valueCol(d.whole, d.col),
               "value of " + name + " on LAYER card cannot be used");
  return false;
}

// NREAL of layer i from a material model; false, with the fault set at
// the current keyword, when the model gives no index.
bool setIndex(CaseRecord& st, const DeckFile& d, long long i, int code, double x, double y) {
  const double wvl = st.LAYCOM_MOD.WVL;
  const auto L = static_cast<std::size_t>(i);
  const MatStatus s = NEFFSUB(code, x, y, wvl, st.QEFFIR_MOD.NREAL[L]);
  if (s == MatStatus::Ok) {
    auto& laymat = st.layerMaterials;
    laymat.MATSYS[L] = code;
    laymat.X[L] = x;
    laymat.Y[L] = y;
    laymat.N[L] = st.QEFFIR_MOD.NREAL[L];
    return true;
  }
  matFault(st, d, d.col, s, "LAYER " + std::to_string(i), code, x, y, wvl);
  return false;
}

// A thickness read from a layer card for layer i: a negative one is taken
// by its magnitude later on, which the user is told on the first read.
void thickness(CaseRecord& st, const DeckFile& d, bool first, long long i, const Text<10>& key,
               double v) {
  st.LAYCOM_MOD.TL[static_cast<std::size_t>(i)] = v;
  if (first && v < 0.0)
    deckWarn(st, d, valueCol(d.whole, d.col),
             "layer " + std::to_string(i) + " has the negative thickness " + key.trim() + "=" +
                 numText(v) + "; its magnitude is used");
}

// The value of keyword key on d's line; a number cut at column 72 is a
// fault that ends the program (NERR -4, which reject() keeps).
int value(CaseRecord& st, const DeckFile& d, const Text<10>& key, const Text72& line, int& pos,
          double& v, Text<10>& text) {
  const int r = VALU(line, pos, v, text, st.KASETS_MOD.exact == 1);
  if (r == kValuLong)
    fatalFault(st, d, valueCol(d.whole, d.col), lineLong(st.FILESM_MOD.TFILE),
               "the value of " + key.trim() + " runs into column 72: the line was cut there");
  return r;
}

// The next keyword of d's line, with its column; false, with the fault
// that ends the program, for a keyword longer than ten characters, and
// with a keyword fault for a word before it that is no keyword.
bool nextKey(CaseRecord& st, DeckFile& d, const Text72& line, int& pos, Text<10>& key) {
  const int from = pos;
  if (!FNAME(line, pos, key))
    return fatalFault(st, d, pos, keyLong(key.view()),
                      "keyword " + key.str() + "... is longer than 10 characters");
  d.col = pos > kLastPos ? 0 : keyCol(line, pos, key);
  return !strayWord(st, d, line, from, pos > kLastPos ? pos : d.col, "LAYER");
}

// The card of an older deck: a fault that ends the program.
bool outdated(CaseRecord& st, const DeckFile& d) {
  return fatalFault(
      st, d, d.col, outdatedCard("ALPERC"),
      "ALPERC of older decks is no longer read: give the composition with MATSYS and XPERC");
}

// The index k named by a reference ^v: ten times v, truncated, is 10, 20,
// 30 or 40 for k = 1 to 4; any other value names 1.
int refIndex(double v) {
  const double t = std::trunc(10.0 * v);
  for (int k = 2; k <= 4; ++k)
    if (t == 10.0 * k) return k;
  return 1;
}

// v truncated toward zero; false when that lies outside the int range.
bool toInt(double v, long long& n) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  n = static_cast<long long>(v);
  return true;
}

// MATSYS, XPERC or YPERC with the value v (ref: written ^k). A system code
// below 10 or above 70 has no second composition. False when the code
// is no integer.
bool setMaterial(const CaseRecord& st, Material& m, const Text<10>& key, double v, bool ref) {
  const auto& G = st.GRIN_MOD;
  if (key == "MATSYS") {
    long long code = 0;
    if (ref) {
      code = 10LL * G.MATSYS[at(refIndex(v))];
    } else if (!toInt(10.0 * v, code)) {
      return false;
    }
    if (!toInt(static_cast<double>(code), code)) return false;
    m.code = static_cast<int>(code);
    m.codeGiven = true;
    if (m.code < 10 || m.code > 70) {
      m.yGiven = true;
      m.y = 0.0;
    }
  } else if (key == "XPERC") {
    m.xGiven = true;
    m.x = ref ? G.XPERC[at(refIndex(v))] : v;
  } else {
    m.yGiven = true;
    m.y = ref ? G.YPERC[at(refIndex(v))] : v;
  }
  return true;
}

bool isMaterialKey(const Text<10>& key) {
  return key == "MATSYS" || key == "XPERC" || key == "YPERC";
}

// Reads the end card of a graded region into its last layer e (s: slice
// thickness). False at the end of the file (nothing to build) or on a
// rejected keyword.
bool endCard(CaseRecord& st, DeckFile& deck, int e, double s, bool first) {
  Text72 line;
  do {
    if (!readDeckLine(deck, line)) return false;
    cleanLine(line, false);
  } while (!isCardLine(line));
  if (first) lateWarn(st, deck);
  Material m;  // its own, complete on this card or not at all
  int pos = 6;  // the card is written as a LAYER card, whatever its name
  Text<10> key, text;
  double v = 0.0;
  for (;;) {
    if (!nextKey(st, deck, line, pos, key)) return false;
    if (pos > kLastPos) return true;
    if (value(st, deck, key, line, pos, v, text) != kValuOk) return reject(st, deck, key);
    const bool ref = text == "^";
    if (key == "NREAL") {
      NR(st, e) = v;
    } else if (key == "NLOSS") {
      NL(st, e) = v;
    } else if (key == "TL") {
      thickness(st, deck, first, e, key, v);
    } else if (isMaterialKey(key)) {
      if (!setMaterial(st, m, key, v, ref)) return reject(st, deck, key);
      if (m.complete()) {
        if (!setIndex(st, deck, e, m.code, m.x, m.y)) return false;
        T(st, e) = s / 2.0;
      }
    } else if (key == "ALPERC") {
      return outdated(st, deck);
    } else {
      return reject(st, deck, key);
    }
  }
}

// A group of NUMQW wells (NQW, QW), each followed by a barrier (NBAR, BW),
// from layer c on; c ends on the last well, and the barrier after it is the
// starting content of the next layer.
bool wellGroup(Pass& p, const Text<10>& key, double v) {
  CaseRecord& st = p.st;
  auto& G = st.GRIN_MOD;
  long long n = 0;
  if (!toInt(v, n)) return reject(st, *p.d, key);
  const long long f = p.c, last = f + 2 * n - 2;
  // A group of no wells moves the counter back instead.
  if (n >= 1 ? last + 1 > kMaxLayers : last < 1) return reject(st, *p.d, key);
  G.NUMQW = static_cast<int>(n);
  for (long long i = f; i <= last; i += 2) {
    NR(st, i) = G.NQW;
    T(st, i) = G.QW;
    NR(st, i + 1) = G.NBAR;
    T(st, i + 1) = G.BW;
  }
  p.c = static_cast<int>(last);
  if (G.LBQW == 1) G.LBQW = static_cast<int>(f - 1);
  return true;
}

// A complete well structure from layer c on: an outer layer of material
// set 1, a region graded to set 2, NUMQW wells with barriers between them,
// a region graded back to the set-1 composition and a semi-infinite outer
// layer. SYM grades both regions over the current graded width, ASYM over
// GRW(1) and GRW(2). The second half takes its indices from material code
// 0 with the compositions of sets 2 and 1.
bool wellStructure(Pass& p, const Text<10>& key) {
  CaseRecord& st = p.st;
  auto& G = st.GRIN_MOD;
  const bool sym = key == "SYM";
  const double w1 = sym ? p.width : G.GRW[1];
  const double w2 = sym ? p.width : G.GRW[2];
  const long long c0 = p.c, n1 = G.NSLC1, n2 = G.NSLC2, nq = G.NUMQW;
  const long long e1 = c0 + 1 + n1;  // last layer of the first region
  const long long after = e1 + 2 * nq;  // layer after the last well
  const long long outer = after + n2 + 1;
  if (n1 < 1 || n2 < 1 || std::min(c0, after) < 1 || std::max(e1, outer) > kMaxLayers)
    return reject(st, *p.d, key);

  G.SYMFLAG = 1;  // the regions below read no end card
  int c = p.c;
  const DeckFile& d = *p.d;
  if (!setIndex(st, d, c, G.MATSYS[1], G.XPERC[1], G.YPERC[1])) return false;
  NR(st, c + 1) = NR(st, c);
  T(st, c) = 1.0;
  if (!setIndex(st, d, c + 1 + G.NSLC1, G.MATSYS[2], G.XPERC[2], G.YPERC[2])) return false;
  c += 2;
  GRADLAYER(st, c, G.NSLC1, w1, p.first, *p.d);
  if (st.ERR_MOD.NERR != 0) return false;

  c += 1;  // the first well
  const int last = c + 2 * G.NUMQW - 1;
  for (int i = c; i <= last - 1; i += 2) {
    NR(st, i) = G.NQW;
    T(st, i) = G.QW;
    if (i + 2 <= last - 1) {
      NR(st, i + 1) = G.NBAR;
      T(st, i + 1) = G.BW;
    }
  }
  c = last;
  if (!setIndex(st, d, c, 0, G.XPERC[2], G.YPERC[2])) return false;
  c += 1;
  if (!setIndex(st, d, c - 1 + G.NSLC2, 0, G.XPERC[1], G.YPERC[1])) return false;
  GRADLAYER(st, c, G.NSLC2, w2, p.first, *p.d);
  if (st.ERR_MOD.NERR != 0) return false;
  c += 1;
  if (!setIndex(st, d, c, 0, G.XPERC[1], G.YPERC[1])) return false;
  T(st, c) = 0.0;
  p.c = c;
  p.m.code = 0;
  return true;
}

// NREAL of the current layer from its material once code, x and y are all
// given. A first layer of index exactly 1 is air: the layer under it then
// gets the thickness 1. False when the model gives no index.
bool recompute(Pass& p) {
  CaseRecord& st = p.st;
  if (!p.m.complete()) return true;
  if (!setIndex(st, *p.d, p.c, p.m.code, p.m.x, p.m.y)) return false;
  if (p.c == 2 && NR(st, 1) == 1.0) T(st, 2) = 1.0;
  return true;
}

// The layer-card keywords (the chain in layerKey); ALPERC is known only
// to be refused as outdated.
const char* const kLayerKeys[] = {
    "NREAL", "NLOSS", "TL",  "BW",   "AIR",   "BARRIER", "QW",  "BALPERC", "QWALPERC", "MATSYS",
    "XPERC", "YPERC", "GRW", "NSLC", "NUMQW", "NUMQWS",  "QWS", "SYM",     "ASYM",     "ALPERC"};

// One keyword of a layer card with the value v (ref: written ^k).
bool layerKey(Pass& p, const Text<10>& key, double v, bool ref) {
  CaseRecord& st = p.st;
  if (std::none_of(std::begin(kLayerKeys), std::end(kLayerKeys),
                   [&key](const char* name) { return key == name; }))
    return reject(st, *p.d, key);
  auto& G = st.GRIN_MOD;
  const int c = p.c;
  if (key == "NREAL") {
    NR(st, c) = v;
  } else if (key == "NLOSS") {
    NL(st, c) = v;
  } else if (key == "TL") {
    thickness(st, *p.d, p.first == 1, c, key, v);
    p.width = ref ? G.GRW[at(refIndex(v))] : v;
  } else if (key == "BW") {
    thickness(st, *p.d, p.first == 1, c, key, v);
  } else if (key == "AIR") {
    NR(st, c) = v;
    T(st, c) = 0.0;
  } else if (key == "BARRIER") {
    NR(st, c) = G.NBAR;
    T(st, c) = G.BW;
  } else if (key == "QW") {
    thickness(st, *p.d, p.first == 1, c, key, v);
    if (G.LBQW == 1) G.LBQW = c - 1;
  } else if (key == "BALPERC" || key == "QWALPERC") {
    p.m.x = ref ? G.XPERC[at(refIndex(v))] : v;
    p.m.code = 0;
    p.m.y = 0.0;
    if (!setIndex(st, *p.d, c, 0, p.m.x, 0.0)) return false;
    if (key == "QWALPERC" && G.LBQW == 1) G.LBQW = c - 1;
  } else if (isMaterialKey(key)) {
    if (!setMaterial(p.st, p.m, key, v, ref)) return reject(st, *p.d, key);
    if (!recompute(p)) return false;
  } else if (key == "GRW") {
    p.width = ref ? G.GRW[at(refIndex(v))] : v;
  } else if (key == "NSLC") {
    long long n = 0;
    if (ref) {
      n = refIndex(v) == 2 ? G.NSLC2 : G.NSLC1;
    } else if (!toInt(v, n)) {
      return reject(st, *p.d, key);
    }
    G.SYMFLAG = 0;
    GRADLAYER(st, p.c, static_cast<int>(n), p.width, p.first, *p.d);
    if (st.ERR_MOD.NERR != 0) return false;
  } else if (key == "NUMQW" || key == "NUMQWS" || key == "QWS") {
    return wellGroup(p, key, v);
  } else if (key == "SYM" || key == "ASYM") {
    return wellStructure(p, key);
  } else if (key == "ALPERC") {
    return outdated(st, *p.d);
  } else {
    return reject(st, *p.d, key);
  }
  return true;
}

// Every keyword of the card in turn; false when one was rejected, or when
// the card holds none (it would describe a layer of index 0).
bool layerCard(Pass& p, const Text72& line) {
  CaseRecord& st = p.st;
  int pos = 0;
  cardName(line, pos);
  Text<10> key, text;
  for (bool any = false;; any = true) {
    if (!nextKey(st, *p.d, line, pos, key)) return false;
    if (pos > kLastPos && !any) {
      st.ERR_MOD.NERR = -2;
      st.ERR_MOD.ERRMES = "INPUT ERROR:  LAYER " + std::to_string(p.c);
      placeFault(st, *p.d, 1,
                 "LAYER card without keywords: layer " + std::to_string(p.c) +
                     " would have no index; give NREAL=, a material or a group");
      return false;
    }
    if (pos > kLastPos) return true;
    if (value(st, *p.d, key, line, pos, p.number, text) != kValuOk) return reject(st, *p.d, key);
    if (!layerKey(p, key, p.number, text == "^")) return false;
  }
}

// The next LAYER card of the file, cleaned; false at the end of the file.
bool nextLayerCard(DeckFile& f, Text72& line) {
  while (readDeckLine(f, line)) {
    cleanLine(line, false);
    if (!isCardLine(line)) continue;
    int pos = 0;
    if (cardName(line, pos) == "LAYER") return true;
  }
  return false;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The level number of columns 6-7 (one or two digits), or -1 without one.
int levelOf(const Text72& line) {
  if (!isDigit(line.at(6))) return -1;
  int n = line.at(6) - '0';
  if (isDigit(line.at(7))) n = 10 * n + (line.at(7) - '0');
  return n;
}

}  // namespace

void STRUCT(CaseRecord& st, int& LC, int first, const Text72& deck, const DeckText* text) {
  auto& G = st.GRIN_MOD;
  G.LBQW = 1;
  std::FILE* f = text ? nullptr : std::fopen(deck.trim().c_str(), "r");
  DeckFile d{f, deck.trim()};
  d.text = text;
  if (f == nullptr && text == nullptr) {
    fatalFault(st, d, 0, deckOpen(deck), "cannot open the deck");
    return;
  }
  Pass p(st);
  p.c = LC;
  p.width = G.GRW[1];
  p.first = first;
  p.d = &d;
  bool found = false;  // a LAYER card met in this pass
  bool numbered = false;  // the current card is a numbered card after the first
  int resume = 0;  // the counter before that numbered card
  Text72 line;
  while (nextLayerCard(d, line)) {
    if (first == 1) lateWarn(st, d);
    const int level = levelOf(line);
    if (level >= 0) {
      if (found) {
        numbered = true;
        resume = p.c;
      }
      p.c = level;
    }
    if (!found) {
      found = true;
      if (st.GAMSEL_MOD.AUTOQW > 0) QWCALC(st);
    }
    // A card outside the stack is named by the layer it would describe.
    if (p.c < 1 || p.c > kMaxLayers) {
      st.ERR_MOD.NERR = -2;
      st.ERR_MOD.ERRMES = "INPUT ERROR:  LAYER " + std::to_string(p.c);
      placeFault(st, d, level >= 0 ? 6 : 1,
                 "layer " + std::to_string(p.c) + " is outside the stack of layers 1 to 100");
      if (f) std::fclose(f);
      LC = p.c;
      return;
    }
    const int cardLine = d.line;
    const std::string card = d.whole;
    const int described = p.c;
    if (!layerCard(p, line)) {
      if (f) std::fclose(f);
      LC = p.c;
      return;
    }
    // The layers from the card's own to the last it reached (a group, a
    // graded region, a well structure) are its.
    auto& places = st.layerPlaces;
    if (first == 1)
      for (int L = std::max(std::min(described, p.c), 1); L <= std::min(p.c, kMaxLayers); ++L) {
        places.line[at(L)] = cardLine;
        places.file[at(L)] = d.name;
        places.card[at(L)] = card;
      }
    p.width = G.GRW[1];
    // A numbered card that rewrote an earlier layer leaves the sequence
    // where it was; one that jumped ahead continues from there.
    if (numbered && p.c < resume) p.c = resume - 1;
    numbered = false;
    ++p.c;
  }
  if (f) std::fclose(f);
  LC = found ? p.c - 1 : st.LAYCOM_MOD.LN;
}

void GRADLAYER(CaseRecord& st, int& LC, int NSLC, double W, int first, DeckFile& deck) {
  auto& G = st.GRIN_MOD;
  const long long c = LC, e = c + NSLC - 1;
  // The region needs a slice, the layer before it and room up to e.
  if (NSLC < 1 || c < 2 || e > kMaxLayers) {
    reject(st, deck, Text<10>("NSLC"));
    return;
  }
  const double s = W / NSLC;
  if (first == 1 && G.LGRAD == 0) G.LGRAD = LC - 1;
  if (G.SYMFLAG != 1 && !endCard(st, deck, static_cast<int>(e), s, first == 1)) return;
  T(st, c - 1) = s / 2.0;
  const double d = (NR(st, e) - NR(st, c - 1)) / NSLC;
  for (long long i = c; i <= e - 1; ++i) {
    NR(st, i) = NR(st, i - 1) + d;
    T(st, i) = s;
  }
  LC = static_cast<int>(e);
  T(st, e) = s / 2.0;
}

void QWCALC(CaseRecord& st) {
  const auto& qwidthm = st.QWIDTHM_MOD;
  const double wvl = st.LAYCOM_MOD.WVL;
  int k = 1;
  while (k <= 20 && !(wvl < qwidthm.QWWVL[at(k)])) ++k;
  if (k >= 20) return;
  // Entry 0 of the table is (0, 0).
  const double wk = qwidthm.QWWVL[at(k)];
  const double qk = qwidthm.QWIDTH[at(k)];
  const double w0 = k > 1 ? qwidthm.QWWVL[at(k - 1)] : 0.0;
  const double q0 = k > 1 ? qwidthm.QWIDTH[at(k - 1)] : 0.0;
  if (wk == w0) return;  // WVL below 0 with an empty table: no slope
  st.GRIN_MOD.QW = qk - (qk - q0) * (wk - wvl) / (wk - w0);
}

std::vector<std::string> layerKeys() {
  return std::vector<std::string>(std::begin(kLayerKeys), std::end(kLayerKeys));
}
