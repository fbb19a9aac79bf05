#pragma once
#include "input/problem_data.h"

namespace torvek {

// Reads and echoes the user p-y curves of the input file, runs the generator
// when pyCurveOption is 2 and reads the p-y curve file back, filling
// pd.pyCurves (user curves first, in input order, then generated ones). With
// the generator, each user curve is first handed to it in
// pd.pyGen.userCurves (station, points multiplied by the curve's multipliers,
// p per unit length). Writes the p-y block of the plot-data file.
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
