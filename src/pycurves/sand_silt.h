#pragma once
// The pieces of the sand and silt p-y models: the wedge and flow-around
// ultimate resistances, the passive resistance of a continuous wall, the
// empirical A and B coefficients, the default subgrade moduli, the curve
// shapes and the equivalent depth of a frictional layer below another layer.
// Pure functions: sandCurves and siltCurves (soil_model.h) look the soil up,
// call these and write the report and file lines.
#include "input/constants.h"
#include "pycurves/soil_model.h"

namespace torvek {

// Sand works with the system's pi (kPi, 3.1416 widened); silt with the full
// double pi.
inline constexpr double kSiltPi = 3.141592653589793;
inline constexpr double kAtRestK0 = 0.4;

// The angles of the passive wedge of a frictional soil for one friction angle.
struct WedgeAngles {
  double phi = 0.0;    // radians
  double alpha = 0.0;  // phi / 2
  double betaW = 0.0;  // pi/4 + phi/2
  double tanPhi = 0.0, tanAlpha = 0.0, tanBetaW = 0.0, sinBetaW = 0.0, cosAlpha = 0.0;
  double tanBetaWMinusPhi = 0.0;  // tan(betaW - phi), taken as 1 / tan(betaW)
  double Ka = 0.0;                // tan^2(pi/4 - phi/2)
};
WedgeAngles wedgeAngles(double phi, double pi);

// Wedge resistance per unit depth Pst at depth x for width b. `K` is Ka for
// sand and Ka' for silt. `slope` > 0 (radians) selects the form for a sloping
// excavation ground; 0 is level ground.
double wedgeResistance(const WedgeAngles& w, double K, double gammaAvg, double x, double b, double slope);
// Flow-around resistance Psd at depth x.
double flowResistance(const WedgeAngles& w, double gammaAvg, double x, double b);
// Passive coefficient of a continuous wall with wall friction delta
// (cos(delta) given, so that silt can use its own value) and ground slope thetaS.
double passiveCoefficient(double phi, double delta, double cosDelta, double thetaS);
// Ka' of silt under a sloping excavation ground of slope theta (radians).
double siltActiveCoefficient(double phi, double theta);

// The empirical coefficients A and B at x / bw (static or cyclic tables;
// linear between rows, the segment 5..6 beyond 6, the first segment below 0).
struct SandCoefficients {
  double A = 0.0, B = 0.0;
};
SandCoefficients sandCoefficients(double xOverBw, bool cyclic);

// Default KPY when the layer gives none, by friction angle (degrees) and
// whether the soil is submerged (judged from the excavation-side average unit
// weight). unitsCode 1 = US customary, 2 = SI; other codes get no default (0).
double sandDefaultKpy(double phiDegrees, double gammaAvg, int unitsCode);
double siltDefaultKpy(double c, double phiDegrees, double gammaAvg, int unitsCode);

// The sand curve: the initial line Es y up to yk, the parabola C y^(1/n) to
// ym, the line to yu and pu beyond, never above Es y.
struct SandCurveShape {
  double pu = 0.0, pm = 0.0;  // A P and B P
  double m = 0.0, n = 0.0, C = 0.0;
  double Es = 0.0;
  double yk = 0.0, ym = 0.0, yu = 0.0, d0 = 0.0;
  bool rescaled = false;  // loose sand: yk beyond yu, so ym, yk and yu were rescaled
};
// x <= 0 (no soil above the depth) gives a curve of zero resistance.
SidePoints sandCurvePoints(double P, const SandCoefficients& ab, double Es, double x, double bw,
                           SandCurveShape* shape = nullptr);

// The silt curve, one of three shapes (case 1 as sand; case 2 the initial
// line meeting the straight segment at yi; case 3 the initial line straight to pu).
struct SiltCurveShape {
  int curveCase = 0;  // 1, 2, 3; 0 when x <= 0
  double pu = 0.0, pm = 0.0, m = 0.0, n = 0.0, C = 0.0, Es = 0.0;
  double yk = 0.0, ym = 0.0, yu = 0.0, d0 = 0.0, yi = 0.0;
};
SidePoints siltCurvePoints(double Puphi, double Puc, double A, double Es, double x, double bw,
                           SiltCurveShape* shape = nullptr);

// Equivalent depth hv of a frictional layer under layers whose resistance
// integral is F, from the stepped integral of its own ultimate resistance
// (depth-j values). `z` is the generation depth, used by the linear tail when
// F lies beyond the stepped range. Returns NaN when the soil values give no
// stepping range (no friction).
double sandEquivalentDepth(double F, double phi, double gammaAvg, double b, double bw, bool cyclic, double z);
double siltEquivalentDepth(double F, double phi, double gammaAvg, double b, double bw, double c, bool cyclic, double z);

}  // namespace torvek
