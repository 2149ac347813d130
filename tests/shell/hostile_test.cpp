// Hostile decks through EVAL, end to end: each deck of the table must end
// within its time limit, with exit status 0, and with the message or result
// that belongs to it, whether the evaluation completes, stops on a fatal
// report, or refuses the deck before the sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/run.h"

namespace {

using t98::count;
using t98::Sandbox;

// A symmetric slab, 3.4 / 3.6 x 0.2 um / 3.4 at 0.85 um, TE: its guided
// mode lies at QZ = 12.113612.
const std::string kHead = "CASE KASE=1 MN=1 QZMR=12.0\nSTRUCT WVL=0.85\n";
const std::string kSlab =
    "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.4\n";
const std::string kStatus = "[Infile=s.l98 : Outfile=s]";

// How an evaluation ends.
enum class End {
  Prompt,  // the sweep ran (or reported a sweep fault) and the prompt returned
  Fatal,   // a fatal report during the sweep ended the program
  Deck,    // the deck was refused: its message, then HITKEY
};

struct Hostile {
  const char* name;
  std::string deck;
  End end;
  std::vector<std::string> console;  // lines the console must hold
  std::vector<std::string> report;   // texts the main report must hold
  std::string input = "eval\nquit\n";
  int seconds = 60;
  bool nan = false;  // the report may hold results that are no number
};

struct Outcome {
  t98::RunResult run;
  std::string ot, db;
};

Outcome evaluate(const Hostile& h) {
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", h.deck);
  Outcome o;
  o.run = sb.run(h.input, h.seconds);
  o.ot = sb.read("s.ot");
  o.db = sb.read("s.db");
  return o;
}

std::string padded(std::string s) {
  s.resize(72, ' ');
  return s;
}

std::string layers(int n) {
  std::string s = "LAYER NREAL=3.4\n";
  for (int i = 2; i < n; ++i) s += "LAYER NREAL=3.5 TL=0.005\n";
  return s + "LAYER NREAL=3.4\n";
}

const char* const kFatal = " ***  FATAL ERROR IN PROBLEM DIMENSIONS.";
const char* const kHitkey = " Press Enter to exit program...";

const std::vector<Hostile>& table() {
  static const std::vector<Hostile> t = {
      // No core: a uniform medium guides no mode, so none is found and no
      // field is computed.
      {"zero thickness", kHead + "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0\nLAYER NREAL=3.4\nEND\n",
       End::Prompt, {"."}, {"NOT CONVG.", "NO FIELDS CALC."}},
      // Thicknesses are taken by magnitude: the slab's own mode.
      {"negative thickness",
       kHead + "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=-0.2\nLAYER NREAL=3.4\nEND\n", End::Prompt,
       {"."}, {"QZ=(  12.11361", "CONVERGED.", "   L  2   TL=   0.20000"}},
      // An index is positive; 0 is a metal's only with its loss.
      {"negative index",
       kHead + "LAYER NREAL=3.4\nLAYER NREAL=-3.6 TL=0.2\nLAYER NREAL=3.4\nEND\n", End::Deck,
       {padded("INPUT ERROR:  LAYER NREAL"),
        " > in s.l98, line 4, column 7: LAYER NREAL=-3.6 TL=0.2", kHitkey},
       {}},
      {"index 0 without loss",
       kHead + "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.2\nLAYER NLOSS=0 TL=0\nEND\n", End::Deck,
       {padded("INPUT ERROR:  LAYER NREAL"), " > in s.l98, line 5, column 1: LAYER NLOSS=0 TL=0",
        kHitkey},
       {}},
      // A metal cladding (eps = -kappa**2, kappa = NLOSS/KO) is a layer.
      {"index 0 with loss",
       kHead + "LAYER NREAL=0 NLOSS=50\nLAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.4\nEND\n",
       End::Prompt, {"."}, {" LAYERED STRUCTURE.    3 LAYERS TOTAL."}},
      {"bare LAYER card", kHead + "LAYER NREAL=3.4\nLAYER\nLAYER NREAL=3.4\nEND\n", End::Deck,
       {padded("INPUT ERROR:  LAYER 2"), " > in s.l98, line 4, column 1: LAYER", kHitkey}, {}},
      // LAYER9 on a stack of three would add layers 4 to 8 of index 0.
      {"numbered card beyond the stack", kHead + kSlab + "LAYER9 TL=1\nEND\n", End::Deck,
       {padded("INPUT ERROR:  LAYER 9"), " > in s.l98, line 6, column 6: LAYER9 TL=1", kHitkey},
       {}},
      // Words without "=" are no keywords.
      {"a word on CASE", kHead + kSlab + "CASE AAAA\nEND\n", End::Deck,
       {padded("INPUT ERROR:  CASE AAAA"), " > in s.l98, line 6, column 6: CASE AAAA", kHitkey},
       {}},
      {"a word after a value on STRUCT", kHead + kSlab + "STRUCT WVL=0.85 BOGUS\nEND\n",
       End::Deck, {padded("INPUT ERROR:  STRUCT BOGUS"), kHitkey}, {}},
      {"a value without its keyword", kHead + "LAYER NREAL=3.4\nLAYER NREAL=3.6 0.2\n" +
       "LAYER NREAL=3.4\nEND\n", End::Deck, {padded("INPUT ERROR:  LAYER 0.2"), kHitkey}, {}},
      {"KPOL 3", kHead + kSlab + "MODCON KPOL=3\nEND\n", End::Deck,
       {padded("INPUT ERROR:  MODCON KPOL"), kHitkey}, {}},
      {"composition beyond the alloy",
       kHead + "LAYER NREAL=3.4\nLAYER MATSYS=0 XPERC=1.5 YPERC=0 TL=0.2\nLAYER NREAL=3.4\nEND\n",
       End::Deck, {padded("COMPOSITION RANGE ERROR!  LAYER 2: MATSYS=0 X=1.5 Y=0 WVL=0.85"),
       kHitkey}, {}},
      {"binary bytes", kHead + kSlab + std::string("\x7f" "ELF\x02\x01\x01\0\0", 9) + "\nEND\n",
       End::Deck, {padded("INPUT FILE ERROR: NOT A DECK LINE"), kHitkey}, {}},
      {"a line of 5000 characters", kHead + kSlab + "!" + std::string(4999, 'x') + "\nEND\n",
       End::Deck, {padded("INPUT FILE ERROR: NOT A DECK LINE"), kHitkey}, {}},
      // A mistyped increment: 10**9 points are refused before the first,
      // and the prompt returns.
      {"a sweep of a thousand million points",
       kHead + kSlab + "LOOPX1 ILX='TL' LAYCH=2 XINC=1E-9 FINV=1.2\nEND\n", End::Prompt,
       {padded("SWEEP ERROR: MORE THAN 10000000 POINTS")}, {}},
      {"zero wavelength", kHead + kSlab + "STRUCT WVL=0\nEND\n", End::Fatal,
       {" WVL = WAVELENGTH =  0.00000E+00  .LE. 0  (KO = 2PI/WVL UNDEFINED)", kFatal}, {}},
      {"negative wavelength", kHead + kSlab + "STRUCT WVL=-0.85\nEND\n", End::Fatal,
       {" WVL = WAVELENGTH = -0.85000E+00  .LE. 0  (KO = 2PI/WVL UNDEFINED)", kFatal}, {}},
      {"100 layers", kHead + layers(100) + "END\n", End::Prompt, {"."},
       {" LAYERED STRUCTURE.  100 LAYERS TOTAL.   99 BOUNDARIES.   98 FINITE LAYERS.",
        "CONVERGED."}},
      {"101 layers", kHead + layers(101) + "END\n", End::Deck,
       {padded("INPUT ERROR:  LAYER 101"), kHitkey}, {}},
      // One layer is raised to two: a single interface.
      {"single layer", kHead + "LAYER NREAL=3.4\nEND\n", End::Prompt, {"."},
       {" LAYERED STRUCTURE.    2 LAYERS TOTAL.    1 BOUNDARIES.    0 FINITE LAYERS."}},
      {"graded region of no slices",
       kHead + "LAYER NREAL=3.6\nLAYER GRW=0.2 NSLC=0\nLAYER NREAL=3.4\nEND\n", End::Deck,
       {padded("INPUT ERROR:  LAYER NSLC"), kHitkey}, {}},
      // 1E99 lies beyond the scanner's single-precision powers of ten.
      {"1E99 on CASE", kHead + kSlab + "CASE EPS1=1E99\nEND\n", End::Deck,
       {padded("INPUT ERROR:  CASE EPS1"), kHitkey}, {}},
      {"1E99 on STRUCT", kHead + kSlab + "STRUCT WVL=1E99\nEND\n", End::Deck,
       {padded("INPUT ERROR:  STRUCT WVL"), kHitkey}, {}},
      {"1E99 on LAYER", kHead + "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=1E99\nEND\n", End::Deck,
       {padded("INPUT ERROR:  LAYER TL"), kHitkey}, {}},
      // The largest thickness the scanner takes: its phase overflows single
      // precision, the search finds nothing and says so (its last iterate,
      // shown with that status, is no number).
      {"9E38 thickness",
       kHead + "LAYER NREAL=3.4\nLAYER NREAL=3.6 TL=9E38\nLAYER NREAL=3.4\nEND\n", End::Prompt,
       {"."}, {"NOT CONVG."}, "eval\nquit\n", 60, true},
      // A mode offset whose mode numbers leave the integer range.
      {"huge mode offset", kHead + kSlab + "CASE M0=2147483647\nEND\n", End::Deck,
       {padded("INPUT ERROR:  CASE M0"), kHitkey}, {}},
      // In a Y pass (LXYOPT < 0) the mode count is not checked; the mode
      // indices derived from it stay within range.
      {"huge mode count in a Y pass",
       kHead + kSlab + "CASE LXYOPT=-1 MN=2147483647 M0=1000000000\nEND\n", End::Prompt,
       {"LEAVING PUTSIN", "."}, {}},
      {"no modes", kHead + kSlab + "CASE MN=0\nEND\n", End::Fatal,
       {" MN = NO. OF X-MODES =   0  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (10 MODES MAX)",
        kFatal},
       {}},
      {"eleven modes", kHead + kSlab + "CASE MN=11\nEND\n", End::Fatal,
       {" MN = NO. OF X-MODES =  11  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (10 MODES MAX)",
        kFatal},
       {}},
      // Both boundaries closed on one interface: nothing to search; the
      // report says so and the program stops.
      {"doubly closed single interface",
       kHead + "MODCON KBC1=3 KBC2=3\nLAYER NREAL=3.4\nLAYER NREAL=3.6\nEND\n", End::Fatal, {},
       {" ****SINGLE BOUNDARY, DOUBLY CLOSED, NO CASE, STOP.   "}},
      // A homogeneous stack: at QZ = 9, where every layer's WX is 0, all
      // four residuals vanish together, and the normalisation of KEIF 3 has
      // nothing to scale. The search ends with a number, never a NaN.
      {"KEIF 3, all residuals zero",
       "CASE KASE=1 MN=1 QZMR=9 KEIF=3\nSTRUCT WVL=0.85\n"
       "LAYER NREAL=3\nLAYER NREAL=3 TL=0.2\nLAYER NREAL=3\nEND\n",
       End::Prompt, {"."}, {" RESULTS FROM EIGENVALUE ROOT SEARCH.", " ****END SEARCH.  RETURN."}},
      // Far field with DTHETA 0: the point limit asks for a new DTHETA; at
      // the end of input the program ends instead of asking again.
      {"DTHETA 0, input ends",
       kHead + kSlab + "CASE FFPLT=1 DTHETA=0\nEND\n", End::Fatal,
       {"TOO MANY POINTS FOR FAR FIELD.   NTHETA =  1000   DTHETA =   0.000000E+00"
        "   THETAX =   0.900000E+02",
        " ENTER NEW VALUE FOR DTHETA ..."},
       {}, "eval\n"},
      // An answer that is no number is asked for again; 0.5 gives the 180
      // angles on each side the limit allows.
      {"DTHETA 0, then 0.5",
       kHead + kSlab + "CASE FFPLT=1 DTHETA=0\nEND\n", End::Prompt,
       {" ENTER NEW VALUE FOR DTHETA ...", "."}, {"CONVERGED."}, "eval\nfast\n0.5\nquit\n"},
      // The layer re-read of the Z sweep: 1, 31, then 61 wells, whose
      // structure needs more than 100 layers; two points run, then the
      // sweep ends on the layer fault and the prompt returns.
      {"NUMQW sweep beyond 100 layers",
       "CASE KASE=1 MN=1\n"
       "STRUCT WVL=0.85 GRW=0.1 NSLC1=4 NSLC2=4 NUMQW=1 QW=0.008 BW=0.01\n"
       "STRUCT MATSYS1=0 XPERC1=0.6 YPERC1=0 MATSYS2=0 XPERC2=0.2 YPERC2=0\n"
       "LOOPZ1 ILZ='NUMQW' ZINC=30 FINV=61\nLAYER SYM=1\nEND\n",
       End::Prompt, {"..", "\a", padded("INPUT ERROR:  LAYER SYM")},
       {" LAYERED STRUCTURE.   13 LAYERS TOTAL.", " LAYERED STRUCTURE.   73 LAYERS TOTAL."}},
  };
  return t;
}

TEST(Hostile, DecksEndInBoundedTimeWithTheirMessage) {
  for (const Hostile& h : table()) {
    SCOPED_TRACE(h.name);
    const Outcome o = evaluate(h);
    EXPECT_EQ(o.run.status, 0) << o.run.out;  // 124 would be the time limit
    if (o.run.status != 0) continue;
    const std::vector<std::string> lines = o.run.lines();
    for (const std::string& want : h.console) {
      bool found = false;
      for (const std::string& l : lines) found = found || l == want;
      EXPECT_TRUE(found) << "console lacks: " << want << "\n" << o.run.out;
    }
    for (const std::string& want : h.report)
      EXPECT_NE(o.ot.find(want), std::string::npos) << "report lacks: " << want;
    if (!h.nan) {
      EXPECT_EQ(count(o.ot + o.db, "NaN"), 0);
    }
    const bool processed = count(o.run.out, "Processing File...") == 1;
    switch (h.end) {
      case End::Prompt:
        EXPECT_TRUE(processed);
        EXPECT_EQ(count(o.run.out, kStatus), 2) << o.run.out;
        break;
      case End::Fatal:
        EXPECT_TRUE(processed);
        EXPECT_EQ(count(o.run.out, kStatus), 1) << o.run.out;
        break;
      case End::Deck:
        EXPECT_FALSE(processed);
        EXPECT_EQ(count(o.run.out, kStatus), 1) << o.run.out;
        break;
    }
  }
}

// The fundamental TE mode of a symmetric slab (core index n1, thickness d,
// cladding n2) at the wavelength wvl: the root in (n2**2, n1**2) of
// kappa*tan(kappa*d/2) = gamma, kappa = k0*sqrt(n1**2 - QZ), gamma =
// k0*sqrt(QZ - n2**2), found by bisection where kappa*d/2 < pi/2.
double slabTE0(double n1, double n2, double d, double wvl) {
  const double k0 = 2.0 * std::numbers::pi / wvl;
  auto f = [&](double qz) {
    const double kappa = k0 * std::sqrt(n1 * n1 - qz), gamma = k0 * std::sqrt(qz - n2 * n2);
    return kappa * std::tan(kappa * d / 2.0) - gamma;
  };
  double lo = std::max(n2 * n2, n1 * n1 - std::pow(std::numbers::pi / (k0 * d), 2)) + 1e-12;
  double hi = n1 * n1 - 1e-12;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) < 0.0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(Hostile, HundredLayersActAsOneSlab) {
  // 98 finite layers of 3.5 x 0.005 um between claddings of 3.4 are one
  // core of 0.49 um, which guides a single TE mode. The deck's numbers read
  // with a relative error of about 1e-7 and the thickness phases are single
  // precision: QZ agrees to 1e-5.
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kHead + "OUTPUT DBOUT=1 QZRO=1 MODOUT=0 LYROUT=0\n" + layers(100) + "END\n");
  ASSERT_EQ(sb.run("eval\nquit\n").status, 0);
  const auto db = sb.readLines("s.db");
  ASSERT_EQ(db.size(), 2u);
  EXPECT_NEAR(std::stod(db[1]), slabTE0(3.5, 3.4, 0.49, 0.85), 1e-5);
}

