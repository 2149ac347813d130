// PUTSIN (see putsin.h). The structure record it builds:
//   KO = 2 pi / WVL                        free-space wave number
//   PE(L) = NREAL**2 - k**2 + i 2 NREAL k,  k = NLOSS(L)/KO
//   QN(L) = PE(L) PM                       square of the complex index
//   YN(L) = 1/(PM KF) (TE),  1/(PE(L) KF) (TM)
//   TR(L) = KO TL(L), rounded to single precision as the kernel takes it
//           (in full double precision under EXACT).
#include "solver/putsin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "solver/matsys.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"

namespace {

constexpr int kLayers = 100;             // capacity of the per-layer arrays
constexpr int kModes = 10;               // capacity of the per-mode arrays
constexpr int kMaxTheta = 180;           // far-field angles per side the field arrays hold
constexpr int kSlices = 8;               // Y-slices of the slice thickness table

// Products formed as (ac - bd, ad + bc), as the kernel forms them.
Complex mul(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(),
          a.real() * b.imag() + a.imag() * b.real()};
}

// "(" re "," im ")" with both parts F10.5.
ed::Line& cplx(ed::Line& l, Complex z) {
  return l.A("(").F(z.real(), 10, 5).A(",").F(z.imag(), 10, 5).A(")");
}

// Console: an empty line, then the message.
void fault(SolverRecord& st, const ed::Line& message) {
  st.notes.blank();
  st.notes.show(message);
}

// Console: the closing lines of the faults found; the run ends.
Outcome fatal(SolverRecord& st) {
  Notes& n = st.notes;
  n.blank();
  n.blank();
  n.put(" ***  FATAL ERROR IN PROBLEM DIMENSIONS.");
  n.put("     ABORTING EXECUTION.  CHECK INPUT DATA AGAINST PROGRAM DIMENSIONS.");
  n.blank();
  n.blank();
  return Outcome::Stop;
}

// KO = 2 pi/WVL needs a positive wavelength; a zero one would give an
// infinite KO, a negative one a negative KO and gain for every lossy layer.
bool wavelengthFault(SolverRecord& st) {
  const double wvl = st.LAYCOM_MOD.WVL;
  if (wvl > 0.0) return false;
  fault(st,
        ed::Line().A(" WVL = WAVELENGTH = ").E(wvl, 12, 5).A("  .LE. 0  (KO = 2PI/WVL UNDEFINED)"));
  return true;
}

// YN is 1/(PM*KF) or 1/(PE(L)*KF): a zero denominator (some factor zero)
// would leave an infinite admittance factor in every later computation.
bool admittanceFault(SolverRecord& st, int LM) {
  const LaycomRecord& c = st.LAYCOM_MOD;
  const Complex kf{c.KFR, c.KFI};
  if (st.BDYCON_MOD.KPOL < 2) {
    if (mul(Complex{c.PMR, c.PMI}, kf) != Complex{}) return false;
    fault(st, ed::Line().A(" PM*KF = 0  (TE ADMITTANCE FACTOR YN = 1/(PM*KF) UNDEFINED)"));
    return true;
  }
  if (kf == Complex{}) {
    fault(st, ed::Line().A(" KF = 0  (TM IMPEDANCE FACTOR YN = 1/(PE*KF) UNDEFINED)"));
    return true;
  }
  bool bad = false;
  for (int L = 1; L <= LM; ++L)
    if (mul(Complex{c.PER[L], c.PEI[L]}, kf) == Complex{}) {
      fault(st, ed::Line().A(" PE*KF = 0 IN LAYER").I(L, 4).A(
          "  (TM IMPEDANCE FACTOR YN = 1/(PE*KF) UNDEFINED)"));
      bad = true;
    }
  return bad;
}

