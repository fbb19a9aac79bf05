// Rock p-y models: the bilinear strong-rock curve with its overburden tail,
// the weak-rock curve recomputed from its closed form, the depth into rock
// across rock layers, and the stops on rock without strength.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "pycurves/rock.h"
#include "pylayer_fixture.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

// Strong rock reaches b s at y2 = 0.0024 b; the points from y2 on carry the
// overburden value and take no p-multiplier.
TEST(RockModel, StrongRockReachesBTimesSAtY2ThenDropsToTheOverburdenValue) {
  for (double b : {24.0, 36.0, 0.9144}) {
    const double s = 2500.0, residual = 123.0;
    StrongRockShape r;
    const SidePoints pts = strongRockPoints(b, s, residual, &r);
    EXPECT_NEAR(r.y1, 0.0004 * b, 1e-15);
    EXPECT_NEAR(r.y2, 0.0024 * b, 1e-12 * b);
    // The bilinear resistance at y2 itself is b s.
    EXPECT_NEAR(r.p1 + 100.0 * s * (r.y2 - r.y1), b * s, 1e-9 * b * s);
    for (int k = 1; k <= 17; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      const double y = (k - 1) * (0.0024 * b / 15.0);
      EXPECT_NEAR(pts.y[i], y, 1e-12 * b) << "b " << b << " point " << k;
      if (pts.y[i] < r.y2) {
        const double p = y < 0.0004 * b ? 2000.0 * s * y : 0.8 * s * b + 100.0 * s * (y - 0.0004 * b);
        EXPECT_NEAR(pts.p[i], p, 1e-9 * b * s) << "b " << b << " point " << k;
        EXPECT_TRUE(pts.multiplyP[i]);
      } else {
        EXPECT_GE(k, 16);
        EXPECT_EQ(pts.p[i], residual);
        EXPECT_FALSE(pts.multiplyP[i]);
      }
    }
    // Point 16 lies on y2: either just below it, carrying b s, or on it, carrying the overburden value.
    EXPECT_TRUE(std::abs(pts.p[15] - b * s) < 1e-6 * b * s || pts.p[15] == residual);
    EXPECT_EQ(pts.p[16], residual);
    EXPECT_FALSE(pts.multiplierLine);
    EXPECT_EQ(pts.pointLayout, "(1X,20X,2D20.3)");
  }
}

TEST(RockModel, WeakRockCurveFollowsItsClosedForm) {
  struct Case {
    double qur, rqd, xr, b, Eir, krm;
  } cases[] = {
      {1000.0, 100.0, 20.0, 24.0, 50000.0, 0.0005},  // within 3 b of the rock surface
      {1000.0, 40.0, 120.0, 24.0, 50000.0, 0.0001},  // deeper than 3 b
      {5000.0, 0.0, 0.5, 0.9, 2.0e6, 0.00005},       // SI sizes
  };
  for (const Case& c : cases) {
    WeakRockShape r;
    const SidePoints pts = weakRockPoints(c.qur, c.rqd, c.xr, c.b, c.Eir, c.krm, &r);
    const double aR = 1.0 - (2.0 / 3.0) * c.rqd / 100.0;
    EXPECT_NEAR(r.alphaR, aR, 1e-15);
    const bool shallow = c.xr <= 3.0 * c.b;
    const double pur = shallow ? aR * c.qur * (c.b + 1.4 * c.xr) : 5.2 * aR * c.qur * c.b;
    const double Kir = shallow ? (100.0 + 400.0 * c.xr / (3.0 * c.b)) * c.Eir : 500.0 * c.Eir;
    const double yrm = c.krm * c.b;
    const double yA = std::pow(0.5 * pur / (std::pow(yrm, 0.25) * Kir), 4.0 / 3.0);
    EXPECT_NEAR(r.pur, pur, 1e-12 * pur);
    EXPECT_NEAR(r.Kir, Kir, 1e-12 * Kir);
    EXPECT_NEAR(r.yA, yA, 1e-12 * yA);
    // At yA the initial line meets the quarter-power curve.
    EXPECT_NEAR(Kir * yA, 0.5 * pur * std::pow(yA / yrm, 0.25), 1e-9 * pur);
    const double f[] = {0, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08, 0.1, 0.25, 0.5, 0.75, 1, 4, 8, 12};
    for (size_t k = 0; k < 17; ++k) {
      const double y = f[k] * yrm;
      const double p = y < yA ? Kir * y : std::min(pur, 0.5 * pur * std::pow(y / yrm, 0.25));
      EXPECT_NEAR(pts.y[k], y, 1e-15);
      EXPECT_NEAR(pts.p[k], p, 1e-9 * pur) << "point " << k + 1;
    }
    EXPECT_FALSE(pts.multiplierLine);
  }
}

