#pragma once
// Solution values of the finite-difference model and the iteration history.
#include "input/station_array.h"

namespace torvek {

struct SolutionData {
  StationArray<double> deflection;
  StationArray<double> A, B, C;  // recursion coefficients
  // Input copies of Q and S: the station loads and springs of the stiffness
  // and load data, supports and earth pressure, taken when the iteration
  // starts; every pass rebuilds the working pd.Q and pd.S from them plus the
  // linearised p-y curves.
  StationArray<double> inputQ, inputS;
  StationArray<double> soilReaction;  // per unit length, for the results
};

}  // namespace torvek
