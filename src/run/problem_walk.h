#pragma once
// The walk over a problem's records (torvek/problem_walk.h) for the engine's
// own users, the run and the deck listing: the steps both take at the same
// places of the walk, said once.
#include "input/problem_data.h"
#include "torvek/problem_walk.h"

namespace torvek {

// What of the program control record decides the record groups that follow.
ProblemShape problemShape(const ProblemControl& control);

// The title record: the title, and the problem counted.
void readProblemTitle(ProblemData& pd);

// The specified pressure table, in the working storage it needs.
void readPressureTableGroup(ProblemData& pd);

// The continuation code of the problem.
int32_t readContinuationCode(ProblemData& pd);

// Releases the working storage the problem took (a problem that goes on to
// the next one).
void endProblemStorage(ProblemData& pd);

}  // namespace torvek
