// The shell's side of an evaluation: the sweep (output/sweep.h) with the
// console dialogue of the case set-up, and the end of the program where a
// procedure says Stop.
#include "shell/eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/fmt.h"
#include "common/index.h"
#include "fields/fields.h"
#include "fields/state.h"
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


// A width the deck's own sampling leaves unsettled: the first mode, at the
// first point, whose FWHPN or FWHPF moves by more than kSettle when its
// sampling is refined until the widths settle (FWHPTOL = kSettle), with
// both values. The deck's files keep the deck's sampling; the console
// says what it missed and how to settle it.
constexpr double kSettle = 0.005;

struct Unsettled {
  int point = 0, M = 0, order = 0;
  bool far = false;  // FWHPF, else FWHPN
  double deck = 0.0, refined = 0.0;
};

// The widths of mode M of the point in st at the sampling refined to
// kSettle, against those the deck's sampling gave; nothing when they agree
// or the deck refines its sampling itself.
std::optional<Unsettled> unsettled(const State& st, int M, int point) {
  const double N = st.FIELD_MOD.FWHPN, F = st.FIELD_MOD.FWHPF;
  if (st.KASETS_MOD.FWHPTOL > 0.0 || (N == 0.0 && F == 0.0)) return std::nullopt;
  FieldSettings s = fieldSettings(st);
  s.FWHPTOL = kSettle;
  ModeList one;
  one.NM = 1;
  one.QZM = {Complex{}, st.MODSET_MOD.QZM[at(M)]};
  one.KM = {0, st.MODSET_MOD.KM[at(M)]};
  const FieldsResult r = FIELDS(st.STRUCT_MOD, st.BDYCON_MOD, one, s);
  if (r.modes.size() < 2 || !r.modes[1].measured) return std::nullopt;
  const ModeFields& f = r.modes[1];
  Unsettled u{point, M, M + st.KASETS_MOD.MO, false, N, f.FWHPN};
  if (F != 0.0 && widthChange(F, f.FWHPF) > widthChange(N, f.FWHPN))
    u = {point, M, u.order, true, F, f.FWHPF};
  if (widthChange(u.deck, u.refined) <= kSettle) return std::nullopt;
  return u;
}

// The console's word on it, after the evaluation.
void sayUnsettled(const Unsettled& u) {
  con::put("");
  const char* unit = u.far ? " DEG" : " UM";
  con::put(ed::Line()
               .A(u.far ? " *** NOTE ... FWHPF" : " *** NOTE ... FWHPN")
               .A(" OF MODE")
               .I(u.M, 3)
               .A(" (ORDER")
               .I(u.order, 3)
               .A(") AT POINT")
               .I(u.point, 6)
               .A(" HAS NOT SETTLED:")
               .str());
  con::put(ed::Line()
               .F(u.deck, 14, 4)
               .A(unit)
               .A(" AT THE DECK'S SAMPLING,")
               .F(u.refined, 10, 4)
               .A(unit)
               .A(" WHEN REFINED.")
               .str());
  con::put(" GIVE FWHPTOL=0.005 ON THE CASE CARD TO SETTLE THE WIDTHS.");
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
  // The modes of the first point are checked (a refinement costs many
  // samplings: at every point it would slow a sweep many times over); one
  // note names the first whose widths have not settled.
  int point = 1;
  std::optional<Unsettled> first;
  auto watch = [&point, &first](const State& s, int M) {
    if (!first && point == 1) first = unsettled(s, M, point);
  };
  auto next = [&point](const State&) { ++point; };
  SweepHooks hooks;
  hooks.setcase = setcase;
  hooks.record = rec;
  hooks.mode = watch;
  hooks.point = next;
  if (runSweep(st, hooks) == Outcome::Stop) settle(st, Outcome::Stop);
  if (first) sayUnsettled(*first);
}
