// The result record (see record.h).
#include "output/record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/index.h"
#include "fields/profile.h"
#include "materials/neffsub.h"
#include "solver/everymode.h"
#include "solver/structure.h"

namespace {

constexpr double kUmPerCm = 1.0E4;
// 10 log10(e): dB per neper of power.
constexpr double kDbPerNeper = 4.342944819032518;
// The layers a mode's record names as holding the most of its light.
constexpr std::size_t kStrongest = 3;

std::string statusOf(const State& st, int km) {
  if (km >= 5 && km <= 7) return "converged";
  if (km == 4) return "not converged";
  const int kgss = st.KASETS_MOD.KGSS;
  if (km == kNoMode && kgss == 4) return "no mode of this order";
  if (km == kNoMode && kgss == 5 && st.MODSET_MOD.guidedModes >= 0)
    return "no further root in the window";
  return "not searched";
}

// The layers whose confinement factors FLDINT computes: every layer with
// GAMALL, otherwise those listed on LAYGAM within the stack.
std::vector<int> gammaLayers(const State& st) {
  std::vector<int> v;
  const int LN = st.LAYCOM_MOD.LN;
  if (st.GAMSEL_MOD.GAMCALC != 0) {
    for (int L = 1; L <= LN; ++L) v.push_back(L);
    return v;
  }
  const auto& lp = st.LOOP_MOD;
  for (int i = 1; i <= std::min(lp.LAYCNT, 100); ++i) {
    const int L = lp.LAYOUT[at(i)];
    if (L >= 1 && L <= LN && std::find(v.begin(), v.end(), L) == v.end()) v.push_back(L);
  }
  return v;
}

}  // namespace

Layer layerOf(const State& st, int L) {
  Layer r;
  r.n = st.QEFFIR_MOD.NREAL[at(L)];
  r.loss = st.QEFFIR_MOD.NLOSS[at(L)];
  // The claddings are semi-infinite: the deck's TL of them is not used.
  const bool outer = L == 1 || L == st.LAYCOM_MOD.LN;
  r.thickness = outer ? 0.0 : st.LAYCOM_MOD.TL[at(L)];
  const auto& laymat = st.layerMaterials;
  if (laymat.MATSYS[at(L)] >= 0 && laymat.N[at(L)] == r.n) {
    r.matsys = laymat.MATSYS[at(L)] / 10.0;
    r.material = matName(laymat.MATSYS[at(L)]);
    r.x = laymat.X[at(L)];
    r.y = laymat.Y[at(L)];
  }
  return r;
}

std::vector<Layer> layersOf(const State& st) {
  std::vector<Layer> v;
  for (int L = 1; L <= std::min(st.LAYCOM_MOD.LN, 100); ++L) v.push_back(layerOf(st, L));
  return v;
}

std::optional<double> gammaOf(const Point& p, const Mode& m, int L) {
  if (!m.converged) return std::nullopt;
  for (std::size_t i = 0; i < p.gammaLayers.size() && i < m.gamma.size(); ++i)
    if (p.gammaLayers[i] == L) return m.gamma[i];
  return std::nullopt;
}

std::vector<std::pair<int, double>> strongestLayers(const Structure& S, const BdyconRecord& B,
                                                    Complex QZ, int leaks, std::size_t count) {
  std::vector<std::pair<int, double>> v;
  if (leaks != 0 || B.KBC1 > 1 || B.KBC2 > 1) return v;
  // The layers of the mode: from the first condition's to the one below
  // the second's.
  const std::vector<double> g = confinement(modeProfile(S, physicalSheet(S, B, 0), QZ));
  for (int L = B.L1; L <= B.L2 + 1; ++L) {
    const double share = at(L) < g.size() ? g[at(L)] : std::nan("");
    if (!std::isfinite(share)) return {};  // the power integral does not exist
    v.emplace_back(L, share);
  }
  const auto largest = [](const auto& a, const auto& b) {
    return a.second > b.second || (a.second == b.second && a.first < b.first);
  };
  const std::size_t n = std::min(count, v.size());
  std::partial_sort(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), v.end(), largest);
  v.resize(n);
  return v;
}