// The problem dimensions; every failing check is shown.
bool dimensionFault(SolverRecord& st) {
  const QeffirRecord& q = st.QEFFIR_MOD;
  const int LN = st.LAYCOM_MOD.LN;
  const int MN = st.KASETS_MOD.MN;
  bool bad = false;
  if (LN < 1 || LN > q.LMAX) {
    fault(st, ed::Line().A(" LN =  NO. OF LAYERS = ").I(LN, 4).A("  .LE. 0  OR EXCEEDS")
              .A(" MAX. PROBLEM DIMENSIONS  (LMAX =").I(q.LMAX, 4).A(")"));
    bad = true;
  }
  if (MN < 1 || MN > kModes) {
    fault(st, ed::Line().A(" MN = NO. OF X-MODES = ").I(MN, 3).A("  .LE. 0  OR EXCEEDS")
              .A(" MAX. PROBLEM DIMENSIONS  (10 MODES MAX)"));
    bad = true;
  }
  if (q.LXYOPT != 0) {
    if (q.NY < 1 || q.NY > q.LMAX) {
      fault(st, ed::Line().A(" NY = NO. OF Y-SLICES = ").I(q.NY, 4).A("  .LE. 0  OR EXCEEDS ")
                .A("MAX. PROBLEM DIMENSIONS  (LMAX = ").I(q.LMAX, 4).A(")"));
      bad = true;
    }
    // MNY is kept and shown, never used: the check accepts up to 10 Y-modes
    // although the message names 3.
    if (q.MNY < 1 || q.MNY > kModes) {
      fault(st, ed::Line().A(" MNY = NO. OF Y-MODES = ").I(q.MNY, 3).A("  MUST BE .LE. 3"));
      bad = true;
    }
  }
  if (wavelengthFault(st)) bad = true;
  return bad;
}

void banner(SolverRecord& st, std::FILE* f) {
  const std::string ten(10, '*');
  ed::put(f, ed::Line().A("1").A("*********").A(ten).A(ten).A(ten).A("  PROGRAM   LUNTAR  ")
                 .A(ten).A(ten).A(ten).A(ten));
  ed::put(f, ed::Line().A(" * * * *").A(" * * * *").X(3)
                 .A("   CALCULATION OF GENERAL COMPLEX*16 EIGEN-WAVES IN LAYERED STRUCTURES")
                 .X(3).A("* * * * ").A("* * * * "));
  ed::put(f, "");
  const InfoRecord& i = st.INFO_MOD;
  ed::put(f, ed::Line().X(40).A(i.PROGRAM.view(), 20).X(40).A(i.VERSION.view(), 20).X(30)
                 .A("Revised:  ").A(i.REVDATE.view(), 20));
  ed::put(f, "");
}

// First line of a layer block: PE(L) and PM.
void peLine(SolverRecord& st, std::FILE* f, int L) {
  const LaycomRecord& c = st.LAYCOM_MOD;
  ed::Line l;
  l.X(25).A(" PE=");
  cplx(l, Complex{c.PER[L], c.PEI[L]}).X(2).A(" PM=");
  cplx(l, Complex{c.PMR, c.PMI});
  ed::put(f, l);
}

void semiInfiniteBlock(SolverRecord& st, std::FILE* f, int L) {
  const StructRecord& s = st.STRUCT_MOD;
  peLine(st, f, L);
  ed::Line l;
  l.A("   L").I(L, 3).X(3).A("SEMI-INFINITE  ").A(" QN=");
  cplx(l, s.QN[L]).X(2).A(" YN=");
  cplx(l, s.YN[L]);
  ed::put(f, l);
  ed::Line r;
  r.X(25).A(" RN=");
  cplx(r, std::sqrt(s.QN[L]));
  ed::put(f, r);
}

void finiteBlock(SolverRecord& st, std::FILE* f, int L) {
  const StructRecord& s = st.STRUCT_MOD;
  const LaycomRecord& c = st.LAYCOM_MOD;
  peLine(st, f, L);
  ed::Line l;
  l.A("   L").I(L, 3).X(3).A("TL=").F(c.TL[L], 10, 5).X(2).A(" QN=");
  cplx(l, s.QN[L]).X(2).A(" YN=");
  cplx(l, s.YN[L]);
  ed::put(f, l);
  const Complex rn = std::sqrt(s.QN[L]);
  ed::Line r;
  r.X(9).A("(").F(c.TL[L] / c.WVL, 10, 5).A("WVL)").X(1).A(" RN=");
  cplx(r, rn).X(2).A("PH0=");
  cplx(r, mul(mul(s.KCC, s.TR[L]), rn));
  ed::put(f, r);
}

