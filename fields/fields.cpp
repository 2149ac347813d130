// FIELDS and POWERS (declared in fields.h).
//
// A layer of transverse wave number WX and admittance factor YN carries the
// tangential field (FY, FZ) down a normalised distance X by the matrix of
// LAYMAT,
//   | FY |    | cos p             i sin p/(YN WX) | | FY |
//   | FZ | := | i YN WX sin p     cos p           | | FZ |,   p = X WX KC,
// whose determinant is 1: carrying the field up is the same matrix with the
// off-diagonal signs changed (equivalently, X negative). F starts from the
// upper boundary vector (FY1, FZ1) and goes down the stack, G starts from
// the lower one (FY2, FZ2) and goes up. At an eigenvalue both describe the
// same mode, so F*G products agree at every interface (the Wronskian
// FY*GZ - GY*FZ is zero) and G is a multiple of F.
#include "fields/fields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/units.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/ftfeld.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "solver/structrec.h"
#include "solver/subhead.h"

namespace {

constexpr double kDelx = 0.000101;  // least automatic sampling step, um
constexpr double kDelw = 0.0001;    // keeps a decay length finite where the wave number is 0
constexpr int kHalf = MAXPTS / 2;   // odd-numbered samples kept when the samples are thinned

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A warning for the console (left in the notes) as well as the report.
void warn(State& st, const ed::Line& l) {
  st.NOTES.show(l);
  REPORTPUT(st, l);
}

// "(" re "," im ")" with both parts in the same descriptor.
ed::Line& cF(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").F(z.real(), w, d).A(",").F(z.imag(), w, d).A(")");
}
ed::Line& cE(ed::Line& l, Complex z, int w, int d) {
  return l.A("(").E(z.real(), w, d).A(",").E(z.imag(), w, d).A(")");
}

// ---- interface solutions -------------------------------------------------
//
// The report helpers return at once when no report is written (REPORT
// null): formatting a line costs far more than the field it shows.

// The separator of a mode's section and its heading line.
void modeHeading(State& st, int M) {
  if (!REPORT(st)) return;
  const auto& F = st.FIELD_MOD;
  const auto& S = st.MODSET_MOD;
  ed::Line sep;
  sep.slash().A(" ");
  for (int i = 0; i < 11; ++i) sep.A(" ---").I(M, 2).A(" ---");
  sep.A(" ---").I(M, 2).A(" -");
  REPORTPUT(st, sep);
  ed::Line l;
  l.A(" M=").I(M, 2).A(", MM=").I(F.MM, 3).A(".  QZ=");
  cF(l, F.QZ, 13, 8).X(2).A("ATQZ= ").E(st.MATSYS_MOD.AQZ, 11, 4).A("PI/2").X(3).A("PHM=");
  cF(l, S.PHM[at(M)], 8, 3).X(2).A("KM=").I(S.KM[at(M)], 2);
  REPORTPUT(st, l);
}

// Wave number, admittance and phase thickness of layer L; an open bounding
// layer has no thickness.
void layerLine(State& st, int L, bool semiInfinite) {
  const auto& T = st.MATSYS_MOD;
  ed::Line l;
  l.X(8).A("L=").I(L, 2).X(3).A("WX=");
  cE(l, T.WX[at(L)], 11, 4).A(" YX=");
  cE(l, T.YX[at(L)], 11, 4);
  if (semiInfinite) {
    l.A("  PH=UNDEFINED, SEMI-INF LAYER");
  } else {
    l.A("  PH=");
    cE(l, T.PH[at(L)], 11, 4);
  }
  REPORTPUT(st, l);
}

void waveNumbers(State& st, int L1, int L2) {
  if (!REPORT(st)) return;
  const auto& T = st.MATSYS_MOD;
  const auto& B = st.BDYCON_MOD;
  const int KOUF = st.KASETS_MOD.KOUF;
  if (KOUF > 2) {
    ed::Line l;
    l.X(8).A("   WZ=");
    cF(l, T.WZ, 13, 8).X(2).A("ATWZ= ").E(T.AQZ / 2.0, 11, 4).A("PI/2").X(3).A("PHR=");
    cF(l, T.PHR, 8, 3).A("  PHI=");
    cF(l, T.PHI, 8, 3).A(".");
    REPORTPUT(st, l);
  }
  if (KOUF > 3) {
    if (B.KBC1 < 2) layerLine(st, L1, true);
    for (int L = L1 + 1; L <= L2; ++L) layerLine(st, L, false);
    if (B.KBC2 < 2) layerLine(st, L2 + 1, true);
  }
}

