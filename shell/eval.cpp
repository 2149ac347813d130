// The shell's side of an evaluation: the sweep (output/sweep.h) with the
// console dialogue of the case set-up, and the end of the program where a
// procedure says Stop.
#include "shell/eval.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/console.h"
#include "output/sweep.h"
#include "solver/putsin.h"

namespace {

// A real number typed on the console: the first item of the line (items
// end at a blank or comma), written as [sign] digits [. digits] [exponent
// E or D, sign, digits] with at least one mantissa digit, and finite.
bool readReal(std::string_view line, double& v) {
  const std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  std::size_t e = line.find_first_of(" \t,", b);
  if (e == std::string_view::npos) e = line.size();
  std::string t(line.substr(b, e - b));
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t s = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - s;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t n = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    n += digits();
  }
  if (n == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    t[i++] = 'E';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != t.size()) return false;
  const double x = std::strtod(t.c_str(), nullptr);
  if (!std::isfinite(x)) return false;
  v = x;
  return true;
}


// The console side of a procedure below the shell: the lines it left are
// shown, and the program ends where it said Stop.
void settle(State& st, Outcome o) {
  con::show(st.notes);
  if (o == Outcome::Stop) con::stop(0);
}

}  // namespace

void setCase(State& st) {
  Outcome o = PUTSIN(st);
  while (o == Outcome::Ask) {
    con::show(st.notes);
    double v = 0.0;
    while (!readReal(con::get(), v)) con::put(" ENTER NEW VALUE FOR DTHETA ...");
    st.FOURTR_MOD.DTHETA = v;
    o = ffLimit(st);
  }
  settle(st, o);
}

void evaluateDeck(State& st, Recorder* rec) {
  auto setcase = [](State& s) {
    setCase(s);
    return Outcome::Go;
  };
  SweepHooks hooks;
  hooks.setcase = setcase;
  hooks.record = rec;
  if (runSweep(st, hooks) == Outcome::Stop) settle(st, Outcome::Stop);
}
