// Near- and far-field widths refined to a tolerance (CASE FWHPTOL): the
// example guide of farfield.l98 without its own sampling line, against the
// closed-form near and far field of its slab mode computed here; the
// report's line naming the sampling used, which reproduces the widths when
// given to the deck; the sample capacity said when it stops the
// refinement; the flags telling whether a deck sampled for itself. And
// OVERLAP reading the largest near field the program writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "deck/rdnpt.h"
#include "fields/fieldrec.h"
#include "fields/state.h"
#include "shell/eval.h"
#include "support/inproc.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(L98_SOURCE_DIR) / "examples";
const double kPi = 3.14159265358979323846;

// The effective index of the fundamental TE mode of a symmetric slab (core
// n1, thickness d, claddings n2), by bisection on its dispersion relation
// tan(kx d/2) = g/kx.
double slabIndex(double n1, double n2, double d, double wvl) {
  const double k0 = 2 * kPi / wvl, a = d / 2;
  double lo = n2, hi = n1;
  for (int i = 0; i < 200; ++i) {
    const double n = (lo + hi) / 2;
    const double kx = k0 * std::sqrt(n1 * n1 - n * n), g = k0 * std::sqrt(n * n - n2 * n2);
    (std::tan(kx * a) - g / kx > 0 ? lo : hi) = n;
  }
  return lo;
}

// The widths of the fundamental TE mode of a symmetric slab (core n1,
// thickness d, claddings n2, wavelength wvl; lengths in um), in closed
// form. With the effective index n from tan(kx d/2) = g/kx (bisection),
// kx = k0 sqrt(n1² - n²), g = k0 sqrt(n² - n2²), a = d/2, the near field
// is cos(kx x) in the core and cos(kx a) exp(-g(|x| - a)) outside, and its
// transform at q = k0 sin(theta)
//   E(q) = sin((kx-q)a)/(kx-q) + sin((kx+q)a)/(kx+q)
//          + 2 cos(kx a) (g cos(qa) - q sin(qa)) / (g² + q²)
// times the obliquity factor of the far field (nb the index NBARFF,
// B = n/(k0 nb)):
//   G(theta) = 2 cos(theta) (sqrt(nb² - sin²) + B) / (cos(theta) + sqrt(nb² - sin²)).
// The far-field width is twice the angle where (G E)² falls to half its
// value on the axis; the near-field width twice the x where |F|² is half.
struct SlabWidths {
  double near = 0, far = 0;
};

SlabWidths slabWidths(double n1, double n2, double d, double wvl, double nb) {
  const double k0 = 2 * kPi / wvl, a = d / 2;
  const double n = slabIndex(n1, n2, d, wvl), kx = k0 * std::sqrt(n1 * n1 - n * n),
               g = k0 * std::sqrt(n * n - n2 * n2);
  auto sinc = [&](double u) { return std::fabs(u) < 1e-12 ? a : std::sin(u * a) / u; };
  auto intensity = [&](double th) {
    const double s = std::sin(th), c = std::cos(th), r = std::sqrt(nb * nb - s * s);
    const double G = 2 * c * (r + n / (k0 * nb)) / (c + r), q = k0 * s;
    const double E = sinc(kx - q) + sinc(kx + q) +
                     2 * std::cos(kx * a) * (g * std::cos(q * a) - q * std::sin(q * a)) / (g * g + q * q);
    return G * G * E * E;
  };
  const double I0 = intensity(0);
  double tlo = 0, thi = kPi / 2;
  for (int i = 0; i < 100; ++i) {
    const double t = (tlo + thi) / 2;
    (intensity(t) > I0 / 2 ? tlo : thi) = t;
  }
  SlabWidths w;
  w.far = 2 * tlo * 180 / kPi;
  double x = kPi / (4 * kx);
  if (x > a) x = a + std::log(2 * std::cos(kx * a) * std::cos(kx * a)) / (2 * g);
  w.near = 2 * x;
  return w;
}

