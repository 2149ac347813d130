// EVAL end to end: the progress dots, the sweep shapes, the range fault
// and the opening of the main report for a small deck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::count;
using t98::Sandbox;

// A symmetric slab, 3.4 / 3.6 x 0.2 um / 3.4, one TE mode.
const std::string kSlab =
    "CASE KASE=1 MN=1 QZMR=12.0\n"
    "STRUCT WVL=0.85\n"
    "LAYER NREAL=3.4\n"
    "LAYER NREAL=3.6 TL=0.2\n"
    "LAYER NREAL=3.4\n";

struct Evaluated {
  t98::RunResult run;
  std::string ot;
};

Evaluated evaluate(const std::string& deck) {
  Sandbox sb;
  sb.manualConfig("s.l98", "s");
  sb.write("s.l98", deck);
  Evaluated e;
  e.run = sb.run("eval\nquit\n");
  e.ot = sb.read("s.ot");
  return e;
}

// The console between "Processing File..." and the next prompt.
std::string evalConsole(const std::string& out) {
  auto p = out.find("Processing File...\n");
  auto q = out.find(std::string(72, '-'), p);
  return p == std::string::npos ? "" : out.substr(p, q - p);
}

TEST(Eval, SweepShapesGiveTheirPointCounts) {
  struct Case {
    const char* name;
    std::string cards;
    int points;
  };
  const Case cases[] = {
      {"no sweep", "", 1},
      {"five wavelengths", "STRUCT WVL=0.83\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.87\n", 5},
      {"decreasing", "STRUCT WVL=0.83\nLOOPZ1 ILZ='WVL' ZINC=-0.01 FINV=0.80\n", 4},
      {"core thickness", "LOOPX1 ILX='TL' LAYCH=2 XINC=0.05 FINV=0.4\n", 5},
      // Two entries on one level step together for the first entry's count;
      // the second entry adds a nesting level of one pass.
      {"two entries, one level",
       "LOOPX1 ILX='TL' LAYCH=2 XINC=0.05 FINV=0.3\n"
       "LOOPX1 ILX='NREAL' LAYCH=2 XINC=0.01 FINV=9\n",
       3},
      {"two levels", "LOOPX1 ILX='TL' LAYCH=2 XINC=0.1 FINV=0.4\n"
                     "LOOPX2 ILX='NREAL' LAYCH=2 XINC=0.01 FINV=3.62\n",
       9},
  };
  for (const Case& c : cases) {
    auto e = evaluate(kSlab + c.cards + "END\n");
    EXPECT_EQ(e.run.status, 0) << c.name;
    const std::string console = evalConsole(e.run.out);
    EXPECT_NE(console.find("\n" + std::string(c.points, '.') + "\n"), std::string::npos)
        << c.name << "\n" << console;
    EXPECT_EQ(count(e.ot, "CASE NO."), c.points) << c.name;
    EXPECT_EQ(count(e.ot, "****END SEARCH.  RETURN."), c.points) << c.name;
    // Sub-cases of case 1 are numbered 1, 2, ... through the sweep.
    std::string last = "CASE NO.        1." + std::string(c.points < 10 ? " " : "") +
                       std::to_string(c.points);
    EXPECT_NE(e.ot.find(last), std::string::npos) << c.name;
  }
}

TEST(Eval, RangeFaultIsReportedAndThePromptReturns) {
  auto e = evaluate(kSlab + "STRUCT WVL=0.83\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.80\nEND\n");
  EXPECT_EQ(e.run.status, 0);
  std::string errmes = "WVL LOOP ERROR,  ENDPOINT < STARTPOINT";
  errmes.resize(72, ' ');
  // The place: the card that gives the sweep its final value.
  EXPECT_EQ(evalConsole(e.run.out),
            "Processing File...\n\n\a\n\a\n" + errmes +
                "\n > in s.l98, line 7, column 33: LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.80\n\n");
  EXPECT_EQ(count(e.run.out, "[Infile=s.l98 : Outfile=s]"), 2);  // prompt again
  EXPECT_EQ(count(e.ot, "CASE NO."), 0);
}

