#pragma once
#include "input/problem_data.h"

namespace torvek {

// Forces in the restraints, tie-backs, struts and wales, and the reactions
// at the specified points, from the final deflections and the results of the
// station table (writeResultsReport runs first). Prints their tables and
// keeps the tie-back and strut results in pd.results.supports.
void writeSupportResults(ProblemData& pd);

}  // namespace torvek
