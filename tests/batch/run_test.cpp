// The batch command line end to end: the built program on the example
// decks, its files checked against its own report of the same run and
// against the whole-record writers, and its exit statuses, overrides,
// faults and console.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/records.h"
#include "deck/rdnpt.h"
#include "output/sweep.h"
#include "support/run.h"
#include "support/state.h"

namespace {

using t98::Sandbox;

using t98::example;

const char* const kExamples[] = {"default.l98",  "slabte.l98",   "slabtm.l98",  "grinsch.l98",
                                 "ingaasp.l98",  "wvlsweep.l98", "tlsweep.l98", "farfield.l98",
                                 "multimod.l98", "allmodes.l98"};

// A table of CSV rows by column name (no quoted cells in these files).
struct Csv {
  std::vector<std::string> head;
  std::vector<std::map<std::string, std::string>> rows;
};
Csv readCsv(const std::string& text) {
  Csv c;
  for (const std::string& line : t98::splitLines(text)) {
    std::vector<std::string> cells(1);
    for (char ch : line) {
      if (ch == ',') cells.emplace_back();
      else cells.back().push_back(ch);
    }
    if (c.head.empty()) {
      c.head = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < c.head.size() && i < cells.size(); ++i) row[c.head[i]] = cells[i];
    c.rows.push_back(row);
  }
  return c;
}

// What the report of a run says: the effective index of every root in the
// order of the search (the line after a mode line), and every confinement
// factor as (mode, layer, value).
struct Report {
  std::vector<std::pair<double, double>> wz;
  std::vector<std::tuple<int, int, double>> gamma;
};
Report readReport(const std::string& text) {
  static const std::regex wz(R"(^ +WZ=\(\s*(\S+),\s*(\S+)\)\s+PHR=)");
  static const std::regex gamma(R"(^  MODE\s+(\d+):\s+LAYER=\s*(\d+)\s+GAMMA=\s*(\S+))");
  Report r;
  std::smatch m;
  for (const std::string& line : t98::splitLines(text)) {
    if (std::regex_search(line, m, wz)) r.wz.emplace_back(std::stod(m[1]), std::stod(m[2]));
    else if (std::regex_search(line, m, gamma))
      r.gamma.emplace_back(std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3]));
  }
  return r;
}

TEST(BatchRun, EveryExampleAgreesWithItsOwnReport) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    Sandbox sb;
    sb.write(name, example(name));
    // The report is what the files are checked against: wanted in every deck.
    const auto r = sb.runArgs({"-q", "--set", "OUTPUT.MODOUT=1", name}, "", 300);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string stem = std::string(name).substr(0, std::string(name).size() - 4);
    const Report rep = readReport(sb.read(stem + ".ot"));
    const Csv csv = readCsv(sb.read(stem + ".modes.csv"));
    const auto json = nlohmann::json::parse(sb.read(stem + ".json"));

    // n_eff: the report's 8 decimals; every slot of these decks converges.
    std::vector<std::pair<double, double>> fromCsv, fromJson;
    std::vector<std::tuple<int, int, double>> gammaCsv;
    for (const auto& row : csv.rows) {
      ASSERT_EQ(row.at("status"), "converged");
      fromCsv.emplace_back(std::stod(row.at("neff_re")), std::stod(row.at("neff_im")));
      for (const std::string& h : csv.head)
        if (h.rfind("gamma_", 0) == 0 && !row.at(h).empty())
          gammaCsv.emplace_back(std::stoi(row.at("slot")), std::stoi(h.substr(6)),
                                std::stod(row.at(h)));
    }
    for (const auto& p : json["points"])
      for (const auto& m : p["modes"])
        fromJson.emplace_back(m["neff"]["re"].get<double>(), m["neff"]["im"].get<double>());
    ASSERT_EQ(fromCsv.size(), rep.wz.size());
    ASSERT_EQ(fromJson.size(), rep.wz.size());
    for (std::size_t i = 0; i < rep.wz.size(); ++i) {
      EXPECT_NEAR(fromCsv[i].first, rep.wz[i].first, 0.6e-8);
      EXPECT_NEAR(fromCsv[i].second, rep.wz[i].second, 0.6e-8);
      EXPECT_EQ(fromJson[i], fromCsv[i]);
    }
    // Confinement factors: the report's E12.6, a mantissa of 6 decimals.
    ASSERT_EQ(gammaCsv.size(), rep.gamma.size());
    for (std::size_t i = 0; i < rep.gamma.size(); ++i) {
      const auto [m, l, g] = rep.gamma[i];
      EXPECT_EQ(std::get<0>(gammaCsv[i]), m);
      EXPECT_EQ(std::get<1>(gammaCsv[i]), l);
      const double unit = 1e-6 * std::pow(10.0, std::floor(std::log10(std::abs(g))) + 1.0);
      EXPECT_NEAR(std::get<2>(gammaCsv[i]), g, 0.51 * unit);
    }
  }
}

