// The classic edit descriptors (see fmt.h). Every number's digits come
// from one correctly rounded decimal string of the exact binary value, so
// the digits, the choice between the fixed and the exponent form of Gw.d,
// and the exponent all agree. The general path (namespace general) takes
// that string from snprintf for every value and layout; the fast path of
// Iw, Fw.d, Ew.d and ESw.d, which every table row and report line uses,
// takes the same string from std::to_chars (exact, ties to even, as
// snprintf in the default rounding mode) into a buffer on the stack, and
// hands the rare layouts it does not cover (fields wider than its buffer,
// fixed forms of huge values) to the general path.
#include "fmt.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

namespace general {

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

}  // namespace general

// ---- fast path ------------------------------------------------------------

namespace {

// A field built in place: at most kField characters, longer layouts go to
// the general path.
constexpr int kField = 64;

struct Field {
  char b[kField];
  int n = 0;
  void put(char c) { b[n++] = c; }
  void put(const char* s, int k) {
    std::memcpy(b + n, s, static_cast<std::size_t>(k));
    n += k;
  }
  // The field right-aligned in w columns, or w asterisks when longer.
  std::string right(int w) const {
    if (n > w) return stars(w);
    std::string s(static_cast<std::size_t>(w), ' ');
    std::memcpy(s.data() + (w - n), b, static_cast<std::size_t>(n));
    return s;
  }
};

// |a| (finite) rounded to p+1 significant digits as std::to_chars writes
// them ("D.DDDe+XX"): the digits without the point into `digits` and the
// decimal exponent of the first; false when the digits would not fit.
bool sciFast(double a, int p, char* digits, int& nd, int& e) {
  if (p + 1 > kField - 8) return false;
  char buf[kField + 16];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, p);
  if (r.ec != std::errc()) return false;
  nd = 0;
  const char* q = buf;
  for (; q < r.ptr && *q != 'e'; ++q)
    if (*q != '.') digits[nd++] = *q;
  ++q;  // 'e'
  const bool neg = *q == '-';
  int m = 0;
  for (++q; q < r.ptr; ++q) m = m * 10 + (*q - '0');
  e = neg ? -m : m;
  return true;
}

// The exponent part as exponent() writes it; false when it does not fit.
bool exponentFast(int e, Field& f) {
  const int m = e < 0 ? -e : e;
  if (m > 999) return false;
  if (m <= 99) f.put('E');
  f.put(e < 0 ? '-' : '+');
  if (m > 99) f.put(static_cast<char>('0' + m / 100));
  f.put(static_cast<char>('0' + m / 10 % 10));
  f.put(static_cast<char>('0' + m % 10));
  return true;
}

}  // namespace

std::string I(long long v, int w, int m) {
  if (m > w || w > kField - 1 || m > kField - 2) return general::I(v, w, m);
  const unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                       : static_cast<unsigned long long>(v);
  char digits[24];
  int nd = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  if (m == 0 && v == 0) nd = 0;  // Iw.0 writes zero as blanks
  Field f;
  if (v < 0) f.put('-');
  for (int k = nd; k < m; ++k) f.put('0');
  f.put(digits, nd);
  return f.right(w);
}

std::string F(double v, int w, int d) {
  const double a = std::fabs(v);
  // Beyond 1E17 or 40 decimals the fixed digits may not fit the buffer.
  if (!std::isfinite(v) || w < 1 || d < 0 || w > kField - 1 || d > 40 || a >= 1.0E17)
    return general::F(v, w, d);
  char buf[kField + 16];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, d);
  int n = static_cast<int>(r.ptr - buf);
  if (d == 0) buf[n++] = '.';  // the point is always written
  const bool neg = std::signbit(v);
  const char* s = buf;
  // The zero before the point is optional when decimals follow it.
  if ((neg ? 1 : 0) + n > w && d > 0 && buf[0] == '0') {
    ++s;
    --n;
  }
  Field f;
  if (neg) f.put('-');
  f.put(s, n);
  return f.right(w);
}

std::string E(double v, int w, int d) {
  if (!std::isfinite(v) || w < 1 || d < 1 || w > kField - 1) return general::E(v, w, d);
  const double a = std::fabs(v);
  char digits[kField];
  int nd = d, e = 0;
  if (a == 0) {
    std::memset(digits, '0', static_cast<std::size_t>(d));
  } else {
    if (!sciFast(a, d - 1, digits, nd, e)) return general::E(v, w, d);
    ++e;  // 0.DDD * 10**(e+1)
  }
  const bool neg = std::signbit(v);
  const int m = e < 0 ? -e : e;
  if (m > 999) return stars(w);
  // sign, ".", digits and 4 characters of exponent
  const int len = (neg ? 1 : 0) + 1 + nd + 4;
  if (len > w) return stars(w);
  Field f;
  if (neg) f.put('-');
  if (len < w) f.put('0');
  f.put('.');
  f.put(digits, nd);
  exponentFast(e, f);
  return f.right(w);
}

std::string ES(double v, int w, int d) {
  if (!std::isfinite(v) || w < 1 || d < 0 || w > kField - 1) return general::ES(v, w, d);
  char digits[kField];
  int nd = 0, e = 0;
  if (!sciFast(std::fabs(v), d, digits, nd, e)) return general::ES(v, w, d);
  Field f;
  if (std::signbit(v)) f.put('-');
  f.put(digits[0]);
  f.put('.');
  f.put(digits + 1, nd - 1);
  if (!exponentFast(e, f)) return stars(w);
  return f.right(w);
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
