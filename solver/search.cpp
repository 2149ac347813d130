// SEARCH: chooses one initial guess per mode (from the mode set, one common
// guess, or a quadratic model of real QZ against the phase integral), runs
// CZEROM on EIGEQF, evaluates every result once more at full depth, numbers
// it by its phase integral and reports it.
//
// The phase integral of a trial QZ is the sum of the layer phases PH over
// the finite layers (SYSMAT level 2), in units of pi; a guided mode of index
// m has a phase integral between m and m + 1.
#include "solver/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/index.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "solver/allmodes.h"
#include "solver/czerom.h"
#include "solver/eigeqf.h"
#include "solver/everymode.h"
#include "solver/matsys.h"
#include "solver/polish.h"
#include "solver/solverrec.h"
#include "solver/subhead.h"
#include "solver/window.h"

namespace {

// One search: what it reads, its workspace, the records it fills.
struct Search {
  const Structure& S;
  const BdyconRecord& B;
  const KasetsRecord& K;
  int LXYOPT;
  std::FILE* OT;
  MatsysRecord& T;
  EigeqfRecord& E;
  ModsetRecord& modset;
  CzecomRecord& Z;
  SearchResult& r;
};

// Whether report lines are written: every line below is built only then
// (a sweep with MODOUT=0 would otherwise spend most of its time on them).
bool shown(const Search& c) { return c.OT != nullptr; }
void put(const Search& c, const ed::Line& l) {
  if (c.OT) ed::put(c.OT, l);
}

// "(" re "," im ")" with both parts in the same descriptor.
ed::Line& cE(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").E(z.real(), w, d).A(",").E(z.imag(), w, d).A(")");
}
ed::Line& cF(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").F(z.real(), w, d).A(",").F(z.imag(), w, d).A(")");
}

// Phase integral of z: (Re PHR / pi, Im PHI / ln 10).
Complex phase(const Search& c, Complex z, Complex kc) {
  SYSMAT(c.S, c.B, c.T, z, kc, 2);
  return Complex(c.T.PHR.real() / k98::PI, c.T.PHI.imag() / k98::LN10);
}

double phaseRe(const Search& c, double qr, double qi, Complex kc) {
  SYSMAT(c.S, c.B, c.T, Complex(qr, qi), kc, 2);
  return c.T.PHR.real() / k98::PI;
}

// The initial guess z of mode M, with its phase integral and the
// root finder's start code.
void guess(const Search& c, int M, Complex z, Complex phm, int code) {
  c.modset.QZM[at(M)] = z;
  c.modset.PHM[at(M)] = phm;
  c.modset.KM[at(M)] = code;
  c.Z.Z0[at(M)] = z;
  c.Z.KR[at(M)] = code;
  c.Z.IT[at(M)] = 0;
}

// The line that opens the results of slot M.
ed::Line separator(int M) {
  ed::Line sep;
  sep.slash().A(" ");
  for (int i = 0; i < 11; ++i) sep.A(" ---").I(M, 2).A(" ---");
  sep.A(" ---").I(M, 2).A(" -");
  return sep;
}

void modeLine(const Search& c, int M) {
  if (!shown(c)) return;
  const auto& modset = c.modset;
  ed::Line l;
  l.A(" ").I(M, 2).A(" MM=").I(M + c.K.MO, 3).X(2).A("QZ=");
  cF(l, modset.QZM[at(M)], 13, 8).X(2).A("PHM=(").F(modset.PHM[at(M)].real(), 8, 3).A("PI,");
  l.F(modset.PHM[at(M)].imag(), 8, 3).A("DEC)").X(2).A("KM=").I(modset.KM[at(M)], 2);
  l.X(13).A("IT=").I(c.Z.IT[at(M)], 2).X(15);
  put(c, l);
}

// Two lines of a 2x2 matrix: "<name>= (a) (c)     <det>" / "(b) (d).<tail>".
void matrixLines(const Search& s, const char* name, Complex a, Complex c, Complex b, Complex d,
                 const char* detLabel, Complex det, const char* detTail, const char* tail2,
                 Complex extra, const char* extraTail) {
  if (!shown(s)) return;
  ed::Line l1;
  l1.X(12).A(name).A(" ");
  cE(l1, a, 11, 4).A(" ");
  cE(l1, c, 11, 4).X(5).A(detLabel);
  cE(l1, det, 11, 4).A(detTail);
  put(s, l1);
  ed::Line l2;
  l2.X(15).A(" ");
  cE(l2, b, 11, 4).A(" ");
  cE(l2, d, 11, 4).A(".");
  if (tail2) {
    l2.X(4).A(tail2);
    cE(l2, extra, 11, 4).A(extraTail);
  }
  put(s, l2);
}

