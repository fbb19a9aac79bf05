// The generated pressure profile, the apparent diagrams, the pressure table
// read back with its width switch and stride, station loads, soil-movement
// springs and the end check.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "earth_pressure_fixture.h"
#include "input/user_pycurves.h"
#include "pressure/earth_pressure.h"
#include "pressure/pressure_profile.h"
#include "pressure/pressure_table.h"
#include "pressure/soil_movement.h"
#include "pressure/surcharge.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

using testing_support::EarthPressureFixture;
constexpr double kDeg = 57.295799255371094;

struct ProfileTest : EarthPressureFixture {
  double col(int j, int row) { return tableColumn(pd, j)[static_cast<size_t>(row - 1)]; }
  // Lines of the report after the last column heading of a pressure table.
  std::vector<std::string> printedTableRows() {
    const std::string& r = pd.files.report.memory();
    size_t at = r.rfind("--------       ------------------------");
    std::vector<std::string> rows;
    if (at == std::string::npos) return rows;
    std::istringstream in(r.substr(r.find('\n', at) + 1));
    std::string line;
    while (std::getline(in, line) && !line.empty()) rows.push_back(line);
    return rows;
  }
};

// One dry sand layer over the whole 30 ft wall, excavation at 10 ft.
TEST_F(ProfileTest, TriangularProfileOfDrySandAndItsStationLoads) {
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  pd.soil.wall.widthPassive = 6.0;
  generateEarthPressure(pd);
  const EarthPressureData& ep = pd.earthPressure;
  const double ka = std::pow(std::tan(30 / kDeg), 2);
  EXPECT_EQ(ep.pressurePointCount, 361);
  EXPECT_EQ(ep.excavationPoint, 121);
  for (int k = 2; k <= 361; ++k) {
    const double z = k - 1.0;
    EXPECT_DOUBLE_EQ(col(1, k), z);
    EXPECT_NEAR(col(12, k), ka * 0.07 * std::min(z, 120.0), 1e-12) << z;
  }
  // The net active force of the retained height by the trapezoid rule, with
  // nothing before point 2.
  double F = 0;
  for (int k = 2; k <= 121; ++k) F += ((k == 2 ? 0.0 : ka * 0.07 * (k - 2)) + ka * 0.07 * (k - 1)) / 2;
  EXPECT_NEAR(ep.profileForce, F, 1e-9);

  // Read back, scaled by WA above the excavation and WP below it, and
  // interpolated onto the stations (h = 3 in).
  applyEarthPressure(pd);
  EXPECT_EQ(ep.tableRows, 361);
  for (int j = 1; j <= 120; ++j) {
    const double z = 3.0 * j;
    const double width = z > 120.0 ? 6.0 : 12.0;
    EXPECT_NEAR(pd.Q[j], ka * 0.07 * std::min(z, 120.0) * width * 3.0, 2e-5 * ka * 0.07 * 120 * 12 * 3) << j;
  }
  // The table ends at the wall bottom: station N + 1 is not loaded, the end check passes.
  EXPECT_EQ(pd.Q[121], 0.0);
  EXPECT_EQ(pd.files.report.memory().find("NON-ZERO TABLE 4 DATA BEYOND END"), std::string::npos);
}

TEST_F(ProfileTest, WidthSwitchesBelowTheExcavationDepth) {
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  pd.soil.wall.widthPassive = 4.0;
  pd.soil.currentPressureWidth = 12.0;
  generateEarthPressure(pd);
  applyEarthPressure(pd);
  for (int k : {100, 121, 122, 200}) {
    const double width = col(1, k) > 120.0 ? 4.0 : 12.0;
    EXPECT_NEAR(col(2, k) / 3.0, col(12, k), 1e-12 * col(12, k) + 1e-15) << k;
    EXPECT_NEAR(col(12, k) / width, 0.07 * std::pow(std::tan(30 / kDeg), 2) * std::min(col(1, k), 120.0), 1e-5) << k;
  }
  EXPECT_DOUBLE_EQ(pd.soil.currentPressureWidth, 4.0);
}

