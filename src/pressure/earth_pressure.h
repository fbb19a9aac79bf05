#pragma once
#include "input/problem_data.h"

namespace torvek {

// Generates the active earth pressure (earth-pressure options 2 and more):
// layer table, coefficients, echo, layer resultants, and the pressure
// profile written to the pressure file. Acquires the working storage itself.
void generateEarthPressure(ProblemData& pd);

}  // namespace torvek
