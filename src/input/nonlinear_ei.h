#pragma once
// Nonlinear flexural rigidity: the moment-curvature tables of the nonlinear
// cross sections and the user-defined EI sets, and the EI = M/phi lookup the
// iteration uses at every station of a nonlinear section.
#include "input/problem_data.h"

namespace torvek {

// Curvatures at or below this use the ratio at the second tabulated point
// (1.0E-8 as the single-precision constant the system holds, widened).
inline constexpr double kSmallCurvature = 9.99999993922529e-09;

// EI of one set at `curvature` (its magnitude is used): at or below
// kSmallCurvature M2/phi2; at or beyond the last point Mn/phi; otherwise M
// interpolated between the enclosing points, divided by phi. Returns NaN when
// the set has fewer than 2 points or a zero second curvature (the reader
// rejects such tables for every nonlinear section; a NaN tells the caller to
// leave EI as it is).
double eiFromMomentCurvature(const MomentCurvatureSet& set, double curvature);

// EI of cross section `crossSection` (1-based) at `curvature`, from set 1 of
// its table. NaN when the cross section is out of range or has no usable
// table (see eiFromMomentCurvature).
double nonlinearEiAt(const ProblemData& pd, int crossSection, double curvature);

// Reads the user-defined EI sets and the per-cross-section tables that follow
// the cross-section properties table, copies the user sets into the type-10
// sections, checks every nonlinear section has a usable table, and writes the
// two report blocks.
void readNonlinearEiTables(ProblemData& pd);

}  // namespace torvek
