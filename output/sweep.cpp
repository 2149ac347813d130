// The evaluation sweep (see sweep.h). The Z sweep rebuilds the layer stack
// from the deck's layer cards at every point (layers follow the swept
// structure parameters), from the deck's lines read once per sweep; the X
// sweeps nest recursively, LOOPN levels deep, and change single layers.
// Every innermost point runs FILES (and the results-table header) when a
// new file set is due, the layer summary, the case set-up, SEARCH, FIELDS
// and FLDINT as far as the point's output needs them, writes a progress
// dot and appends the point's results-table row. The same walk serves the
// serial sweep, and the workers and writer of the parallel one (below).
#include "output/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/index.h"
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


// The confinement factors are wanted by the report (FLDINT's section), and
// by the deck that lists layers (GAMOUT LAYGAM) or asks for every layer
// (GAMALL): the table's GAMMA columns and the recorded results read them.
// FLDINT's other result, GAMMA(M) of layer LAYER, is read by nothing.
bool factorsWanted(const State& st) {
  return reportFile(st) != nullptr || st.GAMSEL_MOD.GAMCALC != 0 || st.LOOP_MOD.LAYCNT >= 1;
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
  const auto& modset = st.MODSET_MOD;
  const int KGSS = st.KASETS_MOD.KGSS;
  for (int M = modset.NM; M >= 1; --M) {
    if (modset.KM[at(M)] == kNoMode && (KGSS == 4 || KGSS == 5)) continue;
    SYSMAT(st, modset.QZM[at(M)], st.STRUCT_MOD.KCC, 5);
    return;
  }
}

// The streams of the set are flushed at the end of a point at most once a
// second: a sweep stopped from outside loses at most the last second of
// its rows and blocks, and a fast sweep writes whole buffers.
constexpr auto kFlushEvery = std::chrono::seconds(1);

// Points a worker of the parallel sweep claims at a time, and hands to the
// committer at once: enough to keep the threads from meeting at every
// point of a fast sweep, few enough to share out a short one.
constexpr int kChunk = 8;

// What runs at the innermost point P of an X level inside Z point ZP: the
// whole point in a serial sweep; in a parallel one, the committer's or a
// worker's part of it.
using PointBody = FunctionRef<Outcome(State& st, int ZP, int P)>;

// A new file set at point P of Z point ZP when none is open or the split
// rule asks for one, with the results table's header. Stop when the set's
// names are those of an earlier set of a staged run.
Outcome newSet(State& st, int ZP, int P) {
  auto& fileflag = st.FILEFLAG_MOD;
  const int last = st.LASTM_MOD.XLASTLOOP;
  const bool due = fileflag.SPLTFL == 2 ||
                   (fileflag.SPLTFL == 1 && ((last == 0 && ZP == 1) || (last != 0 && P == 1)));
  if (fileflag.OPENF == 0 || due) {
    const std::string clash = FILES(st);
    if (!clash.empty()) {
      st.notes.put(" The split file name " + clash + " is that of an earlier point of the sweep:");
      st.notes.put(" its rounded swept values name both points. Give steps that change the");
      st.notes.put(" values in the digits of the file names, or SPLTFL=0.");
      return Outcome::Stop;
    }
    con::blank();
    if (fileflag.DBOUT > 0) LABELS(st, st.UNITS_MOD.DB, fileflag.SPLTFL);
  }
  return Outcome::Go;
}

