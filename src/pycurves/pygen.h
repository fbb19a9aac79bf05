#pragma once
#include <string_view>

#include "input/problem_data.h"

namespace torvek {

// Generates p-y curves from the soil layers and writes the p-y curve file
// (user curves handed to the generator first).
void generatePyCurves(ProblemData& pd);

// The report's line naming the soil model of a p-y layer ("THE SOIL IS A
// SAND"); empty for a type without a model.
std::string_view soilTypeLine(int type);

// The steps of the generator before anything is written, kept apart so that
// they can be checked on their own: the layers below the excavation surface
// with their strength, KPY and effective unit-weight profiles (cut two
// increments below the toe), and the five generation depths of every layer
// with their assignment to the layers. Both reject, with a clear message and
// a clean end of the run, what the tables cannot hold.
void buildPyLayers(ProblemData& pd);
void assignGenerationDepths(ProblemData& pd);

}  // namespace torvek
