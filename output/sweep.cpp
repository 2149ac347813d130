// The evaluation sweep (see sweep.h). The Z sweep rebuilds the layer stack
// from the deck's layer cards at every point (layers follow the swept
// structure parameters), from the deck's lines read once per sweep; the X
// sweeps nest recursively, LOOPN levels deep, and change single layers.
// Every innermost point runs FILES (and the results-table header) when a
// new file set is due, the layer summary, the case set-up, SEARCH, FIELDS
// and FLDINT as far as the point's output needs them, writes a progress
// dot and appends the point's results-table row. The same walk serves the
// serial sweep and the walker of the parallel one (below), whose workers
// compute the points from the values the walk hands them.
#include "output/sweep.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/index.h"
#include "deck/caserec.h"
#include "deck/loops.h"
#include "deck/outlay.h"
#include "deck/struct.h"
#include "fields/fldint.h"
#include "common/fmt.h"
#include "output/files.h"
#include "output/record.h"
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

// Points the walk of the parallel sweep hands to a worker at a time, and
// the worker to the committer: enough to keep the threads from meeting at
// every point of a fast sweep, few enough to share out a short one.
constexpr std::size_t kChunk = 8;

// What runs at the innermost point P of an X level inside Z point ZP: the
// whole point in a serial sweep; in a parallel one, the walker's part of
// it: the point's values handed on.
using PointBody = FunctionRef<Outcome(State& st, int ZP, int P)>;

// Whether point P of Z point ZP starts a new file set: none is open, or
// the split rule asks for one.
bool setDue(const State& st, int ZP, int P) {
  const auto& fileflag = st.FILEFLAG_MOD;
  const int last = st.LASTM_MOD.XLASTLOOP;
  const bool due = fileflag.SPLTFL == 2 ||
                   (fileflag.SPLTFL == 1 && ((last == 0 && ZP == 1) || (last != 0 && P == 1)));
  return fileflag.OPENF == 0 || due;
}

// A new file set with the results table's header. Stop when the set's
// names are those of an earlier set of a staged run.
Outcome openSet(State& st) {
  const std::string clash = FILES(st);
  if (!clash.empty()) {
    st.notes.put(" The split file name " + clash + " is that of an earlier point of the sweep:");
    st.notes.put(" its rounded swept values name both points. Give steps that change the");
    st.notes.put(" values in the digits of the file names, or SPLTFL=0.");
    return Outcome::Stop;
  }
  con::blank();
  if (st.FILEFLAG_MOD.DBOUT > 0) LABELS(st, st.UNITS_MOD.DB, st.FILEFLAG_MOD.SPLTFL);
  return Outcome::Go;
}

Outcome newSet(State& st, int ZP, int P) {
  return setDue(st, ZP, P) ? openSet(st) : Outcome::Go;
}

