// The evaluation sweep: a point computes only what its output needs, with
// the same files whatever it leaves out, and the Z sweep applies the layer
// cards from the deck as it was read when the sweep began.
#include "output/sweep.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "deck/scan.h"
#include "output/files.h"
#include "solver/putsin.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

class Sweep : public t98::InProcessWith<State> {
 protected:
  void TearDown() override {
    closeFiles(st);
    t98::InProcess::TearDown();
  }
  // Reads `deck` (written to d.l98) into a fresh state and sweeps it with
  // the file prefix `prefix`; `each` runs after the case set-up of every
  // point.
  template <typename Fn>
  void sweep(const std::string& deck, const std::string& prefix, Fn each) {
    write("d.l98", deck);
    st.reset();
    st.FILESM_MOD.TFILE = "d.l98";
    st.FILESM_MOD.IFILE = prefix;
    RDNPT(st, st.FILESM_MOD.TFILE);
    ASSERT_EQ(st.ERR_MOD.NERR, 0) << st.ERR_MOD.ERRMES.trim();
    int point = 0;
    auto setcase = [&](State& s) {
      const Outcome o = PUTSIN(s);
      each(s, ++point);
      return o;
    };
    SweepHooks h;
    h.setcase = setcase;
    ASSERT_EQ(runSweep(st, h), Outcome::Go);
  }
  void sweep(const std::string& deck, const std::string& prefix) {
    sweep(deck, prefix, [](State&, int) {});
  }
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

std::string everyReplaced(std::string s, const std::string& from, const std::string& to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// A symmetric slab (3.4 / 3.6 / 3.4) swept over three wavelengths; every
// kernel column of the table on.
std::string slab(const std::string& cardsBeforeLayers, int modout) {
  return "CASE MN=1 QZMR=12.5\nSTRUCT WVL=0.85\n" + cardsBeforeLayers +
         "OUTPUT MODOUT=" + std::to_string(modout) + " DBOUT=1 LYROUT=0\n" +
         "OUTPUT WZRO=1 WZIO=1 QZRO=1 QZIO=1 PHMO=1 KMO=1 ITO=1\n"
         "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.87\n"
         "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.3\nLAYER NREAL=3.4\nEND\n";
}

// Without the report the fields and the confinement factors are left out
// where nothing asks for them; every file written is the same as with the
// report. The cases: the factors asked for; nothing but the table; the
// near and far field; and five modes from one guess with two iterations
// each, where the root finder gives up before the last slot, so the
// table's kernel columns (the last mode FIELDS and FLDINT evaluated) are
// not those of SEARCH's last evaluation.
TEST_F(Sweep, WithoutTheReportTheFilesAreThoseOfTheFullPoint) {
  struct Case {
    const char* what;
    std::string cards;
    std::vector<std::string> files;
  } const cases[] = {
      {"confinement factors", "GAMOUT LAYGAM=1-3\nOUTPUT GAMMAO=1\n", {".db"}},
      {"table only", "", {".db"}},
      {"near and far field",
       "CASE FFPLT=1 THETAX=20 DTHETA=5\nOUTPUT FWHPNO=1 FWHPFO=1\n", {".db", ".nf", ".ff"}},
      {"root finder stopped early", "CASE MN=5 IL=2 QZMR=11.7\n", {".db"}},
  };
  for (const Case& c : cases) {
    sweep(slab(c.cards, 1), "full");
    sweep(slab(c.cards, 0), "lean");
    for (const std::string& ext : c.files) {
      const std::string full = read("full" + ext);
      EXPECT_GT(full.size(), 100u) << c.what << ext;
      EXPECT_EQ(read("lean" + ext), full) << c.what << ext;
    }
  }
}

// The early stop of the last case above is what makes it a case: fewer
// roots worked on than slots.
TEST_F(Sweep, TheFiveModeSearchStopsBeforeItsLastSlot) {
  sweep(slab("CASE MN=5 IL=2 QZMR=11.7\n", 0), "lean");
  EXPECT_LT(st.CZECOM_MOD.NT, 5);
  EXPECT_GE(st.CZECOM_MOD.NT, 1);
}

// The deck is read once per sweep: a deck file changed while the sweep
// runs changes nothing in it (the re-read at every Z point used to pick up
// the new core index), and its results stay those of the deck as read.
TEST_F(Sweep, LayerCardsComeFromTheDeckAsTheSweepBegan) {
  const std::string deck = slab("", 0);
  sweep(deck, "still");
  const std::string still = read("still.db");
  sweep(deck, "changed", [&](State&, int point) {
    if (point == 1) write("d.l98", replaced(deck, "NREAL=3.6", "NREAL=3.9"));
  });
  EXPECT_EQ(read("changed.db"), still);
  EXPECT_EQ(read("d.l98").find("NREAL=3.6"), std::string::npos);
}

// A layer fault that first shows at a later Z point (the material model
// has no index below 0.80 um for this composition) is placed on the line
// and card of the deck as written, read from memory as from the file.
TEST_F(Sweep, AFaultAtALaterPointIsPlacedOnTheDeckLine) {
  const std::string card = "LAYER  XPERC=0.08 TL=0.2";
  const std::string deck =
      "CASE MN=1 QZMR=11.9\n! a comment line\nSTRUCT WVL=0.84\n"
      "OUTPUT MODOUT=0 DBOUT=1 LYROUT=0 WZRO=1\n"
      "LOOPZ1 ILZ='WVL' ZINC=-0.05 FINV=0.40\n"
      "LAYER  MATSYS=0 XPERC=0.3 TL=0.0\n" + card + "\nLAYER  XPERC=0.3 TL=0.0\nEND\n";
  for (bool memory : {true, false}) {
    write("d.l98", deck);
    st.reset();
    st.FILESM_MOD.TFILE = "d.l98";
    st.FILESM_MOD.IFILE = "f";
    RDNPT(st, st.FILESM_MOD.TFILE);
    ASSERT_EQ(st.ERR_MOD.NERR, 0);
    loopShape(st);
    DeckText text;
    ASSERT_TRUE(readDeckText(st.FILESM_MOD.TFILE, text));
    ASSERT_EQ(text.size(), 9u);
    zPoint(st, 1, memory ? &text : nullptr);
    EXPECT_EQ(st.ERR_MOD.NERR, 0);
    zPoint(st, 2, memory ? &text : nullptr);
    EXPECT_LT(st.ERR_MOD.NERR, 0) << "memory " << memory;
    EXPECT_EQ(st.ERR_MOD.errLine, 7) << "memory " << memory;
    EXPECT_EQ(st.ERR_MOD.errCard, card) << "memory " << memory;
  }
}

}  // namespace

// With threads, the points of a complete-search sweep are computed on the
// workers, never on the calling thread, and come back to the recorder
// numbered in sweep order with the serial sweep's results, bit for bit;
// the console text and every file are the serial sweep's.
TEST_F(Sweep, ParallelPointsRunOnWorkersAndComeBackInOrder) {
  write("d.l98",
        "CASE MN=2 M0=-1 KGSS=4 FFPLT=1\nSTRUCT WVL=0.85\n"
        "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 KMO=1\n"
        "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.95\n"
        "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.5\nLAYER NREAL=3.4\nEND\n");
  struct Run {
    Recorder rec;
    std::set<std::thread::id> threads;
    std::string console;
  };
  auto run = [&](int threads, const std::string& prefix, Run& r) {
    st.reset();
    st.FILESM_MOD.TFILE = "d.l98";
    st.FILESM_MOD.IFILE = prefix;
    RDNPT(st, st.FILESM_MOD.TFILE);
    ASSERT_EQ(st.ERR_MOD.NERR, 0);
    std::mutex m;
    auto setcase = [&](State& s) {
      std::lock_guard lock(m);
      r.threads.insert(std::this_thread::get_id());
      return unattended(s);
    };
    SweepHooks h;
    h.setcase = setcase;
    h.record = &r.rec;
    h.threads = threads;
    const std::size_t before = output().size();
    ASSERT_EQ(runSweep(st, h), Outcome::Go);
    r.console = output().substr(before);
  };
  Run one, three;
  run(1, "one", one);
  run(3, "three", three);
  EXPECT_EQ(one.threads, std::set{std::this_thread::get_id()});
  EXPECT_GE(three.threads.size(), 2u);
  EXPECT_EQ(three.threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(everyReplaced(three.console, "three.", "one."), one.console);
  for (const char* ext : {".ot", ".db", ".ly", ".nf", ".ff"})
    EXPECT_EQ(read(std::string("three") + ext), read(std::string("one") + ext)) << ext;
  const auto& a = one.rec.points();
  const auto& b = three.rec.points();
  ASSERT_EQ(a.size(), 11u);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i].index, static_cast<int>(i) + 1);
    EXPECT_EQ(b[i].wavelength, a[i].wavelength);
    ASSERT_EQ(b[i].modes.size(), a[i].modes.size());
    for (std::size_t m = 0; m < a[i].modes.size(); ++m) {
      EXPECT_EQ(b[i].modes[m].neff, a[i].modes[m].neff);
      EXPECT_EQ(b[i].modes[m].nearE, a[i].modes[m].nearE);
      EXPECT_EQ(b[i].modes[m].farIntensity, a[i].modes[m].farIntensity);
    }
  }
}

