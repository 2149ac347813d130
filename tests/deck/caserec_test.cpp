// The case record: the defaults that INITIALV gives and the resets that
// start every deck read.
#include <gtest/gtest.h>

#include <vector>

#include "deck/caserec.h"

namespace {

// Puts a non-default value into at least one field of every group, so that
// a group left out of INITIALV shows.
void scribble() {
  LAYCOM_MOD.WVL = 9.0;
  LAYCOM_MOD.PER[50] = -3.0;
  QEFFIR_MOD.GAMEPS = 9.0;
  QEFFIR_MOD.TLY[100][8] = 9.0;
  GRIN_MOD.QW = 9.0;
  GRIN_MOD.XPERC[1] = 9.0;
  INTZ_MOD.INTBW = 9.0;
  INPUT_MOD.INJE = 9.0;
  INPUT_MOD.INTL[7] = 9.0;
  KASETS_MOD.KOUF = 9;
  BDYCON_MOD.ZB2 = Complex(9.0, 9.0);
  MODSET_MOD.QZM[1] = Complex(9.0, 9.0);
  MODSET_MOD.KM[10] = 9;
  CUTOFF_MOD.XCUTOF[10] = 9.0;
  FOURTR_MOD.NBARFF = 9.0;
  CFINT_MOD.LAYER = 9;
  PLOT_MOD.NFPLT = 9;
  GAMSEL_MOD.COMPGAM = 9;
  FILEFLAG_MOD.SCROUT = 9;
  OUTFLAG_MOD.CRICKET = 1;
  OUTFLAG_MOD.FWHPFO = 9;
  FILESM_MOD.TFILE = "deck.l98";
  FILESM_MOD.LFILE = "x.ly";
  LOOP_MOD.FINV[100][100] = 9.0;
  LOOPZ_MOD.ILZ[20][20] = 9;
  NLOOP_MOD.LOOPN = 9;
  LASTM_MOD.XLASTLOOP = 9;
  ERR_MOD.NERR = -3;
  ERR_MOD.ERRMES = "CARD INPUT ERROR:  X";
  EDFL_MOD.MYEDITFILE = 1;
  INFO_MOD.PROGRAM = "X";
  QWIDTHM_MOD.QWIDTH[20] = 9.0;
}

// One checked field: its name, its value and the value it must hold.
struct Default {
  template <typename A, typename E>
  Default(const char* n, A a, E e)
      : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* name;
  double actual;
  double expected;
};

TEST(CaseRecord, InitialvGivesEveryDefault) {
  scribble();
  INITIALV();

  // Single-precision defaults: the float nearest the decimal, widened.
  const std::vector<Default> single = {
      {"WVL", LAYCOM_MOD.WVL, 0.8299999833106995},
      {"NBAR", GRIN_MOD.NBAR, 3.4200000762939453},
      {"QZMR", MODSET_MOD.QZMR, 11.699999809265137},
      {"NQW", GRIN_MOD.NQW, 3.640000104904175},
      {"BW", GRIN_MOD.BW, 0.001500000013038516},
      {"QW", GRIN_MOD.QW, 0.0024999999441206455},
      {"XPERC(1)", GRIN_MOD.XPERC[1], 0.699999988079071},
      {"YPERC(1)", GRIN_MOD.YPERC[1], 0.699999988079071},
      {"Re QZM(1)", MODSET_MOD.QZM[1].real(), 11.699999809265137},
      {"GAMEPS", QEFFIR_MOD.GAMEPS, 0.0010000000474974513},
      {"INTWVL", INTZ_MOD.INTWVL, 0.8299999833106995},
      {"INTNBAR", INTZ_MOD.INTNBAR, 3.4200000762939453},
      {"INTNQW", INTZ_MOD.INTNQW, 3.640000104904175},
      {"INTBW", INTZ_MOD.INTBW, 0.004999999888241291},
      {"INTQW", INTZ_MOD.INTQW, 0.0024999999441206455},
      {"INTXPERC(1)", INTZ_MOD.INTXPERC[1], 0.699999988079071},
      {"INTYPERC(1)", INTZ_MOD.INTYPERC[1], 0.699999988079071},
      {"INTQZMR", INTZ_MOD.INTQZMR, 11.699999809265137},
      {"INTQZMI", INTZ_MOD.INTQZMI, 0.003000000026077032},
      {"INTGRW(1)", INTZ_MOD.INTGRW[1], 0.10000000149011612},
  };
  // Double defaults, integers and array entries.
  const std::vector<Default> plain = {
      {"LN", LAYCOM_MOD.LN, 6},
      {"PER(1)", LAYCOM_MOD.PER[1], 1.0},
      {"PER(50)", LAYCOM_MOD.PER[50], 1.0},
      {"PER(100)", LAYCOM_MOD.PER[100], 1.0},
      {"XU", LAYCOM_MOD.XU, 1.0E-6},
      {"XPERC(2)", GRIN_MOD.XPERC[2], 0.25},
      {"YPERC(4)", GRIN_MOD.YPERC[4], 0.0},
      {"GRW(1)", GRIN_MOD.GRW[1], 0.0},
      {"NSLC2", GRIN_MOD.NSLC2, 10},
      {"LBQW", GRIN_MOD.LBQW, 1},
      {"TLY(100,8)", QEFFIR_MOD.TLY[100][8], 0.0},
      {"W", QEFFIR_MOD.W, 2.0E10},
      {"BR", QEFFIR_MOD.BR, -1.0E-10},
      {"ALPHAA", QEFFIR_MOD.ALPHAA, 0.019},
      {"KGCZY", QEFFIR_MOD.KGCZY, 3},
      {"LMAX", QEFFIR_MOD.LMAX, 100},
      {"INTNSLC(2)", INTZ_MOD.INTNSLC[2], 10},
      {"INTL(7)", INPUT_MOD.INTL[7], 0.0},
      {"INJE", INPUT_MOD.INJE, 0.0},
      {"MO", KASETS_MOD.MO, -1},
      {"KOUF", KASETS_MOD.KOUF, -1},
      {"KOUT", KASETS_MOD.KOUT, 4},
      {"EPS3", KASETS_MOD.EPS3, 1.0E-9},
      {"QZNI", KASETS_MOD.QZNI, -1.0E-4},
      {"WFMP", KASETS_MOD.WFMP, 100.0},
      {"L2", BDYCON_MOD.L2, 3},
      {"KBD1", BDYCON_MOD.KBD1, 2},
      {"APB2", BDYCON_MOD.APB2, 0.25},
      {"Re ZB2", BDYCON_MOD.ZB2.real(), 1.0},
      {"Im ZB2", BDYCON_MOD.ZB2.imag(), 0.0},
      {"Im QZM(1)", MODSET_MOD.QZM[1].imag(), 0.0},
      {"Re QZM(2)", MODSET_MOD.QZM[2].real(), 0.0},
      {"KM(1)", MODSET_MOD.KM[1], 5},
      {"KM(10)", MODSET_MOD.KM[10], 5},
      {"LCUTOF(1)", CUTOFF_MOD.LCUTOF[1], -1.0E10},
      {"XCUTOF(10)", CUTOFF_MOD.XCUTOF[10], 1.0E10},
      {"THETAX", FOURTR_MOD.THETAX, 90.0},
      {"NBARFF", FOURTR_MOD.NBARFF, 3.45},
      {"LAYER", CFINT_MOD.LAYER, 2},
      {"F2", CFINT_MOD.F2, 6.0},
      {"NFPLT", PLOT_MOD.NFPLT, 0},
      {"COMPGAM", GAMSEL_MOD.COMPGAM, 0},
      {"SCROUT", FILEFLAG_MOD.SCROUT, 1},
      {"SPLTFL", FILEFLAG_MOD.SPLTFL, 0},
      {"QZRO", OUTFLAG_MOD.QZRO, 1},
      {"QZIO", OUTFLAG_MOD.QZIO, 0},
      {"RAO", OUTFLAG_MOD.RAO, 1},
      {"FWHPFO", OUTFLAG_MOD.FWHPFO, 1},
      {"CRICKET", OUTFLAG_MOD.CRICKET, 0},
      {"FINV(100,100)", LOOP_MOD.FINV[100][100], 0.0},
      {"ILZ(20,20)", LOOPZ_MOD.ILZ[20][20], 0},
      {"LOOPN", NLOOP_MOD.LOOPN, 0},
      {"XLASTLOOP", LASTM_MOD.XLASTLOOP, 0},
      {"NERR", ERR_MOD.NERR, 0},
      {"MYEDITFILE", EDFL_MOD.MYEDITFILE, 0},
      {"QWIDTH(20)", QWIDTHM_MOD.QWIDTH[20], 0.0},
  };
  for (const auto& d : single) EXPECT_EQ(d.actual, d.expected) << d.name;
  for (const auto& d : plain) EXPECT_EQ(d.actual, d.expected) << d.name;

  EXPECT_EQ(INFO_MOD.PROGRAM.view(), " LUNTAR/98          ");
  EXPECT_EQ(INFO_MOD.VERSION.view(), " Version 6.0        ");
  EXPECT_EQ(INFO_MOD.REVDATE.view(), " 01 January 1998    ");
  EXPECT_TRUE(FILESM_MOD.TFILE.blank());
  EXPECT_TRUE(FILESM_MOD.LFILE.blank());
  EXPECT_TRUE(ERR_MOD.ERRMES.blank());
}

TEST(CaseRecord, RdresetClearsPerReadStateOnly) {
  INITIALV();
  GRIN_MOD.QW = 0.008;
  GRIN_MOD.NUMQW = 4;
  GRIN_MOD.LSTART = 7;
  GRIN_MOD.NEFFFL = 0;
  KASETS_MOD.INITGS = 1;
  GAMSEL_MOD.AUTOQW = 1;
  LOOP_MOD.LAYCNT = 3;
  LOOP_MOD.LAYOUT[100] = 5;
  OUTFLAG_MOD.QZIO = OUTFLAG_MOD.ITO = OUTFLAG_MOD.KMO = 1;
  OUTFLAG_MOD.JEO = 1;
  OUTFLAG_MOD.CRICKET = 1;
  QEFFIR_MOD.NREAL[1] = 3.6;
  QEFFIR_MOD.NLOSS[100] = 0.1;
  LAYCOM_MOD.TL[50] = 0.2;
  LAYCOM_MOD.LN = 9;
  LAYCOM_MOD.PER[3] = 12.0;
  LOOP_MOD.LCNT[100] = 1;
  LOOP_MOD.ILX[100][100] = 2;
  LOOP_MOD.LAYCH[1][1] = 3;
  LOOP_MOD.XINC[1][1] = 0.05;
  LOOP_MOD.FINV[1][1] = 0.3;
  LOOPZ_MOD.LZCNT[20] = 1;
  LOOPZ_MOD.ILZ[1][1] = 1;
  LOOPZ_MOD.ZINC[1][1] = 0.01;
  LOOPZ_MOD.ZFINV[20][20] = 0.87;

  RDRESET();

  const std::vector<Default> reset = {
      {"NUMQW", GRIN_MOD.NUMQW, 1},
      {"LSTART", GRIN_MOD.LSTART, 1},
      {"NEFFFL", GRIN_MOD.NEFFFL, 1},
      {"INITGS", KASETS_MOD.INITGS, 0},
      {"AUTOQW", GAMSEL_MOD.AUTOQW, 0},
      {"LAYCNT", LOOP_MOD.LAYCNT, 0},
      {"LAYOUT(100)", LOOP_MOD.LAYOUT[100], 0},
      {"NREAL(1)", QEFFIR_MOD.NREAL[1], 0.0},
      {"NLOSS(100)", QEFFIR_MOD.NLOSS[100], 0.0},
      {"TL(50)", LAYCOM_MOD.TL[50], 0.0},
      {"LCNT(100)", LOOP_MOD.LCNT[100], 0},
      {"ILX(100,100)", LOOP_MOD.ILX[100][100], 0},
      {"LAYCH(1,1)", LOOP_MOD.LAYCH[1][1], 0},
      {"XINC(1,1)", LOOP_MOD.XINC[1][1], 0.0},
      {"FINV(1,1)", LOOP_MOD.FINV[1][1], 0.0},
      {"LZCNT(20)", LOOPZ_MOD.LZCNT[20], 0},
      {"ILZ(1,1)", LOOPZ_MOD.ILZ[1][1], 0},
      {"ZINC(1,1)", LOOPZ_MOD.ZINC[1][1], 0.0},
      {"ZFINV(20,20)", LOOPZ_MOD.ZFINV[20][20], 0.0},
      // Every results-table switch, including those that start on.
      {"QZRO", OUTFLAG_MOD.QZRO, 0},
      {"QZIO", OUTFLAG_MOD.QZIO, 0},
      {"QZMRO", OUTFLAG_MOD.QZMRO, 0},
      {"QZMIO", OUTFLAG_MOD.QZMIO, 0},
      {"PHMO", OUTFLAG_MOD.PHMO, 0},
      {"WZRO", OUTFLAG_MOD.WZRO, 0},
      {"WZIO", OUTFLAG_MOD.WZIO, 0},
      {"ITO", OUTFLAG_MOD.ITO, 0},
      {"KMO", OUTFLAG_MOD.KMO, 0},
      {"RAO", OUTFLAG_MOD.RAO, 0},
      {"FWHPNO", OUTFLAG_MOD.FWHPNO, 0},
      {"FWHPFO", OUTFLAG_MOD.FWHPFO, 0},
  };
  const std::vector<Default> kept = {
      {"QW", GRIN_MOD.QW, 0.008},
      {"WVL", LAYCOM_MOD.WVL, 0.8299999833106995},
      {"LN", LAYCOM_MOD.LN, 9},
      {"PER(3)", LAYCOM_MOD.PER[3], 12.0},
      {"JEO", OUTFLAG_MOD.JEO, 1},
      {"CRICKET", OUTFLAG_MOD.CRICKET, 1},
      {"MODOUT", FILEFLAG_MOD.MODOUT, 1},
      {"KM(1)", MODSET_MOD.KM[1], 5},
  };
  for (const auto& d : reset) EXPECT_EQ(d.actual, d.expected) << d.name;
  for (const auto& d : kept) EXPECT_EQ(d.actual, d.expected) << d.name;
}

}  // namespace
