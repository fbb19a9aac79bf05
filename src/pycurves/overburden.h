#pragma once
#include "input/problem_data.h"

namespace torvek {

// Builds the backfill-side and excavation-side overburden tables from the
// soil layers (called after the soil-layer group is read).
void buildOverburdenTables(ProblemData& pd);

}  // namespace torvek
