#pragma once
// Reduction factors, wall information, surcharges and soil layers: the
// records a problem carries when it generates earth pressure or p-y curves.
#include <array>
#include <cstdint>

namespace torvek {

inline constexpr int kMaxSoilLayers = 20;
inline constexpr int kMaxSurcharges = 20;
inline constexpr int kMaxReductionFactors = 20;

enum SoilType : int32_t {
  SoftClay = 1,
  StiffClayFreeWater = 2,
  StiffClayNoFreeWater = 3,
  Sand = 4,
  Silt = 5,
  Rock = 6,
  WeakRock = 7,
};

// The six values given at the top and at the bottom of a layer.
struct SoilValues {
  double gamma = 0.0;  // total unit weight
  double C = 0.0;      // cohesion / undrained shear strength; rock: uniaxial compressive strength
  double PHI = 0.0;    // friction angle, degrees
  double E50 = 0.0;    // strain at half the maximum stress; weak rock: strain factor
  double KPY = 0.0;    // modulus of subgrade reaction; weak rock: initial modulus
  double RQD = 0.0;    // rock: RQD %; soils 1..5: the optional active coefficient
};

struct SoilLayer {
  int32_t soilType = 0;
  double xTop = 0.0;
  double xBottom = 0.0;
  double thickness = 0.0;
  SoilValues top, bottom;
  int32_t line = 0;  // input line of the layer's S1 record, for the generators' messages
};

struct ReductionFactorRow {
  double depth = 0.0, pFactor = 0.0, yFactor = 0.0;
};

struct ReductionFactorTable {
  int32_t spacingRuleFlag = 0;  // 1 = close-spacing rule applied with the table
  int32_t count = 0;
  std::array<ReductionFactorRow, kMaxReductionFactors> rows{};
};

// A surcharge: kind 1 point load, 2 line load, 3 strip load.
struct Surcharge {
  int32_t kind = 0;
  double load = 0.0;
  double x = 0.0;      // horizontal distance from the wall (strip: to its middle)
  double width = 0.0;  // strip width bs
  double zv = 0.0;     // the loaded surface lies zv above the top of the wall
  double factor = 0.0;
};

// The single surcharge given in place on the surface-pressure record.
struct SurfaceSurcharge {
  double x = 0.0, pointLoad = 0.0, lineLoad = 0.0, stripPressure = 0.0, stripWidth = 0.0;
};

struct WallInformation {
  double freeHeight = 0.0;    // H
  double widthActive = 0.0;   // WA
  double widthPassive = 0.0;  // WP, also the diameter b of the p-y models
  double waterDepthBackfill = 0.0;
  double waterDepthExcavation = 0.0;
  double activeModifier = 0.0;
  int32_t waterPressureMode = 0;
  double backfillSlope = 0.0;    // degrees
  double excavationSlope = 0.0;  // degrees
  double uniformSurfacePressure = 0.0;
  SurfaceSurcharge surfaceSurcharge;
  int32_t line = 0;  // input line of the wall record, for the generators' messages
};

struct SoilData {
  ReductionFactorTable reductionFactors;
  WallInformation wall;
  int32_t numSurcharges = 0;
  std::array<Surcharge, kMaxSurcharges> surcharges{};
  int32_t numLayers = 0;
  int32_t loadingType = 0;  // 1 static, 0 cyclic
  double cycleCount = 0.0;
  int32_t countLine = 0;  // input line of the soil layer count record (S0)
  std::array<SoilLayer, kMaxSoilLayers> layers{};
  double currentPressureWidth = 0.0;   // set to WA after the wall record
  bool wallInformationRead = false;    // a wall record has been read in this run
  int32_t wallInformationProblem = 0;  // problem number whose wall-information group was read last
};

}  // namespace torvek
