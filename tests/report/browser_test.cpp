// The report in a real browser: the batch run writes the pages of the
// example decks, headless Chromium (tools/report-browser.sh) opens them,
// and the DOM it leaves after the page's scripts ran must hold every
// figure with the curves and points that the run's CSV files (written by
// another writer) promise; the page must log no console message and make
// no request. A multimode guide (multimod.l98 with its fields sampled) and
// a sweep (wvlsweep.l98) are checked in full, every other example deck for
// a clean load; on the crowded figures of a five-mode guide (allmodes.l98
// sampled) and the three-mode one, the boxes the browser gives the texts
// placed in the plots must not intersect. The screenshots stay in the build tree
// (report-screenshots/) as the test's artefacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(L98_SOURCE_DIR) / "examples";
const fs::path kOpen = fs::path(L98_SOURCE_DIR) / "tools" / "report-browser.sh";
const fs::path kArtefacts = fs::path(L98_BIN).parent_path() / "report-screenshots";

using t98::slurp;

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> v;
  std::stringstream in(line);
  for (std::string c; std::getline(in, c, ',');) v.push_back(c);
  if (!line.empty() && line.back() == ',') v.emplace_back();
  return v;
}

// A CSV file of the batch run as rows of named cells.
std::vector<std::map<std::string, std::string>> csv(const fs::path& p) {
  std::vector<std::map<std::string, std::string>> rows;
  const auto lines = t98::splitLines(slurp(p));
  if (lines.empty()) return rows;
  const auto head = cells(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto c = cells(lines[i]);
    std::map<std::string, std::string> r;
    for (std::size_t k = 0; k < head.size() && k < c.size(); ++k) r[head[k]] = c[k];
    rows.push_back(r);
  }
  return rows;
}

struct Curve {
  std::string name;
  int points = 0, gaps = 0;
};
struct Figure {
  std::string id;
  int curves = 0;
  std::vector<Curve> drawn;
  std::vector<double> fwhp;  // the far-field marks
};

