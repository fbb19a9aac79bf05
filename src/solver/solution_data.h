#pragma once
// Solution values of the finite-difference model and the iteration history.
#include <array>
#include <cstdint>

#include "input/station_array.h"

namespace torvek {

// At most one slope restraint per specified point.
inline constexpr int kMaxSlopeRestraints = 20;

// What the robust iteration did in the latest problem (all zero after the
// specified iteration).
struct RobustIterationSteps {
  bool used = false;
  int32_t solves = 0;           // every solve of the wall, as the monitor counts them
  int32_t shortenedSolves = 0;  // solves from a cycle's average or a shortened step, not from a solution
  int32_t cyclesFound = 0;      // cycles of the solved deflections left from their average
  int32_t longestPeriod = 0;    // the longest of those cycles, in passes
};

struct SolutionData {
  int32_t iterationsUsed = 0;  // of the latest solution, as the report gives it
  RobustIterationSteps robust;
  StationArray<double> deflection;
  StationArray<double> A, B, C;  // recursion coefficients
  // Input copies of Q and S: the station loads and springs of the stiffness
  // and load data, supports and earth pressure, taken when the iteration
  // starts; every pass rebuilds the working pd.Q and pd.S from them plus the
  // linearised p-y curves.
  StationArray<double> inputQ, inputS;
  StationArray<double> soilReaction;  // per unit length, for the results
  // The couples with which the specified slopes hold the wall, one per slope
  // point in station order, found from the deflections of the latest solve.
  // Positive as an applied couple T at the station would be.
  int32_t numSlopeRestraints = 0;
  std::array<int32_t, kMaxSlopeRestraints> slopeRestraintStation{};
  std::array<double, kMaxSlopeRestraints> slopeRestraintCouple{};
};

}  // namespace torvek
