// The batch run's files under faults from outside: a full disk, a run that
// fails or is killed after an earlier good one, two runs on one prefix at
// once, SIGINT and SIGTERM, and split sets whose names clash. The built
// program runs in a sandbox; a long run is started as a child whose
// progress dots are read from a pipe, so that it is stopped mid-sweep
// without waiting on the clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using t98::Sandbox;

// A slab guide: the report, the table, the layer summary and the near and
// far field at every point of a wavelength sweep of `points` points.
std::string slabSweep(int points, const std::string& extra = "") {
  const double step = 0.0001;
  return "CASE   MN=1 QZMR=12.0 FFPLT=1\nMODCON KPOL=1\nSTRUCT WVL=0.85\n"
         "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 NFOUT=1 FFOUT=1\nGAMOUT LAYGAM=2\n" + extra +
         "LOOPZ1 ILZ='WVL' ZINC=" + std::to_string(step) +
         " FINV=" + std::to_string(0.85 + step * (points - 1) + step / 2) +
         "\nLAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.2\nLAYER  NREAL=3.4 TL=0.0\nEND\n";
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(dir))
    m[e.path().filename().string()] = fs::is_regular_file(e.path()) ? t98::slurp(e.path()) : "";
  return m;
}

// The names whose bytes differ between two snapshots, or that one lacks.
std::vector<std::string> changed(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
  std::vector<std::string> v;
  for (const auto& [name, text] : a)
    if (!b.count(name) || b.at(name) != text) v.push_back(name);
  for (const auto& [name, text] : b)
    if (!a.count(name)) v.push_back(name);
  return v;
}
const std::vector<std::string> kNone;

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// What kill -9 may leave: temporaries, and the lock file (no longer
// locked: the next run takes it).
bool leftover(const std::string& name) {
  return name.ends_with(".part") || name.ends_with(".part2") || name.ends_with(".lock");
}

