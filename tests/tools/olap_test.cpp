// The overlap tool OLAP, run in-process (support/inproc.h) in a fresh
// temporary directory with the console captured, on near-field files
// written by nfBlock or by hand: result blocks of fields whose overlaps are
// known in closed form or by hand, the free-format reading of the data
// lines, every skipped comparison and failed reference, and the helpers
// INT4PTV2, SPLINE, SPLINT and NEWX on their own. Every OLAP call must leave
// no file open.
#include "tools/olap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fields/blocks.h"
#include "support/inproc.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
using Field = std::function<std::complex<double>(double)>;

const double kPi = 3.14159265358979323846;

// Open descriptors of this process.
int openFds() {
  int n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

Lines concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The result block of a comparison of two constant fields (real part 1,
// imaginary part 0) on the same points: every intensity area is the length
// L of the range, the overlap runs over 499 of the 500 grid steps, so
// C = 0.998 + j0 and KAPPA = 0.998² = 0.996004; the areas are given as the
// text of their exponent form.
Lines flatBlock(const std::string& pair, const std::string& area, const std::string& overlap,
                const std::string& overlapSquared) {
  return {"",
          pair,
          "",
          " NORMALIZED AMPLITUDE OVERLAP (C)=    " + std::string(" 0.99800") + " + j(" + " 0.00000" + ")",
          " NORMALIZED INTENSITY OVERLAP (KAPPA)=" + std::string(" 0.99600"),
          "   AREA OF AMPLITUDE OVERLAP=         " + overlap + " + j(" + " 0.000000E+00" + ")",
          "   AREA OF INTENSITY OVERLAP=         " + overlapSquared,
          "   AREA UNDER INTENSITY1=             " + area,
          "   AREA UNDER INTENSITY2=             " + area};
}
// Four points 0, 1, 2, 3: L = 3, overlap 2.994, its square 8.964036.
Lines fourBlock(const std::string& ref, const std::string& cmp) {
  return flatBlock(ref + " vs. " + cmp, " 0.300000E+01", " 0.299400E+01", " 0.896404E+01");
}

// The numbers of a result block, its layout checked line by line.
struct Block {
  double CREAL, CIMAG, KAPPA, RMULT, IMULT, NUMER, AR1, AR2;
};

Block readBlock(const Lines& r, std::size_t at, const std::string& pair) {
  const std::string F = R"(([ -]\d\.\d{5}))", E = R"(([ -]0\.\d{6}E[+-]\d\d))";
  const std::regex pattern[] = {
      std::regex(R"( NORMALIZED AMPLITUDE OVERLAP \(C\)=    )" + F + R"( \+ j\()" + F + R"(\))"),
      std::regex(R"( NORMALIZED INTENSITY OVERLAP \(KAPPA\)=)" + F),
      std::regex(R"(   AREA OF AMPLITUDE OVERLAP=         )" + E + R"( \+ j\()" + E + R"(\))"),
      std::regex(R"(   AREA OF INTENSITY OVERLAP=         )" + E),
      std::regex(R"(   AREA UNDER INTENSITY1=             )" + E),
      std::regex(R"(   AREA UNDER INTENSITY2=             )" + E)};
  std::vector<double> v;
  EXPECT_GE(r.size(), at + 9);
  if (r.size() < at + 9) return {};
  EXPECT_EQ(r[at], "");
  EXPECT_EQ(r[at + 1], pair);
  EXPECT_EQ(r[at + 2], "");
  for (std::size_t i = 0; i < 6; ++i) {
    std::smatch m;
    const std::string& line = r[at + 3 + i];
    EXPECT_TRUE(std::regex_match(line, m, pattern[i])) << line;
    for (std::size_t g = 1; g < m.size(); ++g) v.push_back(std::stod(m[g].str()));
  }
  if (v.size() != 8) return {};
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

class Olap : public t98::InProcess {
 protected:
  // OLAP of ref against names (NFILES = their number unless given), report
  // "r.ovp"; no descriptor may stay open, whatever the path.
  void olap(const std::string& ref, const Lines& names, int nfiles = -1) {
    std::array<Text72, 21> list;
    for (std::size_t k = 0; k < names.size(); ++k) list[k + 1] = names[k];
    const int before = openFds();
    OLAP(Text72(ref), Text72("r.ovp"), nfiles < 0 ? static_cast<int>(names.size()) : nfiles,
         list);
    EXPECT_EQ(openFds(), before) << "a file was left open";
  }

  // A near-field file written by nfBlock: points x(1..n), field E(x).
  void nearField(const std::string& name, int n, const std::function<double(int)>& x,
                 const Field& E, int cricket = 0) {
    std::vector<double> X(static_cast<std::size_t>(n + 1));
    std::vector<std::complex<double>> F(X.size());
    for (int i = 1; i <= n; ++i) {
      X[static_cast<std::size_t>(i)] = x(i);
      F[static_cast<std::size_t>(i)] = E(x(i));
    }
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    nfBlock(f, cricket, n, X, F);
    std::fclose(f);
  }
  // A constant field 1 + j0 at the positions xs.
  void flat(const std::string& name, const std::vector<double>& xs) {
    nearField(name, static_cast<int>(xs.size()),
              [&](int i) { return xs[static_cast<std::size_t>(i - 1)]; },
              [](double) { return std::complex<double>(1.0, 0.0); });
  }
  // The same at n points from x0 in steps of h.
  void flat(const std::string& name, int n, double x0, double h) {
    nearField(name, n, [=](int i) { return x0 + (i - 1) * h; },
              [](double) { return std::complex<double>(1.0, 0.0); });
  }
};

// A complex Gaussian compared with itself, unmarked against CRICKET-marked
// and back: C = 1 + j0 and KAPPA = 1, both areas equal to ∫exp(-x²)dx = √π.
// The tails reach 1E-105, so the file carries three-digit exponents
// written without the letter ("1.2345-105"), which must be read.
TEST_F(Olap, SelfComparisonMarkedAndUnmarked) {
  const Field E = [](double x) { return std::exp(-x * x / 2) * std::polar(1.0, 0.7 * x); };
  auto x = [](int i) { return -22.0 + (i - 1) * 0.1; };
  nearField("a.nf", 441, x, E, 0);
  nearField("b.nf", 441, x, E, 1);
  ASSERT_EQ(read("b.nf").substr(0, 2), "*\n");
  ASSERT_TRUE(std::regex_search(read("a.nf"), std::regex(R"(\d\.\d{4}-\d{3})")));

  const std::string one = " NORMALIZED AMPLITUDE OVERLAP (C)=     1.00000 + j( 0.00000)";
  const std::string kappa = " NORMALIZED INTENSITY OVERLAP (KAPPA)= 1.00000";
  const double kArea = std::sqrt(kPi);
  const double kTol = 1e-4;  // the file keeps five significant digits
  for (const auto& [ref, cmps] : std::vector<std::pair<std::string, Lines>>{
           {"a.nf", {"a.nf", "b.nf"}}, {"b.nf", {"a.nf"}}}) {
    SCOPED_TRACE(ref);
    olap(ref, cmps);
    EXPECT_EQ(outputLines(), Lines{});
    const Lines r = readLines("r.ovp");
    ASSERT_EQ(r.size(), 9 * cmps.size());
    for (std::size_t k = 0; k < cmps.size(); ++k) {
      const Block b = readBlock(r, 9 * k, ref + " vs. " + cmps[k]);
      EXPECT_EQ(r[9 * k + 3], one);
      EXPECT_EQ(r[9 * k + 4], kappa);
      EXPECT_EQ(r[9 * k + 7].substr(25), r[9 * k + 8].substr(25));  // equal areas
      EXPECT_NEAR(b.AR1, kArea, kTol);
      EXPECT_NEAR(b.RMULT, kArea, kTol);
      EXPECT_EQ(b.IMULT, 0.0);
      EXPECT_NEAR(b.NUMER, kArea * kArea, kTol);
    }
  }
}

// E1 = exp(-(x-a1)²/w1²) and E2 = exp(-(x-a2)²/w2²)·exp(jkx), the second on
// unequally spaced points over another range. With p = 1/w1² + 1/w2²,
// m = (a1/w1² + a2/w2²)/p and q = (a1-a2)²/(w1²+w2²):
//   ∫E1·conj(E2) dx = √(π/p)·exp(-q - k²/(4p))·exp(-jkm),
//   ∫|E1|² dx = w1·√(π/2),  ∫|E2|² dx = w2·√(π/2).
TEST_F(Olap, GaussianPairMatchesClosedForm) {
  const double a1 = 0.5, w1 = 1.0, a2 = 1.5, w2 = 1.6, k = 1.2;
  nearField("g1.nf", 361, [](int i) { return -9.0 + (i - 1) * 0.05; },
            [=](double x) { return std::complex<double>(std::exp(-(x - a1) * (x - a1) / (w1 * w1)), 0.0); });
  auto xb = [](int i) {  // from -8 to 10, steps from 0.04 to 0.1
    const double t = -1.0 + (i - 1) * 2.0 / 299;
    return 1.0 + 9.0 * (t + 0.5 * t * t * t) / 1.5;
  };
  nearField("g2.nf", 300, xb, [=](double x) {
    return std::exp(-(x - a2) * (x - a2) / (w2 * w2)) * std::polar(1.0, k * x);
  });

  const double p = 1 / (w1 * w1) + 1 / (w2 * w2);
  const double m = (a1 / (w1 * w1) + a2 / (w2 * w2)) / p;
  const double q = (a1 - a2) * (a1 - a2) / (w1 * w1 + w2 * w2);
  const std::complex<double> I =
      std::sqrt(kPi / p) * std::exp(-q - k * k / (4 * p)) * std::polar(1.0, -k * m);
  const double A1 = w1 * std::sqrt(kPi / 2), A2 = w2 * std::sqrt(kPi / 2);
  const std::complex<double> C = I / std::sqrt(A1 * A2);
  const double kappa = std::norm(I) / (A1 * A2);
  ASSERT_GT(std::abs(C.imag()), 0.1);  // the phase of E2 shows in C

  olap("g1.nf", {"g2.nf"});
  EXPECT_EQ(outputLines(), Lines{});
  const Lines r = readLines("r.ovp");
  ASSERT_EQ(r.size(), 9u);
  const Block b = readBlock(r, 0, "g1.nf vs. g2.nf");
  const double kTol = 1e-3;
  EXPECT_NEAR(b.CREAL, C.real(), kTol);
  EXPECT_NEAR(b.CIMAG, C.imag(), kTol);
  EXPECT_NEAR(b.KAPPA, kappa, kTol);
  EXPECT_NEAR(b.RMULT, I.real(), kTol);
  EXPECT_NEAR(b.IMULT, I.imag(), kTol);
  EXPECT_NEAR(b.NUMER, std::norm(I), kTol);
  EXPECT_NEAR(b.AR1, A1, kTol);
  EXPECT_NEAR(b.AR2, A2, kTol);
}

// Data lines in free format: commas and TABs as separators, a point over
// two lines, empty lines, D and letter-less exponents, signs, a lone
// trailing point, a sixth number that is not read. The field is the
// constant 1 + j0 at 0, 1, 2, 3, so the blocks are known by hand; the file
// also serves as a two-line-header reference.
TEST_F(Olap, FreeFormatDataLines) {
  flat("four.nf", 4, 0.0, 1.0);
  writeLines("odd.nf", {"*",
                        "any label line",
                        "0 , 0.0, 0 ,1.0D0,0",
                        "",
                        "1.\t9 9",
                        "\t 1e0 , +0.0",
                        ".2E1 1 -0.5E-0 +1 0.",
                        "3.0d0 1.0-120 0 100-2 0E+00 7"});
  olap("four.nf", {"odd.nf"});
  EXPECT_EQ(readLines("r.ovp"), fourBlock("four.nf", "odd.nf"));
  olap("odd.nf", {"four.nf"});
  EXPECT_EQ(readLines("r.ovp"), fourBlock("odd.nf", "four.nf"));
  EXPECT_EQ(outputLines(), Lines{});
}

// 500 points are accepted as reference and as comparison (a range of
// length 4.99: overlap 4.99·499/500 = 4.98002, its square 24.80060).
TEST_F(Olap, FiveHundredPointsAccepted) {
  flat("p500.nf", 500, 0.0, 0.01);
  olap("p500.nf", {"p500.nf"});
  EXPECT_EQ(readLines("r.ovp"),
            flatBlock("p500.nf vs. p500.nf", " 0.499000E+01", " 0.498002E+01", " 0.248006E+02"));
  EXPECT_EQ(outputLines(), Lines{});
}

// The largest near field the program writes, 1280 points, is read as
// reference and as comparison; past 500 points the common grid has as many
// steps as the larger file has points. Two Gaussians of 1280 and 900
// unequally spaced points against the closed form of the Gaussian pair,
// and the constant field against itself: the overlap runs over 1279 of
// the 1280 grid steps, C = 1279/1280 and KAPPA = C².
TEST_F(Olap, LargestNearFieldsRead) {
  static_assert(kOlapMaxPt == 1280);
  const double a1 = -0.3, w1 = 0.8, a2 = 0.4, w2 = 1.1;
  auto gauss = [](double a, double w) {
    return [=](double x) {
      return std::complex<double>(std::exp(-(x - a) * (x - a) / (w * w)), 0.0);
    };
  };
  nearField("g1.nf", kOlapMaxPt, [](int i) { return -7.0 + (i - 1) * 14.0 / 1279; }, gauss(a1, w1));
  auto xb = [](int i) {  // from -8 to 8, steps from 0.009 to 0.035
    const double t = -1.0 + (i - 1) * 2.0 / 899;
    return 4.0 * (t + t * t * t);
  };
  nearField("g2.nf", 900, xb, gauss(a2, w2));
  flat("p1280.nf", kOlapMaxPt, 0.0, 0.01);

  const double p = 1 / (w1 * w1) + 1 / (w2 * w2);
  const double q = (a1 - a2) * (a1 - a2) / (w1 * w1 + w2 * w2);
  const double I = std::sqrt(kPi / p) * std::exp(-q);
  const double A1 = w1 * std::sqrt(kPi / 2), A2 = w2 * std::sqrt(kPi / 2);
  olap("g1.nf", {"g2.nf"});
  EXPECT_EQ(outputLines(), Lines{});
  Lines r = readLines("r.ovp");
  ASSERT_EQ(r.size(), 9u);
  const Block g = readBlock(r, 0, "g1.nf vs. g2.nf");
  EXPECT_NEAR(g.CREAL, I / std::sqrt(A1 * A2), 2e-5);
  EXPECT_NEAR(g.KAPPA, I * I / (A1 * A2), 2e-5);
  EXPECT_NEAR(g.AR1, A1, 1e-5);
  EXPECT_NEAR(g.AR2, A2, 1e-5);

  olap("p1280.nf", {"p1280.nf"});
  r = readLines("r.ovp");
  ASSERT_EQ(r.size(), 9u);
  const Block c = readBlock(r, 0, "p1280.nf vs. p1280.nf");
  const double share = 1279.0 / 1280.0, L = 12.79;
  EXPECT_NEAR(c.CREAL, share, 5e-6);
  EXPECT_NEAR(c.KAPPA, share * share, 5e-6);
  EXPECT_NEAR(c.RMULT, L * share, 5e-6 * L);
  EXPECT_NEAR(c.AR1, L, 5e-6 * L);
}

// A reference that cannot be used: the console lines, the report (none
// when the reference is missing), and no comparison made.
TEST_F(Olap, ReferenceFailures) {
  flat("four.nf", 4, 0.0, 1.0);
  flat("three.nf", 3, 0.0, 1.0);
  flat("p1281.nf", kOlapMaxPt + 1, 0.0, 0.01);
  flat("twice.nf", {0.0, 1.0, 1.0, 2.0});
  flat("unordered.nf", {0.0, 2.0, 1.0, 3.0});
  struct Case {
    std::string ref;
    Lines console;
    bool made;  // whether a report file is made
    Lines report;
  };
  const Case cases[] = {
      {"gone.nf", {"\a **FILE NOT FOUND gone.nf"}, false, {}},
      {"p1281.nf",
       {"\a ** ERROR READING REFERENCE FILE", " ** NUMBER OF DATA POINTS > 1280"},
       true,
       {}},
      {"three.nf",
       {"\a ** ERROR INTEGRATING AREA UNDER INTENSITY1"},
       true,
       {" ** ERROR INTEGRATING AREA UNDER INTENSITY1", " ** LESS THAN 4 POINTS SUPPLIED"}},
      {"twice.nf",
       {"\a ** ERROR INTEGRATING AREA UNDER INTENSITY1"},
       true,
       {" ** ERROR INTEGRATING AREA UNDER INTENSITY1", " ** POINTS NOT ALL DISTINCT"}},
      {"unordered.nf",
       {"\a ** ERROR IN SPLINE OF REAL FIELD1"},
       true,
       {" ** ERROR IN SPLINE OF REAL FIELD1", " ** INPUT ABSCISSA ARE NOT ORDERED"}},
  };
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    fs::remove("r.ovp");
    olap(c.ref, {"four.nf"});
    const Lines all = outputLines();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(seen), all.end()), c.console);
    seen = all.size();
    EXPECT_EQ(fs::exists("r.ovp"), c.made);
    if (c.made) {
      EXPECT_EQ(readLines("r.ovp"), c.report);
    }
  }
}

