// The eigen-condition EIGEQF (see eigeqf.h) and its trace in the main report.
#include "solver/eigeqf.h"

#include <algorithm>
#include <cmath>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/units.h"
#include "solver/matsys.h"
#include "solver/solverrec.h"
#include "solver/structrec.h"

namespace {


// Two lines: the trial point, the result, the weight, the phase integral
// and the mode index; then the four residuals.
void trace(const EigeqfRecord& E, const MatsysRecord& M, std::FILE* f, int nr, Complex fv) {
  ed::put(f, "");
  ed::Line l1;
  l1.A(" NR=").I(nr, 2).A("  QZ=(").F(E.QZ.real(), 10, 5).A(",").F(E.QZ.imag(), 10, 5)
      .A(") EIGEQF=(").E(fv.real(), 12, 5).A(",").E(fv.imag(), 12, 5).A(") WF=")
      .F(E.WF, 10, 5).A(".  PHR=").F(E.PHMM, 10, 5).A("PI  MM=")
      .I(static_cast<long long>(E.MM), 2);
  ed::put(f, l1);
  ed::Line l2;
  l2.X(8).A("SM= ");
  for (Complex s : {M.SM1, M.SM2, M.SM3, M.SM4})
    l2.A(" (").E(s.real(), 11, 4).A(",").E(s.imag(), 11, 4).A(")");
  ed::put(f, l2);
}

}  // namespace

// F = SM(K1, K2) with SM(1,1) = SM1, SM(2,1) = SM2, SM(1,2) = SM3,
// SM(2,2) = SM4. KEIF >= 2 scales F by WF = sqrt(4/E), E the sum of the
// squared moduli of the four residuals, so that the scaled residuals have a
// mean square modulus of 1, whatever size the stack's exponentials give
// the residuals at the trial point. KEIF >= 3 then
// multiplies by 1 + WFMP*AA**2, where AA is how far the phase integral
// PHMM lies outside [MM, MM+1]: points whose phase integral belongs to
// another mode number are pushed away.
Complex EIGEQF(const Structure& S, const BdyconRecord& B, const KasetsRecord& K, MatsysRecord& M,
               EigeqfRecord& E, Complex QZ, int NR, std::FILE* OT) {
  E.QZ = QZ;
  E.KC = S.KCC;
  E.MM = double(NR + K.MO);
  SYSMAT(S, B, M, E.QZ, E.KC, 4);
  E.PHMM = M.PHR.real() / k98::PI;
  E.K1 = std::clamp(B.KBD1, 1, 2);
  E.K2 = std::clamp(B.KBD2, 1, 2);
  Complex f = E.K2 == 1 ? (E.K1 == 1 ? M.SM1 : M.SM2) : (E.K1 == 1 ? M.SM3 : M.SM4);
  E.WF = 1.0;
  if (K.KEIF > 1) {
    double e = ABSQ(M.SM1) + ABSQ(M.SM2) + ABSQ(M.SM3) + ABSQ(M.SM4);
    // All four residuals zero (or so small that 4/E overflows): there is
    // nothing to scale, and F is returned as it is with WF = 1.
    if (std::isfinite(4.0 / e)) {
      E.WF = std::sqrt(4.0 / e);
      f *= E.WF;
      if (K.KEIF > 2) {
        E.FLMM = double(float(E.MM));
        E.AA = std::max({E.PHMM - E.FLMM - 1.0, 0.0, E.FLMM - E.PHMM});
        E.WF = K.WFMP * E.AA * E.AA + 1.0;
        f *= E.WF;
      }
    }
  }
  if (OT && K.KOUE >= 4) trace(E, M, OT, NR, f);
  return f;
}

Complex EIGEQF(SolverRecord& st, Complex QZ, int NR) {
  const bool yPass = st.QEFFIR_MOD.LXYOPT > 0;
  const Complex f = EIGEQF(st.STRUCT_MOD, st.BDYCON_MOD, st.KASETS_MOD, st.MATSYS_MOD,
                           st.EIGEQF_MOD, QZ, NR,
                           yPass || st.KASETS_MOD.KOUE < 4 ? nullptr : reportFile(st));
  if (yPass) st.notes.put("LEAVING EIGEQF");
  return f;
}
