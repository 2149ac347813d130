// Edit descriptors and line composition. Every expected field ends in '|'
// so that leading and trailing blanks are visible; the strings were worked
// out independently with a Fortran compiler's formatted output, except
// where a comment says otherwise.
#include "common/fmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/console.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

struct IntCase {
  long long v;
  int w, m;
  const char* want;
};

TEST(Fmt, IntegerFields) {
  const IntCase cases[] = {
      {42, 5, -1, "   42|"},
      {-42, 5, -1, "  -42|"},
      {0, 3, -1, "  0|"},
      {3, 2, 2, "03|"},
      {0, 2, 2, "00|"},
      {-5, 4, 3, "-005|"},
      {0, 3, 0, "   |"},  // Iw.0 writes zero as blanks
      {123, 2, -1, "**|"},
      {-10, 2, -1, "**|"},
      {-5, 3, 3, "***|"},  // the sign needs a fourth column
      {5, 2, 3, "**|"},    // more digits asked for than the field holds
      {std::numeric_limits<long long>::min(), 20, -1, "-9223372036854775808|"},
      {std::numeric_limits<long long>::min(), 19, -1, "*******************|"},
  };
  for (const IntCase& c : cases)
    EXPECT_EQ(ed::I(c.v, c.w, c.m) + "|", c.want)
        << "I" << c.w << "." << c.m << " of " << c.v;
}

struct RealCase {
  const char* ed;  // F, E, ES or G
  int w, d;
  double v;
  const char* want;
};

std::string edit(const RealCase& c) {
  std::string k = c.ed;
  if (k == "F") return ed::F(c.v, c.w, c.d);
  if (k == "E") return ed::E(c.v, c.w, c.d);
  if (k == "ES") return ed::ES(c.v, c.w, c.d);
  return ed::G(c.v, c.w, c.d);
}

