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

// Reads, checks and echoes the user curves of a problem that generates its
// p-y curves, and hands them to the generator without running it: the first
// step of readPyCurves with pyCurveOption 2. Front ends that read a deck
// without analysing it (`torvek check`) use it alone.
void readUserCurvesForGenerator(ProblemData& pd);
// Reads the p-y curve file back into pd.pyCurves: `numUser` user curves
// first, then generated ones. Used by readPyCurves after the generator ran.
void readPyCurveFile(ProblemData& pd, int32_t numUser);

}  // namespace torvek
