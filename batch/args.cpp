// The batch command line (see args.h).
#include "batch/args.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <sstream>

#include "deck/rdnpt.h"
#include "output/sweep.h"

namespace {

// Works byte by byte, casting to unsigned char so that bytes above 127 never reach std::toupper as
// negative values; card and keyword names are compared in upper case only.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

// Cards whose keywords only set values: a later card overrides an earlier
// one. LOOPX and LOOPZ add sweep entries instead, so they take no --set.
constexpr std::string_view kCards[] = {"CASE", "MODCON", "STRUCT", "OUTPUT", "GAMOUT"};

// Card lines end at column 72.
constexpr std::size_t kCardWidth = 72;

// Stores the reason and returns false, so a failing check can be a single `return fail(why, ...)`.
bool fail(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

}  // namespace

std::string Override::cardLine() const {
  std::string line = card;
  if (card == "LAYER") line += std::to_string(layer);
  return line + " " + key + "=" + value;
}

// Resets o first, so no field from an earlier parse survives a failed one, and keeps the text as
// typed in o.given. For example, "layer12.nreal=3.2" gives card LAYER, layer 12, key NREAL and
// value "3.2"; the value keeps its case.
bool parseSet(std::string_view text, Override& o, std::string& why) {
  o = Override{};
  o.given = std::string(text);
  const std::size_t eq = text.find('=');
  // The dot is searched only before the first '=', so a value such as 3.5 cannot supply it. With
  // no '=', substr(0, npos) is the whole text and the npos check below still refuses it.
  const std::size_t dot = text.substr(0, eq).find('.');
  if (eq == std::string_view::npos || dot == std::string_view::npos)
    return fail(why, "expected CARD.KEY=VALUE");
  std::string card = upper(text.substr(0, dot));
  o.key = upper(text.substr(dot + 1, eq - dot - 1));
  o.value = std::string(text.substr(eq + 1));
  // The suffix must be one or two digits, so std::stoi cannot throw or overflow here. "LAYER0" and
  // "LAYER00" pass this test and are refused as 0 just below.
  if (card.rfind("LAYER", 0) == 0 && card.size() > 5) {
    const std::string n = card.substr(5);
    if (n.size() > 2 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail(why, "a layer is named LAYER1 to LAYER99");
    o.layer = std::stoi(n);
    if (o.layer < 1) return fail(why, "a layer is named LAYER1 to LAYER99");
    card = "LAYER";
  } else if (card == "LAYER") {
    return fail(why, "name the layer: LAYERn." + o.key);
  } else if (std::find(std::begin(kCards), std::end(kCards), card) == std::end(kCards)) {
    return fail(why, "unknown card " + card + " (CASE, MODCON, STRUCT, OUTPUT, GAMOUT, LAYERn)");
  }
  o.card = card;
  // The keyword must be one of those cardKeys gives for the card; an empty key, as in "CASE.=1",
  // is refused as unknown.
  const auto keys = cardKeys(card.c_str());
  if (o.key.empty() || std::find(keys.begin(), keys.end(), o.key) == keys.end())
    return fail(why, "unknown keyword " + o.key + " of " + card);
  if (o.value.empty()) return fail(why, "no value");
  // One value only: nothing that would end it and start another keyword,
  // a comment or a card.
  for (char ch : o.value)
    if (ch == '=' || ch == '!' || ch == ',' || !std::isgraph(static_cast<unsigned char>(ch)))
      return fail(why, "the value must be one word without '=', '!' or ','");
  // kCardWidth - 1 is 71, so the whole line, card name and layer number included, must end by
  // column 71.
  if (o.cardLine().size() > kCardWidth - 1) return fail(why, "the card would pass column 71");
  return true;
}

// Returns a Parsed whose status is 2 with p.err set on any usage fault, and 0 with p.out set for
// --help or --version. Checks run in this order: parse, unknown options, flag conflicts, --set,
// --format, then -o.
Parsed parseArgs(int argc, const char* const* argv) {
  Parsed p;
  CLI::App app{"Luntar98: guided and leaky modes of multilayer planar waveguides.\n"
               "Evaluates each deck without prompts and writes its file set under the\n"
               "deck's name (without .l98) or the prefix of -o. Without arguments the\n"
               "interactive shell starts.",
               "luntar98"};
  app.set_version_flag("--version", "luntar98 " + std::string(kVersion));
  // Unknown options are kept, not refused at once, so that they are named
  // before any other fault (CLI11 would first report a missing DECK).
  app.allow_extras();
  std::vector<std::string> sets;
  std::string format = "csv,json,fields";
  app.add_option("DECK", p.opt.decks, "Deck files (*.l98) to evaluate")->required();
  app.add_option("-o,--output", p.opt.output, "Output prefix (one deck only)");
  app.add_option("--set", sets, "Override a deck value: CARD.KEY=VALUE, LAYERn.KEY=VALUE")
      ->allow_extra_args(false)
      ->type_name("CARD.KEY=VALUE");
  app.add_option("--format", format, "Machine-readable files: csv,json,fields")
      ->capture_default_str()
      ->type_name("LIST");
  bool noHtml = false;
  app.add_flag("--no-html", noHtml, "No report page PREFIX.html");
  app.add_flag("--svg", p.opt.svg, "Each figure of the report also as PREFIX.<figure>.svg");
  app.add_flag("-q,--quiet", p.opt.quiet, "No console output but faults");
  bool single = false, exact = false;
  app.add_flag("--single", single,
               "Deck numbers read in single precision, as the interactive shell reads them");
  app.add_flag("--exact", exact, "Deck numbers read in full double precision (the default)");
  // Seeded before the option is added, so without -j the job count keeps sweepThreads(0).
  p.opt.jobs = sweepThreads(0);
  app.add_option("-j,--jobs", p.opt.jobs,
                 "Threads for the points of a sweep (KGSS=4, 5); default: every core")
      ->check(CLI::Range(1, 256))
      ->type_name("N");
  app.add_option("--max-points", p.opt.maxPoints,
                 "Most points a deck's sweep may have; a deck asking for more is refused")
      ->capture_default_str()
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  app.footer(
      "A file fault ends the run with its report; nothing waits for Enter. A run\n"
      "whose output file would be a deck is refused before it writes anything.\n"
      "Exit status: 0 every mode converged; 1 a deck or file fault; 2 bad usage\n"
      "(an unknown option is named); 3 evaluated, but some mode did not converge.");

  // Returns p itself, so each usage fault ends parseArgs in one return.
  auto usage = [&](const std::string& message) {
    p.status = 2;
    p.err = "luntar98: " + message + "\nRun with --help for more information.\n";
    return p;
  };
  // The unknown options given, named in the usage message; empty if none.
  auto unknown = [&app]() {
    std::vector<std::string> given;
    for (const std::string& a : app.remaining())  // "--" is kept too, but it is no option
      if (a != "--") given.push_back(a);
    if (given.empty()) return std::string();
    std::string text = given.size() == 1 ? "unknown option " : "unknown options ";
    for (std::size_t i = 0; i < given.size(); ++i) text += (i > 0 ? ", " : "") + given[i];
    return text;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    // app.exit writes the help or version text into out and returns 0 for them; those are
    // successful runs, not faults.
    const int code = app.exit(e, out, err);
    if (code == 0) {
      p.status = 0;
      p.out = out.str();
      return p;
    }
    // A parse fault with unknown options present reports the unknown options instead of CLI11's
    // own message, for example a missing DECK.
    if (const std::string u = unknown(); !u.empty()) return usage(u);
    return usage(e.what());
  }
  // After a successful parse the extras are still waiting in app.remaining(), so they are checked
  // again here.
  if (const std::string u = unknown(); !u.empty()) return usage(u);
  p.opt.html = !noHtml;
  if (single && exact) return usage("--single and --exact are two readings of the deck; give one");
  // Exact reading is the default; only --single turns it off.
  p.opt.exact = !single;
  if (noHtml && p.opt.svg) return usage("--svg writes the figures of the report; drop --no-html");
  for (const std::string& s : sets) {
    Override o;
    std::string why;
    if (!parseSet(s, o, why)) return usage("--set " + s + ": " + why);
    p.opt.sets.push_back(o);
  }
  // The defaults are cleared so only the listed formats are on. Empty items, as in "csv,,json",
  // are skipped, and a list of commas alone turns nothing on and is refused below.
  p.opt.csv = p.opt.json = p.opt.fields = false;
  std::stringstream items(format);
  std::string item;
  bool any = false;
  while (std::getline(items, item, ',')) {
    if (item == "csv") p.opt.csv = true;
    else if (item == "json") p.opt.json = true;
    else if (item == "fields") p.opt.fields = true;
    else if (!item.empty()) return usage("--format: unknown format '" + item + "' (csv, json, fields)");
    any = any || !item.empty();
  }
  if (!any) return usage("--format: name at least one of csv, json, fields");
  // One prefix cannot name the file sets of several decks.
  if (!p.opt.output.empty() && p.opt.decks.size() > 1)
    return usage("-o names the output of one deck; " + std::to_string(p.opt.decks.size()) +
                 " decks given");
  return p;
}
