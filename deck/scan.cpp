// The deck scanner (see scan.h): line reading and cleaning, card names,
// FNAME and VALU.
#include "scan.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/lines.h"
#include "deck/caserec.h"

// The powers of ten must round at every step to single precision; an
// evaluation in wider registers would change the numbers read.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float");

namespace {

constexpr int kLastCol = 72;    // last column of a deck line
constexpr int kEndCard = 99;    // FNAME's position for "no further keyword"
constexpr int kMaxKey = 10;     // longest keyword
constexpr int kMaxText = 10;    // longest quoted text
constexpr int kMaxDigits = 15;  // most mantissa digits

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isQuote(char c) { return c == '\'' || c == '"'; }
bool isSep(char c) { return c == ' ' || c == ','; }

// 10^n in single precision by repeated squaring: the base is 10, or the
// float reciprocal of 10 for n < 0; every partial product and every square
// is rounded to float, so that e.g. 10^-3 is (0.1f) * (0.1f * 0.1f).
float P(int n) {
  float x = 10.0f;
  unsigned u = static_cast<unsigned>(n);
  if (n < 0) {
    x = 1.0f / x;
    u = 0u - u;
  }
  float p = 1.0f;
  for (;;) {
    if (u & 1u) p = p * x;
    u >>= 1u;
    if (u == 0u) break;
    x = x * x;
  }
  return p;
}

}  // namespace

bool readDeckLine(std::FILE* f, Text72& line) {
  return readLine(f, line, true);
}

bool readDeckText(const Text72& deck, DeckText& text) {
  std::FILE* f = std::fopen(deck.trim().c_str(), "r");
  if (!f) return false;
  text.clear();
  for (std::string s; readLine(f, s);) text.push_back(s);
  std::fclose(f);
  return true;
}

bool readDeckLine(DeckFile& d, Text72& line) {
  // In memory the next line is the one after the d.line lines read.
  const auto next = static_cast<std::size_t>(d.line);
  const bool more = d.text ? next < d.text->size() : readLine(d.f, d.whole);
  if (more && d.text) d.whole = (*d.text)[next];
  if (!more) {
    d.whole.clear();
    line = "";
    return false;
  }
  ++d.line;
  d.col = 0;
  line = d.whole;
  return true;
}

std::vector<std::pair<int, std::string>> lateKeys(const std::string& whole) {
  std::vector<std::pair<int, std::string>> late;
  const std::string s = whole.substr(0, whole.find('!'));
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  auto letter = [&](std::size_t i) { return isLetter(upper(s[i])); };
  auto word = [&](std::size_t i) { return letter(i) || isDigit(s[i]); };
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (isQuote(s[i])) quoted = !quoted;
    // A keyword starts with a letter after a blank, comma or tab.
    if (quoted || !letter(i) || i == 0 || !(isSep(s[i - 1]) || s[i - 1] == '\t')) continue;
    std::size_t j = i;
    while (j < s.size() && word(j)) ++j;
    std::size_t eq = j;
    while (eq < s.size() && s[eq] == ' ') ++eq;
    if (eq >= s.size() || s[eq] != '=') continue;
    if (eq + 1 > kLastCol) {
      std::string name;
      for (std::size_t k = i; k < j; ++k) name += upper(s[k]);
      late.emplace_back(static_cast<int>(i) + 1, name);
    }
    i = j - 1;
  }
  return late;
}

int keyCol(const Text72& line, int pos, const Text<10>& key) {
  int last = pos;
  while (last > 1 && line.at(last) == ' ') --last;
  return last - static_cast<int>(key.trim().size()) + 1;
}

int valueCol(const std::string& whole, int col) {
  std::size_t i = whole.find('=', col > 0 ? static_cast<std::size_t>(col - 1) : 0);
  if (i == std::string::npos) return col;
  ++i;
  while (i < whole.size() && (isSep(whole[i]) || whole[i] == '\t')) ++i;
  return static_cast<int>(i) + 1;
}

void cleanLine(Text72& line, bool blankComment) {
  bool comment = false;
  for (int i = 1; i <= kLastCol; ++i) {
    char& c = line.at(i);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\t') c = ' ';
    if (blankComment && c == '!') comment = true;
    if (comment) c = ' ';
  }
}

bool isCardLine(const Text72& line) { return isLetter(line.at(1)); }

std::size_t endCardIndex(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Text72 t(lines[i]);
    cleanLine(t, true);
    int pos = 0;
    if (isCardLine(t) && cardName(t, pos) == "END") return i;
  }
  return lines.size();
}

Text72 cardName(const Text72& line, int& pos) {
  int n = 0;
  while (n < kLastCol && isLetter(line.at(n + 1))) ++n;
  pos = n + 1;
  Text72 name;
  for (int k = 1; k <= n; ++k) name.at(k) = line.at(k);
  return name;
}