// Each converged mode's group index and dispersion in the main report
// (GROUPO), after the search's lines.
void groupLines(const State& st) {
  std::FILE* f = reportFile(st);
  if (!f) return;
  const auto& modset = st.MODSET_MOD;
  const std::vector<Layer> layers = layersOf(st);
  for (int M = 1; M <= modset.NM; ++M) {
    Mode m;
    m.qz = modset.QZM[at(M)];
    m.neff = st.QEFFIR_MOD.WZM[at(M)];
    if (!addSlopes(m, st, M, layers, false)) continue;
    ed::put(f, ed::Line()
                   .A(" MODE")
                   .I(M, 3)
                   .A(":  GROUP INDEX NG=")
                   .F(m.groupIndex->real(), 10, 6)
                   .A("  BETA2=")
                   .ES(m.gvd->real(), 12, 4)
                   .A(" PS**2/KM  D=")
                   .ES(m.dispersion->real(), 12, 4)
                   .A(" PS/(NM*KM)"));
  }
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
  if (st.OUTFLAG_MOD.groupOut != 0) groupLines(st);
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
// One walk of the sweep, on a thread of its own and a copy of the state as
// the deck read left it, sets every point's deck values as the serial
// sweep's walk does (the Z and X steps accumulate, value plus increment, so
// only the walk gives the values): the Z variables, the layer cards read
// again, the guess, the switches and names of a new file set, the case
// number. At each point it keeps what the point's computation reads of
// them (PointCase) and hands the points to the workers in chunks of eight.
// A worker computes a point on a state of its own, made once, into which
// it puts the point's values; it never walks. The calling thread, the
// committer, takes the chunks in point order, opens the real file sets
// where the walk opened one, and writes each point's files, console text
// and result. With nothing carried from one point to the next, each point
// is what the serial sweep computes, and the files are the same bytes.

// One layer as the walk leaves it: LAYCOM_MOD's TL, PER, PEI, QEFFIR_MOD's
// NREAL, NLOSS (the layer cards, X steps) and its material model
// (layerMaterials).
struct LayerCase {
  double TL = 0.0, PER = 0.0, PEI = 0.0, NREAL = 0.0, NLOSS = 0.0;
  int MATSYS = -1;
  double X = 0.0, Y = 0.0, N = 0.0;
};

// What the walk sets at a point, as values: what a step of the sweep
// writes (ZINCR, XINCR, the layer cards, GUESS, FILES for a new set, the
// case count) and the case and boundary settings the case set-up starts
// from. The layer tables go as far as the walk writes them (`reach`): a
// copy of every 101-entry table would cost a small stack's point a third
// of its time. Written by the walker; read by a worker (every value, see
// putCase) and by the committer (the deck's values, for the names and the
// header of a new file set, see putDeck).
struct PointCase {
  PointCase(const State& st, int ZP, int P, int reach);
  int ZP, P;                      // Z point; point of the innermost X level
  int LN;                         // LAYCOM_MOD: layers
  double WVL;                     // LAYCOM_MOD: wavelength, um
  double JE;                      // QEFFIR_MOD: the scalar of X code 6
  std::vector<LayerCase> layers;  // 1..reach (entry 0 unused)
  GrinRecord GRIN_MOD;            // the structure parameters of the Z sweep
  KasetsRecord KASETS_MOD;        // INITGS; KSUB before this case's count
  BdyconRecord BDYCON_MOD;        // the MODCON card
  ModsetRecord MODSET_MOD;        // the guess QZMR, QZMI, QZM(1)
  FourtrRecord FOURTR_MOD;        // NTHETA, DTHETA before the case set-up
  FileflagRecord FILEFLAG_MOD;    // the file set's switches and names
  OutflagRecord OUTFLAG_MOD;
  FilesmRecord FILESM_MOD;
  bool caseSet;                   // STRUCT_MOD's memory of the case count
  int lastKase;
};

PointCase::PointCase(const State& st, int ZP_, int P_, int reach)
    : ZP(ZP_), P(P_), LN(st.LAYCOM_MOD.LN), WVL(st.LAYCOM_MOD.WVL), JE(st.QEFFIR_MOD.JE),
      layers(static_cast<std::size_t>(reach) + 1), GRIN_MOD(st.GRIN_MOD),
      KASETS_MOD(st.KASETS_MOD), BDYCON_MOD(st.BDYCON_MOD), MODSET_MOD(st.MODSET_MOD),
      FOURTR_MOD(st.FOURTR_MOD), FILEFLAG_MOD(st.FILEFLAG_MOD), OUTFLAG_MOD(st.OUTFLAG_MOD),
      FILESM_MOD(st.FILESM_MOD), caseSet(st.STRUCT_MOD.caseSet),
      lastKase(st.STRUCT_MOD.lastKase) {
  const auto& c = st.LAYCOM_MOD;
  const auto& q = st.QEFFIR_MOD;
  const auto& m = st.layerMaterials;
  for (int L = 1; L <= reach; ++L) {
    const auto i = at(L);
    layers[i] = {c.TL[i], c.PER[i], c.PEI[i], q.NREAL[i], q.NLOSS[i],
                 m.MATSYS[i], m.X[i], m.Y[i], m.N[i]};
  }
}

// The deck's values of the point; the file set's records stay the
// committer's own, which its FILES keeps in step with the walk's.
void putDeck(State& st, const PointCase& c) {
  auto& l = st.LAYCOM_MOD;
  auto& q = st.QEFFIR_MOD;
  auto& m = st.layerMaterials;
  l.LN = c.LN;
  l.WVL = c.WVL;
  q.JE = c.JE;
  for (std::size_t i = 1; i < c.layers.size(); ++i) {
    const LayerCase& y = c.layers[i];
    l.TL[i] = y.TL;
    l.PER[i] = y.PER;
    l.PEI[i] = y.PEI;
    q.NREAL[i] = y.NREAL;
    q.NLOSS[i] = y.NLOSS;
    m.MATSYS[i] = y.MATSYS;
    m.X[i] = y.X;
    m.Y[i] = y.Y;
    m.N[i] = y.N;
  }
  st.GRIN_MOD = c.GRIN_MOD;
  st.KASETS_MOD = c.KASETS_MOD;
  st.BDYCON_MOD = c.BDYCON_MOD;
  st.MODSET_MOD = c.MODSET_MOD;
  st.FOURTR_MOD = c.FOURTR_MOD;
  st.STRUCT_MOD.caseSet = c.caseSet;
  st.STRUCT_MOD.lastKase = c.lastKase;
}

// Every value of the point, for a worker's state.
void putCase(State& st, const PointCase& c) {
  putDeck(st, c);
  st.FILEFLAG_MOD = c.FILEFLAG_MOD;
  st.OUTFLAG_MOD = c.OUTFLAG_MOD;
  st.FILESM_MOD = c.FILESM_MOD;
}

// The layers the walk may write besides the stack of a point: those the
// X entries change. Above them and the largest stack walked so far every
// table holds what the deck read left, in the walk's state and every
// worker's alike.
int xReach(const State& st) {
  int reach = 0;
  const auto& X = st.LOOP_MOD;
  for (std::size_t lv = 1; lv <= 100; ++lv)
    for (std::size_t k = 1; k <= static_cast<std::size_t>(X.LCNT[lv]) && k <= 100; ++k)
      if (X.ILX[lv][k] >= 1 && X.ILX[lv][k] <= 5) reach = std::max(reach, X.LAYCH[lv][k]);
  return std::min(reach, 100);
}

// The highest layer written up to this point: `before`, the stack of the
// point (at least the two layers the case set-up reads).
int layerReach(const State& st, int before) {
  return std::max({before, std::min(st.LAYCOM_MOD.LN, 100), 2});
}

// What a worker leaves for the committer at one point.
struct Done {
  std::array<std::string, 5> files;  // OT, DB, LY, NF, FF, as UnitsRecord::memory
  std::string console;
  Point result;
  Outcome end = Outcome::Go;
  std::vector<std::string> notes;  // of a Stop
  std::exception_ptr error;
};

// A point of the sweep: the walker fills `in`, a worker `out`.
struct Slot {
  Slot(const State& st, int ZP, int P, int reach) : in(st, ZP, P, reach) {}
  PointCase in;
  Done out;
  bool computed = false;
};

// The points of one chunk (a chunk ends early where the sweep ends, and its
// worker stops at a point that stops or fails).
using Chunk = std::vector<Slot>;

// What the walker, the workers and the committer share: the chunks walked
// and not yet claimed, the chunks computed and not yet written, and the
// window that keeps the walk at most a few chunks ahead of the committer.
// They meet once a chunk.
class Lanes {
 public:
  explicit Lanes(long window) : window_(window) {}

  // The walker: hands the next chunk to the workers once it is within the
  // window ahead of the committer; false when the sweep is called off.
  bool post(Chunk&& c) {
    std::unique_lock lock(m_);
    room_.wait(lock, [&] { return halt_ || posted_ < committed_ + window_; });
    if (halt_) return false;
    todo_.emplace(posted_++, std::move(c));
    lock.unlock();
    work_.notify_one();
    return true;
  }
  // The walker: the walk has ended, with the exception that ended it.
  void walked(std::exception_ptr error) {
    {
      std::lock_guard lock(m_);
      walked_ = true;
      walkError_ = error;
    }
    work_.notify_all();
    ready_.notify_all();
  }
  // A worker: the next chunk walked, and its number; false when none is
  // left, or the sweep is called off.
  bool claim(long& c, Chunk& chunk) {
    std::unique_lock lock(m_);
    work_.wait(lock, [&] { return halt_ || walked_ || !todo_.empty(); });
    if (halt_ || todo_.empty()) return false;
    const auto first = todo_.begin();
    c = first->first;
    chunk = std::move(first->second);
    todo_.erase(first);
    return true;
  }
  void put(long c, Chunk&& d) {
    {
      std::lock_guard lock(m_);
      done_.emplace(c, std::move(d));
    }
    ready_.notify_one();
  }
  // The committer: chunk c computed; none when the walk ended before it.
  // Should a chunk walked never come back, it is reported missing once
  // every worker has left rather than waited for.
  std::optional<Chunk> take(long c) {
    std::unique_lock lock(m_);
    ready_.wait(lock,
                [&] { return done_.count(c) != 0 || (walked_ && c >= posted_) || live_ == 0; });
    if (done_.count(c) == 0) {
      if (walked_ && c >= posted_) return std::nullopt;
      throw std::logic_error("chunk " + std::to_string(c + 1) +
                             " of the parallel sweep was not computed");
    }
    Chunk d = std::move(done_.at(c));
    done_.erase(c);
    committed_ = c + 1;
    lock.unlock();
    room_.notify_all();
    return d;
  }
  // The exception that ended the walk, once take() said it ended.
  std::exception_ptr walkError() {
    std::lock_guard lock(m_);
    return walkError_;
  }
  void halt() {
    {
      std::lock_guard lock(m_);
      halt_ = true;
    }
    room_.notify_all();
    work_.notify_all();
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
  const long window_;  // in chunks
  std::mutex m_;
  std::condition_variable room_, work_, ready_;
  std::map<long, Chunk> todo_, done_;
  long posted_ = 0, committed_ = 0;  // chunks
  int live_ = 0;                     // workers still computing
  bool walked_ = false, halt_ = false;
  std::exception_ptr walkError_;
};

// The walk: every point's values, and no computation. Its file sets are
// opened in memory (for their effect on the switches and names) and its
// console is dropped: the committer opens the real sets and says so.
void walker(State& w, const DeckText* deck, Lanes& lanes) {
  std::array<std::string, 5> files;
  w.UNITS_MOD = UnitsRecord{};
  w.UNITS_MOD.memory = &files;
  std::string console;
  con::capture = &console;
  Chunk chunk;
  chunk.reserve(kChunk);
  int reach = xReach(w);
  auto body = [&](State& s, int ZP, int P) {
    newSet(s, ZP, P);  // in memory: never a clash
    reach = layerReach(s, reach);
    chunk.emplace_back(s, ZP, P, reach);
    caseCount(s);  // as the point's case set-up counts it
    if (chunk.size() < kChunk) return Outcome::Go;
    flushFiles(s);
    for (std::string& f : files) f.clear();
    console.clear();
    if (!lanes.post(std::move(chunk))) return Outcome::Stop;
    chunk = Chunk();
    chunk.reserve(kChunk);
    return Outcome::Go;
  };
  std::exception_ptr error;
  try {
    LOOPZSUB(w, body, deck);
  } catch (...) {
    error = std::current_exception();
  }
  if (!chunk.empty()) lanes.post(std::move(chunk));
  closeFiles(w);
  con::capture = nullptr;
  lanes.walked(error);
}

// A worker: the points of the chunks it claims, each from its values, on
// its own state with its file set in memory.
void worker(State& s, const SweepHooks& h, Lanes& lanes) {
  std::array<std::string, 5> files;
  s.UNITS_MOD = UnitsRecord{};
  s.UNITS_MOD.memory = &files;
  std::string console;
  con::capture = &console;
  FILES(s);  // in memory: never a clash
  Recorder rec;
  long c = 0;
  Chunk chunk;
  bool failed = false;
  while (!failed && lanes.claim(c, chunk)) {
    for (Slot& slot : chunk) {
      putCase(s, slot.in);
      flushFiles(s);
      for (std::string& f : files) f.clear();
      console.clear();
      Done& d = slot.out;
      try {
        d.end = compute(s, h, &rec);
      } catch (...) {
        // A stop of the program inside the point: the committer raises it
        // in its turn, and no later point is written.
        d.error = std::current_exception();
        failed = true;
      }
      flushFiles(s);
      slot.computed = true;
      if (d.end == Outcome::Stop) d.notes = std::exchange(s.notes.lines, {});
      else if (!failed) d.result = rec.finish(s);
      for (std::size_t i = 0; i < files.size(); ++i) d.files[i] = std::move(files[i]);
      d.console = std::move(console);
      if (failed || d.end == Outcome::Stop) break;
    }
    lanes.put(c, std::move(chunk));
    chunk = Chunk();
  }
  closeFiles(s);
  con::capture = nullptr;
  lanes.leave();
}

// Calls the sweep off and joins the walker and the workers on every way
// out.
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
  Lanes lanes(2L * threads);
  // The states, made before any thread runs: the walk's, and each
  // worker's, which keeps of the copy what no point sets (the sweep tables
  // the table row and the layer summary read, the deck's switches).
  const auto walk = std::make_unique<State>(st);
  std::vector<std::unique_ptr<State>> own;
  for (int t = 0; t < threads; ++t) own.push_back(std::make_unique<State>(st));
  Crew crew{lanes, {}};
  for (const auto& s : own) {
    lanes.join();
    crew.threads.emplace_back(worker, std::ref(*s), std::cref(h), std::ref(lanes));
  }
  crew.threads.emplace_back(walker, std::ref(*walk), deck, std::ref(lanes));
  for (long c = 0;; ++c) {
    std::optional<Chunk> chunk = lanes.take(c);
    if (!chunk) break;
    for (Slot& slot : *chunk) {
      if (!slot.computed)
        throw std::logic_error("a point of chunk " + std::to_string(c + 1) +
                               " of the parallel sweep was not computed");
      if (setDue(st, slot.in.ZP, slot.in.P)) {
        putDeck(st, slot.in);
        if (openSet(st) == Outcome::Stop) return Outcome::Stop;
      }
      Done& d = slot.out;
      writeSet(st, d.files);
      if (!d.console.empty()) con::prompt(d.console);
      if (d.error) std::rethrow_exception(d.error);
      if (d.end == Outcome::Stop) {
        st.notes.lines = std::move(d.notes);
        return Outcome::Stop;
      }
      if (h.record) h.record->add(std::move(d.result));
      flushNow(st);
    }
  }
  if (const std::exception_ptr e = lanes.walkError()) std::rethrow_exception(e);
  // The state as the walk left it: the last point's values, and the fault
  // of a range or a layer that ended the walk.
  putDeck(st, PointCase(*walk, 0, 0, layerReach(*walk, xReach(*walk))));
  st.ERR_MOD = walk->ERR_MOD;
  closeFiles(st);
  return Outcome::Go;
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

// Whether an X step adds its increment to a value the case set-up
// rewrites, so that the serial sweep's next step starts from what the
// set-up left there: PER and PEI, which PUTSIN computes from NREAL and
// NLOSS, and a thickness it stores as |TL| (a sweep that may pass below
// zero, within half a step) or derives from the boundary positions
// (KXTL < 1).
bool setupRewritesSwept(const State& st) {
  const auto& X = st.LOOP_MOD;
  for (std::size_t lv = 1; lv <= 100; ++lv)
    for (std::size_t k = 1; k <= static_cast<std::size_t>(X.LCNT[lv]) && k <= 100; ++k) {
      const int code = X.ILX[lv][k], j = X.LAYCH[lv][k];
      if (code == 4 || code == 5) return true;
      if (code != 1 || j < 1 || j > 100) continue;
      const double start = st.INPUT_MOD.INTL[at(j)];
      const double low = std::min(start, X.FINV[lv][k]) - 0.5 * std::abs(X.XINC[lv][k]);
      if (st.LAYCOM_MOD.KXTL < 1 || low < 0.0) return true;
    }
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
  return (KGSS == 4 || KGSS == 5) && st.QEFFIR_MOD.LXYOPT == 0 && !hooks.point && !hooks.mode &&
         !setupRewritesSwept(st);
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
