// PUTSIN: the structure record, the clamps, the report of the structure,
// the dimension faults and the far-field angle count (ffLimit), with the
// console lines they leave in the notes. Cases are set by hand on a fresh
// case record; expected numbers are worked out by hand from the layer data
// and formatted by hand from their edit descriptors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/units.h"
#include "deck/caserec.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string dash(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// KO of a 0.8 um wavelength, 2*3.1415926535898/0.8, as F10.5.
const std::string kKO = "   7.85398";

// The open-boundary description of the default sides (KBC 1, KBD 2, APB 0.25).
const Lines kOpenOutward = {
    " " + sp(59) + "OPEN BOUNDARY, SEMI-INFINITE ADJACENT LAYER.",
    " PRINCIPAL BRANCH SPECIFICATION FOR WX. ANGLE APB= 0.250 PI, VECTOR VPB=( 0.707, 0.707),"
    " (WX*DOT*VPB.GE.0).",
    " EIGEN CONDITION. OUTWARD WAVE SOLUTION ONLY. (DIRECTIONOF DECAY IF IM(WX).GT.0, OF PHASE"
    " PROPAGATION IF RE(WX).GT.0.)"};

// The console lines that close every fault of the set-up.
const Lines kFatal = {"", "", " ***  FATAL ERROR IN PROBLEM DIMENSIONS.",
                      "     ABORTING EXECUTION.  CHECK INPUT DATA AGAINST PROGRAM DIMENSIONS.", "",
                      ""};

class PutsinTest : public t98::InProcessWith<SolverRecord> {
 protected:
  // A three-layer guide at 0.8 um: claddings of index 3.2 around a 0.4 um
  // core of index 3.6 with a loss of 0.1/um.
  void SetUp() override {
    InProcess::SetUp();
    INITIALV(st);
    st.MATSYS_MOD = MatsysRecord{};
    st.STRUCT_MOD = StructRecord{};
    st.notes = Notes{};
    st.LAYCOM_MOD.LN = 3;
    st.LAYCOM_MOD.WVL = 0.8;
    st.QEFFIR_MOD.NREAL[1] = 3.2;
    st.QEFFIR_MOD.NREAL[2] = 3.6;
    st.QEFFIR_MOD.NREAL[3] = 3.2;
    st.QEFFIR_MOD.NLOSS[2] = 0.1;
    st.LAYCOM_MOD.TL[2] = 0.4;
    st.UNITS_MOD.OT = std::fopen("t.ot", "w");
    ASSERT_NE(st.UNITS_MOD.OT, nullptr);
  }
  void TearDown() override {
    std::fclose(st.UNITS_MOD.OT);
    st.UNITS_MOD.OT = nullptr;
    InProcess::TearDown();
  }
  // A fresh case record, console and report, as at the start of a test.
  void fresh() {
    TearDown();
    SetUp();
  }
  Lines report() {
    std::fflush(st.UNITS_MOD.OT);
    return readLines("t.ot");
  }
  // The report from the line "LAYERED STRUCTURE." on.
  Lines layerLines() {
    Lines r = report();
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].rfind(" LAYERED STRUCTURE.", 0) == 0) return Lines(r.begin() + long(i), r.end());
    return {};
  }
  // The report from the first boundary condition on.
  Lines boundaryLines() {
    Lines r = report();
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].rfind("  FIRST BOUNDARY CONDITION.", 0) == 0)
        return Lines(r.begin() + long(i), r.end());
    return {};
  }
};

