#pragma once
#include "input/problem_data.h"

namespace torvek {

// Soil-movement springs (earth-pressure option 4): a six-point p-y curve at
// every station 1 .. na - 1 above the excavation, from the passive, at-rest
// and active columns of the pressure table (already scaled by the width).
// They become the first curves of the p-y curve store and are handed to the
// p-y generator as its user curves.
void buildSoilMovementSprings(ProblemData& pd, int na);

// The six points (y, p per unit length of wall) of one spring.
struct SoilMovementCurve {
  double y[6];
  double p[6];
};
// pp passive, p0 at rest, pa active (with surcharge) pressures; k subgrade
// modulus at depth d; F2 width ratio; B analysis width; English units or SI.
SoilMovementCurve soilMovementCurve(double pp, double p0, double pa, double k, double d, double F2, double B,
                                    bool english);

}  // namespace torvek
