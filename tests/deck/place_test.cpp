// Located deck faults and warnings: every fault of the two deck readers
// names its file, physical line and column, the card as written, a plain
// description and the nearest accepted name; material models that give no
// index are faults naming layer, system, composition and wavelength;
// keywords beyond column 72 and negative thicknesses leave warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck/caserec.h"
#include "deck/place.h"
#include "deck/rdnpt.h"
#include "deck/struct.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

class Located : public t98::InProcessWith<CaseRecord> {
 protected:
  // Reads `deck` as d.l98 from the defaults, with `continuation` as the
  // editor's continuation deck when it is not empty.
  void readDeck(const std::string& deck, const std::string& continuation = "") {
    INITIALV(st);
    write("d.l98", deck);
    if (!continuation.empty()) {
      write("TEMP_LUNII", continuation);
      st.EDFL_MOD.MYEDITFILE = 1;
    }
    st.FILESM_MOD.TFILE = "d.l98";
    RDNPT(st, st.FILESM_MOD.TFILE);
  }
};

// `text` moved right so that it starts in column `col`.
std::string at(int col, const std::string& text) {
  return std::string(static_cast<std::size_t>(col - 1), ' ') + text;
}

struct Fault {
  std::string deck, continuation;
  std::string file;
  int line, col;
  std::string card, what, hint;
};

TEST_F(Located, EveryFaultNamesItsFileLineAndColumn) {
  const Fault cases[] = {
      // Comment and blank lines count: the card is the fourth line.
      {"! comment\n\nCASE KASE=1\nLAYER NRAEL=3.4\nEND\n", "", "d.l98", 4, 7,
       "LAYER NRAEL=3.4", "unknown keyword NRAEL on LAYER card", "NREAL"},
      {"* note\nCASES KASE=1\n", "", "d.l98", 2, 1, "CASES KASE=1", "unknown card CASES", "CASE"},
      {"CASE MN=1E30\n", "", "d.l98", 1, 9, "CASE MN=1E30",
       "value of MN on CASE card cannot be used", ""},
      {"CASE KASE=1 KPOL=2\n", "", "d.l98", 1, 13, "CASE KASE=1 KPOL=2",
       "unknown keyword KPOL on CASE card (it belongs on MODCON)", ""},
      {"LOOPZ1 ILZ='WVLL'\n", "", "d.l98", 1, 12, "LOOPZ1 ILZ='WVLL'",
       "value of ILZ on LOOPZ card cannot be used", "WVL"},
      {"LOOPZ21 ILZ='WVL'\n", "", "d.l98", 1, 6, "LOOPZ21 ILZ='WVL'",
       "sweep level 21 of LOOPZ card is outside the tables", ""},
      // The level in columns 6-7, and a count that runs past the stack.
      {"LAYER NREAL=3\nLAYER0 NREAL=3\n", "", "d.l98", 2, 6, "LAYER0 NREAL=3",
       "layer 0 is outside the stack of layers 1 to 100", ""},
      {"LAYER99 NREAL=3\nLAYER NREAL=3\n! gap\nLAYER NREAL=3\n", "", "d.l98", 4, 1,
       "LAYER NREAL=3", "layer 101 is outside the stack of layers 1 to 100", ""},
      {"LAYER NREAL=3.4 NUMQW=60\n", "", "d.l98", 1, 23, "LAYER NREAL=3.4 NUMQW=60",
       "value of NUMQW on LAYER card cannot be used", ""},
      // The end card of a graded region is read by the layer reader alone.
      {"LAYER NREAL=3.2\nLAYER GRW=0.1 NSLC=4\n\nLAYER NREAL=3.4 TK=1\n", "", "d.l98", 4, 17,
       "LAYER NREAL=3.4 TK=1", "unknown keyword TK on LAYER card", "TL"},
      // A continuation deck is named as such, its lines counted alone.
      {"CASE KASE=1\nLAYER NREAL=3.2\nEND\n", "! typed\nCASE KAES=2\n", "TEMP_LUNII", 2, 6,
       "CASE KAES=2", "unknown keyword KAES on CASE card", "KASE"},
      {"CASE KASE=1\nLAYER NREAL=3.2\nEND\n", "LAYER NREAL=3.3 NLOS=0\n", "TEMP_LUNII", 1, 17,
       "LAYER NREAL=3.3 NLOS=0", "unknown keyword NLOS on LAYER card", "NLOSS"},
      // CR LF line ends: the CR belongs to no card.
      {"CASE KASE=1\r\n! c\r\nMODCON KPOL=2 KBD3=1\r\n", "", "d.l98", 3, 15,
       "MODCON KPOL=2 KBD3=1", "unknown keyword KBD3 on MODCON card", "KBD1"},
      // Lower case and a TAB as written; the name in capitals.
      {"case\tkase=1 mnn=2\n", "", "d.l98", 1, 13, "case\tkase=1 mnn=2",
       "unknown keyword MNN on CASE card", "MN"},
  };
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.deck + "|" + c.continuation);
    readDeck(c.deck, c.continuation);
    const ErrRecord& e = st.ERR_MOD;
    EXPECT_NE(e.NERR, 0);
    EXPECT_EQ(e.errFile, c.file);
    EXPECT_EQ(e.errLine, c.line);
    EXPECT_EQ(e.errCol, c.col);
    EXPECT_EQ(e.errCard, c.card);
    EXPECT_EQ(e.errWhat, c.what);
    EXPECT_EQ(e.errHint, c.hint);
  }
}

