// Soil and wall records, the computational layer table, overburden,
// coefficients, surcharges and layer resultants.
#include <gtest/gtest.h>

#include <cmath>

#include "earth_pressure_fixture.h"
#include "input/soil_records.h"
#include "pressure/surcharge.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

using testing_support::EarthPressureFixture;
// Degrees per radian held in single precision, as the code under test holds it. Expected
// coefficients built with it round the same way, so tan(30/kDeg)^2 misses 1/3 by about 1e-7 and is
// compared to that only loosely further down.
constexpr double kDeg = 57.295799255371094;

// ---------------------------------------------------------------- records

struct SoilRecordsTest : EarthPressureFixture {
  // Each read starts a fresh in-memory input, so a test's records are the only text the wall
  // reader sees.
  void read(const std::string& text) {
    pd.files.input.openText(text);
    readWallInformation(pd);
  }
};

// Units code 2 is SI. Each soil layer has its type line, then a top and a bottom value row of
// (gamma, C, PHI, E50, KPY, kopt). The reader zeroes the terms a soil type does not use: cohesion
// and E50 for sand (type 4), PHI and KPY for soft clay (type 1). Silt (type 5) keeps every value.
TEST_F(SoilRecordsTest, StoresWallSurchargesAndLayersWithTypeZeroing) {
  pd.control.unitsCode = 2;
  read(
      "3.0 0.6 0.5 2.0 4.0 1.0 0 5.0 0.0\n"
      "10.0 1.0 2.0 3.0 4.0 5.0\n"
      "1\n"
      "3 20.0 1500 800 200 0.5\n"
      "3 0 0.0\n"
      "4 0.0 2.0\n18 5 30 0.1 6000 0.3\n19 5 32 0.1 7000 0.3\n"
      "1 2.0 6.0\n17 20 25 0.02 100 0\n17 30 25 0.02 100 0\n"
      "5 6.0 12.0\n19 10 28 0.01 2000 0\n19 12 28 0.01 2000 0\n");
  const SoilData& s = pd.soil;
  EXPECT_DOUBLE_EQ(s.wall.freeHeight, 3.0);
  EXPECT_DOUBLE_EQ(s.wall.backfillSlope, 5.0);
  EXPECT_DOUBLE_EQ(s.currentPressureWidth, 0.6);
  EXPECT_TRUE(s.wallInformationRead);
  EXPECT_DOUBLE_EQ(s.wall.surfaceSurcharge.stripWidth, 5.0);
  ASSERT_EQ(s.numSurcharges, 1);
  // SI distances are entered in millimetres.
  EXPECT_DOUBLE_EQ(s.surcharges[0].x, 1.5);
  EXPECT_DOUBLE_EQ(s.surcharges[0].width, 0.8);
  EXPECT_DOUBLE_EQ(s.surcharges[0].zv, 0.2);
  EXPECT_DOUBLE_EQ(s.surcharges[0].load, 20.0);
  // Cyclic loading without a count gets 100 cycles.
  EXPECT_DOUBLE_EQ(s.cycleCount, 100.0);
  ASSERT_EQ(s.numLayers, 3);
  // Sand: no cohesion, no E50.
  EXPECT_EQ(s.layers[0].top.C, 0.0);
  EXPECT_EQ(s.layers[0].bottom.C, 0.0);
  EXPECT_EQ(s.layers[0].bottom.E50, 0.0);
  EXPECT_DOUBLE_EQ(s.layers[0].top.PHI, 30.0);
  // Soft clay: no friction angle, no KPY.
  EXPECT_EQ(s.layers[1].top.PHI, 0.0);
  EXPECT_EQ(s.layers[1].bottom.KPY, 0.0);
  EXPECT_DOUBLE_EQ(s.layers[1].top.C, 20.0);
  EXPECT_DOUBLE_EQ(s.layers[1].thickness, 4.0);
  // Silt keeps everything.
  EXPECT_DOUBLE_EQ(s.layers[2].top.C, 10.0);
  EXPECT_DOUBLE_EQ(s.layers[2].top.PHI, 28.0);
  EXPECT_DOUBLE_EQ(s.layers[2].top.KPY, 2000.0);
}

TEST_F(SoilRecordsTest, StaticLoadingKeepsAZeroCycleCount) {
  // The group line "1 1 0" (one layer, static) leaves the cycle count at zero, and a surcharge
  // count of 0 reads no surcharge rows.
  read("120 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n4 0 360\n0.07 0 30 0 25 0\n0.07 0 30 0 25 0\n");
  EXPECT_EQ(pd.soil.cycleCount, 0.0);
  EXPECT_EQ(pd.soil.numSurcharges, 0);
}

