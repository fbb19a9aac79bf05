#pragma once
// Results kept for the plot-data file: per-station results of the latest
// results pass and the support results. Both keep their values from one
// problem to the next and change only when a problem closes (a failed problem
// has no results pass).
#include <array>
#include <cstdint>

#include "input/loads.h"
#include "input/station_array.h"

namespace torvek {

// One station of the results table (stations 0 .. N+1; N+1 is kept but not printed).
struct StationResult {
  double depth = 0.0;  // s * h in the unit of the increment length (inches in US units, not feet)
  double deflection = 0.0;
  double slope = 0.0;  // radians
  double moment = 0.0;
  double shear = 0.0;
  double netForce = 0.0;  // net force per station
  double EI = 0.0;
  double soilReaction = 0.0;  // per unit length of wall
};

// One tie-back or strut (entries in the order of the support list: tie-backs
// first, then struts) with the wale that carries it.
struct SupportResult {
  double HF = 0.0;           // horizontal force per station: F0 - k w(station)
  double FS = 0.0;           // force per station along the anchor: HF / cos(angle)
  double FA = 0.0;           // force per anchor (per tie-back or strut)
  int32_t walesSupport = 0;  // 1 = wale simply supported, otherwise continuous
  double HR = 0.0;           // horizontal reaction on the wale
  double q = 0.0;            // equivalent distributed load on the wale: HR / spacing
  double maxMoment = 0.0;    // q spacing^2 / 8 (simply supported) or / 10 (continuous)
};

struct ResultsData {
  // Number of the last station stored (N+1 after a results pass; 0 before the first).
  int32_t resultStationCount = 0;
  // Problem number (within the run) of the latest results pass, and of the
  // latest results block written to the plot file: the plot file writes a
  // problem's station rows only when they are that problem's own.
  int32_t resultsProblem = 0;
  int32_t plottedProblem = 0;
  std::array<StationResult, kStationSlots> stations{};  // index s = station s (0 .. N+1)
  std::array<SupportResult, kMaxSupports> supports{};
};

}  // namespace torvek
