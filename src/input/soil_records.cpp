#include "input/soil_records.h"

namespace torvek {

void readReductionFactors(ProblemData&) {}
void readWallInformation(ProblemData&) {}

}  // namespace torvek
