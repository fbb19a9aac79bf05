#pragma once
#include "input/problem_data.h"

namespace torvek {

// Generates p-y curves from the soil layers and writes the p-y curve file
// (user curves handed to the generator first).
void generatePyCurves(ProblemData& pd);

}  // namespace torvek
