#pragma once
// Tie-backs and struts as springs and prestress loads, their echo tables,
// and the wales records.
#include <string>

#include "input/problem_data.h"

namespace torvek {

// One tie-back or strut record as read: depth, area, elastic modulus,
// unbonded length, horizontal angle (degrees), spacing, prestress force (0
// for a strut).
struct SupportRecord {
  double depth = 0.0, area = 0.0, modulus = 0.0, unbondedLength = 0.0;
  double angle = 0.0, spacing = 0.0, prestress = 0.0;
};

// The support row of a record: its station, and the horizontal spring
// stiffness and prestress load per analysis width that enter S and Q there.
// A zero spacing, unbonded length or analysis width (a division by zero)
// ends the run with a message naming `record`.
Support makeSupport(const ProblemData& pd, const SupportRecord& r, const std::string& record);

// The tie-back table, the strut table and their wales lines.
void writeSupportTables(ProblemData& pd);

// The wales group (when wales are present): a count, then one record of one
// integer and three reals per wale, stored as read.
void readWalesRecords(ProblemData& pd);

}  // namespace torvek
