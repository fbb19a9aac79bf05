#pragma once
// The robust iteration: an option beside the specified iteration that finds
// the wall's equilibrium where the specified passes cycle or grow. The
// closure test and the allowable deflection are those of the specified
// iteration; what differs is the deflection each pass linearises at.
#include "input/problem_data.h"
#include "solver/iteration.h"

namespace torvek {

// The longest cycle of solved deflections that the robust iteration looks
// for, in passes.
inline constexpr int kLongestCycle = 16;

// The iteration loop with the robust choice of each pass's deflections.
// Fills pd.solution.robust with what it did.
IterationResult runRobustIterations(ProblemData& pd);

// The line the report and the monitor file add after the number of
// iterations when the robust iteration was used.
void writeRobustIterationLine(ProblemData& pd);

}  // namespace torvek
