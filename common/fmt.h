// Fixed-layout report lines: the classic edit descriptors, in one place.
//
//   Iw, Iw.m   integer right-aligned in w columns, at least m digits
//   Fw.d       fixed point, d decimals
//   Ew.d       exponent form with a "0." mantissa:  E12.5 of 12.345 is
//              " 0.12345E+02"; a three-digit exponent drops the "E"
//   ESw.d      scientific form, one digit before the point
//   Gw.d       Fw'.d' and 4 blanks for zero and for 0.1 <= |x| < 10**d,
//              otherwise Ew.d
//   Aw         text right-aligned in w columns, or its first w characters
//   nX         n blanks;  Tc  continue at column c;  "/" ends the record
// A value that does not fit its field is shown as w asterisks. Numbers are
// rounded correctly (to nearest, ties as the binary value decides); a
// negative value that rounds to zero keeps its minus sign.
//
// List-directed ("free format") lines start in column 1 with their first
// item: texts as they are, integers right-aligned in 12 columns, reals in
// 25 columns with 17 significant digits (a 1PG25.17 form): fixed point and
// 5 blanks for zero and for 0.1 <= |x| < 1E17, otherwise one digit before
// the point and a three-digit exponent, as 1.0000000000000000E+020.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ed {

// Single fields.
std::string I(long long v, int w, int m = -1);
std::string F(double v, int w, int d);
std::string E(double v, int w, int d);
std::string ES(double v, int w, int d);
std::string G(double v, int w, int d);
std::string A(std::string_view s, int w);

// The same four fields through snprintf, for every value and layout: what
// the fields above give, byte for byte (they are built without it where
// they can, see fmt.cpp).
namespace general {
std::string I(long long v, int w, int m = -1);
std::string F(double v, int w, int d);
std::string E(double v, int w, int d);
std::string ES(double v, int w, int d);
}  // namespace general

// One formatted statement: a sequence of records under construction.
struct Line {
  std::vector<std::string> done;  // finished records
  std::string cur;                // the record being written
  std::size_t pos = 0;            // next column - 1 within cur

  Line& I(long long v, int w, int m = -1);
  Line& F(double v, int w, int d);
  Line& E(double v, int w, int d);
  Line& ES(double v, int w, int d);
  Line& G(double v, int w, int d);
  Line& A(std::string_view s);  // text as it stands (a quoted literal)
  Line& A(std::string_view s, int w);
  Line& X(int n);
  Line& T(int c);
  Line& slash();  // "/": end the record, start a new one

  // Every record, the current one last.
  std::vector<std::string> records() const;
  // The single record (the current one) when no "/" was used.
  std::string str() const;
};

// A list-directed line.
struct List {
  std::string s;
  List& A(std::string_view text);
  List& I(long long v);
  List& R(double v);
};

// Writes every record of the statement as a line of the stream.
void put(std::FILE* f, const Line& line);
void put(std::FILE* f, const List& line);
// Writes a plain line (text and line end) to the stream.
void put(std::FILE* f, std::string_view text);
// Every record of the statement on the console.
void show(const Line& line);

}  // namespace ed
