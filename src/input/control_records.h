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
// The unit system of the problem from its control record, and its unit
// labels: a code other than 1 or 2 keeps the system of the problem before.
void selectProblemUnits(ProblemData& pd);
// Writes the program control echo (after the unit labels and the generation
// flags have been set).
void writeControlEcho(ProblemData& pd);
// Refuses, after the echo, a program control record the analysis cannot
// mean: a negative count of wall sections, cross sections, p-y modification
// factors, user p-y curves, nonlinear EI sets, tie-backs or struts, and an
// earth-pressure or p-y option outside its listed values. (A negative count
// of specified points is no error: it ends the run after the echo, where its
// group is read.)
void checkControlRecord(ProblemData& pd);
// Reads and echoes the wall geometry. Returns true when the run ends after
// the echo: a negative maximum number of iterations asks for an echo of the
// input without analysis, and is no error (no message).
bool readGeometryRecord(ProblemData& pd);
// Reads and echoes the specified deflections and slopes and sets the station
// conditions. Returns true when the run ends here without a message: a
// negative count of points is the deck's request for an echo only (no header
// is written). Errors end the run by RunStop with their message.
bool readSpecifiedPoints(ProblemData& pd);

}  // namespace torvek
