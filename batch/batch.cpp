// The batch front end (see batch.h): the options, one fresh state per deck,
// the --set overrides in a private copy of the deck, the sweep with the
// recorder handing each point to the result files as it comes, and the
// faults in the form a terminal user expects.
#include "batch/batch.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "batch/args.h"
#include "batch/fault.h"
#include "batch/progress.h"
#include "batch/records.h"
#include "common/console.h"
#include "common/lines.h"
#include "common/staging.h"
#include "common/tempdir.h"
#include "common/wholefile.h"
#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "deck/scan.h"
#include "output/files.h"
#include "output/sweep.h"
#include "report/report.h"

namespace fs = std::filesystem;

namespace {

// Exit statuses.
constexpr int kOk = 0, kFault = 1, kUnconverged = 3;

// A stop of the program (a procedure that ends the run, the fatal stop
// after a report) comes back here as an exception: in a batch run it is
// the fault of the deck being evaluated, and the next deck goes on.
struct Stopped {
  int status;
};
void throwStop(int status) { throw Stopped{status}; }

// The console of a batch run: what the evaluation writes reaches standard
// output unless the run is quiet, and is kept since the last mark so that
// the report of a stop can go to standard error. Nobody is at the console:
// a fault report ends the deck without asking for Enter, and console input
// is empty, so nothing ever waits on standard input.
class Console {
 public:
  explicit Console(bool quiet) : quiet_(quiet) {
    cookie_io_functions_t io{};
    io.write = &Console::write;
    file_ = fopencookie(this, "w", io);
    std::setvbuf(file_, nullptr, _IONBF, 0);
    in_ = std::fopen("/dev/null", "r");
    savedOut_ = con::out;
    savedIn_ = con::in;
    savedHook_ = con::stopHook;
    savedAttended_ = con::attended;
    con::out = file_;
    con::in = in_;
    con::stopHook = throwStop;
    con::attended = false;
  }
  ~Console() {
    con::out = savedOut_;
    con::in = savedIn_;
    con::stopHook = savedHook_;
    con::attended = savedAttended_;
    std::fclose(file_);
    std::fclose(in_);
    std::fflush(stdout);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void mark() { recent_.clear(); }
  // The progress line the console's text must not run into, while a sweep
  // runs (nullptr: none); ended before a fault is reported.
  void progress(Progress* p) { progress_ = p; }
  void endProgress() {
    if (progress_) progress_->finish();
  }
  // The lines written since the mark, without bell lines.
  std::string since() const {
    std::string s;
    for (const std::string& l : splitAt(recent_))
      if (l != "\a" && !l.empty()) s += l + "\n";
    return s;
  }

 private:
  static ssize_t write(void* c, const char* buf, size_t n) {
    auto* self = static_cast<Console*>(c);
    self->recent_.append(buf, n);
    if (!self->quiet_) {
      if (self->progress_) self->progress_->hide({buf, n});
      std::fwrite(buf, 1, n, stdout);
      std::fflush(stdout);  // the progress dots as they come
    }
    return static_cast<ssize_t>(n);
  }
  static std::vector<std::string> splitAt(const std::string& text) {
    std::vector<std::string> v(1);
    for (char ch : text) {
      if (ch == '\n') v.emplace_back();
      else v.back().push_back(ch);
    }
    return v;
  }

  bool quiet_;
  std::FILE* file_ = nullptr;
  std::FILE* in_ = nullptr;
  std::FILE *savedOut_ = nullptr, *savedIn_ = nullptr;
  void (*savedHook_)(int) = nullptr;
  bool savedAttended_ = true;
  std::string recent_;
  Progress* progress_ = nullptr;
};

// The progress line of one deck's sweep, shown beside the console's text
// while it lives.
class SweepProgress {
 public:
  SweepProgress(Console& console, bool quiet, long long points)
      : console_(console),
        line_(stderr, Progress::wanted(quiet), points, Progress::terminalWidth(),
              Progress::outputShared()) {
    console_.progress(&line_);
  }
  ~SweepProgress() { console_.progress(nullptr); }
  SweepProgress(const SweepProgress&) = delete;
  SweepProgress& operator=(const SweepProgress&) = delete;
  void step() { line_.step(); }

