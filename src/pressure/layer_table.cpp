// The table of computational layers: the input soil layers, split where the
// excavation level and the backfill water table cut them, so that every
// pressure formula works on a layer lying wholly on one side of each.
#include <cmath>
#include <string>

#include "input/constants.h"
#include "pressure/earth_pressure_steps.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

// Checks that make the layer walk and the surcharge formulas meaningful.
void checkWallAndLayers(const ProblemData& pd) {
  const WallInformation& w = pd.soil.wall;
  if (!(w.freeHeight > 0.0)) {
    inputError(kWallInformationGroup, w.line,
               "THE FREE HEIGHT OF THE WALL MUST BE GREATER THAN ZERO (THE SURCHARGE PRESSURES ARE SCALED BY IT)");
  }
  if (pd.soil.numLayers < 1) {
    inputError(kSoilCountGroup, pd.soil.countLine, "EARTH PRESSURE CANNOT BE GENERATED WITHOUT SOIL LAYERS");
  }
  const double firstTop = pd.soil.layers[0].xTop;
  if (w.freeHeight < firstTop - kDepthTolerance) {
    inputError(kWallInformationGroup, w.line,
               "THE EXCAVATION LEVEL (FREE HEIGHT) LIES ABOVE THE TOP OF THE FIRST SOIL LAYER");
  }
  if (w.waterDepthBackfill < firstTop - kDepthTolerance) {
    // The overburden subtracts the water pressure from stresses that carry no
    // weight of free water, which would give negative effective stresses.
    inputError(kWallInformationGroup, w.line,
               "THE WATER TABLE AT THE BACKFILL LIES ABOVE THE TOP OF THE FIRST SOIL LAYER");
  }
}

}  // namespace

void buildLayerTable(ProblemData& pd) {
  checkWallAndLayers(pd);
  EarthPressureData& ep = pd.earthPressure;
  const WallInformation& w = pd.soil.wall;
  const SoilData& soil = pd.soil;

  ep.H = w.freeHeight;
  ep.zw = w.waterDepthBackfill;
  ep.zwe = w.waterDepthExcavation;
  ep.q = w.uniformSurfacePressure;
  ep.waterPressureMode = w.waterPressureMode;
  ep.gammaW = earthPressureWaterUnitWeight(pd);
  ep.currentSurcharge = {w.surfaceSurcharge.x, w.surfaceSurcharge.pointLoad, w.surfaceSurcharge.lineLoad,
                         w.surfaceSurcharge.stripPressure, w.surfaceSurcharge.stripWidth};

  // Key depths in increasing order; one key when they coincide.
  double keys[2];
  int numKeys = 0;
  if (std::fabs(ep.H - ep.zw) <= kDepthTolerance) {
    keys[numKeys++] = ep.H;
  } else {
    keys[numKeys++] = std::fmin(ep.H, ep.zw);
    keys[numKeys++] = std::fmax(ep.H, ep.zw);
  }
  const double firstTop = soil.layers[0].xTop;
  int key = 0;
  if (std::fabs(keys[0] - firstTop) <= kDepthTolerance) key = 1;

  ep.layers = {};
  ep.layerOverflow = false;
  int i = 1;
  ep.layers[1].top = firstTop;
  bool overflow = false;
  for (int l = 0; l < soil.numLayers && !overflow; ++l) {
    const SoilLayer& in = soil.layers[static_cast<size_t>(l)];
    if (!(in.thickness > 0.0)) break;
    if (i > kMaxEarthPressureLayers) {
      overflow = true;
      break;
    }
    auto copyValues = [&](EarthPressureLayer& e) {
      e.gamma = in.top.gamma;
      e.c = in.top.C;
      e.phi = in.top.PHI;
      // For the rock types the sixth value is the RQD, not a coefficient.
      e.Kopt = (in.soilType == Rock || in.soilType == WeakRock) ? 0.0 : in.top.RQD;
      e.soilType = in.soilType;
      e.drained = in.soilType >= 4 || e.Kopt > kCoefficientThreshold;
      e.modifier = w.activeModifier;
    };
    copyValues(ep.layers[static_cast<size_t>(i)]);
    const double zb = ep.layers[static_cast<size_t>(i)].top + in.thickness;
    while (key < numKeys) {
      if (std::fabs(zb - keys[key]) <= kDepthTolerance) {
        keys[key] = zb;  // a boundary this close to a key is the key: no sliver layer
        ++key;
      } else if (keys[key] < zb) {
        EarthPressureLayer& cur = ep.layers[static_cast<size_t>(i)];
        cur.thickness = keys[key] - cur.top;
        if (i + 1 > kMaxEarthPressureLayers) {
          overflow = true;
          break;
        }
        ++i;
        ep.layers[static_cast<size_t>(i)].top = keys[key];
        copyValues(ep.layers[static_cast<size_t>(i)]);
        ++key;
      } else {
        break;
      }
    }
    if (overflow) break;
    EarthPressureLayer& cur = ep.layers[static_cast<size_t>(i)];
    cur.thickness = zb - cur.top;
    const bool more = l + 1 < soil.numLayers && soil.layers[static_cast<size_t>(l + 1)].thickness > 0.0;
    if (more) {
      if (i + 1 > kMaxEarthPressureLayers) {
        overflow = true;
        break;
      }
      ++i;
      ep.layers[static_cast<size_t>(i)].top = zb;
    }
  }
  ep.layerOverflow = overflow;
  ep.numLayers = i;

  // The key layers of this problem only: an index left by an earlier
  // problem's layering would point into a different table.
  ep.excavationLayer = 0;
  ep.waterLayer = 0;
  for (int j = 1; j <= ep.numLayers; ++j) {
    const double top = ep.layers[static_cast<size_t>(j)].top;
    if (std::fabs(top - ep.H) <= kDepthTolerance) ep.excavationLayer = j;
    if (std::fabs(top - ep.zw) <= kDepthTolerance) ep.waterLayer = j;
  }
}

int32_t profilePointCapacity(const ProblemData& pd) {
  const EarthPressureData& ep = pd.earthPressure;
  const double f = pd.control.unitsUS() ? 1.0 : 20.0;
  double sum = 0.0;
  for (int i = 1; i <= ep.numLayers; ++i) sum += std::round(f * ep.layers[static_cast<size_t>(i)].thickness);
  sum += 10.0;
  if (sum < 2000.0) sum = 2000.0;
  if (sum > 2.0e8) sum = 2.0e8;  // kept within an int; the caller rejects more than kMaxPressureProfilePoints
  return static_cast<int32_t>(sum);
}

}  // namespace torvek
