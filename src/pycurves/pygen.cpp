#include "pycurves/pygen.h"

namespace torvek {

void generatePyCurves(ProblemData&) {}

}  // namespace torvek
