// The evaluation sweep (see sweep.h). The Z sweep rebuilds the layer stack
// from the deck's layer cards at every point (layers follow the swept
// structure parameters), from the deck's lines read once per sweep; the X sweeps nest recursively, LOOPN levels deep, and change
// single layers. Every innermost point runs FILES (and the results-table
// header) when a new file set is due, the layer summary, the case set-up,
// SEARCH, FIELDS and FLDINT as far as the point's output needs them,
// writes a progress dot and appends the point's results-table row.
#include "output/sweep.h"

#include <chrono>
#include <cstddef>

#include "common/console.h"
#include "deck/caserec.h"
#include "deck/loops.h"
#include "deck/outlay.h"
#include "deck/struct.h"
#include "fields/fldint.h"
#include "output/files.h"
#include "output/results.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The confinement factors are wanted by the report (FLDINT's section), and
// by the deck that lists layers (GAMOUT LAYGAM) or asks for every layer
// (GAMALL): the table's GAMMA columns and the recorded results read them.
// FLDINT's other result, GAMMA(M) of layer LAYER, is read by nothing.
bool factorsWanted(const State& st) {
  return REPORT(st) != nullptr || st.GAMSEL_MOD.GAMCALC != 0 || st.LOOP_MOD.LAYCNT >= 1;
}

// FIELDS is wanted for the report (its sections), for the confinement
// factors (they integrate its interface fields), for the sampled field
// (KDOF > 1 and KOUF > 1, which PUTSIN sets for a near or far field: the
// .nf and .ff blocks, FWHPN and FWHPF, and what the per-mode observer
// records), and while the table shows a width (FILES keeps FWHPNO and
// FWHPFO only with the near-field file). Otherwise it would only re-state
// PHM of every mode as SEARCH left it.
bool fieldsWanted(const State& st, bool factors) {
  const auto& K = st.KASETS_MOD;
  const bool sampled = st.QEFFIR_MOD.LXYOPT < 1 && K.KDOF > 1 && K.KOUF > 1;
  return factors || sampled || st.OUTFLAG_MOD.FWHPNO != 0 || st.OUTFLAG_MOD.FWHPFO != 0;
}

// The kernel record as FIELDS and FLDINT leave it (the table's WZR, WZI,
// QZR and QZI columns read it): both end on the level-5 evaluation of the
// last mode of the set that is not an empty slot of a complete search.
// SEARCH ended on the last slot it tried, which is that mode unless the
// root finder stopped before the last slot.
void lastKernel(State& st) {
  const auto& S = st.MODSET_MOD;
  const int KGSS = st.KASETS_MOD.KGSS;
  for (int M = S.NM; M >= 1; --M) {
    if (S.KM[at(M)] == KM_NOMODE && (KGSS == 4 || KGSS == 5)) continue;
    SYSMAT(st, S.QZM[at(M)], st.STRUCT_MOD.KCC, 5);
    return;
  }
}

// The streams of the set are flushed at the end of a point at most once a
// second: a sweep stopped from outside loses at most the last second of
// its rows and blocks, and a fast sweep writes whole buffers.
constexpr auto kFlushEvery = std::chrono::seconds(1);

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
  const bool factors = factorsWanted(st);
  const bool fields = fieldsWanted(st, factors);
  if (fields) {
    auto watch = [&h](const State& s, int M) {
      if (h.record) h.record->mode(s, M);
      if (h.mode) h.mode(s, M);
    };
    FIELDS(st, watch);
    con::show(st.NOTES);
  }
  if (factors) FLDINT(st);
  else if (!fields || st.KASETS_MOD.KDOF < 1) lastKernel(st);
  con::prompt(".");
  if (F.DBOUT > 0) WRITE(st, st.UNITS_MOD.DB, F.SPLTFL);
  if (h.record) h.record->point(st);
  if (h.point) h.point(st);
  const auto now = std::chrono::steady_clock::now();
  if (now - st.UNITS_MOD.FLUSHED >= kFlushEvery) {
    FLUSHF(st);
    st.UNITS_MOD.FLUSHED = now;
  }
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
  if (st.ERR_MOD.NERR != 0) {
    SWEEPPLACE(st, false, LX);
    return Outcome::GO;
  }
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
Outcome LOOPZSUB(State& st, const SweepHooks& h, const DeckText* deck) {
  const auto& Z = st.LOOPZ_MOD;
  const int n = NUMZLP(st, Z.ZFINV[1][1], Z.ILZ[1][1], Z.ZINC[1][1]);
  if (st.ERR_MOD.NERR != 0) {
    SWEEPPLACE(st, true, 1);
    return Outcome::GO;
  }
  for (int p = 1; p <= n; ++p) {
    ZPOINT(st, p, deck);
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
  // A deck that cannot be read now is left to the layer reader, which
  // reports it at the first point as it always did.
  DeckText deck;
  const DeckText* text = READDECK(st.FILESM_MOD.TFILE, deck) ? &deck : nullptr;
  if (LOOPZSUB(st, hooks, text) == Outcome::STOP) return Outcome::STOP;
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

Outcome UNATTENDED(State& st) {
  const Outcome o = PUTSIN(st);
  if (o == Outcome::GO) {
    con::show(st.NOTES);
    return o;
  }
  if (o == Outcome::ASK)
    st.NOTES.put(" Give THETAX and DTHETA on the CASE card so that THETAX/DTHETA is 0 to 180.");
  return Outcome::STOP;
}

void TRUSTWIDTHS(State& st) {
  KasetsRecord& K = st.KASETS_MOD;
  if (K.INFXGIVEN == 0 && K.DXINGIVEN == 0 && K.FWHPTOL == 0.0) K.FWHPTOL = 0.005;
}

void ZPOINT(State& st, int ZP, const DeckText* deck) {
  ZINCR(st, ZP, 1);
  int c = 1;
  STRUCT(st, c, 0, st.FILESM_MOD.TFILE, deck);
  st.LAYCOM_MOD.LN = c;
  if (st.ERR_MOD.NERR < 0) return;
  if (st.KASETS_MOD.INITGS > 0) GUESS(st);
}
