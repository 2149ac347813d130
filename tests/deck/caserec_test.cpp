// The case record: the defaults that INITIALV gives and the resets that
// start every deck read.
#include <gtest/gtest.h>

#include <vector>

#include "deck/caserec.h"
#include "support/state.h"

// Each test works on the record through `st`, which the fixture base supplies; both tests below
// call INITIALV themselves before checking anything.
class CaseRecordTest : public t98::WithState<CaseRecord> {};

namespace {

// Puts a non-default value into at least one field of every group, so that
// a group left out of INITIALV shows.
void scribble(CaseRecord& st) {
  st.LAYCOM_MOD.WVL = 9.0;
  // A middle entry, so that a default written only to the first and last PER entries leaves this
  // one at -3 and the PER(50) check fails.
  st.LAYCOM_MOD.PER[50] = -3.0;
  st.QEFFIR_MOD.GAMEPS = 9.0;
  // The far corner of the table, checked below as TLY(100,8), so an initialisation that stops
  // short of the last row or column shows.
  st.QEFFIR_MOD.TLY[100][8] = 9.0;
  st.GRIN_MOD.QW = 9.0;
  st.GRIN_MOD.XPERC[1] = 9.0;
  st.INTZ_MOD.INTBW = 9.0;
  st.INPUT_MOD.INJE = 9.0;
  st.INPUT_MOD.INTL[7] = 9.0;
  st.KASETS_MOD.KOUF = 9;
  st.BDYCON_MOD.ZB2 = Complex(9.0, 9.0);
  st.MODSET_MOD.QZM[1] = Complex(9.0, 9.0);
  st.MODSET_MOD.KM[10] = 9;
  st.CUTOFF_MOD.XCUTOF[10] = 9.0;
  st.FOURTR_MOD.NBARFF = 9.0;
  st.CFINT_MOD.LAYER = 9;
  st.PLOT_MOD.NFPLT = 9;
  st.GAMSEL_MOD.COMPGAM = 9;
  st.FILEFLAG_MOD.SCROUT = 9;
  // CRICKET defaults to 0, so a 1 is enough to show a missed reset here.
  st.OUTFLAG_MOD.CRICKET = 1;
  st.OUTFLAG_MOD.FWHPFO = 9;
  // Non-blank names, so the blank() checks after INITIALV show that the file names were cleared
  // and not just left over.
  st.FILESM_MOD.TFILE = "deck.l98";
  st.FILESM_MOD.LFILE = "x.ly";
  st.LOOP_MOD.FINV[100][100] = 9.0;
  st.LOOPZ_MOD.ILZ[20][20] = 9;
  st.NLOOP_MOD.LOOPN = 9;
  st.LASTM_MOD.XLASTLOOP = 9;
  // Both parts of the error state are scribbled; INITIALV must bring NERR back to 0 and ERRMES
  // back to all blanks.
  st.ERR_MOD.NERR = -3;
  st.ERR_MOD.ERRMES = "CARD INPUT ERROR:  X";
  st.EDFL_MOD.MYEDITFILE = 1;
  st.INFO_MOD.PROGRAM = "X";
  st.QWIDTHM_MOD.QWIDTH[20] = 9.0;
}

// One checked field: its name, its value and the value it must hold.
struct Default {
  // Widens both sides to double, so that integer, float, double and complex-part fields share one
  // table; for example LN holding 6 and the expected 6 both become 6.0 and compare exactly.
  template <typename A, typename E>
  Default(const char* n, A a, E e)
      : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* name;
  double actual;
  double expected;
};

// Checks that INITIALV overwrites every group, not that the record starts out at its defaults.
TEST_F(CaseRecordTest, InitialvGivesEveryDefault) {
  // Scribbling first means that a field INITIALV skips keeps a 9 or -3 and fails its check,
  // instead of passing on storage that happened to be zero.
  scribble(st);
  INITIALV(st);

  // Single-precision defaults: the float nearest the decimal, widened.
  const std::vector<Default> single = {
      {"WVL", st.LAYCOM_MOD.WVL, 0.8299999833106995},
      {"NBAR", st.GRIN_MOD.NBAR, 3.4200000762939453},
      {"QZMR", st.MODSET_MOD.QZMR, 11.699999809265137},
      {"NQW", st.GRIN_MOD.NQW, 3.640000104904175},
      {"BW", st.GRIN_MOD.BW, 0.001500000013038516},
      {"QW", st.GRIN_MOD.QW, 0.0024999999441206455},
      {"XPERC(1)", st.GRIN_MOD.XPERC[1], 0.699999988079071},
      {"YPERC(1)", st.GRIN_MOD.YPERC[1], 0.699999988079071},
      {"Re QZM(1)", st.MODSET_MOD.QZM[1].real(), 11.699999809265137},
      {"GAMEPS", st.QEFFIR_MOD.GAMEPS, 0.0010000000474974513},
      {"INTWVL", st.INTZ_MOD.INTWVL, 0.8299999833106995},
      {"INTNBAR", st.INTZ_MOD.INTNBAR, 3.4200000762939453},
      {"INTNQW", st.INTZ_MOD.INTNQW, 3.640000104904175},
      {"INTBW", st.INTZ_MOD.INTBW, 0.004999999888241291},
      {"INTQW", st.INTZ_MOD.INTQW, 0.0024999999441206455},
      {"INTXPERC(1)", st.INTZ_MOD.INTXPERC[1], 0.699999988079071},
      {"INTYPERC(1)", st.INTZ_MOD.INTYPERC[1], 0.699999988079071},
      {"INTQZMR", st.INTZ_MOD.INTQZMR, 11.699999809265137},
      {"INTQZMI", st.INTZ_MOD.INTQZMI, 0.003000000026077032},
      {"INTGRW(1)", st.INTZ_MOD.INTGRW[1], 0.10000000149011612},
  };
  // Double defaults, integers and array entries.
  const std::vector<Default> plain = {
      {"LN", st.LAYCOM_MOD.LN, 6},
      {"PER(1)", st.LAYCOM_MOD.PER[1], 1.0},
      {"PER(50)", st.LAYCOM_MOD.PER[50], 1.0},
      {"PER(100)", st.LAYCOM_MOD.PER[100], 1.0},
      {"XU", st.LAYCOM_MOD.XU, 1.0E-6},
      {"XPERC(2)", st.GRIN_MOD.XPERC[2], 0.25},
      {"YPERC(4)", st.GRIN_MOD.YPERC[4], 0.0},
      {"GRW(1)", st.GRIN_MOD.GRW[1], 0.0},
      {"NSLC2", st.GRIN_MOD.NSLC2, 10},
      {"LBQW", st.GRIN_MOD.LBQW, 1},
      {"TLY(100,8)", st.QEFFIR_MOD.TLY[100][8], 0.0},
      {"W", st.QEFFIR_MOD.W, 2.0E10},
      {"BR", st.QEFFIR_MOD.BR, -1.0E-10},
      {"ALPHAA", st.QEFFIR_MOD.ALPHAA, 0.019},
      {"KGCZY", st.QEFFIR_MOD.KGCZY, 3},
      {"LMAX", st.QEFFIR_MOD.LMAX, 100},
      {"INTNSLC(2)", st.INTZ_MOD.INTNSLC[2], 10},
      {"INTL(7)", st.INPUT_MOD.INTL[7], 0.0},
      {"INJE", st.INPUT_MOD.INJE, 0.0},
      {"MO", st.KASETS_MOD.MO, -1},
      {"KOUF", st.KASETS_MOD.KOUF, -1},
      {"KOUT", st.KASETS_MOD.KOUT, 4},
      {"EPS3", st.KASETS_MOD.EPS3, 1.0E-9},
      {"QZNI", st.KASETS_MOD.QZNI, -1.0E-4},
      {"WFMP", st.KASETS_MOD.WFMP, 100.0},
      {"L2", st.BDYCON_MOD.L2, 3},
      {"KBD1", st.BDYCON_MOD.KBD1, 2},
      {"APB2", st.BDYCON_MOD.APB2, 0.25},
      {"Re ZB2", st.BDYCON_MOD.ZB2.real(), 1.0},
      {"Im ZB2", st.BDYCON_MOD.ZB2.imag(), 0.0},
      {"Im QZM(1)", st.MODSET_MOD.QZM[1].imag(), 0.0},
      {"Re QZM(2)", st.MODSET_MOD.QZM[2].real(), 0.0},
      {"KM(1)", st.MODSET_MOD.KM[1], 5},
      {"KM(10)", st.MODSET_MOD.KM[10], 5},
      {"LCUTOF(1)", st.CUTOFF_MOD.LCUTOF[1], -1.0E10},
      {"XCUTOF(10)", st.CUTOFF_MOD.XCUTOF[10], 1.0E10},
      {"THETAX", st.FOURTR_MOD.THETAX, 90.0},
      {"NBARFF", st.FOURTR_MOD.NBARFF, 3.45},
      {"LAYER", st.CFINT_MOD.LAYER, 2},
      {"F2", st.CFINT_MOD.F2, 6.0},
      {"NFPLT", st.PLOT_MOD.NFPLT, 0},
      {"COMPGAM", st.GAMSEL_MOD.COMPGAM, 0},
      {"SCROUT", st.FILEFLAG_MOD.SCROUT, 1},
      {"SPLTFL", st.FILEFLAG_MOD.SPLTFL, 0},
      {"QZRO", st.OUTFLAG_MOD.QZRO, 1},
      {"QZIO", st.OUTFLAG_MOD.QZIO, 0},
      {"RAO", st.OUTFLAG_MOD.RAO, 1},
      {"FWHPFO", st.OUTFLAG_MOD.FWHPFO, 1},
      {"CRICKET", st.OUTFLAG_MOD.CRICKET, 0},
      {"FINV(100,100)", st.LOOP_MOD.FINV[100][100], 0.0},
      {"ILZ(20,20)", st.LOOPZ_MOD.ILZ[20][20], 0},
      {"LOOPN", st.NLOOP_MOD.LOOPN, 0},
      {"XLASTLOOP", st.LASTM_MOD.XLASTLOOP, 0},
      {"NERR", st.ERR_MOD.NERR, 0},
      {"MYEDITFILE", st.EDFL_MOD.MYEDITFILE, 0},
      {"QWIDTH(20)", st.QWIDTHM_MOD.QWIDTH[20], 0.0},
  };
  // The comparison is exact, not within a tolerance: a default set from the double 0.83 would hold
  // 0.83, not 0.8299999833106995, and fail, so the single-precision setting itself is checked.
  for (const auto& d : single) EXPECT_EQ(d.actual, d.expected) << d.name;
  for (const auto& d : plain) EXPECT_EQ(d.actual, d.expected) << d.name;

  // view() gives the whole fixed width: each of these texts is 20 characters, a leading blank, the
  // text, then blank padding to the width.
  EXPECT_EQ(st.INFO_MOD.PROGRAM.view(), " LUNTAR/98          ");
  EXPECT_EQ(st.INFO_MOD.VERSION.view(), " Version 6.0        ");
  EXPECT_EQ(st.INFO_MOD.REVDATE.view(), " 01 January 1998    ");
  EXPECT_TRUE(st.FILESM_MOD.TFILE.blank());
  EXPECT_TRUE(st.FILESM_MOD.LFILE.blank());
  EXPECT_TRUE(st.ERR_MOD.ERRMES.blank());
}

// Starts from the defaults, then moves fields in both kinds of group: counters and tables that
// deckReset must clear, and case values that it must leave alone.
TEST_F(CaseRecordTest, RdresetClearsPerReadStateOnly) {
  INITIALV(st);
  // 0.008 is not the default QW, so finding it still there after the reset shows deckReset did not
  // rerun INITIALV.
  st.GRIN_MOD.QW = 0.008;
  st.GRIN_MOD.NUMQW = 4;
  st.GRIN_MOD.LSTART = 7;
  // NEFFFL starts from 0 because the reset puts it to 1; left at 1, a missing reset could not be
  // told from a done one.
  st.GRIN_MOD.NEFFFL = 0;
  st.KASETS_MOD.INITGS = 1;
  st.GAMSEL_MOD.AUTOQW = 1;
  st.LOOP_MOD.LAYCNT = 3;
  st.LOOP_MOD.LAYOUT[100] = 5;
  // A chained assignment that sets three results-table switches to 1 at once.
  st.OUTFLAG_MOD.QZIO = st.OUTFLAG_MOD.ITO = st.OUTFLAG_MOD.KMO = 1;
  st.OUTFLAG_MOD.JEO = 1;
  st.OUTFLAG_MOD.CRICKET = 1;
  st.QEFFIR_MOD.NREAL[1] = 3.6;
  st.QEFFIR_MOD.NLOSS[100] = 0.1;
  st.LAYCOM_MOD.TL[50] = 0.2;
  // LN and PER(3) are moved away from their defaults (6 and 1.0) so that the kept table can tell a
  // preserved value from a restored one.
  st.LAYCOM_MOD.LN = 9;
  st.LAYCOM_MOD.PER[3] = 12.0;
  st.LOOP_MOD.LCNT[100] = 1;
  st.LOOP_MOD.ILX[100][100] = 2;
  st.LOOP_MOD.LAYCH[1][1] = 3;
  st.LOOP_MOD.XINC[1][1] = 0.05;
  st.LOOP_MOD.FINV[1][1] = 0.3;
  st.LOOPZ_MOD.LZCNT[20] = 1;
  st.LOOPZ_MOD.ILZ[1][1] = 1;
  st.LOOPZ_MOD.ZINC[1][1] = 0.01;
  st.LOOPZ_MOD.ZFINV[20][20] = 0.87;

  // The deck-read reset under test; nothing is set between it and the checks.
  deckReset(st);

  // Start counters become 1 (NUMQW, LSTART, NEFFFL); every other listed field becomes 0, whether
  // the test moved it or not.
  const std::vector<Default> reset = {
      {"NUMQW", st.GRIN_MOD.NUMQW, 1},
      {"LSTART", st.GRIN_MOD.LSTART, 1},
      {"NEFFFL", st.GRIN_MOD.NEFFFL, 1},
      {"INITGS", st.KASETS_MOD.INITGS, 0},
      {"AUTOQW", st.GAMSEL_MOD.AUTOQW, 0},
      {"LAYCNT", st.LOOP_MOD.LAYCNT, 0},
      {"LAYOUT(100)", st.LOOP_MOD.LAYOUT[100], 0},
      {"NREAL(1)", st.QEFFIR_MOD.NREAL[1], 0.0},
      {"NLOSS(100)", st.QEFFIR_MOD.NLOSS[100], 0.0},
      {"TL(50)", st.LAYCOM_MOD.TL[50], 0.0},
      {"LCNT(100)", st.LOOP_MOD.LCNT[100], 0},
      {"ILX(100,100)", st.LOOP_MOD.ILX[100][100], 0},
      {"LAYCH(1,1)", st.LOOP_MOD.LAYCH[1][1], 0},
      {"XINC(1,1)", st.LOOP_MOD.XINC[1][1], 0.0},
      {"FINV(1,1)", st.LOOP_MOD.FINV[1][1], 0.0},
      {"LZCNT(20)", st.LOOPZ_MOD.LZCNT[20], 0},
      {"ILZ(1,1)", st.LOOPZ_MOD.ILZ[1][1], 0},
      {"ZINC(1,1)", st.LOOPZ_MOD.ZINC[1][1], 0.0},
      {"ZFINV(20,20)", st.LOOPZ_MOD.ZFINV[20][20], 0.0},
      // Every results-table switch, including those that start on.
      {"QZRO", st.OUTFLAG_MOD.QZRO, 0},
      {"QZIO", st.OUTFLAG_MOD.QZIO, 0},
      {"QZMRO", st.OUTFLAG_MOD.QZMRO, 0},
      {"QZMIO", st.OUTFLAG_MOD.QZMIO, 0},
      {"PHMO", st.OUTFLAG_MOD.PHMO, 0},
      {"WZRO", st.OUTFLAG_MOD.WZRO, 0},
      {"WZIO", st.OUTFLAG_MOD.WZIO, 0},
      {"ITO", st.OUTFLAG_MOD.ITO, 0},
      {"KMO", st.OUTFLAG_MOD.KMO, 0},
      {"RAO", st.OUTFLAG_MOD.RAO, 0},
      {"FWHPNO", st.OUTFLAG_MOD.FWHPNO, 0},
      {"FWHPFO", st.OUTFLAG_MOD.FWHPFO, 0},
  };
  // The reset goes field by field, not group by group: JEO and CRICKET are OUTFLAG switches yet
  // keep the 1 set above, while their neighbours are cleared. WVL, MODOUT and KM(1) were never
  // touched and still hold their INITIALV values.
  const std::vector<Default> kept = {
      {"QW", st.GRIN_MOD.QW, 0.008},
      {"WVL", st.LAYCOM_MOD.WVL, 0.8299999833106995},
      {"LN", st.LAYCOM_MOD.LN, 9},
      {"PER(3)", st.LAYCOM_MOD.PER[3], 12.0},
      {"JEO", st.OUTFLAG_MOD.JEO, 1},
      {"CRICKET", st.OUTFLAG_MOD.CRICKET, 1},
      {"MODOUT", st.FILEFLAG_MOD.MODOUT, 1},
      {"KM(1)", st.MODSET_MOD.KM[1], 5},
  };
  // EXPECT_EQ, not ASSERT, so every field is checked and each failure names its field.
  for (const auto& d : reset) EXPECT_EQ(d.actual, d.expected) << d.name;
  for (const auto& d : kept) EXPECT_EQ(d.actual, d.expected) << d.name;
}

}  // namespace
