#pragma once
// Stiffness and load ranges, restraints, tie-backs and struts, wales.
// (Filled by the stiffness-and-load reader; read by the iteration, the
// supports and the plot file.)
#include <array>
#include <cstdint>
#include <vector>

namespace torvek {

inline constexpr int kMaxRestraints = 20;
inline constexpr int kMaxSupports = 20;  // tie-backs and struts together
inline constexpr int kMaxWales = 20;

struct Restraint {
  int32_t fromStation = 0, toStation = 0;
  double S = 0.0, R = 0.0;
};

// A tie-back or strut (tie-backs first in the list, then struts).
struct Support {
  double depth = 0.0;
  int32_t station = 0;
  double angle = 0.0;
  double spacing = 0.0;
  double area = 0.0;
  double modulus = 0.0;
  double unbondedLength = 0.0;
  double prestressForce = 0.0;
  double horizontalPrestressLoad = 0.0;
  double springStiffness = 0.0;
};

struct WalesRecord {
  int32_t code = 0;
  double a = 0.0, b = 0.0, c = 0.0;
};

// A couple of the stiffness and load data as the force pair F = T / (2h).
struct CoupleEntry {
  int32_t station = 0;
  double force = 0.0;
};

struct LoadData {
  int32_t numLoadRecords = 0;
  int32_t numRestraints = 0;
  std::array<Restraint, kMaxRestraints> restraints{};
  int32_t numSupports = 0;  // tie-backs + struts
  std::array<Support, kMaxSupports> supports{};
  int32_t numWales = 0;
  std::array<WalesRecord, kMaxWales> wales{};
  std::vector<CoupleEntry> couples;  // one entry per load record, in record order
  // Depths (station x h) of the first and the last single-station record of
  // the load and restraint groups; the pressure diagrams hang from them.
  double firstSupportDepth = 0.0;
  double lastSupportDepth = 0.0;
  // Load records + restraint records + tie-backs + struts of the problem.
  int32_t numStiffnessRecords = 0;
};

}  // namespace torvek