TEST(RockModel, WeakRockAlphaIsOneThirdAtFullRqd) {
  WeakRockShape r;
  weakRockPoints(1000.0, 100.0, 10.0, 24.0, 1e5, 0.0005, &r);
  EXPECT_NEAR(r.alphaR, 1.0 / 3.0, 1e-15);
  weakRockPoints(1000.0, 0.0, 10.0, 24.0, 1e5, 0.0005, &r);
  EXPECT_EQ(r.alphaR, 1.0);
}

// Depth into rock counts the rock layers directly above, strong or weak; a
// soil layer between two rock layers starts the count again.
TEST(RockModel, DepthIntoRockRunsAcrossRockLayersAndResetsBelowSoil) {
  using testing::PyFixture;
  using testing::uniformLayer;
  SoilValues sand;
  sand.gamma = 0.07;
  sand.PHI = 34.0;
  SoilValues rock;
  rock.gamma = 0.09;
  rock.C = 1000.0;
  rock.E50 = 0.0005;
  rock.KPY = 1e5;
  rock.RQD = 50.0;
  PyFixture fx(100.0, 36.0, 36.0,
               {uniformLayer(Sand, 0.0, 130.0, sand), uniformLayer(WeakRock, 130.0, 170.0, rock),
                uniformLayer(Rock, 170.0, 200.0, rock), uniformLayer(Sand, 200.0, 230.0, sand),
                uniformLayer(WeakRock, 230.0, 300.0, rock)});
  const ProblemData& pd = fx.data();
  ASSERT_EQ(pd.pyGen.numPyLayers, 5);
  // p-y layers: 1 sand 0-30, 2 weak rock 30-70, 3 rock 70-100, 4 sand 100-130, 5 weak rock 130-200.
  for (WallSide side : kBothSides) {
    SCOPED_TRACE(side == WallSide::Excavation ? "excavation side" : "backfill side");
    EXPECT_NEAR(depthIntoRock(pd, 2, 45.0, side), 15.0, 1e-7);
    EXPECT_NEAR(depthIntoRock(pd, 3, 80.0, side), 10.0 + 40.0, 1e-7);  // the weak rock above counts
    EXPECT_NEAR(depthIntoRock(pd, 5, 150.0, side), 20.0, 1e-7);        // the sand between resets it
  }
}

