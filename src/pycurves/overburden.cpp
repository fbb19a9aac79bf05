#include "pycurves/overburden.h"

namespace torvek {

void buildOverburdenTables(ProblemData&) {}

}  // namespace torvek
