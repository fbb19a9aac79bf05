#pragma once
// A bare wall for the solver and results tests: n increments over a length,
// every station free, no deflection yet (US customary units), with loads
// spread and points specified the way the input readers do it.
#include <memory>

#include "input/problem_data.h"

namespace torvek::testing_support {

inline std::unique_ptr<ProblemData> makeWall(int n, double length) {
  auto pd = std::make_unique<ProblemData>();
  pd->geometry.numIncrements = n;
  pd->geometry.incrementLength = length / n;
  pd->control.unitsCode = 1;
  clearStationArrays(*pd);
  pd->condition.fill(-3, n + 3, 1);
  pd->solution.deflection.fill(0.0);
  return pd;
}

// A value spread over stations 0..n the way the station ranges do it: full
// in between, half at the two end stations.
inline void spreadUniform(StationArray<double>& a, int n, double v) {
  for (int s = 0; s <= n; ++s) a[s] += v;
  a[0] -= 0.5 * v;
  a[n] -= 0.5 * v;
}

// Specified points marked the way the point reader marks them.
inline void fixDeflection(ProblemData& pd, int station, double w) {
  const int i = pd.control.numSpecifiedPoints++;
  pd.specifiedPoints[i] = {station, w, 0.0};
  pd.condition[station] = 2;
}
inline void fixSlope(ProblemData& pd, int station, double theta) {
  const int i = pd.control.numSpecifiedPoints++;
  pd.specifiedPoints[i] = {station, 0.0, theta};
  pd.condition[station - 1] = 3;
  pd.condition[station + 1] = 5;
}
inline void fixBoth(ProblemData& pd, int station, double w, double theta) {
  const int i = pd.control.numSpecifiedPoints++;
  pd.specifiedPoints[i] = {station, w, theta};
  pd.condition[station - 1] = 3;
  pd.condition[station] = 4;
  pd.condition[station + 1] = 5;
}

}  // namespace torvek::testing_support
