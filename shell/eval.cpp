// The evaluation driver. The Z sweep rebuilds the layer stack from the deck
// at every point (layers follow the swept structure parameters); the X
// sweeps nest recursively, LOOPN levels deep, and change single layers.
// Every innermost point runs FILES (and the results-table header) when a
// new file set is due, the layer summary, PUTSIN, SEARCH, FIELDS and
// FLDINT, writes a progress dot and appends the point's results-table row.
#include "shell/eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "deck/loops.h"
#include "deck/outlay.h"
#include "deck/struct.h"
#include "fields/fields.h"
#include "fields/fldint.h"
#include "output/files.h"
#include "output/results.h"
#include "solver/putsin.h"
#include "solver/search.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A real number typed on the console: the first item of the line (items
// end at a blank or comma), written as [sign] digits [. digits] [exponent
// E or D, sign, digits] with at least one mantissa digit, and finite.
bool readReal(std::string_view line, double& v) {
  const std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  std::size_t e = line.find_first_of(" \t,", b);
  if (e == std::string_view::npos) e = line.size();
  std::string t(line.substr(b, e - b));
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t s = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - s;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t n = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    n += digits();
  }
  if (n == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    t[i++] = 'E';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != t.size()) return false;
  const double x = std::strtod(t.c_str(), nullptr);
  if (!std::isfinite(x)) return false;
  v = x;
  return true;
}


// The console side of a procedure below the shell: the lines it left are
// shown, and the program ends where it said STOP.
void settle(State& st, Outcome o) {
  con::show(st.NOTES);
  if (o == Outcome::STOP) con::stop(0);
}

// The innermost point P of X level LX inside Z point ZP.
void point(State& st, int ZP, int P) {
  auto& F = st.FILEFLAG_MOD;
  const int last = st.LASTM_MOD.XLASTLOOP;
  const bool due = F.SPLTFL == 2 ||
                   (F.SPLTFL == 1 && ((last == 0 && ZP == 1) || (last != 0 && P == 1)));
  if (F.OPENF == 0 || due) {
    FILES(st);
    con::blank();
    if (F.DBOUT > 0) LABELS(st, st.UNITS_MOD.DB, F.SPLTFL);
  }
  if (F.LYROUT > 0 && st.UNITS_MOD.LY) OUTLAY(st, st.UNITS_MOD.LY, st.LAYCOM_MOD.LN, false);
  SETCASE(st);
  settle(st, SEARCH(st));
  FIELDS(st);
  con::show(st.NOTES);
  FLDINT(st);
  con::prompt(".");
  if (F.DBOUT > 0) WRITE(st, st.UNITS_MOD.DB, F.SPLTFL);
}

}  // namespace

void SETCASE(State& st) {
  Outcome o = PUTSIN(st);
  while (o == Outcome::ASK) {
    con::show(st.NOTES);
    double v = 0.0;
    while (!readReal(con::get(), v)) con::put(" ENTER NEW VALUE FOR DTHETA ...");
    st.FOURTR_MOD.DTHETA = v;
    o = FFLIMIT(st);
  }
  settle(st, o);
}

void EVALUATE(State& st) {
  LOOPSHAPE(st);
  st.FILEFLAG_MOD.OPENF = 0;
  int lz = 1;
  LOOPZSUB(st, lz);
  // A sweep that ends on a fault leaves its file set open.
  CLOSEF(st);
}

void LOOPSHAPE(State& st) {
  auto& N = st.NLOOP_MOD;
  N.LOOPN = 0;
  st.LASTM_MOD.XLASTLOOP = 0;
  for (std::size_t i = 1; i <= 100; ++i)
    for (std::size_t j = 1; j <= 100; ++j)
      if (st.LOOP_MOD.ILX[i][j] > 0) {
        ++N.LOOPN;
        st.LASTM_MOD.XLASTLOOP = static_cast<int>(i);
      }
  N.NLOOPZ = 0;
  for (std::size_t i = 1; i <= 20 && N.NLOOPZ == 0; ++i)
    for (std::size_t j = 1; j <= 20; ++j)
      if (st.LOOPZ_MOD.ILZ[i][j] > 0) {
        N.NLOOPZ = 1;
        break;
      }
}

void LOOPX(State& st, int ZP, int& LX) {
  const auto& X = st.LOOP_MOD;
  // Levels beyond the tables hold no entries: one pass.
  const bool inTable = LX >= 1 && LX <= 100;
  const int n = inTable ? NUMLOO(st, X.FINV[at(LX)][1], X.ILX[at(LX)][1], X.LAYCH[at(LX)][1],
                                 X.XINC[at(LX)][1])
                        : 1;
  if (st.ERR_MOD.NERR != 0) return;
  for (int p = 1; p <= n; ++p) {
    XINCR(st, p, LX);
    if (LX < st.NLOOP_MOD.LOOPN) {
      ++LX;
      LOOPX(st, ZP, LX);
      if (st.ERR_MOD.NERR != 0) {
        --LX;
        return;
      }
    } else {
      point(st, ZP, p);
    }
  }
  --LX;
}

void ZPOINT(State& st, int ZP) {
  ZINCR(st, ZP, 1);
  int c = 1;
  STRUCT(st, c, 0, st.FILESM_MOD.TFILE);
  st.LAYCOM_MOD.LN = c;
  if (st.ERR_MOD.NERR < 0) return;
  if (st.KASETS_MOD.INITGS > 0) GUESS(st);
}

void LOOPZSUB(State& st, int& LZ) {
  LZ = 1;
  const auto& Z = st.LOOPZ_MOD;
  const int n = NUMZLP(st, Z.ZFINV[1][1], Z.ILZ[1][1], Z.ZINC[1][1]);
  if (st.ERR_MOD.NERR != 0) return;
  for (int p = 1; p <= n; ++p) {
    ZPOINT(st, p);
    if (st.ERR_MOD.NERR < 0) return;
    int lx = 1;
    LOOPX(st, p, lx);
    if (st.ERR_MOD.NERR != 0) return;
    if (p == n || st.FILEFLAG_MOD.SPLTFL == 2) CLOSEF(st);
  }
}
