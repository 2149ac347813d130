// The deck of a stack (see stackdeck.h).
#include "api/stackdeck.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace api {

namespace {

// The last column a number may use (VALU ends the line at 72).
constexpr std::size_t kLastColumn = 71;
constexpr std::size_t kMaxLayers = 100;
constexpr int kMaxModes = 10;

using Keys = std::vector<std::pair<std::string, std::string>>;

std::size_t digits(std::string_view mantissa) {
  std::size_t n = 0;
  for (char ch : mantissa) n += ch >= '0' && ch <= '9';
  return n;
}

// The keywords of one card, on as many lines as they need: the first named
// `name`, the rest `more` (a LAYER continues as LAYERnn: an unnumbered card
// would start the next layer).
void card(std::string& deck, const std::string& name, const std::string& more, const Keys& keys) {
  std::string line = name;
  bool empty = true;
  for (const auto& [key, value] : keys) {
    const std::string item = " " + key + "=" + value;
    if (!empty && line.size() + item.size() > kLastColumn) {
      if (more.empty()) throw std::invalid_argument(name + ": the values do not fit one card");
      deck += line + "\n";
      line = more;
    }
    if (line.size() + item.size() > kLastColumn)
      throw std::invalid_argument("the value " + value + " of " + key + " does not fit a deck card");
    line += item;
    empty = false;
  }
  deck += line + "\n";
}

std::string whole(int v) { return std::to_string(v); }

}  // namespace

std::string deckNum(double v) {
  if (!std::isfinite(v)) throw std::invalid_argument("a value is not a finite number");
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  std::size_t e = s.find('e');
  if (digits(std::string_view(s).substr(0, e)) > 15) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    s.assign(buf, r.ptr);
    e = s.find('e');
  }
  if (e == std::string::npos) return s;
  // to_chars writes e+05 / e-05: the deck takes E5 / E-5, one or two digits.
  std::string exp = s.substr(e + 1);
  const bool negative = exp[0] == '-';
  if (exp[0] == '-' || exp[0] == '+') exp.erase(0, 1);
  exp.erase(0, exp.find_first_not_of('0'));
  if (exp.empty()) exp = "0";
  if (exp.size() > 2) throw std::invalid_argument("the value " + s + " is outside a deck's range");
  return s.substr(0, e) + "E" + (negative ? "-" : "") + exp;
}

std::string stackDeck(const luntar98::Stack& stack, const luntar98::Options& o) {
  const auto& L = stack.layers;
  if (L.empty()) throw std::invalid_argument("the stack has no layers");
  if (L.size() > kMaxLayers)
    throw std::invalid_argument("the stack has " + std::to_string(L.size()) +
                                " layers; at most 100 are possible");
  if (o.modes < 0 || o.modes > kMaxModes)
    throw std::invalid_argument("modes must be 0 (all) or 1 to 10");
  std::string deck;
  card(deck, "CASE", "CASE",
       {{"KASE", "1"}, {"MN", whole(o.modes == 0 ? kMaxModes : o.modes)}, {"M0", "-1"},
        {"KGSS", "4"}, {"POLISH", "1"}});
  if (o.farField)
    card(deck, "CASE", "CASE",
         {{"FFPLT", "1"}, {"THETAX", deckNum(o.thetaMax)}, {"DTHETA", deckNum(o.thetaStep)},
          {"NBARFF", deckNum(o.nbarff)}});
  else
    card(deck, "CASE", "CASE", {{"NFPLT", o.nearField ? "1" : "0"}});
  card(deck, "CASE", "CASE", {{"FWHPTOL", deckNum(o.widthTolerance)}});
  if (o.maxLoss > 0.0) card(deck, "CASE", "CASE", {{"LEAKY", "1"}, {"ALPHAMAX", deckNum(o.maxLoss)}});
  const auto& b = stack.boundary;
  card(deck, "MODCON", "MODCON",
       {{"KPOL", whole(static_cast<int>(stack.polarisation))},
        {"KBC1", whole(b.kbc1)},
        {"KBC2", whole(b.kbc2)},
        {"KBD1", whole(b.kbd1)},
        {"KBD2", whole(b.kbd2)},
        {"APB1", deckNum(b.apb1)},
        {"APB2", deckNum(b.apb2)}});
  card(deck, "STRUCT", "STRUCT", {{"WVL", deckNum(stack.wavelength)}});
  card(deck, "GAMOUT", "GAMOUT", {{"GAMALL", o.allGamma ? "1" : "0"}});
  card(deck, "OUTPUT", "OUTPUT",
       {{"MODOUT", "0"}, {"DBOUT", "0"}, {"LYROUT", "0"}, {"NFOUT", "0"}, {"FFOUT", "0"}});
  for (std::size_t i = 0; i < L.size(); ++i) {
    const luntar98::Layer& l = L[i];
    Keys keys;
    if (l.matsys)
      keys = {{"MATSYS", deckNum(*l.matsys)}, {"XPERC", deckNum(l.x)}, {"YPERC", deckNum(l.y)}};
    else
      keys = {{"NREAL", deckNum(l.n)}};
    keys.emplace_back("NLOSS", deckNum(l.loss));
    // The outer layers are semi-infinite: whatever they carry is not read.
    const bool outer = i == 0 || i + 1 == L.size();
    keys.emplace_back("TL", outer ? "0" : deckNum(l.thickness));
    const std::size_t n = i + 1;
    // Columns 6-7 number a layer up to 99; layer 100 has one card only.
    const std::string more = n < 10    ? "LAYER0" + std::to_string(n)
                             : n < 100 ? "LAYER" + std::to_string(n)
                                       : std::string();
    card(deck, "LAYER", more, keys);
  }
  deck += "END\n";
  return deck;
}

}  // namespace api
