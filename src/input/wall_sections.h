#pragma once
#include "input/problem_data.h"

namespace torvek {

// Reads and echoes the wall sections, cross sections and the nonlinear EI
// data of a problem.
void readWallSections(ProblemData& pd);

}  // namespace torvek
