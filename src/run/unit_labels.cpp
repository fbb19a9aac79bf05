#include "run/unit_labels.h"

namespace torvek {

void selectUnitLabels(UnitLabels&, int) {}
void writeNumber(OutputChannel&, int, int, double) {}
void writeInteger(OutputChannel&, int, long long) {}
void writeBlanks(OutputChannel&, int) {}
void writeLabel1(OutputChannel&, std::string_view) {}
void writeLabel2(OutputChannel&, std::string_view) {}
void writeLabel3(OutputChannel&, std::string_view) {}
void endLine(OutputChannel&) {}

}  // namespace torvek
