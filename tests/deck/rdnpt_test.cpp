// The control-card reader: keywords into the case record, the error pair,
// sweep tables, LAYGAM lists, per-read resets and the continuation deck.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "deck/caserec.h"
#include "deck/rdnpt.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

// Deck numbers with a decimal point carry the error of the reader's
// single-precision powers of ten (a few parts in 1e8).
bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::abs(b); }
// Both parts use the relative tolerance of the real-valued near, so an expected part of exactly
// zero must come back as exactly zero.
bool near(Complex a, Complex b) { return near(a.real(), b.real()) && near(a.imag(), b.imag()); }

// Runs the reader in-process against the case record `st`. Each test, and each case inside a loop,
// re-runs INITIALV because the record carries over from one read to the next.
class Rdnpt : public t98::InProcessWith<CaseRecord> {
 protected:
  void SetUp() override {
    InProcess::SetUp();
    // INITIALV comes after the base SetUp so that the defaults are laid over a freshly prepared
    // process state.
    INITIALV(st);
  }
  // Reads `deck` as the active deck.
  void readDeck(const std::string& deck) {
    write("d.l98", deck);
    st.FILESM_MOD.TFILE = "d.l98";
    // RDNPT is handed TFILE itself after TFILE is set to the name just written, so the deck read
    // is always the one in d.l98.
    RDNPT(st, st.FILESM_MOD.TFILE);
  }
};

