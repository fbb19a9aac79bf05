#pragma once
#include "input/problem_data.h"

namespace torvek {

// The store of p-y curves at the start of a problem's p-y curves: the
// soil-movement springs of earth-pressure option 4 hold its first places
// (none otherwise); a problem with neither user nor generated curves gives
// the plot-data file its empty p-y block.
void startPyCurveStore(ProblemData& pd);

// The user p-y curve group: reads, checks and echoes the curves of the input
// file, then stores them. Without the generator (pyCurveOption 0 or 1) they
// go to pd.pyCurves (after the soil-movement springs) and to the p-y block of
// the plot-data file. With it (pyCurveOption 2) each is handed to the
// generator in pd.pyGen.userCurves (station, points multiplied by the
// curve's multipliers, p per unit length); the generator runs later and its
// p-y curve file is read back with readPyCurveFile. Reads nothing when the
// deck holds no user curves.
void readUserPyCurves(ProblemData& pd);

// Reads the p-y curve file back into pd.pyCurves: `numUser` user curves
// first, then generated ones. Used by the run after the generator ran.
void readPyCurveFile(ProblemData& pd, int32_t numUser);

}  // namespace torvek
