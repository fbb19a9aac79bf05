#include "input/stiffness_loads.h"

namespace torvek {

void readStiffnessAndLoads(ProblemData&) {}

}  // namespace torvek