// A comparison that cannot be made is skipped with its lines on the
// console and in the report, and the next file still gets its block. Names
// are cut to 20 characters (blank-padded when shorter) in the not-found and
// too-many-points lines, but appear in full in the line naming the pair.
// Ranges that do not overlap, or meet in one point, are skipped too.
TEST_F(Olap, SkippedComparisonThenValidFile) {
  flat("four.nf", 4, 0.0, 1.0);
  flat("three.nf", 3, 0.0, 1.0);
  flat("unordered.nf", {0.0, 2.0, 1.0, 3.0});
  flat("a_comparison_file_with_a_long_name.nf", kOlapMaxPt + 1, 0.0, 0.01);
  flat("far.nf", 4, 4.0, 1.0);
  flat("touch.nf", 4, 3.0, 1.0);
  struct Case {
    std::string name;
    Lines console;
    Lines report;  // before the block of the valid file
  };
  const std::string longName = "a_comparison_file_with_a_long_name.nf";
  const Lines noOverlap = {" ** POSITION RANGES DO NOT OVERLAP", " **...SKIPPED"};
  const Case cases[] = {
      {"gone.nf",
       {"\a", "", " ** FILE 'gone.nf             ' NOT FOUND", " **...SKIPPED"},
       {"", " ** FILE 'gone.nf             ' NOT FOUND", " **...SKIPPED"}},
      {"a_missing_file_with_a_long_name.nf",
       {"\a", "", " ** FILE 'a_missing_file_with_' NOT FOUND", " **...SKIPPED"},
       {"", " ** FILE 'a_missing_file_with_' NOT FOUND", " **...SKIPPED"}},
      {longName,
       {"\a", "", " ** ERROR READING FILE 'a_comparison_file_wi'",
        " ** NUMBER OF DATA POINTS > 1280", " **...SKIPPED"},
       {"", "four.nf vs. " + longName, "", " ** ERROR READING FILE 'a_comparison_file_wi'",
        " ** NUMBER OF DATA POINTS > 1280", " **...SKIPPED"}},
      {"three.nf",
       {"\a", "", " ** ERROR INTEGRATING AREA UNDER INTENSITY2", " ** LESS THAN 4 POINTS SUPPLIED",
        " ** ...SKIPPED"},
       {"", "four.nf vs. three.nf", "", " ** ERROR INTEGRATING AREA UNDER INTENSITY2",
        " ** LESS THAN 4 POINTS SUPPLIED", " ** ...SKIPPED"}},
      {"unordered.nf",
       {"\a", "", " ** ERROR IN SPLINE OF REAL FIELD2", " ** INPUT ABSCISSA ARE NOT ORDERED",
        " ** ...SKIPPED"},
       {"", "four.nf vs. unordered.nf", "", " ** ERROR IN SPLINE OF REAL FIELD2",
        " ** INPUT ABSCISSA ARE NOT ORDERED", " ** ...SKIPPED"}},
      {"far.nf", concat({"\a", ""}, noOverlap), concat({"", "four.nf vs. far.nf", ""}, noOverlap)},
      {"touch.nf", concat({"\a", ""}, noOverlap),
       concat({"", "four.nf vs. touch.nf", ""}, noOverlap)},
  };
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    olap("four.nf", {c.name, "four.nf"});
    const Lines all = outputLines();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(seen), all.end()), c.console);
    seen = all.size();
    EXPECT_EQ(readLines("r.ovp"), concat(c.report, fourBlock("four.nf", "four.nf")));
  }
}

