// The p-y generator: layers below the excavation surface, their profiles and
// generation depths, the profile lookups, the multipliers, and the pieces of
// the frame the soil models rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "pycurves/profiles.h"
#include "pycurves/pygen.h"
#include "pycurves/soil_model.h"
#include "soil_problem_fixture.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

struct PyGenFixture : testing::SoilProblemTest {
  SoilLayer& layer(double xTop, double xBottom, int type = Sand) { return addLayer(xTop, xBottom, type, 0.07, 0.07); }
  // A wall of 20 increments of 12 in, excavated to H: the profiles end two
  // increments below the toe, at z = 264 - H.
  void wall(double H) {
    pd->geometry.numIncrements = 20;
    pd->geometry.incrementLength = 12.0;
    pd->soil.wall.freeHeight = H;
    pd->soil.wall.waterDepthBackfill = 1000.0;
  }
  std::vector<double> assignedDepths(int v) {
    std::vector<double> z;
    const PyLayer& l = pyLayer(*pd, v);
    for (int j = 0; j < l.assignedCount; ++j)
      z.push_back(pd->pyGen.depths[static_cast<size_t>(l.assigned[static_cast<size_t>(j)])]);
    return z;
  }
  RunStop stopOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const RunStop& s) {
      return s;
    }
    ADD_FAILURE() << "the run was not stopped";
    return {};
  }
};

// ---- profile lookups ----

DepthProfile profile(std::vector<std::pair<double, double>> points) {
  DepthProfile p;
  for (auto [z, v] : points) {
    p.z[static_cast<size_t>(p.count)] = z;
    p.value[static_cast<size_t>(p.count)] = v;
    ++p.count;
  }
  return p;
}

TEST_F(PyGenFixture, RuleAAndRuleBDifferOnlyAtALayerBoundary) {
  // Clay without cohesion above, cohesive below; friction in both.
  pd->pyGen.C = profile({{0, 0}, {10, 0}, {10, 5}, {20, 7}});
  pd->pyGen.phiRadians = profile({{0, 0.5}, {10, 0.5}, {10, 0.6}, {20, 0.6}});
  EXPECT_DOUBLE_EQ(cohesionAt(*pd, 10.0), 5.0);   // the layer below
  EXPECT_DOUBLE_EQ(frictionAt(*pd, 10.0), 0.55);  // mean of both
  EXPECT_DOUBLE_EQ(cohesionAt(*pd, 15.0), 6.0);
  EXPECT_DOUBLE_EQ(cohesionAt(*pd, 20.0), 7.0);  // last depth, no warning
  EXPECT_TRUE(err.str().empty());

  struct Case {
    double above, below, ruleA, ruleB;
  };
  for (const Case& c : std::vector<Case>{{0.5, 0.6, 0.6, 0.55},
                                         {0.5, 0.0, 0.5, 0.5},
                                         {0.0, 0.6, 0.6, 0.6},
                                         {0.0, 0.0, 0.0, 0.0},
                                         {0.5, 1e-21, 0.5, 0.5}}) {
    const DepthProfile p = profile({{0, 1}, {10, c.above}, {10, c.below}, {20, 2}});
    bool outside = true;
    EXPECT_DOUBLE_EQ(ruleA(p, 10.0, outside), c.ruleA);
    EXPECT_FALSE(outside);
    EXPECT_DOUBLE_EQ(ruleB(p, 10.0, outside), c.ruleB);
  }
  // Above the first point the first segment is extrapolated.
  bool outside = false;
  EXPECT_DOUBLE_EQ(ruleA(profile({{2, 1}, {4, 3}}), 1.0, outside), 0.0);
}

