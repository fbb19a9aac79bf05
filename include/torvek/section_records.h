#pragma once
// The records of a nonlinear cross section (N1 to N10, with its bars and
// strands) as the engine reads them from the input data file. Public, since
// the front ends that compute a section's moment-curvature table from them
// (`torvek sections`) read them too.
#include <array>
#include <cstdint>
#include <vector>

namespace torvek {

// One reinforcing bar or prestressing strand of a manual or generated layout.
struct BarRecord {
  double carried = 0.0;
  double diameter = 0.0;
  double area = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The geometry and material records of a nonlinear cross section, kept for
// the echo (the analysis uses only the moment-curvature table).
struct NonlinearSectionRecords {
  // N1: equivalent diameter, seven carried values, equivalent modulus.
  std::array<double, 9> n1{};
  // N2: external width, external depth, external (concrete) diameter, void
  // diameter, corner chamfer, web thickness, flange thickness, casing
  // diameter, casing thickness, steel diameter.
  double externalWidth = 0.0, externalDepth = 0.0, externalDiameter = 0.0;
  double voidDiameter = 0.0, cornerChamfer = 0.0, webThickness = 0.0;
  double flangeThickness = 0.0, casingDiameter = 0.0, casingThickness = 0.0;
  double steelDiameter = 0.0;
  // N3: steel pipe wall thickness, concrete strength, casing modulus, casing
  // yield strength, steel modulus, steel yield strength; embedded steel
  // section type, I/H selector, AISC subtype, one carried integer.
  double steelThickness = 0.0, concreteStrength = 0.0, casingModulus = 0.0;
  double casingYield = 0.0, steelModulus = 0.0, steelYield = 0.0;
  int32_t embeddedSteelType = 0, ihSelector = 0, aiscSubtype = 0, n3Carried = 0;
  // N5: five integers (second: layout, fifth: number of bars), bar area,
  // bar diameter, cover, bar modulus, bar yield strength, confinement marker.
  std::array<int32_t, 5> n5Ints{};
  double barArea = 0.0, barDiameter = 0.0, barCover = 0.0, barModulus = 0.0, barYield = 0.0;
  int32_t confinementMarker = 0;
  // N6: transverse type, two carried, number of transverse bars, legs in y,
  // legs in z; transverse bar area, diameter, spacing, yield strength.
  std::array<int32_t, 6> n6Ints{};
  double transverseArea = 0.0, transverseDiameter = 0.0, transverseSpacing = 0.0;
  double transverseYield = 0.0;
  std::vector<BarRecord> bars;
  // N7: five integers (third: strand layout, fifth: number of strands),
  // strand diameter, area, cover, ultimate strength, initial prestressing
  // force, two further values.
  std::array<int32_t, 5> n7Ints{};
  double strandDiameter = 0.0, strandArea = 0.0, strandCover = 0.0;
  double strandUltimate = 0.0, strandInitialForce = 0.0;
  std::array<double, 2> n7Further{};
  std::vector<BarRecord> strands;
  // N8: three integers (first: count of the one-value records that follow),
  // two values; all carried.
  std::array<int32_t, 3> n8Ints{};
  std::array<double, 2> n8Values{};
  // N9: seven integers (fourth: nonlinear EI index, fifth: AISC diameter
  // marker), four values (second to fourth: ESH, ESU, FU/FY).
  std::array<int32_t, 7> n9Ints{};
  std::array<double, 4> n9Values{};
  // N10: four integers (first: strain-hardening marker; third and fourth:
  // count and presence of the one-value records that follow), two values.
  std::array<int32_t, 4> n10Ints{};
  std::array<double, 2> n10Values{};

  int32_t reinforcementLayout() const { return n5Ints[1]; }
  int32_t numBars() const { return n5Ints[4]; }
  int32_t strandLayout() const { return n7Ints[2]; }
  int32_t numStrands() const { return n7Ints[4]; }
  int32_t transverseType() const { return n6Ints[0]; }
  int32_t numTransverseBars() const { return n6Ints[3]; }
  int32_t legsY() const { return n6Ints[4]; }
  int32_t legsZ() const { return n6Ints[5]; }
  int32_t aiscDiameterMarker() const { return n9Ints[4]; }
  int32_t strainHardeningMarker() const { return n10Ints[0]; }
};

}  // namespace torvek