// Each case pairs a one-card deck with a predicate over `st`; the predicates capture `st` by
// reference and are evaluated only after the read.
TEST_F(Rdnpt, KeywordsReachTheirFields) {
  struct Case {
    const char* deck;
    std::function<bool()> holds;
  };
  // The first two cases show integer keywords truncating toward zero: 2.9 gives 2 and -1.5 gives
  // -1.
  const Case cases[] = {
      {"MODCON KPOL=2.9", [&] { return st.BDYCON_MOD.KPOL == 2; }},
      {"CASE MN=-1.5", [&] { return st.KASETS_MOD.MN == -1; }},
      {"STRUCT MATSYS1=1.1",
       [&] { return st.GRIN_MOD.MATSYS[1] == 11 && st.INTZ_MOD.INTMATSYS[1] == 110; }},
      {"CASE M0=3 NEFF=2 GAMALL=1",  // GAMALL belongs to GAMOUT
       [&] { return st.KASETS_MOD.MO == 3 && st.ERR_MOD.NERR == -2; }},
      {"CASE JE=2.5",
       [&] { return near(st.QEFFIR_MOD.JE, 2.5) && st.INPUT_MOD.INJE == st.QEFFIR_MOD.JE; }},
      {"CASE FFPLT=1",
       [&] {
         // FFPLT=1 alone also sets NFPLT to 1 and both FWHP output flags.
         return st.PLOT_MOD.IFFPLT == 1 && st.PLOT_MOD.NFPLT == 1 &&
                st.OUTFLAG_MOD.FWHPNO == 1 && st.OUTFLAG_MOD.FWHPFO == 1;
       }},
      {"CASE FFPLT=1 NFPLT=0",
       [&] {
         // Adding NFPLT=0 leaves the plot, the count and both flags all at 0.
         return st.PLOT_MOD.IFFPLT == 0 && st.PLOT_MOD.NFPLT == 0 &&
                st.OUTFLAG_MOD.FWHPNO == 0 && st.OUTFLAG_MOD.FWHPFO == 0;
       }},
      {"CASE QCNT=2 QZMR=11.5 QZMI=0.001\nCASE QZMR=12",
       [&] {
         // QCNT=2 selects slot 2. The second card's QZMR replaces only the real part and keeps the
         // imaginary 0.001. Slot 1 keeps its default double(11.7f). INTQZMR is an exact 12.0
         // because "12" has no decimal point.
         return near(st.MODSET_MOD.QZM[2], Complex(12.0, 0.001)) &&
                st.MODSET_MOD.QZM[1] == Complex(double(11.7f), 0.0) &&
                st.INTZ_MOD.INTQZMR == 12.0;
       }},
      {"CASE KM=1 KM=2 LCUTOF=-3 XCUTOF=4",
       [&] {
         // Repeated KM keywords fill slots 1 and 2 in order. Slot 3 still holds 5, which no card
         // here writes.
         return st.MODSET_MOD.KM[1] == 1 && st.MODSET_MOD.KM[2] == 2 &&
                st.MODSET_MOD.KM[3] == 5 && st.CUTOFF_MOD.LCUTOF[1] == -3.0 &&
                st.CUTOFF_MOD.XCUTOF[1] == 4.0;
       }},
      {"CASE SPREAD=4 WC=1 DTHETA=0.5",  // accepted and dropped
       [&] { return st.ERR_MOD.NERR == 0 && near(st.FOURTR_MOD.DTHETA, 0.5); }},
      {"MODCON YB1R=0.5 YB1I=0.25 ZB2R=2\nMODCON ZB2I=-1",
       [&] {
         // Real and imaginary parts may come on separate cards. ZB2 is compared exactly because 2
         // and -1 are whole numbers.
         return near(st.BDYCON_MOD.YB1, Complex(0.5, 0.25)) &&
                st.BDYCON_MOD.ZB2 == Complex(2.0, -1.0);
       }},
      {"MODCON YB1R=0.25 YB1I=0.5\nMODCON YB1I=0.3 YB1R=0.5",
       [&] { return near(st.BDYCON_MOD.YB1, Complex(0.25, 0.3)); }},
      {"OUTPUT GAMMAO=1 SFXFL=2 QZIO=1",
       [&] {
         // QZIO raises only the imaginary-part flag, so QZRO stays 0.
         return st.OUTFLAG_MOD.RAO == 1 && st.FILEFLAG_MOD.SPLTFL == 2 &&
                st.OUTFLAG_MOD.QZIO == 1 && st.OUTFLAG_MOD.QZRO == 0;
       }},
      {"STRUCT WVL=0.98 GRW=0.2 NUMQWS=3 NSLC2=7",
       [&] {
         // Each STRUCT value also lands in its INTZ_MOD copy. NUMQWS and NSLC2 reach NUMQW and the
         // second NSLC slot.
         return st.LAYCOM_MOD.WVL == st.INTZ_MOD.INTWVL &&
                st.GRIN_MOD.GRW[1] == st.INTZ_MOD.INTGRW[1] && st.GRIN_MOD.NUMQW == 3 &&
                st.INTZ_MOD.INTNUMQW == 3 && st.GRIN_MOD.NSLC2 == 7 && st.INTZ_MOD.INTNSLC[2] == 7;
       }},
      // NBAR follows the wavelength in force when BALPERC is read: 0.85 um
      // here, where Al(0.3)Ga(0.7)As has n = 3.4263.
      {"STRUCT WVL=0.85\nSTRUCT BALPERC=0.3 WVL=0.98",
       [&] {
         // INTNBAR keeps its default double(3.42f), while NBAR takes the computed index.
         return std::abs(st.GRIN_MOD.NBAR - 3.4263) < 5e-5 &&
                st.INTZ_MOD.INTNBAR == double(3.42f);
       }},
      {"GAMOUT LAYGAM=7,2-4 12 COMPGAM=1",
       [&] {
         const auto& X = st.LOOP_MOD;
         // "7,2-4 12" expands the range and comes back in ascending order: 2, 3, 4, 7, 12, a count
         // of 5.
         return X.LAYCNT == 5 && X.LAYOUT[1] == 2 && X.LAYOUT[2] == 3 &&
                X.LAYOUT[3] == 4 && X.LAYOUT[4] == 7 && X.LAYOUT[5] == 12 &&
                st.GAMSEL_MOD.COMPGAM == 1;
       }},
      {"GAMOUT LAYGAM=3-1", [&] { return st.LOOP_MOD.LAYCNT == 0 && st.ERR_MOD.NERR == 0; }},
      {"GAMOUT LAYGAM=5 3\nGAMOUT LAYGAM=3,1",
       [&] {
         const auto& X = st.LOOP_MOD;
         // A second LAYGAM card adds to the list instead of replacing it. "5 3" then "3,1" yield
         // 1, 3, 3, 5, keeping the repeated 3. A falling range such as 3-1 adds nothing and raises
         // no fault.
         return X.LAYCNT == 4 && X.LAYOUT[1] == 1 && X.LAYOUT[2] == 3 &&
                X.LAYOUT[3] == 3 && X.LAYOUT[4] == 5;
       }},
      {"case kpol=1 ! lower case, and KPOL is not a CASE keyword",
       [&] { return st.ERR_MOD.NERR == -2; }},
      {"MODCON KPOL=2 ! TM\n* a comment\n 2 another", [&] { return st.BDYCON_MOD.KPOL == 2; }},
  };
  for (const Case& c : cases) {
    INITIALV(st);
    // END is appended so that each one-card deck ends as a complete deck would.
    readDeck(std::string(c.deck) + "\nEND\n");
    EXPECT_TRUE(c.holds()) << c.deck << "\nERRMES=" << st.ERR_MOD.ERRMES.trim();
  }
}