// The count of comparison files: none gives its message and an empty
// report (an old one is replaced); more than 20 gives its message and the
// 20 names of the list are compared.
TEST_F(Olap, NumberOfComparisonFiles) {
  flat("four.nf", 4, 0.0, 1.0);
  write("r.ovp", "an old report\n");
  olap("four.nf", {}, 0);
  EXPECT_EQ(outputLines(), Lines{"\a ** NO. MUST BE >= 1"});
  EXPECT_EQ(read("r.ovp"), "");

  olap("four.nf", Lines(20, "four.nf"), 25);
  EXPECT_EQ(outputLines(), (Lines{"\a ** NO. MUST BE >= 1", "\a ** NO. MUST BE <= 20"}));
  Lines twenty;
  for (int k = 1; k <= 20; ++k) twenty = concat(twenty, fourBlock("four.nf", "four.nf"));
  EXPECT_EQ(readLines("r.ovp"), twenty);
}

// A data line that is not five numbers ends the whole call with the error
// report naming the file; later comparison files are not read, the report
// keeps what was written, and every file is closed (checked by olap()).
TEST_F(Olap, UnreadableDataLineEndsTheCall) {
  flat("four.nf", 4, 0.0, 1.0);
  const Lines explanation = {
      " > Verify that all files have at most 2 lines of characters at",
      "   the top of the file, and all other lines are the Luntar98",
      "   near field style files.  If there are two lines, then the",
      "   first line should contain an * as the first character.",
      "   the second line can contain any characters.  If there",
      "   is only one line, then the first line can contain any",
      "   any characters - typically column labels."};
  const std::string bad[] = {
      "0 1 2 abc 0",  "0 1 2 NaN 0",    "0 1 2 Inf 0",   "0 1 2 -infinity 0",
      "0 1 2 1.0E 0", "0 1 2 1..0 0",   "0 1 2 --1 0",   "0 1 2 1e999 0",
      "0 1 2 . 0",    "0 1 2 0x10 0",   "0 1 2 1.0f 0",  "0 1 2 1 0/",
      "0,1,,2,3",     ",0,1,2,3,4",     "0 1 2 1, ,0",
      // the header of a second block in the same file
      "        XXFT\t       NFINT\t       PHASE\t      NFREAL\t      NFIMAG"};
  for (const std::string& line : bad) {
    SCOPED_TRACE(line);
    writeLines("bad.nf", {"label", "-1 1 0 1 0", line, "1 1 0 1 0", "2 1 0 1 0"});
    const std::size_t seen = outputLines().size();
    olap("four.nf", {"bad.nf", "four.nf"});
    const Lines all = outputLines();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(seen), all.end()),
              concat({" LUNTAR98 ERROR REPORT:  Error Reading File... bad.nf"}, explanation));
    EXPECT_EQ(readLines("r.ovp"), (Lines{"", "four.nf vs. bad.nf"}));
  }

  // In the reference: nothing is compared, the report stays empty.
  writeLines("bad.nf", {"label", "0 1 2 x1 0"});
  const std::size_t seen = outputLines().size();
  olap("bad.nf", {"four.nf"});
  const Lines all = outputLines();
  EXPECT_EQ(Lines(all.begin() + static_cast<long>(seen), all.end()),
            concat({" LUNTAR98 ERROR REPORT:  Error Reading File... bad.nf"}, explanation));
  EXPECT_EQ(read("r.ovp"), "");
}

