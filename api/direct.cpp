// The library's solve on the stack itself (see direct.h).
#include "api/direct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/index.h"
#include "materials/neffsub.h"
#include "output/record.h"
#include "solver/everymode.h"
#include "solver/polish.h"

namespace api {

using luntar98::Complex;
using luntar98::EvaluationError;
using luntar98::Guide;
using luntar98::Layer;
using luntar98::Mode;
using luntar98::ModeShape;
using luntar98::Options;
using luntar98::Point;
using luntar98::Stack;

namespace {

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

std::invalid_argument fault(int L, const std::string& what) {
  if (L == 0) return std::invalid_argument("layer: " + what);
  return std::invalid_argument("stack: layer " + std::to_string(L) + ": " + what);
}

// The values of layer L (0: a layer on its own) that no stack can hold: a
// loss or thickness that is no number, a negative thickness (the outer
// layers' is not used), a negative index or n = 0 without loss.
void checkValues(const Layer& l, int L, bool outer) {
  if (!std::isfinite(l.loss)) throw fault(L, "loss " + num(l.loss) + " is not a number");
  if (!outer && (!(l.thickness >= 0.0) || !std::isfinite(l.thickness)))
    throw fault(L, "thickness " + num(l.thickness) + " um is not a number >= 0");
  if (l.matsys) return;  // the model gives the index
  if (!(l.n >= 0.0) || !std::isfinite(l.n))
    throw fault(L, "index n = " + num(l.n) + " is not a positive number");
  // n = 0 is a layer of pure loss (a metal: eps = -kappa**2); without
  // loss it is no medium.
  if (l.n == 0.0 && l.loss == 0.0)
    throw fault(L, "index n = 0 without loss is no medium: give n > 0, or a loss for a metal");
}

// The index of layer L at the wavelength: n, or its material model's.
double indexOf(const Layer& l, int L, double wvl) {
  if (!l.matsys) {
    return l.n;
  }
  const int code = systemCode(*l.matsys);
  // Systems below 10 and above 70 have no second composition.
  const double y = code < 10 || code > 70 ? 0.0 : l.y;
  double n = 0.0;
  const MatStatus s = NEFFSUB(code, l.x, y, wvl, n);
  if (s == MatStatus::NoSystem) throw fault(L, "no material system " + num(*l.matsys));
  if (s == MatStatus::CompRange)
    throw fault(L, std::string(matName(code)) + " takes " + matRange(code) + ", not x = " +
                       num(l.x) + ", y = " + num(y));
  if (s != MatStatus::Ok)
    throw fault(L, std::string(matName(code)) + " gives no index at x = " + num(l.x) +
                       ", y = " + num(y) + ", wavelength " + num(wvl) + " um (" + matText(s) +
                       ")");
  return n;
}

Mode modeOf(const Guide& g, const std::shared_ptr<const Guide>& guide, const KindedMode& r,
            int slot, const Options& options) {
  Mode m;
  m.slot = slot;
  m.order = r.order;
  m.km = r.KM;
  m.converged = r.KM >= 5 && r.KM <= 7;
  m.status = m.converged ? "converged" : "not converged";
  m.label = (g.B.KPOL == 2 ? "TM" : "TE") + std::to_string(r.order);
  setKind(m, r.leaks);
  m.qz = r.QZ;
  auto shape = shapeOf(guide, r.QZ, r.leaks);
  const ModeProfile& P = shape->profile;
  // sqrt(QZ) as SYSMAT's level 5 takes it: a zero imaginary part is +0.
  m.neff = std::sqrt(r.QZ.imag() == 0.0 ? Complex(r.QZ.real(), 0.0) : r.QZ);
  m.phm = Complex(P.PHR.real() / std::numbers::pi, P.PHI.imag() / std::numbers::ln10);
  if (m.converged) {
    m.lossPerCm = modalLossPerCm(m.neff, g.S.WVL);
    m.lossDbPerCm = modalLossDbPerCm(m.neff, g.S.WVL);
  }
  if (options.allGamma) {
    const std::vector<double> gamma = confinement(P);
    m.gamma.assign(gamma.begin() + 1, gamma.end());
  }
  if (options.derivatives && m.converged)
    addSlopes(m, g.S, physicalSheet(g.S, g.B, r.leaks), g.layers, true);
  m.shape = std::move(shape);
  return m;
}

}  // namespace

std::shared_ptr<const Guide> guideOf(const Stack& stack) {
  const double wvl = stack.wavelength;
  if (!(wvl > 0.0) || !std::isfinite(wvl))
    throw std::invalid_argument("stack: wavelength " + num(wvl) + " um is not a positive number");
  const int LM = static_cast<int>(stack.layers.size());
  if (LM < 2) throw std::invalid_argument("stack: a stack needs at least two layers");
  auto g = std::make_shared<Guide>();
  g->stack = stack;
  Structure& S = g->S;
  BdyconRecord& B = g->B;
  const auto& bc = stack.boundary;
  B.KPOL = stack.polarisation == luntar98::Polarisation::TM ? 2 : 1;
  B.KBC1 = bc.kbc1;
  B.KBC2 = bc.kbc2;
  B.KBD1 = bc.kbd1;
  B.KBD2 = bc.kbd2;
  B.APB1 = bc.apb1;
  B.APB2 = bc.apb2;
  B.L1 = 1;
  B.L2 = LM - 1;
  B.KBCO = (B.KBC1 > 0 ? 1 : 0) + (B.KBC2 > 0 ? 2 : 0);
  B.VPB1 = Complex{std::cos(B.APB1 * std::numbers::pi), std::sin(B.APB1 * std::numbers::pi)};
  B.VPB2 = Complex{std::cos(B.APB2 * std::numbers::pi), std::sin(B.APB2 * std::numbers::pi)};

  S.resize(LM);
  S.LM = LM;
  S.LL = LM - 1;
  S.LK = LM - 2;
  S.WVL = wvl;
  S.KS = 2.0 * std::numbers::pi / wvl;
  S.KPOL = B.KPOL;
  g->layers.reserve(stack.layers.size());
  for (int L = 1; L <= LM; ++L) {
    Layer l = stack.layers[at(L - 1)];
    const bool outer = L == 1 || L == LM;
    checkValues(l, L, outer);
    l.n = indexOf(l, L, wvl);
    if (l.matsys) l.material = matName(systemCode(*l.matsys));
    if (outer) l.thickness = 0.0;
    // PE = (n + i kappa)**2, kappa = NLOSS/KO, as PUTSIN forms it.
    const double kappa = l.loss / S.KS;
    S.PE[at(L)] = Complex(l.n * l.n - kappa * kappa, l.n * 2.0 * kappa);
    S.TL[at(L)] = l.thickness;
    S.TR[at(L)] = Complex(S.KS * l.thickness, 0.0);
    S.QN[at(L)] = S.PE[at(L)] * S.PM;
    S.YN[at(L)] = 1.0 / ((B.KPOL < 2 ? S.PM : S.PE[at(L)]) * S.KF);
    if (L > 1 && L < LM) S.XL[at(L)] = S.XL[at(L - 1)] + l.thickness;
    g->layers.push_back(std::move(l));
  }
  S.XL[at(LM)] = S.XL[at(LM - 1)];
  return g;
}

std::shared_ptr<const ModeShape> shapeOf(const std::shared_ptr<const Guide>& guide, Complex QZ,
                                         int leaks) {
  auto shape = std::make_shared<ModeShape>();
  shape->guide = guide;
  const Guide& g = *guide;
  const BdyconRecord B = physicalSheet(g.S, g.B, leaks >= 0 ? leaks : leaksOf(g.S, g.B, QZ));
  shape->profile = modeProfile(g.S, B, QZ);
  return shape;
}

Point solveGuide(const std::shared_ptr<const Guide>& guide, const Options& options) {
  const Guide& g = *guide;
  KasetsRecord K;
  K.polish = 1;
  if (g.B.KBC1 > 1 || g.B.KBC2 > 1)
    throw EvaluationError("stack: every mode needs open boundaries (kbc1, kbc2 <= 1)");
  EveryModeResult r = everyMode(g.S, g.B, K, std::max(options.maxLoss, 0.0));
  if (!r.answered) throw EvaluationError("stack: " + r.why);
  Point p;
  p.index = 1;
  p.wavelength = g.S.WVL;
  p.polarisation = g.B.KPOL == 2 ? luntar98::Polarisation::TM : luntar98::Polarisation::TE;
  p.layers = g.layers;
  if (options.allGamma)
    for (int L = 1; L <= g.S.LM; ++L) p.gammaLayers.push_back(L);
  // options.modes: the lowest orders of the guided modes only.
  const int guided = options.modes > 0 ? std::min(options.modes, r.guided) : r.guided;
  for (int i = 0; i < static_cast<int>(r.modes.size()); ++i) {
    if (i >= guided && i < r.guided) continue;
    const KindedMode& o = r.modes[at(i)];
    p.modes.push_back(
        modeOf(g, guide, o, static_cast<int>(p.modes.size()) + 1, options));
  }
  return p;
}

}  // namespace api

