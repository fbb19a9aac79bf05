#pragma once
// Wall sections, cross sections and the nonlinear flexural rigidity tables.
// (Filled by the wall-section reader; read by the stiffness build and the
// iteration.)
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvek {

inline constexpr int kMaxWallSections = 20;
inline constexpr int kMaxCrossSections = 20;

// Moment-curvature tables: sets per cross section and points per set, and
// the user-defined sets that type-10 sections name.
inline constexpr int kMaxEiSets = 100;
inline constexpr int kMaxEiPoints = 200;
inline constexpr int kMaxUserEiSets = 20;
inline constexpr int kMaxUserEiPoints = 100;

// A depth range of the wall that uses one cross section (depths in the
// report depth unit: feet in US customary units).
struct WallSection {
  double topDepth = 0.0;
  double bottomDepth = 0.0;
  int32_t crossSectionNumber = 0;
};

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

struct CrossSection {
  int32_t sectionType = 0;  // elastic 0..6; nonlinear 1..10 (the type of record N2)
  int32_t isNonlinear = 0;  // 0 = elastic
  int32_t isTapered = 0;    // elastic only
  std::string name, secondName;
  double inertiaTop = 0.0, modulusTop = 0.0;
  double inertiaBottom = 0.0, modulusBottom = 0.0;
  double referenceDiameter = 0.0;
  int32_t nonlinearEiIndex = 0;  // type 10: the user-defined EI set used

  // Record A as read: the kept (second) number and the type code.
  int32_t recordNumber = 0;
  int32_t recordTypeCode = 0;

  // Elastic records C to G. Dimensions d0..d7: equivalent (or external)
  // diameter, internal diameter, external width, external depth, internal
  // width, internal depth, flange thickness, web thickness. Properties
  // p0..p9: p3 the moment of inertia (as read), p8 the modulus.
  std::array<double, 8> dimTop{}, dimBottom{};
  std::array<double, 10> propTop{}, propBottom{};
  double furtherTop = 0.0, furtherBottom = 0.0;
  // Record G (see its reader for the order of its fields).
  int32_t aiscSubtype = 0;
  int32_t gCarried2 = 0;
  double pipeThickness = 0.0;
  int32_t aiscDiameterMarker = 0;
  int32_t gCarried4 = 0, gCarried5 = 0;
  int32_t sheetPileSource = 0;
  int32_t sheetPileType = 0;
  int32_t gCarried8 = 0;

  NonlinearSectionRecords nl;  // nonlinear records N1..N10
};

// One moment-curvature set: points in increasing curvature.
struct MomentCurvatureSet {
  double axialThrust = 0.0;
  double secondValue = 0.0;    // carried
  std::vector<double> M, phi;  // moment, curvature of each point
  int32_t pointCount() const { return static_cast<int32_t>(M.size()); }
};

// The moment-curvature sets of one cross section; the analysis uses set 1.
struct NonlinearEiTable {
  std::vector<MomentCurvatureSet> sets;
  int32_t setCount() const { return static_cast<int32_t>(sets.size()); }
};

struct SectionData {
  std::array<WallSection, kMaxWallSections> wallSections{};
  std::array<CrossSection, kMaxCrossSections> crossSections{};
  // One table per cross section (elastic ones normally hold no set).
  std::array<NonlinearEiTable, kMaxCrossSections> eiTables{};
  // User-defined EI sets 1..20 (second value unused). A set keeps what an
  // earlier problem stored until a later problem reads it again.
  std::array<MomentCurvatureSet, kMaxUserEiSets> userEiSets{};
};

}  // namespace torvek