TEST_F(PutsinTest, ThreeLayerGuideGivesRecordAndWholeReport) {
  st.MATSYS_MOD.WZ = {3.0, 1.0};
  st.MATSYS_MOD.QZS = {9.0, 1.0};
  st.MODSET_MOD.PHM[10] = {1.0, 1.0};
  st.BDYCON_MOD.L1 = 2;  // deck values of L1, L2 are replaced
  st.BDYCON_MOD.L2 = 1;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);

  const StructRecord& s = st.STRUCT_MOD;
  const double ko = 2.0 * 3.1415926535898 / 0.8;
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.KO, ko);
  EXPECT_DOUBLE_EQ(s.KS, ko);
  EXPECT_EQ(s.LM, 3);
  EXPECT_EQ(s.LL, 2);
  EXPECT_EQ(s.LK, 1);
  const double kappa = 0.1 / ko;
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.PER[2], 12.96 - kappa * kappa);
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.PEI[2], 7.2 * kappa);
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.PEI[1], 0.0);
  EXPECT_DOUBLE_EQ(s.QN[2].real(), 12.96 - kappa * kappa);
  EXPECT_DOUBLE_EQ(s.QN[2].imag(), 7.2 * kappa);
  EXPECT_EQ(s.YN[2], Complex(1.0, 0.0));
  EXPECT_EQ(s.TR[2], Complex(double(float(ko * 0.4)), 0.0));
  EXPECT_EQ(s.TR[3], Complex(double(float(ko * 0.4)), 0.0));
  EXPECT_EQ(s.KPLS, ComplexF(1.0f, 0.0f));
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.XL[1], 0.0);
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.XL[2], 0.4);
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.XL[3], 0.4);
  EXPECT_DOUBLE_EQ(st.LAYCOM_MOD.TL[3], 0.4);
  EXPECT_EQ(st.BDYCON_MOD.L1, 1);
  EXPECT_EQ(st.BDYCON_MOD.L2, 2);
  EXPECT_EQ(st.BDYCON_MOD.KBCO, 3);
  EXPECT_NEAR(st.BDYCON_MOD.VPB1.real(), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(st.BDYCON_MOD.VPB2.imag(), std::sqrt(0.5), 1e-12);
  // The kernel was reset and latched the finite layers 2..2.
  EXPECT_EQ(st.MATSYS_MOD.LO, 2);
  EXPECT_EQ(st.MATSYS_MOD.LP, 1);
  EXPECT_EQ(st.MATSYS_MOD.CM1, Complex(1.0, 0.0));
  // The per-case results start from zero.
  EXPECT_EQ(st.MATSYS_MOD.WZ, Complex{});
  EXPECT_EQ(st.MATSYS_MOD.QZS, Complex{});
  EXPECT_EQ(st.MODSET_MOD.PHM[10], Complex{});

  const std::string stars(10, '*');
  const std::string pe1 = " PE=(  10.24000,   0.00000)   PM=(   1.00000,   0.00000)";
  const Lines want = {
      "1*********" + stars + stars + stars + "  PROGRAM   LUNTAR  " + stars + stars + stars + stars,
      " * * * * * * * *   " "   CALCULATION OF GENERAL COMPLEX*16 EIGEN-WAVES IN LAYERED STRUCTURES"
      "   * * * * * * * * ",
      "",
      sp(40) + " LUNTAR/98          " + sp(40) + " Version 6.0        " + sp(30) + "Revised:  " +
          " 01 January 1998    ",
      "",
      "",
      " " + sp(18) + "CASE NO.        1. 1",
      "",
      " " + sp(9) + "SUMMARY OF LAYERED STRUCTURE, POLARIZATION, ANDBOUNDARY CONDITIONS.",
      "",
      " IMPLIED UNIT OF LENGTH XU= 0.10000E-05 METERS (BUT NOT USED EXPLICITLY).  ALL QUANTITIES"
      " NORMALIZED.",
      " NOMINAL WAVELENGTH WVL=   0.80000 XU,  AND FREE-SPACE KO= 2PI",
      "WVL=" + kKO + " RAD/XU.",
      " COMPLEX FREQUENCY FACTOR KC= (   1.00000,   0.00000).  EFFECTIVE-KO= KC*KO= (" + kKO +
          ",   0.00000).",
      " ALL PROPAGATION COEFFICIENTS ARE NORMALIZED TO EFFECTIVE-KO.  (WAVE AND MATERIAL"
      " REFRACTIVE INDICES, IF KF= UNITY)",
      " (WAVE ADMITTANCE(TE) AND IMPEDANCE(TM), YX AND YZ, ARE NORMALIZED TO THAT OF FREE SPACE. ",
      " NORMALIZED FREQUENCY KF= (   1.00000,   0.00000)= FREQ/C*EFF.KO.",
      "",
      " POLARIZATION, KPOL= 1  ( =1 TE CASE, =2 TM CASE)",
      " TRANSVERSE ELECTRIC CASE.  EX=HY=EZ=0.  TANGENTIAL FY=+EY, FZ=+HZ. TRANSVERSE FX=-HX,"
      " FY=+EY. LONGITUDINAL FZ=+HZ.",
      " YX=FZ/FY=+HZ/EY, AND YZ=FX/FY=-HX/EY, ARE WAVE ADMITTANCES.(IN THE POS X, Z, OR WAVE"
      " DIRECTION).",
      "",
      " LAYERED STRUCTURE.    3 LAYERS TOTAL.    2 BOUNDARIES.    1 FINITE LAYERS.",
      "",
      sp(25) + pe1,
      "   L  1   SEMI-INFINITE   QN=(  10.24000,   0.00000)   YN=(   1.00000,   0.00000)",
      sp(25) + " RN=(   3.20000,   0.00000)",
      " L1=  1---BOUNDARY FOR  FIRST BOUNDARY CONDITION--" + dash(40),
      " --L  1---XL=   0.00000-------" + dash(50),
      // PE = 3.6**2 - k**2 + i 7.2 k with k = 0.1/KO = 0.0127324; RN = 3.6 + i k;
      // PH0 = float(KO*0.4)*RN = 3.14159274*(3.6 + i 0.0127324).
      sp(25) + " PE=(  12.95984,   0.09167)   PM=(   1.00000,   0.00000)",
      "   L  2   TL=   0.40000   QN=(  12.95984,   0.09167)   YN=(   1.00000,   0.00000)",
      sp(9) + "(   0.50000WVL)  RN=(   3.60000,   0.01273)  PH0=(  11.30973,   0.04000)",
      " --L  2---XL=   0.40000-------" + dash(50),
      " L2=  2---BOUNDARY FOR SECOND BOUNDARY CONDITION--" + dash(40),
      sp(25) + pe1,
      "   L  3   SEMI-INFINITE   QN=(  10.24000,   0.00000)   YN=(   1.00000,   0.00000)",
      sp(25) + " RN=(   3.20000,   0.00000)",
      "",
      "  FIRST BOUNDARY CONDITION.    L1= 1,  KBC1= 1,  KBD1= 2.",
      kOpenOutward[0], kOpenOutward[1], kOpenOutward[2],
      "",
      " SECOND BOUNDARY CONDITION.    L2= 2,  KBC2= 1,  KBD2= 2.",
      kOpenOutward[0], kOpenOutward[1], kOpenOutward[2],
      "",
      " END STRUCTURE DESCRIPTION.",
  };
  EXPECT_EQ(report(), want);
  EXPECT_TRUE(st.notes.empty());
  EXPECT_EQ(output(), "");
}

