// The interface solutions of one mode (declared in modefield.h).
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
#include <cmath>
#include <cstddef>
#include <utility>

#include "common/fmt.h"
#include "common/index.h"
#include "fields/modefield.h"

namespace modefield {

namespace {

// Wave number, admittance and phase thickness of layer L; an open bounding
// layer has no thickness.
void layerLine(const Run& r, int L, bool semiInfinite) {
  const auto& T = r.T;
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
  ed::put(r.out.OT, l);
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

// The two compared values and their difference.
void compared(std::FILE* OT, Complex a, Complex b, Complex diff) {
  ed::Line l;
  l.A(" ").X(40);
  cE(l, a, 11, 4).A("=");
  cE(l, b, 11, 4).A(".  ").slash().A(" DIFF=");
  cE(l, diff, 11, 4).A("=0.");
  ed::put(OT, l);
}

}  // namespace

void modeHeading(const Run& r, const ModeFields& f, int KM) {
  std::FILE* OT = r.out.OT;
  if (!OT) return;
  const int M = f.M;
  ed::Line sep;
  sep.slash().A(" ");
  for (int i = 0; i < 11; ++i) sep.A(" ---").I(M, 2).A(" ---");
  sep.A(" ---").I(M, 2).A(" -");
  ed::put(OT, sep);
  ed::Line l;
  l.A(" M=").I(M, 2).A(", MM=").I(f.MM, 3).A(".  QZ=");
  cF(l, f.QZ, 13, 8).X(2).A("ATQZ= ").E(r.T.AQZ, 11, 4).A("PI/2").X(3).A("PHM=");
  cF(l, f.PHM, 8, 3).X(2).A("KM=").I(KM, 2);
  ed::put(OT, l);
}

void waveNumbers(const Run& r) {
  if (!r.out.OT) return;
  const auto& T = r.T;
  const auto& B = r.B;
  const int KOUF = r.F.KOUF, L1 = B.L1, L2 = B.L2;
  if (KOUF > 2) {
    ed::Line l;
    l.X(8).A("   WZ=");
    cF(l, T.WZ, 13, 8).X(2).A("ATWZ= ").E(T.AQZ / 2.0, 11, 4).A("PI/2").X(3).A("PHR=");
    cF(l, T.PHR, 8, 3).A("  PHI=");
    cF(l, T.PHI, 8, 3).A(".");
    ed::put(r.out.OT, l);
  }
  if (KOUF > 3) {
    if (B.KBC1 < 2) layerLine(r, L1, true);
    for (int L = L1 + 1; L <= L2; ++L) layerLine(r, L, false);
    if (B.KBC2 < 2) layerLine(r, L2 + 1, true);
  }
}

void solve(const Run& r, ModeFields& F) {
  const auto& T = r.T;
  const int L1 = r.B.L1, L2 = r.B.L2;
  for (auto* v : {&F.FY, &F.FZ, &F.GY, &F.GZ, &F.PX}) v->assign(at(L2 + 1), Complex{});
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

void checks(const Run& r, const ModeFields& F) {
  std::FILE* OT = r.out.OT;
  if (!OT) return;
  const int KOUF = r.F.KOUF, L1 = r.B.L1, L2 = r.B.L2;
  const Complex FG1 = F.FY[at(L1)] * F.GZ[at(L1)], FG2 = F.FY[at(L2)] * F.GZ[at(L2)];
  const Complex GF1 = F.GY[at(L1)] * F.FZ[at(L1)], GF2 = F.GY[at(L2)] * F.FZ[at(L2)];
  if (KOUF > 1)
    ed::put(OT, ed::Line()
            .slash()
            .A(" TWO SOLN. FOR TANGENTIAL BDY. FIELDS, INDEPENDENTLY CALC.,  F(L) FROM BDY. ")
            .A("COND. AT L1=")
            .I(L1, 2)
            .slash()
            .A(",  AND G(L) FROM BDY. COND. AT L2=")
            .I(L2, 2)
            .A("."));
  if (KOUF > 2) {
    ed::put(OT,
              " NUMERICAL CHECKS, RECIPROCITY AND EIGEN CONDITIONS. USING POYNTING CROSS PRODUCTS "
              "F*G. (F*G-DIFF IS WRONSKIAN DET.)");
    ed::put(OT, ed::Line().A(" EIG CHECK AT L2=").I(L2, 3).A(", FY*GZ = GY*FZ , "));
    compared(OT, FG2, GF2, FG2 - GF2);
    ed::put(OT, ed::Line().A(" EIG CHECK AT L1=").I(L1, 3).A(", FY*GZ = GY*FZ , "));
    compared(OT, FG1, GF1, FG1 - GF1);
    const Complex AC = FG2 - FG1, BC = GF2 - GF1;
    ed::put(OT, " RECIPROCITY CHECK.  FG2-FG1=GF2-GF1, ");
    compared(OT, AC, BC, AC - BC);
  }
  if (KOUF > 3) {
    ed::put(OT,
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
      ed::put(OT, l);
    }
  }
}

void power(const Run& r, ModeFields& F) {
  const int L1 = r.B.L1, L2 = r.B.L2;
  for (int L = L1; L <= L2; ++L) F.PX[at(L)] = F.FY[at(L)] * std::conj(F.FZ[at(L)]);
}

void exchange(const Run& r, ModeFields& F) {
  const int L1 = r.B.L1, L2 = r.B.L2;
  for (int L = L1; L <= L2; ++L) {
    std::swap(F.FY[at(L)], F.GY[at(L)]);
    std::swap(F.FZ[at(L)], F.GZ[at(L)]);
  }
}

// The solution kept by the boundary flags: with both flags the average of
// F and of G scaled onto F at L1, with the lower flag only G, otherwise F.
void choose(const Run& r, ModeFields& F) {
  const int KBCO = r.B.KBCO, L1 = r.B.L1, L2 = r.B.L2;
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
    exchange(r, F);
    F.KBFG = 2;
  }
  power(r, F);
}

void row(std::FILE* OT, int L, double X, Complex fy, Complex fz, Complex px) {
  ed::Line l;
  l.X(1).I(L, 3).A(" X=").F(X, 11, 5).X(6).A("FY=");
  cF(l, fy, 13, 6).slash().A(" FZ=");
  cF(l, fz, 13, 6).X(3).A("PX=");
  cE(l, px, 13, 6);
  ed::put(OT, l);
}

void interfaces(const Run& r, const ModeFields& F) {
  std::FILE* OT = r.out.OT;
  if (!OT) return;
  const auto& T = r.T;
  const int L1 = r.B.L1, L2 = r.B.L2;
  ed::put(OT, ed::Line().slash().A(" SOLUTION FOR TANGENTIAL FIELDS AT THE BOUNDARIES."));
  if (F.KBFG == 1) {
    ed::put(OT, " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L1. (F)");
  } else if (F.KBFG == 2) {
    ed::put(OT, " FIELD SOLUTION BASED ON BOUNDARY CONDITION AT L2. (G)");
  } else {
    ed::put(OT, " EIGEN-FUNCTION FIELD SOLUTION  (AVG. OF SOLUTIONS BASED ON THE TWO BDY. COND. "
        "SEPARATELY.");
    const Complex CC = F.FY[at(L1)] * T.FZ1 - F.FZ[at(L1)] * T.FY1;
    const Complex DC = F.FY[at(L2)] * T.FZ2 - F.FZ[at(L2)] * T.FY2;
    ed::Line l;
    l.A(" BDY. COND. CHECKS.  AT L1, YX*FY-FZ= ");
    cE(l, CC, 10, 3).A(".  AT L2, YX*FY-FZ= ");
    cE(l, DC, 10, 3).A(".");
    ed::put(OT, l);
  }
  if (r.F.KOUF > 1) {
    ed::put(OT, " TANGENTIAL BOUNDARY FIELDS AND TRANSVERSE AVG. POYNTING POWER. ");
    for (int L = L1; L <= L2; ++L)
      row(OT, L, r.S.XL[at(L)], F.FY[at(L)], F.FZ[at(L)], F.PX[at(L)]);
    ed::Line l;
    l.A(" NET TIME-AVG POYNT. PWR. INTO STRUCTURE FROM OUTSIDE,PX(L1)-PX(L2)= ");
    cE(l, F.PX[at(L1)] - F.PX[at(L2)], 13, 6).A(".");
    ed::put(OT, l);
  }
}

}  // namespace modefield