TEST_F(ProfileTest, ReportStrideOfFiftyAndFiftyOneRows) {
  pd.control.unitsCode = 2;
  selectUnitLabels(pd.labels, -1);
  pd.soil.wall.freeHeight = 1.0;
  pd.soil.wall.widthActive = pd.soil.wall.widthPassive = 1.0;
  pd.geometry.excavationDepth = 1.0;
  pd.soil.wall.waterDepthBackfill = pd.soil.wall.waterDepthExcavation = 100.0;
  struct Case {
    int n;             // increments of 0.05 m
    int rows;          // rows of the profile
    int printed;       // rows printed
    double lastDepth;  // depth of the last printed row
  } cases[] = {{49, 50, 50, 2.45}, {50, 51, 14, 2.5}};
  for (const Case& c : cases) {
    pd.soil.numLayers = 0;
    addLayer(Sand, 0, c.n * 0.05, 18, 0, 30);
    setWall(c.n, 0.05);
    pd.files.report.openInMemory();
    pd.files.plot.openInMemory();
    generateEarthPressure(pd);
    applyEarthPressure(pd);
    EXPECT_EQ(pd.earthPressure.tableRows, c.rows);
    const std::vector<std::string> rows = printedTableRows();
    ASSERT_EQ(static_cast<int>(rows.size()), c.printed) << c.rows;
    if (c.rows == 51) {
      // Rows 1, 5, 9, ..., 49 and then the last.
      EXPECT_NEAR(std::stod(rows[1].substr(5, 12)), 0.2, 1e-9);
      EXPECT_NEAR(std::stod(rows[12].substr(5, 12)), 2.4, 1e-9);
    }
    EXPECT_NEAR(std::stod(rows.back().substr(5, 12)), c.lastDepth, 1e-9);
    // The plot block carries the same rows.
    const std::string& plot = pd.files.plot.memory();
    EXPECT_EQ(plot.substr(0, plot.find('\n')), " " + std::to_string(c.printed) + " 1");
    (void)releaseWorkingStorage(pd);
  }
}

TEST_F(ProfileTest, CohesiveTopGivesTinyPositiveActivePressure) {
  addLayer(SoftClay, 0, 360, 0.07, 3, 0);
  generateEarthPressure(pd);
  // Near the top the clay is in tension: columns 2 and 3 hold k * 1e-12.
  for (int k = 2; k <= 10; ++k) {
    const double tiny = static_cast<double>(static_cast<float>(k) * 1.0e-12f);
    EXPECT_EQ(col(2, k), tiny) << k;
    EXPECT_EQ(col(3, k), tiny) << k;
    EXPECT_GT(col(12, k), 0.0) << k;
  }
}

