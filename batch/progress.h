// The progress line of a batch run on a terminal: one line on standard
// error, rewritten in place with "\r", giving the points done of the
// sweep's total, the rate and the time left. Written by the batch run (a
// point done: step; console text coming: hide; the sweep over: finish).
// The console's dots stay on standard output where they always were: when
// standard output is the same terminal, the line is drawn after the dots of
// the current screen line and taken away before the console writes more.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // A line for `total` points on `err` (standard error), drawn only when
  // `shown`. `width` is the terminal's; `shared`: the console writes to
  // the same terminal.
  Progress(std::FILE* err, bool shown, long long total, int width, bool shared);
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Whether a run shows the line: standard error is a terminal and the run
  // is not quiet (-q). The terminal's width, and whether standard output
  // is that terminal too.
  static bool wanted(bool quiet);
  static int terminalWidth();
  static bool outputShared();

  // One more point done at `now`; the line's figures are new at most every
  // kRedraw, and at the last point.
  void step(Clock::time_point now = Clock::now());
  // The console is about to write `text` to the shared terminal: the line
  // is taken away before a new screen line, and the text's last screen
  // line (the dots so far) kept for the next drawing.
  void hide(std::string_view text);
  // Takes the line away for good.
  void finish();

  // The text of the line after `done` of `total` points in `seconds`:
  // " 12/100 points, 3.4 points/s, 0:25 left" (seconds per point when
  // slower than one a second).
  static std::string text(long long done, long long total, double seconds);

 private:
  void draw(const std::string& line);
  void erase();

  std::FILE* err_;
  bool shown_;
  long long total_, done_ = 0;
  int width_;
  bool shared_;
  Clock::time_point start_, drawn_{};
  std::string line_;     // the text drawn last
  std::string tail_;     // the console's current screen line (shared terminal)
  std::size_t end_ = 0;  // the column after the line drawn, 0 when none is
};
