// The progress line of a batch run (see progress.h).
#include "batch/progress.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "common/fmt.h"

namespace {

// The line is drawn again at most this often: a fast sweep would spend its
// time writing to the terminal.
constexpr auto kRedraw = std::chrono::milliseconds(200);
// Blanks between the dots and the line on a shared terminal.
constexpr std::string_view kGap = "  ";

int digits(long long v) {
  int n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

}  // namespace

Progress::Progress(std::FILE* err, bool shown, long long total, int width, bool shared)
    : err_(err),
      shown_(shown && total > 0),
      total_(total),
      width_(width),
      shared_(shared),
      start_(Clock::now()) {
  line_ = text(0, total_, 0.0);
  if (shown_) draw(line_);
}

bool Progress::wanted(bool quiet) { return !quiet && isatty(STDERR_FILENO) == 1; }

int Progress::terminalWidth() {
  winsize w{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
  return 80;
}

bool Progress::outputShared() {
  struct stat out = {};
  struct stat err = {};
  return isatty(STDOUT_FILENO) == 1 && fstat(STDOUT_FILENO, &out) == 0 &&
         fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

std::string Progress::text(long long done, long long total, double seconds) {
  const int w = digits(total);
  ed::Line l;
  l.A(" ").I(done, w).A("/").I(total, w).A(" points");
  if (done > 0 && seconds > 0.0) {
    const double rate = static_cast<double>(done) / seconds;
    // A slow sweep counts seconds per point: 0.0 points/s would say nothing.
    if (rate >= 1.0)
      l.A(", ").F(rate, digits(std::llround(rate)) + 2, 1).A(" points/s");
    else
      l.A(", ").F(1.0 / rate, digits(std::llround(1.0 / rate)) + 2, 1).A(" s/point");
    const auto left = std::llround(static_cast<double>(total - done) / rate);
    l.A(", ");
    if (left >= 3600)
      l.I(left / 3600, digits(left / 3600)).A(":").I(left / 60 % 60, 2, 2);
    else
      l.I(left / 60, digits(left / 60));
    l.A(":").I(left % 60, 2, 2).A(" left");
  }
  return l.str();
}

void Progress::step(Clock::time_point now) {
  ++done_;
  if (!shown_) return;
  const bool due = done_ == total_ || now - drawn_ >= kRedraw;
  if (due) {
    drawn_ = now;
    line_ = text(done_, total_, std::chrono::duration<double>(now - start_).count());
  }
  // On a shared terminal the point's dot has just covered the line's first
  // column: it is drawn again after the dots at every point.
  if (due || shared_) draw(line_);
}

void Progress::draw(const std::string& line) {
  const std::size_t from = shared_ ? tail_.size() + kGap.size() : 0;
  const std::size_t to = from + line.size();
  // Nothing where the line would not fit the screen's width.
  if (shared_ && to >= static_cast<std::size_t>(width_)) {
    erase();
    return;
  }
  std::string s = "\r";
  if (shared_) s += tail_ + std::string(kGap);
  s += line;
  if (end_ > to) s += std::string(end_ - to, ' ');
  // The cursor goes back to the end of the dots, where the console goes on.
  if (shared_) s += "\r" + tail_;
  end_ = to;
  std::fputs(s.c_str(), err_);
  std::fflush(err_);
}

void Progress::erase() {
  const std::size_t from = shared_ ? tail_.size() : 0;
  if (end_ > from) {
    const std::string tail = shared_ ? tail_ : std::string();
    std::fputs(("\r" + tail + std::string(end_ - from, ' ') + "\r" + tail).c_str(), err_);
    std::fflush(err_);
  }
  end_ = 0;
}

void Progress::hide(std::string_view text) {
  if (!shown_ || !shared_) return;
  // A new screen line leaves the line behind on the old one: it goes
  // first. Dots only cover it, and the next point draws it again.
  if (text.find_first_of("\r\n") != std::string_view::npos) erase();
  // The screen line the console leaves: what follows its last line end,
  // less the rows the terminal wrapped (the line on them covered).
  for (char ch : text) {
    if (ch == '\n' || ch == '\r')
      tail_.clear();
    else if (ch != '\a')
      tail_ += ch;
    if (tail_.size() > static_cast<std::size_t>(width_)) {
      tail_.erase(0, static_cast<std::size_t>(width_));
      end_ = 0;
    }
  }
}

void Progress::finish() {
  if (!shown_) return;
  erase();
  shown_ = false;
}