// Description of one boundary condition.
void boundary(std::FILE* f, int KBC, int KBD, double APB, Complex VPB, Complex YB, Complex ZB) {
  if (KBC <= 1) {
    ed::put(f, ed::Line().A(" ").X(59).A("OPEN BOUNDARY, SEMI-INFINITE ADJACENT LAYER."));
    ed::put(f, ed::Line().A(" PRINCIPAL BRANCH SPECIFICATION FOR WX. ANGLE APB=").F(APB, 6, 3)
                   .A(" PI, VECTOR VPB=(").F(VPB.real(), 6, 3).A(",").F(VPB.imag(), 6, 3)
                   .A("),").A(" (WX*DOT*VPB.GE.0)."));
    if (KBC == 1 && KBD <= 1)
      ed::put(f, " EIGEN CONDITION. INWARD WAVE SOLUTION ONLY.  (DIRECTION"
                 "OF DECAY IF IM(WX).GT.0, OF PHASE PROPAGATION IF RE(WX).GT.0.)");
    else if (KBC == 1)
      ed::put(f, " EIGEN CONDITION. OUTWARD WAVE SOLUTION ONLY. (DIRECTION"
                 "OF DECAY IF IM(WX).GT.0, OF PHASE PROPAGATION IF RE(WX).GT.0.)");
    else
      ed::put(f, " NON-EIGEN CONDITION. NO EIGEN-MODE SEARCH MADE. INWARD "
                 "AND OUTWARD WAVE SOLUTIONS ACCEPTABLE.");
    return;
  }
  ed::put(f, " EIGEN CONDITION. CLOSED BOUNDARY. OUTER LAYERS IGNORED");
  const bool admit = KBC == 2;
  const Complex v = admit ? YB : ZB;
  ed::put(f, ed::Line()
                 .A(admit ? " FIXED SURFACE  ADMIT.(TE)/IMPED.(TM)  YB="
                          : " FIXED SURFACE  IMPED.(TE)/ADMIT.(TM)  ZB=")
                 .F(v.real(), 10, 5).A(",").F(v.imag(), 10, 5));
}

