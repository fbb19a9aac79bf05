#pragma once
// torvek/checks.h -- the design checks of a run: the wall's and its
// supports' utilisations, worked out by the front ends from the results of
// the analysis and the strength data the wall model gives. The engine never
// fills this part; it stands beside the results (RunResults::checks) so that
// every output (JSON, HTML, the command's summary, Python) takes it from one
// place.
//
// Units are those of the results (torvek/results.h): depths in the depth
// unit, deflections in the length unit, forces lb or kN, moments lb-in or
// kN-m. Each check names the unit of its demand and capacity.
#include <string>
#include <vector>

namespace torvek::api {

// One check: the governing value over every problem (stage) checked.
struct CheckResult {
  std::string id;       // "bending_yield", "bending_plastic", "shear", "tendon", "bond_length", "free_length",
                        // "strut_buckling", "deflection_top", "deflection_max", "passive_station", "passive_total"
  std::string title;    // what is checked, in words
  std::string item;     // "wall", "tie-back 1", "strut 2"
  int problem = 0;      // the problem (1-based) where it governs
  double demand = 0.0;  // in `unit`
  double capacity = 0.0;
  double utilisation = 0.0;  // demand / capacity
  std::string unit;          // of demand and capacity ("" for a ratio)
  bool hasLocation = false;  // a station of the wall governs
  double depth = 0.0;        // depth unit
  int station = 0;
  bool pass = true;  // utilisation <= 1
  std::string formula;
};

// A station's utilisations in bending, for the diagram against depth.
struct StationUtilisation {
  int problem = 0;
  int station = 0;
  double depth = 0.0;
  double bendingYield = 0.0;    // |M| / My (0 where the section has no first-yield moment)
  double bendingPlastic = 0.0;  // |M| / Mp or Mn
};

struct DesignChecks {
  int unitsCode = 0;
  std::vector<CheckResult> checks;          // in the order made; failures are those with pass == false
  std::vector<StationUtilisation> bending;  // every station of every problem with results and a strength
  std::vector<std::string> missing;         // checks not made, with the data they lack, in words
  std::vector<std::string> notes;           // how the checks were made where a choice was taken
};

}  // namespace torvek::api
