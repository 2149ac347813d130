// The classic edit descriptors (see fmt.h). Every number goes through
// snprintf, which rounds the exact binary value to nearest, so the digits,
// the choice between the fixed and the exponent form of Gw.d, and the
// exponent itself all come from one correctly rounded decimal string.
#include "fmt.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console.h"

namespace ed {

namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

// The text right-aligned in w columns, or asterisks when it is longer.
std::string right(const std::string& s, int w) {
  if (w < 0 || s.size() > static_cast<std::size_t>(w)) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// NaN and the infinities, right-aligned: "Infinity" where it fits, else
// "Inf"; a negative infinity carries its sign.
std::string nonFinite(double v, int w) {
  if (std::isnan(v)) return right("NaN", w);
  if (v < 0) return right(w >= 9 ? "-Infinity" : "-Inf", w);
  return right(w >= 8 ? "Infinity" : "Inf", w);
}

// |v| with d digits after the point; the point is always written.
std::string fixedDigits(double a, int d) {
  int n = std::snprintf(nullptr, 0, "%#.*f", d, a);
  std::string s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, "%#.*f", d, a);
  return s;
}

// |v| != 0 rounded to p+1 significant digits: the digits without the point
// and the decimal exponent of the first one (x = D.DDD * 10**e).
void sciDigits(double a, int p, std::string& digits, int& e) {
  int n = std::snprintf(nullptr, 0, "%.*e", p, a);
  std::string s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, "%.*e", p, a);
  std::size_t ePos = s.find('e');
  digits.clear();
  for (std::size_t i = 0; i < ePos; ++i)
    if (s[i] != '.') digits.push_back(s[i]);
  e = std::atoi(s.c_str() + ePos + 1);
}

// The exponent part: E+dd up to 99, then +ddd (the letter gives way to the
// third digit); always E+ddd when three digits are asked for. False when
// even three digits are too few.
bool exponent(int e, bool threeDigits, std::string& out) {
  int m = e < 0 ? -e : e;
  char sign = e < 0 ? '-' : '+';
  if (m > 999) return false;
  char buf[8];
  if (threeDigits)
    std::snprintf(buf, sizeof buf, "E%c%03d", sign, m);
  else if (m <= 99)
    std::snprintf(buf, sizeof buf, "E%c%02d", sign, m);
  else
    std::snprintf(buf, sizeof buf, "%c%03d", sign, m);
  out = buf;
  return true;
}

// Gw.d outside the exponent range: F(w-n).(d') followed by n blanks, or w
// asterisks when the fixed part does not fit.
std::string fixedAndBlanks(double v, int w, int d, int n) {
  if (w - n < 1) return stars(w);
  std::string f = F(v, w - n, d);
  if (f.find('*') != std::string::npos) return stars(w);
  return f + std::string(static_cast<std::size_t>(n), ' ');
}

// The k with 10**(k-1) <= N < 10**k, N being |v| != 0 rounded to d
// significant digits. Gw.d takes the fixed form for 0 <= k <= d: deciding
// on the rounded digits gives the rounding-aware bounds
// 0.1 - 0.5*10**(-d-1) <= |v| < 10**d - 0.5 exactly, for the binary value.
int decade(double a, int d) {
  std::string digits;
  int e = 0;
  sciDigits(a, d - 1, digits, e);
  return e + 1;
}

}  // namespace

std::string I(long long v, int w, int m) {
  if (m > w) return stars(w);
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                 : static_cast<unsigned long long>(v);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, mag);
  std::string digits(buf, r.ptr);
  if (m == 0 && v == 0) digits.clear();  // Iw.0 writes zero as blanks
  if (m > 0 && digits.size() < static_cast<std::size_t>(m))
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  return right((v < 0 ? "-" : "") + digits, w);
}

std::string F(double v, int w, int d) {
  if (!std::isfinite(v)) return nonFinite(v, w);
  if (w < 1 || d < 0) return stars(w);
  std::string s = fixedDigits(std::fabs(v), d);
  // A negative value keeps its sign even when it rounds to zero.
  std::string sign = std::signbit(v) ? "-" : "";
  // The zero before the point is optional when decimals follow it.
  bool optionalZero = d > 0 && s[0] == '0';
  std::size_t width = static_cast<std::size_t>(w);
  if (sign.size() + s.size() > width && optionalZero) s.erase(0, 1);
  return right(sign + s, w);
}