TEST_F(PyGenFixture, DepthBeyondTheProfileStops) {
  pd->pyGen.C = profile({{0, 1}, {10, 2}});
  pd->pyGen.phiRadians = profile({{0, 0.5}, {10, 0.5}});
  pd->pyGen.KPY = profile({{0, 50}, {10, 50}});
  RunStop c = stopOf([&] { cohesionAt(*pd, 10.5); });
  EXPECT_EQ(c.kind, RunStop::Kind::ProgramStop);
  EXPECT_EQ(c.stopCode, "1");
  for (auto f : {+[](ProblemData& p) { frictionAt(p, 11.0); }, +[](ProblemData& p) { kpyAt(p, 11.0); }}) {
    RunStop s = stopOf([&] { f(*pd); });
    EXPECT_EQ(s.kind, RunStop::Kind::ProgramStop);
    EXPECT_EQ(s.stopCode, "");
  }
  // An empty profile has no extent at all.
  pd->pyGen.C = DepthProfile{};
  EXPECT_EQ(stopOf([&] { cohesionAt(*pd, 0.0); }).stopCode, "1");
}

TEST_F(PyGenFixture, CohesionAverageIsTheMeanOfALinearVariationFromTheLayerTop) {
  pd->pyGen.numPyLayers = 2;
  PyLayer& l2 = pd->pyGen.layers[1];
  l2.zTop = 10;
  l2.zBottom = 30;
  l2.top.C = 4;
  l2.bottom.C = 8;
  pd->pyGen.C = profile({{0, 1}, {10, 1}, {10, 4}, {30, 8}});
  EXPECT_DOUBLE_EQ(cohesionAverage(*pd, 20.0, 2), (4.0 + 6.0) / 2.0);
  EXPECT_DOUBLE_EQ(cohesionAverage(*pd, 10.0, 2), 4.0);  // at the top: C there (rule A)
}

// ---- multipliers ----

TEST_F(PyGenFixture, CloseSpacingFactorAppliesFromE11BelowE375AndBelowH) {
  WallInformation& w = pd->soil.wall;
  w.freeHeight = 100;
  w.widthPassive = 1.0;
  struct Case {
    double WA, X, p;
  };
  for (const Case& c : std::vector<Case>{{1.0, 150, 1.0},
                                         {1.1, 150, 0.64 * std::pow(1.1, 0.34)},
                                         {2.0, 150, 0.64 * std::pow(2.0, 0.34)},
                                         {3.75, 150, 1.0},
                                         {2.0, 99, 1.0},
                                         {2.0, 100, 0.64 * std::pow(2.0, 0.34)}}) {
    w.widthActive = c.WA;
    EXPECT_DOUBLE_EQ(pMultiplier(*pd, c.X), c.p) << c.WA << " " << c.X;
    EXPECT_DOUBLE_EQ(yMultiplier(*pd, c.X), 1.0);
  }
}

TEST_F(PyGenFixture, TableFactorsInterpolateInsideAndReturnToOneOutside) {
  WallInformation& w = pd->soil.wall;
  w.freeHeight = 0;
  w.widthActive = w.widthPassive = 1.0;
  ReductionFactorTable& t = pd->soil.reductionFactors;
  t.rows[0] = {10, 0.5, 0.6};
  t.rows[1] = {20, 0.8, 0.9};
  pd->control.numPyModFactors = 1;
  t.count = 1;
  for (double X : {0.0, 10.0, 30.0}) {
    EXPECT_DOUBLE_EQ(pMultiplier(*pd, X), 1.0);
    EXPECT_DOUBLE_EQ(yMultiplier(*pd, X), 1.0);
  }
  pd->control.numPyModFactors = t.count = 2;
  struct Case {
    double X, p, y;
  };
  for (const Case& c : std::vector<Case>{{5, 1, 1}, {10, 0.5, 0.6}, {15, 0.65, 0.75}, {20, 0.8, 0.9}, {20.001, 1, 1}}) {
    EXPECT_NEAR(pMultiplier(*pd, c.X), c.p, 1e-12) << c.X;
    EXPECT_NEAR(yMultiplier(*pd, c.X), c.y, 1e-12) << c.X;
  }
  // Two rows at one depth: the lower row holds there.
  t.rows[1] = {20, 0.8, 0.9};
  t.rows[2] = {20, 0.3, 0.4};
  t.rows[3] = {30, 0.4, 0.5};
  pd->control.numPyModFactors = t.count = 4;
  EXPECT_DOUBLE_EQ(pMultiplier(*pd, 20.0), 0.3);
  EXPECT_DOUBLE_EQ(yMultiplier(*pd, 20.0), 0.4);
}