// NERR is -2 for a bad keyword or value and -3 for an unknown card name. ERRMES holds the card
// name and the offending keyword.
TEST_F(Rdnpt, FaultsComeBackInTheErrorPair) {
  struct Case {
    const char* deck;
    int nerr;
    std::string errmes;
  };
  // The expected texts show that GAMOUT faults are reported under LAYOUT, sweep cards lose their
  // level digits, and a level outside the tables is reported by its number.
  const Case cases[] = {
      {"CASE KPOL=1", -2, "INPUT ERROR:  CASE KPOL"},
      {"CASES KASE=1", -3, "CARD INPUT ERROR:  CASES"},
      {"CASEKPOL=1", -3, "CARD INPUT ERROR:  CASEKPOL"},
      {"MODCON KBC1=1 BOGUS=2", -2, "INPUT ERROR:  MODCON BOGUS"},
      {"OUTPUT MODOUT=1 LN=2", -2, "INPUT ERROR:  OUTPUT LN"},
      {"STRUCT WVL=+0.8", -2, "INPUT ERROR:  STRUCT WVL"},
      {"GAMOUT LAYER=2", -2, "INPUT ERROR:  LAYOUT LAYER"},
      {"LOOPX1 ILX='TL' BOGUS=1", -2, "INPUT ERROR:  LOOPX BOGUS"},
      {"LOOPZ1 ILZ='FOO'", -2, "INPUT ERROR:  LOOPZ ILZ"},
      // Values the record cannot hold are refused, not stored.
      {"MODCON YB1I=0.3", -2, "INPUT ERROR:  MODCON YB1I"},
      {"CASE QCNT=11 QZMR=12", -2, "INPUT ERROR:  CASE QZMR"},
      {"CASE KM=1 KM=2 KM=3 KM=4 KM=5 KM=6 KM=7 KM=8 KM=9 KM=10 KM=11", -2,
       "INPUT ERROR:  CASE KM"},
      {"CASE MN=1E30", -2, "INPUT ERROR:  CASE MN"},
      {"CASE EPS1=1E99", -2, "INPUT ERROR:  CASE EPS1"},
      {"LOOPX1 ILX='TL' LAYCH=101", -2, "INPUT ERROR:  LOOPX LAYCH"},
      {"LOOPX ILX='TL'", -2, "INPUT ERROR:  LOOPX ILX"},
      {"LOOPZ21 ILZ='WVL'", -2, "INPUT ERROR:  LOOPZ 21"},
      {"LOOPX0 ILX='TL'", -2, "INPUT ERROR:  LOOPX 0"},
      {"CASE SL=2 TLY=0.1", -2, "INPUT ERROR:  CASE TLY"},
      {"GAMOUT LAYGAM=1-101", -2, "INPUT ERROR:  LAYOUT LAYGAM"},
  };
  for (const Case& c : cases) {
    INITIALV(st);
    readDeck(std::string(c.deck) + "\nEND\n");
    EXPECT_EQ(st.ERR_MOD.NERR, c.nerr) << c.deck;
    EXPECT_EQ(st.ERR_MOD.ERRMES.trim(), c.errmes) << c.deck;
  }
}

TEST_F(Rdnpt, SweepCardsFillTheirTables) {
  readDeck(
      "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.87\n"
      "LOOPZ1 ILZ=3\n"
      "LOOPX1 ILX='TL' LAYCH=3 XINC=0.05\n"
      "LOOPX  FINV=0.3\n"
      "LOOPX1 ILX='NREAL' LAYCH=2\n"
      "LOOPX5 ILX='OFF' LAYCH=4\n"
      "LOOPX12 ILX=6 XINC=1 FINV=3\n"
      "END\n");
  // The table checks below mean nothing if the deck itself faulted, so this check must stop the
  // test.
  ASSERT_EQ(st.ERR_MOD.NERR, 0) << st.ERR_MOD.ERRMES.trim();
  const auto& X = st.LOOP_MOD;
  const auto& loopz = st.LOOPZ_MOD;
  EXPECT_EQ(loopz.LZCNT[1], 2);
  // ILZ='WVL' is stored as code 1, while ILZ=3 is stored as written in the second entry of level
  // 1.
  EXPECT_EQ(loopz.ILZ[1][1], 1);
  EXPECT_TRUE(near(loopz.ZINC[1][1], 0.01));
  EXPECT_TRUE(near(loopz.ZFINV[1][1], 0.87));
  EXPECT_EQ(loopz.ILZ[1][2], 3);
  EXPECT_EQ(X.LCNT[1], 2);
  EXPECT_EQ(X.ILX[1][1], 1);
  EXPECT_EQ(X.LAYCH[1][1], 3);
  // The LOOPX card without a level puts its FINV on level 1, entry 1, the entry the previous
  // LOOPX1 card made.
  EXPECT_TRUE(near(X.FINV[1][1], 0.3));
  EXPECT_EQ(X.ILX[1][2], 2);
  // The OFF entry leaves level 5 with a count of 0, even though a card named it.
  EXPECT_EQ(X.LCNT[5], 0);  // withdrawn by OFF
  EXPECT_EQ(X.LCNT[12], 1);
  EXPECT_EQ(X.ILX[12][1], 6);
}