// The built program running in the sandbox's folder with its temporary
// folder `tmp`, its standard output read from a pipe.
class Child {
 public:
  Child(const Sandbox& sb, const std::vector<std::string>& args, const fs::path& tmp) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      const int err = open((sb.root / "child.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, STDIN_FILENO);
      close(fds[0]);
      if (chdir(sb.dir.c_str()) != 0) _exit(120);
      setenv("TMPDIR", tmp.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(L98_BIN)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(L98_BIN, argv.data());
      _exit(121);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && status_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads standard output until it has shown `dots` progress dots (true),
  // or ended (false).
  bool progress(int dots) {
    char buf[4096];
    while (t98::count(text_, ".") < dots + t98::count(text_, "OUTPUT file")) {
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      text_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  void signal(int sig) const { kill(pid_, sig); }
  // The exit status, 128 + the signal that ended it.
  int wait() {
    int rc = 0;
    waitpid(pid_, &rc, 0);
    status_ = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    return status_;
  }

 private:
  static constexpr int kRunning = -1;
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = kRunning;
  std::string text_;
};

// A good run writes the whole set; a run on the same prefix that fails
// (at its first point, or after some) leaves that set byte for byte, and
// nothing of its own.
TEST(BatchFiles, FailedRunLeavesTheEarlierSetWhole) {
  Sandbox sb;
  sb.write("d.l98", slabSweep(3));
  const auto good = sb.runArgs({"-q", "--svg", "--format", "csv,json,fields", "d.l98"});
  ASSERT_EQ(good.status, 0) << good.err;
  const auto before = snapshot(sb.dir);
  for (const char* ext : {".ot", ".db", ".ly", ".nf", ".ff", ".modes.csv", ".json", ".fields.csv",
                          ".html", ".neff.svg"})
    ASSERT_FALSE(before.at(std::string("d") + ext).empty()) << ext;

  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  };
  // The third point's 61 wells need more than 100 layers.
  sb.write("w.l98",
           "CASE   MN=1 QZMR=12.0\nSTRUCT WVL=0.85 GRW=0.1 NSLC1=4 NSLC2=4 NUMQW=1 QW=0.008 "
           "BW=0.01\nSTRUCT MATSYS1=0 XPERC1=0.6 YPERC1=0 MATSYS2=0 XPERC2=0.2 YPERC2=0\n"
           "OUTPUT MODOUT=1 DBOUT=1\nLOOPZ1 ILZ='NUMQW' ZINC=30 FINV=61\nLAYER SYM=1\nEND\n");
  const auto earlier = snapshot(sb.dir);
  const Case cases[] = {
      {"no wavelength", {"--set", "STRUCT.WVL=0", "d.l98"}, "d.l98: evaluation ended"},
      {"fault at a later point", {"-o", "d", "w.l98"}, "LAYER SYM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"-q", "--svg", "--format", "csv,json,fields"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = sb.runArgs(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(changed(snapshot(sb.dir), earlier), kNone);
  }
}

// A file that cannot be written (a name linked to /dev/full) ends the run
// with status 1 and a message naming it; no other file of the run takes
// its name.
TEST(BatchFiles, FullDiskIsAFaultNamingTheFile) {
  for (const char* full : {"d.ot", "d.db", "d.nf", "d.json", "d.modes.csv", "d.html"}) {
    SCOPED_TRACE(full);
    Sandbox sb;
    sb.write("d.l98", slabSweep(3));
    ASSERT_EQ(sb.runArgs({"-q", "--format", "csv,json", "d.l98"}).status, 0);
    fs::remove(sb.dir / full);
    fs::create_symlink("/dev/full", sb.dir / full);
    const auto before = snapshot(sb.dir);
    const auto r = sb.runArgs({"--format", "csv,json", "d.l98"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string(full) + ": cannot write the file: No space left on device"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Created OUTPUT file:   "), std::string::npos) << r.out;
    EXPECT_EQ(changed(snapshot(sb.dir), before), kNone);
    EXPECT_TRUE(fs::is_symlink(sb.dir / full));
  }
}

// A run killed mid-sweep leaves the earlier set byte for byte: SIGINT and
// SIGTERM end it with 130 and 143 and remove its temporaries and its
// private folder; kill -9 can leave only temporaries.
TEST(BatchFiles, KilledRunLeavesTheEarlierSetWhole) {
  struct Case {
    int sig;
    int status;
    bool cleans;
  };
  for (const Case& c : {Case{SIGINT, 130, true}, Case{SIGTERM, 143, true}, Case{SIGKILL, 137, false}}) {
    SCOPED_TRACE(strsignal(c.sig));
    Sandbox sb;
    const fs::path tmp = sb.root / "tmp";
    fs::create_directory(tmp);
    sb.write("d.l98", slabSweep(3));
    ASSERT_EQ(sb.runArgs({"-q", "d.l98"}).status, 0);
    const auto before = snapshot(sb.dir);
    sb.write("d.l98", slabSweep(100000));  // far longer than the test
    const auto deck = t98::slurp(sb.dir / "d.l98");
    Child run(sb, {"--set", "CASE.MN=1", "d.l98"}, tmp);
    ASSERT_TRUE(run.progress(20));
    ASSERT_FALSE(fs::is_empty(tmp));  // the deck's copy with the --set card
    run.signal(c.sig);
    EXPECT_EQ(run.wait(), c.status);
    auto after = snapshot(sb.dir);
    after["d.l98"] = before.at("d.l98");
    if (c.cleans) {
      EXPECT_EQ(changed(after, before), kNone);
      EXPECT_TRUE(fs::is_empty(tmp));
      EXPECT_NE(t98::slurp(sb.root / "child.err").find("the files this run was writing were removed"),
                std::string::npos);
    } else {
      bool left = false;
      for (auto it = after.begin(); it != after.end();)
        if (leftover(it->first)) {
          it = after.erase(it);
          left = true;
        } else {
          ++it;
        }
      EXPECT_TRUE(left);  // the run was writing when it was killed
      EXPECT_EQ(changed(after, before), kNone);
    }
    EXPECT_EQ(t98::slurp(sb.dir / "d.l98"), deck);
  }
}

// A second run on a prefix that a run is writing refuses at once and
// touches nothing; so does one on another deck with that prefix (-o). A
// run on another prefix goes on.
TEST(BatchFiles, SecondRunOnAPrefixRefuses) {
  Sandbox sb;
  const fs::path tmp = sb.root / "tmp";
  fs::create_directory(tmp);
  sb.write("d.l98", slabSweep(100000));
  sb.write("e.l98", slabSweep(2));
  Child first(sb, {"d.l98"}, tmp);
  ASSERT_TRUE(first.progress(5));
  const auto busy = snapshot(sb.dir);
  for (const auto& args : {std::vector<std::string>{"d.l98"}, {"-o", "d", "e.l98"}}) {
    SCOPED_TRACE(args.back());
    const auto r = sb.runArgs(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(args.back() + ": another run is writing the files of the output prefix d"),
              std::string::npos)
        << r.err;
    std::vector<std::string> now = names(sb.dir), then;
    for (const auto& [name, text] : busy) then.push_back(name);
    EXPECT_EQ(now, then);
    EXPECT_FALSE(fs::exists(sb.dir / "d.ot"));
  }
  const auto other = sb.runArgs({"-q", "e.l98"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_TRUE(fs::exists(sb.dir / "e.ot"));

  first.signal(SIGTERM);
  EXPECT_EQ(first.wait(), 143);
  EXPECT_FALSE(fs::exists(sb.dir / "d.lock"));
  // The prefix is free again.
  sb.write("d.l98", slabSweep(2));
  EXPECT_EQ(sb.runArgs({"-q", "d.l98"}).status, 0);
  EXPECT_TRUE(fs::exists(sb.dir / "d.ot"));
  EXPECT_FALSE(fs::exists(sb.dir / "d.lock"));
}

// Split sets of one file set per point whose rounded suffixes coincide
// (wavelengths 0.8500 and 0.85004 both name _W8500) are a fault naming the
// file; sets that differ are written as before.
TEST(BatchFiles, SplitNamesThatClashAreAFault) {
  struct Case {
    const char* step;
    const char* clash;  // null: no clash
  };
  for (const Case& c : {Case{"0.00004", "d.ot_W8500"}, Case{"0.0001", nullptr}}) {
    SCOPED_TRACE(c.step);
    Sandbox sb;
    sb.write("d.l98", "CASE   MN=1 QZMR=12.0\nMODCON KPOL=1\nSTRUCT WVL=0.85\n"
                      "OUTPUT MODOUT=1 DBOUT=1 SPLTFL=2\n"
                      "LOOPZ1 ILZ='WVL' ZINC=" + std::string(c.step) + " FINV=0.85025\n"
                      "LAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.2\nLAYER  NREAL=3.4 TL=0.0\n"
                      "END\n");
    const auto before = names(sb.dir);
    const auto r = sb.runArgs({"-q", "d.l98"});
    if (!c.clash) {
      EXPECT_EQ(r.status, 0) << r.err;
      for (const char* n : {"d.ot_W8500", "d.ot_W8501", "d.ot_W8502", "d.db_W8502"})
        EXPECT_TRUE(fs::exists(sb.dir / n)) << n;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The split file name " + std::string(c.clash) +
                         " is that of an earlier point"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(names(sb.dir), before);
  }
}

}  // namespace
