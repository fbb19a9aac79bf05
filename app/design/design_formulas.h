#pragma once
// The formulas of the design checks, each on its own so that a test can hold
// it against a hand calculation. Any consistent units.
#include <algorithm>
#include <cmath>

namespace torvek_design {

inline constexpr double kPi = 3.14159265358979323846;

// Elastic and plastic section moduli and shear area of steel shapes about
// the axis that bends when the wall deflects (the strong axis of W and H
// shapes: the flanges parallel to the wall face).
struct SteelModuli {
  double S = 0.0, Z = 0.0, shearArea = 0.0;
};

// A circular tube of outside diameter D and inside diameter d. Shear area
// half the gross area: the web-like half of the tube carries the shear.
inline SteelModuli pipeModuli(double D, double d) {
  SteelModuli m;
  if (D <= 0.0) return m;
  m.S = kPi * (std::pow(D, 4) - std::pow(d, 4)) / (32.0 * D);
  m.Z = (std::pow(D, 3) - std::pow(d, 3)) / 6.0;
  m.shearArea = kPi * (D * D - d * d) / 8.0;
  return m;
}

// A rectangular tube of outside width b and depth h (h in the direction of
// bending), inside bi and hi. The two webs carry the shear.
inline SteelModuli boxModuli(double b, double h, double bi, double hi) {
  SteelModuli m;
  if (h <= 0.0) return m;
  m.S = (b * h * h * h - bi * hi * hi * hi) / (6.0 * h);
  m.Z = (b * h * h - bi * hi * hi) / 4.0;
  m.shearArea = h * (b - bi);
  return m;
}

// An I or H shape of flange width bf, depth d, flange thickness tf and web
// thickness tw. The web carries the shear (d tw).
inline SteelModuli iShapeModuli(double bf, double d, double tf, double tw) {
  SteelModuli m;
  if (d <= 0.0) return m;
  const double hw = d - 2.0 * tf;
  const double I = (bf * d * d * d - (bf - tw) * hw * hw * hw) / 12.0;
  m.S = 2.0 * I / d;
  m.Z = bf * tf * (d - tf) + tw * hw * hw / 4.0;
  m.shearArea = d * tw;
  return m;
}

// The shear capacity of a steel section: its shear yield 0.6 fy over the
// shear area.
inline double steelShearCapacity(double fy, double shearArea) { return 0.6 * fy * shearArea; }

// The critical stress of a column (the standard column curve): inelastic
// buckling 0.658^(Fy/Fe) Fy while Fe >= 0.44 Fy, elastic 0.877 Fe below,
// with Fe = pi^2 E / (K L / r)^2.
inline double eulerStress(double E, double K, double L, double r) {
  const double slenderness = K * L / r;
  return kPi * kPi * E / (slenderness * slenderness);
}
inline double columnStress(double Fy, double Fe) {
  if (Fe >= 0.44 * Fy) return std::pow(0.658, Fy / Fe) * Fy;
  return 0.877 * Fe;
}

// The bond length an anchor needs: its force over the load the bond takes
// per unit length (bond stress x perimeter of the grout body).
inline double requiredBondLength(double force, double bondPerLength) { return force / bondPerLength; }

// The free length an anchor needs to reach past the active wedge. The wedge
// rises from the excavation base at the wall, at 45 + phi/2 degrees to the
// horizontal; an anchor at depth z (below the top of the wall), inclined at
// `angle` degrees below the horizontal, crosses the wedge's face after the
// length s along it; it must then run on at least max(minimum, H/5), where
// H is the excavation depth and `minimum` 1.5 m in the units used.
struct WedgeReach {
  double toWedge = 0.0;   // s: along the anchor to the wedge's face
  double margin = 0.0;    // max(minimum, H/5)
  double required = 0.0;  // s + margin
};
inline WedgeReach wedgeReach(double H, double z, double angleDegrees, double phiDegrees, double minimum) {
  WedgeReach w;
  const double t = std::tan((45.0 - phiDegrees / 2.0) * kPi / 180.0);
  const double a = angleDegrees * kPi / 180.0;
  const double height = std::max(0.0, H - z);
  w.toWedge = height * t / (std::cos(a) + std::sin(a) * t);
  w.margin = std::max(minimum, H / 5.0);
  w.required = w.toWedge + w.margin;
  return w;
}

}  // namespace torvek_design