// The point itself in the file set open: the layer summary, the case
// set-up, the search, the fields and confinement factors as far as the
// point's output needs them, the progress dot and the results-table row.
// The recorder (when given) watches the modes; the point's result is left
// in the state.
Outcome compute(State& st, const SweepHooks& h, Recorder* rec) {
  auto& fileflag = st.FILEFLAG_MOD;
  if (fileflag.LYROUT > 0 && st.UNITS_MOD.LY) OUTLAY(st, st.UNITS_MOD.LY, st.LAYCOM_MOD.LN, false);
  if (h.setcase(st) == Outcome::Stop) return Outcome::Stop;
  if (SEARCH(st) == Outcome::Stop) return Outcome::Stop;
  con::show(st.notes);
  const bool factors = factorsWanted(st);
  const bool fields = fieldsWanted(st, factors);
  if (fields) {
    auto watch = [&h, rec](const State& s, int M) {
      if (rec) rec->mode(s, M);
      if (h.mode) h.mode(s, M);
    };
    FIELDS(st, watch);
    con::show(st.notes);
  }
  if (factors) FLDINT(st);
  else if (!fields || st.KASETS_MOD.KDOF < 1) lastKernel(st);
  con::prompt(".");
  if (fileflag.DBOUT > 0) WRITE(st, st.UNITS_MOD.DB, fileflag.SPLTFL);
  return Outcome::Go;
}

void flushNow(State& st) {
  const auto now = std::chrono::steady_clock::now();
  if (now - st.UNITS_MOD.flushed >= kFlushEvery) {
    flushFiles(st);
    st.UNITS_MOD.flushed = now;
  }
}

// The whole point of a serial sweep.
Outcome point(State& st, const SweepHooks& h, int ZP, int P) {
  if (newSet(st, ZP, P) == Outcome::Stop) return Outcome::Stop;
  if (compute(st, h, h.record) == Outcome::Stop) return Outcome::Stop;
  if (h.record) h.record->point(st);
  if (h.point) h.point(st);
  flushNow(st);
  return Outcome::Go;
}

// The X sweep of level LX inside Z point ZP, and every level inside it.
Outcome LOOPX(State& st, PointBody body, int ZP, int& LX) {
  const auto& X = st.LOOP_MOD;
  // Levels beyond the tables hold no entries: one pass.
  const bool inTable = LX >= 1 && LX <= 100;
  const int n = inTable ? NUMLOO(st, X.FINV[at(LX)][1], X.ILX[at(LX)][1], X.LAYCH[at(LX)][1],
                                 X.XINC[at(LX)][1])
                        : 1;
  if (st.ERR_MOD.NERR != 0) {
    sweepPlace(st, false, LX);
    return Outcome::Go;
  }
  for (int p = 1; p <= n; ++p) {
    XINCR(st, p, LX);
    if (LX < st.NLOOP_MOD.LOOPN) {
      ++LX;
      if (LOOPX(st, body, ZP, LX) == Outcome::Stop) return Outcome::Stop;
      if (st.ERR_MOD.NERR != 0) {
        --LX;
        return Outcome::Go;
      }
    } else if (body(st, ZP, p) == Outcome::Stop) {
      return Outcome::Stop;
    }
  }
  --LX;
  return Outcome::Go;
}

// Every point of the sweep; the file set is closed after the last point
// (and after each point when every point has a set of its own), and after
// a sweep that ends on a fault. A Stop leaves the set open.
Outcome LOOPZSUB(State& st, PointBody body, const DeckText* deck) {
  const auto& loopz = st.LOOPZ_MOD;
  const int n = NUMZLP(st, loopz.ZFINV[1][1], loopz.ILZ[1][1], loopz.ZINC[1][1]);
  if (st.ERR_MOD.NERR != 0) {
    sweepPlace(st, true, 1);
  } else {
    for (int p = 1; p <= n; ++p) {
      zPoint(st, p, deck);
      if (st.ERR_MOD.NERR < 0) break;
      int lx = 1;
      if (LOOPX(st, body, p, lx) == Outcome::Stop) return Outcome::Stop;
      if (st.ERR_MOD.NERR != 0) break;
      if (p == n || st.FILEFLAG_MOD.SPLTFL == 2) closeFiles(st);
    }
  }
  closeFiles(st);
  return Outcome::Go;
}

