#pragma once
// The pieces of the rock p-y models: the bilinear strong-rock curve, the
// weak-rock curve and the depth into rock. Pure functions; strongRockCurves
// and weakRockCurves (soil_model.h) look the rock up, call these and write the
// report and file lines.
#include "pycurves/soil_model.h"

namespace torvek {

// Strong rock of strength s = qu/2 for diameter b: Kir y up to y1 = 0.0004 b,
// then a line of slope 100 s reaching b s at y2 = 0.0024 b; from y2 on only
// the overburden value `residual` is left, which takes no p-multiplier.
struct StrongRockShape {
  double Kir = 0.0, y1 = 0.0, p1 = 0.0, y2 = 0.0, dy = 0.0;
};
SidePoints strongRockPoints(double b, double s, double residual, StrongRockShape* shape = nullptr);

// Weak rock: mean strength qur, RQD in percent, depth into rock xr, diameter
// b, initial modulus Eir and strain factor krm.
struct WeakRockShape {
  double alphaR = 0.0, pur = 0.0, Kir = 0.0, yrm = 0.0, yA = 0.0;
};
SidePoints weakRockPoints(double qur, double rqd, double xr, double b, double Eir, double krm,
                          WeakRockShape* shape = nullptr);

// Depth into rock of p-y layer v at the generation depth z (below the
// excavation surface), the same on both sides: from the top of v, plus the
// layers directly above v as long as they are rock (strong or weak). On the
// backfill side of a wall cut into rock, the rock that continues above the
// excavation surface on the retained side counts too.
double depthIntoRock(const ProblemData& pd, int v, double z, WallSide side);

}  // namespace torvek