// Every bad group must stop the run with EndRun and a message. The tables hold 20 surcharges and
// 20 layers, so 21 of either is refused, as is a bottom above its top. Also refused: a layer
// starting at 400 after one ending at 360, and a count of 2 with only one layer's records.
TEST_F(SoilRecordsTest, RejectsCountsBeyondTheTablesAndLayersWithoutThickness) {
  const std::string wall = "120 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n";
  const std::string layer = "4 0 360\n0.07 0 30 0 25 0\n0.07 0 30 0 25 0\n";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"21 surcharges", wall + "21\n"},
      {"negative surcharge count", wall + "-1\n"},
      {"21 soil layers", wall + "0\n21 1 0\n" + layer},
      {"bottom above top", wall + "0\n1 1 0\n4 360 100\n0.07 0 30 0 25 0\n0.07 0 30 0 25 0\n"},
      {"gap between layers", wall + "0\n2 1 0\n" + layer + "4 400 500\n0.07 0 30 0 25 0\n0.07 0 30 0 25 0\n"},
      {"file ends inside the group", wall + "0\n2 1 0\n" + layer},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty layer table.
    pd.soil.numLayers = 0;
    pd.files.input.openText(c.text);
    try {
      readWallInformation(pd);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun) << c.what;
      EXPECT_FALSE(stop.message.empty()) << c.what;
    }
  }
}

// The first record is the spacing rule flag; each row after it gives a depth and a p factor. The
// number of rows comes from the control data, not the text. A count of 21 is beyond the table and
// stops the read.
TEST_F(SoilRecordsTest, ReadsReductionFactorsAndRejectsTooMany) {
  pd.control.numPyModFactors = 2;
  pd.files.input.openText("1\n12 0.5 1.0\n48 0.8 1.0\n");
  readReductionFactors(pd);
  EXPECT_EQ(pd.soil.reductionFactors.spacingRuleFlag, 1);
  ASSERT_EQ(pd.soil.reductionFactors.count, 2);
  EXPECT_DOUBLE_EQ(pd.soil.reductionFactors.rows[1].depth, 48.0);
  EXPECT_DOUBLE_EQ(pd.soil.reductionFactors.rows[1].pFactor, 0.8);

  pd.control.numPyModFactors = 21;
  pd.files.input.openText("1\n");
  EXPECT_THROW(readReductionFactors(pd), RunStop);
}

// ------------------------------------------------------------ layer table

struct LayerTableTest : EarthPressureFixture {};

// The soil layers are split at the excavation depth H and the water depth zw. i0 is the table
// layer that starts at H. iw is the layer that starts at zw, or 0 when the water lies below every
// layer. For example, H 120 and zw 60 over one 0..360 layer gives tops 0, 60 and 120: excavation
// layer 3, water layer 2.
TEST_F(LayerTableTest, SplitsAtTheKeyDepths) {
  struct Case {
    const char* what;
    double H, zw;
    std::vector<std::pair<double, double>> input;  // (top, bottom)
    std::vector<double> tops;                      // expected layer tops, then the table bottom
    int i0, iw;
  } cases[] = {
      {"water below the layers", 120, 480, {{0, 360}}, {0, 120, 360}, 2, 0},
      {"water above the excavation", 120, 60, {{0, 360}}, {0, 60, 120, 360}, 3, 2},
      {"water below the excavation", 120, 200, {{0, 100}, {100, 360}}, {0, 100, 120, 200, 360}, 3, 4},
      {"H equals zw: one key", 120, 120, {{0, 360}}, {0, 120, 360}, 2, 2},
      {"boundary within the tolerance of H moves onto H",
       120,
       480,
       {{0, 120.000004}, {120.000004, 360}},
       {0, 120, 360},
       2,
       0},
      {"water at the ground surface", 120, 0, {{0, 360}}, {0, 120, 360}, 2, 1},
      {"first layer below the wall top", 120, 480, {{24, 360}}, {24, 120, 360}, 2, 0},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the soil from nothing, with only its own free height and water depth.
    pd.soil.numLayers = 0;
    pd.soil.wall.freeHeight = c.H;
    pd.soil.wall.waterDepthBackfill = c.zw;
    for (auto [top, bottom] : c.input) addLayer(Sand, top, bottom, 0.07, 0, 30);
    buildLayerTable(pd);
    const EarthPressureData& ep = pd.earthPressure;
    // The expected list ends with the table bottom, so it holds one entry more than there are
    // layers.
    ASSERT_EQ(ep.numLayers, static_cast<int>(c.tops.size()) - 1) << c.what;
    for (int i = 1; i <= ep.numLayers; ++i) {
      // A boundary within the tolerance of a key depth becomes that key.
      EXPECT_NEAR(layer(i).top, c.tops[static_cast<size_t>(i - 1)], 1e-5) << c.what << " layer " << i;
      // The bottom is top plus thickness, each carrying its own rounding, so it gets twice the
      // tolerance of the top.
      EXPECT_NEAR(layer(i).top + layer(i).thickness, c.tops[static_cast<size_t>(i)], 2e-5) << c.what << " layer " << i;
    }
    EXPECT_EQ(ep.excavationLayer, c.i0) << c.what;
    EXPECT_EQ(ep.waterLayer, c.iw) << c.what;
    EXPECT_FALSE(ep.layerOverflow) << c.what;
  }
}