std::string E(double v, int w, int d) {
  if (!std::isfinite(v)) return nonFinite(v, w);
  if (w < 1 || d < 1) return stars(w);
  double a = std::fabs(v);
  std::string digits(static_cast<std::size_t>(d), '0');
  int e = 0;
  if (a != 0) {
    sciDigits(a, d - 1, digits, e);
    ++e;  // 0.DDD * 10**(e+1)
  }
  std::string ex;
  if (!exponent(e, false, ex)) return stars(w);
  std::string s = (std::signbit(v) ? "-" : "") + ("." + digits + ex);
  if (s.size() > static_cast<std::size_t>(w)) return stars(w);
  if (s.size() < static_cast<std::size_t>(w)) s.insert(std::signbit(v) ? 1 : 0, "0");
  return right(s, w);
}

std::string ES(double v, int w, int d) {
  if (!std::isfinite(v)) return nonFinite(v, w);
  if (w < 1 || d < 0) return stars(w);
  std::string digits;
  int e = 0;
  sciDigits(std::fabs(v), d, digits, e);  // zero gives 0.000 and e = 0
  std::string ex;
  if (!exponent(e, false, ex)) return stars(w);
  std::string s = (std::signbit(v) ? "-" : "") + digits.substr(0, 1) + "." +
                  digits.substr(1) + ex;
  return right(s, w);
}

std::string G(double v, int w, int d) {
  if (!std::isfinite(v)) return nonFinite(v, w);
  if (w < 1 || d < 1) return stars(w);
  double a = std::fabs(v);
  if (a == 0) return fixedAndBlanks(v, w, d - 1, 4);
  int k = decade(a, d);
  if (k >= 0 && k <= d) return fixedAndBlanks(v, w, d - k, 4);
  return E(v, w, d);
}

std::string A(std::string_view s, int w) {
  if (w < 0) return {};
  std::size_t n = static_cast<std::size_t>(w);
  if (s.size() >= n) return std::string(s.substr(0, n));
  return std::string(n - s.size(), ' ') + std::string(s);
}

namespace {

// Writes a field at the current column: a gap left by X or T is filled
// with blanks, text already under the field is overwritten.
void emit(Line& l, const std::string& s) {
  if (l.pos + s.size() > l.cur.size()) l.cur.resize(l.pos + s.size(), ' ');
  l.cur.replace(l.pos, s.size(), s);
  l.pos += s.size();
}

}  // namespace

Line& Line::I(long long v, int w, int m) {
  emit(*this, ed::I(v, w, m));
  return *this;
}
Line& Line::F(double v, int w, int d) {
  emit(*this, ed::F(v, w, d));
  return *this;
}
Line& Line::E(double v, int w, int d) {
  emit(*this, ed::E(v, w, d));
  return *this;
}
Line& Line::ES(double v, int w, int d) {
  emit(*this, ed::ES(v, w, d));
  return *this;
}
Line& Line::G(double v, int w, int d) {
  emit(*this, ed::G(v, w, d));
  return *this;
}
Line& Line::A(std::string_view s) {
  emit(*this, std::string(s));
  return *this;
}
Line& Line::A(std::string_view s, int w) {
  emit(*this, ed::A(s, w));
  return *this;
}
// X and T only move the column: a record is extended by them only when a
// later field is written beyond its end.
Line& Line::X(int n) {
  if (n > 0) pos += static_cast<std::size_t>(n);
  return *this;
}
Line& Line::T(int c) {
  pos = c > 1 ? static_cast<std::size_t>(c - 1) : 0;
  return *this;
}
Line& Line::slash() {
  done.push_back(cur);
  cur.clear();
  pos = 0;
  return *this;
}

std::vector<std::string> Line::records() const {
  std::vector<std::string> all = done;
  all.push_back(cur);
  return all;
}

std::string Line::str() const { return cur; }

List& List::A(std::string_view text) {
  s += text;
  return *this;
}

List& List::I(long long v) {
  s += ed::I(v, 12);
  return *this;
}

// 25 columns, 17 significant digits: the fixed form followed by 5 blanks
// for 0.1 <= |v| < 1E17 (after rounding) and for zero, otherwise one digit
// before the point and a three-digit exponent.
List& List::R(double v) {
  constexpr int w = 25, d = 17;
  if (!std::isfinite(v)) {
    s += nonFinite(v, w);
    return *this;
  }
  double a = std::fabs(v);
  int k = a == 0 ? 1 : decade(a, d);
  if (k >= 0 && k <= d) {
    s += fixedAndBlanks(v, w, d - k, 5);
    return *this;
  }
  std::string digits;
  int e = 0;
  sciDigits(a, d - 1, digits, e);
  std::string ex;
  exponent(e, true, ex);  // a double's exponent always fits three digits
  s += right((std::signbit(v) ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + ex, w);
  return *this;
}

void put(std::FILE* f, const Line& line) {
  for (const std::string& r : line.records()) put(f, r);
}

void put(std::FILE* f, const List& line) { put(f, line.s); }

void put(std::FILE* f, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
}

void show(const Line& line) {
  for (const std::string& r : line.records()) con::put(r);
}

}  // namespace ed
