#include "pressure/earth_pressure.h"

namespace torvek {

void generateEarthPressure(ProblemData&) {}

}  // namespace torvek
