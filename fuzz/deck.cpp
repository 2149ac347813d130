// Fuzz target: deck reading. The input is written as a deck file and read
// with RDNPT, whose end of deck builds the layer stack (STRUCT). A line
// "#--- TEMP_LUNII" splits the input: what follows it becomes the editor's
// continuation deck, read after the deck (a real deck never holds that
// line, and to the reader it is a comment). After a clean read the sweep's
// own deck work runs for the first points, without the solver: the point
// counts, the Z variables and the layer re-read at each Z point, the
// initial guess, the X variables, and the layer summary of the sweep.
// A clean read must leave a stack the solver can take (checkClean).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "deck/caserec.h"
#include "deck/loops.h"
#include "deck/outlay.h"
#include "deck/rdnpt.h"
#include "fuzz/harness.h"
#include "shell/eval.h"

namespace {

constexpr std::string_view kSplit = "#--- TEMP_LUNII\n";
constexpr int kPoints = 6;  // points of each sweep level that are set

void sweepDeckWork(Session& st) {
  loopShape(st);
  std::FILE* out = std::fopen("/dev/null", "w");
  const auto& loopz = st.LOOPZ_MOD;
  const int nz = NUMZLP(st, loopz.ZFINV[1][1], loopz.ILZ[1][1], loopz.ZINC[1][1]);
  for (int p = 1; st.ERR_MOD.NERR == 0 && p <= std::min(nz, kPoints); ++p) {
    zPoint(st, p);
    if (st.ERR_MOD.NERR < 0) break;
    for (int lx = 1; lx <= std::min(st.NLOOP_MOD.LOOPN, 100); ++lx) {
      const auto& X = st.LOOP_MOD;
      const int nx = NUMLOO(st, X.FINV[lx][1], X.ILX[lx][1], X.LAYCH[lx][1], X.XINC[lx][1]);
      if (st.ERR_MOD.NERR != 0) break;
      for (int q = 1; q <= std::min(nx, kPoints); ++q) XINCR(st, q, lx);
    }
    OUTLAY(st, out, st.LAYCOM_MOD.LN, false);
  }
  std::fclose(out);
}

// What a clean read promises the solver: a polarisation it knows, and
// every layer the cards described a medium (a positive index, or index 0
// with loss: a metal). Anything else is a deck the reader should have
// refused.
void checkClean(const Session& st) {
  const auto& Q = st.QEFFIR_MOD;
  bool ok = st.BDYCON_MOD.KPOL == 1 || st.BDYCON_MOD.KPOL == 2;
  for (int L = 1; L <= std::min(st.LAYCOM_MOD.LN, 100); ++L)
    if (st.layerPlaces.line[L] != 0)
      ok = ok && (Q.NREAL[L] > 0.0 || (Q.NREAL[L] == 0.0 && Q.NLOSS[L] != 0.0));
  if (!ok) {
    std::fprintf(stderr, "==fuzz== a deck read without fault holds a stack no medium has\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& st = fz::session();
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  fz::begin("");
  const std::size_t cut = in.find(kSplit);
  fz::file("fuzz.l98", in.substr(0, cut));
  if (cut != std::string_view::npos) {
    fz::file("TEMP_LUNII", in.substr(cut + kSplit.size()));
    st.EDFL_MOD.MYEDITFILE = 1;
  }
  st.FILESM_MOD.TFILE = "fuzz.l98";
  fz::run([&] {
    RDNPT(st, st.FILESM_MOD.TFILE);
    if (st.ERR_MOD.NERR == 0) checkClean(st);
    if (st.ERR_MOD.NERR == 0) sweepDeckWork(st);
  });
  return 0;
}