// Whole points per layer leave the profile's point nearest the wall bottom up
// to a point above or below the toe; with 400 increments of under an inch,
// that is more than half an increment. The profile stops at the toe: its
// last row lies there, every station 1 .. N takes the pressure at its own
// depth, and nothing lands on station N + 1.
TEST_F(ProfileTest, TheProfileStopsAtTheToeWhereverItsPointsFall) {
  struct Case {
    const char* why;
    int n;
    double toe;            // in
    double lowerLayerTop;  // 0: one layer
    double soilBottom = 480.0;
  };
  const Case cases[] = {
      {"last point 0.46 in below a toe off the inch grid", 400, 332.537, 0.0},
      {"last point 0.24 in above a toe off the inch grid", 400, 332.237, 0.0},
      {"toe on the grid, water splitting the layer at a fractional depth", 400, 330.0, 0.0},
      {"toe off the grid, fine mesh", 408, 361.713, 0.0},
      {"a layer boundary just below the toe", 400, 332.537, 332.9},
      {"a layer boundary a point above the toe", 400, 332.537, 331.7},
      {"the soil ending a rounding above the toe", 400, 360.0, 0.0, 359.8},
  };
  const double ka = std::pow(std::tan(30 / kDeg), 2);
  const double gw = 0.035999998450279236;
  const double zw = 200.6;
  // Net active pressure per unit width: Rankine below the excavation stays
  // that of the retained height; drained water adds below the water table.
  auto pressure = [&](double z) { return ka * 0.07 * std::min(z, 120.0) + (z > zw ? gw * (z - zw) : 0.0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Fresh data in the same place, so the fixture's reference stays valid.
    TearDown();
    owned->~ProblemData();
    new (owned.get()) ProblemData();
    SetUp();
    setWall(c.n, c.toe / c.n);
    pd.soil.wall.waterDepthBackfill = zw;
    pd.soil.wall.waterPressureMode = 1;
    if (c.lowerLayerTop > 0.0) {
      addLayer(Sand, 0, c.lowerLayerTop, 0.07, 0, 30);
      addLayer(Sand, c.lowerLayerTop, c.soilBottom, 0.07, 0, 30);
    } else {
      addLayer(Sand, 0, c.soilBottom, 0.07, 0, 30);
    }
    const double h = pd.geometry.incrementLength;
    const double Lw = c.n * h;
    generateEarthPressure(pd);
    ASSERT_NO_THROW(applyEarthPressure(pd));
    EXPECT_EQ(pd.files.report.memory().find("NON-ZERO TABLE 4 DATA BEYOND END"), std::string::npos);
    const int rows = pd.earthPressure.tableRows;
    // The last row lies at the toe: read back from the file's five digits,
    // never above it (the toe station would miss its load), and less than
    // a unit of the fifth digit below it.
    EXPECT_GE(col(1, rows), Lw);
    EXPECT_LT(col(1, rows), Lw + 1e-4 * Lw);
    EXPECT_LT(col(1, rows - 1), Lw);
    EXPECT_NEAR(col(12, rows), pressure(Lw) * 12.0, 2e-5 * pressure(Lw) * 12.0);
    // The file keeps five digits of every depth: 0.005 in at these depths.
    for (int j = 1; j <= c.n; ++j) {
      const double want = pressure(j * h) * 12.0 * h;
      EXPECT_NEAR(pd.Q[j], want, 1e-4 * pressure(Lw) * 12.0 * h) << "station " << j;
    }
    EXPECT_EQ(pd.Q[c.n + 1], 0.0);
  }
}

TEST_F(ProfileTest, LayersEndingAboveTheWallBottomAreRejected) {
  addLayer(Sand, 0, 300, 0.07, 0, 30);
  EXPECT_THROW(generateEarthPressure(pd), RunStop);
}

// ------------------------------------------------------ apparent diagrams

struct DiagramTest : EarthPressureFixture {
  void supports(int count, double H1, double Hn) {
    pd.loads.numLoadRecords = count;
    pd.loads.firstSupportDepth = H1;
    pd.loads.lastSupportDepth = Hn;
  }
};

TEST_F(DiagramTest, FhwaAndUniformClayShapesCarryTheirForce) {
  EarthPressureData& ep = pd.earthPressure;
  ep.H = 120.0;
  ep.profileForce = 500.0;
  ep.profileSoilForce = 400.0;
  struct Case {
    const char* what;
    int option, nsup;
    double H1, Hn;
    double a, u, b;
  } cases[] = {
      {"one support at H/4", 3, 1, 30, 30, 20, 40, 60},
      {"two supports", 3, 2, 30, 90, 20, 80, 20},
      {"uniform clay, two supports", 5, 2, 30, 90, 20, 80, 20},
  };
  for (const Case& c : cases) {
    pd.control.earthPressureOption = c.option;
    supports(c.nsup, c.H1, c.Hn);
    const ApparentDiagram d = apparentDiagram(pd, c.option);
    EXPECT_NEAR(d.a, c.a, 1e-12) << c.what;
    EXPECT_NEAR(d.u, c.u, 1e-12) << c.what;
    EXPECT_NEAR(d.b, c.b, 1e-12) << c.what;
    // The diagram's area is 1.3 times the force it was built from (1.3 in
    // single precision).
    const double area = d.pMax * (d.a / 2 + d.u + d.b / 2);
    EXPECT_NEAR(area, 1.3 * ep.profileForce, 1e-7 * ep.profileForce) << c.what;
    if (c.option == 3) {
      EXPECT_NEAR(d.p2 * (d.a / 2 + d.u + d.b / 2), 1.3 * ep.profileSoilForce, 1e-7 * ep.profileForce) << c.what;
    }
  }
  supports(0, 0, 0);
  EXPECT_EQ(apparentDiagram(pd, 3).pMax, 0.0);
  // A soft clay first layer: the quarter-height rise and no fall.
  addLayer(SoftClay, 0, 360, 0.07, 3, 0);
  supports(1, 30, 30);
  const ApparentDiagram soft = apparentDiagram(pd, 5);
  EXPECT_EQ(soft.a, 30.0);
  EXPECT_EQ(soft.u, 90.0);
  EXPECT_EQ(soft.b, 0.0);
}

TEST_F(DiagramTest, TerzaghiPeckSandAndTheStabilityNumberSwitch) {
  EarthPressureData& ep = pd.earthPressure;
  ep.H = 120.0;
  ep.profileForce = 500.0;
  ep.excavationLayer = 2;
  ep.numLayers = 2;
  EarthPressureLayer& l1 = ep.layers[1];
  l1.top = 0;
  l1.thickness = 120;
  l1.gamma = 0.07;
  l1.modifier = 1.0;
  // Sand: 0.65 Ka over the whole height.
  l1.phi = 30;
  ApparentDiagram d = apparentDiagram(pd, 6);
  const double t = std::tan(0.7853978872299194 - 30 / kDeg / 2);
  EXPECT_TRUE(d.sand);
  EXPECT_EQ(d.a, 0.0);
  EXPECT_EQ(d.u, 120.0);
  EXPECT_NEAR(d.p2, 0.65 * t * t * 0.07 * 120, 1e-7);
  EXPECT_NEAR(d.pMax * 120, 1.95 * ep.profileForce, 1e-4);
  // Clay: N = gamma H / c on either side of 6.
  l1.phi = 0;
  for (double N : {5.9, 6.0}) {
    l1.c = 0.07 * 120 / N;
    d = apparentDiagram(pd, 6);
    EXPECT_FALSE(d.sand);
    EXPECT_NEAR(d.cAvg, l1.c, 1e-12);
    if (N < 6) {
      EXPECT_NEAR(d.a, 0.3 * 120, 1e-5);
      EXPECT_NEAR(d.u, 0.55 * 120, 1e-5);
      EXPECT_NEAR(d.b, 0.15 * 120, 1e-5);
    } else {
      EXPECT_EQ(d.a, 30.0);
      EXPECT_EQ(d.u, 90.0);
      EXPECT_EQ(d.b, 0.0);
    }
    EXPECT_NEAR(d.p2, std::max(0.0, 0.07 * 120 - 4 * l1.c), 1e-12);
  }
}

TEST_F(DiagramTest, ApparentPressureShape) {
  ApparentDiagram d;
  d.a = 20;
  d.u = 40;
  d.b = 60;
  EXPECT_DOUBLE_EQ(apparentPressure(d, 10, 10), 5);
  EXPECT_DOUBLE_EQ(apparentPressure(d, 10, 50), 10);
  EXPECT_DOUBLE_EQ(apparentPressure(d, 10, 90), 5);
  d.b = 0;
  EXPECT_DOUBLE_EQ(apparentPressure(d, 10, 60.0000001), 10);
}

TEST_F(DiagramTest, ProfilesOfTheDiagramOptionsCarryTheDiagram) {
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  supports(1, 30, 30);
  for (int option : {3, 6}) {
    pd.control.earthPressureOption = option;
    generateEarthPressure(pd);
    const EarthPressureData& ep = pd.earthPressure;
    const int E = ep.excavationPoint;
    ASSERT_EQ(E, 121);
    // Column 2 over the retained height carries 1.3 F (FHWA) or 1.95 F
    // (Terzaghi and Peck, sand) by the trapezoid rule over the points.
    double area = 0;
    std::vector<double>& z = tableColumn(pd, 1);
    std::vector<double>& c2 = tableColumn(pd, 2);
    for (int k = 2; k <= E; ++k) area += (c2[k - 2] * (k > 2) + c2[k - 1]) / 2 * (z[k - 1] - z[k - 2]);
    const double expected = (option == 3 ? 1.3 : 1.95) * ep.profileForce;
    EXPECT_NEAR(area, expected, 0.01 * expected) << option;
    if (option == 6) {
      const double t = std::tan(0.7853978872299194 - 30 / kDeg / 2);
      EXPECT_NEAR(tableColumn(pd, 11)[60], 0.65 * t * t * 0.07 * 120, 1e-6);
    }
    (void)releaseWorkingStorage(pd);
  }
}

// ------------------------------------------------------ specified table

struct SpecifiedTableTest : EarthPressureFixture {};

TEST_F(SpecifiedTableTest, SurchargeAddsToTheEnteredPressureAndShallowStationsGetNothing) {
  pd.control.earthPressureOption = 1;
  ASSERT_EQ(acquireWorkingStorage(pd, 2000), 0);
  pd.files.input.openText("3\n6.0 1.0\n120.0 2.0\n360.0 2.0\n");
  readSpecifiedPressureTable(pd);
  EXPECT_EQ(pd.earthPressure.tableRows, 3);
  // This problem's wall information lists a strip surcharge.
  pd.soil.wallInformationProblem = 1;
  pd.soil.currentPressureWidth = 12.0;
  pd.soil.numSurcharges = 1;
  pd.soil.surcharges[0] = Surcharge{3, 2.0, 48, 24, 0, 1.0};
  applyEarthPressure(pd);
  for (int k = 1; k <= 3; ++k) {
    const double z = tableColumn(pd, 1)[static_cast<size_t>(k - 1)];
    surchargeAtDepth(pd, z);
    const double entered = k == 1 ? 1.0 : 2.0;
    EXPECT_NEAR(tableColumn(pd, 2)[static_cast<size_t>(k - 1)],
                (entered + pd.earthPressure.surchargePressure * 12.0) * 3.0, 1e-12);
  }
  // Station 1 (3 in) lies above the first depth (6 in) of the table.
  EXPECT_EQ(pd.Q[1], 0.0);
  EXPECT_NE(pd.Q[2], 0.0);
  EXPECT_EQ(pd.Q[121], 0.0);
}

TEST_F(SpecifiedTableTest, TableBeyondTheToeIsAnError) {
  pd.control.earthPressureOption = 1;
  ASSERT_EQ(acquireWorkingStorage(pd, 2000), 0);
  pd.files.input.openText("2\n0.0 1.0\n400.0 1.0\n");
  readSpecifiedPressureTable(pd);
  EXPECT_THROW(applyEarthPressure(pd), RunStop);
  EXPECT_NE(pd.files.report.memory().find("     ERROR -- NON-ZERO TABLE 4 DATA BEYOND END"), std::string::npos);
}

TEST_F(SpecifiedTableTest, BadTablesAreRejected) {
  pd.control.earthPressureOption = 1;
  ASSERT_EQ(acquireWorkingStorage(pd, 2000), 0);
  for (const char* text : {"2001\n", "-1\n", "2\n10 1\n5 1\n", "3\n0 1\n"}) {
    pd.files.input.openText(text);
    EXPECT_THROW(readSpecifiedPressureTable(pd), RunStop) << text;
  }
}

TEST_F(SpecifiedTableTest, OptionZeroUsesNoTableOfAnotherProblem) {
  pd.control.earthPressureOption = 0;
  pd.earthPressure.tableRows = 5;
  pd.earthPressure.tableProblem = 0;
  pd.run.problemCounter = 2;
  applyEarthPressure(pd);
  for (int j = 0; j <= 121; ++j) EXPECT_EQ(pd.Q[j], 0.0);
  EXPECT_EQ(pd.files.plot.memory(), " 0\n");
}

// ------------------------------------------------------ soil movement

TEST(SoilMovementCurve, SixPointsOfAContinuousWall) {
  const double pp = 50, p0 = 10, pa = 3, k = 25.9, d = 36, B = 12;
  const SoilMovementCurve c = soilMovementCurve(pp, p0, pa, std::trunc(k), d, 1.0, B, true);
  const double S = 12.0;
  const double y[6] = {-40, -3 * S / 80, -S / 10667, 0, S / 357, 40};
  const double p3 = p0 + 25 * d * B / 10667;
  const double p[6] = {pp, pp, p3, p0, pa, pa};
  for (int j = 0; j < 6; ++j) {
    EXPECT_DOUBLE_EQ(c.y[j], y[j]) << j;
    EXPECT_DOUBLE_EQ(c.p[j], p[j]) << j;
  }
  // Limits: above the passive value, or not above the at-rest value.
  EXPECT_DOUBLE_EQ(soilMovementCurve(11, p0, pa, 1000, d, 1.0, B, true).p[2], 15.0);
  EXPECT_DOUBLE_EQ(soilMovementCurve(pp, p0, pa, 0, d, 1.0, B, true).p[2], 15.0);
  // SI: one foot and one metre.
  const SoilMovementCurve si = soilMovementCurve(pp, p0, pa, 0, 1, 1.0, 1, false);
  EXPECT_DOUBLE_EQ(si.y[0], -1.0);
  EXPECT_DOUBLE_EQ(si.y[4], 0.30479999631643295 / 357);
  // Separate elements: the deflection scale is the analysis width.
  const SoilMovementCurve sep = soilMovementCurve(pp, p0, pa, 0, d, 2.0, 72, true);
  EXPECT_DOUBLE_EQ(sep.y[1], -3 * 72.0 / 80);
}

TEST_F(ProfileTest, SoilMovementSpringsAboveTheExcavationAndLoadsBelow) {
  pd.control.earthPressureOption = 4;
  pd.control.pyCurveOption = 2;
  addLayer(Sand, 0, 360, 0.07, 0, 30).top.KPY = 25.0;
  generateEarthPressure(pd);
  applyEarthPressure(pd);
  // n_a = 120 / 3 + 1 = 41: curves at stations 1..40, nothing at 41, loads below.
  ASSERT_EQ(pd.pyCurves.count, 40);
  EXPECT_EQ(pd.control.numUserPyCurves, 40);
  for (int c : {1, 20, 40}) {
    const PyCurve& curve = pd.pyCurves.curves[static_cast<size_t>(c - 1)];
    EXPECT_EQ(curve.fromStation, c);
    EXPECT_EQ(curve.pointCount, 6);
    EXPECT_EQ(curve.continued, 1);
    const int r = 3 * c + 1;  // profile row at depth 3c (one row per inch from 0)
    EXPECT_DOUBLE_EQ(curve.p[0], col(5, r) * 3.0);
    EXPECT_DOUBLE_EQ(curve.p[3], col(6, r) * 3.0);
    EXPECT_DOUBLE_EQ(curve.p[5], (col(3, r) + col(4, r)) * 3.0);
    EXPECT_DOUBLE_EQ(pd.pyGen.userCurves[static_cast<size_t>(c - 1)].p[0], col(5, r));
    EXPECT_EQ(pd.Q[c], 0.0);
  }
  EXPECT_EQ(pd.Q[41], 0.0);
  EXPECT_GT(pd.Q[42], 0.0);
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

TEST_F(ProfileTest, InputCurvesFollowTheSoilMovementSprings) {
  pd.control.earthPressureOption = 4;
  pd.control.pyCurveOption = 1;
  pd.control.numUserPyCurves = 1;
  addLayer(Sand, 0, 360, 0.07, 0, 30).top.KPY = 25.0;
  generateEarthPressure(pd);
  applyEarthPressure(pd);
  const PyCurve spring = pd.pyCurves.curves[39];
  pd.files.input.openText("60 2 1.0 1.0\n-1 10\n1 -10\n");
  startPyCurveStore(pd);
  readUserPyCurves(pd);
  ASSERT_EQ(pd.pyCurves.count, 41);
  EXPECT_EQ(pd.pyCurves.curves[39].fromStation, 40);
  EXPECT_EQ(pd.pyCurves.curves[39].p, spring.p);
  EXPECT_EQ(pd.pyCurves.curves[40].fromStation, 60);
  EXPECT_DOUBLE_EQ(pd.pyCurves.curves[40].p[0], 30.0);
}

}  // namespace
}  // namespace torvek
