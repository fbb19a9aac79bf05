#pragma once
// The p-y curves that the iteration linearises: user curves from the input
// file and curves generated from soil data, read back from the p-y curve file.
#include <array>
#include <cstdint>

namespace torvek {

inline constexpr int kMaxPyCurves = 200;
inline constexpr int kMaxPyPoints = 34;
// The count the input tests against ("TOO MUCH DATA FOR AVAILABLE STORAGE"
// above it); the store itself holds kMaxPyCurves.
inline constexpr int kPyCurveCountLimit = 400;

struct PyCurve {
  int32_t pointCount = 0;
  int32_t continued = 0;    // 0 = acts at its own station only
  int32_t fromStation = 0;  // the iteration may overwrite it while walking ranges
  int32_t toStation = 0;
  // Points in order of increasing y; p is force per station (resistance per
  // unit length times h).
  std::array<double, kMaxPyPoints> y{};
  std::array<double, kMaxPyPoints> p{};
  // Input line of the user curve's record, for the messages of the range
  // walk; 0 for the curves the run makes itself (generated, soil movement).
  int32_t line = 0;
};

struct PyCurveStore {
  int32_t count = 0;
  // Soil-movement springs of earth-pressure option 4 occupy the first
  // soilMovementCount curves (stations 1 .. count above the excavation); the
  // curves of the input or the generator follow them. 0 for other options.
  int32_t soilMovementCount = 0;
  std::array<PyCurve, kMaxPyCurves> curves{};
};

}  // namespace torvek