// Weak rock: both sides of the wall get the curve of the criterion at the
// true depth into rock, recomputed here from the closed form. The retained
// side's own depth zb runs from the top of the retained soil; the rock
// surface lies at the same level on both sides below the excavation, so
// neither the retained height nor the soil above the rock counts as rock.
// Only a wall cut into rock that continues up the retained side has the
// rock above the excavation behind it.
TEST(RockModel, WeakRockCurvesOfBothSidesUseTheTrueDepthIntoRock) {
  using testing::PyFixture;
  using testing::uniformLayer;
  SoilValues sand;
  sand.gamma = 0.07;
  sand.PHI = 34.0;
  SoilValues rock;
  rock.gamma = 0.09;
  rock.C = 1000.0;     // qu, lb/in^2
  rock.E50 = 0.0005;   // krm
  rock.KPY = 50000.0;  // Eir, lb/in^2
  rock.RQD = 40.0;
  const double H = 100.0, b = 36.0;
  struct Case {
    const char* name;
    std::vector<testing::FixtureLayer> layers;
    int v;                     // the weak-rock p-y layer
    double rockTopZ;           // rock surface below the excavation surface
    double retainedRockAbove;  // rock above the excavation on the retained side
  };
  const std::vector<Case> cases = {
      // 80 in of sand below the excavation, 100 in of retained sand above it.
      {"SandOverWeakRock",
       {uniformLayer(Sand, 0.0, 180.0, sand), uniformLayer(WeakRock, 180.0, 400.0, rock)},
       2,
       80.0,
       0.0},
      // Retained sand down to the excavation surface, weak rock from there on.
      {"WeakRockFromTheExcavationUnderRetainedSand",
       {uniformLayer(Sand, 0.0, 100.0, sand), uniformLayer(WeakRock, 100.0, 400.0, rock)},
       1,
       0.0,
       0.0},
      // No retained soil: the soil starts at the excavation surface with weak rock.
      {"WeakRockFromTheExcavationSurface", {uniformLayer(WeakRock, 100.0, 400.0, rock)}, 1, 0.0, 0.0},
      // A cut in rock: sand on top, weak rock from 40 in down on the retained side.
      {"WallCutIntoWeakRock",
       {uniformLayer(Sand, 0.0, 40.0, sand), uniformLayer(WeakRock, 40.0, 400.0, rock)},
       1,
       0.0,
       60.0},
  };
  // The closed form of the criterion at depth into rock xr, point k (0-based).
  const double f[] = {0, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08, 0.1, 0.25, 0.5, 0.75, 1, 4, 8, 12};
  auto criterion = [&](double xr, size_t k) {
    const double aR = 1.0 - (2.0 / 3.0) * rock.RQD / 100.0;
    const double pur = xr <= 3.0 * b ? aR * rock.C * (b + 1.4 * xr) : 5.2 * aR * rock.C * b;
    const double Kir = xr <= 3.0 * b ? (100.0 + 400.0 * xr / (3.0 * b)) * rock.KPY : 500.0 * rock.KPY;
    const double yrm = rock.E50 * b;
    const double yA = std::pow(0.5 * pur / (std::pow(yrm, 0.25) * Kir), 4.0 / 3.0);
    const double y = f[k] * yrm;
    return std::pair{y, y < yA ? Kir * y : std::min(pur, 0.5 * pur * std::pow(y / yrm, 0.25))};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PyFixture fx(H, b, b, c.layers);
    ProblemData& pd = fx.data();
    ASSERT_EQ(pd.pyGen.layers[static_cast<size_t>(c.v - 1)].soilType, WeakRock);
    weakRockCurves(pd, c.v);
    std::istringstream file(pd.pyGen.curveFile.memory());
    for (int j = 0; j < 5; ++j) {
      const double z = fx.depth(c.v, j);
      double X = 0.0;
      int count = 0;
      file >> X >> count;
      ASSERT_EQ(count, 34);
      EXPECT_NEAR(X, z + H, 1e-6);
      for (WallSide side : kBothSides) {
        const bool backfill = side == WallSide::Backfill;
        const double xr = z - c.rockTopZ + (backfill ? c.retainedRockAbove : 0.0);
        EXPECT_NEAR(depthIntoRock(pd, c.v, z, side), xr, 1e-7);
        for (size_t k = 0; k < 17; ++k) {
          int index = 0;
          double p = 0.0, y = 0.0;
          file >> index >> p >> y;
          const auto [yWant, pWant] = criterion(xr, k);
          // E10.3 in the file: three significant digits.
          EXPECT_NEAR(y, yWant, 5e-3 * yWant)
              << "depth " << z << (backfill ? " backfill" : " excavation") << ", point " << k + 1;
          EXPECT_NEAR(p, pWant, 5e-3 * pWant)
              << "depth " << z << (backfill ? " backfill" : " excavation") << ", point " << k + 1;
        }
      }
    }
  }
}

// Strong rock needs a strength: the curve breaks at y2 = (b s - p1)/(100 s) + y1.
TEST(RockModel, StrongRockWithoutStrengthIsRefused) {
  using testing::PyFixture;
  SoilValues rock;
  rock.gamma = 0.09;
  rock.C = 0.0;
  PyFixture fx(120.0, 36.0, 36.0, {testing::uniformLayer(Rock, 0.0, 240.0, rock)});
  try {
    strongRockCurves(fx.data(), 1);
    FAIL() << "strong rock with qu = 0 was accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
    EXPECT_NE(stop.message.find("ROCK"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find("STRENGTH"), std::string::npos) << stop.message;
  }
}

// Weak rock with no strength from the second generation depth on: the
// warning on the error stream and a stop without a code. At the first depth a
// zero strength passes (its curve has no resistance).
TEST(RockModel, WeakRockWithoutStrengthStopsFromTheSecondDepth) {
  using testing::PyFixture;
  SoilValues rock;
  rock.gamma = 0.09;
  rock.C = 0.0;
  rock.E50 = 0.0005;
  rock.KPY = 1e5;
  PyFixture fx(120.0, 36.0, 36.0, {testing::uniformLayer(WeakRock, 0.0, 240.0, rock)});
  fx.data().pyGen.layers[0].assignedCount = 1;  // only the first depth
  EXPECT_NO_THROW(weakRockCurves(fx.data(), 1));
  EXPECT_TRUE(fx.err.str().empty());
  fx.data().pyGen.layers[0].assignedCount = 5;
  try {
    weakRockCurves(fx.data(), 1);
    FAIL() << "weak rock with qu = 0 was accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.kind, RunStop::Kind::ProgramStop);
    EXPECT_EQ(stop.stopCode, "");
    const std::string expected =
        "\n       --------------------WARNING----------------------\n"
        "       THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT\n"
        "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n";
    EXPECT_EQ(fx.err.str(), expected);
  }
}

}  // namespace
}  // namespace torvek
