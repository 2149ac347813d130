// Timings of the solver and the field routines: the layer kernel SYSMAT at
// level 4 on stacks of 3 to 100 layers, a whole mode search, one mode's
// field with its near and far field, its near field alone and its far field
// alone, and the confinement factors of every layer of a 30-layer stack.
// Every case is built on a fresh case record and set up by PUTSIN with no
// report stream open, so nothing is written and only the computation is
// timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/units.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/fields.h"
#include "fields/fldint.h"
#include "fields/ftfeld.h"
#include "fields/state.h"
#include "solver/czerom.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/search.h"
#include "solver/structrec.h"

namespace {

// A lossy guide at 0.85 um with LN layers: claddings of index 3.2 (loss
// 0.0005/um) around LN-2 finite layers 1 um thick in all, alternating
// between index 3.6 and 3.4 (loss 0.002/um). On 10 layers it guides four
// TE modes, QZ near 12.171, 11.806, 11.226 and 10.510. MN modes are
// wanted; PUTSIN sets the structure record up. The lossless variant drops
// every loss.
enum class Plots { none, near, nearFar };  // field plots asked for
void stack(State& st, int LN, int MN, Plots plots = Plots::none, bool lossless = false) {
  st.reset();
  LaycomRecord& c = st.LAYCOM_MOD;
  QeffirRecord& q = st.QEFFIR_MOD;
  st.KASETS_MOD.MN = MN;
  c.LN = LN;
  c.WVL = 0.85;
  for (int L : {1, LN}) {
    q.NREAL[L] = 3.2;
    q.NLOSS[L] = lossless ? 0.0 : 0.0005;
  }
  for (int L = 2; L < LN; ++L) {
    q.NREAL[L] = L % 2 == 0 ? 3.6 : 3.4;
    q.NLOSS[L] = lossless ? 0.0 : 0.002;
    c.TL[L] = 1.0 / (LN - 2);
  }
  // The near field, or the near and far field to 90 degrees in steps of 1:
  // PUTSIN turns the field sampling on for them.
  if (plots != Plots::none) st.PLOT_MOD.NFPLT = 1;
  if (plots == Plots::nearFar) {
    st.PLOT_MOD.IFFPLT = 1;
    st.FOURTR_MOD.THETAX = 90.0;
    st.FOURTR_MOD.DTHETA = 1.0;
  }
  PUTSIN(st);
}

// SYSMAT up to the boundary residuals at one trial QZ between the squared
// cladding and core indices; the cost is linear in the number of layers.
void BM_SysmatLevel4(benchmark::State& state) {
  const int LN = static_cast<int>(state.range(0));
  auto owned = std::make_unique<State>();
  State& st = *owned;
  stack(st, LN, 1);
  const Complex QZ{12.0, 1.0E-3};
  const Complex KC = st.STRUCT_MOD.KCC;
  for (auto _ : state) {
    SYSMAT(st, QZ, KC, 4);
    benchmark::DoNotOptimize(st.MATSYS_MOD.DETS);
  }
  state.SetComplexityN(LN);
}
BENCHMARK(BM_SysmatLevel4)->Arg(3)->Arg(10)->Arg(30)->Arg(100)->Complexity(benchmark::oN);


// SEARCH at every iteration from the records as they stand now: the search
// overwrites the mode set and the search settings, and CZEROM keeps its
// starting direction from call to call, so those records are put back
// before every iteration (a copy of a few hundred bytes, negligible beside
// the search) and every iteration does the same work.
void searchAlike(benchmark::State& state, State& st) {
  const KasetsRecord kasets = st.KASETS_MOD;
  const ModsetRecord modset = st.MODSET_MOD;
  const CzecomRecord czecom = st.CZECOM_MOD;
  for (auto _ : state) {
    st.KASETS_MOD = kasets;
    st.MODSET_MOD = modset;
    st.CZECOM_MOD = czecom;
    SEARCH(st);
  }
}

// SEARCH for three modes of the 10-layer stack with guesses from its
// quadratic model (KGSS 3) and the normalised residual (KEIF 2); on this
// stack they converge to the three lowest-order modes.
void BM_Search3Modes(benchmark::State& state) {
  auto owned = std::make_unique<State>();
  State& st = *owned;
  stack(st, 10, 3);
  st.KASETS_MOD.KGSS = 3;
  st.KASETS_MOD.KEIF = 2;
  searchAlike(state, st);
  // Converged modes (status 5..7) and Muller iterations of the last search,
  // to see that the timed work is the whole search and stays the same.
  int found = 0, iterations = 0;
  for (int M = 1; M <= 3; ++M) {
    found += st.MODSET_MOD.KM[M] >= 5 ? 1 : 0;
    iterations += st.CZECOM_MOD.IT[M];
  }
  state.counters["modes"] = found;
  state.counters["iterations"] = iterations;
}
BENCHMARK(BM_Search3Modes)->Unit(benchmark::kMicrosecond);

// The fundamental of the 10-layer stack found by SEARCH (quadratic-model
// guesses, normalised residual), with the field plots asked for.
void fundamental(State& st, Plots plots) {
  stack(st, 10, 1, plots);
  st.KASETS_MOD.KGSS = 3;
  st.KASETS_MOD.KEIF = 2;
  SEARCH(st);
}

// FIELDS for the fundamental of the 10-layer stack: interface fields and
// the field sampled across the stack, handed to FTFELD for the near field
// and, with Plots::nearFar, the far field at 181 angles.
void fieldsBench(benchmark::State& state, Plots plots) {
  auto owned = std::make_unique<State>();
  State& st = *owned;
  fundamental(st, plots);
  for (auto _ : state) {
    FIELDS(st);
    benchmark::DoNotOptimize(st.FIELD_MOD.FWHPN);
    benchmark::DoNotOptimize(st.FIELD_MOD.FWHPF);
  }
  state.counters["points"] = st.FIELD_MOD.ICNT;
  state.counters["converged"] = st.MODSET_MOD.KM[1] >= 5 ? 1 : 0;
}
void BM_FieldsFarField(benchmark::State& state) { fieldsBench(state, Plots::nearFar); }
void BM_FieldsNear(benchmark::State& state) { fieldsBench(state, Plots::near); }
BENCHMARK(BM_FieldsFarField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldsNear)->Unit(benchmark::kMicrosecond);

// FTFELD alone at 181 angles on the fundamental's samples of the 10-layer
// stack. FTFELD merges and normalises the samples in place, so every
// iteration starts from the samples FIELDS left (ICNT points, copied back
// in well under a microsecond).
void BM_FarField(benchmark::State& state) {
  auto owned = std::make_unique<State>();
  State& st = *owned;
  fundamental(st, Plots::nearFar);
  FIELDS(st);
  FieldRecord& f = st.FIELD_MOD;
  const int ICNT = f.ICNT;
  const std::vector<double> X(f.XXFT.begin(), f.XXFT.begin() + ICNT + 1);
  const std::vector<Complex> Y(f.FYXFT.begin(), f.FYXFT.begin() + ICNT + 1);
  for (auto _ : state) {
    std::copy(X.begin(), X.end(), f.XXFT.begin());
    std::copy(Y.begin(), Y.end(), f.FYXFT.begin());
    f.ICNT = ICNT;
    FTFELD(st);
    benchmark::DoNotOptimize(f.FWHPF);
  }
  state.counters["points"] = st.FTFELD_MOD.N;
  state.counters["angles"] = st.FTFELD_MOD.NTOTAL;
}
BENCHMARK(BM_FarField)->Unit(benchmark::kMicrosecond);

// FLDINT with GAMALL: the confinement factor of all 30 layers of a stack,
// each integral refined by interval halving until two halvings agree.
void BM_FldintAllLayers30(benchmark::State& state) {
  auto owned = std::make_unique<State>();
  State& st = *owned;
  stack(st, 30, 1);
  st.KASETS_MOD.KGSS = 3;
  st.KASETS_MOD.KEIF = 2;
  st.GAMSEL_MOD.GAMCALC = 1;
  SEARCH(st);
  FIELDS(st);  // stores the interface fields FLDINT rebuilds the field from
  for (auto _ : state) {
    FLDINT(st);
    benchmark::DoNotOptimize(st.QEFFIR_MOD.GAMMA[1]);
  }
  state.counters["converged"] = st.MODSET_MOD.KM[1] >= 5 ? 1 : 0;
}
BENCHMARK(BM_FldintAllLayers30)->Unit(benchmark::kMicrosecond);

// The mode search over the 10- and 100-layer stacks for the modes they
// guide (4 and 10 of the first ten orders), lossless and lossy, by the
// quadratic-model guesses (KGSS 3) and by the complete search (KGSS 4):
// the complete search's cost beside the guesses', and what the
// continuation in the loss adds to it.
void searchBench(benchmark::State& state, int KGSS, bool lossless) {
  const int LN = static_cast<int>(state.range(0));
  const int MN = LN == 10 ? 4 : 10;
  auto owned = std::make_unique<State>();
  State& st = *owned;
  stack(st, LN, MN, Plots::none, lossless);
  st.KASETS_MOD.KGSS = KGSS;
  st.KASETS_MOD.KEIF = 2;
  searchAlike(state, st);
  int found = 0;
  for (int M = 1; M <= MN; ++M) found += st.MODSET_MOD.KM[M] >= 5 ? 1 : 0;
  state.counters["modes"] = found;
}
void BM_SearchQuadratic(benchmark::State& state) { searchBench(state, 3, true); }
void BM_SearchQuadraticLossy(benchmark::State& state) { searchBench(state, 3, false); }
void BM_SearchAllModes(benchmark::State& state) { searchBench(state, 4, true); }
void BM_SearchAllModesLossy(benchmark::State& state) { searchBench(state, 4, false); }
BENCHMARK(BM_SearchQuadratic)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchQuadraticLossy)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchAllModes)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchAllModesLossy)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