// sqrt(2n/sum) gives a solution whose |FY|^2+|FZ|^2 averages 2 over its n
// interfaces. The sum includes the unit component of the starting boundary
// vector, so it is at least 1 unless the solution overflowed; a sum that is
// not a positive finite number leaves the solution unscaled instead of
// dividing by zero or scaling it by 0 or NaN.
double normFactor(int n, double sum) {
  if (!(sum > 0.0) || !std::isfinite(sum)) return 1.0;
  return std::sqrt(2.0 * n / sum);
}

// F from the upper boundary vector down, G from the lower one up, each
// normalised.
void solve(State& st, int L1, int L2) {
  auto& F = st.FIELD_MOD;
  const auto& T = st.MATSYS_MOD;
  F.FY[at(L1)] = T.FY1;
  F.FZ[at(L1)] = T.FZ1;
  F.GY[at(L2)] = T.FY2;
  F.GZ[at(L2)] = T.FZ2;
  double FN = ABSQ(T.FY1) + ABSQ(T.FZ1);
  double GN = ABSQ(T.FY2) + ABSQ(T.FZ2);
  for (int J = 1; J <= L2 - L1; ++J) {
    const std::size_t K = at(L1 + J), Ku = at(L2 - J + 1);
    F.FY[K] = T.CL1[K] * F.FY[K - 1] + T.CL3[K] * F.FZ[K - 1];
    F.FZ[K] = T.CL2[K] * F.FY[K - 1] + T.CL1[K] * F.FZ[K - 1];
    F.GY[Ku - 1] = T.CL1[Ku] * F.GY[Ku] - T.CL3[Ku] * F.GZ[Ku];
    F.GZ[Ku - 1] = -T.CL2[Ku] * F.GY[Ku] + T.CL1[Ku] * F.GZ[Ku];
    FN += ABSQ(F.FY[K]) + ABSQ(F.FZ[K]);
    GN += ABSQ(F.GY[Ku - 1]) + ABSQ(F.GZ[Ku - 1]);
  }
  const double fn = normFactor(L2 - L1 + 1, FN), gn = normFactor(L2 - L1 + 1, GN);
  for (int L = L1; L <= L2; ++L) {
    F.FY[at(L)] *= fn;
    F.FZ[at(L)] *= fn;
    F.GY[at(L)] *= gn;
    F.GZ[at(L)] *= gn;
  }
  F.KBFG = 1;
}

// The two compared values and their difference.
void compared(State& st, Complex a, Complex b, Complex diff) {
  ed::Line l;
  l.A(" ").X(40);
  cE(l, a, 11, 4).A("=");
  cE(l, b, 11, 4).A(".  ").slash().A(" DIFF=");
  cE(l, diff, 11, 4).A("=0.");
  REPORTPUT(st, l);
}

// Wronskian at both ends, reciprocity, and the two solutions side by side.
void checks(State& st, int L1, int L2) {
  if (!REPORT(st)) return;
  const auto& F = st.FIELD_MOD;
  const int KOUF = st.KASETS_MOD.KOUF;
  const Complex FG1 = F.FY[at(L1)] * F.GZ[at(L1)], FG2 = F.FY[at(L2)] * F.GZ[at(L2)];
  const Complex GF1 = F.GY[at(L1)] * F.FZ[at(L1)], GF2 = F.GY[at(L2)] * F.FZ[at(L2)];
  if (KOUF > 1)
    REPORTPUT(st, ed::Line()
            .slash()
            .A(" TWO SOLN. FOR TANGENTIAL BDY. FIELDS, INDEPENDENTLY CALC.,  F(L) FROM BDY. ")
            .A("COND. AT L1=")
            .I(L1, 2)
            .slash()
            .A(",  AND G(L) FROM BDY. COND. AT L2=")
            .I(L2, 2)
            .A("."));
  if (KOUF > 2) {
    REPORTPUT(st,
              " NUMERICAL CHECKS, RECIPROCITY AND EIGEN CONDITIONS. USING POYNTING CROSS PRODUCTS "
              "F*G. (F*G-DIFF IS WRONSKIAN DET.)");
    REPORTPUT(st, ed::Line().A(" EIG CHECK AT L2=").I(L2, 3).A(", FY*GZ = GY*FZ , "));
    compared(st, FG2, GF2, FG2 - GF2);
    REPORTPUT(st, ed::Line().A(" EIG CHECK AT L1=").I(L1, 3).A(", FY*GZ = GY*FZ , "));
    compared(st, FG1, GF1, FG1 - GF1);
    const Complex AC = FG2 - FG1, BC = GF2 - GF1;
    REPORTPUT(st, " RECIPROCITY CHECK.  FG2-FG1=GF2-GF1, ");
    compared(st, AC, BC, AC - BC);
  }
  if (KOUF > 3) {
    REPORTPUT(st,
              " F(L) AND G(L) FIELD SETS AND WRONSKIAN DETERMINANT (FY*GZ-GY*FZ)  (=EIG CHECK)");
    for (int L = L1; L <= L2; ++L) {
      const std::size_t i = at(L);
      const Complex DC = F.FY[i] * F.GZ[i] - F.GY[i] * F.FZ[i];
      ed::Line l;
      l.A(" L=").I(L, 3).X(3).A("FY=");
      cF(l, F.FY[i], 13, 6).A("   GY=");
      cF(l, F.GY[i], 13, 6).slash().X(9).A("FZ=");
      cF(l, F.FZ[i], 13, 6).A("   GZ=");
      cF(l, F.GZ[i], 13, 6).A("   W-DET= ");
      cE(l, DC, 13, 6).A(".");
      REPORTPUT(st, l);
    }
  }
}