// The files the shell writes stay what they are: the batch run of a deck
// read as the shell reads it (--single) writes the .ot, .db, .ly, .nf and
// .ff files of the shell's EVAL.
TEST(BatchRun, ReportFilesEqualTheShells) {
  for (const char* name : {"farfield.l98", "wvlsweep.l98", "allmodes.l98"}) {
    SCOPED_TRACE(name);
    Sandbox shell, batch;
    shell.write(name, example(name));
    batch.write(name, example(name));
    const std::string stem = std::string(name).substr(0, std::string(name).size() - 4);
    shell.write("luntar98.cfg", "a\nb\nc\nOFF\n" + std::string(name) + "\n" + stem + "\nA\nEVAL\n");
    ASSERT_EQ(shell.run("", 300).status, 0);
    ASSERT_EQ(batch.runArgs({"-q", "--single", name}, "", 300).status, 0);
    for (const char* ext : {".ot", ".db", ".ly", ".nf", ".ff"}) {
      EXPECT_EQ(batch.exists(stem + ext), shell.exists(stem + ext)) << ext;
      EXPECT_EQ(batch.read(stem + ext), shell.read(stem + ext)) << ext;
    }
    EXPECT_FALSE(batch.exists("luntar98.cfg"));
  }
}

// A deck's numbers are read as the nearest doubles of their decimals unless
// --single asks for the shell's reading, whose single-precision wavelength
// the CSV and JSON then show to its last digit.
TEST(BatchRun, DecksAreReadInFullPrecisionUnlessSingle) {
  struct Case {
    std::vector<std::string> args;
    double wavelength;
    const char* csv;
  };
  const Case cases[] = {
      {{"-q", "allmodes.l98"}, 0.98, "0.98"},
      {{"-q", "--exact", "allmodes.l98"}, 0.98, "0.98"},
      // The shell's reading sums the digits in single precision.
      {{"-q", "--single", "allmodes.l98"}, 0.9800000465475023, "0.9800000465475023"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    Sandbox sb;
    sb.write("allmodes.l98", example("allmodes.l98"));
    ASSERT_EQ(sb.runArgs(c.args).status, 0);
    const Csv csv = readCsv(sb.read("allmodes.modes.csv"));
    ASSERT_EQ(csv.rows.size(), 5u);
    for (const auto& row : csv.rows) EXPECT_EQ(row.at("wavelength_um"), c.csv);
    const auto json = nlohmann::json::parse(sb.read("allmodes.json"));
    EXPECT_EQ(json["points"][0]["wavelength_um"].get<double>(), c.wavelength);
    EXPECT_EQ(json["settings"]["exact"].get<bool>(), c.args[1] != "--single");
  }
}

// A slab guide whose CASE card follows.
const std::string kSlab =
    "MODCON KPOL=1\nSTRUCT WVL=0.85\nOUTPUT MODOUT=1 DBOUT=1 WZRO=1 QZRO=1 GAMMAO=1\n"
    "GAMOUT LAYGAM=2\nLAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.2\nLAYER  NREAL=3.4 TL=0.0\n";

TEST(BatchRun, SetGivesWhatTheEditedDeckGives) {
  struct Case {
    std::vector<std::string> sets;
    std::string edited;  // the same deck with the values written in
  };
  const std::string kCase = "CASE   MN=1 QZMR=12.0\n";
  const Case cases[] = {
      {{"STRUCT.WVL=0.9"},
       kCase + "MODCON KPOL=1\nSTRUCT WVL=0.9\nOUTPUT MODOUT=1 DBOUT=1 WZRO=1 QZRO=1 GAMMAO=1\n"
               "GAMOUT LAYGAM=2\nLAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.2\n"
               "LAYER  NREAL=3.4 TL=0.0\n"},
      {{"LAYER2.TL=0.3", "modcon.kpol=2"},
       kCase + "MODCON KPOL=2\nSTRUCT WVL=0.85\nOUTPUT MODOUT=1 DBOUT=1 WZRO=1 QZRO=1 GAMMAO=1\n"
               "GAMOUT LAYGAM=2\nLAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.3\n"
               "LAYER  NREAL=3.4 TL=0.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sets[0]);
    Sandbox sb;
    sb.write("d.l98", kCase + kSlab + "END\n");
    sb.write("e.l98", c.edited + "END\n");
    std::vector<std::string> args{"-q"};
    for (const auto& s : c.sets) args.insert(args.end(), {"--set", s});
    args.emplace_back("d.l98");
    ASSERT_EQ(sb.runArgs(args).status, 0);
    ASSERT_EQ(sb.runArgs({"-q", "e.l98"}).status, 0);
    EXPECT_EQ(sb.read("d.ot"), sb.read("e.ot"));
    EXPECT_EQ(sb.read("d.modes.csv"), sb.read("e.modes.csv"));
    EXPECT_NE(sb.read("d.modes.csv"), "");
    // The deck itself is left as it was, and no copy stays behind.
    EXPECT_EQ(sb.read("d.l98"), kCase + kSlab + "END\n");
  }
}

// The structure in the JSON names the material model of every layer whose
// index it gave, and none where a later card set the index itself.
TEST(BatchRun, JsonNamesEachLayersMaterial) {
  Sandbox sb;
  sb.write("ingaasp.l98", example("ingaasp.l98"));
  ASSERT_EQ(sb.runArgs({"-q", "--set", "LAYER3.NREAL=3.55", "ingaasp.l98"}).status, 0);
  const auto layers = nlohmann::json::parse(sb.read("ingaasp.json"))["points"][0]["layers"];
  ASSERT_EQ(layers.size(), 5u);
  const double y[] = {0.0, 0.33, -1.0, 0.33, 0.0};  // -1: no material
  for (std::size_t L = 0; L < 5; ++L) {
    SCOPED_TRACE(L + 1);
    if (y[L] < 0) {
      EXPECT_FALSE(layers[L].contains("material"));
      EXPECT_NEAR(layers[L]["n"].get<double>(), 3.55, 1e-6);  // read as the deck reads
      continue;
    }
    const auto& m = layers[L]["material"];
    EXPECT_EQ(m["matsys"].get<double>(), 1.0);
    EXPECT_EQ(m["system"], "InGaAsP");
    EXPECT_NEAR(m["y"].get<double>(), y[L], 1e-7);
  }
  // The deck's own figures for InP and InGaAsP (lambda-g 1.1 um) at 1.3 um.
  EXPECT_NEAR(layers[0]["n"].get<double>(), 3.2008, 1e-4);
  EXPECT_NEAR(layers[1]["n"].get<double>(), 3.3428, 1e-4);
}

TEST(BatchRun, ExitStatuses) {
  struct Case {
    const char* name;
    std::string deck;
    std::vector<std::string> args;
    int status;
    const char* err;  // in standard error
  };
  const Case cases[] = {
      {"converged", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n", {}, 0, ""},
      {"typo", "CASE   MN=1 KPLO=1\n" + kSlab + "END\n", {}, 1, "d.l98:1:"},
      {"unknown card", "CSAE   MN=1\n" + kSlab + "END\n", {}, 1, "d.l98:1:"},
      {"missing deck", "", {"gone.l98"}, 1, "gone.l98: cannot open the deck"},
      {"sweep range", "CASE   MN=1 QZMR=12.0\n" + kSlab +
                          "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.80\nEND\n",
       {}, 1,
       "d.l98:9:33: the sweep of WVL from 0.85 in steps of 0.01 never reaches its final value "
       "FINV=0.8\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.80\n"},
      {"too many far-field angles",
       "CASE   MN=1 QZMR=12.0 FFPLT=1 DTHETA=0.1\n" + kSlab + "END\n", {}, 1,
       "TOO MANY POINTS FOR FAR FIELD"},
      {"bad value by --set", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n",
       {"--set", "STRUCT.WVL=abc", "d.l98"}, 1, "d.l98: --set STRUCT.WVL=abc: "},
      {"bad usage", "", {"--nonsense", "d.l98"}, 2, "unknown option --nonsense"},
      {"unknown option alone", "", {"--nonsense"}, 2, "unknown option --nonsense"},
      {"iteration limit", "CASE   MN=1 QZMR=12.0 IL=1 EPS1=1E-14 EPS2=1E-14\n" + kSlab + "END\n",
       {}, 3, ""},
      // LAYER9 on a stack of three would add five layers of index 0.
      {"layer beyond the stack by --set", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n",
       {"-q", "--set", "LAYER9.TL=1", "d.l98"}, 1,
       "d.l98: --set LAYER9.TL=1: layer 9 leaves layers 4 to 8 described by no card (index 0): "
       "the stack before it ends at layer 3\n"},
      {"KPOL 3", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n", {"-q", "--set", "MODCON.KPOL=3", "d.l98"},
       1, "value of KPOL on MODCON card cannot be used: KPOL is 1 (TE) or 2 (TM)"},
      // 21 points from 0.85 to 0.87: beyond a limit of 20, within one of 21.
      {"sweep beyond the point limit", "CASE   MN=1 QZMR=12.0\n" + kSlab +
       "LOOPZ1 ILZ='WVL' ZINC=0.001 FINV=0.87\nEND\n", {"-q", "--max-points", "20", "d.l98"}, 1,
       "d.l98:9:34: the sweep has 21 points, beyond the limit of 20\n"},
      {"sweep within a raised limit", "CASE   MN=1 QZMR=12.0\n" + kSlab +
       "LOOPZ1 ILZ='WVL' ZINC=0.001 FINV=0.87\nEND\n", {"-q", "--max-points", "21", "d.l98"}, 0, ""},
      {"a thousand million points by default", "CASE   MN=1 QZMR=12.0\n" + kSlab +
       "LOOPX1 ILX='TL' LAYCH=2 XINC=1E-9 FINV=1.2\nEND\n", {}, 1,
       "beyond the limit of 10000000\n"},
      {"no point limit", "", {"--max-points", "0", "d.l98"}, 2, "--max-points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb;
    if (!c.deck.empty()) sb.write("d.l98", c.deck);
    const auto r = sb.runArgs(c.args.empty() ? std::vector<std::string>{"-q", "d.l98"} : c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 1) {
      EXPECT_FALSE(sb.exists("d.modes.csv"));
    }
    if (c.status == 3) {
      EXPECT_NE(sb.read("d.modes.csv").find(",not converged,,,4,,"), std::string::npos);
    }
  }
}

// Every kind of mode through the batch run: a laser on a substrate above
// its mode's index guides nothing, which the run says on standard error
// (status 3) instead of writing empty rows in silence; with LEAKY=1 its
// leaky fundamental mode comes out marked in the report, the CSV, the JSON
// and the page. A guide with more modes than a deck's ten slots warns.
TEST(BatchRun, LeakyModesAreMarkedAndNoResultIsSilent) {
  const std::string laser =
      "MODCON KPOL=1\nSTRUCT WVL=0.98\nOUTPUT MODOUT=1 DBOUT=1\n"
      "LAYER  NREAL=3.37 TL=0.0\nLAYER  NREAL=3.45 TL=0.2\nLAYER  NREAL=3.37 TL=1.5\n"
      "LAYER  NREAL=3.52 TL=0.0\nEND\n";
  {
    Sandbox sb;
    sb.write("d.l98", "CASE   MN=2 M0=-1 KGSS=4\n" + laser);
    const auto r = sb.runArgs({"-q", "d.l98"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("d.l98: no mode found at any point"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("LEAKY=1"), std::string::npos) << r.err;
  }
  {
    Sandbox sb;
    sb.write("d.l98", "CASE   MN=2 M0=-1 KGSS=4 LEAKY=1 ALPHAMAX=100\n" + laser);
    const auto r = sb.runArgs({"-q", "d.l98"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string ot = sb.read("d.ot");
    EXPECT_NE(ot.find(" THE STRUCTURE GUIDES  0 MODES."), std::string::npos);
    EXPECT_NE(ot.find(" AND  1 LEAKY MODES OF LOSS BELOW ALPHAMAX="), std::string::npos);
    EXPECT_NE(ot.find("LEAKY: INTO THE BOTTOM CLADDING."), std::string::npos);
    EXPECT_NE(ot.find("NO FURTHER MODE."), std::string::npos);
    EXPECT_NE(sb.read("d.modes.csv").find(",TE,TE0,converged,leaky,bottom,"), std::string::npos);
    EXPECT_NE(sb.read("d.json").find("\"kind\": \"leaky\""), std::string::npos);
    EXPECT_NE(sb.read("d.html").find("TE0 (leaky into the bottom)"), std::string::npos);
  }
  {
    // A 7.7 um slab of 3.6 in 3.4 at 0.85 um guides 22 TE modes (the
    // whole part of 1 + 2 d sqrt(3.6**2 - 3.4**2) / wavelength = 22.4).
    Sandbox sb;
    sb.write("d.l98",
             "CASE   MN=10 M0=-1 KGSS=4\nMODCON KPOL=1\nSTRUCT WVL=0.85\nOUTPUT MODOUT=1\n"
             "LAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=7.7\nLAYER  NREAL=3.4 TL=0.0\nEND\n");
    // Warnings are console output: not with -q.
    const auto r = sb.runArgs({"--no-html", "d.l98"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: 12 modes found beyond the 10 slots"), std::string::npos)
        << r.err;
    EXPECT_NE(sb.read("d.ot").find("  12 MODES FOUND BEYOND THE MN=10 SLOTS ARE LEFT OUT."),
              std::string::npos);
  }
}

// A deck that is no regular file is refused unopened: the open of a FIFO
// without writer would wait for ever, a device would be read without end.
TEST(BatchRun, DecksThatAreNoFileAreRefused) {
  Sandbox sb;
  std::filesystem::create_directory(sb.dir / "folder.l98");
  ASSERT_EQ(mkfifo((sb.dir / "fifo.l98").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", sb.dir / "zero.l98");
  const auto r = sb.runArgs({"-q", "folder.l98", "fifo.l98", "zero.l98"}, "", 20);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "folder.l98: cannot open the deck: is a directory\n"
            "fifo.l98: cannot open the deck: is not a regular file\n"
            "zero.l98: cannot open the deck: is not a regular file\n");
}

// The search from guesses (KGSS 1) finds whichever root lies near each
// guess: the label is the order of the root found, not its slot. For the
// TE modes of a symmetric slab the order m is that of the closed form:
// kappa*d lies in (m*pi, (m+1)*pi), kappa = k0*sqrt(n1**2 - QZ).
TEST(BatchRun, GuessedRootsAreLabelledByTheOrderOfTheirField) {
  const double n1 = 3.6, d = 2.0, k0 = 2.0 * std::numbers::pi / 0.85;
  std::set<int> orders;
  for (const char* guess : {"12.95", "12.85", "12.6", "12.4", "12.0", "11.8"}) {
    SCOPED_TRACE(guess);
    Sandbox sb;
    sb.write("d.l98", std::string("CASE KGSS=1 MN=1 QZMR=") + guess +
                          "\nSTRUCT WVL=0.85\nLAYER NREAL=3.4\nLAYER NREAL=3.6 TL=2.0\n"
                          "LAYER NREAL=3.4\nEND\n");
    ASSERT_EQ(sb.runArgs({"-q", "--no-html", "--format", "csv", "d.l98"}).status, 0);
    const Csv csv = readCsv(sb.read("d.modes.csv"));
    ASSERT_EQ(csv.rows.size(), 1u);
    const auto& row = csv.rows[0];
    const double qz = std::stod(row.at("qz_re"));
    const int m = static_cast<int>(std::floor(k0 * std::sqrt(n1 * n1 - qz) * d / std::numbers::pi));
    EXPECT_EQ(row.at("label"), "TE" + std::to_string(m));
    EXPECT_EQ(row.at("mode_order"), std::to_string(m));
    orders.insert(m);
  }
  EXPECT_GE(orders.size(), 5u);  // the guesses reach five of the six orders
}

// A root the root finder takes as converged (here with tolerances that
// take anything) but that no mode of a lossless guide can have is not
// converged, and the report says why.
TEST(BatchRun, RootsNoModeCanHaveAreNotConverged) {
  const struct {
    const char* guess;
    const char* reason;
  } cases[] = {
      {"QZMR=14", "NOT A MODE: RE QZ ABOVE EVERY LAYER'S QN."},
      {"QZMR=12.9 QZMI=0.5", "NOT A MODE: LOSS OF A GUIDED ROOT IN A LOSSLESS STACK."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guess);
    Sandbox sb;
    sb.write("d.l98", std::string("CASE KGSS=1 MN=1 EPS1=1 EPS2=1E30 ") + c.guess +
                          "\nSTRUCT WVL=0.85\nLAYER NREAL=3.4\nLAYER NREAL=3.6 TL=2.0\n"
                          "LAYER NREAL=3.4\nEND\n");
    EXPECT_EQ(sb.runArgs({"-q", "--no-html", "--format", "csv", "d.l98"}).status, 3);
    const Csv csv = readCsv(sb.read("d.modes.csv"));
    ASSERT_EQ(csv.rows.size(), 1u);
    EXPECT_EQ(csv.rows[0].at("status"), "not converged");
    EXPECT_EQ(csv.rows[0].at("km"), "4");
    EXPECT_NE(sb.read("d.ot").find(std::string(82, ' ') + c.reason + "\n"), std::string::npos);
  }
  // The same tolerances near a true mode keep it.
  Sandbox sb;
  sb.write("d.l98", "CASE KGSS=1 MN=1 EPS1=1 EPS2=1E30 QZMR=12.6\nSTRUCT WVL=0.85\n"
                    "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=2.0\nLAYER NREAL=3.4\nEND\n");
  EXPECT_EQ(sb.runArgs({"-q", "--no-html", "--format", "csv", "d.l98"}).status, 0);
  EXPECT_EQ(sb.read("d.ot").find("NOT A MODE"), std::string::npos);
}

// A file the set cannot open, which the shell reports and confirms with
// Enter, ends the batch run with the report and status 1 without asking:
// the first set in a folder that does not exist, a stale file that cannot
// be emptied, a split set met mid-sweep.
TEST(BatchRun, FileFaultsEndWithoutAskingForEnter) {
  const std::string sweep = "CASE   MN=1 QZMR=12.0\n" + kSlab +
                            "OUTPUT SPLTFL=2\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.87\nEND\n";
  struct Case {
    const char* name;
    std::string deck;
    std::vector<std::string> args;
    const char* dir;   // a folder made where a file of the set would go
    std::string says;  // what the report says
  };
  const Case cases[] = {
      // The lock beside the outputs is the first file the run makes.
      {"missing folder", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n", {"-o", "gone/x", "d.l98"},
       nullptr, "cannot make the lock file gone/x.lock: No such file or directory\n"},
      {"stale file", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n", {"d.l98"}, "d.nf",
       "is currently using: d.nf\n"},
      {"split set mid-sweep", sweep, {"d.l98"}, "d.db_W8600", "is currently using: d.db_W8600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb;
    sb.write("d.l98", c.deck);
    if (c.dir) std::filesystem::create_directory(sb.dir / c.dir);
    const auto r = sb.runArgs(c.args, "\n\n", 60);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Press Enter"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Press Enter"), std::string::npos) << r.err;
    EXPECT_FALSE(sb.exists("d.modes.csv"));
  }
}

// Names in the working folder, sorted.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// A run one of whose output files would be a deck of the command line
// (under its own name, another spelling, a link, a temporary name, a split
// set's or a figure's name) is refused before it writes anything.
TEST(BatchRun, OutputFileThatIsADeckIsRefused) {
  const std::string one = "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n";
  const std::string split = "CASE   MN=1 QZMR=12.0\n" + kSlab +
                            "OUTPUT SPLTFL=2\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.86\nEND\n";
  struct Case {
    const char* deck;  // written with `text`
    std::string text;
    std::vector<std::string> args;
    const char* named;  // the output file the message names; null: the run goes on
    const char* link = nullptr;  // a name linked to the deck before the run
    bool hard = false;
    const char* second = nullptr;  // a second deck of the command line, also `text`
  };
  const Case cases[] = {
      {"run.ot", one, {"-o", "run", "run.ot"}, "run.ot"},
      {"run.db", one, {"-o", "./x/../run", "x/../run.db"}, "./x/../run.db"},
      {"d.l98", one, {"-o", "out", "d.l98"}, "out.json", "out.json", true},
      {"d.l98", one, {"-o", "out", "d.l98"}, "out.ly", "out.ly", false},  // emptied as stale
      {"out.modes.csv.part", one, {"-o", "out", "out.modes.csv.part"}, "out.modes.csv.part"},
      {"out.ot.part", one, {"-o", "out", "out.ot.part"}, "out.ot.part"},
      {"out.lock", one, {"-o", "out", "out.lock"}, "out.lock"},
      {"out.ot_W8600.part2", split, {"-o", "out", "out.ot_W8600.part2"}, "out.ot_W8600.part2"},
      {"out.ot_W8600", split, {"-o", "out", "out.ot_W8600"}, "out.ot_W8600"},
      {"out.neff.svg", one, {"--svg", "-o", "out", "out.neff.svg"}, "out.neff.svg"},
      {"a.l98", one, {"a.l98", "a.ot"}, "a.ot", nullptr, false, "a.ot"},
      // Names of files this run does not write.
      {"out.ot_W8600", one, {"-o", "out", "out.ot_W8600"}, nullptr},
      {"out.neff.svg", one, {"-o", "out", "out.neff.svg"}, nullptr},
      {"out.modes.csv", one, {"--format", "json", "-o", "out", "out.modes.csv"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Sandbox sb;
    sb.write(c.deck, c.text);
    std::filesystem::create_directory(sb.dir / "x");
    if (c.link && c.hard) std::filesystem::create_hard_link(sb.dir / c.deck, sb.dir / c.link);
    if (c.link && !c.hard) std::filesystem::create_symlink(c.deck, sb.dir / c.link);
    if (c.second) sb.write(c.second, c.text);
    const auto before = listing(sb.dir);
    const auto r = sb.runArgs(c.args);
    EXPECT_EQ(sb.read(c.deck), c.text);
    if (!c.named) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": the output file " + std::string(c.named) + " would overwrite the deck"),
              std::string::npos)
        << r.err;
    if (c.second) {
      EXPECT_EQ(sb.read(c.second), c.text);
      // The second deck is evaluated as usual.
      EXPECT_TRUE(sb.exists(std::string(c.second) + ".modes.csv"));
      continue;
    }
    EXPECT_EQ(listing(sb.dir), before);
    EXPECT_EQ(r.out.find("Created"), std::string::npos) << r.out;
  }
}

TEST(BatchRun, LocatedFaultShowsTheCardAndACaret) {
  Sandbox sb;
  sb.write("d.l98", "CASE   MN=1 KPLO=1\n" + kSlab + "END\n");
  const auto r = sb.runArgs({"d.l98"});
  EXPECT_EQ(r.status, 1);
  const auto lines = t98::splitLines(r.err);
  ASSERT_GE(lines.size(), 3u) << r.err;
  EXPECT_EQ(lines[0].rfind("d.l98:1:13: ", 0), 0u) << r.err;
  EXPECT_EQ(lines[1], "CASE   MN=1 KPLO=1");
  EXPECT_EQ(lines[2], std::string(12, ' ') + "^");
}

TEST(BatchRun, QuietKeepsTheConsoleEmptyAndOutputGoesWhereAsked) {
  Sandbox sb;
  sb.write("d.l98", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n");
  const auto loud = sb.runArgs({"-o", "loud", "d.l98"});
  EXPECT_EQ(loud.status, 0);
  EXPECT_NE(loud.out.find(" Created OUTPUT file:   loud.ot"), std::string::npos);
  EXPECT_NE(loud.out.find(" Created OUTPUT file:   loud.modes.csv"), std::string::npos);
  const auto quiet = sb.runArgs({"-q", "--format", "json", "-o", "quiet", "d.l98"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_TRUE(sb.exists("quiet.json"));
  EXPECT_FALSE(sb.exists("quiet.modes.csv"));
  EXPECT_FALSE(sb.exists("quiet.fields.csv"));
  EXPECT_EQ(sb.read("quiet.ot"), sb.read("loud.ot"));
}

TEST(BatchRun, HelpAndVersion) {
  Sandbox sb;
  const auto help = sb.runArgs({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* s : {"--set", "--format", "--exact", "-q", "-o", "Exit status"})
    EXPECT_NE(help.out.find(s), std::string::npos) << s;
  const auto version = sb.runArgs({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version the shell's prompt shows.
  sb.manualConfig();
  const auto shell = sb.run("quit\n");
  const std::string v = version.out.substr(std::string("luntar98 ").size());
  ASSERT_FALSE(v.empty());
  EXPECT_NE(shell.out.find("Luntar98 " + v.substr(0, v.size() - 1) + "> "), std::string::npos)
      << version.out;
}

TEST(BatchRun, SeveralDecksEachUnderItsOwnName) {
  Sandbox sb;
  sb.write("a.l98", "CASE   MN=1 QZMR=12.0\n" + kSlab + "END\n");
  sb.write("b.l98", "CASE   MN=1 KPLO=1\n" + kSlab + "END\n");
  sb.write("c.l98", "CASE   MN=1 QZMR=12.0 IL=1 EPS1=1E-14 EPS2=1E-14\n" + kSlab + "END\n");
  // A fault of one deck does not stop the others; the worst status wins.
  const auto r = sb.runArgs({"-q", "a.l98", "b.l98", "c.l98"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(sb.exists("a.modes.csv"));
  EXPECT_FALSE(sb.exists("b.modes.csv"));
  EXPECT_TRUE(sb.exists("c.modes.csv"));
  EXPECT_EQ(sb.runArgs({"-q", "a.l98", "c.l98"}).status, 3);
}

}  // namespace

// A deck that leaves the field sampling to the program gets widths a user
// can trust: farfield.l98 without its sampling line gives the far-field
// width of the converged sampling, 32.6 degrees within 1% (the default
// sampling of the interactive program gives 37.8 degrees).
TEST(BatchRun, WidthsOfADeckWithoutItsSamplingAreRefined) {
  std::string deck;
  for (const std::string& line : t98::splitLines(example("farfield.l98")))
    if (line.rfind("CASE   INFX=", 0) != 0) deck += line + "\n";
  ASSERT_EQ(deck.find("CASE   INFX="), std::string::npos);  // only comments name it now
  ASSERT_NE(deck.find("FFPLT=1"), std::string::npos);
  Sandbox sb;
  sb.write("f.l98", deck);
  const auto r = sb.runArgs({"-q", "f.l98"}, "", 300);
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv csv = readCsv(sb.read("f.modes.csv"));
  ASSERT_EQ(csv.rows.size(), 1u);
  EXPECT_NEAR(std::stod(csv.rows[0].at("fwhp_far_deg")), 32.6, 0.01 * 32.6);
}

// A symmetric well structure swept over its number of wells: each well
// adds two layers, and LAYGAM lists layers that exist only at the later
// points, so the modes table's columns grow during the sweep.
std::string wellSweep(int step, int last) {
  return "CASE   MN=2 KGSS=4 FFPLT=1\n"
         "STRUCT WVL=0.85 GRW=0.1 NSLC1=4 NSLC2=4 NUMQW=1 QW=0.008 BW=0.01\n"
         "STRUCT MATSYS1=0 XPERC1=0.6 YPERC1=0 MATSYS2=0 XPERC2=0.2 YPERC2=0\n"
         "GAMOUT LAYGAM=7,13-17\n"
         "LOOPZ1 ILZ='NUMQW' ZINC=" + std::to_string(step) + " FINV=" + std::to_string(last) +
         "\nLAYER SYM=1\nEND\n";
}

class Streamed : public t98::InProcessWith<State> {};

// The files the batch run writes point by point are those the whole-record
// writers give for the same evaluation run in process with every point
// kept: on the well sweep, whose columns grow, and on a guide of two half
// spaces, whose search the sweep turns into KGSS=2 after the JSON head
// was written (its one mode does not converge: status 3).
TEST_F(Streamed, FilesAreThoseOfTheWholeRecord) {
  struct Case {
    const char* name;
    std::string deck;
    int status;
    std::size_t points;
  };
  const Case cases[] = {
      {"well sweep", wellSweep(1, 3), 0, 3},
      {"two half spaces",
       "CASE   MN=1 QZMR=12.0\nMODCON KPOL=1\nSTRUCT WVL=0.85\n"
       "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.87\nLAYER  NREAL=3.4 TL=0.0\nLAYER  NREAL=3.6 TL=0.0\nEND\n",
       3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb;
    sb.write("d.l98", c.deck);
    const auto r = sb.runArgs({"-q", "--no-html", "d.l98"}, "", 300);
    ASSERT_EQ(r.status, c.status) << r.err;

    write("d.l98", c.deck);
    st.reset();
    st.KASETS_MOD.exact = 1;  // the batch run's reading
    st.FILESM_MOD.TFILE = "d.l98";
    st.FILESM_MOD.IFILE = "d";
    const int kgss = st.KASETS_MOD.KGSS;
    RDNPT(st, st.FILESM_MOD.TFILE);
    ASSERT_EQ(st.ERR_MOD.NERR, 0);
    trustWidths(st);
    Recorder rec;
    auto setcase = [](State& s) { return unattended(s); };
    SweepHooks hooks;
    hooks.setcase = setcase;
    hooks.record = &rec;
    ASSERT_EQ(runSweep(st, hooks), Outcome::Go);
    const auto& points = rec.points();
    ASSERT_EQ(points.size(), c.points);
    if (c.status == 0) {
      EXPECT_EQ(points[0].gammaLayers, (std::vector<int>{7, 13}));
      EXPECT_EQ(points[2].gammaLayers, (std::vector<int>{7, 13, 14, 15, 16, 17}));
      EXPECT_FALSE(points[2].modes[0].farTheta.empty());
    } else {
      EXPECT_NE(st.KASETS_MOD.KGSS, kgss);
      EXPECT_EQ(st.KASETS_MOD.KGSS, 2);
    }

    std::ostringstream csv, js, fields;
    writeModesCsv(csv, points);
    writeJson(js, {"d.l98", "d", {}, true, st.KASETS_MOD.KGSS, st.KASETS_MOD.MN,
                   st.BDYCON_MOD.KPOL},
              points);
    writeFieldsCsv(fields, points);
    EXPECT_EQ(sb.read("d.modes.csv"), csv.str());
    EXPECT_EQ(sb.read("d.json"), js.str());
    EXPECT_EQ(sb.read("d.fields.csv"), fields.str());
  }
}

// A run that ends on a fault after some points (the third point's 61
// wells need more than 100 layers) leaves the files of an earlier run as
// they were, and no part of its own.
TEST(BatchRun, FaultMidSweepLeavesTheEarlierFiles) {
  Sandbox sb;
  sb.write("d.l98", wellSweep(30, 61));
  const char* const kFiles[] = {"d.modes.csv", "d.json", "d.fields.csv", "d.html"};
  for (const char* name : kFiles) sb.write(name, "earlier run");
  const auto r = sb.runArgs({"-q", "d.l98"}, "", 300);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("LAYER SYM"), std::string::npos) << r.err;
  for (const char* name : kFiles) EXPECT_EQ(sb.read(name), "earlier run") << name;
  for (const auto& e : std::filesystem::directory_iterator(sb.dir))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