TEST(Hostile, SweepOfTenThousandPointsRuns) {
  // The core thickness from 0.2 in 9999 steps of 0.0001: every point runs
  // (far below the limit on a sweep's points), one dot each, one results row
  // each. Without the main report and the layer file the table holds what
  // the sweep is for.
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", kHead + "OUTPUT DBOUT=1 QZRO=1 MODOUT=0 LYROUT=0\n" + kSlab +
                        "LOOPX1 ILX='TL' LAYCH=2 XINC=0.0001 FINV=1.1999\nEND\n");
  const auto r = sb.run("eval\nquit\n", 300);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n" + std::string(10000, '.') + "\n"), std::string::npos);
  // Rows: the swept thickness, then QZ, 14 columns each.
  const auto db = sb.readLines("s.db");
  ASSERT_EQ(db.size(), 10001u);
  auto tl = [&](std::size_t i) { return std::stod(db[i].substr(0, 14)); };
  auto qz = [&](std::size_t i) { return std::stod(db[i].substr(14, 14)); };
  EXPECT_EQ(db[1], " 2.000000E-01\t 1.211361E+01\t");  // the 0.2 um slab
  EXPECT_NEAR(tl(10000), 1.1999, 1e-6);
  // Every point is the slab of its thickness; a thicker core confines more.
  for (std::size_t i : {2500u, 5000u, 10000u}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(qz(i), slabTE0(3.6, 3.4, tl(i), 0.85), 2e-5);
    EXPECT_GT(qz(i), qz(i / 2));
  }
}

