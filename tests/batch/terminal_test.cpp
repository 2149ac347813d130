// The batch run as a user at a terminal meets it: the progress line on
// standard error of a pseudo-terminal (alone, and sharing the terminal with
// the console's dots), its text, and a run that never waits on standard
// input even when that input stays open.
#include "batch/progress.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::Sandbox;

// A child of the test running the built program in the sandbox's folder.
struct Child {
  pid_t pid = -1;
  int status = -1;  // exit status, -1 until it exited
};

std::vector<std::string> command(const std::vector<std::string>& args) {
  std::vector<std::string> v{L98_BIN};
  v.insert(v.end(), args.begin(), args.end());
  return v;
}

// Execs the program (after a fork: only calls that are safe there).
[[noreturn]] void exec(const Sandbox& sb, const std::vector<std::string>& argv) {
  std::vector<char*> a;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  if (chdir(sb.dir.c_str()) != 0) _exit(126);
  execv(a[0], a.data());
  _exit(127);
}

// Reads fd until it ends or `seconds` pass, then waits for the child
// (killed when it has not ended by then).
std::string drain(int fd, Child& c, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the terminal's other side is closed
    text.append(buf, static_cast<std::size_t>(n));
  }
  int st = 0;
  while (waitpid(c.pid, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &st, 0);
      return text;
    }
    usleep(10000);
  }
  if (WIFEXITED(st)) c.status = WEXITSTATUS(st);
  return text;
}

// The program with standard error (and standard input) on a terminal 80
// columns wide; standard output on it too when `shared`, else in the
// sandbox's file "stdout". What the terminal received, and the status.
struct OnTerminal {
  std::string screen;  // the bytes the terminal received
  int status = -1;
};
OnTerminal onTerminal(const Sandbox& sb, const std::vector<std::string>& args, bool shared) {
  const std::vector<std::string> argv = command(args);
  const std::string out = (sb.dir / "stdout").string();
  winsize size{24, 80, 0, 0};
  int master = -1;
  Child c;
  c.pid = forkpty(&master, nullptr, nullptr, &size);
  if (c.pid < 0) return {};
  if (c.pid == 0) {
    if (!shared) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(125);
      close(fd);
    }
    exec(sb, argv);
  }
  OnTerminal r;
  r.screen = drain(master, c, 120);
  close(master);
  r.status = c.status;
  return r;
}

// Text as a terminal receives it through its line discipline: each line
// end after a carriage return.
std::string crlf(const std::string& text) {
  std::string s;
  for (char ch : text) s += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return s;
}

// The screen an 80-column terminal shows after `bytes`: carriage return,
// line feed (the terminal's own CR LF for a line end), printable text that
// overwrites what is there and wraps at the right margin.
std::vector<std::string> render(const std::string& bytes, std::vector<std::string>* seen = nullptr) {
  constexpr std::size_t kWidth = 80;
  std::vector<std::string> rows(1);
  std::size_t row = 0, col = 0;
  for (char ch : bytes) {
    if (ch == '\r') {
      col = 0;
    } else if (ch == '\n') {
      if (++row == rows.size()) rows.emplace_back();
    } else if (ch == '\a') {
    } else {
      if (col == kWidth) {  // the wrap a printable character past the margin makes
        col = 0;
        if (++row == rows.size()) rows.emplace_back();
      }
      std::string& r = rows[row];
      if (r.size() <= col) r.resize(col + 1, ' ');
      r[col++] = ch;
      if (seen && ch == 's') seen->push_back(r);  // "points" and "left" end in s and t
    }
  }
  for (std::string& r : rows) r.erase(r.find_last_not_of(' ') + 1);
  return rows;
}

const std::string kSweep =
    "CASE   MN=1 QZMR=12.0\nMODCON KPOL=1\nSTRUCT WVL=0.85\n"
    "LAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.2\nLAYER  NREAL=3.4 TL=0.0\n"
    "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.94\nEND\n";  // 10 points