void boundaryLine(const Search& c, int L, Complex qx, double aqx) {
  if (!shown(c)) return;
  const auto& T = c.T;
  ed::Line l;
  l.X(5).A("L=").I(L, 2).X(2).A("WX=");
  cE(l, T.WX[at(L)], 11, 4).A(" YX=");
  cE(l, T.YX[at(L)], 11, 4).A(" QX=");
  cE(l, qx, 11, 4).A(" ATQX=").F(aqx, 11, 8).A("PI/2.");
  put(c, l);
}

// The level-5 detail of one mode (step 10.7 of the search).
void detail(const Search& c, int LO) {
  if (!shown(c)) return;
  const auto& T = c.T;
  const auto& B = c.B;
  const int KOUS = c.K.KOUS;
  ed::Line l;
  l.X(12).A("WZ=");
  cF(l, T.WZ, 13, 8).X(2).A("PHR=");
  cF(l, T.PHR, 8, 3).X(2).A("PHI=");
  cF(l, T.PHI, 8, 3).X(3).A("ATQZ=").E(T.AQZ, 11, 4).A("PI/2.");
  put(c, l);
  matrixLines(c, "SM=", T.SM1, T.SM3, T.SM2, T.SM4, "DET(SM)= ", T.DETS, "", nullptr, {}, "");
  if (KOUS > 2)
    matrixLines(c, "CM=", T.CM1, T.CM3, T.CM2, T.CM4, "DET(CM)= ", T.DETC - Complex(1.0, 0.0),
                " + (1.0,0.0)", "DETNORM= ", T.DETNORM, ".");
  if (B.KBC1 <= 1) boundaryLine(c, B.L1, T.QX1, T.AQX1);
  if (KOUS > 3 && B.L2 - B.L1 > 0) {
    for (int L = LO; L <= B.L2; ++L) {
      ed::Line a;
      a.X(8).A("L=").I(L, 2).X(3).A("WX=");
      cE(a, T.WX[at(L)], 11, 4).A(" YX=");
      cE(a, T.YX[at(L)], 11, 4).A("  PH=");
      cE(a, T.PH[at(L)], 11, 4);
      put(c, a);
      ed::Line cl;
      cl.X(15).A("CL=");
      for (Complex v : {T.CL1[at(L)], T.CL2[at(L)], T.CL3[at(L)]}) cE(cl, v, 11, 4).X(5);
      cl.A(" CL4=CL1");
      put(c, cl);
    }
  }
  if (B.KBC2 <= 1) boundaryLine(c, B.L2 + 1, T.QX2, T.AQX2);
}

// The representative values of real QZ and their phase integrals (in
// units of pi) that the computed guesses are built from.
struct Representative {
  double QR0 = 0.0, QR1 = 0.0, QR2 = 0.5, QR3 = 1.0;
  double PM0 = 0.0, PM1 = 0.0, PM2 = 0.0, PM3 = 0.0;
};

