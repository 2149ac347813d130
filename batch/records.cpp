// The machine-readable results (see records.h).
#include "batch/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "batch/args.h"
#include "deck/caserec.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double kUmPerCm = 1.0E4;
// 10 log10(e): dB per neper of power.
constexpr double kDbPerNeper = 4.342944819032518;

std::string statusOf(const State& st, int km) {
  if (km >= 5 && km <= 7) return "converged";
  if (km == 4) return "not converged";
  const int kgss = st.KASETS_MOD.KGSS;
  if (km == KM_NOMODE && kgss == 4) return "no mode of this order";
  if (km == KM_NOMODE && kgss == 5 && st.MODSET_MOD.NGM >= 0) return "no further root in the window";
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

// A CSV number: the shortest text that reads back as v; empty for a
// value that is no number.
std::string num(double v) {
  if (!std::isfinite(v)) return "";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string opt(const std::optional<double>& v) { return v ? num(*v) : ""; }

std::string modeLabel(const PointResult& p, const ModeResult& m) {
  return p.polarisation + std::to_string(m.order);
}

// A CSV cell: quoted when it holds a separator or a quote.
std::string cell(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q += '"';
    q += ch;
  }
  return q + "\"";
}

void row(std::ostream& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << cell(cells[i]);
  out << "\n";
}

// The swept labels of the run in order of appearance: every point sweeps
// the same values, but a level can stop early on a fault.
std::vector<std::string> sweptLabels(const std::vector<PointResult>& points) {
  std::vector<std::string> v;
  for (const auto& p : points)
    for (const auto& s : p.swept)
      if (std::find(v.begin(), v.end(), s.label) == v.end()) v.push_back(s.label);
  return v;
}

std::string sweptValue(const PointResult& p, const std::string& label) {
  for (const auto& s : p.swept)
    if (s.label == label) return s.whole ? std::to_string(std::lround(s.value)) : num(s.value);
  return "";
}

std::vector<int> allGammaLayers(const std::vector<PointResult>& points) {
  std::vector<int> v;
  for (const auto& p : points) v.insert(v.end(), p.gammaLayers.begin(), p.gammaLayers.end());
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

std::optional<double> gammaOf(const PointResult& p, const ModeResult& m, int layer) {
  for (std::size_t i = 0; i < p.gammaLayers.size() && i < m.gamma.size(); ++i)
    if (p.gammaLayers[i] == layer) return m.gamma[i];
  return std::nullopt;
}

nlohmann::ordered_json complexJson(Complex z) { return {{"re", z.real()}, {"im", z.imag()}}; }
nlohmann::ordered_json optJson(const std::optional<double>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

double LOSS_PER_CM(Complex neff, double wvl) {
  return 2.0 * (2.0 * std::numbers::pi / wvl) * neff.imag() * kUmPerCm;
}

double LOSS_DB_PER_CM(Complex neff, double wvl) { return kDbPerNeper * LOSS_PER_CM(neff, wvl); }

void Recorder::mode(const State& st, int M) {
  ModeResult m;
  m.slot = M;
  const auto& f = st.FIELD_MOD;
  const auto& r = st.FTFELD_MOD;
  // FIELDS hands a mode's samples to FTFELD under these conditions only.
  const auto& K = st.KASETS_MOD;
  const bool sampled = st.QEFFIR_MOD.LXYOPT < 1 && K.KDOF > 1 && K.KOUF > 1;
  if (sampled && (st.PLOT_MOD.NFPLT > 0 || st.PLOT_MOD.IFFPLT > 0)) {
    m.fwhpNear = f.FWHPN;
    for (int I = 1; I <= r.N; ++I) {
      m.nearX.push_back(f.XXFT[at(I)]);
      m.nearE.push_back(f.FYXFT[at(I)]);
    }
  }
  if (sampled && st.PLOT_MOD.IFFPLT != 0) {
    m.fwhpFar = f.FWHPF;
    for (int I = 1; I <= r.NTOTAL; ++I) {
      m.farTheta.push_back(r.THETAA[at(I)]);
      m.farIntensity.push_back(r.FFIELD[at(I)]);
      m.farPhase.push_back(r.FFPHAS[at(I)]);
    }
  }
  fields_.push_back(std::move(m));
}

void Recorder::point(const State& st) {
  PointResult p;
  p.index = static_cast<int>(points_.size()) + 1;
  p.swept = SWEPT(st);
  p.wvl = st.LAYCOM_MOD.WVL;
  p.polarisation = st.BDYCON_MOD.KPOL == 2 ? "TM" : "TE";
  p.gammaLayers = gammaLayers(st);
  for (int L = 1; L <= std::min(st.LAYCOM_MOD.LN, 100); ++L)
    p.layers.push_back({st.QEFFIR_MOD.NREAL[at(L)], st.QEFFIR_MOD.NLOSS[at(L)],
                        st.LAYCOM_MOD.TL[at(L)]});
  const auto& S = st.MODSET_MOD;
  for (int M = 1; M <= std::min(S.NM, 10); ++M) {
    ModeResult m;
    for (auto& f : fields_)
      if (f.slot == M) m = std::move(f);
    m.slot = M;
    m.order = M + st.KASETS_MOD.MO;
    m.km = S.KM[at(M)];
    m.status = statusOf(st, m.km);
    m.converged = m.km >= 5 && m.km <= 7;
    if (m.converged) {
      m.qz = S.QZM[at(M)];
      m.neff = st.QEFFIR_MOD.WZM[at(M)];
      m.phm = S.PHM[at(M)];
      // FLDINT gives factors to the converged modes.
      for (int L : p.gammaLayers) m.gamma.push_back(st.FIELD_MOD.RA[at(M)][at(L)]);
    }
    p.modes.push_back(std::move(m));
  }
  fields_.clear();
  points_.push_back(std::move(p));
}

bool Recorder::unconverged() const {
  for (const auto& p : points_)
    for (const auto& m : p.modes)
      if (m.km == 4) return true;
  return false;
}

void WRITEMODESCSV(std::ostream& out, const std::vector<PointResult>& points) {
  const auto swept = sweptLabels(points);
  const auto layers = allGammaLayers(points);
  std::vector<std::string> head{"point"};
  head.insert(head.end(), swept.begin(), swept.end());
  for (const char* h : {"wavelength_um", "slot", "mode_order", "polarisation", "label", "status",
                        "km", "neff_re", "neff_im", "qz_re", "qz_im", "alpha_1_per_cm",
                        "alpha_db_per_cm", "phm_re", "phm_im"})
    head.emplace_back(h);
  for (int L : layers) head.push_back("gamma_" + std::to_string(L));
  head.emplace_back("fwhp_near_um");
  head.emplace_back("fwhp_far_deg");
  row(out, head);
  for (const auto& p : points)
    for (const auto& m : p.modes) {
      std::vector<std::string> c{std::to_string(p.index)};
      for (const auto& s : swept) c.push_back(sweptValue(p, s));
      auto value = [&](double v) { return m.converged ? num(v) : ""; };
      c.insert(c.end(), {num(p.wvl), std::to_string(m.slot), std::to_string(m.order),
                         p.polarisation, modeLabel(p, m), m.status, std::to_string(m.km),
                         value(m.neff.real()), value(m.neff.imag()), value(m.qz.real()),
                         value(m.qz.imag()), value(LOSS_PER_CM(m.neff, p.wvl)),
                         value(LOSS_DB_PER_CM(m.neff, p.wvl)), value(m.phm.real()),
                         value(m.phm.imag())});
      for (int L : layers) c.push_back(opt(gammaOf(p, m, L)));
      c.push_back(opt(m.fwhpNear));
      c.push_back(opt(m.fwhpFar));
      row(out, c);
    }
}

void WRITEFIELDSCSV(std::ostream& out, const std::vector<PointResult>& points) {
  row(out, {"point", "slot", "label", "field", "x_um", "theta_deg", "intensity", "e_re", "e_im",
            "phase_deg"});
  for (const auto& p : points)
    for (const auto& m : p.modes) {
      const std::string pt = std::to_string(p.index), slot = std::to_string(m.slot);
      const std::string label = modeLabel(p, m);
      for (std::size_t i = 0; i < m.nearX.size(); ++i) {
        const Complex e = m.nearE[i];
        row(out, {pt, slot, label, "near", num(m.nearX[i]), "", num(std::norm(e)), num(e.real()),
                  num(e.imag()), ""});
      }
      for (std::size_t i = 0; i < m.farTheta.size(); ++i)
        row(out, {pt, slot, label, "far", "", num(m.farTheta[i]), num(m.farIntensity[i]), "", "",
                  num(m.farPhase[i])});
    }
}

void WRITEJSON(std::ostream& out, const RunInfo& run, const std::vector<PointResult>& points) {
  using json = nlohmann::ordered_json;
  json j;
  j["program"] = "luntar98";
  j["version"] = std::string(kVersion);
  j["deck"] = run.deck;
  j["prefix"] = run.prefix;
  j["settings"] = {{"set", run.sets}, {"exact", run.exact}, {"kgss", run.kgss},
                   {"modes_wanted", run.mn}, {"polarisation", run.kpol == 2 ? "TM" : "TE"}};
  j["units"] = {{"wavelength", "um"}, {"thickness", "um"}, {"loss", "1/um (amplitude)"},
                {"alpha", "1/cm (power)"}, {"x", "um"}, {"theta", "deg"}, {"fwhp_near", "um"},
                {"fwhp_far", "deg"}};
  json pts = json::array();
  for (const auto& p : points) {
    json jp;
    jp["point"] = p.index;
    json sw = json::object();
    for (const auto& s : p.swept) sw[s.label] = s.whole ? json(std::lround(s.value)) : json(s.value);
    jp["swept"] = sw;
    jp["wavelength_um"] = p.wvl;
    json ls = json::array();
    for (std::size_t i = 0; i < p.layers.size(); ++i)
      ls.push_back({{"layer", i + 1}, {"n", p.layers[i].n}, {"loss_per_um", p.layers[i].loss},
                    {"thickness_um", p.layers[i].thickness}});
    jp["layers"] = ls;
    json ms = json::array();
    for (const auto& m : p.modes) {
      json jm{{"slot", m.slot}, {"mode_order", m.order}, {"polarisation", p.polarisation},
              {"label", modeLabel(p, m)}, {"status", m.status}, {"km", m.km}};
      if (m.converged) {
        jm["neff"] = complexJson(m.neff);
        jm["qz"] = complexJson(m.qz);
        jm["alpha_1_per_cm"] = LOSS_PER_CM(m.neff, p.wvl);
        jm["alpha_db_per_cm"] = LOSS_DB_PER_CM(m.neff, p.wvl);
        jm["phm"] = complexJson(m.phm);
        json g = json::object();
        for (std::size_t i = 0; i < m.gamma.size() && i < p.gammaLayers.size(); ++i)
          g[std::to_string(p.gammaLayers[i])] = optJson(m.gamma[i]);
        jm["gamma"] = g;
      }
      jm["fwhp_near_um"] = optJson(m.fwhpNear);
      jm["fwhp_far_deg"] = optJson(m.fwhpFar);
      if (!m.nearX.empty()) {
        json x = json::array(), i2 = json::array(), re = json::array(), im = json::array();
        for (std::size_t i = 0; i < m.nearX.size(); ++i) {
          x.push_back(m.nearX[i]);
          i2.push_back(std::norm(m.nearE[i]));
          re.push_back(m.nearE[i].real());
          im.push_back(m.nearE[i].imag());
        }
        jm["near_field"] = {{"x_um", x}, {"intensity", i2}, {"re", re}, {"im", im}};
      }
      if (!m.farTheta.empty())
        jm["far_field"] = {{"theta_deg", m.farTheta}, {"intensity", m.farIntensity},
                           {"phase_deg", m.farPhase}};
      ms.push_back(jm);
    }
    jp["modes"] = ms;
    pts.push_back(jp);
  }
  j["points"] = pts;
  out << j.dump(1) << "\n";
}