TEST_F(PutsinTest, NoReportWithoutModoutOrStream) {
  st.FILEFLAG_MOD.MODOUT = 0;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_TRUE(report().empty());
  EXPECT_EQ(st.STRUCT_MOD.LM, 3);

  st.FILEFLAG_MOD.MODOUT = 1;
  std::FILE* f = st.UNITS_MOD.OT;
  st.UNITS_MOD.OT = nullptr;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  st.UNITS_MOD.OT = f;
  EXPECT_TRUE(report().empty());
}

// TM: YN = 1/PE; the kinds of boundary condition and their descriptions.
TEST_F(PutsinTest, BoundaryKindsAndTmCase) {
  struct Case {
    int kbc1, kbd1, kbc2, kbd2, kbco;
    std::string codes1, codes2;  // KBC, KBD of each side as I2, I2
    Lines first, second;         // description lines after each heading
  };
  const std::string closed = " EIGEN CONDITION. CLOSED BOUNDARY. OUTER LAYERS IGNORED";
  const Lines nonEigen = {
      kOpenOutward[0], kOpenOutward[1],
      " NON-EIGEN CONDITION. NO EIGEN-MODE SEARCH MADE. INWARD AND OUTWARD WAVE SOLUTIONS"
      " ACCEPTABLE."};
  const Lines inward = {
      kOpenOutward[0], kOpenOutward[1],
      " EIGEN CONDITION. INWARD WAVE SOLUTION ONLY.  (DIRECTIONOF DECAY IF IM(WX).GT.0, OF"
      " PHASE PROPAGATION IF RE(WX).GT.0.)"};
  const Lines fixedYB = {closed, " FIXED SURFACE  ADMIT.(TE)/IMPED.(TM)  YB=   0.50000,  -2.00000"};
  const Lines fixedZB = {closed, " FIXED SURFACE  IMPED.(TE)/ADMIT.(TM)  ZB=   1.00000,   0.25000"};
  const Case cases[] = {
      {0, 2, 0, 2, 0, " 0,  KBD1= 2", " 0,  KBD2= 2", nonEigen, nonEigen},
      {1, 2, 3, 2, 3, " 1,  KBD1= 2", " 3,  KBD2= 2", kOpenOutward, fixedZB},
      {2, 1, 1, 1, 3, " 2,  KBD1= 1", " 1,  KBD2= 1", fixedYB, inward},
      {-1, 2, 5, 0, 2, "-1,  KBD1= 2", " 5,  KBD2= 0", nonEigen, fixedZB},
  };
  for (const Case& c : cases) {
    fresh();
    st.BDYCON_MOD.KPOL = 2;
    st.BDYCON_MOD.KBC1 = c.kbc1;
    st.BDYCON_MOD.KBD1 = c.kbd1;
    st.BDYCON_MOD.KBC2 = c.kbc2;
    st.BDYCON_MOD.KBD2 = c.kbd2;
    st.BDYCON_MOD.YB2 = {9.0, 9.0};
    st.BDYCON_MOD.YB1 = {0.5, -2.0};
    st.BDYCON_MOD.ZB1 = {9.0, 9.0};
    st.BDYCON_MOD.ZB2 = {1.0, 0.25};
    EXPECT_EQ(PUTSIN(st), Outcome::Go);
    SCOPED_TRACE(c.kbc1 * 10 + c.kbc2);
    EXPECT_EQ(st.BDYCON_MOD.KBCO, c.kbco);
    Lines want = {"  FIRST BOUNDARY CONDITION.    L1= 1,  KBC1=" + c.codes1 + "."};
    want.insert(want.end(), c.first.begin(), c.first.end());
    want.push_back("");
    want.push_back(" SECOND BOUNDARY CONDITION.    L2= 2,  KBC2=" + c.codes2 + ".");
    want.insert(want.end(), c.second.begin(), c.second.end());
    want.push_back("");
    want.push_back(" END STRUCTURE DESCRIPTION.");
    EXPECT_EQ(boundaryLines(), want);

    // 1/10.24 = 0.09765625; 1/(12.95984 + 0.09167i) = 0.07716 - 0.00055i.
    const Lines layers = layerLines();
    ASSERT_GE(layers.size(), 9u);
    EXPECT_EQ(layers[3], "   L  1   SEMI-INFINITE   QN=(  10.24000,   0.00000)"
                         "   YN=(   0.09766,   0.00000)");
    EXPECT_EQ(layers[8], "   L  2   TL=   0.40000   QN=(  12.95984,   0.09167)"
                         "   YN=(   0.07716,  -0.00055)");
  }
  fresh();
  st.BDYCON_MOD.KPOL = 2;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  const Lines r = report();
  const Lines tm = {
      " POLARIZATION, KPOL= 2  ( =1 TE CASE, =2 TM CASE)",
      " TRANSVERSE MAGNETIC CASE.  HX=EY=HZ=0.  TANGENTIAL FY=+HY, FZ=-EZ. TRANSVERSE FX=+EX,"
      " FY=+HY. LONGITUDINAL FZ=-EZ.",
      "YX=FZ/FY=-EZ/HY, AND YZ=FX/FY=+EX/HY,  ARE WAVE IMPEDANCES. (IN THE POS X, Z, OR WAVE"
      " DIRECTION)."};
  ASSERT_GE(r.size(), 21u);
  EXPECT_EQ(Lines(r.begin() + 18, r.begin() + 21), tm);
  EXPECT_EQ(st.STRUCT_MOD.KPLS, ComplexF(2.0f, 0.0f));
  EXPECT_DOUBLE_EQ(st.STRUCT_MOD.YN[1].real(), 1.0 / 10.24);
}

