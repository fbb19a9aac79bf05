#pragma once
#include "input/problem_data.h"
#include "torvek.h"

namespace torvek {

// Runs one analysis: opens the run files named in NAMES.dat, runs every
// problem of the input file in turn and closes the files. Returns one of the
// entry point's values (torvek.h): TORVEK_RUN_WRITTEN,
// TORVEK_CONTROL_FILE_ERROR or TORVEK_FILE_ERROR.
int32_t RunDriver(ProblemData& pd);

// The entry point behind ITORVEK: checks the guard values, returns
// TORVEK_NOT_RUN without touching a file when they are wrong; otherwise, one
// call at a time (a second caller waits), runs on fresh problem data and
// returns what RunDriver returns.
int32_t runEntry(int32_t first, int32_t second);

inline constexpr int32_t kGuardFirst = TORVEK_GUARD_FIRST;
inline constexpr int32_t kGuardSecond = TORVEK_GUARD_SECOND;

}  // namespace torvek
