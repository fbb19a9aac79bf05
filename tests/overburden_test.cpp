// Overburden tables of the two sides of the wall and the average unit
// weights and vertical stresses read from them, checked against hand
// integrals of the effective unit weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "pycurves/overburden.h"
#include "pycurves/profiles.h"
#include "soil_problem_fixture.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

constexpr double kGw = 0.036;  // water, lb/in^3

struct OverburdenFixture : testing::SoilProblemTest {
  void layer(double xTop, double xBottom, double gTop, double gBottom) { addLayer(xTop, xBottom, Sand, gTop, gBottom); }
  // Two layers: 0-10 (0.07 -> 0.08) and 10-30 (0.10 -> 0.12).
  void twoLayers(double H, double waterBackfill, double waterExcavation) {
    layer(0, 10, 0.07, 0.08);
    layer(10, 30, 0.10, 0.12);
    pd->soil.wall.freeHeight = H;
    pd->soil.wall.waterDepthBackfill = waterBackfill;
    pd->soil.wall.waterDepthExcavation = waterExcavation;
    buildOverburdenTables(*pd);
  }
};

struct Row {
  double xTop, xBottom, gammaTop, gammaBottom, water;
};

void expectRows(const OverburdenTable& t, const std::vector<Row>& rows) {
  ASSERT_EQ(t.count, static_cast<int>(rows.size()));
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    const OverburdenRow& r = t.rows[k];
    EXPECT_DOUBLE_EQ(r.xTop, rows[k].xTop);
    EXPECT_DOUBLE_EQ(r.xBottom, rows[k].xBottom);
    EXPECT_DOUBLE_EQ(r.gammaTop, rows[k].gammaTop);
    EXPECT_DOUBLE_EQ(r.gammaBottom, rows[k].gammaBottom);
    EXPECT_DOUBLE_EQ(r.waterTop, rows[k].water);
    EXPECT_DOUBLE_EQ(r.waterBottom, rows[k].water);
  }
}

TEST_F(OverburdenFixture, WaterTableInsideALayerSplitsItsRow) {
  twoLayers(/*H*/ 0.0, /*backfill water*/ 20.0, /*excavation water*/ 0.0);
  // Both parts keep the layer's top and bottom weights: no interpolation at the split.
  expectRows(pd->pyGen.backfill, {{0, 10, 0.07, 0.08, 0}, {10, 20, 0.10, 0.12, 0}, {20, 30, 0.10, 0.12, kGw}});
  EXPECT_DOUBLE_EQ(pd->pyGen.backfill.origin, 0.0);
}

TEST_F(OverburdenFixture, WaterTableAtABoundarySplitsNothing) {
  twoLayers(0.0, 10.0, 0.0);
  expectRows(pd->pyGen.backfill, {{0, 10, 0.07, 0.08, 0}, {10, 30, 0.10, 0.12, kGw}});
  // Excavation water at the top of the soil: every row stays submerged.
  expectRows(pd->pyGen.excavation, {{0, 10, 0.07, 0.08, kGw}, {10, 30, 0.10, 0.12, kGw}});
}

TEST_F(OverburdenFixture, WaterTableBelowTheSoilDriesEveryRow) {
  twoLayers(0.0, 30.0, 0.0);
  expectRows(pd->pyGen.backfill, {{0, 10, 0.07, 0.08, 0}, {10, 30, 0.10, 0.12, 0}});
}

TEST_F(OverburdenFixture, ExcavationTableWeighsNothingAboveH) {
  twoLayers(/*H*/ 15.0, /*backfill water*/ 40.0, /*excavation water*/ 25.0);
  expectRows(pd->pyGen.excavation,
             {{0, 10, 0, 0, 0}, {10, 15, 0, 0, 0}, {15, 25, 0.10, 0.12, 0}, {25, 30, 0.10, 0.12, kGw}});
  EXPECT_DOUBLE_EQ(pd->pyGen.excavation.origin, 15.0);
}