// ---- the parallel sweep ---------------------------------------------------
//
// Every worker walks the whole sweep on a copy of the state as the deck
// read left it: the Z and X steps (which accumulate, value + increment, so
// only the same walk gives the same values) and the file sets with their
// effect on the state, its files kept in memory. It computes only the
// points of the chunks it claims (at the others it steps the case number,
// caseCount, as PUTSIN would): a worker at the first point of a chunk
// claims it when every earlier chunk is claimed, so each chunk goes to the
// first worker that reaches it. The calling thread walks the sweep too, as
// the committer: it opens the real file sets and writes each point's
// files, console text and result in point order. With nothing carried from
// one point to the next, each point is what the serial sweep computes, and
// the files are the same bytes.

// What a worker leaves for the committer at one point.
struct Done {
  std::array<std::string, 5> files;  // OT, DB, LY, NF, FF, as UnitsRecord::memory
  std::string console;
  Point result;
  Outcome end = Outcome::Go;
  std::vector<std::string> notes;  // of a Stop
  std::exception_ptr error;
};

// The points of one chunk, as far as its worker computed them (a chunk
// ends early where the sweep ends, stops or fails).
using Chunk = std::vector<Done>;

// What the workers and the committer share: the claims, the chunks done
// and not yet written, and the window that keeps the workers at most a few
// chunks ahead of the committer. They meet once a chunk.
class Lanes {
 public:
  Lanes(int chunk, long window) : chunk_(chunk), window_(window) {}
  int chunk() const { return chunk_; }

  // Whether the worker at point k computes it (and the rest of its chunk).
  bool claim(long k, bool mine) {
    if (k % chunk_ != 0) return mine;
    long c = k / chunk_;
    return next_.compare_exchange_strong(c, c + 1);
  }
  // Waits until chunk c is within the window ahead of the committer;
  // false when the sweep is called off.
  bool wait(long c) {
    std::unique_lock lock(m_);
    room_.wait(lock, [&] { return halt_ || c < committed_ + window_; });
    return !halt_;
  }
  void put(long c, Chunk&& d) {
    {
      std::lock_guard lock(m_);
      done_.emplace(c, std::move(d));
    }
    ready_.notify_one();
  }
  // The workers' walks are the committer's own, so each chunk it reaches
  // comes; should a walk ever differ, the chunk is reported missing once
  // every worker has left rather than waited for.
  Chunk take(long c) {
    std::unique_lock lock(m_);
    ready_.wait(lock, [&] { return done_.count(c) != 0 || live_ == 0; });
    Chunk d;
    if (done_.count(c) != 0) {
      d = std::move(done_.at(c));
      done_.erase(c);
    }
    committed_ = c + 1;
    lock.unlock();
    room_.notify_all();
    return d;
  }
  void halt() {
    {
      std::lock_guard lock(m_);
      halt_ = true;
    }
    room_.notify_all();
  }
  void join() {
    std::lock_guard lock(m_);
    ++live_;
  }
  void leave() {
    {
      std::lock_guard lock(m_);
      --live_;
    }
    ready_.notify_one();
  }

 private:
  const int chunk_;
  const long window_;  // in chunks
  std::atomic<long> next_{0};
  std::mutex m_;
  std::condition_variable ready_, room_;
  std::map<long, Chunk> done_;
  long committed_ = 0;  // chunks
  int live_ = 0;        // workers still walking
  bool halt_ = false;
};

