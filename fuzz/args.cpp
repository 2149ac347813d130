// Fuzz target: the batch command line. The input is split at NUL bytes
// into arguments and parsed with parseArgs; what it accepts must hold what
// the batch run relies on: -o only with one deck, at least one format, and
// every --set a single card of at most 71 columns that reads back as
// itself. Each accepted card is then read by the deck reader, placed before
// END of a small deck as the batch run places it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/args.h"
#include "deck/rdnpt.h"
#include "fuzz/harness.h"

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "==fuzz== %s: %s\n", what, detail.c_str());
  std::abort();
}

void check(const Override& o) {
  const std::string line = o.cardLine();
  if (line.size() > 71) broken("card past column 71", line);
  if (line.find_first_of("!,\n\r\t") != std::string::npos) broken("card with a separator", line);
  if (line.find('=') != line.rfind('=')) broken("card with two values", line);
  Override again;
  std::string why;
  if (!parseSet(o.given, again, why) || again.cardLine() != line)
    broken("--set does not read back", o.given);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args{"luntar98"};
  std::size_t start = 0;
  for (std::size_t i = 0; i <= in.size(); ++i)
    if (i == in.size() || in[i] == '\0') {
      args.emplace_back(in.substr(start, i - start));
      start = i + 1;
    }
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  const Parsed p = parseArgs(static_cast<int>(argv.size()), argv.data());
  if (p.status != -1) {
    if (p.status != 0 && p.status != 2) broken("status", std::to_string(p.status));
    return 0;
  }
  const Options& o = p.opt;
  if (o.decks.empty()) broken("no deck accepted", "");
  if (!o.output.empty() && o.decks.size() != 1) broken("-o with several decks", o.output);
  if (!o.csv && !o.json && !o.fields) broken("no format", "");
  if (o.jobs < 1 || o.jobs > 256) broken("thread count", std::to_string(o.jobs));
  if (o.sets.empty()) return 0;

  std::string deck = "CASE   MN=1\nLAYER  NREAL=3.4 TL=0\nLAYER  NREAL=3.6 TL=0.2\n";
  for (const Override& s : o.sets) {
    check(s);
    deck += s.cardLine() + "\n";
  }
  deck += "LAYER  NREAL=3.4 TL=0\nEND\n";
  Session& st = fz::session();
  fz::begin("");
  fz::file("fuzz.l98", deck);
  st.FILESM_MOD.TFILE = "fuzz.l98";
  fz::run([&] { RDNPT(st, st.FILESM_MOD.TFILE); });
  return 0;
}
