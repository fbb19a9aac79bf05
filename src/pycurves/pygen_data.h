#pragma once
// Data of the p-y curve generator: the layers below the excavation surface,
// their depth profiles, the two overburden tables, the generation depths and
// the user curves handed to the generator. Everything here lives in the one
// ProblemData and keeps its contents until the next problem rebuilds it.
#include <array>
#include <cstdint>

#include "input/pycurve_store.h"
#include "text/layout_writer.h"

namespace torvek {

inline constexpr int kMaxPyLayers = 10;       // layers below the excavation surface
inline constexpr int kMaxProfilePoints = 20;  // two points per p-y layer
inline constexpr int kMaxWeightPoints = 20;   // effective unit-weight profile
inline constexpr int kMaxOverburdenRows = 30;
inline constexpr int kDepthsPerLayer = 5;
inline constexpr int kMaxGenerationDepths = kDepthsPerLayer * kMaxPyLayers;
inline constexpr int kPointsPerSide = 17;

// Points (z, value) in increasing depth z below the excavation surface,
// interpolated linearly; a change of value at a layer boundary is a pair of
// points at the same depth.
struct DepthProfile {
  int32_t count = 0;
  std::array<double, kMaxProfilePoints> z{};
  std::array<double, kMaxProfilePoints> value{};
};

// The strength values of a p-y layer at one of its profile points.
struct PyLayerValues {
  double C = 0.0;
  double phiRadians = 0.0;  // friction angle
  double E50 = 0.0;
  double RQD = 0.0;
  double KPY = 0.0;
};

// The part of a soil layer that lies below the excavation surface.
struct PyLayer {
  int32_t soilType = 0;
  int32_t inputLayer = 0;  // 1-based number of the soil layer it comes from
  double zTop = 0.0;       // depth below the excavation surface
  double zBottom = 0.0;
  PyLayerValues top;                                // at zTop: the input top values
  PyLayerValues bottom;                             // at zBottom (interpolated at the cut-off); bottom.KPY is the
                                                    // KPY profile's bottom point (the top value except at the cut-off)
  double kpyInput = 0.0;                            // the input top value of KPY (initial modulus of weak rock)
  std::array<double, kDepthsPerLayer> ownDepths{};  // its five generation depths
  // The generation depths assigned to this layer (normally its own five):
  // indices 0-based into PyGenData::depths, in generation order.
  int32_t assignedCount = 0;
  std::array<int32_t, kMaxGenerationDepths> assigned{};
  double resistanceIntegral = 0.0;  // Fv, running integral of the residual resistance
  double equivalentDepth = 0.0;     // hv (layers below the first)
};

// One row of an overburden table: the effective unit weight varies linearly
// from (gammaTop - waterTop) at xTop to (gammaBottom - waterBottom) at xBottom.
struct OverburdenRow {
  double xTop = 0.0, xBottom = 0.0;
  double gammaTop = 0.0, gammaBottom = 0.0;
  double waterTop = 0.0, waterBottom = 0.0;
};

struct OverburdenTable {
  int32_t count = 0;
  double origin = 0.0;  // X1 for the backfill table, H for the excavation table
  std::array<OverburdenRow, kMaxOverburdenRows> rows{};
};

// A user curve as the generator copies it to the p-y curve file: its station
// and its points already multiplied by the curve's p- and y-multipliers
// (p as resistance per unit length, not yet multiplied by h).
struct GeneratorUserCurve {
  int32_t station = 0;
  int32_t pointCount = 0;
  std::array<double, kMaxPyPoints> y{};
  std::array<double, kMaxPyPoints> p{};
};

struct PyGenData {
  // Layers below the excavation surface (NLI) and their profiles.
  int32_t numPyLayers = 0;
  std::array<PyLayer, kMaxPyLayers> layers{};  // layer v is layers[v - 1]
  DepthProfile C, phiRadians, E50, RQD, KPY;   // NPS = 2 * numPyLayers points each
  DepthProfile weight;                         // effective unit weight (report only), NPW points

  // Generation depths n = 1 .. 5 * numPyLayers (depths[n - 1]), below the
  // excavation surface.
  int32_t numDepths = 0;
  std::array<double, kMaxGenerationDepths> depths{};

  double X1 = 0.0;          // top of the first soil layer (backfill origin)
  double delta = 0.0;       // 0.1 in, or 0.01 m
  double widthRatio = 1.0;  // F2 = max(1, WA / WP); keeps its value when WP <= 0

  OverburdenTable backfill;    // origin X1
  OverburdenTable excavation;  // origin H

  // User curves handed to the generator (by the user p-y curve reader, or by
  // the soil-movement input): entries 0 .. numUserPyCurves - 1.
  std::array<GeneratorUserCurve, kMaxPyCurves> userCurves{};

  // The p-y curve file while the generator writes it. A test may open it in
  // memory before calling the generator; the generator then keeps that.
  OutputChannel curveFile;
};

}  // namespace torvek