 private:
  Console& console_;
  Progress line_;
};

// The deck as evaluated: the user's file, or a copy in the temporary
// folder holding the --set cards just before END (the deck reader then
// reads them last, and the layer reader, which re-reads the deck at every
// Z point, finds them too).
struct DeckCopy {
  std::string path;   // what the reader opens
  int endLine = 0;    // the copy's cards come after this line of the deck
  int inserted = 0;   // how many
};

// Deck names are kept in 72 columns (the names of the case record).
constexpr std::size_t kNameWidth = 72;
// The longest prefix that leaves room for the file extensions and the
// suffixes of split file sets.
constexpr std::size_t kPrefixWidth = 56;

bool copyDeck(const std::string& deck, const Options& o, const fs::path& dir, int n,
              DeckCopy& c) {
  std::FILE* in = std::fopen(deck.c_str(), "r");
  if (!in) return false;
  std::vector<std::string> lines;
  std::string line;
  while (readLine(in, line)) lines.push_back(line);
  std::fclose(in);
  // The first END card (what the reader cleans into one) ends the deck.
  c.endLine = static_cast<int>(endCardIndex(lines));
  std::vector<std::string> cards;
  for (const Override& s : o.sets) cards.push_back(s.cardLine());
  lines.insert(lines.begin() + c.endLine, cards.begin(), cards.end());
  c.inserted = static_cast<int>(cards.size());
  c.path = (dir / ("deck" + std::to_string(n) + ".l98")).string();
  std::ofstream out(c.path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\n";
  return static_cast<bool>(out);
}

// The output prefix of a deck: -o, or the deck's path without ".l98".
std::string prefixOf(const Options& o, const std::string& deck) {
  if (!o.output.empty()) return o.output;
  const fs::path p(deck);
  if (p.extension() == ".l98" || p.extension() == ".L98")
    return (p.parent_path() / p.stem()).string();
  return deck;
}

// The fault of the deck read, named by the user's file and lines.
std::string readFault(ErrRecord e, const std::string& deck, const DeckCopy& c, const Options& o) {
  if (e.errLine > 0 && c.inserted > 0) {
    const int first = c.endLine + 1, last = c.endLine + c.inserted;
    if (e.errLine >= first && e.errLine <= last) {
      std::string s = deck + ": --set " + o.sets[static_cast<std::size_t>(e.errLine - first)].given +
                      ": " + (e.errWhat.empty() ? e.ERRMES.trim() : e.errWhat);
      if (!e.errHint.empty()) s += "; did you mean " + e.errHint + "?";
      return s + "\n";
    }
    if (e.errLine > last) e.errLine -= c.inserted;
  }
  if (!c.path.empty() && (e.errFile == c.path || e.errFile.empty())) e.errFile = deck;
  return faultText(e, deck);
}

// Whether two names are the same file: the same path once made absolute
// and normal, or, when both exist, the same device and inode (links).
bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path x = fs::absolute(a, ec).lexically_normal();
  if (!ec && x == fs::absolute(b, ec).lexically_normal() && !ec) return true;
  return fs::equivalent(a, b, ec) && !ec;
}

// The folder of a name, "." for a bare file name.
fs::path folderOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : "."; }

// A file the run of output prefix `prefix` would write (or empty, as the
// file set empties the files it does not want, or use as a temporary or
// its lock) that is the deck `input`: its name, or empty when there is
// none. Split sets (`split`) and figures take names known only as the
// sweep goes, so a deck in the prefix's folder with a name of their form
// is taken as one of them.
std::string outputOn(const fs::path& input, const std::string& prefix, const Options& o,
                     bool split) {
  std::vector<std::string> names = split ? std::vector<std::string>{} : setNames(prefix);
  for (std::string& n : recordNames(prefix, o.csv, o.json, o.fields)) names.push_back(std::move(n));
  if (o.html) names.push_back(pageName(prefix));
  const std::size_t outputs = names.size();
  for (std::size_t i = 0; i < outputs; ++i)
    for (std::string& t : temporaryNames(names[i])) names.push_back(std::move(t));
  names.push_back(lockName(prefix));
  for (const std::string& n : names)
    if (sameFile(n, input)) return n;
  const std::string stem = fs::path(prefix).filename().string();
  std::string name = input.filename().string();
  for (const std::string& t : temporaryNames(""))
    if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0) {
      name.resize(name.size() - t.size());
      break;
    }
  if (((split && splitSetName(stem, name)) || (o.html && o.svg && figureName(stem, name))) &&
      sameFile(folderOf(prefix), folderOf(input)))
    return (fs::path(prefix).parent_path() / input.filename()).string();
  return {};
}

