// FIELDS: the interface solutions F and G, their normalisation and choice,
// the report at every print level, the sampling of the field versus x
// (automatic step, grid, thinning, window) and the guards of the sampling.
// Cases are built by hand: a layer stack through PUTSIN, then a mode whose
// QZ is set directly (an analytic root where the physics is checked, any
// value where only the bookkeeping matters). Expected lines are written by
// hand from the layouts; expected fields come from the closed-form slab
// solution or from layer matrices computed here.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "common/index.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/fields.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "solver/putsin.h"
#include "solver/structrec.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;
using std::numbers::pi;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Index of the first line starting with prefix at or after from, -1 if none.
long find(const Lines& r, const std::string& prefix, long from = 0) {
  for (long i = from; i < long(r.size()); ++i)
    if (r[std::size_t(i)].rfind(prefix, 0) == 0) return i;
  return -1;
}
int count(const Lines& r, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : r) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Free-space wave number of the 0.8 um wavelength every case uses.
const double kK0 = 2.0 * pi / 0.8;

// QZ (effective index squared) of the fundamental TE mode of a symmetric
// slab, core n1 of thickness d between claddings n2: the root of
// kappa*tan(kappa*d/2) = gamma, by bisection where kappa*d/2 < pi/2.
double slabRoot(double n1, double n2, double d) {
  auto f = [&](double u) {
    const double kap = kK0 * std::sqrt(n1 * n1 - u), gam = kK0 * std::sqrt(u - n2 * n2);
    return kap * std::tan(kap * d / 2.0) - gam;
  };
  const double cut = pi / (kK0 * d);
  double lo = std::max(n2 * n2, n1 * n1 - cut * cut) + 1e-12, hi = n1 * n1 - 1e-12;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

class FieldsTest : public t98::InProcessWith<State> {
 protected:
  void SetUp() override {
    InProcess::SetUp();
    reset();
  }
  void TearDown() override {
    if (st.UNITS_MOD.OT) std::fclose(st.UNITS_MOD.OT);
    st.UNITS_MOD.OT = nullptr;
    InProcess::TearDown();
  }
  // A fresh case record at 0.8 um, the set-up report in its own file.
  void reset() {
    if (st.UNITS_MOD.OT) std::fclose(st.UNITS_MOD.OT);
    st.UNITS_MOD.OT = nullptr;
    st.reset();
    st.LAYCOM_MOD.WVL = 0.8;
    st.UNITS_MOD.OT = std::fopen("setup.ot", "w");
    ASSERT_NE(st.UNITS_MOD.OT, nullptr);
  }
  // Indices of the layers from the top; thicknesses of the inner ones.
  void stack(const std::vector<double>& n, const std::vector<double>& t) {
    st.LAYCOM_MOD.LN = int(n.size());
    for (std::size_t i = 0; i < n.size(); ++i) st.QEFFIR_MOD.NREAL[i + 1] = n[i];
    for (std::size_t i = 0; i < t.size(); ++i) st.LAYCOM_MOD.TL[i + 2] = t[i];
  }
  // The structure set up, the report restarted for FIELDS alone, mode 1 given.
  void start(Complex qz, int km = 5) {
    ASSERT_EQ(PUTSIN(st), Outcome::Go);
    std::fclose(st.UNITS_MOD.OT);
    st.UNITS_MOD.OT = std::fopen("f.ot", "w");
    ASSERT_NE(st.UNITS_MOD.OT, nullptr);
    st.MODSET_MOD.QZM[1] = qz;
    st.MODSET_MOD.KM[1] = km;
  }
  Lines report() {
    std::fflush(st.UNITS_MOD.OT);
    return readLines("f.ot");
  }
};

// Mean of |FY|^2 + |FZ|^2 over interfaces l1..l2 of a solution.
template <typename A>
double meanPower(const A& fy, const A& fz, int l1, int l2) {
  double s = 0.0;
  for (int L = l1; L <= l2; ++L) s += std::norm(fy[std::size_t(L)]) + std::norm(fz[std::size_t(L)]);
  return s / (l2 - l1 + 1);
}

TEST_F(FieldsTest, NoFieldWorkWritesTheHeaderOnly) {
  stack({3.4, 3.6, 3.4}, {0.4});
  start({12.25, 0.0});
  st.KASETS_MOD.KDOF = 0;
  st.KASETS_MOD.KASE = 7;
  st.KASETS_MOD.KSUB = 3;
  st.FIELD_MOD.FYM[1][1] = {9.0, 9.0};
  st.FIELD_MOD.FZM[1][2] = {8.0, 8.0};
  FIELDS(st);
  EXPECT_EQ(report(), (Lines{"", " ****SUBROUTINE FIELDS.  KASE NO.=     7. 3,  KDOF= 0,  KOUF=-1.",
                             sp(66) + "NO FIELDS CALCULATED. KDOF=0.  RETURN.  "}));
  EXPECT_EQ(st.FIELD_MOD.FYM[1][1], Complex(9.0, 9.0));
  EXPECT_EQ(st.FIELD_MOD.FZM[1][2], Complex(8.0, 8.0));
}

// Widths and confinement factors belong to one point: FIELDS clears those
// of the last point first, also when it computes no field.
TEST_F(FieldsTest, StartsThePointWithoutWidthsOrConfinementFactors) {
  for (int kdof : {0, 1}) {
    SCOPED_TRACE(kdof);
    reset();
    stack({3.4, 3.6, 3.4}, {0.4});
    start({12.25, 0.0});
    st.KASETS_MOD.KDOF = kdof;
    st.FIELD_MOD.FWHPN = 3.0;
    st.FIELD_MOD.FWHPF = 4.0;
    for (auto& ra : st.FIELD_MOD.RA) ra.fill(0.5);
    FIELDS(st);
    EXPECT_EQ(st.FIELD_MOD.FWHPN, 0.0);
    EXPECT_EQ(st.FIELD_MOD.FWHPF, 0.0);
    for (const auto& ra : st.FIELD_MOD.RA)
      EXPECT_TRUE(std::all_of(ra.begin(), ra.end(), [](double r) { return r == 0.0; }));
  }
}

// Default KOUF = -1: the solutions are stored for the modes good enough,
// with no interface table and no sampling; a poor mode keeps its old ones.
TEST_F(FieldsTest, DefaultPrintLevelStoresFieldsWithoutTablesOrSampling) {
  stack({3.4, 3.6, 3.4}, {0.4});
  st.KASETS_MOD.MN = 2;
  start({12.25, 0.0}, 3);  // below KMDO = 5
  st.MODSET_MOD.QZM[2] = {12.3, 0.0};
  st.FIELD_MOD.FYM[1][1] = st.FIELD_MOD.FZM[1][2] = {9.0, 9.0};
  st.FIELD_MOD.FYM[2][3] = {7.0, 7.0};
  st.FIELD_MOD.ICNT = 7;
  FIELDS(st);
  const Lines r = report();

  EXPECT_EQ(st.FIELD_MOD.FYM[1][1], Complex(9.0, 9.0));
  EXPECT_EQ(st.FIELD_MOD.FZM[1][2], Complex(9.0, 9.0));
  for (int L = 1; L <= 2; ++L) {
    EXPECT_EQ(st.FIELD_MOD.FYM[2][std::size_t(L)], st.FIELD_MOD.FY[std::size_t(L)]);
    EXPECT_EQ(st.FIELD_MOD.FZM[2][std::size_t(L)], st.FIELD_MOD.FZ[std::size_t(L)]);
    EXPECT_NE(st.FIELD_MOD.FY[std::size_t(L)], Complex{});
  }
  EXPECT_EQ(st.FIELD_MOD.FYM[2][3], Complex(7.0, 7.0));  // beyond L2
  EXPECT_EQ(st.FIELD_MOD.ICNT, 7);

  EXPECT_EQ(count(r, sp(99) + "NO FIELDS CALC."), 1);
  EXPECT_EQ(count(r, " END FIELD SOLUTIONS FOR MODE, M=  1"), 0);
  EXPECT_EQ(count(r, " END FIELD SOLUTIONS FOR MODE, M=  2"), 1);
  EXPECT_EQ(count(r, " EIGEN-FUNCTION FIELD SOLUTION"), 1);
  EXPECT_EQ(count(r, " ****SUBROUTINE POWERS."), 1);
  for (const char* absent : {" TWO SOLN.", " NUMERICAL CHECKS", " TANGENTIAL BOUNDARY FIELDS",
                             " FIELD SOLUTIONS AS A FUNCTION OF X."})
    EXPECT_EQ(count(r, absent), 0) << absent;
}

// The two-dimensional option computes and stores but reports nothing
// beyond the check line, the warning for a poor mode and its skip line.
TEST_F(FieldsTest, TwoDimensionalOptionReportsOnlyThePoorModeWarning) {
  stack({3.4, 3.6, 3.4}, {0.4});
  st.KASETS_MOD.MN = 2;
  start({12.25, 0.0}, 3);
  st.MODSET_MOD.QZM[2] = {12.3, 0.0};
  st.QEFFIR_MOD.LXYOPT = 1;
  st.KASETS_MOD.KOUF = 4;
  st.FIELD_MOD.ICNT = 7;
  FIELDS(st);
  EXPECT_EQ(report(), (Lines{"CHECK SUBROUTINE FIELDS 1",
                             "0 **** WARNING ... FOR X-MODE   1 = (  12.25000000,   0.00000000)",
                             sp(99) + "NO FIELDS CALC.", "CHECK SUBROUTINE FIELDS 1"}));
  EXPECT_EQ(st.FIELD_MOD.FYM[2][1], st.FIELD_MOD.FY[1]);
  EXPECT_NE(st.FIELD_MOD.FYM[2][1], Complex{});
  EXPECT_EQ(st.FIELD_MOD.ICNT, 7);
}

// A single interface between two media of index 1 at QZ = 2: WX = i in
// both, so F = (1, i), G = (1, i) and every number of the report is exact.
TEST_F(FieldsTest, SingleInterfaceReportAtTheHighestPrintLevel) {
  stack({1.0, 1.0}, {});
  st.BDYCON_MOD.KBD1 = 1;  // inward at the top: FZ = +YX there
  st.BDYCON_MOD.KBC2 = 0;  // no lower flag: the F solution is kept
  start({2.0, 0.0});
  st.KASETS_MOD.KOUF = 4;
  st.KASETS_MOD.KASE = 7;
  st.KASETS_MOD.KSUB = 3;
  st.CUTOFF_MOD.LCUTOF[1] = -0.2;
  FIELDS(st);
  const Lines r = report();

  std::string sep = " ";
  for (int i = 0; i < 11; ++i) sep += " --- 1 ---";
  sep += " --- 1 -";
  const std::string semi = "WX=( 0.0000E+00, 0.1000E+01) YX=( 0.0000E+00, 0.1000E+01)"
                           "  PH=UNDEFINED, SEMI-INF LAYER";
  const std::string v1 = " " + sp(40) + "( 0.0000E+00, 0.1000E+01)=( 0.0000E+00, 0.1000E+01).  ";
  const std::string v0 = " " + sp(40) + "( 0.0000E+00, 0.0000E+00)=( 0.0000E+00, 0.0000E+00).  ";
  const std::string diff0 = " DIFF=( 0.0000E+00, 0.0000E+00)=0.";
  const std::string r1 = "   1 X=    0.00000      FY=(     1.000000,     0.000000)";
  const std::string r2 = " FZ=(     0.000000,     1.000000)   PX=( 0.000000E+00,-0.100000E+01)";
  const Lines head = {
      "",
      " ****SUBROUTINE FIELDS.  KASE NO.=     7. 3,  KDOF= 2,  KOUF= 4.",
      " CALCULATE FIELD SOLUTIONS FOR EACH QZM(M), M= 1,     1. (NOT CALC FOR NON-CONVG, OR "
      "POOR QZ. SHOWN BY KM.LT.KMDO= 5.)",
      "CHECK SUBROUTINE FIELDS 1",
      "",
      sep,
      " M= 1, MM=  0.  QZ=(   2.00000000,   0.00000000)  ATQZ=  0.0000E+00PI/2   PHM=(   0.000,"
      "   0.000)  KM= 5",
      "           WZ=(   1.41421356,   0.00000000)  ATWZ=  0.0000E+00PI/2   PHR=(   0.000,   "
      "0.000)  PHI=(   0.000,   0.000).",
      "        L= 1   " + semi,
      "        L= 2   " + semi,
      "",
      " TWO SOLN. FOR TANGENTIAL BDY. FIELDS, INDEPENDENTLY CALC.,  F(L) FROM BDY. COND. AT L1= 1",
      ",  AND G(L) FROM BDY. COND. AT L2= 1.",
      " NUMERICAL CHECKS, RECIPROCITY AND EIGEN CONDITIONS. USING POYNTING CROSS PRODUCTS F*G. "
      "(F*G-DIFF IS WRONSKIAN DET.)",
      " EIG CHECK AT L2=  1, FY*GZ = GY*FZ , ",
      v1,
      diff0,
      " EIG CHECK AT L1=  1, FY*GZ = GY*FZ , ",
      v1,
      diff0,
      " RECIPROCITY CHECK.  FG2-FG1=GF2-GF1, ",
      v0,
      diff0,
      " F(L) AND G(L) FIELD SETS AND WRONSKIAN DETERMINANT (FY*GZ-GY*FZ)  (=EIG CHECK)",
      " L=  1   FY=(     1.000000,     0.000000)   GY=(     1.000000,     0.000000)",
      "         FZ=(     0.000000,     1.000000)   GZ=(     0.000000,     1.000000)   W-DET= ( "
      "0.000000E+00, 0.000000E+00).",
      "",
      " SOLUTION FOR TANGENTIAL FIELDS AT THE BOUNDARIES.",
      " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L1. (F)",
      " TANGENTIAL BOUNDARY FIELDS AND TRANSVERSE AVG. POYNTING POWER. ",
      r1,
      r2,
      " NET TIME-AVG POYNT. PWR. INTO STRUCTURE FROM OUTSIDE,PX(L1)-PX(L2)= ( 0.000000E+00, "
      "0.000000E+00).",
      "",
      " ****SUBROUTINE POWERS.  KASE NO.=     7. 3,  KDOP= 1,  KOUP= 1.",
      " NO CALCULATION OF POWERS YET IMPLEMENTED.",
      "",
      " FIELD SOLUTIONS AS A FUNCTION OF X.",
  };
  ASSERT_GT(r.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(r[i], head[i]) << "line " << i;

  // Decay rate KO*|WX| = KO: the upper layer is sampled from 3/KO = 0.382
  // above the interface, with the step max(1/(10 KO), 0.382/15) = 0.0255
  // snapped to 0.025; its grid starts at -0.4 (a carried start, "***"),
  // 16 points up to 0, then the interface row; below, 15 points up to
  // 0.375 < 0.382.
  const long s = long(head.size());
  EXPECT_EQ(r[std::size_t(s)].rfind("   1 X=   -0.40000      FY=(", 0), 0u) << r[std::size_t(s)];
  EXPECT_EQ(r[std::size_t(s + 2)], sp(18) + "***");
  const long bdy = find(r, sp(18) + "BDY");
  ASSERT_GT(bdy, s);
  EXPECT_EQ(r[std::size_t(bdy - 2)], r1);
  EXPECT_EQ(r[std::size_t(bdy - 1)], r2);
  EXPECT_EQ(bdy, s + 3 + 1 + 16 * 3 + 2);  // start (row, ***, FX), 16 x (row, FX), row
  const Lines tail(r.end() - 7, r.end());
  EXPECT_EQ(tail, (Lines{"", "   31  FIELD POINTS COMPUTED.", "", "",
                         "  FIELD F(X) SET TO ZERO FOR X .LT. LCUTOF(M) =  -0.200000E+00",
                         "          OR FOR X .GT. XCUTOF(M) =   0.100000E+11   ( M =   1)",
                         " END FIELD SOLUTIONS FOR MODE, M=  1"}));
  EXPECT_EQ(long(r.size()), bdy + 1 + 15 * 3 + 7);

  const FieldRecord& F = st.FIELD_MOD;
  ASSERT_EQ(F.ICNT, 31);
  EXPECT_DOUBLE_EQ(F.DX, 0.025);
  EXPECT_DOUBLE_EQ(F.XXFT[1], -0.375);
  EXPECT_EQ(F.XXFT[16], 0.0);
  EXPECT_DOUBLE_EQ(F.XXFT[31], 0.375);
  // Below x = -0.2 the window zeroes the field; the inward wave grows
  // upwards as exp(-KO x), so elsewhere FY = exp(KO |x|) above the
  // interface and, below it, the F solution (1, i) continued downwards.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(F.FYXFT[std::size_t(i)], Complex{}) << i;
  for (int i = 9; i <= 16; ++i)
    EXPECT_NEAR(std::abs(F.FYXFT[std::size_t(i)] - std::exp(-kK0 * F.XXFT[std::size_t(i)])), 0.0,
                1e-12);
  EXPECT_NEAR(std::abs(F.FYXFT[31] - std::exp(-kK0 * 0.375)), 0.0, 1e-12);
  EXPECT_EQ(F.FYM[1][1], Complex(1.0, 0.0));
  EXPECT_EQ(F.FZM[1][1], Complex(0.0, 1.0));
}

// Symmetric guide at its analytic TE root: both boundary flags give the
// averaged solution and its boundary check, and the sampled field is the
// closed-form slab field cos(kappa (x - d/2)) inside, exponential decay
// outside.
TEST_F(FieldsTest, SymmetricGuideAveragesAndSamplesTheAnalyticField) {
  const double n1 = 3.6, n2 = 3.4, d = 0.4;
  stack({n2, n1, n2}, {d});
  const double u = slabRoot(n1, n2, d);
  start({u, 0.0});
  st.KASETS_MOD.KOUF = 2;
  FIELDS(st);
  const Lines r = report();

  EXPECT_EQ(count(r, " EIGEN-FUNCTION FIELD SOLUTION  (AVG. OF SOLUTIONS BASED ON THE TWO BDY. "
                     "COND. SEPARATELY."),
            1);
  const long b = find(r, " BDY. COND. CHECKS.  AT L1, YX*FY-FZ= (");
  ASSERT_GE(b, 0);
  double c1r, c1i, c2r, c2i;
  ASSERT_EQ(std::sscanf(r[std::size_t(b)].c_str(),
                        " BDY. COND. CHECKS.  AT L1, YX*FY-FZ= (%lf,%lf).  AT L2, YX*FY-FZ= "
                        "(%lf,%lf).",
                        &c1r, &c1i, &c2r, &c2i),
            4);
  // The kernel rounds KO*d to single precision, so the analytic root
  // leaves residuals of about 1e-7 in the boundary conditions.
  for (double c : {c1r, c1i, c2r, c2i}) EXPECT_LT(std::fabs(c), 1e-5);
  EXPECT_EQ(count(r, "  FIELD F(X) SET TO ZERO"), 0);  // default window
  EXPECT_EQ(count(r, sp(18) + "BDY"), 2);

  const double kap = kK0 * std::sqrt(n1 * n1 - u), gam = kK0 * std::sqrt(u - n2 * n2);
  auto exact = [&](double x) {
    if (x < 0.0) return std::cos(kap * d / 2.0) * std::exp(gam * x);
    if (x > d) return std::cos(kap * d / 2.0) * std::exp(-gam * (x - d));
    return std::cos(kap * (x - d / 2.0));
  };
  const FieldRecord& F = st.FIELD_MOD;
  ASSERT_GT(F.ICNT, 30);
  // Three decay lengths are sampled on each side.
  EXPECT_LT(F.XXFT[1], -3.0 / gam + F.DX + 1e-4);
  EXPECT_GT(F.XXFT[std::size_t(F.ICNT)], d + 3.0 / gam - F.DX - 1e-4);
  int centre = 1;
  for (int i = 1; i <= F.ICNT; ++i)
    if (std::fabs(F.XXFT[std::size_t(i)] - d / 2) < std::fabs(F.XXFT[std::size_t(centre)] - d / 2))
      centre = i;
  const Complex scale = F.FYXFT[std::size_t(centre)] / exact(F.XXFT[std::size_t(centre)]);
  // Single-precision KO*d (about 1e-7) grows with the sampled decay lengths
  // (e**3) in the part of the field that rises away from the core.
  constexpr double kTol = 1e-5;
  for (int i = 1; i <= F.ICNT; ++i) {
    const double x = F.XXFT[std::size_t(i)];
    EXPECT_LT(std::abs(F.FYXFT[std::size_t(i)] - scale * exact(x)), kTol * std::abs(scale))
        << "x=" << x;
  }
  EXPECT_EQ(F.FYM[1][1], F.FY[1]);
  EXPECT_EQ(F.FYM[1][2], F.FY[2]);
}

// No boundary flag: F is reported, sampled and handed to the near field,
// then G; G is kept. Four layers at a QZ that is not a root, so that F and
// G differ: each must satisfy its own boundary condition, follow the layer
// matrices between interfaces and average |FY|^2+|FZ|^2 = 2.
TEST_F(FieldsTest, NoBoundaryFlagReportsFThenGAndKeepsG) {
  const std::vector<double> n = {3.2, 3.6, 3.4, 3.3}, t = {0.3, 0.5};
  stack(n, t);
  st.BDYCON_MOD.KBC1 = 0;
  st.BDYCON_MOD.KBC2 = 0;
  const Complex qz{11.9, 0.01};
  start(qz);
  st.KASETS_MOD.KOUF = 2;
  st.PLOT_MOD.NFPLT = 1;
  FIELDS(st);
  const Lines r = report();

  const long f = find(r, " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L1. (F)");
  const long g = find(r, " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L2. (G)");
  ASSERT_GE(f, 0);
  ASSERT_GT(g, f);
  EXPECT_EQ(count(r, " ****SUBROUTINE POWERS."), 2);
  EXPECT_EQ(count(r, " FIELD SOLUTIONS AS A FUNCTION OF X."), 2);
  const long n1 = find(r, " FWHP OF THE NEAR FIELD IS");
  EXPECT_GT(n1, find(r, " FIELD SOLUTIONS AS A FUNCTION OF X.", f));
  EXPECT_LT(n1, g);
  EXPECT_GT(find(r, " FWHP OF THE NEAR FIELD IS", g),
            find(r, " FIELD SOLUTIONS AS A FUNCTION OF X.", g));
  EXPECT_EQ(count(r, " END FIELD SOLUTIONS FOR MODE, M=  1"), 1);
  EXPECT_EQ(r.back(), " END FIELD SOLUTIONS FOR MODE, M=  1");

  // After the exchange FY/FZ hold G and GY/GZ hold F.
  const FieldRecord& Fr = st.FIELD_MOD;
  auto open = [&](double idx) {  // outward root: Re + Im >= 0
    Complex w = std::sqrt(Complex(idx * idx, 0.0) - qz);
    return w.real() + w.imag() < 0.0 ? -w : w;
  };
  constexpr double kTol = 1e-6;  // the kernel's phases use single-precision KO*t
  EXPECT_LT(std::abs(Fr.GZ[1] + open(n[0]) * Fr.GY[1]), kTol);
  EXPECT_LT(std::abs(Fr.FZ[3] - open(n[3]) * Fr.FY[3]), kTol);
  EXPECT_GT(std::abs(Fr.GZ[3] - open(n[3]) * Fr.GY[3]), 1e-3);  // F is not G here
  for (int L = 2; L <= 3; ++L) {
    const Complex w = std::sqrt(Complex(n[std::size_t(L - 1)] * n[std::size_t(L - 1)], 0.0) - qz);
    const Complex p = kK0 * t[std::size_t(L - 2)] * w, i{0.0, 1.0};
    const Complex c = std::cos(p), s = std::sin(p);
    const std::size_t a = std::size_t(L - 1), b = std::size_t(L);
    EXPECT_LT(std::abs(Fr.GY[b] - (c * Fr.GY[a] + i * s / w * Fr.GZ[a])), kTol) << L;
    EXPECT_LT(std::abs(Fr.GZ[b] - (i * w * s * Fr.GY[a] + c * Fr.GZ[a])), kTol) << L;
    EXPECT_LT(std::abs(Fr.FY[b] - (c * Fr.FY[a] + i * s / w * Fr.FZ[a])), kTol) << L;
    EXPECT_LT(std::abs(Fr.FZ[b] - (i * w * s * Fr.FY[a] + c * Fr.FZ[a])), kTol) << L;
  }
  EXPECT_NEAR(meanPower(Fr.FY, Fr.FZ, 1, 3), 2.0, 1e-12);
  EXPECT_NEAR(meanPower(Fr.GY, Fr.GZ, 1, 3), 2.0, 1e-12);
  for (int L = 1; L <= 3; ++L) {
    EXPECT_EQ(Fr.FYM[1][std::size_t(L)], Fr.FY[std::size_t(L)]);
    EXPECT_EQ(Fr.FZM[1][std::size_t(L)], Fr.FZ[std::size_t(L)]);
    EXPECT_EQ(Fr.PX[std::size_t(L)], Fr.FY[std::size_t(L)] * std::conj(Fr.FZ[std::size_t(L)]));
  }
}

// Both flags with a wall FY = 0 below a single interface: G has GY = 0
// there, so G is matched to F through FZ. F = (1, -i) normalised by 1,
// G = (0, sqrt 2), CC = -i/sqrt 2: the average is (1/2, -i).
TEST_F(FieldsTest, AverageMatchesThroughFzWhereGyIsZero) {
  stack({1.0, 1.0}, {});
  st.BDYCON_MOD.KBC2 = 3;
  st.BDYCON_MOD.ZB2 = {0.0, 0.0};
  start({2.0, 0.0});
  FIELDS(st);
  EXPECT_EQ(count(report(), " EIGEN-FUNCTION FIELD SOLUTION"), 1);
  EXPECT_NEAR(std::abs(st.FIELD_MOD.FYM[1][1] - Complex(0.5, 0.0)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(st.FIELD_MOD.FZM[1][1] - Complex(0.0, -1.0)), 0.0, 1e-15);
}

// Automatic step of a core between two closed boundaries (the only layer
// sampled): IDEN large makes the per-layer bound TX/IMAX (or the least step
// DELX) decide, and the snapping picks the preferred value.
TEST_F(FieldsTest, AutomaticStepSnapsToPreferredValues) {
  struct Case {
    const char* what;
    double thick;
    int imax, iden;
    double dx;
  } cases[] = {
      {"0.3: DL 0.477 gives 2.5", 0.9, 3, 1000, 0.25},
      {"0.08: DL 0.903 gives 7.5", 0.8, 10, 1000, 0.075},
      {"0.1: an exact power of ten stays", 1.0, 10, 1000, 0.1},
      {"0.167: DL 0.222 gives 1.5", 0.5, 3, 1000, 0.15},
      {"least step 0.000101 gives 1E-4", 0.1, 100000, 1000000, 1.0E-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    stack({3.4, 3.6, 3.4}, {c.thick});
    st.BDYCON_MOD.KBC1 = 2;
    st.BDYCON_MOD.KBC2 = 2;
    start({12.25, 0.0});
    st.KASETS_MOD.KOUF = 2;
    st.KASETS_MOD.IMAX = c.imax;
    st.KASETS_MOD.IDEN = c.iden;
    FIELDS(st);
    const FieldRecord& F = st.FIELD_MOD;
    EXPECT_NEAR(F.DX, c.dx, 1e-15 * c.dx);
    ASSERT_GE(F.ICNT, 2);
    EXPECT_NEAR(F.XXFT[1], c.dx, 1e-14);
    EXPECT_NEAR(F.XXFT[2], 2.0 * c.dx, 1e-14);
    EXPECT_EQ(F.ICNT, int(std::floor(c.thick / c.dx + 1e-9)));
  }
}

// More than 1280 points: 1242 in a core of 1242 steps of 1/256 um (fixed
// step), then an open air cladding whose sampled reach INFX/(k + DELW) is
// set to `reach` steps through QZ. The 1281st point is the 39th below the
// core.
class ThinningTest : public FieldsTest {
 protected:
  static constexpr double kStep = 1.0 / 256.0;
  static constexpr double kCore = 1242 * kStep;
  void run(double reach) {
    stack({3.4, 3.6, 1.0}, {kCore});
    st.BDYCON_MOD.KBC1 = 2;
    st.BDYCON_MOD.KBC2 = 0;
    st.FOURTR_MOD.DXIN = kStep;
    start({0.0, 0.0});
    const double k = 3.0 / (reach * kStep) - 0.0001;  // decay rate in the air
    st.MODSET_MOD.QZM[1] = {1.0 + (k / st.LAYCOM_MOD.KO) * (k / st.LAYCOM_MOD.KO), 0.0};
    st.KASETS_MOD.KOUF = 2;
    FIELDS(st);
    EXPECT_EQ(output(), "");  // the warnings are left for the caller
  }
  const Lines kFull = {"", "", " *** WARNING ...  TOO MANY POINTS FOR XXFT ARRAY.",
                       "      1280  POINTS MAXIMUM."};
};

TEST_F(ThinningTest, KeepsOddPointsAndDoublesTheStep) {
  run(100.5);
  Lines expected = kFull;
  for (const std::string& l :
       {std::string(), std::string(),
        std::string(" EVEN-NUMBERED POINTS ARE BEING DISCARDED IN ORDER TO MAKE ROOM FOR "
                    "SUBSEQUENT POINTS.  DX IS ALSO BEING DOUBLED")})
    expected.push_back(l);
  EXPECT_EQ(st.notes.lines, expected);
  const Lines r = report();
  const long w = find(r, " *** WARNING ...  TOO MANY POINTS");
  ASSERT_GE(w, 2);
  EXPECT_EQ(Lines(r.begin() + w - 2, r.begin() + w + 5), expected);

  const FieldRecord& F = st.FIELD_MOD;
  EXPECT_EQ(F.DX, 2.0 * kStep);
  EXPECT_DOUBLE_EQ(F.XXFT[1], kStep);
  EXPECT_DOUBLE_EQ(F.XXFT[2], 3.0 * kStep);
  EXPECT_DOUBLE_EQ(F.XXFT[621], 1241.0 * kStep);
  EXPECT_DOUBLE_EQ(F.XXFT[640], kCore + 37.0 * kStep);  // old point 1279
  EXPECT_DOUBLE_EQ(F.XXFT[641], kCore + 39.0 * kStep);  // the point that did not fit
  // Sampling goes on from the point just stored, one doubled step at a
  // time, so positions stay with the field: 41, 43, ... 99 old steps below
  // the core fit above the end at 100.5.
  EXPECT_DOUBLE_EQ(F.XXFT[642], kCore + 41.0 * kStep);
  ASSERT_EQ(F.ICNT, 671);
  EXPECT_DOUBLE_EQ(F.XXFT[671], kCore + 99.0 * kStep);
  EXPECT_EQ(count(r, "  671  FIELD POINTS COMPUTED."), 1);
  // In the air every solution obeys f(x - h) + f(x + h) = 2 cosh(kh) f(x):
  // around the thinning, sample values and positions agree with it.
  const double k = 3.0 / (100.5 * kStep) - 0.0001;
  auto X = [&](int i) { return F.XXFT[at(i)]; };
  auto Y = [&](int i) { return F.FYXFT[at(i)]; };
  for (int i : {641, 642, 670}) {
    const double h = X(i + 1) - X(i);
    EXPECT_DOUBLE_EQ(X(i) - X(i - 1), h) << i;
    EXPECT_LT(std::abs(Y(i - 1) + Y(i + 1) - 2.0 * std::cosh(k * h) * Y(i)),
              1e-9 * std::abs(Y(i)))
        << i;
  }
}

// The 39th point below the core overflows; the end of the cladding lies
// 40.5 or 41.5 steps below the core, i.e. within two steps of that point
// or not.
TEST_F(ThinningTest, StopsInTheLowerCladdingOnlyWithinTwoStepsOfItsEnd) {
  run(40.5);
  EXPECT_EQ(st.notes.lines, kFull);
  Lines r = report();
  EXPECT_EQ(count(r, " EVEN-NUMBERED POINTS"), 0);
  EXPECT_EQ(count(r, " 1280  FIELD POINTS COMPUTED."), 1);
  EXPECT_EQ(st.FIELD_MOD.ICNT, 1280);
  EXPECT_EQ(st.FIELD_MOD.DX, kStep);
  EXPECT_DOUBLE_EQ(st.FIELD_MOD.XXFT[1280], kCore + 38.0 * kStep);

  reset();
  run(41.5);  // thinned instead; one doubled step more fits above the end
  r = report();
  EXPECT_EQ(count(r, " EVEN-NUMBERED POINTS"), 1);
  EXPECT_EQ(count(r, "  642  FIELD POINTS COMPUTED."), 1);
  EXPECT_EQ(st.FIELD_MOD.ICNT, 642);
  EXPECT_EQ(st.FIELD_MOD.DX, 2.0 * kStep);
  EXPECT_DOUBLE_EQ(st.FIELD_MOD.XXFT[641], kCore + 39.0 * kStep);
  EXPECT_DOUBLE_EQ(st.FIELD_MOD.XXFT[642], kCore + 41.0 * kStep);
}

// A step that is not a positive finite number (a negative fixed step, IDEN
// or IMAX of 0, a NaN eigenvalue) would loop for ever or overflow the
// point count: every such layer is left out with a note and no point.
TEST_F(FieldsTest, UnusableStepLeavesTheLayerOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double dxin;
    int iden, imax;
    double qz;
  } cases[] = {
      {"negative DXIN", -0.01, 10, 15, 12.25},
      {"IDEN 0", 0.0, 0, 15, 12.25},
      {"IMAX 0", 0.0, 10, 0, 12.25},
      {"NaN eigenvalue", 0.0, 10, 15, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    stack({3.4, 3.6, 3.4}, {0.4});
    st.FOURTR_MOD.DXIN = c.dxin;
    start({c.qz, 0.0});
    st.KASETS_MOD.KOUF = 2;
    st.KASETS_MOD.IDEN = c.iden;
    st.KASETS_MOD.IMAX = c.imax;
    st.FIELD_MOD.ICNT = 7;
    FIELDS(st);
    const Lines r = report();
    EXPECT_EQ(st.FIELD_MOD.ICNT, 0);
    EXPECT_EQ(count(r, " LAYER L=  1 NOT SAMPLED: NO USABLE STEP, DX="), 1);
    EXPECT_EQ(count(r, " LAYER L=  2 NOT SAMPLED: NO USABLE STEP, DX="), 1);
    EXPECT_EQ(count(r, " LAYER L=  3 NOT SAMPLED: NO USABLE STEP, DX="), 1);
    EXPECT_EQ(count(r, "    0  FIELD POINTS COMPUTED."), 1);
    EXPECT_EQ(count(r, "  FIELD F(X) SET TO ZERO"), 0);
    EXPECT_EQ(count(r, " END FIELD SOLUTIONS FOR MODE, M=  1"), 1);
    if (c.dxin < 0.0) {
      EXPECT_EQ(count(r, " LAYER L=  1 NOT SAMPLED: NO USABLE STEP, DX=-0.1000E-01."), 1);
    }
  }
}

}  // namespace