TEST_F(Rdnpt, EachReadResetsOnlyWhatItMust) {
  readDeck(
      "STRUCT QW=0.008 LN=3\nOUTPUT QZRO=1\nLAYER NREAL=3.4\nLAYER NREAL=3.6 TL=0.2\n"
      "LAYER NREAL=3.4\nLOOPX1 ILX='TL' LAYCH=2 XINC=0.1 FINV=0.4\nEND\n");
  ASSERT_EQ(st.ERR_MOD.NERR, 0);
  ASSERT_EQ(st.LAYCOM_MOD.LN, 3);
  EXPECT_EQ(st.INPUT_MOD.INTL[2], st.LAYCOM_MOD.TL[2]);
  EXPECT_EQ(st.INPUT_MOD.INNREAL[2], st.QEFFIR_MOD.NREAL[2]);
  // LN is changed by hand so that the second read can show whether a deck without layer cards
  // touches it.
  st.LAYCOM_MOD.LN = 4;
  readDeck("STRUCT WVL=0.9\nEND\n");
  EXPECT_TRUE(near(st.GRIN_MOD.QW, 0.008));  // kept from the first deck
  EXPECT_EQ(st.LAYCOM_MOD.LN, 4);             // no layer cards: unchanged
  // Layer arrays, sweep counts and output flags are cleared by every read, while STRUCT values
  // such as QW survive.
  EXPECT_EQ(st.QEFFIR_MOD.NREAL[2], 0.0);     // layer arrays cleared
  EXPECT_EQ(st.LOOP_MOD.LCNT[1], 0);
  EXPECT_EQ(st.OUTFLAG_MOD.QZRO, 0);
}

TEST_F(Rdnpt, ContinuationDeckIsReadOnceAfterTheDeck) {
  write("TEMP_LUNII", "MODCON KPOL=2\nLAYER NREAL=3.5 TL=0.1\n");
  st.EDFL_MOD.MYEDITFILE = 1;
  readDeck("LAYER NREAL=3.3\nLAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.3\nEND\n");
  ASSERT_EQ(st.ERR_MOD.NERR, 0) << st.ERR_MOD.ERRMES.trim();
  // Reading the continuation deck clears MYEDITFILE, so the second readDeck below reads d.l98
  // alone.
  EXPECT_EQ(st.EDFL_MOD.MYEDITFILE, 0);
  EXPECT_EQ(st.BDYCON_MOD.KPOL, 2);
  // The continuation's first layer card describes layer N = 3.
  EXPECT_EQ(st.LAYCOM_MOD.LN, 3);
  // The continuation's layer card overwrites layer 3 with 3.5, and LN stays 3 rather than growing
  // to 4.
  EXPECT_TRUE(near(st.QEFFIR_MOD.NREAL[3], 3.5));
  readDeck("LAYER NREAL=3.3\nLAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.3\nEND\n");
  // The second read, without the continuation, restores 3.3 from the deck.
  EXPECT_TRUE(near(st.QEFFIR_MOD.NREAL[3], 3.3));
}

