#pragma once
#include "input/problem_data.h"

namespace torvek {

// Earth-pressure option 1: reads the specified pressure table.
void readSpecifiedPressureTable(ProblemData& pd);
// Adds the earth pressure of the problem (specified table, or the generated
// profile read back from the pressure file) to the station loads, and tests
// the stiffness and load data beyond the toe.
void applyEarthPressure(ProblemData& pd);

}  // namespace torvek
