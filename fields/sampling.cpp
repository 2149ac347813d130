// The field of one mode sampled across the stack (declared in
// modefield.h): every layer stepped through at its own step, or at the
// deck's DXIN, each point written to the report and at most MAXPTS of them
// kept for the near and far field; and FTFELD run on a sampling.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/fmt.h"
#include "common/index.h"
#include "fields/fieldrec.h"
#include "fields/modefield.h"
#include "fields/trace.h"
#include "solver/matsys.h"

namespace modefield {

namespace {

constexpr double kDelx = 0.000101;  // least automatic sampling step, um
constexpr double kDelw = 0.0001;    // keeps a decay length finite where the wave number is 0
constexpr int kHalf = MAXPTS / 2;   // odd-numbered samples kept when the samples are thinned

// Longitudinal field FX = YZ*FY and the longitudinal power FY*conj(FX).
void longitudinal(const Run& r, std::FILE* OT, int L, Complex fyx) {
  const Complex fxx = r.T.YZ[at(L)] * fyx;
  ed::Line l;
  l.X(1).A("FX=");
  cF(l, fxx, 13, 6).A(" PZ=");
  cE(l, fyx * std::conj(fxx), 13, 6).A(".");
  ed::put(OT, l);
}

// The window LCUTOF(M)..XCUTOF(M) of mode M; a mode beyond the tables has
// none.
struct Window {
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  Window(const FieldSettings& F, int M) {
    if (at(M) < F.LCUTOF.size()) lo = F.LCUTOF[at(M)];
    if (at(M) < F.XCUTOF.size()) hi = F.XCUTOF[at(M)];
  }
};

// Appends a sample; outside the window the field is stored as 0.
void store(Samples& F, const Window& w, double XX, Complex FYX) {
  ++F.ICNT;
  const bool outside = XX < w.lo || XX > w.hi;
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
double autoStep(const FieldSettings& K, double k, double TX) {
  double DX = 1.0 / (K.IDEN * (k + kDelw));
  if (DX <= kDelx) DX = kDelx;
  const double perLayer = TX / K.IMAX;
  if (perLayer > DX) DX = perLayer;
  if (!(DX > 0.0) || !std::isfinite(DX)) return DX;
  return snap(DX);
}

// How a layer takes part in the sampling.
enum class Span { Sample, Skip, End };

// The part X1..X2 of layer L that is sampled, and the field (FYX, FZX) at
// X1: a finite layer from the interface above it; the open upper layer
// from INFX decay lengths 1/k above the stack (the interface field carried
// up that far) down to the stack; the open lower layer from the stack to
// INFX decay lengths below it. A closed upper side is skipped, a closed
// lower side ends the sampling.
Span layerSpan(const Run& r, const ModeFields& F, int INFX, int L, double k, double& X1,
               double& X2, Complex& FYX, Complex& FZX) {
  const auto& B = r.B;
  const auto& XL = r.S.XL;
  const double KO = r.S.KS;
  const int L1 = B.L1, L2 = B.L2, L3 = L2 + 1;
  if (L > L1) {
    X1 = XL[at(L - 1)];
    FYX = F.FY[at(L - 1)];
    FZX = F.FZ[at(L - 1)];
  } else if (B.KBC1 < 2) {
    const double TX = INFX / (k + kDelw);
    X1 = XL[at(L1)] - TX;
    Complex C, Bl, Au;
    LAYMAT(KO * TX, r.T.WX[at(L)], r.S.KCC, r.S.YN[at(L)], C, Bl, Au);
    FYX = C * F.FY[at(L1)] - Au * F.FZ[at(L1)];
    FZX = -Bl * F.FY[at(L1)] + C * F.FZ[at(L1)];
  } else {
    return Span::Skip;
  }
  if (L == L3) {
    if (B.KBC2 > 1) return Span::End;
    X2 = XL[at(L2)] + INFX / (k + kDelw);
  } else {
    X2 = XL[at(L)];
  }
  return Span::Sample;
}

// A full sample table keeps its odd-numbered samples (positions and field
// together), takes the point XX just reached, and goes on at twice the
// step.
void thinSamples(Samples& F, const Window& w, double XX, Complex FYX) {
  for (int j = 2; j <= kHalf; ++j) {
    F.XXFT[at(j)] = F.XXFT[at(2 * j - 1)];
    F.FYXFT[at(j)] = F.FYXFT[at(2 * j - 1)];
  }
  F.ICNT = kHalf;
  store(F, w, XX, FYX);
  F.DX *= 2.0;
}

// The report's note when samples of mode M lie outside its window
// LCUTOF(M)..XCUTOF(M).
void cutoffNote(std::FILE* OT, const Samples& F, const Window& w, int M) {
  if (!OT) return;
  const double LC = w.lo, XC = w.hi;
  if (F.ICNT > 0 && (F.XXFT[1] < LC || F.XXFT[at(F.ICNT)] > XC))
    ed::put(OT, ed::Line()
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

}  // namespace

void warn(Run& r, const ed::Line& l) {
  r.notes.show(l);
  trace::put(r.out.OT, l);
}

Sampled sample(Run& r, const ModeFields& f, int INFX, double DXIN, bool quiet, Samples& F) {
  const auto& T = r.T;
  const auto& B = r.B;
  const auto& K = r.F;
  const double KO = r.S.KS;
  const Complex KCC = r.S.KCC;
  const int M = f.M, L1 = B.L1, L2 = B.L2, L3 = L2 + 1;
  const bool longit = K.KOUF > 2;
  std::FILE* OT = quiet ? nullptr : r.out.OT;
  const bool report = OT != nullptr;  // rows for every point
  const Window window(K, M);
  Sampled run{HUGE_VAL, false};
  // A warning for the console and the report; a quiet sampling keeps none.
  auto warning = [&](const ed::Line& l) {
    if (!quiet) warn(r, l);
  };

  if (report) ed::put(OT, ed::Line().slash().A(" FIELD SOLUTIONS AS A FUNCTION OF X."));
  F.XXFT.resize(at(MAXPTS + 1));
  F.FYXFT.resize(at(MAXPTS + 1));
  F.ICNT = 0;
  F.DX = DXIN;

  bool ended = false;
  for (int L = L1; L <= L3 && !ended; ++L) {
    const Complex WX = T.WX[at(L)], YN = r.S.YN[at(L)];
    const double k = KO * std::abs(KCC * WX);
    Complex C, Bl, Au;  // LAYMAT: diagonal, lower-left, upper-right
    double X1 = 0.0, X2 = 0.0;
    Complex FYX, FZX;
    const Span span = layerSpan(r, f, INFX, L, k, X1, X2, FYX, FZX);
    if (span == Span::Skip) continue;
    if (span == Span::End) break;

    // A step that is not a positive finite number, or a layer without a
    // finite extent, would never end the loop below or would overflow its
    // count: the layer is left out with a note.
    const double DX = DXIN != 0.0 ? F.DX : autoStep(K, k, X2 - X1);
    if (!(DX > 0.0) || !std::isfinite(DX) || !std::isfinite((X2 - X1) / DX)) {
      if (OT)
        ed::put(OT, ed::Line()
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
        row(OT, L, X1, FYX, FZX, FYX * std::conj(FZX));
        ed::put(OT, ed::Line().A(" ").X(17).A("***"));
        if (longit) longitudinal(r, OT, L, FYX);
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
          row(OT, L, X2, f.FY[at(L)], f.FZ[at(L)], f.PX[at(L)]);
          ed::put(OT, ed::Line().A(" ").X(17).A("BDY"));
        }
        break;
      }
      const Complex fy = TM1 * FYX + TM3 * FZX, fz = TM2 * FYX + TM1 * FZX;
      FYX = fy;
      FZX = fz;
      if (report) {
        row(OT, L, XX, FYX, FZX, FYX * std::conj(FZX));
        if (longit) longitudinal(r, OT, L, FYX);
      }
      if (F.ICNT < MAXPTS) {
        store(F, window, XX, FYX);
        continue;
      }
      run.full = true;
      warning(ed::Line()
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
      warning(ed::Line()
               .slash()
               .slash()
               .A(" EVEN-NUMBERED POINTS ARE BEING DISCARDED IN ORDER TO MAKE ROOM FOR ")
               .A("SUBSEQUENT POINTS.  DX IS ALSO BEING DOUBLED"));
      thinSamples(F, window, XX, FYX);
      LAYMAT(KO * F.DX, WX, KCC, YN, TM1, TM2, TM3);
      XB = XX;
      J = 0;
      IX = I + static_cast<long long>(std::clamp(std::round((X2 - XB) / F.DX + 1.5), 0.0, 9.0e18));
    }
  }

  if (report) ed::put(OT, ed::Line().slash().X(1).I(F.ICNT, 4).A("  FIELD POINTS COMPUTED."));
  cutoffNote(OT, F, window, M);
  return run;
}

FtfeldResult measure(Run& r, const Samples& s, bool quiet) {
  FtfeldSettings settings = r.F.far;
  if (quiet) settings.PRINTF = false;
  FtfeldResult far =
      FTFELD(settings, s, r.S.KS, r.T.WZ, quiet ? nullptr : r.out.OT, r.ints, &r.work);
  r.ints = far.ints;
  r.FWHPN = far.FWHPN;
  if (far.NTOTAL > 0) r.FWHPF = far.FWHPF;
  if (!quiet) {
    ftfeldBlocks(far, settings.CRICKET, r.out.NF, r.out.FF);
    for (const auto& l : far.notes.lines) r.notes.put(l);
  }
  return far;
}

}  // namespace modefield