void summary(SolverRecord& st, std::FILE* f) {
  const LaycomRecord& c = st.LAYCOM_MOD;
  const StructRecord& s = st.STRUCT_MOD;
  const BdyconRecord& b = st.BDYCON_MOD;
  const Complex kc = s.KCC;
  const Complex kcko = kc * c.KO;

  ed::put(f, "");
  ed::put(f, ed::Line().A(" ").X(9).A("SUMMARY OF LAYERED STRUCTURE, POLARIZATION, AND")
                 .A("BOUNDARY CONDITIONS."));
  ed::put(f, "");
  ed::put(f, ed::Line().A(" IMPLIED UNIT OF LENGTH XU=").E(c.XU, 12, 5).A(" METERS (BUT NOT USED ")
                 .A("EXPLICITLY).  ALL QUANTITIES NORMALIZED."));
  ed::put(f, ed::Line().A(" NOMINAL WAVELENGTH WVL=").F(c.WVL, 10, 5)
                 .A(" XU,  AND FREE-SPACE KO= 2PI"));
  ed::put(f, ed::Line().A("WVL=").F(c.KO, 10, 5).A(" RAD/XU."));
  if (st.KASETS_MOD.exact == 1)
    ed::put(f, " FULL DOUBLE PRECISION (EXACT): DECK NUMBERS READ AS THE NEAREST DOUBLE OF THEIR"
               " DECIMALS, LAYER PHASES KO*TL KEPT IN DOUBLE.");
  ed::put(f, ed::Line().A(" COMPLEX FREQUENCY FACTOR KC= (").F(kc.real(), 10, 5).A(",")
                 .F(kc.imag(), 10, 5).A(").  EFFECTIVE-KO= KC*KO= (").F(kcko.real(), 10, 5)
                 .A(",").F(kcko.imag(), 10, 5).A(")."));

  ed::put(f, " ALL PROPAGATION COEFFICIENTS ARE NORMALIZED TO EFFECTIVE"
             "-KO.  (WAVE AND MATERIAL REFRACTIVE INDICES, IF KF= UNITY)");
  ed::put(f, " (WAVE ADMITTANCE(TE) AND IMPEDANCE(TM), YX AND YZ, ARE NORMALIZED"
             " TO THAT OF FREE SPACE. ");
  ed::put(f, ed::Line().A(" NORMALIZED FREQUENCY KF= (").F(s.KF.real(), 10, 5).A(",")
                 .F(s.KF.imag(), 10, 5).A(")= FREQ/C*EFF.KO."));

  ed::put(f, "");
  ed::put(f, ed::Line().A(" POLARIZATION, KPOL=").I(b.KPOL, 2).A("  ( =1 TE CASE, =2 TM CASE)"));
  if (b.KPOL < 2) {
    ed::put(f, " TRANSVERSE ELECTRIC CASE.  EX=HY=EZ=0.  TANGENTIAL FY="
               "+EY, FZ=+HZ. TRANSVERSE FX=-HX, FY=+EY. LONGITUDINAL FZ=+HZ.");
    ed::put(f, " YX=FZ/FY=+HZ/EY, AND YZ=FX/FY=-HX/EY, ARE WAVE ADMITTANCES."
               "(IN THE POS X, Z, OR WAVE DIRECTION).");
  } else {
    ed::put(f, " TRANSVERSE MAGNETIC CASE.  HX=EY=HZ=0.  TANGENTIAL FY="
               "+HY, FZ=-EZ. TRANSVERSE FX=+EX, FY=+HY. LONGITUDINAL FZ=-EZ.");
    ed::put(f, "YX=FZ/FY=-EZ/HY, AND YZ=FX/FY=+EX/HY,  ARE WAVE IMPEDANCES. "
               "(IN THE POS X, Z, OR WAVE DIRECTION).");
  }

  ed::put(f, "");
  ed::put(f, ed::Line().A(" LAYERED STRUCTURE.  ").I(s.LM, 3).A(" LAYERS TOTAL.  ").I(s.LL, 3)
                 .A(" BOUNDARIES.  ").I(s.LK, 3).A(" FINITE LAYERS."));
  ed::put(f, "");

  const std::string rule(40, '-');
  semiInfiniteBlock(st, f, 1);
  for (int L = 1; L <= s.LL; ++L) {
    if (L > 1) finiteBlock(st, f, L);
    if (L == b.L1)
      ed::put(f, ed::Line().A(" L1=").I(b.L1, 3).A("---BOUNDARY FOR  FIRST BOUNDARY CONDITION--")
                     .A(rule));
    ed::put(f, ed::Line().A(" --L").I(L, 3).A("---XL=").F(c.XL[L], 10, 5).A("-------")
                   .A(std::string(50, '-')));
    if (L == b.L2)
      ed::put(f, ed::Line().A(" L2=").I(b.L2, 3).A("---BOUNDARY FOR SECOND BOUNDARY CONDITION--")
                     .A(rule));
  }
  semiInfiniteBlock(st, f, s.LM);

  if (st.QEFFIR_MOD.LXYOPT > 0)
    ed::put(f, "0 NOTE... SINCE THE PROBLEM BEING EXECUTED IS 2-D (X-Y)"
               ",  THE LAYER THICKNESSES MAY BE FUNCTIONS OF Y.");

  ed::put(f, "");
  ed::put(f, ed::Line().A("  FIRST BOUNDARY CONDITION.    L1=").I(b.L1, 2).A(",  KBC1=")
                 .I(b.KBC1, 2).A(",  KBD1=").I(b.KBD1, 2).A("."));
  boundary(f, b.KBC1, b.KBD1, b.APB1, b.VPB1, b.YB1, b.ZB1);
  ed::put(f, "");
  ed::put(f, ed::Line().A(" SECOND BOUNDARY CONDITION.    L2=").I(b.L2, 2).A(",  KBC2=")
                 .I(b.KBC2, 2).A(",  KBD2=").I(b.KBD2, 2).A("."));
  boundary(f, b.KBC2, b.KBD2, b.APB2, b.VPB2, b.YB2, b.ZB2);
  ed::put(f, "");
  ed::put(f, " END STRUCTURE DESCRIPTION.");
}

// THETAX/DTHETA + 0.001 truncated toward zero, held within the range of an
// integer (a huge count shows as asterisks and is refused all the same).
int thetaCount(double THETAX, double DTHETA) {
  const double q = std::trunc(THETAX / DTHETA + 0.001);
  if (std::isnan(q)) return 1000;
  return static_cast<int>(std::clamp(q, -1.0E9, 1.0E9));
}

}  // namespace