std::vector<int> allGammaLayers(const std::vector<Point>& points) {
  std::vector<int> v;
  for (const auto& p : points) v.insert(v.end(), p.gammaLayers.begin(), p.gammaLayers.end());
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

void setKind(Mode& m, int leaks) {
  m.kind = leaks == 0 ? "guided" : "leaky";
  m.leaksInto = leaks == 1 ? "top" : leaks == 2 ? "bottom" : leaks == 3 ? "both" : "";
}

int leaksCode(const Mode& m) {
  return m.leaksInto == "top" ? 1 : m.leaksInto == "bottom" ? 2 : m.leaksInto == "both" ? 3 : 0;
}

double modalLossPerCm(Complex neff, double wvl) {
  return 2.0 * (2.0 * std::numbers::pi / wvl) * neff.imag() * kUmPerCm;
}

double modalLossDbPerCm(Complex neff, double wvl) {
  return kDbPerNeper * modalLossPerCm(neff, wvl);
}

void Recorder::mode(const State& st, int M) {
  Mode m;
  m.slot = M;
  const auto& f = st.FIELD_MOD;
  const auto& ftfeld = st.FTFELD_MOD;
  // FIELDS hands a mode's samples to FTFELD under these conditions only.
  const auto& K = st.KASETS_MOD;
  const bool sampled = st.QEFFIR_MOD.LXYOPT < 1 && K.KDOF > 1 && K.KOUF > 1;
  if (sampled && (st.PLOT_MOD.NFPLT > 0 || st.PLOT_MOD.IFFPLT > 0)) {
    m.fwhpNear = f.FWHPN;
    for (int I = 1; I <= ftfeld.N; ++I) {
      m.nearX.push_back(f.XXFT[at(I)]);
      m.nearE.push_back(f.FYXFT[at(I)]);
    }
  }
  if (sampled && st.PLOT_MOD.IFFPLT != 0) {
    m.fwhpFar = f.FWHPF;
    for (int I = 1; I <= ftfeld.NTOTAL; ++I) {
      m.farTheta.push_back(ftfeld.THETAA[at(I)]);
      m.farIntensity.push_back(ftfeld.FFIELD[at(I)]);
      m.farPhase.push_back(ftfeld.FFPHAS[at(I)]);
    }
  }
  fields_.push_back(std::move(m));
}

void Recorder::point(const State& st) { add(finish(st)); }

Point Recorder::finish(const State& st) {
  Point p;
  p.swept = sweptValues(st);
  p.wavelength = st.LAYCOM_MOD.WVL;
  p.polarisation = st.BDYCON_MOD.KPOL == 2 ? Polarisation::TM : Polarisation::TE;
  p.gammaLayers = gammaLayers(st);
  p.layers = layersOf(st);
  const auto& modset = st.MODSET_MOD;
  for (int M = 1; M <= std::min(modset.NM, 10); ++M) {
    Mode m;
    for (auto& f : fields_)
      if (f.slot == M) m = std::move(f);
    m.slot = M;
    m.order = M + st.KASETS_MOD.MO;
    m.km = modset.KM[at(M)];
    m.status = statusOf(st, m.km);
    m.converged = m.km >= 5 && m.km <= 7;
    // The complete searches fill slot M with order M + MO. The others
    // find roots near their guesses, whichever order each is: a root's
    // order is the number of zeros of its field, the whole half-waves of
    // its phase integral PHM.
    // The searches of every kind of mode and the window give each root the
    // zeros of its field.
    const int KGSS = st.KASETS_MOD.KGSS;
    const double phase = modset.PHM[at(M)].real();
    if (m.converged && modset.order[at(M)] >= 0)
      m.order = modset.order[at(M)];
    else if (m.converged && KGSS != 4 && KGSS != 5 && phase >= 0.0 && phase < 1.0E9)
      m.order = static_cast<int>(phase);
    m.label = luntar98::name(p.polarisation) + std::to_string(m.order);
    if (m.converged) setKind(m, modset.leaks[at(M)]);
    // FLDINT gives factors to the converged modes: the others' are NaN.
    m.gamma.assign(p.gammaLayers.size(), std::numeric_limits<double>::quiet_NaN());
    if (m.converged) {
      m.qz = modset.QZM[at(M)];
      m.neff = st.QEFFIR_MOD.WZM[at(M)];
      // What imaginary part a bound mode of a lossless stack carries is
      // the root finder's rounding: its loss is exactly 0, not a gain.
      if (boundWithoutLoss(st.STRUCT_MOD, st.BDYCON_MOD.L1, st.BDYCON_MOD.L2, m.qz)) {
        m.qz.imag(0.0);
        m.neff.imag(0.0);
      }
      m.phm = modset.PHM[at(M)];
      m.lossPerCm = modalLossPerCm(m.neff, p.wavelength);
      m.lossDbPerCm = modalLossDbPerCm(m.neff, p.wavelength);
      for (std::size_t i = 0; i < p.gammaLayers.size(); ++i)
        m.gamma[i] = st.FIELD_MOD.RA[at(M)][at(p.gammaLayers[i])];
      addSlopes(m, st, M, p.layers, st.OUTFLAG_MOD.gradOut != 0);
      m.strongest =
          strongestLayers(st.STRUCT_MOD, st.BDYCON_MOD, m.qz, modset.leaks[at(M)], kStrongest);
    }
    p.modes.push_back(std::move(m));
  }
  p.leftOut = modset.leftOut;
  p.unanswered = modset.noAnswer;
  fields_.clear();
  return p;
}

void Recorder::add(Point&& p) {
  p.index = ++count_;
  for (const auto& m : p.modes)
    if (m.km == 4) unconverged_ = true;
  if (sink_) sink_(std::move(p));
  else points_.push_back(std::move(p));
}