TEST(Fmt, RealFields) {
  const RealCase cases[] = {
      // Fw.d: correct rounding from the binary value (0.35 is stored below
      // the tie, 0.45 above it, 0.25 is an exact tie and goes to even).
      {"F", 5, 1, 0.25, "  0.2|"},
      {"F", 5, 1, 0.35, "  0.3|"},
      {"F", 5, 1, 0.45, "  0.5|"},
      {"F", 5, 1, -0.25, " -0.2|"},
      {"F", 6, 3, 9.9995, " 9.999|"},
      {"F", 6, 2, 123.456, "123.46|"},
      {"F", 7, 2, -123.456, "-123.46|"},
      {"F", 8, 5, 3.64, " 3.64000|"},
      {"F", 5, 0, 2.5, "   2.|"},
      // The zero before the point goes only when the field is too narrow.
      {"F", 4, 3, 0.5, ".500|"},
      {"F", 5, 3, -0.5, "-.500|"},
      {"F", 6, 3, -0.5, "-0.500|"},
      {"F", 3, 2, 0.001, ".00|"},
      {"F", 5, 0, 0.4, "   0.|"},
      {"F", 2, 0, 0.4, "0.|"},  // with no decimals the zero stays
      // Negative zero and negatives rounding to zero keep the sign.
      {"F", 5, 2, -0.001, "-0.00|"},
      {"F", 4, 2, -0.001, "-.00|"},
      {"F", 5, 2, -0.0, "-0.00|"},
      {"F", 5, 0, -0.4, "  -0.|"},
      // Too wide.
      {"F", 3, 2, -0.0, "***|"},
      {"F", 2, 2, 0.001, "**|"},
      {"F", 1, 0, 0.4, "*|"},
      {"F", 5, 2, 123.456, "*****|"},
      {"F", 6, 2, -123.456, "******|"},
      {"F", 13, 8, 1.0e15, "*************|"},
      {"F", 8, 3, kNaN, "     NaN|"},
      {"F", 8, 3, kInf, "Infinity|"},
      {"F", 3, 1, kInf, "Inf|"},
      {"F", 2, 1, kInf, "**|"},
      {"F", 9, 3, -kInf, "-Infinity|"},
      {"F", 5, 1, -kInf, " -Inf|"},
      {"F", 3, 1, -kInf, "***|"},

      // Ew.d: "0." mantissa; the optional zero as the width allows.
      {"E", 12, 5, 12.345, " 0.12345E+02|"},
      {"E", 11, 5, 12.345, "0.12345E+02|"},
      {"E", 10, 5, 12.345, ".12345E+02|"},
      {"E", 9, 5, 12.345, "*********|"},
      {"E", 12, 5, -12.345, "-0.12345E+02|"},
      {"E", 11, 5, -12.345, "-.12345E+02|"},
      {"E", 10, 5, -12.345, "**********|"},
      {"E", 6, 1, -12.345, "******|"},
      {"E", 12, 6, -12.345, "-.123450E+02|"},
      {"E", 12, 5, 0.0, " 0.00000E+00|"},
      {"E", 10, 5, 0.0, ".00000E+00|"},
      {"E", 12, 5, -0.0, "-0.00000E+00|"},
      {"E", 11, 4, 0.99995, " 0.1000E+01|"},  // rounds up into the next decade
      {"E", 11, 4, 0.99994, " 0.9999E+00|"},
      {"E", 9, 2, 0.135, " 0.14E+00|"},
      {"E", 9, 2, 0.145, " 0.14E+00|"},
      {"E", 9, 2, -1.0e-6, "-0.10E-05|"},
      // Exponents beyond two digits drop the letter.
      {"E", 12, 5, 1.0e99, " 0.10000+100|"},
      {"E", 12, 5, 9.999999e98, " 0.10000+100|"},
      {"E", 12, 5, 1.0e-99, " 0.10000E-98|"},
      {"E", 12, 5, -1.0e-100, "-0.10000E-99|"},
      {"E", 12, 5, 1.0e100, " 0.10000+101|"},
      {"E", 8, 1, -1.0e100, "-0.1+101|"},
      {"E", 7, 1, -1.0e100, "-.1+101|"},
      {"E", 6, 1, 1.0e100, ".1+101|"},
      {"E", 11, 4, kMax, " 0.1798+309|"},
      {"E", 12, 5, kTiny, " 0.49407-323|"},
      {"E", 12, 4, kNaN, "         NaN|"},

      // ESw.d: one nonzero digit before the point.
      {"ES", 12, 4, 12.345, "  1.2345E+01|"},
      {"ES", 12, 4, -12.345, " -1.2345E+01|"},
      {"ES", 11, 4, -12.345, "-1.2345E+01|"},
      {"ES", 10, 4, -12.345, "**********|"},
      {"ES", 12, 4, 0.0, "  0.0000E+00|"},
      {"ES", 12, 4, -0.0, " -0.0000E+00|"},
      {"ES", 12, 4, 9.99995, "  1.0000E+01|"},
      {"ES", 13, 6, -3.64e-7, "-3.640000E-07|"},
      {"ES", 12, 4, 1.0e100, "  1.0000+100|"},
      {"ES", 12, 4, -1.0e-100, " -1.0000-100|"},
      {"ES", 13, 6, kMax, " 1.797693+308|"},
      {"ES", 6, 0, 15.0, "2.E+01|"},
      {"ES", 6, 0, 25.0, "2.E+01|"},

      // Gw.d: F(w-4) and 4 blanks inside the rounding-aware range.
      {"G", 10, 4, 0.0, " 0.000    |"},
      {"G", 10, 4, -0.0, "-0.000    |"},
      {"G", 10, 4, 0.3, "0.3000    |"},
      {"G", 10, 4, -0.3, "-.3000    |"},
      {"G", 10, 4, 1.0, " 1.000    |"},
      {"G", 10, 4, 123.456, " 123.5    |"},
      {"G", 10, 4, 1234.5, " 1234.    |"},
      {"G", 10, 4, 12345.0, "0.1234E+05|"},
      {"G", 10, 4, 0.05, "0.5000E-01|"},
      {"G", 10, 4, 0.1, "0.1000    |"},
      {"G", 10, 4, 0.09999, "0.9999E-01|"},
      {"G", 10, 4, 0.099995, "0.1000    |"},  // stored above 0.099995
      {"G", 10, 4, 0.09999499999999999, "0.9999E-01|"},
      {"G", 10, 4, 9999.4999, " 9999.    |"},
      {"G", 10, 4, 9999.5, "0.1000E+05|"},
      {"G", 10, 4, -9999.5, "-.1000E+05|"},
      {"G", 10, 4, 10000.0, "0.1000E+05|"},
      {"G", 10, 4, 99.995, " 100.0    |"},  // stored above the tie
      {"G", 10, 4, 99.994, " 99.99    |"},
      // 9.9995 is stored just below 9.9995: four significant digits give
      // 9.999, so three decimals (worked by hand from the bounds; a
      // compiler that compares with the bound rounded to binary writes
      // 10.00 here).
      {"G", 10, 4, 9.9995, " 9.999    |"},
      {"G", 10, 1, 0.96, "    1.    |"},
      {"G", 10, 1, 9.6, "   0.1E+02|"},
      {"G", 10, 4, 1.0e100, "0.1000+101|"},
      {"G", 10, 4, -1.0e-100, "-.1000E-99|"},
      {"G", 8, 4, 0.0, ".000    |"},
      {"G", 8, 4, -0.0, "********|"},  // any overflow fills the whole field
      {"G", 8, 4, 0.3, "********|"},
      {"G", 9, 4, -0.3, "*********|"},
      {"G", 9, 4, -1.0e-3, "*********|"},
      {"G", 5, 4, 1.0, "*****|"},
      {"G", 3, 1, 0.0, "***|"},
      {"G", 10, 4, kNaN, "       NaN|"},
      {"G", 10, 4, -kInf, " -Infinity|"},
  };
  for (const RealCase& c : cases)
    EXPECT_EQ(edit(c) + "|", c.want) << c.ed << c.w << "." << c.d << " of " << c.v;
}

