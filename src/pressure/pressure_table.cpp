#include "pressure/pressure_table.h"

namespace torvek {

void readSpecifiedPressureTable(ProblemData&) {}
void applyEarthPressure(ProblemData&) {}

}  // namespace torvek