TEST_F(OverburdenFixture, FirstLayerBelowTheWallTopGetsAWeightlessSurfaceRow) {
  layer(5, 25, 0.1, 0.1);
  pd->soil.wall.waterDepthBackfill = 100.0;
  buildOverburdenTables(*pd);
  expectRows(pd->pyGen.backfill, {{0, 5, 0, 0, 0}, {5, 25, 0.1, 0.1, 0}});
  EXPECT_DOUBLE_EQ(pd->pyGen.X1, 5.0);
  // The backfill origin is the top of the first layer: the surface row is never reached.
  EXPECT_DOUBLE_EQ(averageUnitWeightBackfill(*pd, 2.0), 0.1);
  EXPECT_DOUBLE_EQ(verticalStressBackfill(*pd, 2.0), 0.2);
}

// The effective unit weight as a sum of straight pieces, each running from its
// own top to its own bottom value; the integral of each overlap is exact.
struct Piece {
  double x0, x1, g0, g1;
};
double handIntegral(const std::vector<Piece>& pieces, double from, double to) {
  double sum = 0.0;
  for (const Piece& p : pieces) {
    const double a = std::max(from, p.x0), b = std::min(to, p.x1);
    if (b <= a) continue;
    auto g = [&](double x) { return p.g0 + (p.g1 - p.g0) * (x - p.x0) / (p.x1 - p.x0); };
    sum += (g(a) + g(b)) / 2.0 * (b - a);
  }
  return sum;
}

TEST_F(OverburdenFixture, AveragesAndStressesMatchHandIntegralsOfATwoLayerProfile) {
  twoLayers(/*H*/ 15.0, /*backfill water*/ 20.0, /*excavation water*/ 25.0);
  pd->soil.wall.uniformSurfacePressure = 0.5;
  const std::vector<Piece> backfill{{0, 10, 0.07, 0.08}, {10, 20, 0.10, 0.12}, {20, 30, 0.10 - kGw, 0.12 - kGw}};
  const std::vector<Piece> excavation{{15, 25, 0.10, 0.12}, {25, 30, 0.10 - kGw, 0.12 - kGw}};
  for (double d : {3.0, 10.0, 14.0, 20.0, 26.5, 30.0}) {
    SCOPED_TRACE(d);
    const double I = handIntegral(backfill, 0.0, d);
    EXPECT_NEAR(verticalStressBackfill(*pd, d), 0.5 + I, 1e-9);
    EXPECT_NEAR(averageUnitWeightBackfill(*pd, d), I / d, 1e-9);
  }
  for (double z : {2.0, 10.0, 12.5, 15.0}) {
    SCOPED_TRACE(z);
    const double I = handIntegral(excavation, 15.0, 15.0 + z);
    EXPECT_NEAR(verticalStressExcavation(*pd, z), I, 1e-9);
    EXPECT_NEAR(averageUnitWeightExcavation(*pd, z), I / z, 1e-9);
  }
  // At or above the origin every value is 0, the surface pressure included.
  EXPECT_EQ(verticalStressBackfill(*pd, 0.0), 0.0);
  EXPECT_EQ(averageUnitWeightExcavation(*pd, 0.0), 0.0);
  EXPECT_EQ(verticalStressExcavation(*pd, -1.0), 0.0);
}

TEST_F(OverburdenFixture, DepthBelowTheLastRowStopsWithCode4) {
  twoLayers(15.0, 20.0, 25.0);
  EXPECT_NO_THROW(verticalStressBackfill(*pd, 30.0));
  for (auto call : {+[](ProblemData& p) { verticalStressBackfill(p, 30.5); },
                    +[](ProblemData& p) { averageUnitWeightExcavation(p, 15.5); }}) {
    try {
      call(*pd);
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, RunStop::Kind::ProgramStop);
      EXPECT_EQ(stop.stopCode, "4");
    }
  }
}

}  // namespace
}  // namespace torvek
