// Timing of a whole sweep point: a 1000-point wavelength sweep of a
// three-layer AlGaAs guide evaluated as a front end evaluates it (deck read,
// runSweep with the results table on and no main report), and beside it the
// root finder CZEROM run alone on each point's own start, so that the share
// of a point spent outside the root finder can be told.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/console.h"
#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "fields/state.h"
#include "output/files.h"
#include "output/sweep.h"
#include "solver/czerom.h"
#include "solver/eigeqf.h"
#include "solver/putsin.h"

namespace {

namespace fs = std::filesystem;

// The thread's CPU time, s: the machine is shared, and a point's cost is
// its own work, not the time other processes hold the processor.
double cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1.0E-9 * static_cast<double>(t.tv_nsec);
}

constexpr int kPoints = 1000;

// 0.84 um to 0.88995 um in steps of 0.00005 um: 1000 wavelengths; one TE
// mode of a 0.2 um Al(0.08)Ga(0.92)As core between Al(0.3)Ga(0.7)As
// claddings, each point starting from the root of the one before. Only the
// results table (WVL, WZR, QZR, KM) is written.
const char* const kDeck =
    "CASE   KASE=1 MN=1 QZMR=11.9 QZMI=0.0\n"
    "MODCON KPOL=1\n"
    "STRUCT WVL=0.84\n"
    "OUTPUT MODOUT=0 DBOUT=1 LYROUT=0 WZRO=1 QZRO=1 KMO=1\n"
    "LOOPZ1 ILZ='WVL' ZINC=0.00005 FINV=0.88995\n"
    "LAYER  MATSYS=0 XPERC=0.3 TL=0.0\n"
    "LAYER  XPERC=0.08 TL=0.2\n"
    "LAYER  XPERC=0.3 TL=0.0\n"
    "END\n";

// A private folder holding the deck and the files of the sweep, removed
// with them; the console goes to the null device meanwhile.
struct Sandbox {
  fs::path dir;
  std::FILE* quiet = nullptr;
  std::FILE* saved = con::out;
  Sandbox() {
    std::string t = (fs::temp_directory_path() / "l98sweep-XXXXXX").string();
    if (mkdtemp(t.data())) dir = t;
    std::ofstream(dir / "sweep.l98") << kDeck;
    quiet = std::fopen("/dev/null", "w");
    con::out = quiet;
  }
  ~Sandbox() {
    con::out = saved;
    if (quiet) std::fclose(quiet);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// BM_SweepPoint: one iteration reads the deck and runs the 1000 points.
// The time reported is the sweep's CPU time per iteration; the counters give it per
// point (us_per_point) and the share of it spent outside the root finder
// (outside_czerom_pct), the root finder's time being that of CZEROM run
// again, alone, from each point's own start (the mode set SEARCH starts
// from under KGSS 1) on the point's structure once the point is done. The
// replay is not part of the sweep's time: it runs in the per-point
// observer, whose whole time is taken off, and it leaves the state as it
// found it. replay_mismatches counts the points whose replayed root
// differs from the sweep's (0 when the replay is the root finder's work of
// the sweep).
void BM_SweepPoint(benchmark::State& state) {
  Sandbox box;
  if (box.dir.empty() || !box.quiet) {
    state.SkipWithError("no temporary folder");
    return;
  }
  auto owned = std::make_unique<State>();
  State& st = *owned;

  std::array<Complex, 11> start{};
  std::array<int, 11> code{};
  double observer = 0.0, rootFinder = 0.0, sweep = 0.0;
  long points = 0, mismatches = 0;
  Notes notes;

  auto setcase = [&](State& s) {
    const Outcome o = PUTSIN(s);
    s.notes.lines.clear();
    start = s.MODSET_MOD.QZM;
    code = s.MODSET_MOD.KM;
    return o == Outcome::Go ? o : Outcome::Stop;
  };
  auto point = [&](const State&) {
    const double t0 = cpu();
    const CzecomRecord z = st.CZECOM_MOD;
    const MatsysRecord k = st.MATSYS_MOD;
    const EigeqfRecord e = st.EIGEQF_MOD;
    CzecomRecord& R = st.CZECOM_MOD;
    for (int M = 1; M <= R.NN; ++M) {
      R.Z0[M] = start[M];
      R.KR[M] = code[M];
      R.IT[M] = 0;
    }
    auto eigen = [&](Complex QZ, int NR) { return EIGEQF(st, QZ, NR); };
    const double r0 = cpu();
    CZEROM(R, eigen, nullptr, false, notes);
    const double r1 = cpu();
    notes.lines.clear();
    for (int M = 1; M <= R.NN; ++M)
      if (R.Z0[M] != z.Z0[M] || R.IT[M] != z.IT[M]) ++mismatches;
    st.CZECOM_MOD = z;
    st.MATSYS_MOD = k;
    st.EIGEQF_MOD = e;
    ++points;
    rootFinder += r1 - r0;
    observer += cpu() - t0;
  };
  SweepHooks hooks;
  hooks.setcase = setcase;
  hooks.point = point;

  for (auto _ : state) {
    st.reset();
    st.FILESM_MOD.TFILE = (box.dir / "sweep.l98").string();
    st.FILESM_MOD.IFILE = (box.dir / "sweep").string();
    const double before = observer;
    const double t0 = cpu();
    RDNPT(st, st.FILESM_MOD.TFILE);
    const Outcome o = st.ERR_MOD.NERR == 0 ? runSweep(st, hooks) : Outcome::Stop;
    const double total = cpu() - t0;
    if (o != Outcome::Go || st.ERR_MOD.NERR != 0 || st.KASETS_MOD.KGSS != 1) {
      closeFiles(st);
      state.SkipWithError("the sweep did not run to its end under KGSS 1");
      return;
    }
    const double own = total - (observer - before);
    sweep += own;
    state.SetIterationTime(own);
  }
  if (points != static_cast<long>(state.iterations()) * kPoints) {
    state.SkipWithError("the sweep did not run 1000 points");
    return;
  }
  state.counters["us_per_point"] = 1.0E6 * sweep / static_cast<double>(points);
  state.counters["outside_czerom_pct"] = 100.0 * (sweep - rootFinder) / sweep;
  state.counters["replay_mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_SweepPoint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
