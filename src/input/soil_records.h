#pragma once
#include "input/problem_data.h"

namespace torvek {

// The p-y reduction-factor group (read when numPyModFactors > 0).
void readReductionFactors(ProblemData& pd);
// The wall-information group: wall record, surface pressure, surcharges and
// soil layers; then the overburden tables are built.
void readWallInformation(ProblemData& pd);

}  // namespace torvek
