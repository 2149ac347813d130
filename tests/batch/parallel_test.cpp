// Sweeps on several threads (-j): every file the run writes, its console
// and its exit status are the bytes of the run on one thread, whatever the
// number of threads and however the points fall to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using t98::Sandbox;

using t98::example;

struct Outcome {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> files;  // every file but the deck
};

Outcome runWith(const std::string& deck, std::vector<std::string> args, int jobs) {
  Sandbox sb;
  sb.write("d.l98", deck);
  args.insert(args.begin(), {"-j", std::to_string(jobs)});
  args.push_back("d.l98");
  const auto r = sb.runArgs(args, "", 300);
  Outcome o{r.status, r.out, r.err, {}};
  for (const auto& e : std::filesystem::directory_iterator(sb.dir)) {
    const std::string name = e.path().filename().string();
    if (name != "d.l98") o.files[name] = sb.read(name);
  }
  return o;
}

void expectSame(const Outcome& one, const Outcome& many, const std::string& what) {
  EXPECT_EQ(many.status, one.status) << what;
  EXPECT_EQ(many.out, one.out) << what;
  EXPECT_EQ(many.err, one.err) << what;
  ASSERT_EQ(many.files.size(), one.files.size()) << what;
  for (const auto& [name, text] : one.files) {
    const auto it = many.files.find(name);
    ASSERT_NE(it, many.files.end()) << what << ": " << name;
    EXPECT_TRUE(it->second == text) << what << ": " << name << " differs";
  }
}

// A slab swept over wavelength (outer) and core thickness (inner), two
// modes by the complete search, with the report, the layer summary, the
// confinement factors and the near and far field of every point.
std::string twoLevels(int spltfl) {
  return "CASE KASE=1 MN=2 M0=-1 KGSS=4 FFPLT=1 DTHETA=1\n"
         "STRUCT WVL=0.85\nGAMOUT LAYGAM=2\n"
         "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 GAMMAO=1 KMO=1 SPLTFL=" +
         std::to_string(spltfl) +
         "\nLOOPZ1 ILZ='WVL' ZINC=0.02 FINV=0.91\n"
         "LOOPX1 ILX='TL' LAYCH=2 XINC=0.1 FINV=0.75\n"
         "LAYER NREAL=3.4 TL=0.0\nLAYER NREAL=3.6 TL=0.35\nLAYER NREAL=3.4 TL=0.0\nEND\n";
}