// A point that stops the sweep in a later chunk: the parallel sweep ends
// there as the serial one does, with the same note, console and points
// recorded before it, and leaves the file set open to its caller.
TEST_F(Sweep, ParallelStopEndsWhereTheSerialSweepEnds) {
  // 0.195 um down to -0.005 um: the case set-up refuses the twenty-first.
  write("d.l98",
        "CASE KASE=1 MN=1 M0=-1 KGSS=4\nSTRUCT WVL=0.195\n"
        "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 KMO=1\n"
        "LOOPZ1 ILZ='WVL' ZINC=-0.01 FINV=-0.005\n"
        "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.3\nLAYER NREAL=3.4\nEND\n");
  struct Run {
    Recorder rec;
    std::string console;
    std::vector<std::string> notes;
  };
  auto run = [&](int threads, Run& r) {
    st.reset();
    st.FILESM_MOD.TFILE = "d.l98";
    st.FILESM_MOD.IFILE = "p" + std::to_string(threads);
    RDNPT(st, st.FILESM_MOD.TFILE);
    ASSERT_EQ(st.ERR_MOD.NERR, 0);
    auto setcase = [](State& s) { return unattended(s); };
    SweepHooks h;
    h.setcase = setcase;
    h.record = &r.rec;
    h.threads = threads;
    const std::size_t before = output().size();
    ASSERT_EQ(runSweep(st, h), Outcome::Stop);
    EXPECT_NE(st.UNITS_MOD.DB, nullptr);
    closeFiles(st);
    r.console = output().substr(before);
    r.notes = st.notes.lines;
  };
  Run one, three;
  run(1, one);
  run(3, three);
  EXPECT_EQ(one.rec.points().size(), 20u);
  EXPECT_EQ(three.rec.points().size(), one.rec.points().size());
  ASSERT_FALSE(one.notes.empty());
  EXPECT_EQ(three.notes, one.notes);
  EXPECT_EQ(everyReplaced(three.console, "p3.", "p1."), one.console);
  EXPECT_EQ(read("p3.db"), read("p1.db"));
}
