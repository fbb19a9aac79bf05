#pragma once
// Wall sections, cross sections and the nonlinear flexural rigidity tables.
// (Filled by the wall-section reader; read by the stiffness build and the
// iteration.)
#include <array>
#include <cstdint>
#include <string>

namespace torvek {

inline constexpr int kMaxWallSections = 20;
inline constexpr int kMaxCrossSections = 20;

// A depth range of the wall that uses one cross section (depths in the
// report depth unit: feet in US customary units).
struct WallSection {
  double topDepth = 0.0;
  double bottomDepth = 0.0;
  int32_t crossSectionNumber = 0;
};

struct CrossSection {
  int32_t sectionType = 0;
  int32_t isNonlinear = 0;   // 0 = elastic
  int32_t isTapered = 0;     // elastic only
  std::string name, secondName;
  double inertiaTop = 0.0, modulusTop = 0.0;
  double inertiaBottom = 0.0, modulusBottom = 0.0;
  double referenceDiameter = 0.0;
  int32_t nonlinearEiIndex = 0;  // type 10: the user-defined EI set used
};

struct SectionData {
  std::array<WallSection, kMaxWallSections> wallSections{};
  std::array<CrossSection, kMaxCrossSections> crossSections{};
};

}  // namespace torvek
