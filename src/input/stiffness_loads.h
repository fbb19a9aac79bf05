#pragma once
#include "input/problem_data.h"

namespace torvek {

// Builds EI from the wall sections and reads the load, restraint, tie-back,
// strut and wales groups into the station arrays, with the
// "STIFFNESS AND LOAD DATA" echo.
void readStiffnessAndLoads(ProblemData& pd);

}  // namespace torvek