// What the searches said across a run that the files alone would not show:
// points where the search could not answer, modes left out for want of
// slots, and a run that found no mode at all. Told on standard error.
struct SearchWord {
  int points = 0, found = 0;
  int firstUnanswered = 0, unanswered = 0;
  std::string why;
  int firstLeftOut = 0, leftOut = 0;

  void add(const Point& p) {
    ++points;
    if (std::any_of(p.modes.begin(), p.modes.end(), [](const Mode& m) { return m.converged; }))
      ++found;
    if (!p.unanswered.empty() && unanswered++ == 0) {
      firstUnanswered = points;
      why = p.unanswered;
    }
    if (p.leftOut > 0 && leftOut++ == 0) firstLeftOut = p.leftOut;
  }
  // True when the run must end with the status of an incomplete answer.
  bool tell(const std::string& deck, bool quiet) const {
    if (!quiet && leftOut > 0)
      std::cerr << deck << ": warning: " << firstLeftOut
                << " modes found beyond the 10 slots of a deck are left out"
                << (leftOut > 1 ? " (and at " + std::to_string(leftOut - 1) + " more points)" : "")
                << "; the library's solve returns every mode\n";
    if (unanswered > 0) {
      std::cerr << deck << ": point " << firstUnanswered << ": the search could not answer: " << why
                << (unanswered > 1 ? " (and at " + std::to_string(unanswered - 1) + " more points)"
                                   : "")
                << "\n";
      return true;
    }
    if (points > 0 && found == 0) {
      std::cerr << deck << ": no mode found at any point; a cladding whose index lies above the "
                   "guide's makes every mode leaky: KGSS=4 LEAKY=1 on the CASE card finds those\n";
      return true;
    }
    return false;
  }
};

class Run {
 public:
  explicit Run(const Options& o) : o_(o), console_(o.quiet) {}