// A common range narrower than the grid can resolve: the grid points all
// coincide, the overlap integrals fail with their reason on the console,
// and the block is written all the same, with the overlaps 0.
TEST_F(Olap, UnresolvableCommonRangeStillWritesItsBlock) {
  flat("four.nf", 4, 0.0, 1.0);
  writeLines("edge.nf", {"label", "2.99999999999999 1 0 1 0", "4 1 0 1 0", "5 1 0 1 0",
                         "6 1 0 1 0"});
  olap("four.nf", {"edge.nf"});
  EXPECT_EQ(outputLines(), Lines{" ** POINTS NOT ALL DISTINCT"});
  const Block b = readBlock(readLines("r.ovp"), 0, "four.nf vs. edge.nf");
  EXPECT_EQ(b.CREAL, 0.0);
  EXPECT_EQ(b.KAPPA, 0.0);
  EXPECT_EQ(b.RMULT, 0.0);
  EXPECT_EQ(b.AR1, 3.0);
}

// ---- The numerical helpers ----

using Vec = std::vector<double>;

// A 1-based copy of v (element 0 unused).
Vec based(const Vec& v) {
  Vec r{0.0};
  r.insert(r.end(), v.begin(), v.end());
  return r;
}

// f = 2x³ − x² + 3x − 1 on unequal steps; its antiderivative
// x⁴/2 − x³/3 + 3x²/2 − x is 42 at 3 and 3.28125 at 1.5 (0 at 0).
TEST(Int4ptv2, ExactForCubicsOnUnequalSteps) {
  const Vec x = {0.0, 0.3, 1.1, 1.5, 2.6, 3.0};
  Vec f;
  for (double t : x) f.push_back(2 * t * t * t - t * t + 3 * t - 1);
  const Vec X = based(x), F = based(f);
  const double kTol = 1e-12;  // rounding of a few dozen operations
  int FAIL = 0;
  EXPECT_NEAR(INT4PTV2(X, F, 6, FAIL), 42.0, kTol);
  EXPECT_NEAR(INT4PTV2(X, F, 4, FAIL), 3.28125, kTol);
  EXPECT_EQ(FAIL, 0);
}