void worker(const State& proto, const SweepHooks& h, const DeckText* deck, Lanes& lanes) {
  auto st = std::make_unique<State>(proto);
  std::array<std::string, 5> files;
  st->UNITS_MOD = UnitsRecord{};
  st->UNITS_MOD.memory = &files;
  std::string console;
  con::capture = &console;
  Recorder rec;
  const int chunk = lanes.chunk();
  long k = -1;
  bool mine = false;
  Chunk done;
  auto hand = [&] {
    if (!done.empty()) lanes.put(k / chunk, std::move(done));
    done.clear();
  };
  auto body = [&](State& s, int ZP, int P) {
    ++k;
    newSet(s, ZP, P);  // in memory: never a clash
    mine = lanes.claim(k, mine);
    if (!mine) {
      caseCount(s);
      return Outcome::Go;
    }
    if (k % chunk == 0 && !lanes.wait(k / chunk)) return Outcome::Stop;
    flushFiles(s);
    for (std::string& f : files) f.clear();
    console.clear();
    Done& d = done.emplace_back();
    d.end = compute(s, h, &rec);
    flushFiles(s);
    if (d.end == Outcome::Stop) d.notes = std::move(s.notes.lines);
    else d.result = rec.finish(s);
    for (std::size_t i = 0; i < files.size(); ++i) d.files[i] = std::move(files[i]);
    d.console = std::move(console);
    const Outcome end = d.end;
    if (end == Outcome::Stop || k % chunk == chunk - 1) hand();
    return end;
  };
  try {
    LOOPZSUB(*st, body, deck);
  } catch (...) {
    // A stop of the program inside a point of ours: the committer raises
    // it in its turn. (Outside them, the committer meets it itself.)
    if (mine) {
      Done& d = done.emplace_back();
      d.error = std::current_exception();
      d.console = std::move(console);
    }
  }
  hand();  // the last chunk of the sweep, or one cut short
  closeFiles(*st);
  con::capture = nullptr;
  lanes.leave();
}

// Calls the sweep off and joins the workers on every way out.
struct Crew {
  Lanes& lanes;
  std::vector<std::thread> threads;
  ~Crew() {
    lanes.halt();
    for (std::thread& t : threads) t.join();
  }
};

Outcome parallel(State& st, const SweepHooks& h, const DeckText* deck, int threads) {
  // Each worker a chunk in hand and one more done: a point of a sweep that
  // writes its report and fields can hold half a megabyte of text.
  Lanes lanes(kChunk, 2L * threads);
  const auto proto = std::make_unique<State>(st);
  Crew crew{lanes, {}};
  for (int t = 0; t < threads; ++t) {
    lanes.join();
    crew.threads.emplace_back(worker, std::cref(*proto), std::cref(h), deck, std::ref(lanes));
  }
  long k = -1;
  Chunk chunk;
  auto commit = [&](State& s, int ZP, int P) {
    ++k;
    if (newSet(s, ZP, P) == Outcome::Stop) return Outcome::Stop;
    const auto i = static_cast<std::size_t>(k % kChunk);
    if (i == 0) chunk = lanes.take(k / kChunk);
    if (i >= chunk.size())
      throw std::logic_error("point " + std::to_string(k + 1) +
                             " of the parallel sweep was not computed");
    Done& d = chunk[i];
    writeSet(s, d.files);
    if (!d.console.empty()) con::prompt(d.console);
    if (d.error) std::rethrow_exception(d.error);
    if (d.end == Outcome::Stop) {
      s.notes.lines = std::move(d.notes);
      return Outcome::Stop;
    }
    if (h.record) h.record->add(std::move(d.result));
    flushNow(s);
    return Outcome::Go;
  };
  return LOOPZSUB(st, commit, deck);
}

// The sweep's points: the Z level's count times every X level's, as the
// walk counts them, and the level with the most (the Z level, or X level
// `level`); `fault` when a level's range is at fault (the walk reports
// it). The error pair is left as it was.
struct SweepSize {
  double total = 0.0;
  int level = 1;
  bool z = true;
  bool fault = false;
};
SweepSize sweepSize(State& st) {
  const ErrRecord saved = st.ERR_MOD;
  const auto& loopz = st.LOOPZ_MOD;
  const auto& X = st.LOOP_MOD;
  SweepSize s;
  s.total = NUMZLP(st, loopz.ZFINV[1][1], loopz.ILZ[1][1], loopz.ZINC[1][1]);
  s.fault = st.ERR_MOD.NERR != 0;
  double largest = s.total;
  for (int LX = 1; LX <= std::min(st.NLOOP_MOD.LOOPN, 100); ++LX) {
    const double n = NUMLOO(st, X.FINV[at(LX)][1], X.ILX[at(LX)][1], X.LAYCH[at(LX)][1],
                            X.XINC[at(LX)][1]);
    s.fault = s.fault || st.ERR_MOD.NERR != 0;
    s.total *= n;
    if (n > largest) {
      largest = n;
      s.level = LX;
      s.z = false;
    }
  }
  st.ERR_MOD = saved;
  return s;
}