TEST_F(PyGenFixture, CloseSpacingFactorWithATableOnlyWhenTheRuleFlagIsSet) {
  WallInformation& w = pd->soil.wall;
  w.freeHeight = 0;
  w.widthActive = 2.0;
  w.widthPassive = 1.0;
  ReductionFactorTable& t = pd->soil.reductionFactors;
  t.rows[0] = {10, 0.5, 0.6};
  t.rows[1] = {20, 0.8, 0.9};
  pd->control.numPyModFactors = t.count = 2;
  const double s = 0.64 * std::pow(2.0, 0.34);
  t.spacingRuleFlag = 0;
  EXPECT_NEAR(pMultiplier(*pd, 15.0), 0.65, 1e-12);
  EXPECT_DOUBLE_EQ(pMultiplier(*pd, 50.0), 1.0);
  t.spacingRuleFlag = 1;
  EXPECT_NEAR(pMultiplier(*pd, 15.0), s * 0.65, 1e-12);
  EXPECT_DOUBLE_EQ(pMultiplier(*pd, 50.0), s);
  EXPECT_NEAR(yMultiplier(*pd, 15.0), 0.75, 1e-12);
}

// ---- layers below the excavation surface and generation depths ----

TEST_F(PyGenFixture, LayersAboveTheExcavationAreSkippedAndAGapJoinsTheFirstLayer) {
  wall(120);
  layer(0, 120);    // ends exactly at H: skipped
  layer(130, 200);  // starts below H (the input leaves a gap)
  SoilLayer& l = pd->soil.layers[1];
  l.top.C = 3;
  l.top.PHI = 30;
  l.bottom.PHI = 36;
  l.top.KPY = 25;
  l.bottom.KPY = 90;
  buildPyLayers(*pd);
  ASSERT_EQ(pd->pyGen.numPyLayers, 1);
  const PyLayer& p = pyLayer(*pd, 1);
  EXPECT_EQ(p.inputLayer, 2);
  EXPECT_DOUBLE_EQ(p.zTop, 0.0);
  // Thickness D - H, with D = X1 + the thicknesses: 0 + 120 + 70 - 120.
  EXPECT_DOUBLE_EQ(p.zBottom, 70.0);
  EXPECT_DOUBLE_EQ(cohesionAt(*pd, 0.0), 3.0);  // its top values apply at z = 0
  EXPECT_DOUBLE_EQ(frictionAt(*pd, 0.0), 30 * 3.1415998935699463 / 180);
  EXPECT_DOUBLE_EQ(kpyAt(*pd, 70.0), 25.0);  // KPY profile: the top value at both points
}

TEST_F(PyGenFixture, LayerReachingBelowTheToeIsCutWithInterpolatedValues) {
  wall(120);  // zEnd = 264 - 120 = 144
  layer(0, 150);
  SoilLayer& deep = layer(150, 300);
  deep.top.C = 2;
  deep.bottom.C = 8;
  deep.top.KPY = 40;
  deep.bottom.KPY = 100;
  layer(300, 400);
  buildPyLayers(*pd);
  ASSERT_EQ(pd->pyGen.numPyLayers, 2);
  const PyLayer& p = pyLayer(*pd, 2);
  EXPECT_DOUBLE_EQ(p.zTop, 30.0);
  EXPECT_DOUBLE_EQ(p.zBottom, 144.0);
  const double t = (144.0 - 30.0) / (180.0 - 30.0);
  EXPECT_DOUBLE_EQ(pd->pyGen.C.value[3], 2 + t * 6);
  EXPECT_DOUBLE_EQ(pd->pyGen.KPY.value[3], 40 + t * 60);
  EXPECT_EQ(pd->pyGen.C.count, 4);
  // The dropped layer still counts in the unit-weight profile.
  EXPECT_EQ(pd->pyGen.weight.count, 6);
  EXPECT_DOUBLE_EQ(pd->pyGen.weight.z[5], 280.0);

  assignGenerationDepths(*pd);
  const std::vector<double> expected{30.1, 58.5, 87.0, 115.5, 143.9};
  const std::vector<double> got = assignedDepths(2);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], expected[j], 1e-9);
}