TEST(Int4ptv2, TooFewOrRepeatedPoints) {
  struct Case {
    Vec x;
    int FAIL;
  };
  const Case cases[] = {
      {{0, 1, 2}, 1},           // fewer than four points
      {{0, 1, 1, 2, 3}, 3},     // a zero step among the first four
      {{0, 1, 2, 3, 3, 4}, 3},  // a zero step further on
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    const Vec F(c.x.size() + 1, 1.0);
    int FAIL = 0;
    EXPECT_EQ(INT4PTV2(based(c.x), F, n, FAIL), 0.0) << n;
    EXPECT_EQ(FAIL, c.FAIL) << n;
  }
}

// Through (0,0), (1,1), (2,0) with zero end curvatures the middle second
// derivative M solves 4M = 6·(−1 − 1), so M = −3; at 0.5 and 1.5 the
// spline is 1/2 + (3/8)·3/6 = 0.6875, and left of 0 the first cubic is
// extended (at −1: a = 2, b = −1, value −1).
TEST(Spline, NaturalSplineThroughThreePoints) {
  const Vec X = based({0, 1, 2}), Y = based({0, 1, 0});
  Vec Y2(4, 9.0);
  int IER = 0;
  SPLINE(X, Y, 3, Y2, IER);
  EXPECT_EQ(IER, 0);
  EXPECT_EQ(Vec(Y2.begin() + 1, Y2.end()), (Vec{0, -3, 0}));

  const Vec XOUT = based({0.5, 1.5, 1.0, -1.0});
  Vec YOUT(5, 9.0);
  SPLINT(X, Y, Y2, 3, 4, XOUT, YOUT, IER);
  EXPECT_EQ(IER, 0);
  EXPECT_EQ(Vec(YOUT.begin() + 1, YOUT.end()), (Vec{0.6875, 0.6875, 1.0, -1.0}));
}

