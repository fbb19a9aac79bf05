#pragma once
#include "input/problem_data.h"

namespace torvek {

// Solves the wall: iterates to closure, the allowable deflection or the
// iteration limit, writes the monitoring and the outcome, and for a closed
// problem the results and support tables. Sets pd.run.failureFlag.
void solveProblem(ProblemData& pd);

}  // namespace torvek
