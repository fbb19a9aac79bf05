#pragma once
// A problem in US units with its report and error stream in memory, to which
// tests add soil layers from the top of the wall down.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "input/problem_data.h"

namespace torvek::testing {

struct SoilProblemTest : ::testing::Test {
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  std::ostringstream err;

  void SetUp() override {
    pd->control.unitsCode = 1;
    pd->files.report.openInMemory();
    pd->files.errorStream = &err;
  }
  // The next soil layer, with unit weights gTop and gBottom and nothing else set.
  SoilLayer& addLayer(double xTop, double xBottom, int type, double gTop, double gBottom) {
    SoilLayer& l = pd->soil.layers[static_cast<size_t>(pd->soil.numLayers++)];
    l.soilType = type;
    l.xTop = xTop;
    l.xBottom = xBottom;
    l.thickness = xBottom - xTop;
    l.top.gamma = gTop;
    l.bottom.gamma = gBottom;
    return l;
  }
};

}  // namespace torvek::testing
