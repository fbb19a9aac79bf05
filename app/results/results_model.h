#pragma once
// One structure for the results of a run, built once from the engine's files
// and shared by every output the front end writes (JSON, CSV, the HTML
// report). Values keep the precision of the file they come from; where the
// report and the plot-data file both carry a value, the plot-data file wins
// because it carries more digits.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvek_app {

// A value at a depth, with the station it was found at.
struct Extreme {
  bool present = false;
  double value = 0.0;  // signed value with the largest magnitude
  double depth = 0.0;  // report depth unit (ft or m)
  int station = 0;
};

struct StationResult {
  int station = 0;
  double depth = 0.0;  // report depth unit (ft or m)
  double deflection = 0.0, slope = 0.0, moment = 0.0, shear = 0.0, soilReaction = 0.0, netForce = 0.0, EI = 0.0;
  bool hasSlope = false;         // the slope is printed in the report only
  double appliedPressure = 0.0;  // earth-pressure load per unit depth at the station (force/length)
  double netPressure = 0.0;      // applied pressure plus soil reaction (force/length)
};

struct Wale {
  bool present = false;
  int walesSupport = 0;  // 1 simply supported, otherwise continuous
  double HR = 0.0, q = 0.0, maxMoment = 0.0;
};

struct AnchorResult {  // a tie-back or a strut/raker
  int number = 0, station = 0;
  double depth = 0.0, spacing = 0.0, area = 0.0, angle = 0.0;
  double HF = 0.0, FS = 0.0, FA = 0.0, prestress = 0.0;
  Wale wale;
};

struct RestraintResult {
  int station = 0;
  double depth = 0.0, force = 0.0, moment = 0.0;
};

struct NodeReaction {
  int number = 0, station = 0;
  double depth = 0.0, force = 0.0;
};

struct SoilLayerInfo {
  int number = 0;
  double top = 0.0, thickness = 0.0, cohesion = 0.0, phi = 0.0, unitWeight = 0.0;
  bool drained = false;
  std::string model;  // p-y model of the layer below the excavation, when known
};

struct PyLayerInfo {  // a layer below the excavation that generated p-y curves
  int number = 0;
  double top = 0.0, bottom = 0.0;  // report depth unit, from the top of the wall
  std::string model;
};

struct Surcharge {
  std::string kind;  // "point", "line", "strip"
  double load = 0.0, horizontalDistance = 0.0, verticalDistance = 0.0, stripWidth = 0.0, factor = 0.0;
};

struct CoefficientRow {
  int layer = 0;
  double Ka = 0.0, Kp = 0.0, Kopt = 0.0;
};

struct EarthResultant {
  int layer = 0;
  double PA1 = 0.0, Z1 = 0.0, PA2 = 0.0, Z2 = 0.0, PA3 = 0.0, Z3 = 0.0, PA4 = 0.0;
};

struct WaterResultant {
  int layer = 0;
  double PW1 = 0.0, Z1 = 0.0, PW2 = 0.0, Z2 = 0.0;
};

struct PressureRow {
  double depth = 0.0;  // report depth unit
  double load = 0.0;   // applied load intensity (pressure x width), force/length
  // Net active pressure and its parts, as the plot file carries them.
  double net = 0.0, soil = 0.0, surface = 0.0, apparent = 0.0, surcharge = 0.0, water = 0.0, cohesion = 0.0;
};

struct PyCurveResult {
  int index = 0;  // 1-based, in file order
  int station = 0;
  double depth = 0.0;  // report depth unit
  std::string source;  // "user" or "generated"
  std::string model;   // soil model of a generated curve
  int layer = 0;       // p-y layer of a generated curve (1-based), 0 for a user curve
  std::vector<double> y, p;
};

// A moment-curvature table the analysis read for a nonlinear cross section,
// from the report's echo: a user-defined EI set, or the table of a cross
// section (set 1, the one the analysis uses).
struct MomentCurvatureResult {
  std::string source;  // "user" or "section"
  int set = 0;         // the user set's number, or the cross section's
  double axialThrust = 0.0;
  std::vector<double> curvature, moment;
};

struct ProblemResults {
  int index = 0;
  std::string heading;  // as printed (title, or the "Stage No :" / "Long Term :" line)
  std::string title;
  std::string kind;  // "single", "stage", "longTerm"
  int stage = 0;     // stage number, 0 when not a stage
  int unitsCode = 0;
  std::string outcome;  // "completed", "deflectionExceeded", "notClosed", "stopped"
  std::vector<std::string> outcomeMessages;
  std::optional<int> iterations;
  int plotIndicator = 0;

  // Geometry and soil, from the report's echo.
  std::optional<double> wallHeight, incrementLength, excavationDepth, waterBackfill, waterExcavation, widthActive,
      widthResistance, uniformSurcharge, backfillSlope, excavationSlope;
  std::optional<int> numIncrements;
  bool generatesPyCurves = false, soilMovement = false;
  int numUserPyCurves = 0;
  std::vector<int> userCurveStations;  // from the report's echo of the user curves
  std::vector<SoilLayerInfo> soilLayers;
  std::vector<PyLayerInfo> pyLayers;
  std::vector<Surcharge> surcharges;
  std::vector<CoefficientRow> coefficients;
  std::vector<EarthResultant> earthResultants;
  std::vector<WaterResultant> waterResultants;
  std::vector<PressureRow> pressure;  // the plot file's earth-pressure block
  std::vector<PyCurveResult> pyCurves;
  std::vector<MomentCurvatureResult> momentCurvature;  // from the report's echo

  bool hasResults = false;
  std::vector<StationResult> stations;
  std::vector<RestraintResult> restraints;
  std::vector<AnchorResult> tieBacks, struts;
  std::vector<NodeReaction> nodeReactions;
  Extreme maxDeflection, maxMoment, maxShear, maxSoilReaction;
};

// The full 13-column pressure profile and the p-y curve file hold the last
// problem that wrote them; they are kept whole beside the problems.
struct ProfileFileRow {
  double depth = 0.0;
  std::vector<double> columns;  // columns 2 to 13
};

struct RunResults {
  std::string input, base;
  bool endedNormally = false;
  std::vector<std::string> stops;     // error and stop lines of the run
  std::vector<std::string> warnings;  // warnings in words
  std::vector<ProblemResults> problems;
  std::vector<ProfileFileRow> pressureProfileFile;
  int pyCurveFileCount = 0;             // curves announced by the p-y curve file
  std::vector<std::string> readErrors;  // what could not be read, in words
};

struct UnitNames {
  std::string depth, length, slope, moment, force, forcePerLength, EI, pressure, unitWeight, waleMoment, system;
  std::string curvature;
};
UnitNames unitNames(int unitsCode);

}  // namespace torvek_app
