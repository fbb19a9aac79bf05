#include "input/user_pycurves.h"

namespace torvek {

void readPyCurves(ProblemData&) {}

}  // namespace torvek