void power(State& st, int L1, int L2) {
  auto& F = st.FIELD_MOD;
  for (int L = L1; L <= L2; ++L) F.PX[at(L)] = F.FY[at(L)] * std::conj(F.FZ[at(L)]);
}

// F takes the G values and G the F values.
void exchange(State& st, int L1, int L2) {
  auto& F = st.FIELD_MOD;
  for (int L = L1; L <= L2; ++L) {
    std::swap(F.FY[at(L)], F.GY[at(L)]);
    std::swap(F.FZ[at(L)], F.GZ[at(L)]);
  }
}

// The solution kept by the boundary flags: with both flags the average of
// F and of G scaled onto F at L1, with the lower flag only G, otherwise F.
void choose(State& st, int L1, int L2) {
  auto& F = st.FIELD_MOD;
  const int KBCO = st.BDYCON_MOD.KBCO;
  if (KBCO >= 3) {
    // G is scaled onto F through its tangential FY at L1; where that is
    // zero (a wall with FY = 0 there) through FZ, which is not zero then
    // because the layer matrices are unimodular.
    const std::size_t i = at(L1);
    Complex CC;
    if (F.GY[i] != 0.0)
      CC = F.FY[i] / F.GY[i];
    else if (F.GZ[i] != 0.0)
      CC = F.FZ[i] / F.GZ[i];
    for (int L = L1; L <= L2; ++L) {
      F.FY[at(L)] = (F.FY[at(L)] + CC * F.GY[at(L)]) * 0.5;
      F.FZ[at(L)] = (F.FZ[at(L)] + CC * F.GZ[at(L)]) * 0.5;
    }
    F.KBFG = 3;
  } else if (KBCO == 2) {
    exchange(st, L1, L2);
    F.KBFG = 2;
  }
  power(st, L1, L2);
}

// Interface row: layer, position, FY, FZ and the transverse power.
void row(State& st, int L, double X, Complex fy, Complex fz, Complex px) {
  ed::Line l;
  l.X(1).I(L, 3).A(" X=").F(X, 11, 5).X(6).A("FY=");
  cF(l, fy, 13, 6).slash().A(" FZ=");
  cF(l, fz, 13, 6).X(3).A("PX=");
  cE(l, px, 13, 6);
  REPORTPUT(st, l);
}

// The solution at the boundaries, by which condition it was built, and at
// KOUF > 1 its table with the net power entering the stack.
void interfaces(State& st, int L1, int L2) {
  if (!REPORT(st)) return;
  const auto& F = st.FIELD_MOD;
  const auto& T = st.MATSYS_MOD;
  REPORTPUT(st, ed::Line().slash().A(" SOLUTION FOR TANGENTIAL FIELDS AT THE BOUNDARIES."));
  if (F.KBFG == 1) {
    REPORTPUT(st, " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L1. (F)");
  } else if (F.KBFG == 2) {
    REPORTPUT(st, " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L2. (G)");
  } else {
    REPORTPUT(st, " EIGEN-FUNCTION FIELD SOLUTION  (AVG. OF SOLUTIONS BASED ON THE TWO BDY. COND. "
        "SEPARATELY.");
    const Complex CC = F.FY[at(L1)] * T.FZ1 - F.FZ[at(L1)] * T.FY1;
    const Complex DC = F.FY[at(L2)] * T.FZ2 - F.FZ[at(L2)] * T.FY2;
    ed::Line l;
    l.A(" BDY. COND. CHECKS.  AT L1, YX*FY-FZ= ");
    cE(l, CC, 10, 3).A(".  AT L2, YX*FY-FZ= ");
    cE(l, DC, 10, 3).A(".");
    REPORTPUT(st, l);
  }
  if (st.KASETS_MOD.KOUF > 1) {
    REPORTPUT(st, " TANGENTIAL BOUNDARY FIELDS AND TRANSVERSE AVG. POYNTING POWER. ");
    for (int L = L1; L <= L2; ++L)
      row(st, L, st.LAYCOM_MOD.XL[at(L)], F.FY[at(L)], F.FZ[at(L)], F.PX[at(L)]);
    ed::Line l;
    l.A(" NET TIME-AVG POYNT. PWR. INTO STRUCTURE FROM OUTSIDE,PX(L1)-PX(L2)= ");
    cE(l, F.PX[at(L1)] - F.PX[at(L2)], 13, 6).A(".");
    REPORTPUT(st, l);
  }
}