TEST(Terminal, ProgressLineCountsThePointsOnStandardError) {
  Sandbox sb;
  sb.write("d.l98", kSweep);
  const OnTerminal r = onTerminal(sb, {"--no-html", "d.l98"}, false);
  ASSERT_EQ(r.status, 0) << r.screen;
  // Each drawing starts at the line's beginning; the last one counts every
  // point, with a rate and the time left.
  const std::regex last(R"(\r 10/10 points, [0-9.]+ (points/s|s/point), 0:00 left)");
  EXPECT_TRUE(std::regex_search(r.screen, last)) << r.screen;
  EXPECT_NE(r.screen.find("\r  0/10 points"), std::string::npos) << r.screen;
  // It is taken away at the end: nothing is left on the screen but the
  // deck's warnings (none here).
  for (const std::string& row : render(r.screen)) EXPECT_EQ(row, "") << r.screen;
  // The console's dots stay on standard output, as without a terminal.
  Sandbox plain;
  plain.write("d.l98", kSweep);
  const auto piped = plain.runArgs({"--no-html", "d.l98"});
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(sb.read("stdout"), piped.out);
  EXPECT_NE(piped.out.find(".........."), std::string::npos);
  // Without a terminal on standard error there is no line.
  EXPECT_EQ(piped.err.find("points"), std::string::npos) << piped.err;
}

TEST(Terminal, QuietShowsNoProgress) {
  Sandbox sb;
  sb.write("d.l98", kSweep);
  const OnTerminal r = onTerminal(sb, {"-q", "--no-html", "d.l98"}, true);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.screen, "");
}

// Standard output on the same terminal: the line follows the dots of the
// screen line, and the screen at the end is what the console wrote.
TEST(Terminal, ProgressLineBesideTheDotsOnASharedTerminal) {
  Sandbox sb;
  sb.write("d.l98", kSweep);
  const OnTerminal r = onTerminal(sb, {"--no-html", "d.l98"}, true);
  ASSERT_EQ(r.status, 0) << r.screen;
  std::vector<std::string> seen;
  const std::vector<std::string> screen = render(r.screen, &seen);
  Sandbox plain;
  plain.write("d.l98", kSweep);
  const auto piped = plain.runArgs({"--no-html", "d.l98"});
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(screen, render(crlf(piped.out))) << r.screen;
  // Some screen line showed the dots so far and the count after them.
  const std::regex beside(R"(^\.{1,10}  +\d+/10 points)");
  bool found = false;
  for (const std::string& row : seen) found = found || std::regex_search(row, beside);
  EXPECT_TRUE(found) << r.screen;
  const std::regex last(R"(^\.{10}   10/10 points, )");
  found = false;
  for (const std::string& row : seen) found = found || std::regex_search(row, last);
  EXPECT_TRUE(found) << r.screen;
}

// A fault that the shell would confirm with Enter ends the run at once,
// though standard input is a pipe nobody writes to or closes.
TEST(Terminal, FaultNeverWaitsOnAnOpenInput) {
  Sandbox sb;
  sb.write("d.l98", kSweep);
  int in[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(err), 0);
  const std::vector<std::string> argv = command({"-o", "gone/x", "d.l98"});
  Child c;
  const auto start = std::chrono::steady_clock::now();
  c.pid = fork();
  ASSERT_GE(c.pid, 0);
  if (c.pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(in[1]);
    close(err[0]);
    exec(sb, argv);
  }
  close(in[0]);
  close(err[1]);
  const std::string said = drain(err[0], c, 30);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(in[1]);
  close(err[0]);
  EXPECT_EQ(c.status, 1) << said;
  EXPECT_LT(seconds, 10.0);
  EXPECT_NE(said.find("cannot make the lock file gone/x.lock"), std::string::npos) << said;
  EXPECT_EQ(said.find("Press Enter"), std::string::npos) << said;
}

// The line's text: the count in the total's digits, the rate (seconds per
// point when slower than one a second) and the time left.
TEST(Terminal, ProgressText) {
  const struct {
    long long done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 10, 0.0, "  0/10 points"},
      {5, 10, 2.0, "  5/10 points, 2.5 points/s, 0:02 left"},
      {3, 1000, 12.0, "    3/1000 points, 4.0 s/point, 1:06:28 left"},
      {40, 100, 4.0, "  40/100 points, 10.0 points/s, 0:06 left"},
      {100, 100, 9.0, " 100/100 points, 11.1 points/s, 0:00 left"},
  };
  for (const auto& c : cases) EXPECT_EQ(Progress::text(c.done, c.total, c.seconds), c.text);
}

}  // namespace
