// FIELDS and POWERS (declared in fields.h): for every converged mode the
// tangential field at the interfaces from both boundaries, checked and
// chosen (interfaces.cpp), then sampled across the stack (sampling.cpp,
// refine.cpp) for the near and far field. modefield.h names the steps.
#include "fields/fields.h"

#include <algorithm>
#include <optional>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/index.h"
#include "deck/caserec.h"
#include "fields/fieldrec.h"
#include "fields/ftfeld.h"
#include "fields/modefield.h"
#include "fields/state.h"
#include "fields/trace.h"
#include "solver/matsys.h"
#include "solver/structrec.h"
#include "solver/subhead.h"

namespace {

// The report and the sampling of a mode whose interface fields are known.
// Without boundary flags F and then G are reported, sampled and handed to
// the near/far field in turn; G is the one kept.
void shown(modefield::Run& r, ModeFields& f) {
  using namespace modefield;
  const FieldSettings& F = r.F;
  for (;;) {
    interfaces(r, f);
    POWERS(r.out.OT, F);
    if (F.KDOF > 1 && F.KOUF > 1) {
      const bool widths = F.nearField || F.far.farField;
      if (widths && F.FWHPTOL > 0.0) {
        refinedFields(r, f);
      } else {
        sample(r, f, F.INFX, F.DXIN, false, f.samples);
        f.sampled = true;
        if (widths) {
          f.far = measure(r, f.samples, false);
          f.measured = true;
        }
      }
    }
    if (r.B.KBCO > 0 || f.KBFG != 1) break;
    exchange(r, f);
    power(r, f);
    f.KBFG = 2;
  }
  if (r.out.OT) ed::put(r.out.OT, ed::Line().A(" END FIELD SOLUTIONS FOR MODE, M=").I(f.M, 3));
}

}  // namespace

FieldsResult FIELDS(const Structure& S, const BdyconRecord& B, const ModeList& modes,
                    const FieldSettings& F, const FieldSinks& out, MatsysRecord* M,
                    const FtfeldIntegrals& kept, ModeFieldsWatch onMode) {
  using namespace modefield;  // the steps of one mode
  FieldsResult res;
  std::FILE* OT = out.OT;
  const bool shows = F.LXYOPT < 1;  // the two-dimensional option reports nothing
  std::FILE* shownOT = shows ? OT : nullptr;

  if (shownOT) ed::put(OT, subhead(F.KASE, F.KSUB, "FIELDS", "KDOF", F.KDOF, "KOUF", F.KOUF));
  if (F.KDOF < 1) {
    if (shows) trace::put(OT, ed::Line().A(" ").T(67).A("NO FIELDS CALCULATED. KDOF=0.  RETURN.  "));
    return res;
  }
  if (shownOT)
    ed::put(OT, ed::Line()
                    .A(" CALCULATE FIELD SOLUTIONS FOR EACH QZM(M), M= 1,")
                    .I(modes.NM, 6)
                    .A(". (NOT CALC FOR NON-CONVG, OR POOR QZ. SHOWN BY KM.LT.KMDO=")
                    .I(F.KMDO, 2)
                    .A(".)"));

  std::optional<MatsysRecord> own;
  M = &workspace(S, B, M, own);
  Run r{S, B, F, *M, out, res.notes, 0.0, 0.0, kept, {}};
  res.modes.resize(at(modes.NM + 1));
  for (int m = 1; m <= modes.NM; ++m) {
    ModeFields& f = res.modes[at(m)];
    f.M = m;
    f.MM = m + F.MO;
    f.QZ = modes.QZM[at(m)];
    const int KM = modes.KM[at(m)];
    if (KM == kNoMode && (F.KGSS == 4 || F.KGSS == 5)) {
      // An empty slot of the complete searches: no mode, no field.
      f.empty = true;
      if (shownOT) {
        ed::put(OT, ed::Line().slash().A(" M=").I(m, 2).A(", MM=").I(f.MM, 3).A(".  NO MODE."));
        ed::put(OT, ed::Line().A(" ").T(100).A("NO FIELDS CALC."));
      }
      continue;
    }
    SYSMAT(S, B, *M, f.QZ, S.KCC, 5);
    trace::put(OT, ed::List().A("CHECK SUBROUTINE FIELDS 1"));
    f.PHM = Complex(M->PHR.real() / k98::PI, M->PHI.imag() / k98::LN10);
    if (shows) modeHeading(r, f, KM);

    if (KM < F.KMDO) {
      if (F.LXYOPT > 0 && OT) {
        ed::Line w;
        w.A("0 **** WARNING ... FOR X-MODE ").I(m, 3).A(" = ");
        cF(w, f.QZ, 13, 8);
        ed::put(OT, w);
      }
      trace::put(OT, ed::Line().A(" ").T(100).A("NO FIELDS CALC."));
      continue;
    }

    if (shows) waveNumbers(r);
    solve(r, f);
    if (shows) checks(r, f);
    choose(r, f);
    f.solved = true;
    if (shows) shown(r, f);
    f.FWHPN = r.FWHPN;
    f.FWHPF = r.FWHPF;
    if (onMode) onMode(f);
  }
  return res;
}

