#pragma once
#include "input/problem_data.h"

namespace torvek {

// Writes the results block of the plot-data file for the problem just run,
// led by plotIndicator.
//
// The full block (station rows, tie-backs, struts, wales) is written only
// for a problem whose own results pass ran and whose block is not yet out.
// Any other block (a problem that failed at the iteration limit or the
// allowable deflection, or a run that stopped before the problem's results
// pass, or between problems) is the single failure record
// 0, resultStationCount, unitsCode: a front end never receives the station
// rows or support forces of one problem in the place of another's.
void writeResultsPlotBlock(ProblemData& pd, int32_t plotIndicator);

}  // namespace torvek
