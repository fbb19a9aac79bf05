#include "solver/beam_column.h"

namespace torvek {

void solveWall(ProblemData&, DeflectionHandOver*) {}
void extrapolateEnds(ProblemData&) {}

}  // namespace torvek