TEST_F(PyGenFixture, ThinLayersAndTheirGenerationDepths) {
  // Between delta and 2 delta: the layer keeps its five depths, depth 5 above depth 1.
  wall(120);
  layer(0, 120);
  layer(120, 120.15);
  layer(120.15, 200);
  buildPyLayers(*pd);
  assignGenerationDepths(*pd);
  const std::vector<double> thin = assignedDepths(1);
  ASSERT_EQ(thin.size(), 5u);
  EXPECT_NEAR(thin[0], 0.1, 1e-12);
  EXPECT_NEAR(thin[4], 0.05, 1e-12);
  EXPECT_EQ(assignedDepths(2).size(), 5u);

  // Thinner than delta: its depths go to the layer below, in their order, before its own.
  pd = std::make_unique<ProblemData>();
  SetUp();
  wall(120);
  layer(0, 120);
  layer(120, 120.05);
  layer(120.05, 200);
  buildPyLayers(*pd);
  assignGenerationDepths(*pd);
  EXPECT_EQ(pyLayer(*pd, 1).assignedCount, 0);
  const std::vector<double> below = assignedDepths(2);
  ASSERT_EQ(below.size(), 10u);
  EXPECT_NEAR(below[0], 0.1, 1e-12);
  EXPECT_NEAR(below[4], -0.05, 1e-12);
  EXPECT_NEAR(below[5], 0.15, 1e-12);
  EXPECT_NEAR(below[9], 79.9, 1e-12);
}

