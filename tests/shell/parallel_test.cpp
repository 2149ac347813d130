// Two evaluations at once: each owns its state, so two decks evaluated on
// two threads of one process give exactly the files each gives alone. The
// CI runs this test under ThreadSanitizer too (the tsan preset), which
// reports any memory the two evaluations share without order.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "deck/rdnpt.h"
#include "fields/state.h"
#include "shell/eval.h"
#include "support/inproc.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(L98_SOURCE_DIR) / "examples";
constexpr std::array<const char*, 5> kExtensions = {".ot", ".db", ".ly", ".nf", ".ff"};

class Parallel : public t98::InProcess {
 protected:
  // The deck (an example) evaluated with outputs under `prefix`; false when
  // the deck did not read or a sweep fault ended the evaluation.
  static bool evaluate(const std::string& deck, const std::string& prefix) {
    auto st = std::make_unique<State>();
    st->reset();
    st->FILESM_MOD.TFILE = deck;
    st->FILESM_MOD.IFILE = prefix;
    RDNPT(*st, st->FILESM_MOD.TFILE);
    if (st->ERR_MOD.NERR != 0) return false;
    evaluateDeck(*st);
    return st->ERR_MOD.NERR == 0;
  }
};

// A wavelength sweep with near and far field, and a thickness sweep of a
// graded-index laser: two decks that share no setting, each long enough
// for the two threads to overlap.
TEST_F(Parallel, TwoDecksOnTwoThreadsWriteWhatEachWritesAlone) {
  const std::array<std::string, 2> decks = {"wvlsweep.l98", "tlsweep.l98"};
  for (const std::string& d : decks) fs::copy_file(kExamples / d, dir / d);
  fs::create_directory(dir / "alone");
  fs::create_directory(dir / "pair");

  for (const std::string& d : decks) ASSERT_TRUE(evaluate(d, "alone/" + d.substr(0, 3)));

  std::array<bool, 2> ok{};
  std::thread a([&] { ok[0] = evaluate(decks[0], "pair/" + decks[0].substr(0, 3)); });
  std::thread b([&] { ok[1] = evaluate(decks[1], "pair/" + decks[1].substr(0, 3)); });
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);

  int compared = 0;
  for (const std::string& d : decks)
    for (const char* ext : kExtensions) {
      const std::string name = d.substr(0, 3) + ext;
      const bool alone = fs::exists(dir / "alone" / name);
      EXPECT_EQ(alone, fs::exists(dir / "pair" / name)) << name;
      if (!alone) continue;
      const std::string expected = read("alone/" + name);
      EXPECT_FALSE(expected.empty()) << name;
      EXPECT_EQ(read("pair/" + name), expected) << name;
      ++compared;
    }
  // Both decks write at least their report, table and layer summary.
  EXPECT_GE(compared, 6);
}

}  // namespace