// farfield.l98 without the line that sets its sampling (INFX, DXIN), then
// the given extra cards before END.
std::string farfieldDeck(const std::string& extra) {
  std::ifstream f(kExamples / "farfield.l98");
  std::ostringstream out;
  for (std::string l; std::getline(f, l);) {
    if (l.rfind("CASE   INFX=", 0) == 0) continue;
    if (l.rfind("END", 0) == 0) out << extra;
    out << l << "\n";
  }
  return out.str();
}

struct Widths {
  double FWHPN = 0, FWHPF = 0;
  int infxGiven = 0, dxinGiven = 0;
  std::vector<std::string> report;
  std::string console;
};

class Fwhptol : public t98::InProcess {
 protected:
  Widths evaluate(const std::string& deck) {
    const std::size_t shown = output().size();
    write("ff.l98", deck);
    auto st = std::make_unique<State>();
    st->reset();
    st->FILESM_MOD.TFILE = "ff.l98";
    st->FILESM_MOD.IFILE = "ff";
    RDNPT(*st, st->FILESM_MOD.TFILE);
    EXPECT_EQ(st->ERR_MOD.NERR, 0);
    Widths r;
    r.infxGiven = st->KASETS_MOD.infxGiven;
    r.dxinGiven = st->KASETS_MOD.dxinGiven;
    evaluateDeck(*st);
    EXPECT_EQ(st->ERR_MOD.NERR, 0);
    r.FWHPN = st->FIELD_MOD.FWHPN;
    r.FWHPF = st->FIELD_MOD.FWHPF;
    r.report = readLines("ff.ot");
    r.console = output().substr(shown);
    return r;
  }
};

// The report's sampling line: step, decay lengths and point count.
struct SamplingLine {
  bool found = false;
  double dx = 0;
  int infx = 0, points = 0;
};

SamplingLine samplingLine(const std::vector<std::string>& report) {
  const std::regex re(
      R"(^ SAMPLING REFINED FOR FWHPTOL= *\S+:  STEP DX= *(\S+) UM,  WINDOW INFX= *(\d+) DECAY )"
      R"(LENGTHS, X= *\S+ TO *\S+ UM, *(\d+) POINTS\.$)");
  SamplingLine s;
  std::smatch m;
  for (const auto& l : report)
    if (std::regex_match(l, m, re)) {
      s.found = true;
      s.dx = std::stod(m[1]);
      s.infx = std::stoi(m[2]);
      s.points = std::stoi(m[3]);
    }
  return s;
}

const SlabWidths kRef = slabWidths(3.6, 3.4, 0.1, 0.85, 3.45);

TEST(FwhptolReference, ClosedFormGivesTheExampleFigures) {
  // farfield.l98 promises 0.254 um and 32.6 degrees.
  EXPECT_NEAR(kRef.near, 0.254, 0.0005);
  EXPECT_NEAR(kRef.far, 32.6, 0.05);
}

