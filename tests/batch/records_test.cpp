// The writers of the machine-readable results: units, the columns of a run
// whose points list different layers, empty cells where a value does not
// exist, and the files written point by point: the bytes of the
// whole-record writers, under their names only once finished.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/records.h"
#include "common/staging.h"
#include "support/run.h"

namespace {

TEST(Records, ModalLossFromTheImaginaryIndex) {
  // alpha = 2 k0 Im(n_eff): at 1 um, Im 1E-4 gives 4 pi /cm; 10 log10(e)
  // dB per neper of power.
  const double a = modalLossPerCm(Complex(3.5, 1.0E-4), 1.0);
  EXPECT_NEAR(a, 4.0 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(modalLossDbPerCm(Complex(3.5, 1.0E-4), 1.0), 10.0 * std::log10(std::exp(a)), 1e-9);
  EXPECT_LT(modalLossPerCm(Complex(3.5, -1.0E-4), 1.0), 0.0);  // gain
}

// Two points: the first lists layer 2 and holds a converged mode and an
// empty slot; the second lists layers 2 and 3.
std::vector<Point> twoPoints() {
  Point p;
  p.index = 1;
  p.swept = {{"WVL", 0.85, false}, {"NSLC1", 10.0, true}};
  p.wavelength = 0.85;
  p.polarisation = Polarisation::TM;
  p.gammaLayers = {2};
  for (const auto& [n, loss, t] : {std::tuple{3.4, 0.0, 0.0}, {3.6, 0.001, 0.2}, {3.4, 0.0, 0.0}}) {
    Layer l;
    l.n = n;
    l.loss = loss;
    l.thickness = t;
    p.layers.push_back(l);
  }
  Mode m;
  m.slot = 1;
  m.order = 0;
  m.km = 7;
  m.status = "converged";
  m.label = "TM0";
  m.converged = true;
  m.qz = Complex(12.25, 0.0);
  m.neff = Complex(3.5, 0.0);
  m.gamma = {0.75};
  m.fwhpNear = 0.5;
  m.groupIndex = Complex(3.75, 1e-4);  // the table has real parts
  m.dispersion = Complex(-1200.5, 0.0);
  m.nearX = {-1.0, 0.0};
  m.nearE = {Complex(0.5, 0.0), Complex(0.0, 2.0)};
  Mode e;
  e.slot = 2;
  e.order = 1;
  e.km = -1;
  e.status = "no mode of this order";
  e.label = "TM1";
  p.modes = {m, e};
  Point q = p;
  q.index = 2;
  q.gammaLayers = {2, 3};
  q.modes = {m};
  q.modes[0].gamma = {0.5, 0.25};
  return {p, q};
}

TEST(Records, ModesTableHasOneColumnPerListedLayerAndEmptyCells) {
  std::ostringstream out;
  writeModesCsv(out, twoPoints());
  const auto rows = t98::splitLines(out.str());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "point,WVL,NSLC1,wavelength_um,slot,mode_order,polarisation,label,status,kind,"
            "leaks_into,km,neff_re,neff_im,qz_re,qz_im,alpha_1_per_cm,alpha_db_per_cm,phm_re,"
            "phm_im,gamma_2,gamma_3,fwhp_near_um,fwhp_far_deg,group_index,gvd_ps2_per_km,"
            "d_ps_per_nm_km");
  EXPECT_EQ(rows[1],
            "1,0.85,10,0.85,1,0,TM,TM0,converged,guided,,7,3.5,0,12.25,0,0,0,0,0,0.75,,0.5,,"
            "3.75,,-1200.5");
  EXPECT_EQ(rows[2], "1,0.85,10,0.85,2,1,TM,TM1,no mode of this order,,,-1,,,,,,,,,,,,,,,");
  EXPECT_EQ(rows[3],
            "2,0.85,10,0.85,1,0,TM,TM0,converged,guided,,7,3.5,0,12.25,0,0,0,0,0,0.5,0.25,0.5,,"
            "3.75,,-1200.5");
}

TEST(Records, FieldsTableAndJsonCarryTheSamples) {
  const auto points = twoPoints();
  std::ostringstream csv;
  writeFieldsCsv(csv, points);
  const auto rows = t98::splitLines(csv.str());
  ASSERT_EQ(rows.size(), 5u);  // header, two samples at each point
  EXPECT_EQ(rows[0], "point,slot,label,field,x_um,theta_deg,intensity,e_re,e_im,phase_deg");
  EXPECT_EQ(rows[2], "1,1,TM0,near,0,,4,0,2,");

  std::ostringstream js;
  writeJson(js, RunInfo{"d.l98", "d", {"STRUCT.WVL=0.85"}, true, 4, 2, 2}, points);
  const auto j = nlohmann::json::parse(js.str());
  EXPECT_EQ(j["settings"]["set"][0], "STRUCT.WVL=0.85");
  const auto& p1 = j["points"][0];
  EXPECT_EQ(p1["swept"]["NSLC1"], 10);
  EXPECT_EQ(p1["layers"][1]["thickness_um"], 0.2);
  EXPECT_TRUE(p1["layers"][0]["thickness_um"].is_null()) << "a cladding has no thickness";
  EXPECT_TRUE(p1["layers"].back()["thickness_um"].is_null());
  EXPECT_EQ(p1["modes"][0]["near_field"]["intensity"][1], 4.0);
  EXPECT_EQ(p1["modes"][0]["gamma"]["2"], 0.75);
  EXPECT_FALSE(p1["modes"][1].contains("neff"));
  EXPECT_TRUE(p1["modes"][1]["fwhp_near_um"].is_null());
}

// Point by point: every case gives the whole-record writers' bytes, with
// the JSON head of the run as it stands at the end. The cases: the same
// columns throughout (the header written first stays); layers and a swept
// value that later points add (the rows written so far are put into the
// final columns), with a status holding a separator and quotes before the
// change; settings the sweep changed; no point at all.
TEST(RecordFiles, WrittenPointByPointAreTheWholeRecordsFiles) {
  const RunInfo start{"d.l98", "d", {"STRUCT.WVL=0.85"}, false, 1, 2, 2};
  RunInfo changed = start;
  changed.kgss = 2;
  changed.mn = 10;

  std::vector<Point> same = twoPoints();
  same[1].gammaLayers = {2};
  same[1].modes[0].gamma = {0.5};

  std::vector<Point> grown = twoPoints();
  grown[0].modes[1].status = "odd, \"quoted\" status";
  Point third = grown[1];
  third.index = 3;
  third.swept.push_back({"TL(2)", 0.25, false});
  third.gammaLayers = {1, 3};
  third.modes[0].gamma = {0.125, 0.0625};
  third.modes[0].fwhpFar = 31.5;
  grown.push_back(third);

  struct Case {
    const char* name;
    std::vector<Point> points;
    RunInfo end;
  };
  const Case cases[] = {{"same columns", same, start},
                        {"columns grow", grown, start},
                        {"settings changed", grown, changed},
                        {"no point", {}, changed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t98::Sandbox sb;
    RunInfo s0 = start, s1 = c.end;
    s0.prefix = s1.prefix = (sb.dir / "d").string();
    std::vector<std::string> created;
    std::string failed;
    {
      Staging set;
      RecordFiles files(set, s0, true, true, true);
      for (const Point& p : c.points) files.add(p);
      ASSERT_TRUE(files.finish(s1, created, failed)) << failed;
      ASSERT_TRUE(set.commit()) << set.error();
    }
    EXPECT_EQ(failed, "");
    EXPECT_EQ(created, (std::vector<std::string>{s1.prefix + ".modes.csv", s1.prefix + ".json",
                                                 s1.prefix + ".fields.csv"}));
    std::ostringstream csv, js, fields;
    writeModesCsv(csv, c.points);
    writeJson(js, s1, c.points);
    writeFieldsCsv(fields, c.points);
    EXPECT_EQ(sb.read("d.modes.csv"), csv.str());
    EXPECT_EQ(sb.read("d.json"), js.str());
    EXPECT_EQ(sb.read("d.fields.csv"), fields.str());
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sb.dir),
                            std::filesystem::directory_iterator()),
              3);
  }
  // The header of the grown columns: the swept value of the third point,
  // gamma_1 before those of the first points' layers.
  std::ostringstream csv;
  writeModesCsv(csv, grown);
  EXPECT_NE(csv.str().find("point,WVL,NSLC1,TL(2),wavelength_um,"), std::string::npos);
  EXPECT_NE(csv.str().find(",gamma_1,gamma_2,gamma_3,fwhp_near_um,"), std::string::npos);
}

