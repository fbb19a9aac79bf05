#pragma once
// A small problem for the soil-model tests: soil layers from the top of the
// wall down, the overburden tables built from them, and the p-y layers below
// the excavation surface filled in as the generator lays them out (profiles
// of two points per layer, five generation depths each), with the report, the
// p-y curve file and the error stream kept in memory.
#include <memory>
#include <sstream>
#include <vector>

#include "input/problem_data.h"
#include "pycurves/overburden.h"
#include "pycurves/soil_model.h"

namespace torvek::testing {

struct FixtureLayer {
  int32_t type = Sand;
  double xTop = 0.0, xBottom = 0.0;
  SoilValues top, bottom;  // PHI in degrees, as in the input
};

struct PyFixture {
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  std::ostringstream err;

  // H: excavation depth; WA, WP: widths; layers: the input soil layers (the
  // first at or above H); the p-y layers are their parts below H.
  PyFixture(double H, double WA, double WP, const std::vector<FixtureLayer>& layers, int loadingType = 1) {
    ProblemData& p = *pd;
    p.control.unitsCode = 1;
    p.soil.wall.freeHeight = H;
    p.soil.wall.widthActive = WA;
    p.soil.wall.widthPassive = WP;
    p.soil.wall.waterDepthBackfill = 1e6;  // dry on both sides
    p.soil.wall.waterDepthExcavation = 1e6;
    p.soil.loadingType = loadingType;
    p.soil.numLayers = static_cast<int32_t>(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
      SoilLayer& s = p.soil.layers[i];
      s.soilType = layers[i].type;
      s.xTop = layers[i].xTop;
      s.xBottom = layers[i].xBottom;
      s.thickness = s.xBottom - s.xTop;
      s.top = layers[i].top;
      s.bottom = layers[i].bottom;
    }
    buildOverburdenTables(p);

    PyGenData& g = p.pyGen;
    g.widthRatio = std::max(1.0, WA / WP);
    g.delta = 0.1;
    g.numPyLayers = 0;
    g.numDepths = 0;
    for (DepthProfile* pr : {&g.C, &g.phiRadians, &g.E50, &g.RQD, &g.KPY}) pr->count = 0;
    double z = 0.0;
    for (size_t i = 0; i < layers.size(); ++i) {
      if (layers[i].xBottom <= H) continue;
      const int v = ++g.numPyLayers;
      PyLayer& L = g.layers[static_cast<size_t>(v - 1)];
      L = PyLayer{};
      L.soilType = layers[i].type;
      L.inputLayer = static_cast<int32_t>(i + 1);
      L.zTop = z;
      L.zBottom = layers[i].xBottom - H;
      z = L.zBottom;
      auto values = [](const SoilValues& s) {
        return PyLayerValues{s.C, s.PHI * 3.1415998935699463 / 180.0, s.E50, s.RQD, s.KPY};
      };
      L.top = values(layers[i].top);
      L.bottom = values(layers[i].bottom);
      L.bottom.KPY = L.top.KPY;
      L.kpyInput = layers[i].top.KPY;
      auto add = [](DepthProfile& pr, double zz, double value) {
        pr.z[static_cast<size_t>(pr.count)] = zz;
        pr.value[static_cast<size_t>(pr.count)] = value;
        ++pr.count;
      };
      add(g.C, L.zTop, L.top.C), add(g.C, L.zBottom, L.bottom.C);
      add(g.phiRadians, L.zTop, L.top.phiRadians), add(g.phiRadians, L.zBottom, L.bottom.phiRadians);
      add(g.E50, L.zTop, L.top.E50), add(g.E50, L.zBottom, L.bottom.E50);
      add(g.RQD, L.zTop, L.top.RQD), add(g.RQD, L.zBottom, L.bottom.RQD);
      add(g.KPY, L.zTop, L.top.KPY), add(g.KPY, L.zBottom, L.bottom.KPY);
      const double d = L.zBottom - L.zTop;
      const double depths[5] = {L.zTop + g.delta, L.zTop + 0.25 * d, L.zTop + 0.5 * d, L.zTop + 0.75 * d,
                                L.zBottom - g.delta};
      L.assignedCount = 5;
      for (int j = 0; j < 5; ++j) {
        L.ownDepths[static_cast<size_t>(j)] = depths[j];
        L.assigned[static_cast<size_t>(j)] = g.numDepths;
        g.depths[static_cast<size_t>(g.numDepths++)] = depths[j];
      }
    }
    p.files.report.openInMemory();
    g.curveFile.openInMemory();
    p.files.errorStream = &err;
    selectUnitLabels(p.labels, 1);
  }

  ProblemData& data() { return *pd; }
  double depth(int v, int j) const {
    const PyLayer& L = pd->pyGen.layers[static_cast<size_t>(v - 1)];
    return pd->pyGen.depths[static_cast<size_t>(L.assigned[static_cast<size_t>(j)])];
  }
};

// A layer with the same values at top and bottom.
inline FixtureLayer uniformLayer(int32_t type, double xTop, double xBottom, SoilValues v) {
  return FixtureLayer{type, xTop, xBottom, v, v};
}

}  // namespace torvek::testing