TEST(Fmt, TextFields) {
  EXPECT_EQ(ed::A("AB", 5) + "|", "   AB|");
  EXPECT_EQ(ed::A("ABCDE", 2) + "|", "AB|");
  EXPECT_EQ(ed::A("ABC", 3) + "|", "ABC|");
}

TEST(Fmt, ListDirected) {
  struct Case {
    double v;
    const char* want;
  };
  const Case reals[] = {
      {1.5, "  1.5000000000000000     |"},
      {-1.5, " -1.5000000000000000     |"},
      {0.0, "  0.0000000000000000     |"},
      {-0.0, " -0.0000000000000000     |"},
      {0.1, " 0.10000000000000001     |"},
      {1.0 / 3.0, " 0.33333333333333331     |"},
      {3.64, "  3.6400000000000001     |"},
      {12345678.9, "  12345678.900000000     |"},
      {1.0e16, "  10000000000000000.     |"},
      {1.0e17, "  1.0000000000000000E+017|"},
      {0.09, "  8.9999999999999997E-002|"},
      {1.0e20, "  1.0000000000000000E+020|"},
      {-1.0e-20, " -9.9999999999999995E-021|"},
      {1.0e100, "  1.0000000000000000E+100|"},
      {1.0e-300, "  1.0000000000000000E-300|"},
      {kNaN, "                      NaN|"},
      {-kInf, "                -Infinity|"},
  };
  for (const Case& c : reals) EXPECT_EQ(ed::List{}.R(c.v).s + "|", c.want) << c.v;

  EXPECT_EQ(ed::List{}.I(42).s + "|", "          42|");
  EXPECT_EQ(ed::List{}.I(-42).I(7).s + "|", "         -42           7|");
  // Texts and numbers follow each other with no separator of their own.
  EXPECT_EQ(ed::List{}.A("# of layers =").I(3).s, "# of layers =           3");
  EXPECT_EQ(ed::List{}.A("ABC").A("DEF").I(42).s, "ABCDEF          42");
}

