#include "input/control_records.h"

namespace torvek {

void readTitle(ProblemData&) {}
void readControlRecord(ProblemData&) {}
void writeControlEcho(ProblemData&) {}
bool readGeometryRecord(ProblemData&) { return false; }
bool readSpecifiedPoints(ProblemData&) { return false; }

}  // namespace torvek
