#pragma once
// What a run with carried construction stages keeps from one stage to the
// next: where the wall stood at the end of the stage before, and where each
// tie-back and strut was installed. Nothing here is used by the stages of
// the system, which solve every stage from zero.
#include <array>
#include <cstdint>

#include "input/loads.h"
#include "input/station_array.h"

namespace torvek {

// A tie-back or strut of a carried stage: where it stands, the deflection
// of its station when it was installed and the stage that installed it.
struct CarriedSupport {
  bool strut = false;
  int32_t station = 0;
  double installDeflection = 0.0;  // in the unit of the increment length
  int32_t installedInStage = 0;
};

struct CarriedStages {
  // The stage before this one: whether there is one, its number, whether it
  // closed, its stations and its final deflections.
  bool hasPrevious = false;
  int32_t previousStage = 0;
  bool previousClosed = true;
  int32_t previousIncrements = 0;
  double previousIncrementLength = 0.0;
  StationArray<double> previousDeflection;
  int32_t previousCount = 0;
  std::array<CarriedSupport, kMaxSupports> previous{};
  // The supports of the stage in progress, in the order of the support list.
  int32_t count = 0;
  std::array<CarriedSupport, kMaxSupports> current{};
};

}  // namespace torvek