TEST(ParallelSweep, EveryFileAndTheConsoleAreTheSerialRunsBytes) {
  struct Case {
    std::string what, deck;
    std::vector<std::string> args;
    bool writes = true;  // false: the run ends on a fault and names no file
  };
  std::vector<Case> cases;
  // Every example deck under the complete search, fields sampled.
  for (const char* name : {"default.l98", "grinsch.l98", "ingaasp.l98", "wvlsweep.l98",
                           "tlsweep.l98", "farfield.l98", "multimod.l98", "allmodes.l98"})
    cases.push_back({name, example(name), {"--set", "CASE.KGSS=4", "--set", "CASE.FFPLT=1"}});
  // One file set, a set per outer value, a set per point.
  for (int spltfl : {0, 1, 2})
    cases.push_back({"two levels, SPLTFL=" + std::to_string(spltfl), twoLevels(spltfl), {"--svg"}});
  // The layer cards read again at every wavelength, their indices from a
  // material model, the core's thickness swept inside, a set per
  // wavelength; the table shows the guess made from each wavelength's
  // stack.
  cases.push_back({"material model, two levels, SPLTFL=1",
                   "CASE KASE=1 MN=2 M0=-1 KGSS=4 FFPLT=1 INITGS=1\nSTRUCT WVL=1.3\n"
                   "GAMOUT LAYGAM=2\nOUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 GAMMAO=1\n"
                   "OUTPUT KMO=1 QZMRO=1 SPLTFL=1\n"
                   "LOOPZ1 ILZ='WVL' ZINC=0.05 FINV=1.5\n"
                   "LOOPX1 ILX='TL' LAYCH=2 XINC=0.1 FINV=0.9\n"
                   "LAYER MATSYS=1 XPERC=0 YPERC=0 TL=0.0\nLAYER YPERC=0.6 TL=0.4\n"
                   "LAYER YPERC=0 TL=0.0\nEND\n",
                   {"--svg"}});
  // Graded regions sliced finer from point to point: the stack's layer
  // count changes along the sweep.
  cases.push_back({"graded slices swept",
                   "CASE KASE=1 MN=2 M0=-1 KGSS=4\nSTRUCT WVL=0.83\n"
                   "STRUCT MATSYS1=0 XPERC1=0.6 MATSYS2=0 XPERC2=0.2\n"
                   "STRUCT NQW=3.64 QW=0.01 NUMQW=1 NSLC1=4 NSLC2=4\n"
                   "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 KMO=1\n"
                   "LOOPZ1 ILZ='NSLC1' ZINC=1 FINV=23\nLAYER GRW=0.2 SYM=1\nEND\n",
                   {}});
  // X steps that add to what the case set-up rewrites: a thickness swept
  // through zero (stored as |TL|), a permittivity (computed from NREAL).
  for (const char* x :
       {"ILX='TL' LAYCH=2 XINC=0.1 FINV=0.5", "ILX='PER' LAYCH=2 XINC=0.1 FINV=13.5"})
    cases.push_back({std::string("rewritten by the set-up: ") + x,
                     "CASE KASE=1 MN=2 M0=-1 KGSS=4\nSTRUCT WVL=0.85\n"
                     "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 KMO=1\nLOOPX1 " +
                         std::string(x) +
                         "\nLAYER NREAL=3.4\nLAYER NREAL=3.6 TL=-0.3\nLAYER NREAL=3.4\nEND\n",
                     {}});
  // The window search over a lossy guide.
  cases.push_back({"window search",
                   "CASE KASE=1 MN=3 KGSS=5 QZRMIN=11.7 QZRMAX=12.9 FFPLT=1\n"
                   "CASE QZIMIN=-0.02 QZIMAX=0.02\nSTRUCT WVL=0.85\n"
                   "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 QZRO=1 KMO=1\n"
                   "LOOPZ1 ILZ='WVL' ZINC=0.01 FINV=0.95\n"
                   "LAYER NREAL=3.4 NLOSS=0.001\nLAYER NREAL=3.6 TL=0.9\nLAYER NREAL=3.4\nEND\n",
                   {}});
  // A sweep that runs into a wavelength PUTSIN refuses at its fourth point:
  // the run ends with the same note and no file takes its name.
  cases.push_back({"stop mid-sweep",
                   "CASE KASE=1 MN=1 M0=-1 KGSS=4\nSTRUCT WVL=0.035\n"
                   "OUTPUT MODOUT=1 DBOUT=1 LYROUT=1 WZRO=1 KMO=1\n"
                   "LOOPZ1 ILZ='WVL' ZINC=-0.01 FINV=-0.005\n"
                   "LAYER NREAL=3.4 TL=0.0\nLAYER NREAL=3.6 TL=0.3\nLAYER NREAL=3.4 TL=0.0\nEND\n",
                   {}, false});
  for (const Case& c : cases) {
    const Outcome one = runWith(c.deck, c.args, 1);
    EXPECT_EQ(one.files.empty(), !c.writes) << c.what;
    for (int jobs : {2, 3}) expectSame(one, runWith(c.deck, c.args, jobs), c.what + ", -j " + std::to_string(jobs));
  }
}

TEST(ParallelSweep, JobsMustBeAPositiveCount) {
  Sandbox sb;
  sb.write("d.l98", example("default.l98"));
  for (const char* bad : {"0", "-2", "x"}) {
    const auto r = sb.runArgs({"-j", bad, "d.l98"});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("-j"), std::string::npos) << r.err;
  }
}

}  // namespace
