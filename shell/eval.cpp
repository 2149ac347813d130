// The evaluation driver. The Z sweep rebuilds the layer stack from the deck
// at every point (layers follow the swept structure parameters); the X
// sweeps nest recursively, LOOPN levels deep, and change single layers.
// Every innermost point runs FILES (and the results-table header) when a
// new file set is due, the layer summary, PUTSIN, SEARCH, FIELDS and
// FLDINT, writes a progress dot and appends the point's results-table row.
#include "shell/eval.h"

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

// The innermost point P of X level LX inside Z point ZP.
void point(int ZP, int P) {
  auto& F = FILEFLAG_MOD;
  const int last = LASTM_MOD.XLASTLOOP;
  const bool due = F.SPLTFL == 2 ||
                   (F.SPLTFL == 1 && ((last == 0 && ZP == 1) || (last != 0 && P == 1)));
  if (F.OPENF == 0 || due) {
    FILES();
    con::blank();
    if (F.DBOUT > 0) LABELS(UNITS_MOD.DB, F.SPLTFL);
  }
  if (F.LYROUT > 0 && UNITS_MOD.LY) OUTLAY(UNITS_MOD.LY, LAYCOM_MOD.LN, false);
  PUTSIN();
  SEARCH();
  FIELDS();
  FLDINT();
  con::prompt(".");
  if (F.DBOUT > 0) WRITE(UNITS_MOD.DB, F.SPLTFL);
}

}  // namespace

void LOOPSHAPE() {
  auto& N = NLOOP_MOD;
  N.LOOPN = 0;
  LASTM_MOD.XLASTLOOP = 0;
  for (std::size_t i = 1; i <= 100; ++i)
    for (std::size_t j = 1; j <= 100; ++j)
      if (LOOP_MOD.ILX[i][j] > 0) {
        ++N.LOOPN;
        LASTM_MOD.XLASTLOOP = static_cast<int>(i);
      }
  N.NLOOPZ = 0;
  for (std::size_t i = 1; i <= 20 && N.NLOOPZ == 0; ++i)
    for (std::size_t j = 1; j <= 20; ++j)
      if (LOOPZ_MOD.ILZ[i][j] > 0) {
        N.NLOOPZ = 1;
        break;
      }
}

void LOOPX(int ZP, int& LX) {
  const auto& X = LOOP_MOD;
  // Levels beyond the tables hold no entries: one pass.
  const bool inTable = LX >= 1 && LX <= 100;
  const int n = inTable ? NUMLOO(X.FINV[at(LX)][1], X.ILX[at(LX)][1], X.LAYCH[at(LX)][1],
                                 X.XINC[at(LX)][1])
                        : 1;
  if (ERR_MOD.NERR != 0) return;
  for (int p = 1; p <= n; ++p) {
    XINCR(p, LX);
    if (LX < NLOOP_MOD.LOOPN) {
      ++LX;
      LOOPX(ZP, LX);
      if (ERR_MOD.NERR != 0) {
        --LX;
        return;
      }
    } else {
      point(ZP, p);
    }
  }
  --LX;
}

void ZPOINT(int ZP) {
  ZINCR(ZP, 1);
  int c = 1;
  STRUCT(c, 0, FILESM_MOD.TFILE);
  LAYCOM_MOD.LN = c;
  if (ERR_MOD.NERR < 0) return;
  if (KASETS_MOD.INITGS > 0) GUESS();
}

void LOOPZSUB(int& LZ) {
  LZ = 1;
  const auto& Z = LOOPZ_MOD;
  const int n = NUMZLP(Z.ZFINV[1][1], Z.ILZ[1][1], Z.ZINC[1][1]);
  if (ERR_MOD.NERR != 0) return;
  for (int p = 1; p <= n; ++p) {
    ZPOINT(p);
    if (ERR_MOD.NERR < 0) return;
    int lx = 1;
    LOOPX(p, lx);
    if (ERR_MOD.NERR != 0) return;
    if (p == n || FILEFLAG_MOD.SPLTFL == 2) CLOSEF();
  }
}