struct MaterialFault {
  std::string deck;
  int layer;  // the layer whose index is not given, 0 for the STRUCT card
  std::string errmes;
  int line, col;
  std::string what;
};

TEST_F(Located, AMaterialWithoutAnIndexIsAFault) {
  // In(0.2)Ga(0.8)As has its gap at 1.14 eV: 0.98 um (1.27 eV) lies above
  // it. GaAs (Al share 0) has its gap at 1.425 eV, below the photon energy
  // of 0.80 um (1.55 eV). No system has the number 11.
  const MaterialFault cases[] = {
      {"STRUCT WVL=0.98\nLAYER NREAL=3.2\nLAYER MATSYS=9 XPERC=0.8 YPERC=0\n", 2,
       "CHI RANGE ERROR!  LAYER 2: MATSYS=9 X=0.8 Y=0 WVL=0.98", 3, 16,
       "LAYER 2: material system 9 (In(1-X)Ga(X)As) with XPERC=0.8 YPERC=0 gives no index at "
       "WVL=0.98 um: the photon energy lies at or past its gap (CHI RANGE ERROR!)"},
      {"LAYER NREAL=3.2\nLAYER MATSYS=11 XPERC=0.3\n", 2,
       "Invalid Material System  LAYER 2: MATSYS=11 X=0.3 Y=0 WVL=0.83", 2, 17,
       "LAYER 2: there is no material system 11"},
      {"STRUCT WVL=0.80\nLAYER NREAL=3.2\nLAYER BALPERC=0\n", 2,
       "CHI RANGE ERROR!  LAYER 2: MATSYS=0 X=0 Y=0 WVL=0.8", 3, 7,
       "LAYER 2: material system 0 (Al(X)Ga(1-X)As) with XPERC=0 YPERC=0 gives no index at "
       "WVL=0.8 um: the photon energy lies at or past its gap (CHI RANGE ERROR!)"},
      {"STRUCT WVL=0.80\nSTRUCT NQW=3.6 BALPERC=0\n", 0,
       "CHI RANGE ERROR!  STRUCT BALPERC: MATSYS=0 X=0 Y=0 WVL=0.8", 2, 16,
       "STRUCT BALPERC: material system 0 (Al(X)Ga(1-X)As) with XPERC=0 YPERC=0 gives no index "
       "at WVL=0.8 um: the photon energy lies at or past its gap (CHI RANGE ERROR!)"},
      // A composition outside the alloy: the fits would extrapolate.
      {"LAYER NREAL=3.2\nLAYER MATSYS=0 XPERC=1.5 YPERC=0\n", 2,
       "COMPOSITION RANGE ERROR!  LAYER 2: MATSYS=0 X=1.5 Y=0 WVL=0.83", 2, 16,
       "LAYER 2: XPERC=1.5 YPERC=0 lie outside the range of material system 0 "
       "(Al(X)Ga(1-X)As), 0 <= X <= 1"},
      {"LAYER NREAL=3.2\nLAYER MATSYS=2 XPERC=0.6 YPERC=0.6\n", 2,
       "COMPOSITION RANGE ERROR!  LAYER 2: MATSYS=2 X=0.6 Y=0.6 WVL=0.83", 2, 26,
       "LAYER 2: XPERC=0.6 YPERC=0.6 lie outside the range of material system 2 "
       "(Al(X)Ga(Y)In(1-X-Y)As), X >= 0, Y >= 0, X + Y <= 1"},
  };
  for (const MaterialFault& c : cases) {
    SCOPED_TRACE(c.deck);
    readDeck(c.deck);
    EXPECT_EQ(st.ERR_MOD.NERR, -2);
    EXPECT_EQ(st.ERR_MOD.ERRMES.trim(), c.errmes);
    EXPECT_EQ(st.ERR_MOD.errLine, c.line);
    EXPECT_EQ(st.ERR_MOD.errCol, c.col);
    EXPECT_EQ(st.ERR_MOD.errWhat, c.what);
    // The index the model did not give is not stored.
    if (c.layer > 0) EXPECT_EQ(st.QEFFIR_MOD.NREAL[static_cast<std::size_t>(c.layer)], 0.0);
    else EXPECT_EQ(st.GRIN_MOD.NBAR, double(3.42f));
  }
  // The console hears nothing of it: the front end reports.
  EXPECT_EQ(output(), "");
}

