#pragma once
#include "input/problem_data.h"

namespace torvek {

// Lateral pressure of the listed surcharges at depth z below the top of the
// wall; sets pd.earthPressure.surchargePressure (0 when none is listed).
void surchargeAtDepth(ProblemData& pd, double z);

// The rigid-wall forms of the lateral pressure of a surface load, at m = x/H
// (offset of the load from the wall) and n = z/H (depth), H the free height:
// a point load Q, a line load q per unit length, and a strip load q acting
// between the angles a1 and a2 seen from the point of the wall. The layer
// resultants and the surcharge profile both use them; the line and strip
// forms take their 4/pi and 2/pi factor from the caller (the layer
// resultants have always used the rounded 1.273 and 0.6366).
double pointLoadPressure(double Q, double m, double n, double H);
double lineLoadPressure(double q, double m, double n, double H, double fourOverPi);
double stripLoadPressure(double q, double a1, double a2, double twoOverPi);

}  // namespace torvek