// Whether the sweep's points stay within `limit`; beyond it the sweep is a
// fault of the deck (NERR -1) placed on the card of its largest level: a
// mistyped increment would run for days and fill the disk. A level whose
// range is at fault is left to the walk, which reports it.
bool withinLimit(State& st, long long limit) {
  const SweepSize size = sweepSize(st);
  const double total = size.total;
  if (size.fault || total <= static_cast<double>(limit)) return true;
  auto& err = st.ERR_MOD;
  err.NERR = -1;
  err.ERRMES = "SWEEP ERROR: MORE THAN " + std::to_string(limit) + " POINTS";
  sweepPlace(st, size.z, size.level);
  char count[32];
  std::snprintf(count, sizeof count, "%.0f", total);
  err.errWhat = "the sweep has " + std::string(count) + " points, beyond the limit of " +
                std::to_string(limit);
  return false;
}

}  // namespace

Outcome runSweep(State& st, const SweepHooks& hooks) {
  loopShape(st);
  if (!withinLimit(st, hooks.maxPoints)) return Outcome::Go;
  st.FILEFLAG_MOD.OPENF = 0;
  // A deck that cannot be read now is left to the layer reader, which
  // reports it at the first point as it always did.
  DeckText deck;
  const DeckText* text = readDeckText(st.FILESM_MOD.TFILE, deck) ? &deck : nullptr;
  if (hooks.threads > 1 && parallelOk(st, hooks)) return parallel(st, hooks, text, hooks.threads);
  auto body = [&hooks](State& s, int ZP, int P) { return point(s, hooks, ZP, P); };
  return LOOPZSUB(st, body, text);
}

long long sweepPoints(State& st) {
  loopShape(st);
  const SweepSize size = sweepSize(st);
  return size.fault ? 0 : static_cast<long long>(std::min(size.total, 1e18));
}

int sweepThreads(int threads) {
  return threads > 0 ? threads : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

bool parallelOk(const State& st, const SweepHooks& hooks) {
  const int KGSS = st.KASETS_MOD.KGSS;
  return (KGSS == 4 || KGSS == 5) && st.QEFFIR_MOD.LXYOPT == 0 && !hooks.point && !hooks.mode;
}

void loopShape(State& st) {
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

Outcome unattended(State& st) {
  const Outcome o = PUTSIN(st);
  if (o == Outcome::Go) {
    con::show(st.notes);
    return o;
  }
  if (o == Outcome::Ask)
    st.notes.put(" Give THETAX and DTHETA on the CASE card so that THETAX/DTHETA is 0 to 180.");
  return Outcome::Stop;
}

void trustWidths(State& st) {
  KasetsRecord& K = st.KASETS_MOD;
  if (K.infxGiven == 0 && K.dxinGiven == 0 && K.FWHPTOL == 0.0) K.FWHPTOL = 0.005;
}

void zPoint(State& st, int ZP, const DeckText* deck) {
  ZINCR(st, ZP, 1);
  int c = 1;
  STRUCT(st, c, 0, st.FILESM_MOD.TFILE, deck);
  st.LAYCOM_MOD.LN = c;
  if (st.ERR_MOD.NERR < 0) return;
  if (st.KASETS_MOD.INITGS > 0) GUESS(st);
}
