#pragma once
// The strength data of a wall and its supports, and the limits the checks
// hold them to, in the units of the results: US customary lb, in, psi, lb-in
// (depths and support lengths in ft); SI kN, m, kPa, kN-m. The wall model
// fills it (app/model/model_design); the checks read it (design_checks.h).
#include <optional>
#include <string>
#include <vector>

namespace torvek_design {

// The strength of the cross section of one wall section (a depth range).
// Moments and shear are of the wall width one analysis represents.
struct SectionStrength {
  double top = 0.0, bottom = 0.0;  // depth unit
  std::string name;
  std::optional<double> yieldMoment;    // first yield: fy S, or the moment-curvature generator's first yield
  std::optional<double> plasticMoment;  // fy Z, or the generator's nominal moment
  std::optional<double> shearCapacity;  // 0.6 fy Av, or as given
  std::string source;                   // how the values were found, in words
};

struct TieBackStrength {
  bool given = false;
  std::optional<double> tendonCapacity;  // force per anchor: factor x fpu x area, or the allowable load
  std::string tendonSource;
  std::optional<double> bondLength;    // depth unit (ft or m)
  std::optional<double> bondCapacity;  // bond stress x perimeter: force per unit bond length (lb/ft or kN/m)
  std::optional<double> freeLength;    // depth unit; the unbonded length when not given
};

struct StrutStrength {
  bool given = false;
  std::optional<double> fy;      // psi or kPa
  double E = 0.0;                // psi or kPa (the support's modulus)
  double area = 0.0;             // in^2 or m^2 (the support's area)
  std::optional<double> radius;  // radius of gyration: in or m
  double length = 0.0;           // in or m: between the strut's supports
  double K = 1.0;                // effective length factor of its end conditions
};

// One problem (or construction stage) of the model.
struct ProblemStrength {
  std::vector<SectionStrength> sections;
  std::vector<TieBackStrength> tieBacks;  // in the order of the deck's tie-backs
  std::vector<StrutStrength> struts;      // in the order of the deck's struts
};

struct DesignInput {
  int unitsCode = 0;
  std::vector<ProblemStrength> problems;
  // Deflection limits: absolute (length unit) or as a fraction of the
  // retained height (the excavation depth).
  std::optional<double> maxDeflection, topDeflection;
  std::optional<double> maxDeflectionRatio, topDeflectionRatio;
};

}  // namespace torvek_design