FieldSettings fieldSettings(const State& st) {
  const KasetsRecord& K = st.KASETS_MOD;
  FieldSettings F;
  F.KDOF = K.KDOF;
  F.KOUF = K.KOUF;
  F.KMDO = K.KMDO;
  F.MO = K.MO;
  F.KGSS = K.KGSS;
  F.INFX = K.INFX;
  F.IDEN = K.IDEN;
  F.IMAX = K.IMAX;
  F.FWHPTOL = K.FWHPTOL;
  F.DXIN = st.FOURTR_MOD.DXIN;
  F.LXYOPT = st.QEFFIR_MOD.LXYOPT;
  F.nearField = st.PLOT_MOD.NFPLT > 0;
  F.LCUTOF.assign(st.CUTOFF_MOD.LCUTOF.begin(), st.CUTOFF_MOD.LCUTOF.end());
  F.XCUTOF.assign(st.CUTOFF_MOD.XCUTOF.begin(), st.CUTOFF_MOD.XCUTOF.end());
  F.KASE = K.KASE;
  F.KSUB = K.KSUB;
  F.KDOP = K.KDOP;
  F.KOUP = K.KOUP;
  F.far = ftfeldSettings(st);
  return F;
}

namespace {

// One mode's field where the deck's run reads it: the current solution,
// FYM and FZM, the last sampling and its near and far field, the widths.
void store(State& st, const ModeFields& f, int L1, int L2) {
  FieldRecord& F = st.FIELD_MOD;
  F.M = f.M;
  F.MM = f.MM;
  F.QZ = f.QZ;
  F.KBFG = f.KBFG;
  for (int L = L1; L <= L2; ++L) {
    const auto l = at(L);
    F.FY[l] = f.FY[l];
    F.FZ[l] = f.FZ[l];
    F.GY[l] = f.GY[l];
    F.GZ[l] = f.GZ[l];
    F.PX[l] = f.PX[l];
    F.FYM[at(f.M)][l] = f.FY[l];
    F.FZM[at(f.M)][l] = f.FZ[l];
  }
  if (f.sampled) {
    const auto n = at(f.samples.ICNT + 1);
    std::copy_n(f.samples.XXFT.begin(), n, F.XXFT.begin());
    std::copy_n(f.samples.FYXFT.begin(), n, F.FYXFT.begin());
    F.ICNT = f.samples.ICNT;
    F.DX = f.samples.DX;
  }
  if (f.measured) storeFtfeld(st, f.far);
  F.FWHPN = f.FWHPN;
  F.FWHPF = f.FWHPF;
}

}  // namespace

void FIELDS(State& st, ModeWatch onMode) {
  FieldRecord& F = st.FIELD_MOD;
  auto& modset = st.MODSET_MOD;
  // Widths and confinement factors of the point start from 0: a point
  // without fields, or a mode without one, shows none.
  F.FWHPN = 0.0;
  F.FWHPF = 0.0;
  for (auto& ra : F.RA) ra.fill(0.0);

  const FieldSettings settings = fieldSettings(st);
  ModeList modes;
  modes.NM = std::clamp(modset.NM, 0, static_cast<int>(modset.QZM.size()) - 1);
  modes.QZM.assign(modset.QZM.begin(), modset.QZM.end());
  modes.KM.assign(modset.KM.begin(), modset.KM.end());
  const FieldSinks out{reportFile(st), st.FILEFLAG_MOD.NFOUT > 0 ? st.UNITS_MOD.NF : nullptr,
                       st.FILEFLAG_MOD.FFOUT > 0 ? st.UNITS_MOD.FF : nullptr};
  const int L1 = st.BDYCON_MOD.L1, L2 = st.BDYCON_MOD.L2;
  auto watch = [&](const ModeFields& f) {
    modset.PHM[at(f.M)] = f.PHM;
    store(st, f, L1, L2);
    if (onMode) onMode(st, f.M);
  };
  FieldsResult res = FIELDS(st.STRUCT_MOD, st.BDYCON_MOD, modes, settings, out, &st.MATSYS_MOD,
                            st.FTFELD_MOD.ints, watch);
  for (int M = 1; M <= static_cast<int>(res.modes.size()) - 1; ++M) {
    const ModeFields& f = res.modes[at(M)];
    if (!f.empty && !f.solved) modset.PHM[at(M)] = f.PHM;
    F.M = M;
    F.MM = f.MM;
    F.QZ = f.QZ;
  }
  st.notes.take(std::move(res.notes));
}

void POWERS(std::FILE* OT, const FieldSettings& F) {
  if (!OT) return;
  ed::put(OT, subhead(F.KASE, F.KSUB, "POWERS", "KDOP", F.KDOP, "KOUP", F.KOUP));
  if (F.KDOP < 1)
    ed::put(OT, ed::Line().A(" ").T(67).A("NO POWERS CALCULATED. KDOO=0.  RETURN.  "));
  else
    ed::put(OT, " NO CALCULATION OF POWERS YET IMPLEMENTED.");
}
