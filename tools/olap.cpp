// The overlap tool OLAP and its numerical helpers (see olap.h). With E1 the
// reference field and E2 a comparison field,
//
//   C     = ∫E1·conj(E2) dx / √(∫|E1|² dx · ∫|E2|² dx)
//   KAPPA = |∫E1·conj(E2) dx|² / (∫|E1|² dx · ∫|E2|² dx)
//
// Each intensity integral runs over its own file's points; the overlap
// integral runs over NPX points of a common grid (the NPX+1-point grid of
// the shared position range without its last point), onto which both
// fields are interpolated by natural cubic splines. NPX is 500, or the
// point count of the larger file when that is more.
#include "tools/olap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "common/console.h"
#include "common/file.h"
#include "common/fmt.h"
#include "common/index.h"
#include "common/lines.h"
#include "common/quad.h"

namespace {

using std::size_t;

// Outcome of reading a data file.
constexpr int kRdOk = 0;       // end of file reached
constexpr int kRdTooMany = 1;  // a point beyond kOlapMaxPt was read
constexpr int kRdBad = 2;      // an item that is not a number

bool digit(char c) { return c >= '0' && c <= '9'; }

// One item as a real number: an optional sign, digits with at most one
// point (at least one digit), then optionally an exponent, either a letter
// E or D (either case) with an optional sign, or a sign alone, followed by
// digits. The letter-less form "1.2345-105" is how a three-digit exponent
// is written. False for anything else (letters, "NaN", "Inf", a lone
// point) and for a value too large for a double.
bool parseNumber(std::string_view s, double& v) {
  std::string t;  // the same number as strtod reads it
  size_t i = 0;
  const size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') t += '-';
    ++i;
  }
  int digits = 0;
  for (; i < n && digit(s[i]); ++i, ++digits) t += s[i];
  if (i < n && s[i] == '.') {
    t += s[i++];
    for (; i < n && digit(s[i]); ++i, ++digits) t += s[i];
  }
  if (digits == 0) return false;
  if (i < n) {
    const char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++i;
    else if (c != '+' && c != '-')
      return false;
    t += 'e';
    if (i < n && (s[i] == '+' || s[i] == '-')) t += s[i++];
    int expDigits = 0;
    for (; i < n && digit(s[i]); ++i, ++expDigits) t += s[i];
    if (expDigits == 0 || i != n) return false;
  }
  v = std::strtod(t.c_str(), nullptr);
  return std::isfinite(v);
}

bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Adds the numbers of one line to V(n+1 ..) until V holds five; the rest
// of the line is not read. Items are separated by blanks, TABs and commas;
// a comma with no item since the line start or the comma before it would
// give an empty item, which holds no number. False on such an item and on
// an item that is not a number.
bool items(const std::string& s, std::array<double, 6>& V, int& n) {
  size_t i = 0;
  bool open = true;  // a comma here would close an empty item
  while (i < s.size() && n < 5) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == ',') {
      if (open) return false;
      open = true;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && !separator(s[j])) ++j;
    double v = 0.0;
    if (!parseNumber(std::string_view(s).substr(i, j - i), v)) return false;
    V[at(++n)] = v;
    open = false;
    i = j;
  }
  return true;
}

// Reads a data file: skips the header (two lines when the first starts
// with "*", else one), then reads points of five numbers into X, RE, IM
// (position, real and imaginary field; intensity and phase are not kept)
// until the end of the file. A point left unfinished by the end of the file
// is not counted. The arrays hold kOlapMaxPt + 1 points plus element 0.
int readNf(std::FILE* f, std::span<double> X, std::span<double> RE, std::span<double> IM,
           int& NP) {
  NP = 0;
  std::string line;
  if (!readLine(f, line)) return kRdOk;
  if (!line.empty() && line[0] == '*' && !readLine(f, line)) return kRdOk;
  for (;;) {
    std::array<double, 6> V{};
    int n = 0;
    while (n < 5) {
      if (!readLine(f, line)) return kRdOk;
      if (!items(line, V, n)) return kRdBad;
    }
    ++NP;
    X[at(NP)] = V[1];
    RE[at(NP)] = V[4];
    IM[at(NP)] = V[5];
    if (NP > kOlapMaxPt) return kRdTooMany;
  }
}

