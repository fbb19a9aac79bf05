#pragma once
#include "input/problem_data.h"

namespace torvek {

// The engine's single problem data set, kept for the lifetime of the library.
ProblemData& engineData();

// Runs one analysis: opens the run files named in NAMES.dat, runs every
// problem of the input file in turn and closes the files.
void RunDriver(ProblemData& pd);

// The entry point behind ITORVEK: checks the guard values (5173, 9281),
// returns 1 without touching a file when they are wrong, else runs and returns 0.
int32_t runEntry(int32_t first, int32_t second);

inline constexpr int32_t kGuardFirst = 5173;
inline constexpr int32_t kGuardSecond = 9281;

}  // namespace torvek
