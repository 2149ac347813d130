// Defaults of the case record (INITIALV) and the resets that every deck
// read starts with (deckReset).
#include "deck/caserec.h"

void INITIALV(CaseRecord& st) {
  // The defaults live in the member initialisers; a fresh record of each
  // group is the whole set of them.
  st.LAYCOM_MOD = LaycomRecord{};
  st.QEFFIR_MOD = QeffirRecord{};
  st.GRIN_MOD = GrinRecord{};
  st.INTZ_MOD = IntzRecord{};
  st.INPUT_MOD = InputRecord{};
  st.KASETS_MOD = KasetsRecord{};
  st.BDYCON_MOD = BdyconRecord{};
  st.MODSET_MOD = ModsetRecord{};
  st.CUTOFF_MOD = CutoffRecord{};
  st.FOURTR_MOD = FourtrRecord{};
  st.CFINT_MOD = CfintRecord{};
  st.PLOT_MOD = PlotRecord{};
  st.GAMSEL_MOD = GamselRecord{};
  st.FILEFLAG_MOD = FileflagRecord{};
  st.OUTFLAG_MOD = OutflagRecord{};
  st.FILESM_MOD = FilesmRecord{};  // every file name blank
  st.LOOP_MOD = LoopRecord{};
  st.LOOPZ_MOD = LoopzRecord{};
  st.NLOOP_MOD = NloopRecord{};
  st.LASTM_MOD = LastmRecord{};  // XLASTLOOP 0
  st.ERR_MOD = ErrRecord{};
  st.EDFL_MOD = EdflRecord{};
  st.INFO_MOD = InfoRecord{};  // PROGRAM, VERSION, REVDATE
  st.QWIDTHM_MOD = QwidthmRecord{};
  st.layerMaterials = LayerMaterials{};
  st.layerPlaces = LayerPlaces{};
}

void deckReset(CaseRecord& st) {
  st.GRIN_MOD.NUMQW = 1;
  st.GRIN_MOD.LSTART = 1;
  st.GRIN_MOD.NEFFFL = 1;
  st.KASETS_MOD.INITGS = 0;
  st.KASETS_MOD.infxGiven = 0;
  st.KASETS_MOD.dxinGiven = 0;
  st.GAMSEL_MOD.AUTOQW = 0;
  st.LOOP_MOD.LAYCNT = 0;
  st.ERR_MOD.warnings.clear();

  // A deck sees a results-table column only if it asks for it.
  OutflagRecord& o = st.OUTFLAG_MOD;
  o.QZRO = o.QZIO = o.QZMRO = o.QZMIO = 0;
  o.PHMO = o.WZRO = o.WZIO = o.ITO = o.KMO = o.RAO = 0;
  o.FWHPNO = o.FWHPFO = 0;

  st.QEFFIR_MOD.NREAL.fill(0.0);
  st.QEFFIR_MOD.NLOSS.fill(0.0);
  st.LAYCOM_MOD.TL.fill(0.0);
  st.LOOP_MOD.LAYOUT.fill(0);
  st.layerMaterials = LayerMaterials{};
  st.layerPlaces = LayerPlaces{};

  st.LOOP_MOD.LCNT = {};
  st.LOOP_MOD.ILX = {};
  st.LOOP_MOD.LAYCH = {};
  st.LOOP_MOD.XINC = {};
  st.LOOP_MOD.FINV = {};
  st.LOOP_MOD.xAt = {};
  st.LOOPZ_MOD.LZCNT = {};
  st.LOOPZ_MOD.ILZ = {};
  st.LOOPZ_MOD.ZINC = {};
  st.LOOPZ_MOD.ZFINV = {};
  st.LOOPZ_MOD.zAt = {};
}

void CaseRecord::reset() { INITIALV(*this); }

std::FILE* reportFile(const CaseRecord& st) {
  return st.FILEFLAG_MOD.MODOUT > 0 ? st.UNITS_MOD.OT : nullptr;
}

void reportPut(const CaseRecord& st, const ed::Line& line) {
  if (std::FILE* ot = reportFile(st)) ed::put(ot, line);
}
void reportPut(const CaseRecord& st, const ed::List& line) {
  if (std::FILE* ot = reportFile(st)) ed::put(ot, line);
}
void reportPut(const CaseRecord& st, std::string_view text) {
  if (std::FILE* ot = reportFile(st)) ed::put(ot, text);
}