// The fields built in place against the general path through snprintf, on
// values drawn to hit what goes wrong in a digit string: every binary
// exponent, decimal ties and values just beside them (which way they
// round), values that round up into the next decade, signed zeros,
// subnormals, the non-finite ones, and every width from too narrow to
// wider than the buffer of the fast path.
TEST(Fmt, FastFieldsAgreeWithTheGeneralPath) {
  std::mt19937_64 rng(20261213);
  auto bits = [&] {
    const std::uint64_t u = rng();
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  };
  std::uniform_int_distribution<int> pick(0, 9), digitsOf(0, 17), exp10(-30, 30);
  auto value = [&]() -> double {
    switch (pick(rng)) {
      case 0: return bits();  // any double, NaN and infinities included
      case 1: {               // a decimal tie k.5 * 10**e and its neighbours
        const double t = (static_cast<double>(rng() % 100000) + 0.5) * std::pow(10.0, exp10(rng));
        const int side = pick(rng) % 3;
        return side == 0 ? t : side == 1 ? std::nextafter(t, 0.0) : std::nextafter(t, kInf);
      }
      case 2: {  // 9.99..95 * 10**e: rounds into the next decade or not
        const double n = std::pow(10.0, digitsOf(rng) + 1);
        return (1.0 - 0.5 / n) * std::pow(10.0, exp10(rng));
      }
      case 3: return pick(rng) < 5 ? 0.0 : -0.0;
      case 4: return std::ldexp(static_cast<double>(rng() % 1000), -1074 + pick(rng));
      case 5: return -static_cast<double>(rng() % 1000000) / 1000.0;
      default: {  // a value of a table: a few digits at a modest exponent
        std::uniform_real_distribution<double> u(-10.0, 10.0);
        return u(rng) * std::pow(10.0, exp10(rng) / 3);
      }
    }
  };
  std::uniform_int_distribution<int> width(0, 70), decimals(0, 60), small(0, 12);
  for (int n = 0; n < 200000; ++n) {
    const double v = value();
    const int w = pick(rng) < 7 ? small(rng) + 1 : width(rng);
    const int d = pick(rng) < 7 ? small(rng) : decimals(rng);
    ASSERT_EQ(ed::F(v, w, d), ed::general::F(v, w, d)) << "F" << w << "." << d << " of " << v;
    ASSERT_EQ(ed::E(v, w, d), ed::general::E(v, w, d)) << "E" << w << "." << d << " of " << v;
    ASSERT_EQ(ed::ES(v, w, d), ed::general::ES(v, w, d)) << "ES" << w << "." << d << " of " << v;
    const auto i = static_cast<long long>(rng() >> (rng() % 64));
    const long long k = pick(rng) < 5 ? i : -i;
    const int m = pick(rng) < 3 ? -1 : small(rng) * 2;
    ASSERT_EQ(ed::I(k, w, m), ed::general::I(k, w, m)) << "I" << w << "." << m << " of " << k;
  }
}

std::string slurp(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int ch; (ch = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
  return s;
}

TEST(Fmt, LineComposition) {
  // A layer line of the structure listing.
  ed::Line layer;
  layer.A("LAYER").I(3, 2, 2).A("  ").A("NLOSS=").F(0.0, 8, 5).A("     ");
  layer.A("NREAL=").F(3.64, 8, 5).A("     ").A("TL=").F(0.0025, 8, 5);
  EXPECT_EQ(layer.str(), "LAYER03  NLOSS= 0.00000     NREAL= 3.64000     TL= 0.00250");

  // Tc pads forward and overwrites backward; nX counts from there.
  EXPECT_EQ(ed::Line{}.A("AB").T(10).A("C").str(), "AB       C");
  EXPECT_EQ(ed::Line{}.A("ABCDE").T(2).A("x").str(), "AxCDE");
  EXPECT_EQ(ed::Line{}.A("ABCDE").T(2).X(2).A("x").str(), "ABCxE");
  // Positioning alone never lengthens a record.
  EXPECT_EQ(ed::Line{}.A("AB").X(4).str(), "AB");
  EXPECT_EQ(ed::Line{}.A("AB").T(10).str(), "AB");

  EXPECT_EQ(ed::Line{}.X(2).A("Q").slash().X(3).A("R").records(),
            (std::vector<std::string>{"  Q", "   R"}));
  // Trailing record ends give empty lines; a column is per record.
  ed::Line ends;
  ends.A("AB").X(4).slash().slash();
  EXPECT_EQ(ends.records(), (std::vector<std::string>{"AB", "", ""}));
  EXPECT_EQ(ends.str(), "");

  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ed::put(f, ed::Line{});
  ed::put(f, ends);
  ed::put(f, ed::List{}.A("N=").I(1));
  ed::put(f, "plain");
  EXPECT_EQ(slurp(f), "\nAB\n\n\nN=           1\nplain\n");
  std::fclose(f);

  std::FILE* screen = std::tmpfile();
  ASSERT_NE(screen, nullptr);
  std::FILE* saved = con::out;
  con::out = screen;
  ed::show(ed::Line{}.A("A").slash().I(5, 3));
  con::out = saved;
  EXPECT_EQ(slurp(screen), "A\n  5\n");
  std::fclose(screen);
}

}  // namespace
