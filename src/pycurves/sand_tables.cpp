// Ultimate resistance of frictional soils and the tables behind it: the wedge
// and flow-around mechanisms of a pile, the passive resistance of a
// continuous wall, the empirical A and B coefficients and the default
// moduli of subgrade reaction of sand and silt.
#include <array>
#include <cmath>

#include "pycurves/sand_silt.h"

namespace torvek {

// Derives the trigonometry both pile mechanisms share from phi in radians, with pi passed in. The
// wedge is inclined at betaW = pi/4 + phi/2, and tan(betaW - phi) reduces to tan(pi/4 - phi/2) = 1
// / tan(betaW). For example, phi = 30 degrees gives betaW = 60 degrees, tanBetaW ≈ 1.732 and Ka =
// tan²(30 degrees) ≈ 0.333.
WedgeAngles wedgeAngles(double phi, double pi) {
  WedgeAngles w;
  w.phi = phi;
  w.alpha = phi / 2.0;
  w.betaW = pi / 4.0 + phi / 2.0;
  w.tanPhi = std::tan(phi);
  w.tanAlpha = std::tan(w.alpha);
  w.tanBetaW = std::tan(w.betaW);
  w.sinBetaW = std::sin(w.betaW);
  w.cosAlpha = std::cos(w.alpha);
  w.tanBetaWMinusPhi = 1.0 / w.tanBetaW;
  const double t = std::tan(pi / 4.0 - phi / 2.0);
  w.Ka = t * t;
  return w;
}

// Wedge resistance per unit depth x, scaled by gammaAvg * x, so it grows roughly with x². K
// multiplies b and is subtracted, while the two side terms use the at-rest K0.
double wedgeResistance(const WedgeAngles& w, double K, double gammaAvg, double x, double b, double slope) {
  const double K0 = kAtRestK0;
  const double tb = w.tanBetaW, tbp = w.tanBetaWMinusPhi;
  const double sideFriction = x * K0 * w.tanPhi * w.sinBetaW / (tbp * w.cosAlpha);
  const double sideShear = x * K0 * tb * (w.tanPhi * w.sinBetaW - w.tanAlpha);
  if (slope > 0.0) {
    // A sloping excavation ground lowers the wedge in front of the wall.
    const double t = std::tan(slope);
    // g lies in (0, 1] and shrinks the wedge as the slope steepens. F3 is a cubic in ms = t*tb*g,
    // which lies in [0, 1); for example, ms = 0.5 gives F3 = 1 + (2 - 3) * 0.25 = 0.75.
    const double g = 1.0 / (1.0 + t * tb);
    const double ms = t * tb * g;
    const double F3 = 1.0 + (4.0 * ms - 3.0) * ms * ms;
    return gammaAvg * x * (tb / tbp * (x * w.tanAlpha * tb * g + b) * g - K * b + F3 * sideFriction + F3 * sideShear);
  }
  return gammaAvg * x * (sideFriction + tb / tbp * (b + x * tb * w.tanAlpha) + sideShear - K * b);
}

// The flow-around resistance is linear in x. The pile's ultimate resistance is typically the
// smaller of this and the wedge value.
double flowResistance(const WedgeAngles& w, double gammaAvg, double x, double b) {
  const double t4 = std::pow(w.tanBetaW, 4.0);
  const double t8 = t4 * t4;
  return (w.Ka * (t8 - 1.0) + kAtRestK0 * w.tanPhi * t4) * b * gammaAvg * x;
}

// cosDelta is supplied by the caller and must match delta. The square root is real only while
// sin(phi - thetaS) >= 0, that is, while thetaS <= phi.
double passiveCoefficient(double phi, double delta, double cosDelta, double thetaS) {
  const double c = std::cos(phi);
  const double root = std::sqrt(std::sin(phi + delta) * std::sin(phi - thetaS) / (cosDelta * std::cos(thetaS)));
  return c * c / (cosDelta * (1.0 - root) * (1.0 - root));
}

// For theta = 0 the general formula reduces to (1 - sin phi) / (1 + sin phi), which equals the
// Rankine tan² form returned here. The sloped branch needs theta <= phi for a real root.
double siltActiveCoefficient(double phi, double theta) {
  if (theta <= 1e-10) {
    const double t = std::tan(kSiltPi / 4.0 - phi / 2.0);
    return t * t;
  }
  const double ct = std::cos(theta), cp = std::cos(phi);
  const double root = std::sqrt(ct * ct - cp * cp);
  return (ct - root) * ct / (ct + root);
}

namespace {

// The depth ratios x/b at which the A and B columns are tabulated; the spacing widens beyond 3.
constexpr std::array<double, 10> kRatio{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
constexpr std::array<double, 10> kStaticA{2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.9, 0.88, 0.88};
constexpr std::array<double, 10> kStaticB{2.14, 1.83, 1.54, 1.27, 1.05, 0.86, 0.71, 0.53, 0.5, 0.5};
constexpr std::array<double, 10> kCyclicA{0.75, 0.93, 1.07, 1.11, 1.03, 0.98, 0.94, 0.9, 0.88, 0.88};
constexpr std::array<double, 10> kCyclicB{0.53, 0.72, 0.83, 0.86, 0.82, 0.77, 0.7, 0.55, 0.55, 0.55};

// Linear interpolation on the segment that holds r, with extrapolation below 0 and beyond 6 along
// the end segments. For example, r = 3.5 stops at i = 7, so static A = 1.06 + 0.5 * (0.9 - 1.06) =
// 0.98.
double tableValue(const std::array<double, 10>& column, double r) {
  size_t i = 1;  // segment i-1 .. i
  while (i < kRatio.size() - 1 && r > kRatio[i]) ++i;
  return column[i - 1] + (r - kRatio[i - 1]) * (column[i] - column[i - 1]) / (kRatio[i] - kRatio[i - 1]);
}

// Submerged / above-water defaults of sand in lb/in^3; SI values are these
// times 271.44714 (kN/m^3 per lb/in^3).
constexpr double kSiPerUs = 271.44714;

}  // namespace

SandCoefficients sandCoefficients(double xOverBw, bool cyclic) {
  return cyclic ? SandCoefficients{tableValue(kCyclicA, xOverBw), tableValue(kCyclicB, xOverBw)}
                : SandCoefficients{tableValue(kStaticA, xOverBw), tableValue(kStaticB, xOverBw)};
}

// Units code 1 gives lb/in³ and 2 gives kN/m³; any other code returns 0. A lighter average unit
// weight selects the submerged branch, and phi above 45 degrees is capped at fixed values.
double sandDefaultKpy(double phiDegrees, double gammaAvg, int unitsCode) {
  if (unitsCode != 1 && unitsCode != 2) return 0.0;
  const bool si = unitsCode == 2;
  const bool submerged = si ? gammaAvg <= 12.225 : gammaAvg <= 0.045;
  const double f = phiDegrees;
  if (f > 45.0) {
    if (si) return submerged ? 62097.758 : 107143.71;
    return submerged ? 228.76556 : 394.71298;
  }
  double k;
  // Below 27.6423 degrees the modulus rises linearly from zero; above it, each branch follows its
  // own polynomial in phi.
  if (f < 27.6423) {
    k = submerged ? 10.20672607 * f / 27.6423 : 10.206787 * f / 27.6423;
  } else if (submerged) {
    k = ((0.0166 * f - 1.55262) * f + 58.42955) * f - 769.1835;
  } else {
    k = (0.4168 * f - 8.1254) * f - 83.664;
  }
  return si ? k * kSiPerUs : k;
}

// The sum of a cohesion-banded part and a friction-banded part. An unknown units code gives 2000
// alone.
double siltDefaultKpy(double c, double phiDegrees, double gammaAvg, int unitsCode) {
  double clay;
  double friction = 0.0;
  if (unitsCode == 1) {
    clay = c < 6.944445 ? 250.0 : c < 13.88889 ? 500.0 : c < 27.77778 ? 1000.0 : 2000.0;
    const bool submerged = gammaAvg <= 0.045071121;
    if (phiDegrees <= 30.0)
      friction = submerged ? 20.0 : 25.0;
    else if (phiDegrees <= 36.0)
      friction = submerged ? 60.0 : 90.0;
    else
      friction = submerged ? 125.0 : 225.0;
  } else if (unitsCode == 2) {
    clay = c < 47.88026 ? 67861.78125 : c < 95.76052 ? 135723.5625 : c < 191.5210 ? 271447.125 : 542894.25;
    const bool submerged = gammaAvg <= 12.225;
    if (phiDegrees <= 30.0)
      friction = submerged ? 5428.9399 : 6786.1802;
    else if (phiDegrees <= 36.0)
      friction = submerged ? 16286.830 : 24430.240;
    else
      friction = submerged ? 33930.898 : 61075.602;
  } else {
    clay = 2000.0;
  }
  return clay + friction;
}

}  // namespace torvek