// Step 1 of the search: QR3 the largest Re QN of the finite layers, QR1
// the lower representative QZNR (lowered to 0.9 times the smallest
// non-negative Re QN), QR2 between them, QR0 = 0, with their phase
// integrals. With no finite layer QR3 comes from the bounding layers and
// the common guess is taken; a single doubly closed boundary has no case.
Outcome representative(const Search& c, Representative& R) {
  const auto& B = c.B;
  const auto& ST = c.S;
  const int LXYOPT = c.LXYOPT;
  double& QZNR = c.r.QZNR;
  const Complex KC = ST.KCC;
  const int LO = B.L1 + 1;
  const int LP = B.L2 - B.L1;
  R.QR1 = QZNR;
  double PR = 0.0;

  if (LP <= 0) {
    if (B.KBC1 >= 2 && B.KBC2 >= 2) {
      put(c, ed::Line().A(" ****SINGLE BOUNDARY, DOUBLY CLOSED, NO CASE, STOP.   "));
      return Outcome::Stop;
    }
    double QR = 0.0;
    if (B.KBC1 <= 1) QR += 1.0 / ST.QN[at(B.L1)].real();
    if (B.KBC2 <= 1) QR += 1.0 / ST.QN[at(B.L2 + 1)].real();
    R.QR3 = 1.0 / QR;
    c.r.KGSS = 2;
  } else {
    for (int L = LO; L <= B.L2; ++L) {
      R.QR3 = std::max(R.QR3, ST.QN[at(L)].real());
      const double A = 0.9 * ST.QN[at(L)].real();
      if (A >= 0.0 && A <= QZNR) QZNR = A;
      PR += double(ST.TR[at(L)].real());
    }
    R.QR1 = QZNR;
    R.PM0 = phaseRe(c, R.QR0, 0.0, KC);
    R.PM1 = phaseRe(c, R.QR1, 0.0, KC);
    const Complex phr = c.T.PHR;
    R.QR2 = (R.QR1 + R.QR3) / 2.0;
    const double P = (phr * phr).real();
    const double QT = ABSQ(PR * KC);
    if (P >= 0.001 && QT >= 0.001) R.QR2 = R.QR1 + P / QT;
    R.QR2 = (R.QR1 + R.QR2 + R.QR3) / 3.0;
    R.PM2 = phaseRe(c, R.QR2, 0.0, KC);
    R.PM3 = phaseRe(c, R.QR3, 0.0, KC);
    if (c.K.KOUS > 1 && LXYOPT <= 0 && shown(c)) {
      put(c,
          ed::Line().A(" REPRESENTATIVE VALUES OF REAL QZ AND CORRESPONDING PHASE ").A("INTEGRAL"));
      ed::Line q, p;
      q.A(" QZR= ");
      p.A(" PHM= ");
      for (double v : {R.QR0, R.QR1, R.QR2, R.QR3}) q.F(v, 10, 5).A(",    ");
      for (double v : {R.PM0, R.PM1, R.PM2, R.PM3}) p.F(v, 10, 5).A("PI,  ");
      put(c, q);
      put(c, p);
    }
  }
  return Outcome::Go;
}

// Step 2: one initial guess and start code per mode, by strategy KGSS:
// the mode set as it stands (1), one common guess (2), or a quadratic
// model of real QZ against the phase integral (3 and above).
void initialGuesses(const Search& c, Representative R) {
  const auto& K = c.K;
  const int KGSS = c.r.KGSS;
  int& KGCZ = c.r.KGCZ;
  const int LXYOPT = c.LXYOPT;
  auto& modset = c.modset;
  auto& Z = c.Z;
  const Complex KC = c.S.KCC;
  // The quadratic model divides by R.PM1, R.PM2 and R.PM1 - R.PM2; when the
  // representative phase integrals do not allow it the common guess is
  // used instead.
  const bool fit = R.PM1 != 0.0 && R.PM2 != 0.0 && R.PM1 != R.PM2;
  if (KGSS <= 1) {
    for (int M = 1; M <= K.MN; ++M) {
      Z.Z0[at(M)] = modset.QZM[at(M)];
      modset.PHM[at(M)] = phase(c, modset.QZM[at(M)], KC);
      Z.KR[at(M)] = modset.KM[at(M)];
      Z.IT[at(M)] = 0;
    }
    if (LXYOPT <= 0 && shown(c))
      put(c, ed::Line()
                 .A(" KGSS=")
                 .I(KGSS, 2)
                 .A("..  INITIAL GUESSES FROM QZM OF MODSET, EITHER ")
                 .A("FROM INPUT OR RESULTS FROM PREV. CASE.")
                 .X(2)
                 .A("KGCZ=")
                 .I(KGCZ, 2));
  } else if (KGSS == 2 || !fit) {
    const Complex z(R.QR3, K.QZNI);
    const Complex Bp = phase(c, z, KC);
    KGCZ = std::min(KGCZ, 3);
    for (int M = 1; M <= K.MN; ++M) guess(c, M, z, Bp, KGCZ);
    if (LXYOPT <= 0 && shown(c))
      put(c, ed::Line()
                 .A(" KGSS=")
                 .I(KGSS, 2)
                 .A(".  ALL INITIAL GUESSES THE SAME.  QZ=(")
                 .F(z.real(), 8, 4)
                 .A(",")
                 .F(z.imag(), 8, 4)
                 .A(")")
                 .X(2)
                 .A("PHM=(")
                 .F(Bp.real(), 8, 3)
                 .A("PI,")
                 .F(Bp.imag(), 8, 4)
                 .A("DEC)")
                 .X(2)
                 .A("KGCZ=")
                 .I(KGCZ, 2));
  } else {
    // QZ(P) = R.QR3 + P*(A1 + A2*P), a parabola through (R.PM1, R.QR1), (R.PM2, R.QR2)
    // and (0, R.QR3), bending only downwards (A2 <= 0).
    const double D1 = (R.QR1 - R.QR3) / R.PM1;
    double D2 = (R.QR2 - R.QR3) / R.PM2;
    double A2 = std::min((D1 - D2) / (R.PM1 - R.PM2), 0.0);
    double A1 = D1 - A2 * R.PM1;
    double PM = (modset.NL + modset.NK) / 2.0 + K.PMFR;
    R.QR2 = (A2 * PM + A1) * PM + R.QR3;
    R.PM2 = phaseRe(c, R.QR2, K.QZNI, KC);
    if (LXYOPT == 0 && shown(c))
      put(c, ed::Line()
                 .A(" QZR= ")
                 .F(R.QR2, 10, 5)
                 .A(",    ")
                 .X(10)
                 .A("PHM= ")
                 .F(R.PM2, 10, 5)
                 .A("PI"));
    if (R.PM2 != 0.0 && R.PM1 != R.PM2) {
      D2 = (R.QR2 - R.QR3) / R.PM2;
      A2 = std::min((D1 - D2) / (R.PM1 - R.PM2), 0.0);
      A1 = D1 - A2 * R.PM1;
    }
    for (int M = 1; M <= K.MN; ++M) {
      PM = (M + K.MO) * K.PMDM + K.PMFR;
      const Complex z((A2 * PM + A1) * PM + R.QR3, K.QZNI);
      guess(c, M, z, phase(c, z, KC), KGCZ);
    }
    if (LXYOPT <= 0 && shown(c))
      put(c, ed::Line()
                 .A(" KGSS=")
                 .I(KGSS, 2)
                 .A(".")
                 .X(2)
                 .A("INDIVIDUAL GUESSES FOR EACH QZ.  BASED ")
                 .A("ON SIMPLE QUADRATIC APPROXIMATION FOR REAL QZ VS PHM.")
                 .X(2)
                 .A("KGCZ=")
                 .I(KGCZ, 2));
  }
  if (K.KOUS > 2 && LXYOPT <= 0)
    for (int M = 1; M <= K.MN; ++M) modeLine(c, M);
}

