#pragma once
// Moment-curvature relation of a fibre section under a constant axial thrust.
//
// Plane sections stay plane: the strain at y is eps0 + phi y (compression
// positive). At every curvature the strain eps0 on the reference axis is
// found from axial equilibrium, N(eps0) = thrust, by a bracket that is
// widened from the previous step's eps0 until the force changes sign and
// then closed by regula falsi (Illinois), which keeps the root bracketed and
// so cannot diverge. The curvature grows geometrically from a small value in
// the uncracked range; the key points (decompression, cracking, first yield,
// nominal, ultimate) are found between two steps by halving the curvature
// interval until the condition that defines them is met to machine
// precision, and join the curve as points of their own.
#include <string>
#include <vector>

#include "section.h"

namespace torvek_sections {

struct CurvePoint {
  double phi = 0.0;
  double M = 0.0;
  double eps0 = 0.0;
};

struct KeyPoint {
  bool found = false;
  double phi = 0.0;
  double M = 0.0;
  std::string what;  // what defined it ("tension steel yields", ...)
};

struct MomentCurvature {
  double thrust = 0.0;
  bool solved = false;  // false: the section cannot carry the thrust
  std::string note;     // why the curve ends where it ends
  // (0, 0) first, increasing curvature, ends at ultimate; the moment does
  // not fall before the peak (see heldPoints).
  std::vector<CurvePoint> points;
  KeyPoint decompression;  // tension face back to zero strain (a section compressed at zero curvature)
  KeyPoint cracking;       // extreme tension concrete reaches its rupture strength
  KeyPoint firstYield;     // first steel yield, or concrete at the strain of its peak stress
  KeyPoint nominal;        // extreme concrete at its crushing strain (steel sections: the ultimate)
  KeyPoint ultimate;       // the end of the curve
  double peakMoment = 0.0;
  // The moment that keeps the section straight under the thrust when it is
  // not symmetric about its reference axis (y = 0); every moment above is
  // counted from it.
  double straighteningMoment = 0.0;
  // Points after cracking whose moment was raised to the highest one before
  // them (the section holds that moment while its curvature runs on to the
  // cracked branch).
  int heldPoints = 0;
};

struct AnalysisOptions {
  int maxPoints = 200;      // points of one table, (0, 0) included
  double growth = 1.08;     // ratio of one curvature step to the one before
  double firstStep = 0.05;  // first curvature as a fraction of the elastic reference curvature
  double dropRatio = 0.8;   // the curve ends when the moment falls below this share of its peak
  // Strain limit of structural steel that has no rupture strain of its own.
  double steelStrainLimit = 0.05;
};

// Axial force and moment (about y = 0) of the strain state (eps0, phi).
void resultants(const Section& s, double eps0, double phi, double& N, double& M);

// Equilibrium strain on the reference axis at curvature phi; false when no
// strain between -1 and 1 balances the thrust.
bool solveAxis(const Section& s, double phi, double thrust, double guess, double& eps0);

MomentCurvature momentCurvature(const Section& s, double thrust, const AnalysisOptions& options = {});

}  // namespace torvek_sections
