// Fixed-length, blank-padded texts: the program's only string type for
// names, messages and card fields. Assignment cuts a longer value to N
// characters and pads a shorter one with blanks; columns are 1-based.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t N>
struct Text {
  std::array<char, N> c;

  Text() { c.fill(' '); }
  Text(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  template <std::size_t M>
  Text& operator=(const Text<M>& o) {
    assign(o.view());
    return *this;
  }

  void assign(std::string_view s) {
    c.fill(' ');
    for (std::size_t i = 0; i < N && i < s.size(); ++i) c[i] = s[i];
  }
  static constexpr int len() { return static_cast<int>(N); }
  // All N characters, trailing blanks included.
  std::string_view view() const { return {c.data(), N}; }
  std::string str() const { return std::string(view()); }
  // Without trailing blanks.
  std::string trim() const { return std::string(trimmed(view())); }
  bool blank() const {
    for (char ch : c)
      if (ch != ' ') return false;
    return true;
  }
  // Column i, 1 <= i <= N.
  char& at(int i) { return c.at(static_cast<std::size_t>(i - 1)); }
  char at(int i) const { return c.at(static_cast<std::size_t>(i - 1)); }
  // Columns i..j (1-based, inclusive), as Fortran's T(i:j).
  std::string_view sub(int i, int j) const {
    return view().substr(static_cast<std::size_t>(i - 1),
                         static_cast<std::size_t>(j - i + 1));
  }
  // Equality ignores trailing blanks, as comparisons of texts do.
  bool operator==(std::string_view s) const { return trimmed(view()) == trimmed(s); }
  template <std::size_t M>
  bool operator==(const Text<M>& o) const { return trimmed(view()) == trimmed(o.view()); }

  static std::string_view trimmed(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return s.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
};

using Text72 = Text<72>;