void caseCount(SolverRecord& st) {
  KasetsRecord& k = st.KASETS_MOD;
  StructRecord& s = st.STRUCT_MOD;
  if (st.QEFFIR_MOD.LXYOPT < 0) return;
  if (!s.caseSet || k.KASE != s.lastKase) {
    k.KSUB = 0;
    s.lastKase = k.KASE;
    s.caseSet = true;
  }
  ++k.KSUB;
}

Outcome PUTSIN(SolverRecord& st) {
  LaycomRecord& c = st.LAYCOM_MOD;
  QeffirRecord& q = st.QEFFIR_MOD;
  KasetsRecord& k = st.KASETS_MOD;
  BdyconRecord& b = st.BDYCON_MOD;
  ModsetRecord& m = st.MODSET_MOD;
  StructRecord& s = st.STRUCT_MOD;
  std::FILE* ot = reportFile(st);

  if (ot) banner(st, ot);

  st.MATSYS_MOD.WZ = Complex{};
  st.MATSYS_MOD.QZS = Complex{};
  for (int M = 1; M <= kModes; ++M) {
    m.PHM[M] = Complex{};
  }
  b.L1 = 1;
  b.L2 = c.LN - 1;

  if (q.LXYOPT >= 0) {
    caseCount(st);
    if (ot) {
      ed::put(ot, "");
      ed::put(ot, ed::Line().A(" ").X(18).A("CASE NO. ").I(k.KASE, 8).A(".").I(k.KSUB, 2));
      if (q.LXYOPT > 0) {
        ed::put(ot, "");
        ed::put(ot, ed::Line().A(" ").X(12).A("2-D PROBLEM (X-Y)  USING THE EFFECTIVE INDEX ")
                        .A("REFRACTION TECHNIQUE"));
      }
    }
    if (dimensionFault(st)) return fatal(st);

    c.KO = 2.0 * k98::PI / c.WVL;
    for (int L = 1; L <= c.LN; ++L) {
      const double kappa = q.NLOSS[L] / c.KO;
      c.PER[L] = q.NREAL[L] * q.NREAL[L] - kappa * kappa;
      c.PEI[L] = q.NREAL[L] * 2.0 * kappa;
    }
    if (q.LXYOPT != 0) {
      c.KXTL = 1;
      for (int L = 2; L <= std::min(b.L2, kSlices + 1); ++L) c.TL[L] = q.TLY[1][L - 1];
    }
  } else if (wavelengthFault(st)) {
    return fatal(st);
  }

  c.KO = 2.0 * k98::PI / c.WVL;
  s.KS = c.KO;
  s.KCC = Complex{c.KCR, c.KCI};
  s.KF = Complex{c.KFR, c.KFI};

  k.MO = std::max(k.MO, -1);
  k.MK = k.MO + 1;
  // MN is checked only when LXYOPT >= 0; in a Y pass (LXYOPT < 0) any value
  // arrives here. The highest mode index MN + MO is held within +-1E9, so
  // that it, and twice it as the search uses it, stays an integer.
  k.ML = static_cast<int>(std::clamp(static_cast<long long>(k.MN) + k.MO, -1000000000LL,
                                     1000000000LL));
  k.MN = std::clamp(k.MN, 1, kModes);
  m.NM = k.MN;
  s.LM = std::max(2, std::min({c.LN, q.LMAX, kLayers}));
  c.LN = s.LM;
  s.LL = s.LM - 1;
  s.LK = s.LM - 2;
  m.NL = k.ML;
  m.NK = k.MK;

  const int LM = s.LM, LL = s.LL, LK = s.LK;
  const bool exact = k.exact == 1;
  auto phase = [&](int L) {
    const double tr = c.KO * c.TL[L];
    s.TR[L] = Complex(exact ? tr : double(static_cast<float>(tr)), 0.0);
  };
  if (LL > 1) {
    if (c.KXTL < 1) {
      for (int I = 1; I <= LK; ++I)
        for (int J = I + 1; J <= LL; ++J)
          if (c.XL[J] < c.XL[I]) std::swap(c.XL[I], c.XL[J]);
      for (int L = 2; L <= LL; ++L) {
        c.TL[L] = c.XL[L] - c.XL[L - 1];
        phase(L);
      }
    } else {
      c.XL[1] = 0.0;
      for (int L = 2; L <= LL; ++L) {
        c.TL[L] = std::abs(c.TL[L]);
        c.XL[L] = c.XL[L - 1] + c.TL[L];
        phase(L);
      }
    }
    c.XL[LM] = c.XL[LL];
    c.TL[LM] = c.XL[LL] - c.XL[1];
    phase(LM);
  }

  if (admittanceFault(st, LM)) return fatal(st);
  s.KPLS = ComplexF(static_cast<float>(b.KPOL), 0.0f);
  const Complex pm{c.PMR, c.PMI};
  s.WVL = c.WVL;
  s.PM = pm;
  s.KPOL = b.KPOL;
  // The thicknesses and positions copied apart from the loop: with them in
  // it the compiler tests each table of the record against every other for
  // overlap at every case.
  const Complex kf = s.KF;
  const bool te = b.KPOL < 2;
  std::copy_n(c.TL.begin() + 1, LM, s.TL.begin() + 1);
  std::copy_n(c.XL.begin() + 1, LM, s.XL.begin() + 1);
  for (int L = 1; L <= LM; ++L) {
    const Complex pe{c.PER[L], c.PEI[L]};
    s.PE[L] = pe;
    s.QN[L] = mul(pe, pm);
    s.YN[L] = 1.0 / mul(te ? pm : pe, kf);
  }

  const int L1 = b.L1, L2 = b.L2;
  b.L1 = std::max(1, std::min({L1, LL, L2}));
  b.L2 = std::min(LL, std::max({L2, 1, L1}));
  b.KBCO = (b.KBC1 > 0 ? 1 : 0) + (b.KBC2 > 0 ? 2 : 0);
  b.VPB1 = Complex{std::cos(b.APB1 * k98::PI), std::sin(b.APB1 * k98::PI)};
  b.VPB2 = Complex{std::cos(b.APB2 * k98::PI), std::sin(b.APB2 * k98::PI)};

  SYSMAT(st, Complex{}, s.KCC, 0);

  if (ot) summary(st, ot);

  if (q.LXYOPT < 0) {
    st.notes.put("LEAVING PUTSIN");
    return Outcome::Go;
  }
  if (st.PLOT_MOD.NFPLT != 0 || st.PLOT_MOD.IFFPLT != 0) {
    if (q.LXYOPT == 0) {
      k.KDOF = 2;
      k.KOUF = std::max(k.KOUF, 3);
    } else {
      q.KDOFY = 2;
      q.KOUFY = std::max(q.KOUFY, 3);
    }
    if (st.PLOT_MOD.IFFPLT != 0) {
      st.FOURTR_MOD.NTHETA = 1000;
      return ffLimit(st);
    }
  }
  return Outcome::Go;
}