// The faults that end the program leave their report (the user's text,
// unchanged) and their place for the front end; the reader writes nothing.
TEST_F(Rdnpt, FaultsThatEndTheProgramAreLocatedAndLeftToTheFrontEnd) {
  const std::vector<std::string> outdated2 = {
      " Luntar98 Error Report: OUTDATED INPUT CARD:",
      " > Possible problem: ALPERC2 Input Card used.", "   Use MATSYS and XPERC Cards instead.", ""};
  const std::vector<std::string> outdated1 = {
      " Luntar98 Error Report: OUTDATED INPUT CARD:",
      " > Possible problem: ALPERC1 Input Card used.", "   Use MATSYS and XPERC Cards instead.", ""};
  // The report lines are compared verbatim, blank lines included.
  const std::vector<std::string> cut = {
      "", " Luntar98 Error Report: INPUT FILE LINE TO LONG:",
      " One line in the input file: d.l98 exceeds 72 characters.",
      " Modify the file and restart Luntar98", "", ""};
  struct Case {
    std::string deck;  // empty: no deck file at all
    std::vector<std::string> report;
    int line, col;
  };
  const Case cases[] = {
      {"! old deck\nSTRUCT ALPERC2=0.3\n", outdated2, 2, 8},
      {"LOOPZ1 ILZ='ALPERC1'\n", outdated1, 1, 12},
      {"CASE KASE=1" + std::string(58, ' ') + "MN=1\n", cut, 1, 73},
      {"OUTPUT ABCDEFGHIJK=1\n",
       {" Luntar98 Error Report: INPUT FILE ERROR: ABCDEFGHIJ", " > Unrecognized card.", ""}, 1,
       8},
      {"",
       {"", " Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:",
        " > Possible problem: another program is currently using: gone.l98",
        "   Close the file in the other program and restart Luntar98", ""},
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    INITIALV(st);
    const std::string before = output();
    // "gone.l98" is never written, so the open fails.
    if (c.deck.empty()) RDNPT(st, Text72("gone.l98"));
    else readDeck(c.deck + "END\n");
    const ErrRecord& e = st.ERR_MOD;
    EXPECT_EQ(e.NERR, -4);
    EXPECT_EQ(e.fatal, c.report);
    EXPECT_EQ(e.errLine, c.line);
    EXPECT_EQ(e.errCol, c.col);
    EXPECT_FALSE(e.errWhat.empty());
    // Comparing with the output captured before the read shows the reader printed nothing.
    EXPECT_EQ(output(), before);
  }
}

// Random bytes never crash the reader: each deck ends in a defined state,
// a pending fault or one that ends the program.
TEST_F(Rdnpt, RandomBytesEndInADefinedState) {
  // The fixed seed makes the same 400 decks every run, so a failure can be repeated.
  std::mt19937 gen(98);
  // pick(n) returns a uniform integer from 0 to n - 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  const char* const cards[] = {"CASE", "MODCON", "OUTPUT", "STRUCT", "GAMOUT",
                               "LOOPX1", "LOOPZ2", "LOOPX", "LAYER", "LAYER7", "END"};
  const char* const tokens[] = {
      "KPOL=", "MN=", "QCNT=", "QZMR=", "KM=", "LAYGAM=", "ILX=", "ILZ=", "LAYCH=",
      "FINV=", "WVL=", "NREAL=", "TL=", "NUMQW=", "NSLC=", "SYM=", "YB1I=", "=",
      "1.5", "-2", "E", "1E-8", "'TL'", "'WVL'", "^10", ",", " ", "  ", "!", "\t",
      ".", "+", "3-1", "ABCDEFGHIJKL=", "1234567890123456", "'ELEVENCHARS'", "\x80"};
  int stopped = 0, faults = 0;
  for (int deck = 0; deck < 400; ++deck) {
    std::string text;
    for (int line = pick(8); line > 0; --line) {
      // Every fourth deck is raw bytes of any value, newlines included, so one generated line may
      // become several deck lines.
      if (deck % 4 == 0) {  // raw bytes
        for (int i = pick(90); i > 0; --i) text += static_cast<char>(pick(256));
      } else {
        // The other decks join a card name with up to 11 tokens chosen to reach the grammar's
        // edges: long keywords, signs, bare exponents, long texts and a non-ASCII byte.
        text += cards[pick(std::size(cards))];
        for (int i = pick(12); i > 0; --i) text += tokens[pick(std::size(tokens))];
      }
      text += '\n';
    }
    INITIALV(st);
    readDeck(text);
    // A -4 must leave a report for the front end. Any other fault must lie between -3 and -1, and
    // NERR is never positive.
    if (st.ERR_MOD.NERR == -4) {
      ++stopped;
      EXPECT_FALSE(st.ERR_MOD.fatal.empty());
    } else if (st.ERR_MOD.NERR != 0) {
      ++faults;
      EXPECT_GE(st.ERR_MOD.NERR, -3);
    }
    EXPECT_LE(st.ERR_MOD.NERR, 0);
  }
  // The generator must reach both kinds of fault, or it proves little.
  EXPECT_GT(faults, 20);
  // Both thresholds guard against a generator that reaches too few faults of each kind.
  EXPECT_GT(stopped, 5);
}

}  // namespace