bool FNAME(const Text72& line, int& pos, Text<10>& key) {
  key = "";
  int i = pos < 1 ? 1 : pos;
  // Rest of the current token (the card name's tail or the last value).
  while (i <= kLastCol && !isSep(line.at(i))) {
    if (line.at(i) == '!') i = kLastCol;
    ++i;
  }
  // First letter of the keyword.
  while (i <= kLastCol && !isLetter(line.at(i))) {
    if (line.at(i) == '!') i = kLastCol;
    ++i;
  }
  const int first = i;
  // Its '='; a word without one is no keyword.
  while (i <= kLastCol && line.at(i) != '=') {
    if (line.at(i) == '!') i = kLastCol;
    ++i;
  }
  if (i > kLastCol) {
    pos = kEndCard;
    return true;
  }
  // Blanks before '=' belong to no keyword: "KPOL = 2" names KPOL.
  int last = i - 1;
  while (last > first && line.at(last) == ' ') --last;
  if (last - first + 1 > kMaxKey) {
    key = line.sub(first, first + kMaxKey - 1);
    pos = first;
    return false;
  }
  key = line.sub(first, last);
  pos = i - 1;
  return true;
}

int strayCol(const Text72& line, int from, int to) {
  int i = from < 1 ? 1 : from;
  const int end = to > kLastCol + 1 ? kLastCol + 1 : to;
  while (i < end && !isSep(line.at(i))) {
    if (line.at(i) == '!') return 0;
    ++i;
  }
  for (; i < end; ++i) {
    if (line.at(i) == '!') return 0;
    if (!isSep(line.at(i))) return i;
  }
  return 0;
}

int VALU(const Text72& line, int& pos, double& number, Text<10>& text, bool exact) {
  text = "";
  int i = pos < 1 ? 1 : pos;
  while (i <= kLastCol && line.at(i) != '=') ++i;
  if (i > kLastCol) {
    pos = kEndCard;
    return kValuBad;
  }
  ++i;
  while (i <= kLastCol && isSep(line.at(i))) ++i;
  if (i <= kLastCol && line.at(i) == '^') {
    text = "^";
    ++i;
  }

  if (i <= kLastCol && isQuote(line.at(i))) {
    int j = i + 1;
    while (j <= kLastCol && !isQuote(line.at(j))) ++j;
    if (j > kLastCol) {
      pos = kEndCard;
      return kValuBad;
    }
    pos = j;
    if (j - i - 1 > kMaxText) return kValuBad;
    text = line.view().substr(static_cast<std::size_t>(i),
                              static_cast<std::size_t>(j - i - 1));
    return kValuOk;
  }

  bool negative = false;
  if (i <= kLastCol && line.at(i) == '-') {
    negative = true;
    ++i;
  }

  // Mantissa: the run up to a blank, comma or 'E'. Its end must be seen
  // within the line.
  int end = i;
  while (end <= kLastCol && !isSep(line.at(end)) && line.at(end) != 'E') ++end;
  if (end > kLastCol) return kValuLong;
  const int mantissaEnd = end;
  std::int64_t D = 0;  // at most 15 digits: exact
  int digits = 0, points = 0, f = 0;
  bool bad = false;
  for (int k = i; k < end; ++k) {
    const char c = line.at(k);
    if (isDigit(c)) {
      if (++digits <= kMaxDigits) D = 10 * D + (c - '0');
      if (points > 0) ++f;
    } else if (c == '.') {
      ++points;
    } else {
      bad = true;
    }
  }
  if (digits == 0 || digits > kMaxDigits || points > 1) bad = true;

  // Exponent: [-] then one digit and a blank (or comma), or two digits.
  int e = 0;
  if (line.at(end) == 'E') {
    int k = end + 1;
    bool eneg = false;
    if (k <= kLastCol && line.at(k) == '-') {
      eneg = true;
      ++k;
    }
    if (k + 1 > kLastCol) return kValuLong;
    if (!isDigit(line.at(k))) {
      bad = true;
      end = k;
    } else if (isSep(line.at(k + 1))) {
      e = line.at(k) - '0';
      end = k + 1;
    } else if (isDigit(line.at(k + 1))) {
      if (k + 2 > kLastCol) return kValuLong;
      e = 10 * (line.at(k) - '0') + (line.at(k + 1) - '0');
      end = k + 2;
      if (!isSep(line.at(end))) bad = true;
    } else {
      bad = true;
      end = k + 1;
    }
    if (eneg) e = -e;
  }

  // Leave pos at the first separator after the value, even when it is bad.
  while (end <= kLastCol && !isSep(line.at(end))) ++end;
  pos = end;
  if (bad) return kValuBad;

  double magnitude = static_cast<double>(D);
  if (points == 1) magnitude = (10.0 * magnitude) * static_cast<double>(P(-(f + 1)));
  const double value = (negative ? -magnitude : magnitude) * static_cast<double>(P(e));
  if (!std::isfinite(value)) return kValuBad;
  number = value;
  if (exact) {
    // The same decimal, accepted as above, as from_chars reads it: the
    // double nearest to it (15 digits and |e| <= 99 stay within range).
    std::string decimal(line.sub(i, mantissaEnd - 1));
    decimal += 'e' + std::to_string(e);
    double nearest = 0.0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), nearest);
    number = negative ? -nearest : nearest;
  }
  return kValuOk;
}