TEST_F(PyGenFixture, ASliverBelowTheToeIsCoveredByTheLayerAbove) {
  // Toe at X = 240 in, cut-off at X = 264 in (z = 144). A layer boundary just
  // above the cut-off leaves a last layer 0.05 in thick, wholly below the
  // toe: no curve range acts there, so it is dropped without a message and
  // the layer above keeps its own depths, the last 0.1 in above the sliver.
  struct Case {
    const char* why;
    double boundary;  // X of the boundary between the two input layers
    int layers;       // p-y layers kept
    double lastZ;     // bottom of the last p-y layer
  };
  const Case cases[] = {
      {"cut-off just below the boundary: the sliver is dropped", 263.95, 1, 143.95},
      {"cut-off just above the boundary: the upper layer is cut", 264.05, 1, 144.0},
      {"a sliver at the bottom of the soil, below the toe", 250.0, 1, 130.0},
      {"a layer of delta and more below the toe is kept", 263.9, 2, 144.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    pd = std::make_unique<ProblemData>();
    SetUp();
    wall(120);
    layer(0, c.boundary);
    layer(c.boundary, c.boundary == 250.0 ? 250.05 : 400.0, StiffClayNoFreeWater);
    buildPyLayers(*pd);
    assignGenerationDepths(*pd);
    ASSERT_EQ(pd->pyGen.numPyLayers, c.layers);
    EXPECT_EQ(pd->pyGen.C.count, 2 * c.layers);
    EXPECT_NEAR(pd->pyGen.C.z[static_cast<size_t>(2 * c.layers - 1)], c.lastZ, 1e-9);
    EXPECT_NEAR(pyLayer(*pd, c.layers).zBottom, c.lastZ, 1e-9);
    EXPECT_EQ(pyLayer(*pd, c.layers).assignedCount, 5);
    const std::vector<double> depths = assignedDepths(c.layers);
    EXPECT_NEAR(depths.back(), c.lastZ - 0.1, 1e-9);
    for (int v = 1; v <= c.layers; ++v) EXPECT_EQ(pyLayer(*pd, v).assignedCount, 5) << "layer " << v;
  }
}

TEST_F(PyGenFixture, WhatTheTablesCannotHoldIsRejected) {
  // The last layer below the excavation thinner than delta.
  wall(120);
  layer(0, 120.05);
  buildPyLayers(*pd);
  RunStop s = stopOf([&] { assignGenerationDepths(*pd); });
  EXPECT_EQ(s.kind, RunStop::Kind::EndRun);
  EXPECT_NE(s.message.find("THINNER THAN 0.1 IN"), std::string::npos) << s.message;

  // Eleven layers below the excavation surface.
  pd = std::make_unique<ProblemData>();
  SetUp();
  wall(0);
  for (int i = 0; i < 11; ++i) layer(10.0 * i, 10.0 * (i + 1));
  s = stopOf([&] { buildPyLayers(*pd); });
  EXPECT_EQ(s.kind, RunStop::Kind::EndRun);
  EXPECT_NE(s.message.find("MORE THAN 10 LAYERS"), std::string::npos) << s.message;

  // Nine p-y layers (cut at zEnd = 84), but twelve input layers in the
  // unit-weight profile: 24 points.
  pd = std::make_unique<ProblemData>();
  SetUp();
  wall(0);
  pd->geometry.numIncrements = 5;
  for (int i = 0; i < 12; ++i) layer(10.0 * i, 10.0 * (i + 1));
  s = stopOf([&] { buildPyLayers(*pd); });
  EXPECT_NE(s.message.find("UNIT-WEIGHT PROFILE"), std::string::npos) << s.message;
}

TEST_F(PyGenFixture, EffectiveUnitWeightProfileFollowsTheWaterTable) {
  constexpr double gw = 0.036;
  struct Case {
    double water;
    std::vector<std::pair<double, double>> points;
  };
  // Two layers below H = 0: 0-10 (0.07), 10-30 (0.09).
  for (const Case& c :
       std::vector<Case>{// at the top of layer 2: its top point is submerged
                         {10, {{0, 0.07}, {10, 0.07}, {10, 0.09 - gw}, {30, 0.09 - gw}}},
                         // inside layer 1: its bottom point moves up, layer 2's top with it
                         {4, {{0, 0.07}, {4, 0.07}, {4, 0.09 - gw}, {30, 0.09 - gw}}},
                         // at the bottom of the soil: nothing submerged
                         {30, {{0, 0.07}, {10, 0.07}, {10, 0.09}, {30, 0.09}}},
                         // inside the last layer: a pair of submerged points closes the profile
                         {20, {{0, 0.07}, {10, 0.07}, {10, 0.09}, {20, 0.09}, {20, 0.09 - gw}, {30, 0.09 - gw}}}}) {
    pd = std::make_unique<ProblemData>();
    SetUp();
    wall(0);
    pd->soil.wall.waterDepthBackfill = c.water;
    layer(0, 10).top.gamma = 0.07;
    layer(10, 30).top.gamma = 0.09;
    buildPyLayers(*pd);
    const DepthProfile& w = pd->pyGen.weight;
    ASSERT_EQ(w.count, static_cast<int>(c.points.size())) << c.water;
    for (size_t k = 0; k < c.points.size(); ++k) {
      EXPECT_DOUBLE_EQ(w.z[k], c.points[k].first) << c.water << " point " << k;
      EXPECT_DOUBLE_EQ(w.value[k], c.points[k].second) << c.water << " point " << k;
    }
  }
}

// ---- frame pieces ----

TEST_F(PyGenFixture, ResistanceDepthAndResistanceAbove) {
  pd->pyGen.numPyLayers = 3;
  pd->pyGen.layers[0].resistanceIntegral = 100;
  pd->pyGen.layers[1].resistanceIntegral = 50;
  pd->pyGen.layers[1].zTop = 20;
  pd->pyGen.layers[1].equivalentDepth = 7;
  EXPECT_DOUBLE_EQ(resistanceAbove(*pd, 1), 0.0);
  EXPECT_DOUBLE_EQ(resistanceAbove(*pd, 3), 150.0);
  EXPECT_DOUBLE_EQ(resistanceDepth(*pd, 1, 12.0), 12.0);
  EXPECT_DOUBLE_EQ(resistanceDepth(*pd, 2, 25.0), 25.0 - 20.0 + 7.0);
}

TEST_F(PyGenFixture, SteppedEquivalentDepthInvertsTheIntegral) {
  // rate(s) = 2 s: I(h) = h^2, so F = 9 gives h = 3 (the steps are exact for
  // the right-end rule only in the limit; 4000 steps come close).
  const auto rate = [](double s) { return 2.0 * s; };
  EXPECT_NEAR(steppedEquivalentDepth(9.0, 10.0, 4000, rate, 20.0), 3.0, 5e-3);
  // Beyond xt the tail continues at the given rate: I(10) by the steps, then (F - I) / 20.
  const double I10 = [&] {
    double I = 0.0;
    for (int i = 1; i <= 10; ++i) I += rate(i * 1.0);
    return I;
  }();
  EXPECT_DOUBLE_EQ(steppedEquivalentDepth(I10 + 40.0, 10.0, 10, rate, 20.0), 12.0);
  // Linear interpolation inside the step that passes F.
  EXPECT_DOUBLE_EQ(steppedEquivalentDepth(3.0, 10.0, 10, rate, 20.0), 2.0 - 1.0 * (6.0 - 3.0) / (6.0 - 2.0));
}

TEST_F(PyGenFixture, SideFrameOfAGenerationDepth) {
  wall(120);
  pd->soil.wall.widthActive = 1.0;
  pd->soil.wall.widthPassive = 1.0;
  layer(12, 130);
  layer(130, 200);
  buildPyLayers(*pd);
  assignGenerationDepths(*pd);
  const SideFrame e = sideFrame(*pd, 2, 1, WallSide::Excavation);
  const SideFrame b = sideFrame(*pd, 2, 1, WallSide::Backfill);
  EXPECT_DOUBLE_EQ(e.z, 10.0 + 0.25 * 70.0);
  EXPECT_DOUBLE_EQ(e.sideDepth, e.z);
  EXPECT_DOUBLE_EQ(b.sideDepth, e.z + 120.0 - 12.0);
  EXPECT_DOUBLE_EQ(e.X, e.z + 120.0);
  EXPECT_DOUBLE_EQ(e.dz, 0.25 * 70.0 - 0.1);
  EXPECT_FALSE(e.firstDepth);
  EXPECT_TRUE(sideFrame(*pd, 2, 4, WallSide::Backfill).lastDepth);
  EXPECT_DOUBLE_EQ(e.bref, 12.0);
}

// ---- report echo and file start ----

// Lines printed by gfortran from tests/fortran/pygen_echo.f90.
constexpr const char* kEchoExpected = R"(

      **************************************************
      *        SOIL LAYERS AND STRENGTH DATA           *
      **************************************************


         X AT THE SURFACE OF EXCAVATION SIDE     =      10.00 FT

         2 LAYER(S) OF SOIL

         LAYER  1
         THE SOIL IS A SOFT CLAY
                       CYCLIC MODEL

         LAYER  2
         THE SOIL IS A SAND
                       CYCLIC MODEL


         DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH
                            4 POINTS

                X,FT   WEIGHT,LBS/IN**3
             10.0000     6.5000E-02
             12.5000     6.5000E-02
             12.5000     3.4000E-02
             33.3333     3.4000E-02


         DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH
                            4 POINTS

                X,FT     C,LBS/IN**2      PHI,DEGREE       E50      KPY,LBS/IN**3
               10.00     2.0000E+00          0.000     1.0000E-02     0.0000E+00
               15.00     3.0000E+00          0.000     1.0000E-02     0.0000E+00
               15.00     0.0000E+00         30.000     0.0000E+00     6.0000E+01
               22.00     0.0000E+00         32.291     0.0000E+00     6.0000E+01

         REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS
                                        
             DEPTH     P-FACTOR     Y-FACTOR        

              10.00      0.80        0.90
              50.00      0.60        0.70


        P-Y CURVES DATA

)";