// The figures of a DOM, as its SVG elements and their data attributes say.
std::vector<Figure> figures(const std::string& dom) {
  std::vector<Figure> v;
  const std::regex svg(R"re(<svg[^>]*data-figure="([^"]+)" data-curves="(\d+)")re");
  const std::regex curve(R"re(<g data-curve="([^"]*)" data-points="(\d+)" data-gaps="(\d+)")re");
  const std::regex mark(R"re(data-fwhp="([-0-9.]+)")re");
  for (std::sregex_iterator it(dom.begin(), dom.end(), svg), end; it != end; ++it) {
    Figure f;
    f.id = (*it)[1];
    f.curves = std::stoi((*it)[2]);
    const auto from = dom.begin() + (it->position() + it->length());
    const auto to = dom.begin() + static_cast<long>(dom.find("</svg>", it->position()));
    for (std::sregex_iterator c(from, to, curve); c != std::sregex_iterator(); ++c)
      f.drawn.push_back({(*c)[1], std::stoi((*c)[2]), std::stoi((*c)[3])});
    for (std::sregex_iterator m(from, to, mark); m != std::sregex_iterator(); ++m)
      f.fwhp.push_back(std::stod((*m)[1]));
    v.push_back(f);
  }
  return v;
}

std::vector<std::string> ids(const std::vector<Figure>& v) {
  std::vector<std::string> r;
  for (const auto& f : v) r.push_back(f.id);
  return r;
}

const Curve* curveNamed(const Figure& f, const std::string& prefix) {
  for (const auto& c : f.drawn)
    if (c.name == prefix || c.name.rfind(prefix + ",", 0) == 0) return &c;
  return nullptr;
}

// What Chromium logged of the page: console messages, and requests made
// for the page (Chromium's own requests have no origin as initiator).
void expectCleanLoad(const fs::path& out) {
  ASSERT_TRUE(fs::exists(out.string() + ".dom")) << "Chromium did not run: is it installed (.ci/deps)?";
  const std::string log = slurp(out.string() + ".log");
  for (const auto& l : t98::splitLines(log))
    EXPECT_EQ(l.find(":CONSOLE"), std::string::npos) << l;
  const std::string net = slurp(out.string() + ".netlog.json");
  ASSERT_FALSE(net.empty()) << "no network log";
  const std::regex initiator(R"re("initiator":"([^"]*)")re");
  for (std::sregex_iterator it(net.begin(), net.end(), initiator), end; it != end; ++it)
    EXPECT_EQ((*it)[1], "not an origin") << "the page made a request";
}

class Browser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    box = new t98::Sandbox;
    for (const auto& e : fs::directory_iterator(kExamples))
      if (e.path().extension() == ".l98") {
        decks.push_back(e.path().stem().string());
        fs::copy_file(e.path(), box->dir / e.path().filename());
      }
    std::sort(decks.begin(), decks.end());
    std::vector<std::string> args{"-q", "--svg"};
    for (const auto& d : decks) args.push_back(d + ".l98");
    status = box->runArgs(args, "", 120).status;
    // The multimode guide with its fields sampled, so that its modes show.
    fieldStatus =
        box->runArgs({"-q", "--set", "CASE.FFPLT=1", "-o", "guide", "multimod.l98"}, "", 60).status;
    // The five modes of a broad guide, sampled: crowded figures.
    crowdStatus =
        box->runArgs({"-q", "--set", "CASE.FFPLT=1", "-o", "fivemode", "allmodes.l98"}, "", 60)
            .status;
    // Every report in frames of one page: one browser start.
    std::string index = "<!DOCTYPE html><html><body>";
    for (const auto& d : decks)
      index += "<iframe src=\"" + d + ".html\" onload=\"this.dataset.loaded=1\"></iframe>";
    box->write("all.html", index + "</body></html>");
  }
  static void TearDownTestSuite() {
    delete box;
    box = nullptr;
  }

  // Opens PAGE.html of the sandbox in the browser; its screenshot is kept
  // in the build tree.
  static void open(const std::string& page) {
    const std::string at = (box->dir / page).string();
    std::system(("sh '" + kOpen.string() + "' '" + at + ".html' '" + at + "'").c_str());
    std::error_code ec;
    fs::create_directories(kArtefacts, ec);
    fs::copy_file(at + ".png", kArtefacts / (page + ".png"), fs::copy_options::overwrite_existing,
                  ec);
  }

  static t98::Sandbox* box;
  static std::vector<std::string> decks;
  static int status, fieldStatus, crowdStatus;
};

t98::Sandbox* Browser::box = nullptr;
std::vector<std::string> Browser::decks;
int Browser::status = -1;
int Browser::fieldStatus = -1;
int Browser::crowdStatus = -1;

TEST_F(Browser, MultimodeGuideShowsEveryModeInTheProfileAndTheFarField) {
  ASSERT_EQ(fieldStatus, 0);
  open("guide");
  expectCleanLoad(box->dir / "guide");
  const auto figs = figures(slurp(box->dir / "guide.dom"));
  ASSERT_EQ(ids(figs), (std::vector<std::string>{"profile", "farfield"}));

  // The deck's three TE modes, all converged, with their samples.
  const auto modes = csv(box->dir / "guide.modes.csv");
  ASSERT_EQ(modes.size(), 3u);
  std::map<std::string, int> near, far;
  for (const auto& r : csv(box->dir / "guide.fields.csv")) (r.at("field") == "near" ? near : far)[r.at("label")]++;
  const Figure& profile = figs[0];
  const Figure& farfield = figs[1];
  // The index staircase (two points per layer; a lossless guide has no
  // loss panel), then the modes.
  EXPECT_EQ(profile.curves, 4);
  ASSERT_EQ(profile.drawn.size(), 4u);
  EXPECT_EQ(profile.drawn[0].points, 6);
  EXPECT_EQ(farfield.curves, 3);
  ASSERT_EQ(farfield.fwhp.size(), 3u);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const std::string label = modes[i].at("label");
    SCOPED_TRACE(label);
    EXPECT_EQ(label, "TE" + std::to_string(i));
    EXPECT_EQ(modes[i].at("status"), "converged");
    const Curve* n = curveNamed(profile, label);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->points, near[label]);
    EXPECT_GT(n->points, 50);
    EXPECT_EQ(n->gaps, 0);
    const Curve* f = curveNamed(farfield, label);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->points, far[label]);
    // The mark spans the width the field routine reports.
    EXPECT_NEAR(farfield.fwhp[i], std::stod(modes[i].at("fwhp_far_deg")), 1e-3);
  }
}

TEST_F(Browser, SweepShowsOneCurvePerModeOverTheSweptValue) {
  ASSERT_EQ(status, 0);
  open("wvlsweep");
  expectCleanLoad(box->dir / "wvlsweep");
  const auto figs = figures(slurp(box->dir / "wvlsweep.dom"));
  // No field sampled: no far field and no widths; a lossless guide: no
  // loss panel and no modal-loss figure.
  ASSERT_EQ(ids(figs), (std::vector<std::string>{"profile", "neff", "gamma"}));
  const auto rows = csv(box->dir / "wvlsweep.modes.csv");
  ASSERT_EQ(rows.size(), 7u);
  int converged = 0;
  for (const auto& r : rows) converged += r.at("status") == "converged";
  EXPECT_EQ(figs[0].curves, 1);
  for (std::size_t k = 1; k < figs.size(); ++k) {
    SCOPED_TRACE(figs[k].id);
    EXPECT_EQ(figs[k].curves, 1);
    ASSERT_EQ(figs[k].drawn.size(), 1u);
    EXPECT_EQ(figs[k].drawn[0].name.substr(0, 3), "TE0");
    EXPECT_EQ(figs[k].drawn[0].points, converged);
    EXPECT_EQ(figs[k].drawn[0].gaps, 7 - converged);
  }
  EXPECT_GT(fs::file_size(box->dir / "wvlsweep.png"), 20000u);
  // --svg wrote the same figures as files of their own.
  for (const auto& id : ids(figs)) EXPECT_TRUE(box->exists("wvlsweep." + id + ".svg")) << id;
}

// A text placed in a plot as the browser lays it out: figure, panel,
// kind, its box (getBBox) and its panel's plot area.
struct PlacedText {
  std::string figure, kind;
  int panel = 0;
  double x, y, w, h;      // the text's box
  double ax, ay, aw, ah;  // the plot area
};

// Opens a copy of PAGE.html that measures, once laid out, the box of every
// text placed in a plot and leaves them in the body's data-boxes.
std::vector<PlacedText> measuredTexts(t98::Sandbox& box, const std::string& page) {
  constexpr const char* kMeasure = R"(<script>
var out=[];document.querySelectorAll('svg[data-figure] g[data-panel]').forEach(function(g){
var f=g.closest('svg').getAttribute('data-figure'),a=g.getAttribute('data-map').split(' ').slice(0,4);
g.querySelectorAll('text[data-text]').forEach(function(t){var b=t.getBBox();
out.push([f,g.getAttribute('data-panel'),t.getAttribute('data-text'),b.x,b.y,b.width,b.height].concat(a).join(' '));});});
document.body.setAttribute('data-boxes',out.join(';'));
</script>
)";
  std::string html = box.read(page + ".html");
  html.insert(html.rfind("</body>"), kMeasure);
  box.write(page + "-boxes.html", html);
  const std::string at = (box.dir / (page + "-boxes")).string();
  std::system(("sh '" + kOpen.string() + "' '" + at + ".html' '" + at + "'").c_str());
  expectCleanLoad(at);
  const std::string dom = slurp(at + ".dom");
  std::smatch m;
  std::vector<PlacedText> v;
  if (!std::regex_search(dom, m, std::regex(R"re(data-boxes="([^"]*)")re"))) return v;
  std::stringstream all(m[1].str());
  for (std::string one; std::getline(all, one, ';');) {
    std::stringstream in(one);
    PlacedText t;
    in >> t.figure >> t.panel >> t.kind >> t.x >> t.y >> t.w >> t.h >> t.ax >> t.ay >> t.aw >> t.ah;
    if (in) v.push_back(t);
  }
  return v;
}

TEST_F(Browser, TextsInCrowdedPlotsNeverOverlap) {
  ASSERT_EQ(crowdStatus, 0);
  ASSERT_EQ(fieldStatus, 0);
  struct Page {
    const char* name;
    int profileNames, farNames, widths;  // the texts each figure must show
  };
  for (const Page& page : {Page{"fivemode", 5, 5, 5}, Page{"guide", 3, 0, 0}}) {
    SCOPED_TRACE(page.name);
    const auto texts = measuredTexts(*box, page.name);
    std::map<std::string, int> shown;
    for (const auto& t : texts) shown[t.figure + " " + t.kind]++;
    EXPECT_EQ(shown["profile label"], page.profileNames);
    EXPECT_EQ(shown["farfield label"], page.farNames);
    EXPECT_EQ(shown["farfield mark"], page.widths);
    EXPECT_GE(shown["profile caption"], 2) << "the claddings' names at least";
    constexpr double kSlack = 0.5;  // px: a box's edge on the plot's border
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const PlacedText& a = texts[i];
      SCOPED_TRACE(a.figure + " panel " + std::to_string(a.panel) + " " + a.kind);
      EXPECT_GT(a.w, 0.0);
      EXPECT_GE(a.x, a.ax - kSlack);
      EXPECT_GE(a.y, a.ay - kSlack);
      EXPECT_LE(a.x + a.w, a.ax + a.aw + kSlack);
      EXPECT_LE(a.y + a.h, a.ay + a.ah + kSlack);
      for (std::size_t j = 0; j < i; ++j) {
        const PlacedText& b = texts[j];
        if (b.figure != a.figure) continue;
        const bool apart =
            a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << "covers " << b.kind << " of panel " << b.panel;
      }
    }
  }
  // The five-mode guide's deck lists no layer: the profile's caption names
  // the layers that hold the most light. The guide is symmetric about its
  // thin well, so TE0's two largest shares are those of its two halves,
  // equal.
  const std::string dom = slurp(box->dir / "fivemode-boxes.dom");
  EXPECT_NE(dom.find("<th>largest \u0393</th>"), std::string::npos);
  std::smatch m;
  const std::regex te0(
      "data-caption=\"strongest\">[^<]*<br>TE0: \u0393<sub>([24])</sub> ([0-9.]+), "
      "\u0393<sub>([24])</sub> ([0-9.]+)");
  ASSERT_TRUE(std::regex_search(dom, m, te0));
  EXPECT_NE(m[1], m[3]);
  EXPECT_EQ(m[2], m[4]);
  EXPECT_GT(std::stod(m[2]), 0.4);
  // Each mode drawn in a panel of its own, in the profile and the far field.
  const auto figs = figures(dom);
  ASSERT_EQ(ids(figs), (std::vector<std::string>{"profile", "farfield"}));
  EXPECT_EQ(t98::count(dom, "<g data-panel="), 10);
}

TEST_F(Browser, EveryExampleReportLoadsWithoutErrorOrRequest) {
  EXPECT_EQ(status, 0);
  ASSERT_GE(decks.size(), 10u);
  open("all");
  expectCleanLoad(box->dir / "all");
  const std::string dom = slurp(box->dir / "all.dom");
  EXPECT_EQ(t98::count(dom, "data-loaded=\"1\""), static_cast<int>(decks.size()));
  // Nothing in a page points outside it.
  const std::regex outside(R"re(https?:|\bsrc=|\bhref=|url\((?!#))re");
  for (const auto& d : decks) {
    SCOPED_TRACE(d);
    const std::string page = box->read(d + ".html");
    EXPECT_FALSE(std::regex_search(page, outside));
    EXPECT_GE(t98::count(page, "data-figure="), 1);
    EXPECT_LT(page.size(), 2u << 20);
  }
}

}  // namespace