// One layer is raised to two semi-infinite layers with one interface, both
// boundaries on it.
TEST_F(PutsinTest, SingleLayerBecomesTwoLayers) {
  st.LAYCOM_MOD.LN = 1;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.LAYCOM_MOD.LN, 2);
  EXPECT_EQ(st.STRUCT_MOD.LM, 2);
  EXPECT_EQ(st.STRUCT_MOD.LL, 1);
  EXPECT_EQ(st.STRUCT_MOD.LK, 0);
  EXPECT_EQ(st.BDYCON_MOD.L1, 1);
  EXPECT_EQ(st.BDYCON_MOD.L2, 1);
  EXPECT_EQ(st.MATSYS_MOD.LP, 0);
  // Layer 2 keeps the record's values: index 0 from the permittivity formula.
  const Lines want = {
      " LAYERED STRUCTURE.    2 LAYERS TOTAL.    1 BOUNDARIES.    0 FINITE LAYERS.",
      "",
      sp(25) + " PE=(  10.24000,   0.00000)   PM=(   1.00000,   0.00000)",
      "   L  1   SEMI-INFINITE   QN=(  10.24000,   0.00000)   YN=(   1.00000,   0.00000)",
      sp(25) + " RN=(   3.20000,   0.00000)",
      " L1=  1---BOUNDARY FOR  FIRST BOUNDARY CONDITION--" + dash(40),
      " --L  1---XL=   0.00000-------" + dash(50),
      " L2=  1---BOUNDARY FOR SECOND BOUNDARY CONDITION--" + dash(40),
      sp(25) + " PE=(   1.00000,   0.00000)   PM=(   1.00000,   0.00000)",
      "   L  2   SEMI-INFINITE   QN=(   1.00000,   0.00000)   YN=(   1.00000,   0.00000)",
      sp(25) + " RN=(   1.00000,   0.00000)",
      "",
      "  FIRST BOUNDARY CONDITION.    L1= 1,  KBC1= 1,  KBD1= 2.",
  };
  const Lines got = layerLines();
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + long(want.size())), want);
}