// Step 3: the root finder's inputs from the case, and their report line.
void rootFinderSetUp(const Search& c) {
  const auto& K = c.K;
  auto& Z = c.Z;
  const int LXYOPT = c.LXYOPT;
  Z.NN = K.MN;
  Z.EPSZ = K.EPS1;
  Z.EPSF = K.EPS2;
  Z.II = K.IL;
  Z.KTUO = K.KOUZ;
  if (LXYOPT <= 0 && K.KOUS > 0 && shown(c))
    put(c, ed::Line()
               .A(" CALLING CZEROM FOR COMPLEX ROOT SEARCH. NN=")
               .I(Z.NN, 3)
               .A(" ROOTS, EPSZ=")
               .E(Z.EPSZ, 9, 2)
               .A(",  EPSF=")
               .E(Z.EPSF, 9, 2)
               .A(",  II=")
               .I(Z.II, 3)
               .A(",  KOUT=")
               .I(Z.KTUO, 2)
               .A(",  KEIF=")
               .I(K.KEIF, 2)
               .A("."));
}

// Why a root of the eigen-condition cannot be a mode of a lossless stack
// (every QN, PM, KC and KF real), or null when it may be one: a mode's QZ
// = n_eff**2 lies below the largest QN, and one above both claddings' QN
// (a guided mode, whose field decays into both) has a real QZ, since no
// power is lost or gained. Below a cladding's QN a root is leaky and its
// loss is radiation. The tolerances allow for the root finder's.
const char* notAMode(const Structure& S, Complex QZ) {
  if (lossy(S) || S.LM < 2) return nullptr;
  double top = 0.0;
  for (int L = 1; L <= S.LM; ++L) {
    // A face of negative and positive permittivity binds its plasmon
    // above every QN (TM).
    if (S.KPOL == 2 && S.PE[at(L)].real() < 0.0) return nullptr;
    top = std::max(top, S.QN[at(L)].real());
  }
  const double cladding = std::max(S.QN[at(1)].real(), S.QN[at(S.LM)].real());
  constexpr double kRel = 1.0E-6;  // far above the root finder's relative tolerance
  if (QZ.real() > top * (1.0 + kRel)) return "NOT A MODE: RE QZ ABOVE EVERY LAYER'S QN.";
  if (QZ.real() > cladding && std::fabs(QZ.imag()) > kRel * std::fabs(QZ.real()))
    return "NOT A MODE: LOSS OF A GUIDED ROOT IN A LOSSLESS STACK.";
  return nullptr;
}