struct Warned {
  std::string deck;
  std::vector<std::string> warnings;
};

TEST_F(Located, LateKeywordsAndNegativeThicknessesAreWarned) {
  const std::string output72 = "OUTPUT GAMMAO=1" + std::string(57, ' ');
  const Warned cases[] = {
      // KMO in column 73 used to vanish without a word.
      {"! head\n" + output72 + "KMO=1\nEND\n",
       {"d.l98:2:73: warning: KMO= beyond column 72 is ignored"}},
      // Begun in column 71, its "=" beyond 72; lower case; two on a line.
      {at(1, "CASE KASE=1") + std::string(59, ' ') + "mn = 2 KGSS=3\n",
       {"d.l98:1:71: warning: MN= beyond column 72 is ignored",
        "d.l98:1:78: warning: KGSS= beyond column 72 is ignored"}},
      // Comments and words without "=" are no keywords.
      {output72 + "! KMO=1\n" + output72 + "NOTE ONLY\nEND\n", {}},
      // A layer card is seen by both readers, warned once.
      {"LAYER NREAL=3.4" + std::string(57, ' ') + "TL=0.1\nEND\n",
       {"d.l98:1:73: warning: TL= beyond column 72 is ignored"}},
      // After END the control cards are not read; layer cards still are.
      {"END\nCASE" + std::string(68, ' ') + "MN=2\n", {}},
      {"LAYER NREAL=3.2\nLAYER NREAL=3.5 TL=-0.1\nLAYER NREAL=3.2 QW=-2E-3\n",
       {"d.l98:2:20: warning: layer 2 has the negative thickness TL=-0.1; its magnitude is used",
        "d.l98:3:20: warning: layer 3 has the negative thickness QW=-0.002; its magnitude is "
        "used"}},
      // The widths of every well and barrier of a well group.
      {"STRUCT QW=-0.008 BW=0.01\nSTRUCT BW=-1E-2\n",
       {"d.l98:1:11: warning: the well width QW=-0.008 is negative; its magnitude is used",
        "d.l98:2:11: warning: the barrier width BW=-0.01 is negative; its magnitude is used"}},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.deck);
    readDeck(c.deck);
    EXPECT_EQ(st.ERR_MOD.NERR, 0) << st.ERR_MOD.ERRMES.trim();
    EXPECT_EQ(st.ERR_MOD.warnings, c.warnings);
  }
  // The warned keyword had no effect, and the layer keeps its sign.
  readDeck("! head\n" + output72 + "KMO=1\nLAYER NREAL=3.5 TL=-0.1\n");
  EXPECT_EQ(st.OUTFLAG_MOD.KMO, 0);
  EXPECT_EQ(st.OUTFLAG_MOD.RAO, 1);
  EXPECT_LT(st.LAYCOM_MOD.TL[1], 0.0);
  // A re-read of the Z sweep adds none; the next deck read starts afresh.
  int lc = 1;
  STRUCT(st, lc, 0, st.FILESM_MOD.TFILE);
  EXPECT_EQ(st.ERR_MOD.warnings.size(), 2u);
  write("d.l98", "LAYER NREAL=3.5 TL=0.1\n");
  RDNPT(st, st.FILESM_MOD.TFILE);
  EXPECT_TRUE(st.ERR_MOD.warnings.empty());
}

TEST(Closest, ASlipFindsTheNameAFarWordNone) {
  const std::vector<std::string> names = {"NREAL", "NLOSS", "TL", "QW", "MATSYS", "XPERC"};
  struct Case {
    const char* word;
    const char* closest;
  };
  const Case cases[] = {
      {"NRAEL", "NREAL"},  // two letters swapped
      {"NREA", "NREAL"},   // one dropped
      {"NLOSSS", "NLOSS"},  // one added
      {"XPERS", "XPERC"},  // one changed
      {"MTASIS", "MATSYS"},  // two edits in a long word
      {"T", "TL"},
      {"QQ", "QW"},
      {"NREAL", ""},  // listed: nothing to suggest
      {"TLX", "TL"},
      {"ABC", ""},
      {"NRE", ""},  // two edits are too many for a short word
  };
  for (const Case& c : cases) EXPECT_EQ(closest(c.word, names), c.closest) << c.word;
}

}  // namespace
