#include "solver/iteration.h"

namespace torvek {

void solveProblem(ProblemData&) {}

}  // namespace torvek