// buildLayerTable itself returns here. The stops come from the echo step, with stop code "1" when
// no layer starts at the excavation.
TEST_F(LayerTableTest, StopsWhenTheLayersMissTheExcavationOrOverflow) {
  // The layers end at the excavation level: no layer starts there.
  addLayer(Sand, 0, 120, 0.07, 0, 30);
  buildLayerTable(pd);
  try {
    echoWallSurchargeSoil(pd);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.kind, RunStop::Kind::ProgramStop);
    EXPECT_EQ(stop.stopCode, "1");
    EXPECT_FALSE(stop.message.empty());
  }

  // 20 thin layers with H and zw both within the last one: 22 layers needed.
  pd.soil.numLayers = 0;
  // Twenty 10 in layers reach 200 in. H at 192 and zw at 195 both split the last layer, which
  // needs 22 rows. The table keeps 21 and sets the overflow flag, and the echo then stops with
  // code "2".
  for (int l = 0; l < 20; ++l) addLayer(Sand, l * 10.0, (l + 1) * 10.0, 0.07, 0, 30);
  pd.soil.wall.freeHeight = 192.0;
  pd.soil.wall.waterDepthBackfill = 195.0;
  buildLayerTable(pd);
  EXPECT_TRUE(pd.earthPressure.layerOverflow);
  EXPECT_EQ(pd.earthPressure.numLayers, 21);
  try {
    echoWallSurchargeSoil(pd);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.stopCode, "2");
  }
}

// Unlike the cases above, these are refused by buildLayerTable itself with EndRun. A non-positive
// H, no layers, or an excavation or water level above the first layer's top at 24 in each qualify.
TEST_F(LayerTableTest, RejectsImpossibleWalls) {
  struct Case {
    const char* what;
    double H, zw, firstTop;
    int layers;
  } cases[] = {
      {"zero free height", 0.0, 1000, 0, 1},      {"negative free height", -12.0, 1000, 0, 1},
      {"no soil layers", 120, 1000, 0, 0},        {"excavation above the soil", 12.0, 1000, 24, 1},
      {"water above the soil", 120, 12.0, 24, 1},
  };
  for (const Case& c : cases) {
    pd.soil.numLayers = 0;
    if (c.layers) addLayer(Sand, c.firstTop, 360, 0.07, 0, 30);
    pd.soil.wall.freeHeight = c.H;
    pd.soil.wall.waterDepthBackfill = c.zw;
    try {
      buildLayerTable(pd);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun) << c.what;
      EXPECT_FALSE(stop.message.empty()) << c.what;
    }
  }
}

// ------------------------------------------------- overburden, coefficients

struct CoefficientTest : EarthPressureFixture {};