// Layers given by interface positions: the positions are sorted and the
// thicknesses follow from them; TL(LM) is the whole stack. Layers given by
// thicknesses take their absolute value.
TEST_F(PutsinTest, GeometryFromPositionsAndThicknesses) {
  st.LAYCOM_MOD.LN = 5;
  st.LAYCOM_MOD.KXTL = 0;
  st.LAYCOM_MOD.XL[1] = 0.9;
  st.LAYCOM_MOD.XL[2] = -0.1;
  st.LAYCOM_MOD.XL[3] = 0.5;
  st.LAYCOM_MOD.XL[4] = 0.2;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  const LaycomRecord& c = st.LAYCOM_MOD;
  const double ko = c.KO;
  const double xl[] = {0, -0.1, 0.2, 0.5, 0.9, 0.9};
  for (int L = 1; L <= 5; ++L) EXPECT_EQ(c.XL[L], xl[L]) << L;
  EXPECT_DOUBLE_EQ(c.TL[2], 0.3);
  EXPECT_DOUBLE_EQ(c.TL[3], 0.3);
  EXPECT_DOUBLE_EQ(c.TL[4], 0.4);
  EXPECT_DOUBLE_EQ(c.TL[5], 1.0);
  EXPECT_EQ(st.STRUCT_MOD.TR[5], Complex(double(float(ko * c.TL[5])), 0.0));
  EXPECT_EQ(st.STRUCT_MOD.TR[3], Complex(double(float(ko * c.TL[3])), 0.0));
  const Lines r = layerLines();
  EXPECT_NE(std::find(r.begin(), r.end(), " --L  1---XL=  -0.10000-------" + dash(50)), r.end());
  EXPECT_NE(std::find(r.begin(), r.end(), " --L  4---XL=   0.90000-------" + dash(50)), r.end());

  fresh();
  st.LAYCOM_MOD.LN = 4;
  st.LAYCOM_MOD.TL[2] = -0.25;
  st.LAYCOM_MOD.TL[3] = 0.5;
  st.LAYCOM_MOD.XL[1] = 7.0;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.LAYCOM_MOD.XL[1], 0.0);
  EXPECT_EQ(st.LAYCOM_MOD.TL[2], 0.25);
  EXPECT_EQ(st.LAYCOM_MOD.XL[2], 0.25);
  EXPECT_EQ(st.LAYCOM_MOD.XL[3], 0.75);
  EXPECT_EQ(st.LAYCOM_MOD.XL[4], 0.75);
  EXPECT_EQ(st.LAYCOM_MOD.TL[4], 0.75);
}