namespace luntar98 {

std::shared_ptr<const ModeShape> shapeOf(const Stack& stack, Complex qz) {
  return api::shapeOf(api::guideOf(stack), qz);
}

void checkLayer(const Layer& layer) { api::checkValues(layer, 0, false); }

const Stack& stackOf(const ModeShape& shape) { return shape.guide->stack; }

GammaSlopes gammaSlopes(const Mode& m, int layer) {
  if (!m.shape || !m.converged) throw EvaluationError("this mode has no shape: it was not solved");
  const Guide& g = *m.shape->guide;
  const int LM = g.S.LM;
  if (layer < 1 || layer > LM)
    throw std::invalid_argument("gammaSlopes: no layer " + std::to_string(layer) + " in a stack of " +
                                std::to_string(LM));
  const int leaks = leaksCode(m);
  Mode slopes = m;
  if (slopes.dneffDindex.empty()) {
    slopes.groupIndex.reset();
    addSlopes(slopes, g.S, physicalSheet(g.S, g.B, leaks), g.layers, true);
    if (slopes.dneffDindex.empty())
      throw EvaluationError("the derivatives of this mode do not exist (a double root, or cut-off)");
  }
  // The factor on the stack with one value moved by h, at the root
  // continued along the tangent dQZ/dp = 2 n_eff dn_eff/dp.
  auto factorAt = [&](Stack s, Complex dneff, double h) {
    const auto shifted = api::guideOf(s);
    const BdyconRecord B = physicalSheet(shifted->S, shifted->B, leaks);
    // The tangent's step misses the root by order h**2, more than a polish
    // takes by default for the same root.
    const Complex QZ = polishRoot(shifted->S, B, m.qz + 2.0 * m.neff * dneff * h, 1.0E-3);
    return confinement(modeProfile(shifted->S, B, QZ))[at(layer)];
  };
  auto slope = [&](auto shift, Complex dneff, double h) {
    auto f = [&](double d) {
      Stack s = g.stack;
      shift(s, d);
      return factorAt(s, dneff, d);
    };
    const double d1 = (f(h) - f(-h)) / (2.0 * h), d2 = (f(h / 2) - f(-h / 2)) / h;
    return (4.0 * d2 - d1) / 3.0;
  };
  GammaSlopes r;
  r.thickness.assign(static_cast<std::size_t>(LM), 0.0);
  r.index.assign(static_cast<std::size_t>(LM), 0.0);
  for (int L = 1; L <= LM; ++L) {
    const std::size_t i = at(L - 1);
    if (L > 1 && L < LM) {
      // A layer of no thickness has a slope on one side only.
      const double t = g.stack.layers[i].thickness;
      r.thickness[i] = t > 0.0 ? slope([i](Stack& s, double d) { s.layers[i].thickness += d; },
                                       slopes.dneffDthickness[i], std::min(1.0E-3, 0.01 * t))
                               : std::numeric_limits<double>::quiet_NaN();
    }
    // A model layer's index is its model's: the shift makes it a plain index.
    const double n = g.layers[i].n;
    r.index[i] = slope(
        [i, n](Stack& s, double d) {
          s.layers[i].matsys.reset();
          s.layers[i].n = n + d;
        },
        slopes.dneffDindex[i], 1.0E-4);
  }
  return r;
}

std::vector<Complex> Mode::field(const std::vector<double>& x) const {
  if (!shape) throw EvaluationError("this mode has no field: it was not solved");
  return profileAt(shape->guide->S, shape->profile, x);
}

}  // namespace luntar98
