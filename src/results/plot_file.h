#pragma once
#include "input/problem_data.h"

namespace torvek {

// Writes the results block of the plot-data file for the problem just run,
// led by plotIndicator.
void writeResultsPlotBlock(ProblemData& pd, int32_t plotIndicator);

}  // namespace torvek