TEST_F(PutsinTest, ModeSetClamps) {
  st.KASETS_MOD.MO = -5;
  st.KASETS_MOD.MN = 3;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.KASETS_MOD.MO, -1);
  EXPECT_EQ(st.KASETS_MOD.MK, 0);
  EXPECT_EQ(st.KASETS_MOD.ML, 2);
  EXPECT_EQ(st.MODSET_MOD.NM, 3);
  EXPECT_EQ(st.MODSET_MOD.NK, 0);
  EXPECT_EQ(st.MODSET_MOD.NL, 2);

  // Without the dimension checks (LXYOPT < 0) MN is limited, ML is not.
  fresh();
  st.QEFFIR_MOD.LXYOPT = -1;
  st.KASETS_MOD.MN = 12;
  st.KASETS_MOD.MO = 2;
  st.LAYCOM_MOD.LN = 130;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.KASETS_MOD.MN, 10);
  EXPECT_EQ(st.MODSET_MOD.NM, 10);
  EXPECT_EQ(st.KASETS_MOD.ML, 14);
  EXPECT_EQ(st.KASETS_MOD.MK, 3);
  EXPECT_EQ(st.LAYCOM_MOD.LN, 100);
  EXPECT_EQ(st.BDYCON_MOD.L2, 99);
  EXPECT_EQ(st.notes.lines, Lines{"LEAVING PUTSIN"});
  EXPECT_EQ(output(), "");
  // No case line and no permittivities from the indices in this mode.
  EXPECT_EQ(st.KASETS_MOD.KSUB, 0);
  EXPECT_EQ(st.LAYCOM_MOD.PER[1], 1.0);
}

TEST_F(PutsinTest, SubCaseCountsPointsOfOneCase) {
  auto caseLine = [&] {
    const Lines r = report();
    return r.size() > 6 ? r[6] : std::string();
  };
  const std::string head = " " + sp(18) + "CASE NO. ";
  const struct {
    int kase;
    std::string line;
  } points[] = {{7, "       7. 1"}, {7, "       7. 2"}, {7, "       7. 3"},
                {8, "       8. 1"}, {8, "       8. 2"}, {7, "       7. 1"}};
  for (const auto& p : points) {
    std::fclose(st.UNITS_MOD.OT);
    st.UNITS_MOD.OT = std::fopen("t.ot", "w");
    st.KASETS_MOD.KASE = p.kase;
    EXPECT_EQ(PUTSIN(st), Outcome::Go);
    EXPECT_EQ(caseLine(), head + p.line);
  }
}

// Every dimension fault found is named, then the run must stop.
TEST_F(PutsinTest, DimensionFaultsStopTheRun) {
  struct Case {
    int ln, mn, lxyopt, ny, mny;
    double wvl;
    Lines messages;
  };
  const Case cases[] = {
      {3,
       0,
       0,
       0,
       1,
       0.8,
       {"",
        " MN = NO. OF X-MODES =   0  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (10 MODES MAX)"}},
      {101,
       11,
       0,
       0,
       1,
       0.8,
       {"", " LN =  NO. OF LAYERS =  101  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (LMAX = 100)",
        "",
        " MN = NO. OF X-MODES =  11  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (10 MODES MAX)"}},
      {0,
       1,
       1,
       0,
       11,
       0.8,
       {"", " LN =  NO. OF LAYERS =    0  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (LMAX = 100)",
        "",
        " NY = NO. OF Y-SLICES =    0  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS  (LMAX =  100)",
        "", " MNY = NO. OF Y-MODES =  11  MUST BE .LE. 3"}},
      // A wavelength that is not positive has no wave number.
      {3,
       1,
       0,
       0,
       1,
       0.0,
       {"", " WVL = WAVELENGTH =  0.00000E+00  .LE. 0  (KO = 2PI/WVL UNDEFINED)"}},
      {3,
       1,
       -1,
       0,
       1,
       -0.5,
       {"", " WVL = WAVELENGTH = -0.50000E+00  .LE. 0  (KO = 2PI/WVL UNDEFINED)"}},
  };
  for (const Case& c : cases) {
    fresh();
    st.LAYCOM_MOD.LN = c.ln;
    st.KASETS_MOD.MN = c.mn;
    st.QEFFIR_MOD.LXYOPT = c.lxyopt;
    st.QEFFIR_MOD.NY = c.ny;
    st.QEFFIR_MOD.MNY = c.mny;
    st.LAYCOM_MOD.WVL = c.wvl;
    SCOPED_TRACE(c.messages.back());
    EXPECT_EQ(PUTSIN(st), Outcome::Stop);
    EXPECT_EQ(st.notes.lines, c.messages + kFatal);
    EXPECT_EQ(st.STRUCT_MOD.LM, 0);  // nothing built
  }
  fresh();
  st.LAYCOM_MOD.LN = 100;
  st.KASETS_MOD.MN = 10;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.STRUCT_MOD.LM, 100);
  EXPECT_TRUE(st.notes.empty());
  EXPECT_EQ(output(), "");
}