// ---- field versus x ------------------------------------------------------

// Longitudinal field FX = YZ*FY and the longitudinal power FY*conj(FX).
void longitudinal(State& st, int L, Complex fyx) {
  const Complex fxx = st.MATSYS_MOD.YZ[at(L)] * fyx;
  ed::Line l;
  l.X(1).A("FX=");
  cF(l, fxx, 13, 6).A(" PZ=");
  cE(l, fyx * std::conj(fxx), 13, 6).A(".");
  REPORTPUT(st, l);
}

// Appends a sample; outside the window of mode M the field is stored as 0.
void store(State& st, int M, double XX, Complex FYX) {
  auto& F = st.FIELD_MOD;
  ++F.ICNT;
  const bool outside = XX < st.CUTOFF_MOD.LCUTOF[at(M)] || XX > st.CUTOFF_MOD.XCUTOF[at(M)];
  F.XXFT[at(F.ICNT)] = XX;
  F.FYXFT[at(F.ICNT)] = outside ? Complex{} : FYX;
}

// Rounds a positive step to 1, 1.5, 2, 2.5, 4, 5, 7.5 or 10 times a power
// of ten, chosen by the fractional part DL of its decimal logarithm, DL in
// (0, 1] (an exact power of ten becomes 10 times the power below).
double snap(double DX) {
  double DL = std::log10(DX);
  double JL = std::round(DL);
  DL -= JL;
  if (DL <= 0.0) {
    DL += 1.0;
    JL -= 1.0;
  }
  double mantissa = 10.0;
  if (DL < 0.11)
    mantissa = 1.0;
  else if (DL < 0.26)
    mantissa = 1.5;
  else if (DL < 0.36)
    mantissa = 2.0;
  else if (DL < 0.53)
    mantissa = 2.5;
  else if (DL < 0.67)
    mantissa = 4.0;
  else if (DL < 0.81)
    mantissa = 5.0;
  else if (DL < 0.96)
    mantissa = 7.5;
  return mantissa * std::pow(10.0, JL);
}

// The automatic step of a layer of decay or phase rate k spanning TX: IDEN
// points per unit of phase or decay, at least DELX, at least TX/IMAX, then
// snapped. A step that is not a positive finite number (IDEN or IMAX of 0,
// a NaN wave number) comes back unsnapped for the caller to refuse.
double autoStep(State& st, double k, double TX) {
  const auto& K = st.KASETS_MOD;
  double DX = 1.0 / (K.IDEN * (k + kDelw));
  if (DX <= kDelx) DX = kDelx;
  const double perLayer = TX / K.IMAX;
  if (perLayer > DX) DX = perLayer;
  if (!(DX > 0.0) || !std::isfinite(DX)) return DX;
  return snap(DX);
}

// How a layer takes part in the sampling.
enum class Span { SAMPLE, SKIP, END };

// The part X1..X2 of layer L that is sampled, and the field (FYX, FZX) at
// X1: a finite layer from the interface above it; the open upper layer
// from INFX decay lengths 1/k above the stack (the interface field carried
// up that far) down to the stack; the open lower layer from the stack to
// INFX decay lengths below it. A closed upper side is skipped, a closed
// lower side ends the sampling.
Span layerSpan(State& st, int L, double k, double& X1, double& X2, Complex& FYX, Complex& FZX) {
  const auto& F = st.FIELD_MOD;
  const auto& B = st.BDYCON_MOD;
  const auto& XL = st.LAYCOM_MOD.XL;
  const double KO = st.LAYCOM_MOD.KO;
  const int INFX = st.KASETS_MOD.INFX;
  const int L1 = B.L1, L2 = B.L2, L3 = L2 + 1;
  if (L > L1) {
    X1 = XL[at(L - 1)];
    FYX = F.FY[at(L - 1)];
    FZX = F.FZ[at(L - 1)];
  } else if (B.KBC1 < 2) {
    const double TX = INFX / (k + kDelw);
    X1 = XL[at(L1)] - TX;
    Complex C, Bl, Au;
    LAYMAT(KO * TX, st.MATSYS_MOD.WX[at(L)], st.STRUCT_MOD.KCC, st.STRUCT_MOD.YN[at(L)], C, Bl, Au);
    FYX = C * F.FY[at(L1)] - Au * F.FZ[at(L1)];
    FZX = -Bl * F.FY[at(L1)] + C * F.FZ[at(L1)];
  } else {
    return Span::SKIP;
  }
  if (L == L3) {
    if (B.KBC2 > 1) return Span::END;
    X2 = XL[at(L2)] + INFX / (k + kDelw);
  } else {
    X2 = XL[at(L)];
  }
  return Span::SAMPLE;
}