// Sampling as the deck leaves it, or refined from there: only the refined
// widths are within 1 % of the closed form, wherever they start.
TEST_F(Fwhptol, RefinedWidthsMatchTheClosedForm) {
  struct Case {
    const char* cards;
    bool refined;
  };
  const Case cases[] = {
      {"", false},                                  // INFX 3, automatic steps
      {"CASE   FWHPTOL=0.005\n", true},             // refined from there
      {"CASE   INFX=3 DXIN=0.0005\n", false},       // a fine step, a short window
      {"CASE   INFX=3 DXIN=0.0005 FWHPTOL=0.005\n", true},
      {"CASE   INFX=6 FWHPTOL=0.002\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    const Widths r = evaluate(farfieldDeck(c.cards));
    const SamplingLine s = samplingLine(r.report);
    EXPECT_EQ(s.found, c.refined);
    // Where the deck's sampling leaves a width unsettled, the console says
    // so after the evaluation, with the width the refined sampling gives.
    const std::regex note(
        R"( \*\*\* NOTE \.\.\. FWHPF OF MODE  1 \(ORDER  0\) AT POINT     1 HAS NOT SETTLED:\n)"
        R"( +(\S+) DEG AT THE DECK'S SAMPLING, +(\S+) DEG WHEN REFINED\.\n)"
        R"( GIVE FWHPTOL=0\.005 ON THE CASE CARD TO SETTLE THE WIDTHS\.)");
    std::smatch m;
    const bool noted = std::regex_search(r.console, m, note);
    EXPECT_EQ(noted, !c.refined) << r.console;
    if (noted) {
      EXPECT_NEAR(std::stod(m[1]), r.FWHPF, 1e-4);
      EXPECT_NEAR(std::stod(m[2]), kRef.far, 0.01 * kRef.far);
    }
    if (c.refined) {
      EXPECT_NEAR(r.FWHPF, kRef.far, 0.01 * kRef.far);
      EXPECT_NEAR(r.FWHPN, kRef.near, 0.01 * kRef.near);
      EXPECT_NEAR(r.FWHPF, 32.6, 0.01 * 32.6);
      EXPECT_LE(s.points, MAXPTS);
      for (const auto& l : r.report) EXPECT_EQ(l.find("NOT SETTLED"), std::string::npos) << l;
    } else {
      // The short window cuts the tails: the far field comes out wide.
      EXPECT_GT(r.FWHPF, 1.05 * kRef.far);
    }
  }
}

// The step and window the report names are those used: given to the deck
// in place of FWHPTOL they give the same widths (the step as printed, to
// four digits).
TEST_F(Fwhptol, ReportedSamplingReproducesTheWidths) {
  const Widths refined = evaluate(farfieldDeck("CASE   FWHPTOL=0.005\n"));
  const SamplingLine s = samplingLine(refined.report);
  ASSERT_TRUE(s.found);
  EXPECT_GT(s.infx, 3);  // the default window was too short
  std::ostringstream cards;
  cards << "CASE   INFX=" << s.infx << " DXIN=" << s.dx << "\n";
  const Widths given = evaluate(farfieldDeck(cards.str()));
  EXPECT_FALSE(samplingLine(given.report).found);
  EXPECT_NEAR(given.FWHPF, refined.FWHPF, 1e-3 * refined.FWHPF);
  EXPECT_NEAR(given.FWHPN, refined.FWHPN, 1e-3 * refined.FWHPN);
}

// A tolerance the sample table cannot meet: the refinement stops at its
// capacity, and the report and the console say so, naming the mode and the
// point; the widths are still those of the finest sampling that fitted.
TEST_F(Fwhptol, CapacityReachedIsSaid) {
  const Widths r = evaluate(farfieldDeck("CASE   FWHPTOL=1E-7\n"));
  const std::string which = " *** WARNING ... FWHPN AND FWHPF OF MODE  1 (ORDER  0) AT POINT     1";
  const std::string said = " NOT SETTLED TO FWHPTOL: SAMPLE CAPACITY OF 1280 POINTS REACHED.";
  int inReport = 0;
  for (std::size_t i = 0; i + 1 < r.report.size(); ++i)
    inReport += r.report[i] == which && r.report[i + 1] == said;
  EXPECT_EQ(inReport, 1);
  EXPECT_NE(r.console.find(which + "\n" + said + "\n"), std::string::npos) << r.console;
  // The second point of a sweep is named as such.
  const Widths two = evaluate(
      farfieldDeck("CASE   FWHPTOL=1E-7\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.86\n"));
  EXPECT_NE(two.console.find("(ORDER  0) AT POINT     2\n" + said), std::string::npos)
      << two.console;
  const SamplingLine s = samplingLine(r.report);
  ASSERT_TRUE(s.found);
  EXPECT_LE(s.points, MAXPTS);
  EXPECT_GT(s.points, MAXPTS / 2);  // the finest that fitted: half the step would not
  for (const auto& l : r.report) EXPECT_EQ(l.find("BEING DISCARDED"), std::string::npos) << l;
  EXPECT_NEAR(r.FWHPF, kRef.far, 0.01 * kRef.far);
}

// The reader notes whether the deck gave its own sampling.
TEST_F(Fwhptol, ReaderFlagsTheDecksOwnSampling) {
  struct Case {
    const char* cards;
    int infx, dxin;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"CASE   INFX=8\n", 1, 0},
      {"CASE   DXIN=0.005\n", 0, 1},
      {"CASE   INFX=8 DXIN=0.005\n", 1, 1},
      {"CASE   FWHPTOL=0.005\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    const Widths r = evaluate(farfieldDeck(c.cards));
    EXPECT_EQ(r.infxGiven, c.infx);
    EXPECT_EQ(r.dxinGiven, c.dxin);
  }
}

// The TE mode field of a symmetric slab whose core spans 0..d (the
// layout of the example decks), unnormalised.
double slabField(double n1, double n2, double d, double wvl, double x) {
  const double k0 = 2 * kPi / wvl, a = d / 2;
  const double lo = slabIndex(n1, n2, d, wvl);
  const double kx = k0 * std::sqrt(n1 * n1 - lo * lo), g = k0 * std::sqrt(lo * lo - n2 * n2);
  const double u = std::fabs(x - a);
  return u <= a ? std::cos(kx * u) : std::cos(kx * a) * std::exp(-g * (u - a));
}

// OVERLAP reads the largest near field the program writes: farfield.l98
// sampled in steps that fill the table to its last point (1280 rows,
// nothing thinned), against itself and against the guide with a core twice
// as thick; the intensity overlap against the closed-form mode fields
// integrated here (Simpson's rule).
TEST(OverlapOfProgramFields, ReadsAFullSampleTable) {
  t98::Sandbox sb;
  sb.manualConfig();
  std::ifstream f(kExamples / "farfield.l98");
  std::string thin, thick;
  for (std::string l; std::getline(f, l);) {
    if (l.rfind("CASE   INFX=", 0) == 0) l = "CASE   INFX=8 DXIN=0.003727";
    thin += l + "\n";
    if (l.rfind("LAYER  NREAL=3.6 TL=0.1", 0) == 0) l = "LAYER  NREAL=3.6 TL=0.2";
    thick += l + "\n";
  }
  sb.write("thin.l98", thin);
  sb.write("thick.l98", thick);
  const t98::RunResult r = sb.run(
      "infile thin.l98\neval\ninfile thick.l98\neval\noverlap thin.nf\nthin.nf\nthick.nf\n.\nquit\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("NUMBER OF DATA POINTS"), std::string::npos) << r.out;
  ASSERT_EQ(sb.readLines("thin.nf").size(), 1u + MAXPTS);  // the label line, then the points
  EXPECT_EQ(sb.read("thin.ot").find("TOO MANY POINTS"), std::string::npos);

  // Closed-form KAPPA = (int E1 E2)² / (int E1² int E2²) over -10..10 um.
  const int n = 20000;
  const double h = 20.0 / n;
  double e11 = 0, e22 = 0, e12 = 0;
  for (int i = 0; i <= n; ++i) {
    const double x = -10 + i * h, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    const double e1 = slabField(3.6, 3.4, 0.1, 0.85, x), e2 = slabField(3.6, 3.4, 0.2, 0.85, x);
    e11 += w * e1 * e1;
    e22 += w * e2 * e2;
    e12 += w * e1 * e2;
  }
  const double kappa = e12 * e12 / (e11 * e22);
  ASSERT_LT(kappa, 0.99);  // the two guides differ

  const std::vector<std::string> ovp = sb.readLines("thin.ovp");
  std::vector<double> kappas;
  const std::regex re(R"(^ NORMALIZED INTENSITY OVERLAP \(KAPPA\)= *(\S+)$)");
  std::smatch m;
  for (const auto& l : ovp)
    if (std::regex_match(l, m, re)) kappas.push_back(std::stod(m[1]));
  ASSERT_EQ(kappas.size(), 2u);
  EXPECT_NEAR(kappas[0], 1.0, 2e-5);
  EXPECT_NEAR(kappas[1], kappa, 2e-4);
}

}  // namespace
