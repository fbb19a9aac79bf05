#pragma once
#include "input/problem_data.h"

namespace torvek {

// Earth-pressure option 1: reads the specified pressure table.
void readSpecifiedPressureTable(ProblemData& pd);
// Adds the earth pressure of the problem (specified table, or the generated
// profile read back from the pressure file) to the station loads, and tests
// the stiffness and load data beyond the toe.
void applyEarthPressure(ProblemData& pd);

}  // namespace torvek

namespace torvek {

// Load of the pressure table (column 2, already times h) at depth d, linear
// between rows; 0 above the first row; `previous` when d lies below the last.
double stationLoadAtDepth(const ProblemData& pd, double d, double previous);
// Adds the table loads to Q at stations firstLoadedStation .. n_s - 1; returns
// true when non-zero loads fall below station N + 2 (beyond the arrays).
bool addPressureToStations(ProblemData& pd, int firstLoadedStation);

}  // namespace torvek