// A full sample table keeps its odd-numbered samples (positions and field
// together), takes the point XX just reached, and goes on at twice the
// step.
void thinSamples(State& st, int M, double XX, Complex FYX) {
  auto& F = st.FIELD_MOD;
  for (int j = 2; j <= kHalf; ++j) {
    F.XXFT[at(j)] = F.XXFT[at(2 * j - 1)];
    F.FYXFT[at(j)] = F.FYXFT[at(2 * j - 1)];
  }
  F.ICNT = kHalf;
  store(st, M, XX, FYX);
  F.DX *= 2.0;
}

// The report's note when samples of mode M lie outside its window
// LCUTOF(M)..XCUTOF(M).
void cutoffNote(State& st, int M) {
  if (!REPORT(st)) return;
  const auto& F = st.FIELD_MOD;
  const double LC = st.CUTOFF_MOD.LCUTOF[at(M)], XC = st.CUTOFF_MOD.XCUTOF[at(M)];
  if (F.ICNT > 0 && (F.XXFT[1] < LC || F.XXFT[at(F.ICNT)] > XC))
    REPORTPUT(st, ed::Line()
            .slash()
            .slash()
            .A("  FIELD F(X) SET TO ZERO FOR X .LT. LCUTOF(M) = ")
            .E(LC, 14, 6)
            .slash()
            .X(10)
            .A("OR FOR X .GT. XCUTOF(M) = ")
            .E(XC, 14, 6)
            .A("   ( M = ")
            .I(M, 3)
            .A(")"));
}

// What a sampling found: the finest step it took, and whether the sample
// table filled (MAXPTS points: later points thinned or dropped).
struct Sampled {
  double finest = 0.0;
  bool full = false;
};

// Samples the current solution from the top of the stack to the bottom,
// point by point with one step matrix per layer, writes every point and
// stores at most MAXPTS of them for the near and far field of mode M.
Sampled sample(State& st, int M) {
  auto& F = st.FIELD_MOD;
  const auto& T = st.MATSYS_MOD;
  const auto& B = st.BDYCON_MOD;
  const auto& K = st.KASETS_MOD;
  const double KO = st.LAYCOM_MOD.KO;
  const Complex KCC = st.STRUCT_MOD.KCC;
  const double DXIN = st.FOURTR_MOD.DXIN;
  const int L1 = B.L1, L2 = B.L2, L3 = L2 + 1;
  const bool longit = K.KOUF > 2;
  const bool report = REPORT(st) != nullptr;  // rows for every point
  Sampled run{HUGE_VAL, false};

  if (report) REPORTPUT(st, ed::Line().slash().A(" FIELD SOLUTIONS AS A FUNCTION OF X."));
  F.ICNT = 0;
  if (DXIN != 0.0) F.DX = DXIN;

  bool ended = false;
  for (int L = L1; L <= L3 && !ended; ++L) {
    const Complex WX = T.WX[at(L)], YN = st.STRUCT_MOD.YN[at(L)];
    const double k = KO * std::abs(KCC * WX);
    Complex C, Bl, Au;  // LAYMAT: diagonal, lower-left, upper-right
    double X1 = 0.0, X2 = 0.0;
    Complex FYX, FZX;
    const Span span = layerSpan(st, L, k, X1, X2, FYX, FZX);
    if (span == Span::SKIP) continue;
    if (span == Span::END) break;

    // A step that is not a positive finite number, or a layer without a
    // finite extent, would never end the loop below or would overflow its
    // count: the layer is left out with a note.
    const double DX = DXIN != 0.0 ? F.DX : autoStep(st, k, X2 - X1);
    if (!(DX > 0.0) || !std::isfinite(DX) || !std::isfinite((X2 - X1) / DX)) {
      REPORTPUT(st, ed::Line()
                        .A(" LAYER L=")
                        .I(L, 3)
                        .A(" NOT SAMPLED: NO USABLE STEP, DX=")
                        .E(DX, 11, 4)
                        .A("."));
      continue;
    }
    F.DX = DX;
    run.finest = std::min(run.finest, DX);

    // Start on the grid of multiples of DX, the field carried up to it.
    const double X0 = std::floor(X1 / DX) * DX;
    if (const double TX = X0 - X1; TX != 0.0) {
      LAYMAT(KO * TX, WX, KCC, YN, C, Bl, Au);
      const Complex fy = C * FYX + Au * FZX, fz = Bl * FYX + C * FZX;
      FYX = fy;
      FZX = fz;
      X1 = X0;
      if (report) {
        row(st, L, X1, FYX, FZX, FYX * std::conj(FZX));
        REPORTPUT(st, ed::Line().A(" ").X(17).A("***"));
        if (longit) longitudinal(st, L, FYX);
      }
    }

    Complex TM1, TM2, TM3;
    LAYMAT(KO * F.DX, WX, KCC, YN, TM1, TM2, TM3);
    const double steps = std::round((X2 - X1) / F.DX + 1.5);
    long long IX = static_cast<long long>(std::clamp(steps, 0.0, 9.0e18));
    // Positions count steps from XB. After a thinning the step is doubled
    // and the count starts again from the point just stored, so positions
    // stay with the field, which advances one (new) step at a time.
    double XB = X1;
    long long J = 0;
    for (long long I = 1; I <= IX; ++I) {
      ++J;
      const double XX = XB + static_cast<double>(J) * F.DX;
      if (XX > X2) {
        if (L == L3) {
          ended = true;
        } else if (report) {
          row(st, L, X2, F.FY[at(L)], F.FZ[at(L)], F.PX[at(L)]);
          REPORTPUT(st, ed::Line().A(" ").X(17).A("BDY"));
        }
        break;
      }
      const Complex fy = TM1 * FYX + TM3 * FZX, fz = TM2 * FYX + TM1 * FZX;
      FYX = fy;
      FZX = fz;
      if (report) {
        row(st, L, XX, FYX, FZX, FYX * std::conj(FZX));
        if (longit) longitudinal(st, L, FYX);
      }
      if (F.ICNT < MAXPTS) {
        store(st, M, XX, FYX);
        continue;
      }
      run.full = true;
      warn(st, ed::Line()
               .slash()
               .slash()
               .A(" *** WARNING ...  TOO MANY POINTS FOR XXFT ARRAY.")
               .slash()
               .X(5)
               .I(MAXPTS, 5)
               .A("  POINTS MAXIMUM."));
      if (L == L3 && X2 <= XX + 2.0 * F.DX) {
        ended = true;
        break;
      }
      warn(st, ed::Line()
               .slash()
               .slash()
               .A(" EVEN-NUMBERED POINTS ARE BEING DISCARDED IN ORDER TO MAKE ROOM FOR ")
               .A("SUBSEQUENT POINTS.  DX IS ALSO BEING DOUBLED"));
      thinSamples(st, M, XX, FYX);
      LAYMAT(KO * F.DX, WX, KCC, YN, TM1, TM2, TM3);
      XB = XX;
      J = 0;
      IX = I + static_cast<long long>(std::clamp(std::round((X2 - XB) / F.DX + 1.5), 0.0, 9.0e18));
    }
  }

  if (report) REPORTPUT(st, ed::Line().slash().X(1).I(F.ICNT, 4).A("  FIELD POINTS COMPUTED."));
  cutoffNote(st, M);
  return run;
}

