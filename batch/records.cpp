// The machine-readable results (see records.h).
#include "batch/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "batch/args.h"

namespace {

// A CSV number: the shortest text that reads back as v; empty for a
// value that is no number.
std::string num(double v) {
  if (!std::isfinite(v)) return "";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string opt(const std::optional<double>& v) { return v ? num(*v) : ""; }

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

nlohmann::ordered_json complexJson(Complex z) { return {{"re", z.real()}, {"im", z.imag()}}; }
nlohmann::ordered_json optJson(const std::optional<double>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void WRITEMODESCSV(std::ostream& out, const std::vector<PointResult>& points) {
  const auto swept = sweptLabels(points);
  const auto layers = GAMMALAYERS(points);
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
                         p.polarisation, MODELABEL(p, m), m.status, std::to_string(m.km),
                         value(m.neff.real()), value(m.neff.imag()), value(m.qz.real()),
                         value(m.qz.imag()), value(LOSS_PER_CM(m.neff, p.wvl)),
                         value(LOSS_DB_PER_CM(m.neff, p.wvl)), value(m.phm.real()),
                         value(m.phm.imag())});
      for (int L : layers) c.push_back(opt(GAMMAOF(p, m, L)));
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
      const std::string label = MODELABEL(p, m);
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
    for (std::size_t i = 0; i < p.layers.size(); ++i) {
      const LayerResult& l = p.layers[i];
      json jl{{"layer", i + 1}, {"n", l.n}, {"loss_per_um", l.loss}, {"thickness_um", l.thickness}};
      if (l.matsys) jl["material"] = {{"matsys", *l.matsys}, {"system", l.material}, {"x", l.x}, {"y", l.y}};
      ls.push_back(jl);
    }
    jp["layers"] = ls;
    json ms = json::array();
    for (const auto& m : p.modes) {
      json jm{{"slot", m.slot}, {"mode_order", m.order}, {"polarisation", p.polarisation},
              {"label", MODELABEL(p, m)}, {"status", m.status}, {"km", m.km}};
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
