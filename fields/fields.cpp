// FIELDS and POWERS (declared in fields.h): for every converged mode the
// tangential field at the interfaces from both boundaries, checked and
// chosen (interfaces.cpp), then sampled across the stack (sampling.cpp,
// refine.cpp) for the near and far field. modefield.h names the steps.
#include "fields/fields.h"

#include "common/consts.h"
#include "common/fmt.h"
#include "common/index.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/ftfeld.h"
#include "fields/modefield.h"
#include "fields/state.h"
#include "solver/matsys.h"
#include "solver/structrec.h"
#include "solver/subhead.h"

void FIELDS(State& st, ModeWatch onMode) {
  using namespace modefield;  // the steps of one mode
  auto& F = st.FIELD_MOD;
  auto& modset = st.MODSET_MOD;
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

  if (shown && reportFile(st))
    reportPut(st, subhead(st, "FIELDS", "KDOF", K.KDOF, "KOUF", K.KOUF));
  if (K.KDOF < 1) {
    if (shown) reportPut(st, ed::Line().A(" ").T(67).A("NO FIELDS CALCULATED. KDOF=0.  RETURN.  "));
    return;
  }
  if (shown && reportFile(st))
    reportPut(st, ed::Line()
            .A(" CALCULATE FIELD SOLUTIONS FOR EACH QZM(M), M= 1,")
            .I(modset.NM, 6)
            .A(". (NOT CALC FOR NON-CONVG, OR POOR QZ. SHOWN BY KM.LT.KMDO=")
            .I(K.KMDO, 2)
            .A(".)"));

  const int L1 = B.L1, L2 = B.L2;
  for (int M = 1; M <= modset.NM; ++M) {
    F.M = M;
    F.MM = M + K.MO;
    F.QZ = modset.QZM[at(M)];
    if (modset.KM[at(M)] == kNoMode && (K.KGSS == 4 || K.KGSS == 5)) {
      // An empty slot of the complete searches: no mode, no field.
      if (shown) {
        reportPut(st, ed::Line().slash().A(" M=").I(M, 2).A(", MM=").I(F.MM, 3).A(".  NO MODE."));
        reportPut(st, ed::Line().A(" ").T(100).A("NO FIELDS CALC."));
      }
      continue;
    }
    SYSMAT(st, F.QZ, st.STRUCT_MOD.KCC, 5);
    if (reportFile(st)) reportPut(st, ed::List().A("CHECK SUBROUTINE FIELDS 1"));
    modset.PHM[at(M)] = Complex(T.PHR.real() / k98::PI, T.PHI.imag() / k98::LN10);
    if (shown) modeHeading(st, M);

    if (modset.KM[at(M)] < K.KMDO) {
      if (LXYOPT > 0) {
        ed::Line w;
        w.A("0 **** WARNING ... FOR X-MODE ").I(M, 3).A(" = ");
        cF(w, F.QZ, 13, 8);
        reportPut(st, w);
      }
      reportPut(st, ed::Line().A(" ").T(100).A("NO FIELDS CALC."));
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
      reportPut(st, ed::Line().A(" END FIELD SOLUTIONS FOR MODE, M=").I(M, 3));
    }

    for (int L = L1; L <= L2; ++L) {
      F.FYM[at(M)][at(L)] = F.FY[at(L)];
      F.FZM[at(M)][at(L)] = F.FZ[at(L)];
    }
    if (onMode) onMode(st, M);
  }
}

void POWERS(State& st) {
  if (!reportFile(st)) return;
  const auto& K = st.KASETS_MOD;
  reportPut(st, subhead(st, "POWERS", "KDOP", K.KDOP, "KOUP", K.KOUP));
  if (K.KDOP < 1)
    reportPut(st, ed::Line().A(" ").T(67).A("NO POWERS CALCULATED. KDOO=0.  RETURN.  "));
  else
    reportPut(st, " NO CALCULATION OF POWERS YET IMPLEMENTED.");
}