// YN = 1/(PM*KF) or 1/(PE*KF) must have a denominator.
TEST_F(PutsinTest, ZeroAdmittanceDenominatorStops) {
  const std::string tail = "  (TM IMPEDANCE FACTOR YN = 1/(PE*KF) UNDEFINED)";
  struct Case {
    int kpol;
    double pmr, kfr;
    Lines messages;
  };
  const Case cases[] = {
      {1, 0.0, 1.0, {"", " PM*KF = 0  (TE ADMITTANCE FACTOR YN = 1/(PM*KF) UNDEFINED)"}},
      {1, 1.0, 0.0, {"", " PM*KF = 0  (TE ADMITTANCE FACTOR YN = 1/(PM*KF) UNDEFINED)"}},
      {2, 1.0, 0.0, {"", " KF = 0" + tail}},
      // Layers 2 and 4 have index 0 and no loss.
      {2, 1.0, 1.0, {"", " PE*KF = 0 IN LAYER   2" + tail, "", " PE*KF = 0 IN LAYER   4" + tail}},
  };
  for (const Case& c : cases) {
    fresh();
    st.LAYCOM_MOD.LN = 5;
    st.QEFFIR_MOD.NREAL[2] = 0.0;
    st.QEFFIR_MOD.NLOSS[2] = 0.0;
    st.QEFFIR_MOD.NREAL[5] = 3.2;
    st.BDYCON_MOD.KPOL = c.kpol;
    st.LAYCOM_MOD.PMR = c.pmr;
    st.LAYCOM_MOD.KFR = c.kfr;
    SCOPED_TRACE(c.messages.back());
    EXPECT_EQ(PUTSIN(st), Outcome::Stop);
    EXPECT_EQ(st.notes.lines, c.messages + kFatal);
  }
  // The same stack in TE has admittance factors.
  fresh();
  st.LAYCOM_MOD.LN = 5;
  st.QEFFIR_MOD.NREAL[2] = 0.0;
  st.QEFFIR_MOD.NLOSS[2] = 0.0;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.STRUCT_MOD.YN[2], Complex(1.0, 0.0));
  EXPECT_EQ(st.STRUCT_MOD.QN[2], Complex(0.0, 0.0));
  EXPECT_TRUE(st.notes.empty());
  EXPECT_EQ(output(), "");
}

// The far-field message of a count of angles outside 0..180 and the
// request that follows it.
Lines tooMany(const std::string& ntheta, const std::string& dtheta) {
  return {"", "TOO MANY POINTS FOR FAR FIELD.   NTHETA = " + ntheta + "   DTHETA = " + dtheta +
                  "   THETAX =   0.900000E+02",
          "", " MAXIMUM OF 360 FAR FIELD POINTS PERMITTED", " ENTER NEW VALUE FOR DTHETA ..."};
}
const Lines kTooFew = {"",
                       "TOO FEW POINTS FOR FAR FIELD.    NTHETA =   -89   DTHETA =  -0.100000E+01"
                       "   THETAX =   0.900000E+02",
                       "", " THETAX/DTHETA MUST NOT BE NEGATIVE",
                       " ENTER NEW VALUE FOR DTHETA ..."};

