// The evaluation sweep (see sweep.h). The Z sweep rebuilds the layer stack
// from the deck at every point (layers follow the swept structure
// parameters); the X sweeps nest recursively, LOOPN levels deep, and change
// single layers. Every innermost point runs FILES (and the results-table
// header) when a new file set is due, the layer summary, the case set-up,
// SEARCH, FIELDS and FLDINT, writes a progress dot and appends the point's
// results-table row.
#include "output/sweep.h"

#include <cstddef>

#include "common/console.h"
#include "deck/caserec.h"
#include "deck/loops.h"
#include "deck/outlay.h"
#include "deck/struct.h"
#include "fields/fldint.h"
#include "output/files.h"
#include "output/results.h"
#include "solver/search.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The innermost point P of an X level inside Z point ZP.
Outcome point(State& st, const SweepHooks& h, int ZP, int P) {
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
  if (h.setcase(st) == Outcome::STOP) return Outcome::STOP;
  if (SEARCH(st) == Outcome::STOP) return Outcome::STOP;
  con::show(st.NOTES);
  FIELDS(st, h.mode);
  con::show(st.NOTES);
  FLDINT(st);
  con::prompt(".");
  if (F.DBOUT > 0) WRITE(st, st.UNITS_MOD.DB, F.SPLTFL);
  if (h.point) h.point(st);
  return Outcome::GO;
}

// The X sweep of level LX inside Z point ZP, and every level inside it.
Outcome LOOPX(State& st, const SweepHooks& h, int ZP, int& LX) {
  const auto& X = st.LOOP_MOD;
  // Levels beyond the tables hold no entries: one pass.
  const bool inTable = LX >= 1 && LX <= 100;
  const int n = inTable ? NUMLOO(st, X.FINV[at(LX)][1], X.ILX[at(LX)][1], X.LAYCH[at(LX)][1],
                                 X.XINC[at(LX)][1])
                        : 1;
  if (st.ERR_MOD.NERR != 0) return Outcome::GO;
  for (int p = 1; p <= n; ++p) {
    XINCR(st, p, LX);
    if (LX < st.NLOOP_MOD.LOOPN) {
      ++LX;
      if (LOOPX(st, h, ZP, LX) == Outcome::STOP) return Outcome::STOP;
      if (st.ERR_MOD.NERR != 0) {
        --LX;
        return Outcome::GO;
      }
    } else if (point(st, h, ZP, p) == Outcome::STOP) {
      return Outcome::STOP;
    }
  }
  --LX;
  return Outcome::GO;
}

// Every point of the sweep; the file set is closed after the last point
// (and after each point when every point has a set of its own).
Outcome LOOPZSUB(State& st, const SweepHooks& h) {
  const auto& Z = st.LOOPZ_MOD;
  const int n = NUMZLP(st, Z.ZFINV[1][1], Z.ILZ[1][1], Z.ZINC[1][1]);
  if (st.ERR_MOD.NERR != 0) return Outcome::GO;
  for (int p = 1; p <= n; ++p) {
    ZPOINT(st, p);
    if (st.ERR_MOD.NERR < 0) return Outcome::GO;
    int lx = 1;
    if (LOOPX(st, h, p, lx) == Outcome::STOP) return Outcome::STOP;
    if (st.ERR_MOD.NERR != 0) return Outcome::GO;
    if (p == n || st.FILEFLAG_MOD.SPLTFL == 2) CLOSEF(st);
  }
  return Outcome::GO;
}

}  // namespace

Outcome SWEEP(State& st, const SweepHooks& hooks) {
  LOOPSHAPE(st);
  st.FILEFLAG_MOD.OPENF = 0;
  if (LOOPZSUB(st, hooks) == Outcome::STOP) return Outcome::STOP;
  // A sweep that ends on a fault leaves its file set open.
  CLOSEF(st);
  return Outcome::GO;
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

void ZPOINT(State& st, int ZP) {
  ZINCR(st, ZP, 1);
  int c = 1;
  STRUCT(st, c, 0, st.FILESM_MOD.TFILE);
  st.LAYCOM_MOD.LN = c;
  if (st.ERR_MOD.NERR < 0) return;
  if (st.KASETS_MOD.INITGS > 0) GUESS(st);
}