TEST(Eval, MainReportOpensWithTheSearchOfTheSlab) {
  auto e = evaluate(kSlab + "END\n");
  // Representative values worked by hand: QR1 = QZNR = 0.9; QR3 = 12.96,
  // the core's QN; QR2 = (0.9 + 12.96 + 12.96)/3 = 8.94 because the model
  // step P/QT equals QN - QR1 for a single layer; phase integrals
  // PM = sqrt(12.96 - QR) * KO * 0.2 / pi with KO = 2 pi / 0.85.
  const std::vector<std::string> expected = {
      "",
      " ****SUBROUTINE SEARCH.  KASE NO.=     1. 1,  KDOS= 1,  KOUS= 3.",
      " SEARCHING FOR MN= 1 EIGENVALUES.  FOR INTENDED MODE INDICES FROM  MM=MK=    0"
      " TO MM=ML=    0.",
      " REPRESENTATIVE VALUES OF REAL QZ AND CORRESPONDING PHASE INTEGRAL",
      " QZR=    0.00000,       0.90000,       8.94000,      12.96000,    ",
      " PHM=    1.69412PI,     1.63424PI,     0.94353PI,     0.00000PI,  ",
      " KGSS= 1..  INITIAL GUESSES FROM QZM OF MODSET, EITHER FROM INPUT OR RESULTS FROM"
      " PREV. CASE.  KGCZ= 3",
  };
  std::string block;
  for (const auto& l : expected) block += l + "\n";
  EXPECT_NE(e.ot.find(block), std::string::npos) << e.ot;
  EXPECT_NE(e.ot.find("\n CALLING CZEROM FOR COMPLEX ROOT SEARCH. NN=  1 ROOTS, EPSZ= 0.10E-07,"
                      "  EPSF= 0.10E-07,  II= 30,  KOUT= 3,  KEIF= 1.\n\n"
                      " SUBROUTINE CZEROM ITERATIONS.\n"
                      " N KR I           DZ(I)                     Z(I)"
                      "                     F(Z)                 F(Z)-REDUCED        F-SQD\n"),
            std::string::npos);
  // The root, read from a deck (3.4 reads as 3.4000002...), and its status.
  EXPECT_NE(e.ot.find("\n  1 MM=  0  QZ=(  12.1136136"), std::string::npos);
  EXPECT_NE(e.ot.find("\n" + std::string(82, ' ') + "CONVERGED.\n"), std::string::npos);
  EXPECT_NE(e.ot.find("\n RE-STATE MODE SET IN TERMS OF NUMBER TRIED AND LOWEST ACTUALLY FOUND."
                      " NO. TRIED= 1.  LOWEST FOUND= 0.\n"
                      " NOW MM=   0,  0.   FOR ANY MODE WITH PHMM NOT IN INTENDED RANGE,"
                      " VALUE OF KM IS REDUCED BY 1.\n"
                      " ****END SEARCH.  RETURN.\n"),
            std::string::npos);
}

TEST(Eval, AutomaticEvaluationRunsAndEnds) {
  Sandbox sb;
  sb.write("luntar98.cfg", "a\nb\nc\nOFF\ns.l98\nauto\nA\nEVAL\n");
  sb.write("s.l98", kSlab + "END\n");
  auto r = sb.run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(std::string(72, '-') + "\n" + std::string(72, '*') +
                       "\n\nProcessing File...\n"),
            std::string::npos);
  EXPECT_NE(sb.read("auto.ot").find("CONVERGED."), std::string::npos);
  EXPECT_EQ(sb.readLines("luntar98.cfg")[6], "MANUAL");
  EXPECT_EQ(sb.readLines("luntar98.cfg")[7], "EVAL");
}

// The range comes from the deck: a later start would meet it again, so
// the run ends in manual mode.
TEST(Eval, AutomaticSweepFaultEndsInManualMode) {
  Sandbox sb;
  sb.write("luntar98.cfg", "a\nb\nc\nOFF\ns.l98\nauto\nA\nEVAL\n");
  sb.write("s.l98", kSlab + "STRUCT WVL=0.83\nLOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.80\nEND\n");
  auto r = sb.run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\a\n\a\nWVL LOOP ERROR,  ENDPOINT < STARTPOINT"), std::string::npos);
  EXPECT_EQ(sb.readLines("luntar98.cfg")[6], "MANUAL");
  EXPECT_EQ(sb.readLines("luntar98.cfg")[7], "EVAL");
}

}  // namespace
