#pragma once
// One pass of the iteration, shared by the specified and the robust
// iteration: the working loads and springs rebuilt from the input copies and
// the p-y curves linearised at the deflections in the array, the wall solved,
// the monitoring line, and the rigidity of the next pass.
#include "input/problem_data.h"

namespace torvek {

// Statistics of one solve over stations 0 .. N, each new deflection against
// the one it replaced in the array.
struct PassStatistics {
  double maxChange = 0.0;
  int32_t stationsOverTolerance = 0;
  int32_t stationsOverAllowable = 0;
};

// Rebuilds Q, S and the soil reaction, linearises the p-y curves at the
// deflections in the array and solves the wall. A deflection that is no finite number ends the run with a message
// naming the iteration.
PassStatistics solvePass(ProblemData& pd, int iteration);

// Rebuilds Q, S and the soil reaction from their input copies and adds the
// p-y curves linearised at the deflections in the array (no solve).
void lineariseAtDeflections(ProblemData& pd);

// The monitoring line of a pass.
void writeMonitorLine(ProblemData& pd, int iteration, const PassStatistics& stats);

// The rigidity for the next pass, from the deflections in the array (with
// section scaling, and the hinges at the tie-backs and struts).
void prepareNextPass(ProblemData& pd);

}  // namespace torvek
