#pragma once
// Free-format records that the engine writes: the plot-data file's count and
// value records, the p-y curve file, and the counts echoed to the standard
// error stream. One record is one line of values separated by blanks;
// integers are written as integers and reals in exponent form with enough
// digits that the free-format reader gets back the very same double.
#include <initializer_list>
#include <string>

#include "text/layout_writer.h"

namespace torvek {

// The text of one record (a leading blank, then the values).
std::string freeRecordText(std::initializer_list<FieldValue> values);

// Writes one record as a line of `channel`.
void writeFreeRecord(OutputChannel& channel, std::initializer_list<FieldValue> values);

}  // namespace torvek