TEST_F(PyGenFixture, EchoAndFileStartOfATwoLayerProblem) {
  pd->files.errorStream = &err;
  wall(120);
  pd->soil.wall.widthActive = pd->soil.wall.widthPassive = 12.0;
  pd->soil.wall.waterDepthBackfill = 150.0;  // inside the clay
  pd->soil.loadingType = 0;
  pd->soil.cycleCount = 0.0;
  layer(0, 120);  // above the excavation
  SoilLayer& clay = layer(120, 180, SoftClay);
  clay.top.gamma = 0.065;
  clay.top.C = 2;
  clay.bottom.C = 3;
  clay.top.E50 = clay.bottom.E50 = 0.01;
  SoilLayer& sand = layer(180, 400, Sand);  // cut two increments below the toe, at X = 264
  sand.top.gamma = 0.07;
  sand.top.PHI = 30;
  sand.bottom.PHI = 36;
  sand.top.KPY = 60;
  sand.bottom.KPY = 90;
  pd->control.numPyModFactors = pd->soil.reductionFactors.count = 2;
  pd->soil.reductionFactors.rows[0] = {10, 0.8, 0.9};
  pd->soil.reductionFactors.rows[1] = {50, 0.6, 0.7};
  pd->control.numUserPyCurves = 2;
  GeneratorUserCurve& u1 = pd->pyGen.userCurves[0];
  u1.station = 3;
  u1.pointCount = 2;
  u1.y = {0.0, 0.5};
  u1.p = {0.0, -25.0};
  GeneratorUserCurve& u2 = pd->pyGen.userCurves[1];
  u2.station = 7;
  u2.pointCount = 1;
  u2.y = {1.25};
  u2.p = {3.0};
  pd->pyGen.curveFile.openInMemory();

  try {
    generatePyCurves(*pd);
  } catch (const RunStop&) {
    // A soil model may end the run; the echo and the file start come first.
  }
  const std::string report = pd->files.report.memory();
  EXPECT_EQ(report.substr(0, std::string(kEchoExpected).size()), kEchoExpected);
  EXPECT_DOUBLE_EQ(pd->geometry.excavationDepth, 120.0);
  EXPECT_DOUBLE_EQ(pd->soil.cycleCount, 100.0);
  EXPECT_NE(err.str().find(" READ SOIL DATA....\n"), std::string::npos);
  EXPECT_FALSE(pd->pyGen.curveFile.isOpen());  // closed, also after a stop

  // Count = NU + 5 NLI, then each user curve: station and count, then its points.
  const std::string file = pd->pyGen.curveFile.memory();
  const std::string start =
      "      12\n"
      "       3       2\n"
      "    1   0.0000000000000000E+00   0.0000000000000000E+00\n"
      "    2  -2.5000000000000000E+01   5.0000000000000000E-01\n"
      "       7       1\n"
      "    1   3.0000000000000000E+00   1.2500000000000000E+00\n";
  EXPECT_EQ(file.substr(0, start.size()), start);
}