// The far field is computed at NTHETA angles on each side of the axis,
// 0 <= NTHETA <= 180. A negative count (THETAX and DTHETA of opposite
// signs) would index the far-field tables below their start, so it is
// refused as well. A zero DTHETA leaves the count as it stood.
Outcome ffLimit(SolverRecord& st) {
  FourtrRecord& r = st.FOURTR_MOD;
  if (r.DTHETA != 0.0) r.NTHETA = thetaCount(r.THETAX, r.DTHETA);
  if (r.NTHETA >= 0 && r.NTHETA <= kMaxTheta) return Outcome::Go;
  const bool many = r.NTHETA > kMaxTheta;
  Notes& n = st.notes;
  n.blank();
  n.show(ed::Line()
             .A(many ? "TOO MANY POINTS FOR FAR FIELD.   NTHETA = "
                     : "TOO FEW POINTS FOR FAR FIELD.    NTHETA = ")
             .I(r.NTHETA, 5).A("   DTHETA = ").E(r.DTHETA, 14, 6).A("   THETAX = ")
             .E(r.THETAX, 14, 6));
  n.blank();
  n.put(many ? " MAXIMUM OF 360 FAR FIELD POINTS PERMITTED"
             : " THETAX/DTHETA MUST NOT BE NEGATIVE");
  n.put(" ENTER NEW VALUE FOR DTHETA ...");
  return Outcome::Ask;
}