// The report's word on a leaky root (leaks as everymode.h's Leaks).
const char* leakyText(int leaks) {
  return leaks == kLeaksTop      ? "LEAKY: INTO THE TOP CLADDING."
         : leaks == kLeaksBottom ? "LEAKY: INTO THE BOTTOM CLADDING."
                                 : "LEAKY: INTO BOTH CLADDINGS.";
}

// Step 4: every root evaluated once more at full depth, numbered by its
// phase integral and reported; then the mode set re-stated in terms of the
// modes found.
void results(const Search& c) {
  const auto& K = c.K;
  const int KGSS = c.r.KGSS;
  const auto& B = c.B;
  auto& modset = c.modset;
  const auto& Z = c.Z;
  const Complex KC = c.S.KCC;
  const int LXYOPT = c.LXYOPT;
  const int LO = B.L1 + 1;
  // The lines of the results: with the two-dimensional option or without
  // a report only the values are set.
  const bool lines = LXYOPT <= 0 && shown(c);
  if (lines) put(c, ed::Line().slash().A(" RESULTS FROM EIGENVALUE ROOT SEARCH."));
  if (LXYOPT < 0 && lines) put(c, ed::Line().A(" ").X(40).A("FOR Y-MODES,   Y-GAIN = NA"));

  // The complete searches number their slots by mode order (KGSS 4) or by
  // Re QZ within the window (KGSS 5); an empty slot says so.
  const bool complete = KGSS == 4 || KGSS == 5;
  if (complete && lines)
    put(c, KGSS == 4 ? modset.guidedModes < 0
                           ? ed::Line().A(" THE MODES WERE NOT COUNTED.")
                           : ed::Line().A(" THE STRUCTURE GUIDES").I(modset.guidedModes, 3).A(" MODES.")
           : modset.guidedModes < 0
               ? ed::Line().A(" THE WINDOW WAS NOT SEARCHED.")
               : ed::Line().A(" THE WINDOW HOLDS").I(modset.guidedModes, 3).A(" ROOTS."));
  if (KGSS == 4 && lines && modset.leakyModes >= 0)
    put(c, ed::Line()
               .A(" AND")
               .I(modset.leakyModes, 3)
               .A(" LEAKY MODES OF LOSS BELOW ALPHAMAX=")
               .F(K.alphaMax, 10, 2)
               .A(" /CM."));
  if (KGSS == 4 && lines && modset.leftOut > 0)
    put(c, ed::Line()
               .A(" ****")
               .I(modset.leftOut, 4)
               .A(" MODES FOUND BEYOND THE MN=")
               .I(K.MN, 2)
               .A(" SLOTS ARE LEFT OUT."));

  int MI = 2 * K.ML;
  // Converged roots that no mode of the stack can have (notAMode): not
  // converged, KM 4, whatever the re-statement below does to the others.
  std::array<bool, 11> noMode{};
  for (int M = 1; M <= K.MN; ++M) {
    if (complete && Z.KR[at(M)] == kNoMode) {
      modset.QZM[at(M)] = Complex{};
      modset.KM[at(M)] = kNoMode;
      modset.PHM[at(M)] = Complex{};
      c.r.WZM[at(M)] = Complex{};
      if (!lines) continue;
      put(c, separator(M));
      put(c,
          ed::Line()
              .A(" ")
              .I(M, 2)
              .A(" MM=")
              .I(M + K.MO, 3)
              .X(2)
              .A(KGSS == 5                  ? "NO FURTHER ROOT IN THE WINDOW."
                 : modset.leakyModes >= 0 ? "NO FURTHER MODE."
                                          : "NO GUIDED MODE OF THIS ORDER."));
      continue;
    }
    const Complex z = Z.Z0[at(M)];
    modset.QZM[at(M)] = z;
    modset.KM[at(M)] = Z.KR[at(M)];
    // A converged root that no mode of the stack can have is reported as
    // not converged, with the reason.
    const char* falseRoot = complete || modset.KM[at(M)] < 5 ? nullptr : notAMode(c.S, z);
    if (modset.KM[at(M)] >= 5) {
      modset.leaks[at(M)] = leaksOf(c.S, c.B, z);
      // The window's roots have no order of their own: their field's.
      if (KGSS == 5) modset.order[at(M)] = fieldOrder(c.S, c.B, z);
    }
    if (falseRoot) modset.KM[at(M)] = 4;
    if (M <= 10) noMode[at(M)] = falseRoot != nullptr;
    SYSMAT(c.S, c.B, c.T, z, KC, 5);
    c.r.WZM[at(M)] = c.T.WZ;
    modset.PHM[at(M)] = Complex(c.T.PHR.real() / k98::PI, c.T.PHI.imag() / k98::LN10);
    // A phase integral that is no number (a root in overflowed arithmetic)
    // names no mode; one beyond the integer range is held within +-1E9, so
    // that the truncation and the re-stated indices below stay defined.
    const double phase = modset.PHM[at(M)].real();
    if (!std::isnan(phase))
      MI = std::min(MI, static_cast<int>(std::clamp(std::trunc(phase), -1.0E9, 1.0E9)));
    if (!lines) continue;
    put(c, separator(M));
    modeLine(c, M);
    if (Z.IT[at(M)] <= 0)
      put(c, ed::Line().X(100).A(KGSS == 4 ? "ROOT OF THE COUNT." : "INITIAL GUESS."));
    if (Z.IT[at(M)] >= K.IL) put(c, ed::Line().X(100).A("ITERATION LIMIT."));
    put(c, ed::Line().X(82).A(modset.KM[at(M)] < 5 ? "NOT CONVG." : "CONVERGED."));
    if (complete && modset.leaks[at(M)] != kGuided) put(c, ed::Line().X(82).A(leakyText(modset.leaks[at(M)])));
    if (falseRoot) put(c, ed::Line().X(82).A(falseRoot));
    if (K.KOUS > 1 && modset.KM[at(M)] >= K.KMDO) detail(c, LO);
  }
  c.r.slots = K.MN;

  if (complete) {
    // The slots are the orders asked for: nothing to re-state.
    modset.NM = K.MN;
    modset.NO = K.MO;
    modset.NK = K.MK;
    modset.NL = K.ML;
    if (lines) put(c, ed::Line().A(" ****END SEARCH.  RETURN."));
    return;
  }
  modset.NM = Z.NT;
  modset.NK = std::min(MI, Z.NT);
  modset.NO = modset.NK - 1;
  modset.NL = modset.NM + modset.NO;
  if (lines) {
    put(c, ed::Line()
               .slash()
               .A(" RE-STATE MODE SET IN TERMS OF NUMBER TRIED AND LOWEST ")
               .A("ACTUALLY FOUND. NO. TRIED=")
               .I(modset.NM, 2)
               .A(".  LOWEST FOUND=")
               .I(modset.NK, 2)
               .A("."));
    put(c, ed::Line()
               .A(" NOW MM= ")
               .I(modset.NK, 3)
               .A(",")
               .I(modset.NL, 3)
               .A(".   FOR ANY MODE WITH PHMM NOT IN ")
               .A("INTENDED RANGE, VALUE OF KM IS REDUCED BY 1."));
  }
  for (int M = 1; M <= Z.NT; ++M) {
    if (M <= 10 && noMode[at(M)]) continue;
    const double P = modset.PHM[at(M)].real();
    if (P + 0.5 < K.MK) --modset.KM[at(M)];
    if (P - 1.5 > K.ML) --modset.KM[at(M)];
  }
  if (lines) put(c, ed::Line().A(" ****END SEARCH.  RETURN."));
}