  int deck(const std::string& deck, int n) {
    const std::string prefix = prefixOf(o_, deck);
    // Never opened before it is known to be a file: a FIFO's open waits.
    if (const std::string why = notReadable(deck, kMaxDeckBytes); !why.empty())
      return fault(deck + ": cannot open the deck: " + why + "\n");
    if (prefix.size() > kPrefixWidth)
      return fault(deck + ": the output prefix " + prefix + " is longer than " +
                   std::to_string(kPrefixWidth) + " characters\n");
    DeckCopy copy;
    if (!o_.sets.empty() || deck.size() > kNameWidth) {
      if (tmp_.path().empty() || !copyDeck(deck, o_, tmp_.path(), n, copy))
        return fault(deck + ": cannot write a copy of the deck to a temporary folder\n");
    }

    // Each deck starts from the program's defaults.
    auto st = std::make_unique<State>();
    st->reset();
    st->KASETS_MOD.exact = o_.exact ? 1 : 0;
    st->FILESM_MOD.TFILE = copy.path.empty() ? deck : copy.path;
    st->FILESM_MOD.IFILE = prefix;

    console_.mark();
    try {
      RDNPT(*st, st->FILESM_MOD.TFILE);
    } catch (const Stopped&) {
      return fault(deck + ": " + console_.since());
    }
    if (st->ERR_MOD.NERR != 0) return fault(readFault(st->ERR_MOD, deck, copy, o_));
    if (!o_.quiet) std::cerr << warningsText(st->ERR_MOD);
    // Every deck of the command line is an input the run must not write.
    for (const std::string& input : o_.decks) {
      const std::string name = outputOn(input, prefix, o_, st->FILEFLAG_MOD.SPLTFL > 0);
      if (!name.empty())
        return fault(deck + ": the output file " + name + " would overwrite the deck " +
                     (input == deck ? "itself" : input) + "; give another prefix with -o\n");
    }
    trustWidths(*st);

    // One run at a time writes the files of a prefix; every file of the
    // deck is staged and named at the end, only when the deck ended
    // without a fault.
    const OutputLock lock(prefix);
    if (!lock.held()) {
      if (lock.why() == "busy")
        return fault(deck + ": another run is writing the files of the output prefix " + prefix +
                     " (it holds " + lock.name() + "); nothing was written\n");
      return fault(deck + ": cannot make the lock file " + lock.name() + ": " + lock.why() + "\n");
    }
    Staging set;
    st->UNITS_MOD.staging = &set;

    // The files take each point as it comes, the page what it reads of it.
    RunInfo info{deck, prefix, {}, o_.exact, st->KASETS_MOD.KGSS, st->KASETS_MOD.MN,
                 st->BDYCON_MOD.KPOL};
    for (const Override& s : o_.sets) info.sets.push_back(s.given);
    RecordFiles files(set, info, o_.csv, o_.json, o_.fields);
    ReportPoints page;
    Recorder rec;
    SweepProgress progress(console_, o_.quiet, sweepPoints(*st));
    SearchWord word;
    rec.sink([&](Point&& p) {
      word.add(p);
      files.add(p);
      if (o_.html) page.add(std::move(p));
      progress.step();
    });
    auto setcase = [](State& s) { return unattended(s); };
    SweepHooks hooks;
    hooks.setcase = setcase;
    hooks.record = &rec;
    hooks.threads = o_.jobs;
    hooks.maxPoints = o_.maxPoints;
    Outcome end = Outcome::Go;
    try {
      console_.mark();
      end = runSweep(*st, hooks);
      console_.endProgress();
    } catch (const Stopped&) {
      closeFiles(*st);
      return fault(deck + ": " + console_.since());
    }
    if (end == Outcome::Stop) {
      closeFiles(*st);
      std::string s = deck + ": evaluation ended:\n";
      for (const std::string& l : st->notes.lines)
        if (!l.empty()) s += l + "\n";
      return fault(s);
    }
    if (!o_.quiet) std::cout << "\n";
    if (st->ERR_MOD.NERR != 0) return fault(readFault(st->ERR_MOD, deck, copy, o_));

    // The JSON states the run's settings as the sweep left them.
    info.kgss = st->KASETS_MOD.KGSS;
    info.mn = st->KASETS_MOD.MN;
    info.kpol = st->BDYCON_MOD.KPOL;
    std::vector<std::string> created;
    std::string failed;
    if (!files.finish(info, created, failed)) return writeFault(set, failed);
    if (o_.html) {
      writeReport(set, {deck, prefix}, page, o_.svg, failed);
      if (!failed.empty()) return writeFault(set, failed);
    }
    if (!set.commit()) return writeFault(set, failed);
    if (!o_.quiet)
      for (const std::string& name : set.names()) con::put(" Created OUTPUT file:   " + name);
    const bool unanswered = word.tell(deck, o_.quiet);
    return rec.unconverged() || unanswered ? kUnconverged : kOk;
  }

 private:
  int fault(const std::string& message) {
    console_.endProgress();
    std::fflush(stdout);
    std::cerr << message;
    return kFault;
  }
  // A file of the run that could not be written: nothing of the run takes
  // its name.
  int writeFault(const Staging& set, const std::string& failed) {
    return fault((set.error().empty() ? failed + ": cannot write the file" : set.error()) +
                 "; no file of the run was written\n");
  }

  const Options& o_;
  Console console_;
  TempDir tmp_;
};

}  // namespace

int runBatch(int argc, const char* const* argv) {
  const Parsed p = parseArgs(argc, argv);
  if (p.status >= 0) {
    std::cout << p.out;
    std::cerr << p.err;
    return p.status;
  }
  const SignalCleanup signals;
  Run run(p.opt);
  int status = kOk;
  int n = 0;
  for (const std::string& deck : p.opt.decks) {
    const int s = run.deck(deck, ++n);
    if (s == kFault || (s == kUnconverged && status == kOk)) status = s;
  }
  return status;
}
