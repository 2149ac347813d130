// The sampling of one mode refined until its widths settle (declared in
// modefield.h): FWHPTOL > 0 asks for a near and far field whose widths
// FWHPN and FWHPF no longer move with the step or the window.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/fmt.h"
#include "common/index.h"
#include "fields/fieldrec.h"
#include "fields/ftfeld.h"
#include "fields/modefield.h"
#include "fields/trace.h"

namespace modefield {

namespace {

constexpr int kMoreDecay = 2;  // decay lengths added to the window per refinement
constexpr int kRounds = 12;    // refinements of step and window at most

// The widths one sampling gives, and the sampling's own account.
struct Trial {
  double N = 0.0, F = 0.0;  // FWHPN, um, and FWHPF, deg
  Sampled run;
};


bool settled(const Trial& from, const Trial& to, double tol) {
  return !to.run.full && widthChange(from.N, to.N) < tol && widthChange(from.F, to.F) < tol;
}

// Samples f over INFX decay lengths with the step DXIN (0: the automatic
// steps) and takes its widths, leaving no trace: no report lines, no file
// blocks, no notes. The widths and integrals FTFELD carries go on from it.
Trial trial(Run& r, const ModeFields& f, int infx, double dxin) {
  Samples s;
  Trial t;
  t.run = sample(r, f, infx, dxin, true, s);
  measure(r, s, true);
  t.N = r.FWHPN;
  t.F = r.FWHPF;
  return t;
}

}  // namespace

// The near and far field of mode M sampled finely enough that halving the
// step, or widening the window into the claddings by kMoreDecay decay
// lengths, changes FWHPN and FWHPF by less than FWHPTOL (relative). From
// the deck's sampling the grid becomes uniform, at the deck's DXIN or the
// finest automatic step (doubled while the samples overflow the table),
// then is refined where the widths still move: the step (which sets the
// near-field width) and the window (whose cut tails widen the far field)
// each on their own. A refinement that would fill the sample table is not
// taken: the report says the capacity was reached. The sampling found is
// then written as usual, with a line giving its step and window.
void refinedFields(Run& r, ModeFields& f) {
  const double tol = r.F.FWHPTOL;
  const int infx0 = r.F.INFX;
  const double dxin0 = r.F.DXIN;
  auto trial = [&r, &f](int infx, double dxin) { return ::modefield::trial(r, f, infx, dxin); };

  int infx = infx0;
  Trial cur = trial(infx, dxin0);
  double dx = dxin0 != 0.0 ? dxin0 : cur.run.finest;
  const bool usable = dx > 0.0 && std::isfinite(dx);
  if (usable) {
    // The uniform grid at the deck's step or the finest automatic one; a
    // step too fine for the table over this window is doubled until the
    // samples fit, as the table's own thinning would, but everywhere.
    if (dxin0 == 0.0) cur = trial(infx, dx);
    for (int k = 0; cur.run.full && k < kRounds; ++k) {
      dx *= 2.0;
      cur = trial(infx, dx);
    }
  }
  bool capped = cur.run.full, converged = false;
  double step = usable && !capped ? dx : dxin0;  // the step written; 0 the automatic steps
  if (usable && !capped) {
    for (int round = 0; round < kRounds; ++round) {
      // The step is settled when halving it moves the widths by less than
      // the tolerance, or, where half the step overflows the table, when
      // doubling it does.
      const Trial finer = trial(infx, dx / 2.0);
      const Trial coarser = trial(infx, 2.0 * dx);
      const bool coarseEnough = settled(coarser, cur, tol);
      const bool stepDone = finer.run.full ? coarseEnough : settled(cur, finer, tol);
      // The same for the window, widened or narrowed by kMoreDecay; a
      // wider window that overflows is tried at twice the step when the
      // doubled step is settled.
      double widerDx = dx;
      Trial wider = trial(infx + kMoreDecay, dx);
      if (wider.run.full && coarseEnough) {
        widerDx = 2.0 * dx;
        wider = trial(infx + kMoreDecay, widerDx);
      }
      bool windowDone = settled(cur, wider, tol);
      if (wider.run.full && infx > kMoreDecay)
        windowDone = settled(trial(infx - kMoreDecay, dx), cur, tol);
      if (stepDone && windowDone) {
        converged = true;
        break;
      }
      // A move that fills the table is refused; the other may still go.
      const bool widen = !windowDone && !wider.run.full;
      const bool refine = !stepDone && !finer.run.full && widerDx == dx;
      if (!refine && !widen) {
        capped = true;
        break;
      }
      if (widen) {
        infx += kMoreDecay;
        dx = widerDx;
        cur = wider;
      }
      if (refine && !widen) {
        dx /= 2.0;
        cur = finer;
      } else if (refine) {
        // Both at once may overflow where each alone did not: then the
        // step waits for the next round.
        const Trial both = trial(infx, dx / 2.0);
        if (!both.run.full) {
          dx /= 2.0;
          cur = both;
        }
      }
      step = dx;
    }
  }

  Samples& F = f.samples;
  sample(r, f, infx, step, false, F);
  f.sampled = true;
  if (r.out.OT)
    ed::put(r.out.OT, ed::Line()
          .slash()
          .A(" SAMPLING REFINED FOR FWHPTOL=")
          .E(tol, 10, 3)
          .A(":  STEP DX=")
          .E(step, 11, 4)
          .A(" UM,  WINDOW INFX=")
          .I(infx, 4)
          .A(" DECAY LENGTHS, X=")
          .F(F.ICNT > 0 ? F.XXFT[1] : 0.0, 10, 4)
          .A(" TO")
          .F(F.ICNT > 0 ? F.XXFT[at(F.ICNT)] : 0.0, 10, 4)
          .A(" UM,")
          .I(F.ICNT, 5)
          .A(" POINTS."));
  // The point is the case's KSUB: PUTSIN counts it once per point.
  if (!converged)
    warn(r, ed::Line()
             .A(" *** WARNING ... FWHPN AND FWHPF OF MODE")
             .I(f.M, 3)
             .A(" (ORDER")
             .I(f.MM, 3)
             .A(") AT POINT")
             .I(r.F.KSUB, 6)
             .slash()
             .A(" NOT SETTLED TO FWHPTOL: ")
             .A(capped ? "SAMPLE CAPACITY OF" : "REFINEMENTS STOPPED AT")
             .I(capped ? MAXPTS : kRounds, 5)
             .A(capped ? " POINTS REACHED." : " ROUNDS."));
  f.far = measure(r, F, false);
  f.measured = true;
}

}  // namespace modefield

double widthChange(double a, double b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  return m == 0.0 ? 0.0 : std::fabs(b - a) / m;
}
