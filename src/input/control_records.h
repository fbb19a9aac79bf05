#pragma once
// The first record groups of every problem: title, program control record,
// wall geometry, specified deflections and slopes.
#include "input/problem_data.h"

namespace torvek {

// The largest maximum number of iterations the geometry record accepts (the
// monitor file's iteration field has four digits).
inline constexpr int32_t kMaxIterationLimit = 9999;

// Reads the title (first 70 characters of one line, kept blank-padded to 80)
// into pd.run.title.
void readTitle(ProblemData& pd);
// Reads the 15 integers of the program control record into pd.control.
void readControlRecord(ProblemData& pd);
// Writes the program control echo (after the unit labels and the generation
// flags have been set).
void writeControlEcho(ProblemData& pd);
// Reads and echoes the wall geometry; true when the run must end
// (negative maximum number of iterations).
bool readGeometryRecord(ProblemData& pd);
// Reads and echoes the specified deflections and slopes and sets the station
// conditions; true when the run must end without a message (negative count).
// Errors with a message of their own end the run by RunStop.
bool readSpecifiedPoints(ProblemData& pd);

}  // namespace torvek
