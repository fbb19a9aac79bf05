#pragma once
#include "input/problem_data.h"

namespace torvek {

// Reads and echoes the user p-y curves of the input file. Without the
// generator (pyCurveOption 0 or 1) they fill pd.pyCurves and the p-y block of
// the plot-data file. With it (pyCurveOption 2) each user curve is handed to
// the generator in pd.pyGen.userCurves (station, points multiplied by the
// curve's multipliers, p per unit length); the run driver then runs the
// generator and reads the p-y curve file back with readPyCurveFile.
void readPyCurves(ProblemData& pd);

// Reads the p-y curve file back into pd.pyCurves: `numUser` user curves
// first, then generated ones. Used by readPyCurves after the generator ran.
void readPyCurveFile(ProblemData& pd, int32_t numUser);

}  // namespace torvek