// Files that are not committed (a run that ends on a fault) leave the
// folder as it was; a file that cannot be written is named, and no file of
// the staging takes the place of an earlier run's.
TEST(RecordFiles, UncommittedFilesLeaveAnEarlierRunsAlone) {
  t98::Sandbox sb;
  const char* const names[] = {"d.modes.csv", "d.json", "d.fields.csv"};
  for (const char* name : names) sb.write(name, "earlier");
  const std::string prefix = (sb.dir / "d").string();
  auto folder = [&] {
    return std::distance(std::filesystem::directory_iterator(sb.dir),
                         std::filesystem::directory_iterator());
  };
  {
    Staging set;
    RecordFiles files(set, {"d.l98", prefix, {}, false, 1, 1, 1}, true, true, true);
    for (const Point& p : twoPoints()) files.add(p);
  }
  for (const char* name : names) EXPECT_EQ(sb.read(name), "earlier");
  EXPECT_EQ(folder(), 3);

  // A folder in place of the JSON file: the table is finished, the JSON
  // cannot be, and nothing is committed.
  std::filesystem::remove(sb.dir / "d.json");
  std::filesystem::create_directory(sb.dir / "d.json");
  std::vector<std::string> created;
  std::string failed;
  {
    Staging set;
    RecordFiles files(set, {"d.l98", prefix, {}, false, 1, 1, 1}, true, true, true);
    for (const Point& p : twoPoints()) files.add(p);
    EXPECT_FALSE(files.finish({"d.l98", prefix, {}, false, 1, 1, 1}, created, failed));
    EXPECT_NE(set.error().find(prefix + ".json: "), std::string::npos) << set.error();
    EXPECT_FALSE(set.commit());
  }
  EXPECT_EQ(created, std::vector<std::string>{prefix + ".modes.csv"});
  EXPECT_EQ(failed, prefix + ".json");
  EXPECT_EQ(sb.read("d.modes.csv"), "earlier");
  EXPECT_EQ(sb.read("d.fields.csv"), "earlier");
  EXPECT_EQ(folder(), 3);
}

}  // namespace
