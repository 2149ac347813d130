// The machine-readable results (see records.h).
#include "batch/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "batch/args.h"
#include "common/file.h"
#include "common/staging.h"

namespace {

using json = nlohmann::ordered_json;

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

// ---- the modes table ----------------------------------------------------

// The columns of the modes table that depend on the points: the swept
// labels in order of appearance (every point sweeps the same values, but
// a level can stop early on a fault) and the listed layers, ascending.
struct Columns {
  std::vector<std::string> swept;
  std::vector<int> layers;

  // Takes in those of p; true when one was new.
  bool grow(const Point& p) {
    bool grown = false;
    for (const auto& s : p.swept)
      if (std::find(swept.begin(), swept.end(), s.label) == swept.end()) {
        swept.push_back(s.label);
        grown = true;
      }
    for (int L : p.gammaLayers) {
      const auto at = std::lower_bound(layers.begin(), layers.end(), L);
      if (at == layers.end() || *at != L) {
        layers.insert(at, L);
        grown = true;
      }
    }
    return grown;
  }
};

// The columns between the swept values and the confinement factors.
constexpr const char* kModesFixed[] = {
    "wavelength_um", "slot",    "mode_order",     "polarisation",    "label",  "status",
    "kind",          "leaks_into", "km",          "neff_re",         "neff_im", "qz_re",
    "qz_im",         "alpha_1_per_cm", "alpha_db_per_cm", "phm_re",   "phm_im"};
constexpr std::size_t kFixed = std::size(kModesFixed);
// The columns after the confinement factors: the widths, then the group
// index and the dispersion (real parts; the JSON has them complex).
constexpr const char* kModesTail[] = {"fwhp_near_um", "fwhp_far_deg", "group_index",
                                      "gvd_ps2_per_km", "d_ps_per_nm_km"};
constexpr std::size_t kTail = std::size(kModesTail);

void modesHead(std::ostream& out, const Columns& c) {
  std::vector<std::string> head{"point"};
  head.insert(head.end(), c.swept.begin(), c.swept.end());
  head.insert(head.end(), std::begin(kModesFixed), std::end(kModesFixed));
  for (int L : c.layers) head.push_back("gamma_" + std::to_string(L));
  head.insert(head.end(), std::begin(kModesTail), std::end(kModesTail));
  row(out, head);
}

std::string sweptValue(const Point& p, const std::string& label) {
  for (const auto& s : p.swept)
    if (s.label == label) return s.whole ? std::to_string(std::lround(s.value)) : num(s.value);
  return "";
}

// The rows of p, one per slot, in the columns c.
void modesRows(std::ostream& out, const Point& p, const Columns& c) {
  for (const auto& m : p.modes) {
    std::vector<std::string> r{std::to_string(p.index)};
    for (const auto& s : c.swept) r.push_back(sweptValue(p, s));
    auto value = [&](double v) { return m.converged ? num(v) : ""; };
    r.insert(r.end(), {num(p.wavelength), std::to_string(m.slot), std::to_string(m.order),
                       luntar98::name(p.polarisation), m.label, m.status,
                       m.converged ? m.kind : "", m.leaksInto, std::to_string(m.km),
                       value(m.neff.real()), value(m.neff.imag()), value(m.qz.real()),
                       value(m.qz.imag()), value(m.lossPerCm), value(m.lossDbPerCm),
                       value(m.phm.real()), value(m.phm.imag())});
    for (int L : c.layers) r.push_back(opt(gammaOf(p, m, L)));
    r.push_back(opt(m.fwhpNear));
    r.push_back(opt(m.fwhpFar));
    for (const auto& v : {m.groupIndex, m.gvd, m.dispersion})
      r.push_back(v ? num(v->real()) : "");
    row(out, r);
  }
}

// The cells of a written row, quotes kept. No cell of the table holds a
// line break (statuses, labels and numbers), so a row is a line.
std::vector<std::string_view> cellsOf(std::string_view line) {
  std::vector<std::string_view> v;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ',' && !quoted) {
      v.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  v.push_back(line.substr(start));
  return v;
}

// A row written in the columns `was` put into the columns `now`, which
// hold them all: the swept labels of `was` begin those of `now`, its
// layers are some of those of `now`. False for a line of other cells.
bool remapRow(std::ostream& out, std::string_view line, const Columns& was, const Columns& now) {
  const auto c = cellsOf(line);
  const std::size_t S = was.swept.size();
  if (c.size() != 1 + S + kFixed + was.layers.size() + kTail) return false;
  out << c[0];
  for (std::size_t i = 1; i <= S; ++i) out << ',' << c[i];
  for (std::size_t i = S; i < now.swept.size(); ++i) out << ',';
  for (std::size_t i = 0; i < kFixed; ++i) out << ',' << c[1 + S + i];
  const std::size_t g0 = 1 + S + kFixed;
  for (int L : now.layers) {
    out << ',';
    const auto at = std::lower_bound(was.layers.begin(), was.layers.end(), L);
    if (at != was.layers.end() && *at == L) out << c[g0 + static_cast<std::size_t>(at - was.layers.begin())];
  }
  for (std::size_t i = c.size() - kTail; i < c.size(); ++i) out << ',' << c[i];
  out << "\n";
  return true;
}

// ---- the fields table and the JSON document -----------------------------

void fieldsHead(std::ostream& out) {
  row(out, {"point", "slot", "label", "field", "x_um", "theta_deg", "intensity", "e_re", "e_im",
            "phase_deg"});
}

void fieldsRows(std::ostream& out, const Point& p) {
  for (const auto& m : p.modes) {
    const std::string pt = std::to_string(p.index), slot = std::to_string(m.slot);
    const std::string& label = m.label;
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

json complexJson(Complex z) { return {{"re", z.real()}, {"im", z.imag()}}; }
json optJson(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }
json optJson(const std::optional<Complex>& v) { return v ? complexJson(*v) : json(nullptr); }

// The document without its points.
json jsonHead(const RunInfo& run) {
  json j;
  j["program"] = "luntar98";
  j["version"] = std::string(kVersion);
  j["deck"] = run.deck;
  j["prefix"] = run.prefix;
  j["settings"] = {{"set", run.sets}, {"exact", run.exact}, {"kgss", run.kgss},
                   {"modes_wanted", run.mn}, {"polarisation", run.kpol == 2 ? "TM" : "TE"}};
  j["units"] = {{"wavelength", "um"}, {"thickness", "um"}, {"loss", "1/um (amplitude)"},
                {"alpha", "1/cm (power)"}, {"x", "um"}, {"theta", "deg"}, {"fwhp_near", "um"},
                {"fwhp_far", "deg"}, {"gvd", "ps2/km"}, {"d", "ps/(nm km)"},
                {"dneff_dthickness", "1/um"}};
  return j;
}

json jsonPoint(const Point& p) {
  json jp;
  jp["point"] = p.index;
  json sw = json::object();
  for (const auto& s : p.swept) sw[s.label] = s.whole ? json(std::lround(s.value)) : json(s.value);
  jp["swept"] = sw;
  jp["wavelength_um"] = p.wavelength;
  json ls = json::array();
  for (std::size_t i = 0; i < p.layers.size(); ++i) {
    const Layer& l = p.layers[i];
    // The claddings are semi-infinite: no thickness.
    const bool outer = i == 0 || i + 1 == p.layers.size();
    json jl{{"layer", i + 1},
            {"n", l.n},
            {"loss_per_um", l.loss},
            {"thickness_um", outer ? json(nullptr) : json(l.thickness)}};
    if (l.matsys) jl["material"] = {{"matsys", *l.matsys}, {"system", l.material}, {"x", l.x}, {"y", l.y}};
    ls.push_back(jl);
  }
  jp["layers"] = ls;
  json ms = json::array();
  for (const auto& m : p.modes) {
    json jm{{"slot", m.slot}, {"mode_order", m.order},
            {"polarisation", luntar98::name(p.polarisation)}, {"label", m.label},
            {"status", m.status}, {"km", m.km}};
    if (m.converged) {
      jm["kind"] = m.kind;
      jm["leaks_into"] = m.leaksInto.empty() ? json(nullptr) : json(m.leaksInto);
      jm["neff"] = complexJson(m.neff);
      jm["qz"] = complexJson(m.qz);
      jm["alpha_1_per_cm"] = m.lossPerCm;
      jm["alpha_db_per_cm"] = m.lossDbPerCm;
      jm["phm"] = complexJson(m.phm);
      json g = json::object();
      for (std::size_t i = 0; i < m.gamma.size() && i < p.gammaLayers.size(); ++i)
        g[std::to_string(p.gammaLayers[i])] = m.gamma[i];
      jm["gamma"] = g;
    }
    jm["fwhp_near_um"] = optJson(m.fwhpNear);
    jm["fwhp_far_deg"] = optJson(m.fwhpFar);
    jm["group_index"] = optJson(m.groupIndex);
    jm["gvd_ps2_per_km"] = optJson(m.gvd);
    jm["d_ps_per_nm_km"] = optJson(m.dispersion);
    // The sensitivities, per layer in layer order, when the deck asked (GRADO).
    const std::pair<const char*, const std::vector<Complex>*> grads[] = {
        {"dneff_dthickness", &m.dneffDthickness}, {"dneff_dindex", &m.dneffDindex},
        {"dneff_dx", &m.dneffDx}, {"dneff_dy", &m.dneffDy}};
    for (const auto& [key, v] : grads) {
      if (v->empty()) continue;
      json a = json::array();
      for (const Complex& z : *v) a.push_back(std::isnan(z.real()) ? json(nullptr) : complexJson(z));
      jm[key] = a;
    }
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
  return jp;
}

// The document's text up to its points: dump(1) of the head with an empty
// "points" array ends in "[]\n}", and the points array stands there.
std::string jsonHeadText(const RunInfo& run) {
  json j = jsonHead(run);
  j["points"] = json::array();
  std::string s = j.dump(1);
  s.resize(s.size() - 4);
  return s;
}

}  // namespace

void writeModesCsv(std::ostream& out, const std::vector<Point>& points) {
  Columns c;
  for (const auto& p : points) c.grow(p);
  modesHead(out, c);
  for (const auto& p : points) modesRows(out, p, c);
}

void writeFieldsCsv(std::ostream& out, const std::vector<Point>& points) {
  fieldsHead(out);
  for (const auto& p : points) fieldsRows(out, p);
}

void writeJson(std::ostream& out, const RunInfo& run, const std::vector<Point>& points) {
  json j = jsonHead(run);
  json pts = json::array();
  for (const auto& p : points) pts.push_back(jsonPoint(p));
  j["points"] = pts;
  out << j.dump(1) << "\n";
}

// ---- written point by point ---------------------------------------------

namespace {

// The files' names after the output prefix.
constexpr const char* kModes = ".modes.csv";
constexpr const char* kJson = ".json";
constexpr const char* kFields = ".fields.csv";

}  // namespace

// One file, written through the run's staging.
class RecordFiles::Part {
 public:
  Part(Staging& set, std::string name)
      : set_(set), name_(std::move(name)), f_(set_.open(name_)), out_(f_) {}
  virtual ~Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  const std::string& name() const { return name_; }
  void add(const Point& p) {
    if (f_) put(p);
  }
  bool finish(const RunInfo& run) {
    if (f_ && complete(run) && out_.flush()) return true;
    set_.close(f_);  // the staging keeps the cause
    f_ = nullptr;
    return false;
  }

 protected:
  virtual void put(const Point& p) = 0;
  // Writes what comes after the points; false on a fault.
  virtual bool complete(const RunInfo& run) = 0;

  // Writes the file again through `copy`, which reads the text written so
  // far and writes the new one (false when it cannot).
  template <typename Copy>
  bool rewrite(Copy copy) {
    if (!out_.flush()) return false;
    std::ifstream in(set_.temporary(name_), std::ios::binary);
    std::FILE* g = set_.scratch(name_);
    if (!g) return false;
    FileOut again(g);
    const bool copied = in && copy(in, again) && !in.bad() && again.flush();
    f_ = set_.adopt(name_, g);
    out_.reset(f_);
    return copied && f_;
  }

  std::ostream& out() { return out_; }

 private:
  Staging& set_;
  std::string name_;
  std::FILE* f_;
  FileOut out_;
};

namespace {

class ModesPart : public RecordFiles::Part {
 public:
  using Part::Part;

 private:
  // Where the columns changed: the first row written in them.
  struct Segment {
    long long row;
    Columns columns;
  };

  void put(const Point& p) override {
    if (columns_.grow(p) || segments_.empty()) {
      if (segments_.empty()) modesHead(out(), columns_);
      segments_.push_back({rows_, columns_});
    }
    modesRows(out(), p, columns_);
    rows_ += static_cast<long long>(p.modes.size());
  }

  bool complete(const RunInfo&) override {
    if (segments_.empty()) modesHead(out(), columns_);
    if (segments_.size() <= 1) return static_cast<bool>(out());
    return rewrite([&](std::istream& in, std::ostream& again) {
      modesHead(again, columns_);
      std::string line;
      std::getline(in, line);  // the first point's header
      std::size_t s = 0;
      for (long long r = 0; std::getline(in, line); ++r) {
        while (s + 1 < segments_.size() && segments_[s + 1].row <= r) ++s;
        if (!remapRow(again, line, segments_[s].columns, columns_)) return false;
      }
      return true;
    });
  }

  Columns columns_;
  std::vector<Segment> segments_;
  long long rows_ = 0;
};

class JsonPart : public RecordFiles::Part {
 public:
  JsonPart(Staging& set, std::string name, const RunInfo& start)
      : Part(set, std::move(name)), head_(jsonHeadText(start)) {
    out() << head_;
  }

 private:
  void put(const Point& p) override {
    out() << (points_++ ? ",\n" : "[\n");
    // The point at depth 2 of the document: its lines indented by two
    // more (JSON strings hold no raw line break).
    const std::string text = jsonPoint(p).dump(1);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      out() << "  ";
      out().write(text.data() + start, static_cast<std::streamsize>(end - start));
      if (end < text.size()) out() << '\n';
      start = end + 1;
    }
  }

  bool complete(const RunInfo& run) override {
    out() << (points_ ? "\n ]" : "[]") << "\n}\n";
    const std::string head = jsonHeadText(run);
    if (head == head_) return static_cast<bool>(out());
    return rewrite([&](std::istream& in, std::ostream& again) {
      again << head;
      in.seekg(static_cast<std::streamoff>(head_.size()));
      again << in.rdbuf();
      return true;
    });
  }

  std::string head_;
  long long points_ = 0;
};

class FieldsPart : public RecordFiles::Part {
 public:
  FieldsPart(Staging& set, std::string name) : Part(set, std::move(name)) { fieldsHead(out()); }

 private:
  void put(const Point& p) override { fieldsRows(out(), p); }
  bool complete(const RunInfo&) override { return static_cast<bool>(out()); }
};

}  // namespace

RecordFiles::RecordFiles(Staging& set, const RunInfo& start, bool csv, bool json, bool fields) {
  if (csv) parts_.push_back(std::make_unique<ModesPart>(set, start.prefix + kModes));
  if (json) parts_.push_back(std::make_unique<JsonPart>(set, start.prefix + kJson, start));
  if (fields) parts_.push_back(std::make_unique<FieldsPart>(set, start.prefix + kFields));
}

std::vector<std::string> recordNames(const std::string& prefix, bool csv, bool json, bool fields) {
  std::vector<std::string> names;
  for (const auto& [wanted, ext] : {std::pair{csv, kModes}, {json, kJson}, {fields, kFields}})
    if (wanted) names.push_back(prefix + ext);
  return names;
}

RecordFiles::~RecordFiles() = default;

void RecordFiles::add(const Point& p) {
  for (auto& part : parts_) part->add(p);
}

bool RecordFiles::finish(const RunInfo& run, std::vector<std::string>& created,
                         std::string& failed) {
  for (auto& part : parts_) {
    if (!part->finish(run)) {
      failed = part->name();
      return false;
    }
    created.push_back(part->name());
  }
  return true;
}