// ---- sampling refined until the widths settle (FWHPTOL) -----------------

constexpr int kMoreDecay = 2;  // decay lengths added to the window per refinement
constexpr int kRounds = 12;    // refinements of step and window at most

// The widths one sampling gives, and the sampling's own account.
struct Trial {
  double N = 0.0, F = 0.0;  // FWHPN, um, and FWHPF, deg
  Sampled run;
};

// Relative change from a to b; two zero widths (none found) have not changed.
double change(double a, double b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  return m == 0.0 ? 0.0 : std::fabs(b - a) / m;
}

bool settled(const Trial& from, const Trial& to, double tol) {
  return !to.run.full && change(from.N, to.N) < tol && change(from.F, to.F) < tol;
}

// Samples mode M over INFX decay lengths with the step DXIN (0: the
// automatic steps) and takes its widths, leaving no trace: no report
// lines, no file blocks, no notes; INFX and DXIN are restored.
Trial trial(State& st, int M, int infx, double dxin) {
  auto& K = st.KASETS_MOD;
  auto& R = st.FOURTR_MOD;
  auto& O = st.FILEFLAG_MOD;
  const KasetsRecord keptK = K;
  const FourtrRecord keptR = R;
  const FileflagRecord keptO = O;
  const std::size_t notes = st.NOTES.lines.size();
  O.MODOUT = O.NFOUT = O.FFOUT = 0;
  R.PRINTF = 0;
  K.INFX = infx;
  R.DXIN = dxin;
  Trial t;
  t.run = sample(st, M);
  FTFELD(st);
  t.N = st.FIELD_MOD.FWHPN;
  t.F = st.FIELD_MOD.FWHPF;
  K = keptK;
  R = keptR;
  O = keptO;
  st.NOTES.lines.resize(notes);
  return t;
}