// Slots first..last of the root finder: no mode.
void emptySlots(CzecomRecord& Z, int first, int last) {
  for (int M = first; M <= last; ++M) {
    Z.Z0[at(M)] = Complex{};
    Z.KR[at(M)] = kNoMode;
    Z.IT[at(M)] = 0;
  }
}

// The modes of a complete list of n beyond the slots MO+1..MO+MN when the
// deck holds no more (MN = 10): those a deck cannot show.
int leftOut(const KasetsRecord& K, int n) {
  return K.MN >= 10 ? std::max(n - (K.MO + 1 + K.MN), 0) : 0;
}

// KGSS 4 by everyMode: the modes MO+1 .. MO+MN of its list (the guided ones
// by order, then the leaky ones) into the slots, with its lines.
void everyKind(const Search& c) {
  const KasetsRecord& K = c.K;
  const bool leaky = K.leaky == 1;
  const bool lines = c.LXYOPT <= 0 && shown(c);
  if (lines) {
    ed::Line l;
    l.A(" KGSS= 4.  EVERY GUIDED MODE");
    if (leaky) l.A(" AND EVERY LEAKY MODE OF LOSS BELOW ALPHAMAX=").F(K.alphaMax, 10, 2).A(" /CM");
    put(c, l.A(": ZEROS OF THE EIGEN-CONDITION COUNTED ON THE PHYSICAL SHEET."));
  }
  EveryModeResult f = everyMode(c.S, c.B, K, leaky ? K.alphaMax : 0.0);
  c.r.notes.take(std::move(f.notes));
  if (!f.answered) {
    c.modset.guidedModes = -1;
    c.modset.noAnswer = f.why;
    ed::Line l;
    l.A(" ****KGSS=4 NO ANSWER: ").A(f.why).A(".  NO SEARCH MADE.");
    put(c, l);
    return;
  }
  c.modset.guidedModes = f.guided;
  c.modset.leakyModes = leaky ? f.leaky : -1;
  const int n = static_cast<int>(f.modes.size());
  for (int M = 1; M <= K.MN; ++M) {
    const int i = K.MO + M;
    if (i < 0 || i >= n) continue;
    const KindedMode& m = f.modes[at(i)];
    c.Z.Z0[at(M)] = m.QZ;
    c.Z.KR[at(M)] = m.KM;
    c.Z.IT[at(M)] = m.IT;
    c.modset.order[at(M)] = m.order;
  }
  c.modset.leftOut = leftOut(K, n);
}

