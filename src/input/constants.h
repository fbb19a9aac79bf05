#pragma once
// The system's constants, each defined here once. The system works with
// single-precision constants; their values widened to double are kept, so
// that results agree to the last digit with the reference computations.
#include "input/problem_data.h"

namespace torvek {

inline constexpr double kPi = 3.1415998935699463;                // 3.1416
inline constexpr double kDegreesPerRadian = 57.295799255371094;  // 57.2958

// The unit weight of water: 0.036 lb/in^3 in US customary units, 9.81 kN/m^3
// in SI. The p-y generator carries them as double constants, the
// earth-pressure layer table as the single-precision values widened.
inline constexpr double kWaterUnitWeightUS = 0.036;
inline constexpr double kWaterUnitWeightSI = 9.81;
inline constexpr double kWaterUnitWeightUSSingle = 0.035999998450279236;
inline constexpr double kWaterUnitWeightSISingle = 9.8100004196167;

inline double pyGeneratorWaterUnitWeight(const ProblemData& pd) {
  return pd.control.generatorUnitsUS() ? kWaterUnitWeightUS : kWaterUnitWeightSI;
}
inline double earthPressureWaterUnitWeight(const ProblemData& pd) {
  return pd.control.unitsSI() ? kWaterUnitWeightSISingle : kWaterUnitWeightUSSingle;
}

}  // namespace torvek