// The near and far field of mode M sampled finely enough that halving the
// step, or widening the window into the claddings by kMoreDecay decay
// lengths, changes FWHPN and FWHPF by less than FWHPTOL (relative). From
// the deck's sampling the grid becomes uniform, at the deck's DXIN or the
// finest automatic step (doubled while the samples overflow the table),
// then is refined where the widths still move: the step (which sets the
// near-field width) and the window (whose cut tails widen the far field)
// each on their own. A refinement that would fill the sample table is not
// taken: the report says the capacity was reached. The sampling found is
// then written as usual, with a line giving its step and window.
void refinedFields(State& st, int M) {
  auto& K = st.KASETS_MOD;
  auto& R = st.FOURTR_MOD;
  const double tol = K.FWHPTOL;
  const int infx0 = K.INFX;
  const double dxin0 = R.DXIN;

  int infx = infx0;
  Trial cur = trial(st, M, infx, dxin0);
  double dx = dxin0 != 0.0 ? dxin0 : cur.run.finest;
  const bool usable = dx > 0.0 && std::isfinite(dx);
  if (usable) {
    // The uniform grid at the deck's step or the finest automatic one; a
    // step too fine for the table over this window is doubled until the
    // samples fit, as the table's own thinning would, but everywhere.
    if (dxin0 == 0.0) cur = trial(st, M, infx, dx);
    for (int k = 0; cur.run.full && k < kRounds; ++k) {
      dx *= 2.0;
      cur = trial(st, M, infx, dx);
    }
  }
  bool capped = cur.run.full, converged = false;
  double step = usable && !capped ? dx : dxin0;  // the step written; 0 the automatic steps
  if (usable && !capped) {
    for (int round = 0; round < kRounds; ++round) {
      // The step is settled when halving it moves the widths by less than
      // the tolerance, or, where half the step overflows the table, when
      // doubling it does.
      const Trial finer = trial(st, M, infx, dx / 2.0);
      const Trial coarser = trial(st, M, infx, 2.0 * dx);
      const bool coarseEnough = settled(coarser, cur, tol);
      const bool stepDone = finer.run.full ? coarseEnough : settled(cur, finer, tol);
      // The same for the window, widened or narrowed by kMoreDecay; a
      // wider window that overflows is tried at twice the step when the
      // doubled step is settled.
      double widerDx = dx;
      Trial wider = trial(st, M, infx + kMoreDecay, dx);
      if (wider.run.full && coarseEnough) {
        widerDx = 2.0 * dx;
        wider = trial(st, M, infx + kMoreDecay, widerDx);
      }
      bool windowDone = settled(cur, wider, tol);
      if (wider.run.full && infx > kMoreDecay)
        windowDone = settled(trial(st, M, infx - kMoreDecay, dx), cur, tol);
      if (stepDone && windowDone) {
        converged = true;
        break;
      }
      // A move that fills the table is refused; the other may still go.
      const bool widen = !windowDone && !wider.run.full;
      const bool refine = !stepDone && !finer.run.full && widerDx == dx;
      if (!refine && !widen) {
        capped = true;
        break;
      }
      if (widen) {
        infx += kMoreDecay;
        dx = widerDx;
        cur = wider;
      }
      if (refine && !widen) {
        dx /= 2.0;
        cur = finer;
      } else if (refine) {
        // Both at once may overflow where each alone did not: then the
        // step waits for the next round.
        const Trial both = trial(st, M, infx, dx / 2.0);
        if (!both.run.full) {
          dx /= 2.0;
          cur = both;
        }
      }
      step = dx;
    }
  }

  K.INFX = infx;
  R.DXIN = step;
  sample(st, M);
  const auto& F = st.FIELD_MOD;
  REPORTPUT(st, ed::Line()
          .slash()
          .A(" SAMPLING REFINED FOR FWHPTOL=")
          .E(tol, 10, 3)
          .A(":  STEP DX=")
          .E(R.DXIN, 11, 4)
          .A(" UM,  WINDOW INFX=")
          .I(infx, 4)
          .A(" DECAY LENGTHS, X=")
          .F(F.ICNT > 0 ? F.XXFT[1] : 0.0, 10, 4)
          .A(" TO")
          .F(F.ICNT > 0 ? F.XXFT[at(F.ICNT)] : 0.0, 10, 4)
          .A(" UM,")
          .I(F.ICNT, 5)
          .A(" POINTS."));
  if (!converged)
    warn(st, ed::Line()
             .A(" *** WARNING ... FWHPN AND FWHPF NOT SETTLED TO FWHPTOL: ")
             .A(capped ? "SAMPLE CAPACITY OF" : "REFINEMENTS STOPPED AT")
             .I(capped ? MAXPTS : kRounds, 5)
             .A(capped ? " POINTS REACHED." : " ROUNDS."));
  FTFELD(st);
  K.INFX = infx0;
  R.DXIN = dxin0;
}

}  // namespace