// With a far field PUTSIN counts the angles on each side of the axis,
// THETAX/DTHETA (THETAX 90 here). A count outside 0..180 is left for the
// caller to ask a new DTHETA about; the structure is set up all the same.
// The count starts from 1000, so that a zero DTHETA is refused.
TEST_F(PutsinTest, FarFieldAngleCount) {
  struct Case {
    double dtheta;
    Outcome outcome;
    int ntheta;
    Lines notes;
  };
  const Case cases[] = {
      {1.0, Outcome::Go, 90, {}},
      {0.5, Outcome::Go, 180, {}},
      {0.4, Outcome::Ask, 225, tooMany("  225", "  0.400000E+00")},
      {0.0, Outcome::Ask, 1000, tooMany(" 1000", "  0.000000E+00")},
      {-1.0, Outcome::Ask, -89, kTooFew},
  };
  for (const Case& c : cases) {
    fresh();
    SCOPED_TRACE(c.dtheta);
    st.PLOT_MOD.IFFPLT = 1;
    st.FOURTR_MOD.DTHETA = c.dtheta;
    st.FOURTR_MOD.NTHETA = 36;  // the count of an earlier case
    st.KASETS_MOD.KOUF = -1;
    EXPECT_EQ(PUTSIN(st), c.outcome);
    EXPECT_EQ(st.FOURTR_MOD.NTHETA, c.ntheta);
    EXPECT_EQ(st.FOURTR_MOD.DTHETA, c.dtheta);
    EXPECT_EQ(st.notes.lines, c.notes);
    EXPECT_EQ(st.KASETS_MOD.KDOF, 2);
    EXPECT_EQ(st.KASETS_MOD.KOUF, 3);
    EXPECT_EQ(st.STRUCT_MOD.LM, 3);
  }
  EXPECT_EQ(output(), "");
  // A near field only raises the switches; the Y switches in 2-D.
  fresh();
  st.PLOT_MOD.NFPLT = 1;
  st.QEFFIR_MOD.LXYOPT = 1;
  st.QEFFIR_MOD.NY = 1;
  st.QEFFIR_MOD.KOUFY = 1;
  st.KASETS_MOD.KDOF = 1;
  st.FOURTR_MOD.DTHETA = 0.0;
  EXPECT_EQ(PUTSIN(st), Outcome::Go);
  EXPECT_EQ(st.FOURTR_MOD.NTHETA, 0);
  EXPECT_EQ(st.QEFFIR_MOD.KDOFY, 2);
  EXPECT_EQ(st.QEFFIR_MOD.KOUFY, 3);
  EXPECT_EQ(st.KASETS_MOD.KDOF, 1);
  EXPECT_TRUE(st.notes.empty());
  EXPECT_EQ(output(), "");
}

// ffLimit checks the count again for every new DTHETA the user gives: 0
// and 180 are the limits; a zero DTHETA leaves the count as it stood; a
// count too large for the message shows as asterisks.
TEST_F(PutsinTest, FarFieldLimitOfANewStep) {
  struct Case {
    double dtheta;
    int before;  // NTHETA on entry
    Outcome outcome;
    int ntheta;
    Lines notes;
  };
  const Case cases[] = {
      {1.0, 1000, Outcome::Go, 90, {}},
      {0.5, 1000, Outcome::Go, 180, {}},
      {90.0 / 181.0, 1000, Outcome::Ask, 181, tooMany("  181", "  0.497238E+00")},
      {100.0, 1000, Outcome::Go, 0, {}},
      {-1.0, 1000, Outcome::Ask, -89, kTooFew},
      {0.0, 1000, Outcome::Ask, 1000, tooMany(" 1000", "  0.000000E+00")},
      {0.0, 36, Outcome::Go, 36, {}},
      {1.0E-12, 1000, Outcome::Ask, 1000000000, tooMany("*****", "  0.100000E-11")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dtheta << " after " << c.before);
    st.notes = Notes{};
    st.FOURTR_MOD.DTHETA = c.dtheta;
    st.FOURTR_MOD.NTHETA = c.before;
    EXPECT_EQ(ffLimit(st), c.outcome);
    EXPECT_EQ(st.FOURTR_MOD.NTHETA, c.ntheta);
    EXPECT_EQ(st.FOURTR_MOD.DTHETA, c.dtheta);
    EXPECT_EQ(st.notes.lines, c.notes);
  }
  EXPECT_EQ(output(), "");
}

}  // namespace