// KGSS 4: the orders MO+1 .. MO+MN into the slots, with the plan's lines.
void complete(const Search& c) {
  const KasetsRecord& K = c.K;
  emptySlots(c.Z, 1, K.MN);
  c.Z.NT = K.MN;
  c.modset.guidedModes = 0;

  const AllModesPlan p = planAllModes(c.S, c.B);
  const bool open = c.B.KBC1 <= 1 && c.B.KBC2 <= 1;
  // Leaky modes, a layer of negative permittivity in TM or a single face:
  // the search of every kind of mode.
  if (open && (K.leaky == 1 || !p.open || !p.sturm)) {
    everyKind(c);
    return;
  }
  if (!p.open) {
    c.modset.noAnswer = "every guided mode needs two open boundaries (KBC1, KBC2 <= 1)";
    put(c, ed::Line()
               .A(" KGSS= 4.  EVERY GUIDED MODE NEEDS TWO OPEN BOUNDARIES AND A FINITE ")
               .A("LAYER.  NO SEARCH MADE."));
    return;
  }
  if (c.LXYOPT <= 0 && shown(c))
    put(c, ed::Line()
               .A(" KGSS= 4.  EVERY GUIDED MODE: ZEROS OF THE FIELD OF THE LOSSLESS ")
               .A("STRUCTURE COUNTED FOR RE QZ FROM")
               .F(p.lo, 10, 5)
               .A(" TO")
               .F(p.hi, 10, 5)
               .A("."));
  if (!p.sturm) {
    put(c, ed::Line()
               .A(" AN ADMITTANCE FACTOR YN IS NOT POSITIVE: THE COUNT OF MODES ")
               .A("DOES NOT HOLD.  NO SEARCH MADE."));
    return;
  }
  c.modset.guidedModes = p.guided;
  if (p.lossy && c.LXYOPT <= 0)
    put(c, ed::Line().A(" LOSS AND GAIN BY CONTINUATION FROM THE LOSSLESS ROOTS."));
  AllModesResult a =
      allModes(c.S, c.B, K, K.MO + 1, K.MN, c.LXYOPT <= 0 ? c.OT : nullptr, true, &c.T, &c.E);
  for (int M = 1; M <= K.MN; ++M) {
    const OrderRoot& o = a.roots[at(M - 1)];
    c.Z.Z0[at(M)] = o.QZ;
    c.Z.KR[at(M)] = o.KM;
    c.Z.IT[at(M)] = o.IT;
    c.modset.order[at(M)] = o.order;
  }
  c.modset.leftOut = leftOut(K, p.guided);
  Notes& notes = c.r.notes;
  notes.take(std::move(a.notes));
  // A Y pass leaves a note at every evaluation of the eigen-condition.
  if (c.LXYOPT > 0)
    for (long long i = 0; i < a.evaluations; ++i) notes.put("LEAVING EIGEQF");
}

// KGSS 5: the roots of the window into the slots, the rest empty.
void window(const Search& c) {
  WindowResult w = searchWindow(c.S, c.B, c.K, c.OT, &c.T);
  c.Z.NN = c.Z.NT = std::clamp(c.K.MN, 1, 10);
  c.modset.guidedModes = w.zeros;
  emptySlots(c.Z, 1, 10);
  for (const OrderRoot& o : w.roots) {
    const int M = o.order + 1;
    c.Z.Z0[at(M)] = o.QZ;
    c.Z.KR[at(M)] = o.KM;
    c.Z.IT[at(M)] = o.IT;
  }
  c.r.notes.take(std::move(w.notes));
}

