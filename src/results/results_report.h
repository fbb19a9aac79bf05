#pragma once
#include "input/problem_data.h"

namespace torvek {

// Derives slope, moment, shear and net force per station from the final
// deflections and EI, with the corrections for the couples of the load
// records, keeps them in pd.results.stations (stations 0 .. N+1) and prints
// the station table (stations 0 .. N).
void writeResultsReport(ProblemData& pd);

}  // namespace torvek