void FIELDS(State& st, ModeWatch onMode) {
  auto& F = st.FIELD_MOD;
  auto& S = st.MODSET_MOD;
  const auto& K = st.KASETS_MOD;
  const auto& B = st.BDYCON_MOD;
  const auto& T = st.MATSYS_MOD;
  const int LXYOPT = st.QEFFIR_MOD.LXYOPT;
  const bool shown = LXYOPT < 1;  // the two-dimensional option reports nothing

  // Widths and confinement factors of the point start from 0: a point
  // without fields, or a mode without one, shows none.
  F.FWHPN = 0.0;
  F.FWHPF = 0.0;
  for (auto& ra : F.RA) ra.fill(0.0);

  if (shown && REPORT(st))
    REPORTPUT(st, SUBHEAD(st, "FIELDS", "KDOF", K.KDOF, "KOUF", K.KOUF));
  if (K.KDOF < 1) {
    if (shown) REPORTPUT(st, ed::Line().A(" ").T(67).A("NO FIELDS CALCULATED. KDOF=0.  RETURN.  "));
    return;
  }
  if (shown && REPORT(st))
    REPORTPUT(st, ed::Line()
            .A(" CALCULATE FIELD SOLUTIONS FOR EACH QZM(M), M= 1,")
            .I(S.NM, 6)
            .A(". (NOT CALC FOR NON-CONVG, OR POOR QZ. SHOWN BY KM.LT.KMDO=")
            .I(K.KMDO, 2)
            .A(".)"));

  const int L1 = B.L1, L2 = B.L2;
  for (int M = 1; M <= S.NM; ++M) {
    F.M = M;
    F.MM = M + K.MO;
    F.QZ = S.QZM[at(M)];
    if (S.KM[at(M)] == KM_NOMODE && (K.KGSS == 4 || K.KGSS == 5)) {
      // An empty slot of the complete searches: no mode, no field.
      if (shown) {
        REPORTPUT(st, ed::Line().slash().A(" M=").I(M, 2).A(", MM=").I(F.MM, 3).A(".  NO MODE."));
        REPORTPUT(st, ed::Line().A(" ").T(100).A("NO FIELDS CALC."));
      }
      continue;
    }
    SYSMAT(st, F.QZ, st.STRUCT_MOD.KCC, 5);
    if (REPORT(st)) REPORTPUT(st, ed::List().A("CHECK SUBROUTINE FIELDS 1"));
    S.PHM[at(M)] = Complex(T.PHR.real() / k98::PI, T.PHI.imag() / k98::LN10);
    if (shown) modeHeading(st, M);

    if (S.KM[at(M)] < K.KMDO) {
      if (LXYOPT > 0) {
        ed::Line w;
        w.A("0 **** WARNING ... FOR X-MODE ").I(M, 3).A(" = ");
        cF(w, F.QZ, 13, 8);
        REPORTPUT(st, w);
      }
      REPORTPUT(st, ed::Line().A(" ").T(100).A("NO FIELDS CALC."));
      continue;
    }

    if (shown) waveNumbers(st, L1, L2);
    solve(st, L1, L2);
    if (shown) checks(st, L1, L2);
    choose(st, L1, L2);

    if (shown) {
      // Without boundary flags F and then G are reported, sampled and
      // handed to the near/far field in turn; G is the one kept.
      for (;;) {
        interfaces(st, L1, L2);
        POWERS(st);
        if (K.KDOF > 1 && K.KOUF > 1) {
          const bool widths = st.PLOT_MOD.NFPLT > 0 || st.PLOT_MOD.IFFPLT > 0;
          if (widths && K.FWHPTOL > 0.0) {
            refinedFields(st, M);
          } else {
            sample(st, M);
            if (widths) FTFELD(st);
          }
        }
        if (B.KBCO > 0 || F.KBFG != 1) break;
        exchange(st, L1, L2);
        power(st, L1, L2);
        F.KBFG = 2;
      }
      REPORTPUT(st, ed::Line().A(" END FIELD SOLUTIONS FOR MODE, M=").I(M, 3));
    }

    for (int L = L1; L <= L2; ++L) {
      F.FYM[at(M)][at(L)] = F.FY[at(L)];
      F.FZM[at(M)][at(L)] = F.FZ[at(L)];
    }
    if (onMode) onMode(st, M);
  }
}

void POWERS(State& st) {
  if (!REPORT(st)) return;
  const auto& K = st.KASETS_MOD;
  REPORTPUT(st, SUBHEAD(st, "POWERS", "KDOP", K.KDOP, "KOUP", K.KOUP));
  if (K.KDOP < 1)
    REPORTPUT(st, ed::Line().A(" ").T(67).A("NO POWERS CALCULATED. KDOO=0.  RETURN.  "));
  else
    REPORTPUT(st, " NO CALCULATION OF POWERS YET IMPLEMENTED.");
}
