#pragma once
// The clay p-y models, split into the curve of one side (a pure function of
// the soil values the frame gathers for that side) and the loop over a
// layer's generation depths (clay_models.cpp), so that each curve can be held
// against its closed form on its own.
//
// Three clays:
//   soft clay                        Pu = min(Np, 9) c b, Np = 3 + gamma' x / c + 0.5 x / b
//   stiff clay without free water    Pu = min((3 b + 0.5 x) ca + gamma' b x, 9 c b), fourth-power curve
//   stiff clay with free water       Pc = min(2 ca b + gamma' b x + 2.83 ca x, 11 c b), As / Ac curves
// A continuous wall (sheet piles, slurry wall) resists through the passive
// pressure of the soil in front of it instead: Pu = (sigma + 2 c) b, and its
// y50 uses the reference width bref rather than b.
#include "pycurves/soil_model.h"

namespace torvek {

// What the frame knows about one side of one generation depth, in the form a
// clay curve needs it. c, ca, e50 and ks are those of the excavation side on
// both sides; gammaAvg and sigma belong to the side.
struct ClaySideValues {
  bool cyclic = false;
  bool continuousWall = false;
  double x = 0.0;         // depth entering the ultimate resistance
  double b = 0.0;         // diameter, WP
  double bref = 0.0;      // reference width of a continuous wall
  double c = 0.0;         // cohesion
  double ca = 0.0;        // mean cohesion (stiff clays)
  double gammaAvg = 0.0;  // average effective unit weight above the side's depth
  double sigma = 0.0;     // effective vertical stress at the side's depth
  double e50 = 0.0;       // strain at half the strength, after the default
  double ks = 0.0;        // initial modulus of subgrade reaction (stiff clay with free water)
  double sf = 1.0;        // sloping-ground factor, 1 where the slope does not apply
  double cycles = 1.0;    // number of load cycles (stiff clay without free water, cyclic)
};

// The curve of one side, without multipliers.
struct ClayCurve {
  double Pu = 0.0;  // ultimate resistance (Pc of the stiff clay with free water)
  double y50 = 0.0;
  double residual = 0.0;      // residual resistance added to the layer's resistance integral
  double xr = 0.0;            // soft clay: depth of the flow-around wedge transition
  double As = 0.0, Ac = 0.0;  // stiff clay with free water
  double Ei = 0.0;            // soft clay: modulus used below a deflection of 1e-14
  SidePoints points;
};

ClayCurve softClayCurve(const ClaySideValues& s);
ClayCurve stiffClayNoFreeWaterCurve(const ClaySideValues& s);
ClayCurve stiffClayFreeWaterCurve(const ClaySideValues& s);

// Strain at half the strength when the E50 profile gives none, by cohesion
// band (US customary in lb/in^2 when unitsCode is 1, SI in kN/m^2 when 2).
double defaultE50(int unitsCode, double c, bool softClay);
// Modulus of subgrade reaction of the stiff clay with free water when the
// KPY profile gives none, by cohesion band.
double defaultStiffClayKpy(int unitsCode, double c);
// The empirical coefficients As (static) and Ac (cyclic) at x / b.
double stiffClayAs(double xOverB);
double stiffClayAc(double xOverB);
// Residual factor R of the stiff clay with free water at x / b.
double stiffClayResidualFactor(double xOverB, bool cyclic);
// 1 / (1 + tan |beta|), beta the excavation slope in degrees.
double slopeFactor(double betaDegrees);

// Depth xr of the soft-clay wedge transition: 6 b c / (gamma' b + 0.5 c), or b
// when that is below 1e-6.
double softClayTransitionDepth(double b, double c, double gammaAvg);

// Equivalent depth hv of a clay layer under layers whose residual resistance
// totals F: the depth at which the integral of the layer's own residual
// resistance from 0 reaches F, with the soil values of its first depth.
double softClayEquivalentDepth(double F, double b, double c, double gammaAvg, bool cyclic);
double stiffClayNoFreeWaterEquivalentDepth(double F, double b, double c, double ca, double gammaAvg);
double stiffClayFreeWaterEquivalentDepth(double F, double b, double c, double ca, double gammaAvg, bool cyclic);

}  // namespace torvek
