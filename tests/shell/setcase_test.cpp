// setCase: the set-up of a case with its console side. The notes of PUTSIN
// are shown, a fault ends the program, and a far field with too many or too
// few angles asks for a new DTHETA until the count is within 0..180.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck/caserec.h"
#include "fields/state.h"
#include "shell/eval.h"
#include "support/inproc.h"
#include "support/state.h"

namespace {

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kPrompt = " ENTER NEW VALUE FOR DTHETA ...";

// The message of a count of far-field angles above 180 (THETAX 90), with
// the request that follows it.
Lines tooMany(const std::string& ntheta, const std::string& dtheta) {
  return {"", "TOO MANY POINTS FOR FAR FIELD.   NTHETA = " + ntheta + "   DTHETA = " + dtheta +
                  "   THETAX =   0.900000E+02",
          "", " MAXIMUM OF 360 FAR FIELD POINTS PERMITTED", kPrompt};
}

class SetcaseTest : public t98::InProcessWith<State> {
 protected:
  // A three-layer guide at 0.8 um, no report: claddings of index 3.2
  // around a 0.4 um core of index 3.6.
  void SetUp() override {
    InProcess::SetUp();
    st.reset();
    st.LAYCOM_MOD.LN = 3;
    st.LAYCOM_MOD.WVL = 0.8;
    st.QEFFIR_MOD.NREAL[1] = 3.2;
    st.QEFFIR_MOD.NREAL[2] = 3.6;
    st.QEFFIR_MOD.NREAL[3] = 3.2;
    st.LAYCOM_MOD.TL[2] = 0.4;
  }
  // Runs setCase; the status of the end of the program, or -1 when it
  // returned.
  int setcase() {
    try {
      setCase(st);
    } catch (const t98::Stopped& s) {
      return s.status;
    }
    return -1;
  }
};

// The answers typed after each request and the step finally taken.
TEST_F(SetcaseTest, AsksForDthetaUntilTheAnglesFit) {
  struct Case {
    double dtheta;
    std::string typed;
    int ntheta;
    double finalDtheta;
    Lines console;
  };
  const Lines few = {"",
                     "TOO FEW POINTS FOR FAR FIELD.    NTHETA =   -89   DTHETA =  -0.100000E+01"
                     "   THETAX =   0.900000E+02",
                     "", " THETAX/DTHETA MUST NOT BE NEGATIVE", kPrompt};
  const Lines zeroStep = tooMany(" 1000", "  0.000000E+00");
  const Case cases[] = {
      {1.0, "", 90, 1.0, {}},
      {0.5, "", 180, 0.5, {}},
      {0.4, "1\n", 90, 1.0, tooMany("  225", "  0.400000E+00")},
      // DTHETA 0 keeps the count at 1000 until a step is given; the first
      // item of the line is the answer, D marks an exponent.
      {0.0, "0\n 2.5D0 , 7\n", 36, 2.5, zeroStep + zeroStep},
      // Unreadable answers are asked again.
      {0.4, "abc\n\n0.5\n", 180, 0.5, tooMany("  225", "  0.400000E+00") + Lines(2, kPrompt)},
      {0.4, "1.5x\n.\n-\n2E\n1e400\n9\n", 10, 9.0,
       tooMany("  225", "  0.400000E+00") + Lines(5, kPrompt)},
      // A negative count is refused like a too large one.
      {-1.0, "+.5e1\n", 18, 5.0, few},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TearDown();
    SetUp();
    st.PLOT_MOD.IFFPLT = 1;
    st.FOURTR_MOD.DTHETA = c.dtheta;
    type(c.typed);
    EXPECT_EQ(setcase(), -1);
    EXPECT_EQ(st.FOURTR_MOD.NTHETA, c.ntheta);
    EXPECT_EQ(st.FOURTR_MOD.DTHETA, c.finalDtheta);
    EXPECT_EQ(outputLines(), c.console);
    EXPECT_TRUE(st.notes.empty());
  }
}

// The console closes while the request waits: the program ends normally.
TEST_F(SetcaseTest, EndOfInputAtTheRequestEndsTheProgram) {
  st.PLOT_MOD.IFFPLT = 1;
  st.FOURTR_MOD.DTHETA = 0.4;
  type("abc\n");
  EXPECT_EQ(setcase(), 0);
  EXPECT_EQ(outputLines(), tooMany("  225", "  0.400000E+00") + Lines{kPrompt});
}

// The notes of PUTSIN reach the console; after a fault the program ends.
TEST_F(SetcaseTest, ShowsTheNotesAndEndsOnAFault) {
  const Lines fatal = {"", "", " ***  FATAL ERROR IN PROBLEM DIMENSIONS.",
                       "     ABORTING EXECUTION.  CHECK INPUT DATA AGAINST PROGRAM DIMENSIONS.",
                       "", ""};
  st.KASETS_MOD.MN = 0;
  EXPECT_EQ(setcase(), 0);
  const Lines fault = {"",
                       " MN = NO. OF X-MODES =   0  .LE. 0  OR EXCEEDS MAX. PROBLEM DIMENSIONS"
                       "  (10 MODES MAX)"};
  EXPECT_EQ(outputLines(), fault + fatal);

  // Without the dimension checks the run goes on after the note.
  TearDown();
  SetUp();
  st.QEFFIR_MOD.LXYOPT = -1;
  EXPECT_EQ(setcase(), -1);
  EXPECT_EQ(outputLines(), Lines{"LEAVING PUTSIN"});
  EXPECT_TRUE(st.notes.empty());
}

}  // namespace
