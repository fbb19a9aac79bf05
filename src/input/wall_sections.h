#pragma once
#include "input/problem_data.h"

namespace torvek {

// Reads and echoes the wall sections, cross sections and the nonlinear EI
// data of a problem.
void readWallSections(ProblemData& pd);

// The wall-section records alone (top, bottom, cross section), read, echoed
// and checked: the first step of readWallSections.
void readWallSectionRecords(ProblemData& pd);

}  // namespace torvek