Outcome run(const Search& c) {
  const auto& K = c.K;
  const auto& B = c.B;
  const int LXYOPT = c.LXYOPT;

  if (LXYOPT < 1 && shown(c))
    put(c, subhead(K.KASE, K.KSUB, "SEARCH", "KDOS", K.KDOS, "KOUS", K.KOUS));

  if (B.KBCO < 1) {
    put(c, ed::Line().A(" ").T(67).A("NON-EIGEN CONDITIONS.  NO SEARCH MADE. RETURN."));
    if (LXYOPT == 0) return Outcome::Go;
    Notes& n = c.r.notes;
    n.blank();
    n.blank();
    n.put(" *** PROGRAM SHOULD NOT REACH THIS STMT. ***");
    n.blank();
    n.put(ed::Line().X(5).A("LXYOPT = ").I(LXYOPT, 3).A("   KBCO = ").I(B.KBCO, 3).str());
    return Outcome::Stop;
  }

  if (LXYOPT < 1 && shown(c))
    put(c, ed::Line()
               .A(" SEARCHING FOR MN=")
               .I(K.MN, 2)
               .A(" EIGENVALUES.  FOR INTENDED MODE ")
               .A("INDICES FROM  MM=MK=")
               .I(K.MK, 5)
               .A(" TO MM=ML=")
               .I(K.ML, 5)
               .A("."));
  if (LXYOPT < 0 && shown(c)) put(c, ed::Line().X(5).A("(Y-MODES)").slash());

  auto& modset = c.modset;
  modset.leakyModes = -1;
  modset.leftOut = 0;
  modset.noAnswer.clear();
  modset.order.fill(-1);
  modset.leaks.fill(kGuided);
  modset.NM = K.MN;
  modset.NO = K.MO;
  modset.NK = K.MK;
  modset.NL = K.ML;
  if (c.r.KGSS == 4 || c.r.KGSS == 5) {
    if (c.r.KGSS == 4)
      complete(c);
    else
      window(c);
    results(c);
    return Outcome::Go;
  }
  Representative R;
  if (representative(c, R) == Outcome::Stop) return Outcome::Stop;
  initialGuesses(c, R);
  rootFinderSetUp(c);
  std::FILE* trace = LXYOPT > 0 || K.KOUE < 4 ? nullptr : c.OT;
  auto eigen = [&c, trace](Complex QZ, int NR) {
    const Complex f = EIGEQF(c.S, c.B, c.K, c.T, c.E, QZ, NR, trace);
    if (c.LXYOPT > 0) c.r.notes.put("LEAVING EIGEQF");
    return f;
  };
  if (CZEROM(c.Z, eigen, c.OT, LXYOPT >= 1, c.r.notes) == Outcome::Stop) return Outcome::Stop;
  if (K.polish == 1)
    for (int M = 1; M <= c.Z.NN; ++M)
      if (c.Z.KR[at(M)] >= 5) c.Z.Z0[at(M)] = polishRoot(c.S, c.B, c.Z.Z0[at(M)]);
  results(c);
  return Outcome::Go;
}

}  // namespace

SearchResult search(const Structure& S, const BdyconRecord& B, const KasetsRecord& K, int LXYOPT,
                    ModsetRecord& modset, CzecomRecord& Z, std::FILE* OT, MatsysRecord* M,
                    EigeqfRecord* E) {
  SearchResult r;
  r.QZNR = K.QZNR;
  r.KGSS = K.KGSS;
  r.KGCZ = K.KGCZ;
  std::optional<MatsysRecord> ownT;
  std::optional<EigeqfRecord> ownE;
  if (!E) E = &ownE.emplace();
  const Search c{S, B, K, LXYOPT, OT, workspace(S, B, M, ownT), *E, modset, Z, r};
  r.end = run(c);
  return r;
}

Outcome SEARCH(SolverRecord& st) {
  KasetsRecord& K = st.KASETS_MOD;
  SearchResult r = search(st.STRUCT_MOD, st.BDYCON_MOD, K, st.QEFFIR_MOD.LXYOPT, st.MODSET_MOD,
                          st.CZECOM_MOD, reportFile(st), &st.MATSYS_MOD, &st.EIGEQF_MOD);
  K.QZNR = r.QZNR;
  K.KGSS = r.KGSS;
  K.KGCZ = r.KGCZ;
  for (int M = 1; M <= r.slots; ++M) st.QEFFIR_MOD.WZM[at(M)] = r.WZM[at(M)];
  st.notes.take(std::move(r.notes));
  return r.end;
}
