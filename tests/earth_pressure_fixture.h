#pragma once
// A small problem for the earth-pressure tests: one wall, soil layers set
// directly, output kept in memory, the pressure file in the test directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>

#include "input/problem_data.h"
#include "pressure/earth_pressure_steps.h"
#include "text/unit_labels.h"

namespace torvek::testing_support {

struct EarthPressureFixture : ::testing::Test {
  std::unique_ptr<ProblemData> owned = std::make_unique<ProblemData>();
  ProblemData& pd = *owned;
  std::ostringstream err;

  void SetUp() override {
    pd.control.unitsCode = 1;
    pd.control.earthPressureOption = 2;
    selectUnitLabels(pd.labels, 1);
    pd.files.report.openInMemory();
    pd.files.monitor.openInMemory();
    pd.files.plot.openInMemory();
    pd.files.errorStream = &err;
    // One pressure file per test and process: ctest runs the tests in
    // parallel, and other builds of the tree may run the same test at once.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    pd.files.names[5] = ::testing::TempDir() + "profile_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                        "_" + info->name() + ".txt";
    pd.run.problemCounter = 1;
    // 30 ft wall in 3 in increments, excavation at 10 ft, dry.
    setWall(120, 3.0);
    WallInformation& w = pd.soil.wall;
    w.freeHeight = 120.0;
    w.widthActive = w.widthPassive = 12.0;
    pd.soil.currentPressureWidth = 12.0;  // as the wall record sets it
    w.waterDepthBackfill = w.waterDepthExcavation = 1.0e4;
    w.activeModifier = 1.0;
    pd.geometry.excavationDepth = 120.0;
  }
  void TearDown() override {
    if (pd.work.isHeld()) (void)releaseWorkingStorage(pd);
  }

  void setWall(int n, double h) {
    pd.geometry.numIncrements = n;
    pd.geometry.incrementLength = h;
    pd.geometry.analysisWidth = 12.0;
  }

  SoilLayer& addLayer(int type, double top, double bottom, double gamma, double c, double phi, double kopt = 0.0) {
    SoilLayer& l = pd.soil.layers[static_cast<size_t>(pd.soil.numLayers++)];
    l.soilType = type;
    l.xTop = top;
    l.xBottom = bottom;
    l.thickness = bottom - top;
    l.top = l.bottom = SoilValues{gamma, c, phi, 0.0, 0.0, kopt};
    return l;
  }

  EarthPressureLayer& layer(int i) { return pd.earthPressure.layers[static_cast<size_t>(i)]; }

  // The driver's steps up to the coefficients (what the resultants use).
  void buildThroughCoefficients() {
    buildLayerTable(pd);
    echoWallSurchargeSoil(pd);
    clearLayerResultants(pd);
    computeOverburden(pd);
    computeCoefficients(pd);
  }
};

}  // namespace torvek::testing_support