// With beta 0, Ka = tan^2(45 - phi/2), Kp = tan^2(45 + phi/2) and K0 = 1 - sin phi. A slope
// steeper than phi falls back to the level values. Under option 2, a nonzero kopt replaces Ka and
// zeroes sqrtKa. Option 5 with kopt 0 zeroes Ka but keeps sqrtKa. Clay (phi 0) gets 1 for all
// three.
TEST_F(CoefficientTest, LevelAndSlopingBackfillOptionalCoefficientAndClay) {
  struct Case {
    const char* what;
    int type;
    double phi, beta, kopt;
    int option;
    double Ka, sqrtKa, Kp, K0;  // expected after the optional coefficient
  };
  auto tanDeg = [](double a) { return std::tan(a / kDeg); };
  const double cb = std::cos(20 / kDeg), cp = std::cos(30 / kDeg);
  // Rankine's sloping-backfill root, cos^2 beta - cos^2 phi. It is real only while beta is below
  // phi; 20 < 30 here.
  const double r = std::sqrt(cb * cb - cp * cp);
  const double kaSloped = cb * (cb - r) / (cb + r);
  const Case cases[] = {
      {"level sand", Sand, 30, 0, 0, 2, tanDeg(30) * tanDeg(30), tanDeg(30), tanDeg(60) * tanDeg(60),
       1 - std::sin(30 / kDeg)},
      {"sloping backfill", Sand, 30, 20, 0, 2, kaSloped, std::sqrt(kaSloped), tanDeg(60) * tanDeg(60),
       1 - std::sin(30 / kDeg)},
      {"slope steeper than phi", Sand, 30, 35, 0, 2, tanDeg(30) * tanDeg(30), tanDeg(30), tanDeg(60) * tanDeg(60),
       1 - std::sin(30 / kDeg)},
      {"optional coefficient", Sand, 30, 0, 0.5, 2, 0.5, 0.0, tanDeg(60) * tanDeg(60), 1 - std::sin(30 / kDeg)},
      {"option 5 with no coefficient", Sand, 30, 0, 0.0, 5, 0.0, tanDeg(30), tanDeg(60) * tanDeg(60),
       1 - std::sin(30 / kDeg)},
      {"clay", SoftClay, 0, 0, 0, 2, tanDeg(45) * tanDeg(45), tanDeg(45), tanDeg(45) * tanDeg(45), 1.0},
  };
  for (const Case& c : cases) {
    pd.soil.numLayers = 0;
    addLayer(c.type, 0, 360, 0.07, 0, c.phi, c.kopt);
    pd.soil.wall.backfillSlope = c.beta;
    pd.control.earthPressureOption = c.option;
    buildThroughCoefficients();
    // The one soil layer is split at the 120 in excavation into two table layers, and both must
    // carry the same coefficients.
    for (int i = 1; i <= 2; ++i) {
      EXPECT_NEAR(layer(i).Ka, c.Ka, 1e-12) << c.what;
      EXPECT_NEAR(layer(i).sqrtKa, c.sqrtKa, 1e-12) << c.what;
      EXPECT_NEAR(layer(i).Kp, c.Kp, 1e-12) << c.what;
      EXPECT_NEAR(layer(i).K0, c.K0, 1e-12) << c.what;
    }
  }
  // phi = 30 on a level backfill: 1/3 and 3 to the rounding of the degree divisor.
  pd.soil.numLayers = 0;
  pd.soil.wall.backfillSlope = 0;
  pd.control.earthPressureOption = 2;
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  buildThroughCoefficients();
  EXPECT_NEAR(layer(1).Ka, 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(layer(1).Kp, 3.0, 1e-5);
  // A 20 degree slope raises Ka above the level value, which confirms the sloping branch was
  // taken.
  EXPECT_GT(kaSloped, 1.0 / 3.0);
}

// The reader zeroes the friction angle of a type 1 layer even though 25 was entered. The
// coefficients then come out as phi 0: Ka and Kp of 1 and K0 exactly 1.
TEST_F(CoefficientTest, ReadClayHasItsFrictionAngleZeroed) {
  pd.files.input.openText(
      "120 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n1 0 360\n0.07 3 25 0.02 0 0\n"
      "0.07 3 25 0.02 0 0\n");
  readWallInformation(pd);
  buildThroughCoefficients();
  EXPECT_DOUBLE_EQ(layer(1).phi, 0.0);
  // tan(45 deg) through the single-precision degree divisor.
  EXPECT_NEAR(layer(1).Ka, 1.0, 3e-6);
  EXPECT_NEAR(layer(1).Kp, 1.0, 3e-6);
  EXPECT_DOUBLE_EQ(layer(1).K0, 1.0);
}

TEST_F(CoefficientTest, OverburdenIsEffectiveBelowTheWaterTableAndTakesTheSlopeSurcharge) {
  // Sand 0..360 in, water at 60 in, excavation at 120 in; q = 1 psi; the
  // backfill slopes at 10 degrees.
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  pd.soil.wall.waterDepthBackfill = 60.0;
  pd.soil.wall.uniformSurfacePressure = 1.0;
  pd.soil.wall.backfillSlope = 10.0;
  buildThroughCoefficients();
  // The water unit weight in pci, in single precision, subtracted for the depth below the water
  // table.
  const double gw = 0.035999998450279236;
  // The sloping backfill is replaced by an equivalent pressure tan(beta) gamma sin(45 - phi/2) H /
  // sin(45 - beta + phi/2). With phi 30 and beta 10, the angles are 30 and 50 degrees. It is added
  // only from the excavation layer's top down.
  const double qeq = std::tan(10 / kDeg) * 0.07 * std::sin((45 - 15) / kDeg) * 120.0 / std::sin((45 - 10 + 15) / kDeg);
  EXPECT_NEAR(pd.earthPressure.equivalentSlopePressure, qeq, 1e-12);
  ASSERT_EQ(pd.earthPressure.numLayers, 3);  // 0, 60, 120
  EXPECT_NEAR(layer(1).overburden, 1.0, 1e-12);
  EXPECT_NEAR(layer(2).overburden, 1.0 + 0.07 * 60, 1e-12);
  // From 60 to 120 in, the soil is under water, so the overburden at 120 loses 60 gw.
  EXPECT_NEAR(layer(3).overburden, 1.0 + 0.07 * 120 + qeq - 60 * gw, 1e-12);
  EXPECT_NEAR(layer(2).surchargeAtTop, 1.0, 1e-12);
  EXPECT_NEAR(layer(3).surchargeAtTop, 1.0 + qeq, 1e-12);
}

// -------------------------------------------------------------- surcharges

// The rigid-wall forms of the elastic solutions, written out here.
double pointLoad(double Q, double H, double m, double n) {
  // m = x/H and n = z/H. For m up to 0.4 the form uses m fixed at 0.4, whose square is 0.16.
  return m <= 0.4 ? 0.28 * Q / (H * H) * n * n / std::pow(0.16 + n * n, 3)
                  : 1.77 * Q / (H * H) * m * m * n * n / std::pow(m * m + n * n, 3);
}
double lineLoad(double Q, double H, double m, double n) {
  return m <= 0.4 ? 0.203 * Q / H * n / std::pow(0.16 + n * n, 2)
                  : 4 / M_PI * Q / H * m * m * n / std::pow(m * m + n * n, 2);
}
// a1 and a2 are the angles from depth z to the two strip edges, with x the strip centre's offset
// and b its width.
double stripLoad(double q, double x, double b, double z) {
  const double a1 = std::atan((x + b / 2) / z), a2 = std::atan((x - b / 2) / z);
  return 2 / M_PI * q * ((a1 - a2) - std::sin(a1 - a2) * std::cos(a1 + a2));
}

// Kind 1 is a point load, 2 a line load and 3 a strip, and kind 4 is priced as a point load. In
// the centred strip a2 = -a1, so cos(a1 + a2) = 1 and the angle difference is 2 atan(12/30).
TEST(SurchargePressure, MatchesTheRigidWallForms) {
  const double H = 120.0;
  struct Case {
    const char* what;
    int kind;
    double load, x, b, z, expected;
  } cases[] = {
      {"point, m = 0.3", 1, 1000, 36, 0, 60, pointLoad(1000, H, 0.3, 0.5)},
      {"point, m = 0.5", 1, 1000, 60, 0, 60, pointLoad(1000, H, 0.5, 0.5)},
      {"point kind 4 acts as a point load", 4, 1000, 60, 0, 90, pointLoad(1000, H, 0.5, 0.75)},
      {"line, m = 0.2", 2, 50, 24, 0, 90, lineLoad(50, H, 0.2, 0.75)},
      {"line, m = 0.8", 2, 50, 96, 0, 90, lineLoad(50, H, 0.8, 0.75)},
      {"strip off the wall", 3, 2, 48, 24, 30, stripLoad(2, 48, 24, 30)},
      {"strip centred on the wall", 3, 2, 0, 24, 30,
       2 / M_PI * 2 * (2 * std::atan(12.0 / 30) - std::sin(2 * std::atan(12.0 / 30)))},
  };
  for (const Case& c : cases) {
    // Single-precision constants (pi as 3.1416): agreement to about 1e-5 relative.
    EXPECT_NEAR(surchargeLateralPressure(c.kind, c.load, c.x, c.b, c.z, H), c.expected, 1e-5 * std::fabs(c.expected))
        << c.what;
  }
}

struct SurchargeAtDepthTest : EarthPressureFixture {};

// The 360 in wall is cut into 1.8 in slices, and each surcharge acts from the deepest slice
// strictly above z. For example, z = 30 gives ceil(16.67) - 1 = 16, a slice at 28.8 in. The factor
// multiplies the load: 1000 times 2 is priced as 2000. The line load's offset of 9 is added to z
// before slicing.
TEST_F(SurchargeAtDepthTest, IsAStepFunctionOfTheSlicesWithFactorAndOffset) {
  // Wall 360 in: slices of 1.8 in.
  pd.soil.numSurcharges = 2;
  pd.soil.surcharges[0] = Surcharge{1, 1000, 60, 0, 0, 2.0};
  pd.soil.surcharges[1] = Surcharge{2, 50, 24, 0, 9.0, 1.0};
  const double H = 120.0, dz = 1.8;
  auto expected = [&](double z) {
    double s = 0;
    int k1 = static_cast<int>(std::ceil(z / dz)) - 1;  // deepest slice strictly above
    if (k1 >= 1) s += pointLoad(2000, H, 0.5, k1 * dz / H);
    int k2 = static_cast<int>(std::ceil((z + 9.0) / dz)) - 1;
    if (k2 >= 1) s += lineLoad(50, H, 0.2, k2 * dz / H);
    return s;
  };
  for (double z : {1.0, 30.0, 31.0, 61.7, 200.0}) {
    // The result is left in pd.earthPressure.surchargePressure rather than returned.
    surchargeAtDepth(pd, z);
    EXPECT_NEAR(pd.earthPressure.surchargePressure, expected(z), 2e-6 * expected(z)) << z;
  }
  // At and above the first slice nothing acts.
  pd.soil.numSurcharges = 1;
  // At z = 1.8, ceil(1) - 1 = 0, so no slice lies above. A zero factor and a zero count also give
  // nothing.
  surchargeAtDepth(pd, 1.8);
  EXPECT_EQ(pd.earthPressure.surchargePressure, 0.0);
  pd.soil.surcharges[0].factor = 0.0;
  surchargeAtDepth(pd, 100.0);
  EXPECT_EQ(pd.earthPressure.surchargePressure, 0.0);
  pd.soil.numSurcharges = 0;
  surchargeAtDepth(pd, 100.0);
  EXPECT_EQ(pd.earthPressure.surchargePressure, 0.0);
}

// ---------------------------------------------------------- layer resultants

struct ResultantTest : EarthPressureFixture {};

// The table layers are 0..60, 60..120 and 120..360, so the excavation is layer 3. The second
// soil's phi 34 gives Ka = tan^2(28). The active modifier 1.2 scales each resultant. Z1 is the
// layer's mid-depth and Z2 lies two thirds down it. The net force sums only the layers above the
// excavation.
TEST_F(ResultantTest, DrySandByHand) {
  addLayer(Sand, 0, 60, 0.07, 0, 30);
  addLayer(Sand, 60, 360, 0.065, 0, 34);
  pd.soil.wall.activeModifier = 1.2;
  buildThroughCoefficients();
  computeLayerResultants(pd);
  ASSERT_EQ(pd.earthPressure.excavationLayer, 3);
  const double ka1 = std::pow(std::tan(30 / kDeg), 2), ka2 = std::pow(std::tan(28 / kDeg), 2);
  // Layer 1: no overburden at its top, only its own triangle.
  EXPECT_NEAR(layer(1).PA1, 0.0, 1e-12);
  EXPECT_NEAR(layer(1).PA2, 0.5 * ka1 * 1.2 * 60 * 60 * 0.07, 1e-10);
  EXPECT_NEAR(layer(1).Z1, 30.0, 1e-12);
  EXPECT_NEAR(layer(1).Z2, 40.0, 1e-12);
  // Layer 2 (60..120 in): the overburden of layer 1 as a rectangle.
  EXPECT_NEAR(layer(2).PA1, 1.2 * 60 * ka2 * 0.07 * 60, 1e-10);
  EXPECT_NEAR(layer(2).PA2, 0.5 * ka2 * 1.2 * 60 * 60 * 0.065, 1e-10);
  EXPECT_EQ(layer(2).PA3, 0.0);
  EXPECT_NEAR(layer(2).Z1, 90.0, 1e-12);
  EXPECT_NEAR(layer(2).Z2, 100.0, 1e-12);
  EXPECT_NEAR(pd.earthPressure.netActiveForce, layer(1).PA2 + layer(2).PA1 + layer(2).PA2, 1e-10);
  EXPECT_TRUE(err.str().empty());
}

// With Ka 1, the active pressure is 0.07 z - 2c = 0.07 z - 10, negative down to 142.9 in. With H
// 132, both layers above the excavation carry no force, so the net is not positive and the message
// is written.
TEST_F(ResultantTest, CrackedClayAndWholeLayerInTension) {
  // Clay c = 5 psi, gamma 0.07 pci: 2c/gamma = 142.9 in of tension crack,
  // more than the 60 in layer 1 and less than 60 + 72 in.
  addLayer(SoftClay, 0, 60, 0.07, 5, 0);
  addLayer(SoftClay, 60, 360, 0.07, 5, 0);
  pd.soil.wall.freeHeight = 132.0;
  buildThroughCoefficients();
  computeLayerResultants(pd);
  // Layer 1 entirely in tension: nothing.
  EXPECT_EQ(layer(1).PA1 + layer(1).PA2 + layer(1).PA3 + layer(1).PA4, 0.0);
  // Layer 2 (60..132): p_t = 0.07*60 - 10 < 0, p_b = 0.07*132 - 10 < 0: whole layer in tension.
  EXPECT_EQ(layer(2).PA4, 0.0);
  // The net force is not positive: the message goes to both streams.
  EXPECT_NE(err.str().find("Net active pressure is negative."), std::string::npos);

  // A deeper excavation: layer 2 (60..180) cracks partly.
  pd.soil.wall.freeHeight = 180.0;
  // Cleared so that the second, deeper run can be shown to write no message.
  err.str("");
  buildThroughCoefficients();
  computeLayerResultants(pd);
  // The layer's own Ka is used so the hand values share its rounding.
  const double ka = layer(2).Ka;  // 1 to the rounding of the degree divisor
  EXPECT_NEAR(ka, 1.0, 3e-6);
  const double pt = ka * 0.07 * 60 - 10 * std::sqrt(ka), pb = ka * 0.07 * 180 - 10 * std::sqrt(ka);
  // At 180 in, pt = 4.2 - 10 = -5.8 and pb = 12.6 - 10 = 2.6. Only the bottom zc = 120 x 2.6 /
  // 8.4, about 37.1 in, is in compression, and its triangle acts zc/3 above 180.
  const double zc = 120 * pb / (pb - pt);
  EXPECT_EQ(layer(2).PA1, 0.0);
  EXPECT_EQ(layer(2).PA2, 0.0);
  EXPECT_EQ(layer(2).PA3, 0.0);
  EXPECT_NEAR(layer(2).zc, zc, 1e-10);
  EXPECT_NEAR(layer(2).PA4, 0.5 * zc * pb, 1e-10);
  EXPECT_NEAR(layer(2).Z3, 180 - zc / 3, 1e-10);
  EXPECT_TRUE(err.str().empty());
}

TEST_F(ResultantTest, WaterRowsAboveTheExcavation) {
  // Water at the ground surface, drained sand, and an undrained clay below 60 in.
  addLayer(Sand, 0, 60, 0.07, 0, 30);
  addLayer(SoftClay, 60, 360, 0.07, 0.5, 0);
  pd.soil.wall.waterDepthBackfill = 0.0;
  buildThroughCoefficients();
  computeLayerResultants(pd);
  const double gw = 0.035999998450279236;
  // With water at the ground surface, the first table layer is the water layer and no split is
  // made.
  EXPECT_EQ(pd.earthPressure.waterLayer, 1);
  EXPECT_EQ(pd.earthPressure.waterPressureMode, 1);
  EXPECT_EQ(layer(1).PW1, 0.0);
  // The water row over the 60 in sand is the triangle 0.5 gw 60^2, stored negative.
  EXPECT_NEAR(layer(1).PW2, -0.5 * gw * 60 * 60, 1e-12);
  // The sand's triangle uses the submerged weight.
  const double ka = std::pow(std::tan(30 / kDeg), 2);
  EXPECT_NEAR(layer(1).PA2, 0.5 * ka * 60 * 60 * (0.07 - gw), 1e-12);
  // Undrained clay: no water resultant, total unit weight.
  EXPECT_EQ(layer(2).PW1, 0.0);
  EXPECT_EQ(layer(2).PW2, 0.0);
  EXPECT_NEAR(layer(2).PA2, 0.5 * layer(2).Ka * 60 * 60 * 0.07, 1e-12);
  EXPECT_GT(layer(2).PA1 + layer(2).PA3, 0.0);
}

// A free height of zero is refused first. The soil is then rebuilt so the excavation lies at the
// first table layer's top: nothing is above it, the net force is 0 and the message follows.
TEST_F(ResultantTest, ExcavationAtTheFirstLayerTop) {
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  pd.soil.wall.freeHeight = 0.0;
  EXPECT_THROW(buildThroughCoefficients(), RunStop);  // H must be positive
  addLayer(Sand, 360, 400, 0.07, 0, 30);
  pd.soil.layers[0].xTop = 120;
  pd.soil.layers[0].thickness = 240;
  pd.soil.wall.freeHeight = 120.0;
  buildThroughCoefficients();
  computeLayerResultants(pd);
  EXPECT_EQ(pd.earthPressure.excavationLayer, 1);
  EXPECT_EQ(pd.earthPressure.netActiveForce, 0.0);
  // The error stream carries the message in its report layout (//5X,...,/).
  EXPECT_EQ(err.str(), "\n\n     Net active pressure is negative.\n\n");
  EXPECT_NE(pd.files.report.memory().find("\n\n     Net active pressure is negative.\n\n"), std::string::npos);
}

// A 50 lb/in line load at x = 60 gives m = 0.5 and m^2 = 0.25. The ten 12 in slices down to the
// 120 in excavation each add 12 times the rigid-wall line-load pressure at n = j/10, all into
// layer 1's uniform resultant PA1.
TEST_F(ResultantTest, SurchargeSlicesAddToTheUniformPart) {
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  pd.soil.wall.surfaceSurcharge.x = 60;
  pd.soil.wall.surfaceSurcharge.lineLoad = 50;
  buildThroughCoefficients();
  computeLayerResultants(pd);
  // The resultants use 1.273 for 4/pi.
  double slices = 0;
  for (int j = 1; j <= 10; ++j) {
    const double n = j * 12.0 / 120;
    slices += 12.0 * 1.273 * 50 / 120 * 0.25 * n / std::pow(0.25 + n * n, 2);
  }
  EXPECT_NEAR(layer(1).PA1, slices, 2e-6 * slices);
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

struct EarthPressureReportTest : testing_support::EarthPressureFixture {};

// Only table layer 1 (0..60) is sand. The silt layers have the same angle but draw no warning, so
// the monitor holds exactly the warning and the report holds one copy. The second find, starting
// past the first match, must fail.
TEST_F(EarthPressureReportTest, SandWarningGoesToMonitorAndReportForSandAboveTheExcavationOnly) {
  // Backfill slope 35 degrees over sand of 30 degrees (above and below the
  // excavation) and a clay of the same angle: one warning, for the sand layer
  // above the excavation.
  addLayer(Sand, 0, 60, 0.07, 0, 30);
  addLayer(Silt, 60, 360, 0.07, 1, 30);
  pd.soil.wall.backfillSlope = 35.0;
  buildThroughCoefficients();
  const std::string warning =
      "\n\n**** WARNING ******\nTHE BACKFILL SLOPE ANGLE SHOULD BE LESS THAN THE 'INTERNAL FRICTION ANGLE OF SAND.\n";
  const std::string& mon = pd.files.monitor.memory();
  const std::string& rep = pd.files.report.memory();
  EXPECT_EQ(mon, warning);
  ASSERT_NE(rep.find(warning), std::string::npos);
  EXPECT_EQ(rep.find(warning, rep.find(warning) + 1), std::string::npos);
}

// The row gives the layer number, then force and depth pairs with depths in feet: PA1 0 at the 5
// ft mid-depth and PA2 at 2/3 of the 10 ft layer. The signed zeros are formatted as the report
// prints them. A positive net force writes no message.
TEST_F(EarthPressureReportTest, ResultantRowsAndNetForceMessage) {
  addLayer(Sand, 0, 360, 0.07, 0, 30);
  buildThroughCoefficients();
  computeLayerResultants(pd);
  const std::string& rep = pd.files.report.memory();
  // Layer 1 of 10 ft: PA2 = 0.5 Ka (120)^2 0.07, at 2/3 of the layer (6.67 ft);
  // PA3 of a cohesionless layer prints as -0.00 and the unset Z3 as -0.00.
  const double pa2 = 0.5 * std::pow(std::tan(30 / kDeg), 2) * 120 * 120 * 0.07;
  char row[128];
  std::snprintf(row, sizeof row, "         1 %10.2f %6.2f %10.2f %6.2f %10.2f %6.2f %10.2f\n", 0.0, 5.0, pa2,
                120 * 2.0 / 3 / 12, -0.0, -0.0, 0.0);
  EXPECT_NE(rep.find(row), std::string::npos) << rep;
  EXPECT_EQ(rep.find("Net active pressure is negative."), std::string::npos);
}

}  // namespace
}  // namespace torvek