// Decks that are no text file are refused before they are read: never a
// wait for a FIFO's writer, never a read of a device or of a file grown
// without end. The fault names its cause and ends the program.
TEST(Hostile, DecksThatAreNoFileAreRefused) {
  const struct {
    const char* name;
    std::string cause;
  } cases[] = {
      {"folder", "cannot open the deck s.l98: is a directory"},
      {"fifo", "cannot open the deck s.l98: is not a regular file"},
      {"device", "cannot open the deck s.l98: is not a regular file"},
      {"huge", "cannot open the deck s.l98: is larger than 16777216 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb;
    sb.manualConfig("s.l98", "s");
    const std::string deck = (sb.dir / "s.l98").string();
    if (c.cause.find("directory") != std::string::npos) std::filesystem::create_directory(deck);
    if (std::string(c.name) == "fifo") {
      ASSERT_EQ(mkfifo(deck.c_str(), 0600), 0);
    }
    if (std::string(c.name) == "device") std::filesystem::create_symlink("/dev/zero", deck);
    if (std::string(c.name) == "huge") {
      sb.write("s.l98", kHead + kSlab + "END\n");
      std::filesystem::resize_file(deck, (16u << 20) + 1);
    }
    const auto r = sb.run("eval\nquit\n", 20);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" > " + c.cause + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kHitkey), std::string::npos);
    EXPECT_EQ(count(r.out, "Processing File..."), 0);
  }
}

}  // namespace
