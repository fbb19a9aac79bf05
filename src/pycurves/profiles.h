#pragma once
// Soil properties at a depth, for the p-y soil models: strength values from
// the depth profiles of the layers below the excavation surface, average unit
// weights and vertical stresses from the two overburden tables, and the p- and
// y-multipliers of the reduction-factor table.
//
// Depths z are below the excavation surface (X = H + z); zb on the backfill
// side is below the top of the backfill soil (X = X1 + zb).
#include "input/problem_data.h"

namespace torvek {

// Profile lookups. Both rules interpolate linearly between the two points
// around z (extrapolating the first segment above the first point) and give
// the last point's value exactly at the last depth. They differ only at a
// layer boundary, where two points share a depth:
//   rule A (C): the value of the layer below when it is at least 1e-20,
//               else the value of the layer above;
//   rule B (PHI, KPY, E50, RQD): the mean of both when both are at least
//               1e-20, else whichever one is, else the value above.
// Below the last point: C stops the run with code "1"; PHI and KPY stop it
// without a code ("THE INPUT PHI CURVE"); E50 and RQD give the last value
// (the models always ask for C or PHI at the same depth first).
double ruleA(const DepthProfile& profile, double z, bool& outside);
double ruleB(const DepthProfile& profile, double z, bool& outside);

double cohesionAt(ProblemData& pd, double z);
double frictionAt(ProblemData& pd, double z);  // radians
double kpyAt(ProblemData& pd, double z);
double e50At(const ProblemData& pd, double z);
double rqdAt(const ProblemData& pd, double z);
double diameterAt(const ProblemData& pd, double z);  // WP at every depth

// Mean of C over p-y layer v (1-based) from its top to z, as a linear
// variation within the layer; warns on the report when z lies below the
// last profile point (the mean is still computed).
double cohesionAverage(ProblemData& pd, double z, int v);

// Overburden. Outside the soil of the table (at or above its origin) the
// result is 0; below its last row the run stops with code "4".
double averageUnitWeightExcavation(ProblemData& pd, double z);
double averageUnitWeightBackfill(ProblemData& pd, double zb);
double verticalStressExcavation(ProblemData& pd, double z);
double verticalStressBackfill(ProblemData& pd, double zb);  // plus the uniform surface pressure

// Multipliers at X = z + H - X1. Outside the reduction-factor table the table
// factor is 1 (not the end values); the close-spacing factor 0.64 e^0.34
// (e = WA/WP, 1.1 <= e < 3.75, X >= H) applies to p only.
double pMultiplier(const ProblemData& pd, double X);
double yMultiplier(const ProblemData& pd, double X);

}  // namespace torvek