// The line on a file of more points than the tool holds; it names the limit.
std::string tooMany() { return " ** NUMBER OF DATA POINTS > " + std::to_string(kOlapMaxPt); }

const char* intReason(int FAIL) {
  return FAIL == kIntFewPoints ? " ** LESS THAN 4 POINTS SUPPLIED" : " ** POINTS NOT ALL DISTINCT";
}

const char* splReason(int IER) {
  switch (IER) {
    case kSplTooMany: return " ** ARRAY DIMENSION IS SMALLER THAN # OF POINTS";
    case kSplTooFew: return " ** NUMBER OF ARRAY ELEMENTS IS LESS THAN 2";
    default: return " ** INPUT ABSCISSA ARE NOT ORDERED";
  }
}

// A fault of the reference: the title after a BEL on the console, the
// title and its reason in the report.
void refFail(std::FILE* rep, const std::string& title, const char* reason) {
  con::put("\a" + title);
  ed::put(rep, title);
  ed::put(rep, reason);
}

// A skipped comparison: on the console a bell line (when bell), an empty
// line and the lines; in the report an empty line and the same lines.
void skipFile(std::FILE* rep, bool bell, std::initializer_list<std::string> lines) {
  if (bell) con::bell();
  con::blank();
  ed::put(rep, "");
  for (const std::string& l : lines) {
    con::put(l);
    ed::put(rep, l);
  }
}

// The report on a data line that is not numbers.
void readErrorReport(const std::string& name) {
  con::put(" LUNTAR98 ERROR REPORT:  Error Reading File... " + name);
  con::put(" > Verify that all files have at most 2 lines of characters at");
  con::put("   the top of the file, and all other lines are the Luntar98");
  con::put("   near field style files.  If there are two lines, then the");
  con::put("   first line should contain an * as the first character.");
  con::put("   the second line can contain any characters.  If there");
  con::put("   is only one line, then the first line can contain any");
  con::put("   any characters - typically column labels.");
}

}  // namespace

double INT4PTV2(std::span<const double> X, std::span<const double> F, int N, int& FAIL) {
  const Int4pt r = int4pt(X, F, N, false);
  if (r.fail != 0) FAIL = r.fail;
  return r.ans;
}

