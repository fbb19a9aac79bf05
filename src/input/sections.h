#pragma once
// Wall sections, cross sections and the nonlinear flexural rigidity tables.
// (Filled by the wall-section reader; read by the stiffness build and the
// iteration.)
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "torvek/section_records.h"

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
  int32_t line = 0;  // input line of the record, for the checks made after the reading
};

struct CrossSection {
  int32_t sectionType = 0;  // elastic 0..6; nonlinear 1..10 (the type of record N2)
  int32_t isNonlinear = 0;  // 0 = elastic
  int32_t isTapered = 0;    // elastic only
  // Input lines of record A and (nonlinear sections) record N9, for the
  // checks made after the reading.
  int32_t line = 0, n9Line = 0;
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
