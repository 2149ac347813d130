// The library's entry points (include/luntar98/luntar98.h): a deck, or the
// deck of a stack, read into a fresh state and evaluated by the program's
// sweep with the result recorder watching, as the batch run evaluates one;
// the recorded points are the library's results as they are.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/console.h"
#include "api/direct.h"
#include "api/stackdeck.h"
#include "common/console.h"
#include "common/index.h"
#include "common/tempdir.h"
#include "common/wholefile.h"
#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "luntar98/luntar98.h"
#include "output/files.h"
#include "output/record.h"
#include "output/sweep.h"

namespace fs = std::filesystem;

namespace luntar98 {

namespace {

// Deck names are kept in 72 columns (the names of the case record).
constexpr std::size_t kNameWidth = 72;

// A private folder of the process for the decks of stacks, the copies of
// decks with long names and the output prefix (no file is ever wanted
// there, so a stale one is never emptied anywhere else); removed at exit.
class Scratch {
 public:
  // A new name in the folder, different on every call.
  std::string name(const std::string& ext) {
    if (dir_.path().empty()) throw EvaluationError("cannot create a temporary folder");
    return (dir_.path() / ("s" + std::to_string(++count_) + ext)).string();
  }

 private:
  TempDir dir_;
  std::atomic<unsigned long> count_{0};
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// A file of the scratch folder, removed with this object.
struct ScratchFile {
  explicit ScratchFile(std::string p) : path(std::move(p)) {}
  ~ScratchFile() { std::remove(path.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::string path;
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  f.flush();
  if (!f) throw EvaluationError(path + ": cannot write the file");
}

// The located message of the fault in e, as a compiler writes one:
// "FILE:LINE:COL: WHAT; did you mean HINT?", the card line and a caret
// under the column; "DECK: ERRMES" without a line.
DeckError deckFault(const ErrRecord& e, const std::string& deck) {
  const std::string what = e.errWhat.empty() ? e.ERRMES.trim() : e.errWhat;
  const std::string file = e.errFile.empty() ? deck : e.errFile;
  if (e.errLine <= 0) return DeckError(deck + ": " + what + "\n", deck, 0, 0, what, e.errHint);
  std::string s = file + ":" + std::to_string(e.errLine);
  if (e.errCol > 0) s += ":" + std::to_string(e.errCol);
  s += ": " + what;
  if (!e.errHint.empty()) s += "; did you mean " + e.errHint + "?";
  s += "\n" + e.errCard + "\n";
  if (e.errCol > 0) {
    std::string caret;
    for (std::size_t i = 0; i + 1 < at(e.errCol); ++i)
      caret += i < e.errCard.size() && e.errCard[i] == '\t' ? '\t' : ' ';
    s += caret + "^\n";
  }
  return DeckError(s, file, e.errLine, e.errCol, what, e.errHint);
}

// A fresh state with the deck `file` read into it (named `shown` in the
// messages); throws DeckError.
std::unique_ptr<State> readDeck(const std::string& file, const std::string& shown, bool exact) {
  api::installConsole();
  auto st = std::make_unique<State>();
  st->reset();
  st->KASETS_MOD.exact = exact ? 1 : 0;
  st->FILESM_MOD.TFILE = file;
  st->FILESM_MOD.IFILE = scratch().name("");
  api::markConsole();
  try {
    RDNPT(*st, st->FILESM_MOD.TFILE);
  } catch (const api::Stopped&) {
    const std::string m = api::consoleSince();
    throw DeckError(shown + ": " + m, shown, 0, 0, m, "");
  }
  ErrRecord& e = st->ERR_MOD;
  if (e.NERR != 0) {
    if (e.errFile == file) e.errFile = shown;
    throw deckFault(e, shown);
  }
  return st;
}

// The sweep of the deck read into st, recorded; throws DeckError (a layer
// fault at a later point) and EvaluationError.
std::vector<Point> sweep(State& st, const std::string& shown, int threads = 1) {
  std::vector<Point> points;
  Recorder rec;
  rec.sink([&](Point&& p) { points.push_back(std::move(p)); });
  auto setcase = [](State& s) { return unattended(s); };
  SweepHooks hooks;
  hooks.setcase = setcase;
  hooks.record = &rec;
  hooks.threads = threads;
  api::markConsole();
  Outcome end = Outcome::Go;
  try {
    end = runSweep(st, hooks);
  } catch (const api::Stopped&) {
    closeFiles(st);
    throw EvaluationError(shown + ": " + api::consoleSince());
  }
  if (end == Outcome::Stop) {
    closeFiles(st);
    std::string s = shown + ": evaluation ended:\n";
    for (const std::string& l : st.notes.lines)
      if (!l.empty()) s += l + "\n";
    throw EvaluationError(s);
  }
  const ErrRecord& e = st.ERR_MOD;
  if (e.NERR != 0) {
    if (e.errLine > 0) throw deckFault(e, shown);
    throw EvaluationError(shown + ": " + e.ERRMES.trim());
  }
  return points;
}

// No file of the set is written: the library hands back the record.
void noFiles(State& st) {
  auto& fileflag = st.FILEFLAG_MOD;
  fileflag.MODOUT = fileflag.DBOUT = fileflag.LYROUT = fileflag.NFOUT = fileflag.FFOUT = 0;
}

// The deck to read for a user's deck: itself, or a copy when its name is
// too long for the case record.
struct DeckPath {
  std::unique_ptr<ScratchFile> copy;
  std::string file;
};
DeckPath deckPath(const std::string& path) {
  DeckPath d;
  // Never opened before it is known to be a file: a FIFO's open waits.
  if (const std::string why = notReadable(path, kMaxDeckBytes); !why.empty()) {
    const std::string what = "cannot open the deck: " + why;
    throw DeckError(path + ": " + what + "\n", path, 0, 0, what, "");
  }
  d.file = path;
  if (path.size() > kNameWidth) {
    d.copy = std::make_unique<ScratchFile>(scratch().name(".l98"));
    std::error_code ec;
    fs::copy_file(path, d.copy->path, ec);
    if (ec) throw EvaluationError(path + ": cannot copy the deck to a temporary folder");
    d.file = d.copy->path;
  }
  return d;
}

}  // namespace

DeckError::DeckError(const std::string& message, std::string f, int l, int c, std::string d,
                     std::string h)
    : std::runtime_error(message),
      file(std::move(f)),
      line(l),
      column(c),
      description(std::move(d)),
      hint(std::move(h)) {}

Stack Stack::fromDeck(const std::string& path, bool exact) {
  const DeckPath d = deckPath(path);
  const auto st = readDeck(d.file, path, exact);
  Stack s;
  s.wavelength = st->LAYCOM_MOD.WVL;
  s.polarisation = st->BDYCON_MOD.KPOL == 2 ? Polarisation::TM : Polarisation::TE;
  const auto& B = st->BDYCON_MOD;
  s.boundary = {B.KBC1, B.KBC2, B.KBD1, B.KBD2, B.APB1, B.APB2};
  for (int L = 1; L <= std::min(st->LAYCOM_MOD.LN, 100); ++L) s.layers.push_back(layerOf(*st, L));
  return s;
}

Point solve(const Stack& stack, const Options& options) {
  if (options.modes < 0) throw std::invalid_argument("stack: modes must be 0 (all) or more");
  const auto guide = api::guideOf(stack);
  if (!options.nearField && !options.farField) return api::solveGuide(guide, options);
  if (stack.layers.size() > 100 || options.modes > 10)
    throw std::invalid_argument(
        "stack: the sampled near and far field take at most 100 layers and 10 modes");
  // The sampled fields are the deck evaluation's: the stack written as a
  // deck, read and evaluated as the batch run does.
  const std::string text = api::stackDeck(stack, options);
  ScratchFile deck(scratch().name(".l98"));
  writeFile(deck.path, text);
  std::unique_ptr<State> st;
  try {
    st = readDeck(deck.path, "stack", true);
  } catch (const DeckError& e) {
    throw std::invalid_argument("stack: " + e.description);
  }
  noFiles(*st);
  std::vector<Point> points = sweep(*st, "stack");
  if (points.size() != 1) throw EvaluationError("stack: the evaluation gave no point");
  Point p = std::move(points.front());
  std::erase_if(p.modes, [](const Mode& m) { return m.km == kNoMode; });
  // The profile of each mode, and its exact confinement factors.
  for (Mode& m : p.modes) {
    if (!m.converged) continue;
    m.shape = api::shapeOf(guide, m.qz, leaksCode(m));
    if (m.gamma.size() == p.gammaLayers.size() && !p.gammaLayers.empty()) {
      const std::vector<double> g = confinement(m.shape->profile);
      for (std::size_t i = 0; i < m.gamma.size(); ++i) m.gamma[i] = g[at(p.gammaLayers[i])];
    }
  }
  return p;
}

std::vector<Point> solveAll(const std::vector<Stack>& stacks, const Options& options,
                            int threads) {
  std::vector<Point> out(stacks.size());
  std::vector<std::exception_ptr> faults(stacks.size());
  threads = sweepThreads(threads);
  const std::size_t n = std::min(stacks.size(), static_cast<std::size_t>(threads));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < stacks.size();) {
      try {
        out[i] = solve(stacks[i], options);
      } catch (...) {
        faults[i] = std::current_exception();
      }
    }
  };
  if (n <= 1) {
    work();
  } else {
    std::vector<std::jthread> pool;
    for (std::size_t t = 0; t < n; ++t) pool.emplace_back(work);
  }
  for (const auto& f : faults)
    if (f) std::rethrow_exception(f);
  return out;
}

Evaluation evaluate(const std::string& path, bool exact, int threads) {
  const DeckPath d = deckPath(path);
  const auto st = readDeck(d.file, path, exact);
  Evaluation ev;
  ev.warnings = st->ERR_MOD.warnings;
  trustWidths(*st);
  noFiles(*st);
  ev.points = sweep(*st, path, sweepThreads(threads));
  return ev;
}

double lossPerCm(Complex neff, double wavelength) { return modalLossPerCm(neff, wavelength); }

}  // namespace luntar98