TEST(Spline, RefusedAbscissas) {
  Vec many(kOlapMaxPt + 1);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i);
  struct Case {
    Vec x;
    int IER;
  };
  const Case cases[] = {
      {{0}, 130},          {many, 129},         {{0, 1, 1, 2}, 131},
      {{0, 2, 1, 3}, 131}, {{3, 2, 2, 0}, 131}, {{1, 2, 3, 1}, 131},
      {{3, 2, 1, 0}, 0},  // strictly falling is accepted
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    const Vec X = based(c.x), Y(X.size(), 1.0);
    Vec Y2(X.size(), 0.0);
    int IER = 0;
    SPLINE(X, Y, n, Y2, IER);
    EXPECT_EQ(IER, c.IER) << n << " points from " << c.x[0];
  }
}

// Two equal bracketing abscissas give status 132 instead of a division by
// zero: a single point, and a repeated first point left of the data.
TEST(Spline, EqualBracketingAbscissasReported) {
  const Vec Y = based({1, 1, 1}), Y2 = based({0, 0, 0}), XOUT = based({-1.0});
  Vec YOUT(2, 0.0);
  int IER = 0;
  SPLINT(based({0, 0, 1}), Y, Y2, 3, 1, XOUT, YOUT, IER);
  EXPECT_EQ(IER, 132);
  IER = 0;
  SPLINT(based({0}), Y, Y2, 1, 1, XOUT, YOUT, IER);
  EXPECT_EQ(IER, 132);
}

TEST(Newx, EqualStepsOverTheCommonRange) {
  Vec XNEW(6, 0.0);
  NEWX(based({0, 1, 2, 3}), based({1, 2, 4, 5}), 4, 4, 4, XNEW);
  EXPECT_EQ(Vec(XNEW.begin() + 1, XNEW.end()), (Vec{1, 1.5, 2, 2.5, 3}));
}

}  // namespace