// Natural cubic spline: the second derivatives M(i) solve, for i = 2..N-1,
//   σ·M(i-1) + 2·M(i) + (1−σ)·M(i+1)
//     = 6·(s(i) − s(i-1)) / (x(i+1) − x(i-1)),   σ = (x(i) − x(i-1)) / (x(i+1) − x(i-1)),
// s(i) being the slope from point i to i+1, with M(1) = M(N) = 0; the
// tridiagonal system is solved by forward elimination and back
// substitution.
void SPLINE(std::span<const double> XIN, std::span<const double> YIN, int N,
            std::span<double> Y2OUT, int& IER) {
  if (N > kOlapMaxPt) {
    IER = kSplTooMany;
    return;
  }
  if (N < 2) {
    IER = kSplTooFew;
    return;
  }
  auto x = [&](int i) { return XIN[at(i)]; };
  auto y = [&](int i) { return YIN[at(i)]; };
  const bool rising = x(1) < x(N), falling = x(N) < x(1);
  for (int i = 2; i <= N; ++i) {
    if ((rising && !(x(i - 1) < x(i))) || (falling && !(x(i) < x(i - 1))) || x(N) == x(1)) {
      IER = kSplUnordered;
      return;
    }
  }
  std::array<double, kOlapMaxPt + 1> Y2{}, U{};
  Y2[1] = 0.0;
  Y2[at(N)] = 0.0;
  U[1] = 0.0;
  for (int i = 2; i <= N - 1; ++i) {
    const double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const double p = sig * Y2[at(i - 1)] + 2.0;
    Y2[at(i)] = (sig - 1.0) / p;
    U[at(i)] = (6.0 * ((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) /
                    (x(i + 1) - x(i - 1)) -
                sig * U[at(i - 1)]) /
               p;
  }
  for (int k = N - 1; k >= 1; --k) Y2[at(k)] = Y2[at(k)] * Y2[at(k + 1)] + U[at(k)];
  for (int i = 1; i <= N; ++i) Y2OUT[at(i)] = Y2[at(i)];
}

// On [x(lo), x(hi)], h = x(hi) − x(lo), a = (x(hi) − x)/h, b = (x − x(lo))/h:
//   y = a·y(lo) + b·y(hi) + ((a³ − a)·M(lo) + (b³ − b)·M(hi))·h²/6.
void SPLINT(std::span<const double> XAIN, std::span<const double> YAIN,
            std::span<const double> Y2AIN, int N, int M, std::span<const double> XOUT,
            std::span<double> YOUT, int& IER) {
  for (int k = 1; k <= M; ++k) {
    const double x = XOUT[at(k)];
    int lo = 1, hi = N;
    while (hi - lo > 1) {
      const int m = (hi + lo) / 2;
      if (XAIN[at(m)] > x)
        hi = m;
      else
        lo = m;
    }
    const double h = XAIN[at(hi)] - XAIN[at(lo)];
    if (h == 0.0) {
      IER = kSplBadXa;
      return;
    }
    const double a = (XAIN[at(hi)] - x) / h, b = (x - XAIN[at(lo)]) / h;
    YOUT[at(k)] = a * YAIN[at(lo)] + b * YAIN[at(hi)] +
                  ((a * a * a - a) * Y2AIN[at(lo)] + (b * b * b - b) * Y2AIN[at(hi)]) * h * h / 6.0;
  }
}

void NEWX(std::span<const double> XA, std::span<const double> XB, int NP1, int NP2, int NPX,
          std::span<double> XNEW) {
  XNEW[1] = std::max(XA[1], XB[1]);
  const double h = (std::min(XA[at(NP1)], XB[at(NP2)]) - XNEW[1]) / NPX;
  for (int j = 1; j <= NPX; ++j) XNEW[at(j + 1)] = XNEW[at(j)] + h;
}

namespace {

// One near-field file in memory: positions, real and imaginary field and
// intensity of its NP points, and once prepared, the area under the
// intensity and the second derivatives of the splines of both field parts.
// The arrays hold kOlapMaxPt + 1 points plus element 0 where readNf writes.
struct NearField {
  std::array<double, kOlapMaxPt + 2> X{}, RE{}, IM{};
  std::array<double, kOlapMaxPt + 1> INTEN{}, SPLR{}, SPLI{};
  int NP = 0;
  double AREA = 0.0;
};

// Reads the opened near-field file f into fld and closes it; the intensity
// is taken when the whole file was read. The outcome of readNf.
int loadField(File f, NearField& fld) {
  const int rd = readNf(f.get(), fld.X, fld.RE, fld.IM, fld.NP);
  if (rd != kRdOk) return rd;
  for (int i = 1; i <= fld.NP; ++i)
    fld.INTEN[at(i)] = fld.RE[at(i)] * fld.RE[at(i)] + fld.IM[at(i)] * fld.IM[at(i)];
  return rd;
}

// The steps of preparing a field, in order; the bell of a skipped
// comparison rings for all but the last.
enum Step { AreaStep, RealStep, ImagStep, Ready };

// The title of a failed step for the reference (file 1) or a comparison
// (file 2).
std::string stepTitle(int step, char file) {
  const char* title = step == AreaStep   ? " ** ERROR INTEGRATING AREA UNDER INTENSITY"
                      : step == RealStep ? " ** ERROR IN SPLINE OF REAL FIELD"
                                         : " ** ERROR IN SPLINE OF IMAGINARY FIELD";
  return title + std::string(1, file);
}

// Takes the area under the intensity and the splines of the real and the
// imaginary field. Returns Ready, or the step that failed with its reason.
int prepareField(NearField& fld, const char*& reason) {
  int FAIL = 0;
  fld.AREA = INT4PTV2(fld.X, fld.INTEN, fld.NP, FAIL);
  if (FAIL != 0) {
    reason = intReason(FAIL);
    return AreaStep;
  }
  int IER = 0;
  SPLINE(fld.X, fld.RE, fld.NP, fld.SPLR, IER);
  if (IER != 0) {
    reason = splReason(IER);
    return RealStep;
  }
  SPLINE(fld.X, fld.IM, fld.NP, fld.SPLI, IER);
  if (IER != 0) {
    reason = splReason(IER);
    return ImagStep;
  }
  return Ready;
}

// ∫E1·conj(E2) dx = RMULT + j·IMULT over the common grid of two prepared
// fields. Returns the reason to skip the comparison, or nullptr. A failed
// integral is only named on the console: its part is then 0.
const char* overlapIntegral(const NearField& a, const NearField& b, double& RMULT,
                            double& IMULT) {
  const int NPX = std::max({kOlapGrid, a.NP, b.NP});  // grid points of the overlap integral
  // Without a stretch of positions common to both files the grid step
  // would be zero or negative and the overlap meaningless.
  const double from = std::max(a.X[1], b.X[1]);
  const double to = std::min(a.X[at(a.NP)], b.X[at(b.NP)]);
  if (!(to > from)) return " ** POSITION RANGES DO NOT OVERLAP";

  std::array<double, kOlapMaxPt + 2> XNEW{};
  std::array<double, kOlapMaxPt + 1> YREAL1{}, YIMAG1{}, YREAL2{}, YIMAG2{}, RLNUM{}, IMNUM{};
  NEWX(a.X, b.X, a.NP, b.NP, NPX, XNEW);
  int IER = 0;
  SPLINT(a.X, a.RE, a.SPLR, a.NP, NPX, XNEW, YREAL1, IER);
  SPLINT(a.X, a.IM, a.SPLI, a.NP, NPX, XNEW, YIMAG1, IER);
  SPLINT(b.X, b.RE, b.SPLR, b.NP, NPX, XNEW, YREAL2, IER);
  SPLINT(b.X, b.IM, b.SPLI, b.NP, NPX, XNEW, YIMAG2, IER);
  if (IER != 0) return " ** BAD XA INPUT";

  // RLNUM + j·IMNUM = E1·conj(E2) on the grid.
  for (int j = 1; j <= NPX; ++j) {
    const size_t u = at(j);
    RLNUM[u] = YIMAG1[u] * YIMAG2[u] + YREAL1[u] * YREAL2[u];
    IMNUM[u] = YIMAG1[u] * YREAL2[u] - YREAL1[u] * YIMAG2[u];
  }
  int FAIL = 0;
  RMULT = INT4PTV2(XNEW, RLNUM, NPX, FAIL);
  IMULT = INT4PTV2(XNEW, IMNUM, NPX, FAIL);
  if (FAIL != 0) con::put(intReason(FAIL));
  return nullptr;
}

// The result block of one comparison.
void writeResult(std::FILE* rep, double RMULT, double IMULT, double AR1, double AR2) {
  const double NUMER = IMULT * IMULT + RMULT * RMULT;
  const double KAPPA = NUMER / (AR1 * AR2);
  const double CREAL = RMULT / std::sqrt(AR1 * AR2);
  const double CIMAG = IMULT / std::sqrt(AR1 * AR2);

  ed::put(rep, "");
  ed::put(rep, ed::Line().A(" NORMALIZED AMPLITUDE OVERLAP (C)=    ").F(CREAL, 8, 5)
                   .A(" + j(").F(CIMAG, 8, 5).A(")"));
  ed::put(rep, ed::Line().A(" NORMALIZED INTENSITY OVERLAP (KAPPA)=").F(KAPPA, 8, 5));
  ed::put(rep, ed::Line().A("   AREA OF AMPLITUDE OVERLAP=         ").E(RMULT, 13, 6)
                   .A(" + j(").E(IMULT, 13, 6).A(")"));
  ed::put(rep, ed::Line().A("   AREA OF INTENSITY OVERLAP=         ").E(NUMER, 13, 6));
  ed::put(rep, ed::Line().A("   AREA UNDER INTENSITY").I(1, 1).A("=             ").E(AR1, 13, 6));
  ed::put(rep, ed::Line().A("   AREA UNDER INTENSITY").I(2, 1).A("=             ").E(AR2, 13, 6));
}

}  // namespace

void OLAP(const Text72& OREFFILE, const Text72& OOFILE, int NFILES,
          const std::array<Text72, 21>& OCMPFILES) {
  // The reference is opened before the report is created and read after.
  const std::string ref = OREFFILE.trim();
  File in(ref.c_str(), "r");
  if (!in) {
    con::put("\a **FILE NOT FOUND " + ref);
    return;
  }
  const std::string repName = OOFILE.trim();
  File rep(repName.c_str(), "w");
  if (!rep) {
    con::put("\a **CANNOT CREATE FILE " + repName);
    return;
  }

  NearField F1, F2;
  int rd = loadField(std::move(in), F1);
  if (rd == kRdBad) {
    readErrorReport(ref);
    return;
  }
  if (rd == kRdTooMany) {
    con::put("\a ** ERROR READING REFERENCE FILE");
    con::put(tooMany());
    return;
  }
  const char* reason = nullptr;
  int step = prepareField(F1, reason);
  if (step != Ready) {
    refFail(rep.get(), stepTitle(step, '1'), reason);
    return;
  }

  if (NFILES > kOlapMaxCmp) con::put("\a ** NO. MUST BE <= 20");
  if (NFILES < 1) con::put("\a ** NO. MUST BE >= 1");
  // The list holds 20 names; a larger count goes no further than its end.
  const int last = std::min(NFILES, kOlapMaxCmp);

  for (int k = 1; k <= last; ++k) {
    const Text72& name = OCMPFILES[at(k)];
    const std::string cmp = name.trim();
    const std::string cut(name.sub(1, 20));  // blank-padded when shorter
    File cf(cmp.c_str(), "r");
    if (!cf) {
      skipFile(rep.get(), true, {" ** FILE '" + cut + "' NOT FOUND", " **...SKIPPED"});
      continue;
    }
    ed::put(rep.get(), "");
    ed::put(rep.get(), ref + " vs. " + cmp);

    rd = loadField(std::move(cf), F2);
    if (rd == kRdBad) {
      readErrorReport(cmp);
      return;
    }
    if (rd == kRdTooMany) {
      skipFile(rep.get(), true,
               {" ** ERROR READING FILE '" + cut + "'", tooMany(),
                " **...SKIPPED"});
      continue;
    }
    step = prepareField(F2, reason);
    if (step != Ready) {
      skipFile(rep.get(), step != ImagStep, {stepTitle(step, '2'), reason, " ** ...SKIPPED"});
      continue;
    }

    double RMULT = 0.0, IMULT = 0.0;
    if (const char* skip = overlapIntegral(F1, F2, RMULT, IMULT)) {
      skipFile(rep.get(), true, {skip, " **...SKIPPED"});
      continue;
    }
    writeResult(rep.get(), RMULT, IMULT, F1.AREA, F2.AREA);
  }
}
