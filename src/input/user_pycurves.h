#pragma once
#include "input/problem_data.h"

namespace torvek {

// Reads the user p-y curves, runs the generator when pyCurveOption is 2 and
// reads the p-y curve file back, filling pd.pyCurves.
void readPyCurves(ProblemData& pd);

}  // namespace torvek
