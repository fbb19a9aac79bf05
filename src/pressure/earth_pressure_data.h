#pragma once
// Earth-pressure data: the computational layer table, coefficients, layer
// resultants and the pressure profile. Rebuilt by the earth-pressure driver
// for every problem that generates earth pressure.
#include <array>
#include <cstdint>
#include <vector>

namespace torvek {

// At most 21 computational layers: the input layers split at the excavation
// level and at the backfill water table.
inline constexpr int kMaxEarthPressureLayers = 21;

// Tolerances of the earth-pressure computations, single-precision constants
// widened to double (see input/constants.h).
inline constexpr double kDepthTolerance = 9.999999747378752e-06;         // 1e-5
inline constexpr double kCoefficientThreshold = 1.0000000116860974e-07;  // 1e-7
inline constexpr double kSurchargeThreshold = 9.999999747378752e-05;     // 1e-4

struct EarthPressureLayer {
  double top = 0.0;  // depth of the layer top below the top of the wall
  double thickness = 0.0;
  double gamma = 0.0;    // total unit weight
  double c = 0.0;        // cohesion
  double phi = 0.0;      // friction angle, degrees
  double Kopt = 0.0;     // optional active coefficient (0 = not given)
  int32_t soilType = 0;  // of the input layer it comes from
  bool drained = false;
  bool submerged = false;
  double modifier = 0.0;        // active modifier m_A
  double overburden = 0.0;      // effective vertical stress at the top
  double surchargeAtTop = 0.0;  // uniform surface pressure acting at the top
  double Ka = 0.0, sqrtKa = 0.0, Kp = 0.0, sqrtKp = 0.0, K0 = 0.0;
  double KaShown = 0.0;  // the report's active coefficient, before a given one replaces Ka
  // Layer resultants per unit width and the depths they act at.
  double PA1 = 0.0, PA2 = 0.0, PA3 = 0.0, PA4 = 0.0;
  double Z1 = 0.0, Z2 = 0.0, Z3 = 0.0;
  double zc = 0.0;              // compressed length of a cracked layer, up from its bottom
  double PW1 = 0.0, PW2 = 0.0;  // water resultants, stored negative
};

// The surcharge the layer resultants use: the last one listed (unfactored), or
// the single surcharge of the surface-pressure record when none is listed.
struct CurrentSurcharge {
  double x = 0.0;   // horizontal distance from the wall
  double QP = 0.0;  // point load
  double QL = 0.0;  // line load
  double qs = 0.0;  // strip pressure
  double bs = 0.0;  // strip width
};

struct EarthPressureData {
  double H = 0.0;    // free height
  double zw = 0.0;   // backfill water table depth
  double zwe = 0.0;  // excavation-side water table depth
  double q = 0.0;    // uniform surface pressure
  int32_t waterPressureMode = 0;
  double gammaW = 0.0;  // unit weight of water

  // Computational layers, 1-based: layers[1] .. layers[numLayers].
  std::array<EarthPressureLayer, kMaxEarthPressureLayers + 2> layers{};
  int32_t numLayers = 0;
  int32_t excavationLayer = 0;  // i0: the layer whose top lies at H (0 = none)
  int32_t waterLayer = 0;       // iw: the layer whose top lies at zw (0 = none)
  bool layerOverflow = false;

  double equivalentSlopePressure = 0.0;  // q_eq of a sloping backfill
  CurrentSurcharge currentSurcharge;
  double surchargePressure = 0.0;  // result of the latest surchargeAtDepth

  double netActiveForce = 0.0;  // sum of the layer resultants above the excavation

  // Pressure profile (columns held in the working storage).
  int32_t pressurePointCount = 0;  // rows announced in the pressure file
  int32_t excavationPoint = 0;     // E: last point at or above the excavation level
  double profileForce = 0.0;       // running total F of column 2 above the excavation
  double profileSoilForce = 0.0;   // running total F_s of the soil pressure above the excavation
  bool profileWritten = false;     // the pressure file holds this problem's profile

  // Pressure table of the problem (specified or read back), in the working storage.
  int32_t tableRows = 0;         // rows of the table in the working storage
  int32_t tableProblem = 0;      // problem number that filled the table (0 = none)
  std::vector<int32_t> tableRowLines;  // input line of each row of a specified table
  double lastProfileLoad = 0.0;  // column 2 of the last row, before the multiplication by h
};

}  // namespace torvek
