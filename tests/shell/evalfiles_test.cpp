// EVAL end to end with near and far field, confinement factors and the
// results table: the five files of the set and their layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::Sandbox;

// A symmetric slab, 3.4 / 3.6 x 0.2 um / 3.4 at 0.85 um, far field to
// +-10 degrees in steps of 5.
const std::string kDeck =
    "CASE KASE=1 MN=1 QZMR=12.0 FFPLT=1 THETAX=10 DTHETA=5\n"
    "STRUCT WVL=0.85\n"
    "OUTPUT QZRO=1 WZRO=1 GAMMAO=1 PHMO=1\n"
    "GAMOUT LAYGAM=1-3\n"
    "LAYER NREAL=3.4\n"
    "LAYER NREAL=3.6 TL=0.2\n"
    "LAYER NREAL=3.4\n"
    "END\n";

// One data row: fields in scientific form, 12 columns, a TAB between them.
const std::string kNum = "[ -][0-9]\\.[0-9]{4}E[+-][0-9]{2}";

std::vector<std::string> evalFiles(Sandbox& sb, bool cricket) {
  sb.manualConfig("s.l98", "s", cricket);
  sb.write("s.l98", kDeck);
  auto r = sb.run("eval\nquit\n");
  EXPECT_EQ(r.status, 0);
  return r.lines();
}

TEST(EvalFiles, NearAndFarFieldBlocks) {
  for (bool cricket : {false, true}) {
    Sandbox sb;
    evalFiles(sb, cricket);
    auto nf = sb.readLines("s.nf");
    auto ff = sb.readLines("s.ff");
    const std::size_t m = cricket ? 1 : 0;
    ASSERT_GT(nf.size(), 10u);
    ASSERT_EQ(ff.size(), 1 + m + 5);  // header and 2*NTHETA + 1 angles
    if (cricket) {
      EXPECT_EQ(nf[0], "*");
      EXPECT_EQ(ff[0], "*");
    }
    EXPECT_EQ(nf[m], "        XXFT\t       NFINT\t       PHASE\t      NFREAL\t      NFIMAG");
    EXPECT_EQ(ff[m], "       THETA\t      FFIELD\t     FFPHASE");
    const std::regex nfRow(" " + kNum + "\t " + kNum + "\t " + kNum + "\t " + kNum + "\t " + kNum);
    for (std::size_t i = m + 1; i < nf.size(); ++i)
      EXPECT_TRUE(std::regex_match(nf[i], nfRow)) << nf[i];
    // Angles -10 .. 10; the far field of the symmetric guide is 1 on the
    // axis and even in the angle.
    const char* angles[] = {" -1.0000E+01", " -5.0000E+00", "  0.0000E+00", "  5.0000E+00",
                            "  1.0000E+01"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ff[m + 1 + i].substr(0, 12), angles[i]);
    EXPECT_EQ(ff[m + 3].substr(12, 13), "\t  1.0000E+00");
    EXPECT_EQ(ff[m + 1].substr(12, 13), ff[m + 5].substr(12, 13));
    EXPECT_EQ(ff[m + 2].substr(12, 13), ff[m + 4].substr(12, 13));
  }
}

TEST(EvalFiles, ResultsTableAndReportLines) {
  Sandbox sb;
  evalFiles(sb, false);
  auto db = sb.readLines("s.db");
  ASSERT_EQ(db.size(), 2u);
  EXPECT_EQ(db[0],
            "      PHM    \t  GAMMA( 1)  \t  GAMMA( 2)  \t  GAMMA( 3)  \t      WZR    \t"
            "      QZR    \t    FWHPN    \t    FWHPF    \t");
  const std::string f = "[ -][0-9]\\.[0-9]{6}E[+-][0-9]{2}\t";
  std::string row;
  for (int i = 0; i < 8; ++i) row += f;
  EXPECT_TRUE(std::regex_match(db[1], std::regex(row))) << db[1];
  // The two claddings carry equal shares and the three shares, integrated
  // exactly, sum to 1 to the printed digits.
  const double g1 = std::stod(db[1].substr(14, 13));
  const double g2 = std::stod(db[1].substr(28, 13));
  const double g3 = std::stod(db[1].substr(42, 13));
  EXPECT_EQ(db[1].substr(14, 13), db[1].substr(42, 13));
  EXPECT_NEAR(g1 + g2 + g3, 1.0, 2e-6);
  // The root, read through the deck: QZ = 12.1136136.
  EXPECT_EQ(db[1].substr(70, 14), " 1.211361E+01\t");

  const std::string ot = sb.read("s.ot");
  EXPECT_TRUE(std::regex_search(ot, std::regex("\n FWHP OF THE NEAR FIELD IS  0\\.[0-9]{6}E\\+00 "
                                               "MICRONS\n\n FWHP OF THE FAR FIELD IS ")));
  EXPECT_NE(ot.find("\n     GAMMA EPSILON=  0.1000E-02\n\n"
                    "  MODE  1:  LAYER= 1           GAMMA= 0.1950"),
            std::string::npos);
  EXPECT_NE(ot.find("\n  MODE  1:  LAYER= 2           GAMMA= 0.6"), std::string::npos);
  EXPECT_NE(ot.find("\n END FIELD SOLUTIONS FOR MODE, M=  1\n"), std::string::npos);
}

}  // namespace