TEST_F(PyGenFixture, NoLayerBelowTheExcavationWritesTheCountAndTheUserCurvesOnly) {
  wall(120);
  pd->soil.wall.widthActive = pd->soil.wall.widthPassive = 12.0;
  layer(0, 120);
  pd->control.numUserPyCurves = 1;
  pd->pyGen.userCurves[0].station = 4;
  pd->pyGen.userCurves[0].pointCount = 1;
  pd->pyGen.userCurves[0].y = {0.5};
  pd->pyGen.userCurves[0].p = {2.0};
  pd->pyGen.curveFile.openInMemory();
  generatePyCurves(*pd);
  EXPECT_EQ(pd->pyGen.numPyLayers, 0);
  EXPECT_EQ(pd->pyGen.curveFile.memory(),
            "       1\n"
            "       4       1\n"
            "    1   2.0000000000000000E+00   5.0000000000000000E-01\n");
  EXPECT_NE(pd->files.report.memory().find("         0 LAYER(S) OF SOIL\n"), std::string::npos);
}

TEST_F(PyGenFixture, FrameWritesTheMultipliedPointsToTheReportAndTheFile) {
  wall(120);
  pd->soil.wall.widthActive = pd->soil.wall.widthPassive = 12.0;
  layer(0, 240, SoftClay);
  // A table giving pm = 0.5 and ym = 2 at every depth of the layer.
  pd->control.numPyModFactors = pd->soil.reductionFactors.count = 2;
  pd->soil.reductionFactors.rows[0] = {0, 0.5, 2.0};
  pd->soil.reductionFactors.rows[1] = {1000, 0.5, 2.0};
  buildPyLayers(*pd);
  assignGenerationDepths(*pd);
  pd->pyGen.curveFile.openInMemory();

  SidePoints pts;
  for (int k = 0; k < kPointsPerSide; ++k) {
    pts.y[static_cast<size_t>(k)] = 0.1 * k;
    pts.p[static_cast<size_t>(k)] = 10.0 * k;
  }
  pts.pointLayout = "(1X,20X,2F20.3)";
  const SideFrame e = sideFrame(*pd, 1, 0, WallSide::Excavation);
  EXPECT_DOUBLE_EQ(e.pm, 0.5);
  EXPECT_DOUBLE_EQ(e.ym, 2.0);
  beginSide(*pd, e);
  writeSidePoints(*pd, e, pts);
  const SideFrame b = sideFrame(*pd, 1, 0, WallSide::Backfill);
  beginSide(*pd, b);
  pts.multiplierLine = false;
  pts.multiplyP[16] = false;
  writeSidePoints(*pd, b, pts);

  const std::string file = pd->pyGen.curveFile.memory();
  // Header X = z + H = 0.1 + 120 (the nearest double lies just below 120.1),
  // then (k, p', y') with the soft-clay record layout.
  EXPECT_EQ(file.substr(0, file.find('\n') + 1), "  1.2009999999999999E+02   34\n");
  EXPECT_NE(file.find("\n    3  1.000E+01  4.000E-01\n"), std::string::npos);
  EXPECT_NE(file.find("\n   17  8.000E+01  3.200E+00\n"), std::string::npos);
  EXPECT_NE(file.find("\n   17  1.600E+02  3.200E+00\n"), std::string::npos);  // backfill: p not multiplied
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1 + 2 * kPointsPerSide);

  const std::string report = pd->files.report.memory();
  EXPECT_NE(report.find("\n\n         AT THE EXCAVATION SIDE\n"), std::string::npos);
  EXPECT_NE(report.find("\n\n         AT THE BACKFILL SIDE\n"), std::string::npos);
  EXPECT_NE(report.find("\n                                    0.400              10.000\n"), std::string::npos);
  EXPECT_NE(report.find("\n                      P-Multiplier =  5.000E-01 Y-Multiplier =  2.000E+00\n"),
            std::string::npos);
  EXPECT_EQ(report.find("P-Multiplier"), report.rfind("P-Multiplier"));  // once: the excavation side only
}

}  // namespace
}  // namespace torvek
