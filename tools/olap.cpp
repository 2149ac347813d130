// The overlap tool OLAP and its numerical helpers (see olap.h). With E1 the
// reference field and E2 a comparison field,
//
//   C     = ∫E1·conj(E2) dx / √(∫|E1|² dx · ∫|E2|² dx)
//   KAPPA = |∫E1·conj(E2) dx|² / (∫|E1|² dx · ∫|E2|² dx)
//
// Each intensity integral runs over its own file's points; the overlap
// integral runs over 500 points of a common grid (the 501-point grid of the
// shared position range without its last point), onto which both fields
// are interpolated by natural cubic splines.
#include "tools/olap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/fmt.h"

namespace {

using std::size_t;

inline size_t ix(int i) { return static_cast<size_t>(i); }

// Outcome of reading a data file.
constexpr int RD_OK = 0;       // end of file reached
constexpr int RD_TOOMANY = 1;  // a 501st point was read
constexpr int RD_BAD = 2;      // an item that is not a number

// Reads the next line of f without its line end (and a CR before it).
// False at end of file, when no character is left.
bool LINE(std::FILE* f, std::string& s) {
  s.clear();
  bool any = false;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    s.push_back(static_cast<char>(c));
  }
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return any;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// One item as a real number: an optional sign, digits with at most one
// point (at least one digit), then optionally an exponent, either a letter
// E or D (either case) with an optional sign, or a sign alone, followed by
// digits. The letter-less form "1.2345-105" is how a three-digit exponent
// is written. False for anything else (letters, "NaN", "Inf", a lone
// point) and for a value too large for a double.
bool NUMBER(std::string_view s, double& v) {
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
bool ITEMS(const std::string& s, std::array<double, 6>& V, int& n) {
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
    if (!NUMBER(std::string_view(s).substr(i, j - i), v)) return false;
    V[ix(++n)] = v;
    open = false;
    i = j;
  }
  return true;
}

// Reads a data file: skips the header (two lines when the first starts
// with "*", else one), then reads points of five numbers into X, RE, IM
// (position, real and imaginary field; intensity and phase are not kept)
// until the end of the file. A point left unfinished by the end of the file
// is not counted. The arrays hold OLAP_MAXPT + 1 points plus element 0.
int RDNF(std::FILE* f, std::span<double> X, std::span<double> RE, std::span<double> IM,
         int& NP) {
  NP = 0;
  std::string line;
  if (!LINE(f, line)) return RD_OK;
  if (!line.empty() && line[0] == '*' && !LINE(f, line)) return RD_OK;
  for (;;) {
    std::array<double, 6> V{};
    int n = 0;
    while (n < 5) {
      if (!LINE(f, line)) return RD_OK;
      if (!ITEMS(line, V, n)) return RD_BAD;
    }
    ++NP;
    X[ix(NP)] = V[1];
    RE[ix(NP)] = V[4];
    IM[ix(NP)] = V[5];
    if (NP > OLAP_MAXPT) return RD_TOOMANY;
  }
}

const char* INTREASON(int FAIL) {
  return FAIL == INT_FEWPTS ? " ** LESS THAN 4 POINTS SUPPLIED" : " ** POINTS NOT ALL DISTINCT";
}

const char* SPLREASON(int IER) {
  switch (IER) {
    case SPL_TOOMANY: return " ** ARRAY DIMENSION IS SMALLER THAN # OF POINTS";
    case SPL_TOOFEW: return " ** NUMBER OF ARRAY ELEMENTS IS LESS THAN 2";
    default: return " ** INPUT ABSCISSA ARE NOT ORDERED";
  }
}

// A fault of the reference: the title after a BEL on the console, the
// title and its reason in the report.
void REFFAIL(std::FILE* rep, const std::string& title, const char* reason) {
  con::put("\a" + title);
  ed::put(rep, title);
  ed::put(rep, reason);
}

// A skipped comparison: on the console a bell line (when bell), an empty
// line and the lines; in the report an empty line and the same lines.
void SKIP(std::FILE* rep, bool bell, std::initializer_list<std::string> lines) {
  if (bell) con::bell();
  con::blank();
  ed::put(rep, "");
  for (const std::string& l : lines) {
    con::put(l);
    ed::put(rep, l);
  }
}

// The report on a data line that is not numbers.
void READERR(const std::string& name) {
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

// Gill-Miller four-point rule. An interior interval [x(i-1), x(i)] of width
// h takes the integral of the cubic through the points i-2 .. i+1. Written
// with the second divided differences d2 (points i-2..i) and r2 (i-1..i+1),
// the third r3 (i-2..i+1) and the neighbouring widths h_before, h_after,
// and averaged over the two Newton forms of that cubic, it is
//   h·(f(i-1) + f(i))/2 − h³·(d2 + r2 + (h_before − h_after)·r3)/12.
// The first and the last interval take the cubic through the first or the
// last four points. Exact for cubics.
double INT4PTV2(std::span<const double> X, std::span<const double> F, int N, int& FAIL) {
  if (N < 4) {
    FAIL = INT_FEWPTS;
    return 0.0;
  }
  auto x = [&](int i) { return X[ix(i)]; };
  auto f = [&](int i) { return F[ix(i)]; };
  double H2 = x(2) - x(1), H3 = x(3) - x(2), H4 = x(4) - x(3);
  double H1 = H2 + H3 + H4;
  if (H2 == 0.0 || H3 == 0.0 || H4 == 0.0 || H1 == 0.0) {
    FAIL = INT_NOTDISTINCT;
    return 0.0;
  }
  double D3 = (f(2) - f(1)) / H2;
  double D1 = (f(3) - f(2)) / H3;
  double D2 = (D1 - D3) / (H2 + H3);
  double R1 = (f(4) - f(3)) / H4;
  double R2 = (R1 - D1) / (H4 + H3);
  double R3 = (R2 - D2) / H1;
  double ANS = H2 * (f(1) + H2 * (D3 / 2 - H2 * (D2 / 6 - (H2 + 2 * H3) * R3 / 12)));
  for (int i = 3; i <= N - 1; ++i) {
    if (i > 3) {
      H1 = H2;
      H2 = H3;
      H3 = H4;
      D1 = R1;
      D2 = R2;
      D3 = R3;
      H4 = x(i + 1) - x(i);
      if (H4 == 0.0 || H4 + H3 == 0.0 || H4 + H3 + H2 == 0.0 || H4 + H3 + H2 + H1 == 0.0) {
        FAIL = INT_NOTDISTINCT;
        return 0.0;
      }
      R1 = (f(i + 1) - f(i)) / H4;
      R2 = (R1 - D1) / (H4 + H3);
      R3 = (R2 - D2) / (H4 + H3 + H2);
    }
    ANS += H3 * ((f(i) + f(i - 1)) / 2 - H3 * H3 * (D2 + R2 + (H2 - H4) * R3) / 12);
  }
  ANS += H4 * (f(N) - H4 * (R1 / 2 + H4 * (R2 / 6 + (2 * H3 + H4) * R3 / 12)));
  return ANS;
}

// Natural cubic spline: the second derivatives M(i) solve, for i = 2..N-1,
//   σ·M(i-1) + 2·M(i) + (1−σ)·M(i+1)
//     = 6·(s(i) − s(i-1)) / (x(i+1) − x(i-1)),   σ = (x(i) − x(i-1)) / (x(i+1) − x(i-1)),
// s(i) being the slope from point i to i+1, with M(1) = M(N) = 0; the
// tridiagonal system is solved by forward elimination and back
// substitution.
void SPLINE(std::span<const double> XIN, std::span<const double> YIN, int N,
            std::span<double> Y2OUT, int& IER) {
  if (N > OLAP_MAXPT) {
    IER = SPL_TOOMANY;
    return;
  }
  if (N < 2) {
    IER = SPL_TOOFEW;
    return;
  }
  auto x = [&](int i) { return XIN[ix(i)]; };
  auto y = [&](int i) { return YIN[ix(i)]; };
  const bool rising = x(1) < x(N), falling = x(N) < x(1);
  for (int i = 2; i <= N; ++i) {
    if ((rising && !(x(i - 1) < x(i))) || (falling && !(x(i) < x(i - 1))) || x(N) == x(1)) {
      IER = SPL_UNORDERED;
      return;
    }
  }
  std::array<double, OLAP_MAXPT + 1> Y2{}, U{};
  Y2[1] = 0.0;
  Y2[ix(N)] = 0.0;
  U[1] = 0.0;
  for (int i = 2; i <= N - 1; ++i) {
    const double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const double p = sig * Y2[ix(i - 1)] + 2.0;
    Y2[ix(i)] = (sig - 1.0) / p;
    U[ix(i)] = (6.0 * ((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) /
                    (x(i + 1) - x(i - 1)) -
                sig * U[ix(i - 1)]) /
               p;
  }
  for (int k = N - 1; k >= 1; --k) Y2[ix(k)] = Y2[ix(k)] * Y2[ix(k + 1)] + U[ix(k)];
  for (int i = 1; i <= N; ++i) Y2OUT[ix(i)] = Y2[ix(i)];
}

// On [x(lo), x(hi)], h = x(hi) − x(lo), a = (x(hi) − x)/h, b = (x − x(lo))/h:
//   y = a·y(lo) + b·y(hi) + ((a³ − a)·M(lo) + (b³ − b)·M(hi))·h²/6.
void SPLINT(std::span<const double> XAIN, std::span<const double> YAIN,
            std::span<const double> Y2AIN, int N, int M, std::span<const double> XOUT,
            std::span<double> YOUT, int& IER) {
  for (int k = 1; k <= M; ++k) {
    const double x = XOUT[ix(k)];
    int lo = 1, hi = N;
    while (hi - lo > 1) {
      const int m = (hi + lo) / 2;
      if (XAIN[ix(m)] > x)
        hi = m;
      else
        lo = m;
    }
    const double h = XAIN[ix(hi)] - XAIN[ix(lo)];
    if (h == 0.0) {
      IER = SPL_BADXA;
      return;
    }
    const double a = (XAIN[ix(hi)] - x) / h, b = (x - XAIN[ix(lo)]) / h;
    YOUT[ix(k)] = a * YAIN[ix(lo)] + b * YAIN[ix(hi)] +
                  ((a * a * a - a) * Y2AIN[ix(lo)] + (b * b * b - b) * Y2AIN[ix(hi)]) * h * h / 6.0;
  }
}

void NEWX(std::span<const double> XA, std::span<const double> XB, int NP1, int NP2, int NPX,
          std::span<double> XNEW) {
  XNEW[1] = std::max(XA[1], XB[1]);
  const double h = (std::min(XA[ix(NP1)], XB[ix(NP2)]) - XNEW[1]) / NPX;
  for (int j = 1; j <= NPX; ++j) XNEW[ix(j + 1)] = XNEW[ix(j)] + h;
}

void OLAP(const Text72& OREFFILE, const Text72& OOFILE, int NFILES,
          const std::array<Text72, 21>& OCMPFILES) {
  constexpr int NPX = OLAP_MAXPT;  // grid points of the overlap integral
  std::array<double, OLAP_MAXPT + 2> XDIST1{}, REFLD1{}, IMFLD1{};
  std::array<double, OLAP_MAXPT + 2> XDIST2{}, REFLD2{}, IMFLD2{}, XNEW{};
  std::array<double, OLAP_MAXPT + 1> INTEN1{}, INTEN2{}, SPLR1{}, SPLI1{}, SPLR2{}, SPLI2{};
  std::array<double, OLAP_MAXPT + 1> YREAL1{}, YIMAG1{}, YREAL2{}, YIMAG2{}, RLNUM{}, IMNUM{};

  const std::string ref = OREFFILE.trim();
  std::FILE* in = std::fopen(ref.c_str(), "r");
  if (!in) {
    con::put("\a **FILE NOT FOUND " + ref);
    return;
  }
  const std::string repName = OOFILE.trim();
  std::FILE* rep = std::fopen(repName.c_str(), "w");
  if (!rep) {
    std::fclose(in);
    con::put("\a **CANNOT CREATE FILE " + repName);
    return;
  }

  int NP1 = 0;
  int rd = RDNF(in, XDIST1, REFLD1, IMFLD1, NP1);
  std::fclose(in);
  if (rd == RD_BAD) {
    READERR(ref);
    std::fclose(rep);
    return;
  }
  if (rd == RD_TOOMANY) {
    con::put("\a ** ERROR READING REFERENCE FILE");
    con::put(" ** NUMBER OF DATA POINTS > 500");
    std::fclose(rep);
    return;
  }
  for (int i = 1; i <= NP1; ++i)
    INTEN1[ix(i)] = REFLD1[ix(i)] * REFLD1[ix(i)] + IMFLD1[ix(i)] * IMFLD1[ix(i)];

  int FAIL = 0;
  const double AR1 = INT4PTV2(XDIST1, INTEN1, NP1, FAIL);
  if (FAIL != 0) {
    REFFAIL(rep, " ** ERROR INTEGRATING AREA UNDER INTENSITY1", INTREASON(FAIL));
    std::fclose(rep);
    return;
  }
  int IER = 0;
  SPLINE(XDIST1, REFLD1, NP1, SPLR1, IER);
  if (IER != 0) {
    REFFAIL(rep, " ** ERROR IN SPLINE OF REAL FIELD1", SPLREASON(IER));
    std::fclose(rep);
    return;
  }
  SPLINE(XDIST1, IMFLD1, NP1, SPLI1, IER);
  if (IER != 0) {
    REFFAIL(rep, " ** ERROR IN SPLINE OF IMAGINARY FIELD1", SPLREASON(IER));
    std::fclose(rep);
    return;
  }

  if (NFILES > OLAP_MAXCMP) con::put("\a ** NO. MUST BE <= 20");
  if (NFILES < 1) con::put("\a ** NO. MUST BE >= 1");
  // The list holds 20 names; a larger count goes no further than its end.
  const int last = std::min(NFILES, OLAP_MAXCMP);

  for (int k = 1; k <= last; ++k) {
    const Text72& name = OCMPFILES[ix(k)];
    const std::string cmp = name.trim();
    const std::string cut(name.sub(1, 20));  // blank-padded when shorter
    std::FILE* cf = std::fopen(cmp.c_str(), "r");
    if (!cf) {
      SKIP(rep, true, {" ** FILE '" + cut + "' NOT FOUND", " **...SKIPPED"});
      continue;
    }
    ed::put(rep, "");
    ed::put(rep, ref + " vs. " + cmp);

    int NP2 = 0;
    rd = RDNF(cf, XDIST2, REFLD2, IMFLD2, NP2);
    std::fclose(cf);
    if (rd == RD_BAD) {
      READERR(cmp);
      std::fclose(rep);
      return;
    }
    if (rd == RD_TOOMANY) {
      SKIP(rep, true,
           {" ** ERROR READING FILE '" + cut + "'", " ** NUMBER OF DATA POINTS > 500",
            " **...SKIPPED"});
      continue;
    }
    for (int i = 1; i <= NP2; ++i)
      INTEN2[ix(i)] = REFLD2[ix(i)] * REFLD2[ix(i)] + IMFLD2[ix(i)] * IMFLD2[ix(i)];

    FAIL = 0;
    const double AR2 = INT4PTV2(XDIST2, INTEN2, NP2, FAIL);
    if (FAIL != 0) {
      SKIP(rep, true,
           {" ** ERROR INTEGRATING AREA UNDER INTENSITY2", INTREASON(FAIL), " ** ...SKIPPED"});
      continue;
    }
    IER = 0;
    SPLINE(XDIST2, REFLD2, NP2, SPLR2, IER);
    if (IER != 0) {
      SKIP(rep, true, {" ** ERROR IN SPLINE OF REAL FIELD2", SPLREASON(IER), " ** ...SKIPPED"});
      continue;
    }
    SPLINE(XDIST2, IMFLD2, NP2, SPLI2, IER);
    if (IER != 0) {
      SKIP(rep, false,
           {" ** ERROR IN SPLINE OF IMAGINARY FIELD2", SPLREASON(IER), " ** ...SKIPPED"});
      continue;
    }

    // Without a stretch of positions common to both files the grid step
    // would be zero or negative and the overlap meaningless.
    const double from = std::max(XDIST1[1], XDIST2[1]);
    const double to = std::min(XDIST1[ix(NP1)], XDIST2[ix(NP2)]);
    if (!(to > from)) {
      SKIP(rep, true, {" ** POSITION RANGES DO NOT OVERLAP", " **...SKIPPED"});
      continue;
    }
    NEWX(XDIST1, XDIST2, NP1, NP2, NPX, XNEW);
    IER = 0;
    SPLINT(XDIST1, REFLD1, SPLR1, NP1, NPX, XNEW, YREAL1, IER);
    SPLINT(XDIST1, IMFLD1, SPLI1, NP1, NPX, XNEW, YIMAG1, IER);
    SPLINT(XDIST2, REFLD2, SPLR2, NP2, NPX, XNEW, YREAL2, IER);
    SPLINT(XDIST2, IMFLD2, SPLI2, NP2, NPX, XNEW, YIMAG2, IER);
    if (IER != 0) {
      SKIP(rep, true, {" ** BAD XA INPUT", " **...SKIPPED"});
      continue;
    }

    // RLNUM + j·IMNUM = E1·conj(E2) on the grid.
    for (int j = 1; j <= NPX; ++j) {
      const size_t u = ix(j);
      RLNUM[u] = YIMAG1[u] * YIMAG2[u] + YREAL1[u] * YREAL2[u];
      IMNUM[u] = YIMAG1[u] * YREAL2[u] - YREAL1[u] * YIMAG2[u];
    }
    const double RMULT = INT4PTV2(XNEW, RLNUM, NPX, FAIL);
    const double IMULT = INT4PTV2(XNEW, IMNUM, NPX, FAIL);
    if (FAIL != 0) con::put(INTREASON(FAIL));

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
  std::fclose(rep);
}
