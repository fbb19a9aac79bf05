#pragma once
#include "input/problem_data.h"

namespace torvek {

// The single-precision 3.1416 the system converts degrees with, widened to double.
inline constexpr double kPi = 3.1415998935699463;

// Forces in the restraints, tie-backs, struts and wales, and the reactions
// at the specified points, from the final deflections and the results of the
// station table (writeResultsReport runs first). Prints their tables and
// keeps the tie-back and strut results in pd.results.supports.
void writeSupportResults(ProblemData& pd);

}  // namespace torvek
