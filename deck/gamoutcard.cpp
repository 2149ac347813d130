// The GAMOUT card: the layers whose confinement factors are listed
// (LAYGAM, sorted), and the other confinement outputs (declared in
// cardreader.h).
#include <algorithm>

#include "common/index.h"
#include "deck/cardreader.h"

namespace cards {

namespace {

// LAYGAM=: a list of layer numbers and ranges up to the first letter or
// column 72, read character by character. Leaves pos before the letter.
bool laygam(Reader& r) {
  CaseRecord& st = r.st;
  static constexpr const char* kCard = "INPUT ERROR:  LAYOUT ";
  auto& X = st.LOOP_MOD;
  auto append = [&](long long n) {
    if (n <= 0) return true;
    if (X.LAYCNT >= 100 || n > 100) return false;
    X.LAYOUT[at(++X.LAYCNT)] = static_cast<int>(n);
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
  if (value(r) != kValuOk) return bad(r, kCard, r.key);
  bool ok = true;
  if (is(r.key, "COMPGAM")) ok = toInt(r.number, st.GAMSEL_MOD.COMPGAM);
  else if (is(r.key, "GAMALL")) ok = toInt(r.number, st.GAMSEL_MOD.GAMCALC);
  else return bad(r, kCard, r.key);
  return ok || bad(r, kCard, r.key);
}

}  // namespace

bool gamoutCard(Reader& r) {
  CaseRecord& st = r.st;
  for (;;) {
    if (!nextKey(r)) return false;
    if (r.pos > 71) break;
    if (!gamoutKey(r)) return false;
  }
  // A stable insertion sort keeps equal entries in their order.
  auto& X = st.LOOP_MOD;
  for (int i = 2; i <= X.LAYCNT; ++i) {
    int v = X.LAYOUT[at(i)];
    int j = i - 1;
    while (j >= 1 && X.LAYOUT[at(j)] > v) {
      X.LAYOUT[at(j + 1)] = X.LAYOUT[at(j)];
      --j;
    }
    X.LAYOUT[at(j + 1)] = v;
  }
  return true;
}

bool gamoutCardKeys(std::string_view card, std::vector<std::string>& keys) {
  if (card != "GAMOUT") return false;
  addNames(keys, kGamoutKeys);
  return true;
}

}  // namespace cards
