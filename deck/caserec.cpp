// Defaults of the case record (INITIALV) and the resets that every deck
// read starts with (RDRESET).
#include "deck/caserec.h"

void INITIALV() {
  // The defaults live in the member initialisers; a fresh record of each
  // group is the whole set of them.
  LAYCOM_MOD = LaycomRecord{};
  QEFFIR_MOD = QeffirRecord{};
  GRIN_MOD = GrinRecord{};
  INTZ_MOD = IntzRecord{};
  INPUT_MOD = InputRecord{};
  KASETS_MOD = KasetsRecord{};
  BDYCON_MOD = BdyconRecord{};
  MODSET_MOD = ModsetRecord{};
  CUTOFF_MOD = CutoffRecord{};
  FOURTR_MOD = FourtrRecord{};
  CFINT_MOD = CfintRecord{};
  PLOT_MOD = PlotRecord{};
  GAMSEL_MOD = GamselRecord{};
  FILEFLAG_MOD = FileflagRecord{};
  OUTFLAG_MOD = OutflagRecord{};
  FILESM_MOD = FilesmRecord{};  // every file name blank
  LOOP_MOD = LoopRecord{};
  LOOPZ_MOD = LoopzRecord{};
  NLOOP_MOD = NloopRecord{};
  LASTM_MOD = LastmRecord{};  // XLASTLOOP 0
  ERR_MOD = ErrRecord{};
  EDFL_MOD = EdflRecord{};
  INFO_MOD = InfoRecord{};  // PROGRAM, VERSION, REVDATE
  QWIDTHM_MOD = QwidthmRecord{};
}

void RDRESET() {
  GRIN_MOD.NUMQW = 1;
  GRIN_MOD.LSTART = 1;
  GRIN_MOD.NEFFFL = 1;
  KASETS_MOD.INITGS = 0;
  GAMSEL_MOD.AUTOQW = 0;
  LOOP_MOD.LAYCNT = 0;

  // A deck sees a results-table column only if it asks for it.
  OutflagRecord& o = OUTFLAG_MOD;
  o.QZRO = o.QZIO = o.QZMRO = o.QZMIO = 0;
  o.PHMO = o.WZRO = o.WZIO = o.ITO = o.KMO = o.RAO = 0;
  o.FWHPNO = o.FWHPFO = 0;

  QEFFIR_MOD.NREAL.fill(0.0);
  QEFFIR_MOD.NLOSS.fill(0.0);
  LAYCOM_MOD.TL.fill(0.0);
  LOOP_MOD.LAYOUT.fill(0);

  LOOP_MOD.LCNT = {};
  LOOP_MOD.ILX = {};
  LOOP_MOD.LAYCH = {};
  LOOP_MOD.XINC = {};
  LOOP_MOD.FINV = {};
  LOOPZ_MOD.LZCNT = {};
  LOOPZ_MOD.ILZ = {};
  LOOPZ_MOD.ZINC = {};
  LOOPZ_MOD.ZFINV = {};
}
