#pragma once
// torvek/results.h -- the results of one run of the engine, problem by
// problem, as the front ends use them (JSON, CSV, the HTML report, the
// command's summary, the Python package).
//
// An analysis (torvek/analysis.h) fills this structure from memory at the
// engine's full precision; the readers of the engine's files fill the same
// structure from a run made elsewhere, at the precision of the files.
//
// Units. "Depth unit" is the report's depth unit: feet in US customary
// units (units code 1), metres in SI (code 2). "Length unit" is the
// increment-length unit: inches in US units, metres in SI. Forces are
// pounds or kilonewtons; moments lb-in or kN-m; EI lb-in^2 or kN-m^2;
// pressures psi or kPa; slopes radians. Each field below says which applies.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "torvek/checks.h"

namespace torvek::api {

// A value at a depth, with the station it was found at.
struct Extreme {
  bool present = false;
  double value = 0.0;  // the signed value of the largest magnitude
  double depth = 0.0;  // depth unit
  int station = 0;
};

// One station of the results table (stations 0 .. N).
struct StationResult {
  int station = 0;
  double depth = 0.0;            // depth unit: s * h
  double deflection = 0.0;       // length unit
  double slope = 0.0;            // radians
  double moment = 0.0;           // lb-in or kN-m
  double shear = 0.0;            // lb or kN
  double soilReaction = 0.0;     // per unit length of wall: lb/in or kN/m
  double netForce = 0.0;         // net force per station: lb or kN
  double EI = 0.0;               // lb-in^2 or kN-m^2
  bool hasSlope = false;         // false only where the source had no slope (a plot file read alone)
  double appliedPressure = 0.0;  // earth-pressure load per unit depth at the station (force/length)
  double netPressure = 0.0;      // applied pressure plus soil reaction (force/length)
};

// The wale that carries a tie-back or strut.
struct Wale {
  bool present = false;
  int walesSupport = 0;    // 1 simply supported, otherwise continuous
  double HR = 0.0;         // horizontal reaction on the wale (force)
  double q = 0.0;          // equivalent distributed load HR / spacing (force per input length)
  double maxMoment = 0.0;  // q spacing^2 / 8 or / 10 (force x input length)
};

// A tie-back or a strut/raker. Depth and spacing as in the input (feet in US
// units, metres in SI); angle in degrees; forces in lb or kN.
struct AnchorResult {
  int number = 0, station = 0;
  double depth = 0.0, spacing = 0.0, area = 0.0, angle = 0.0;
  double HF = 0.0;  // horizontal force per station
  double FS = 0.0;  // force per station along the anchor
  double FA = 0.0;  // force per anchor
  double prestress = 0.0;
  Wale wale;
  // Carried construction stages only: the deflection of its station when it
  // was installed (length unit) and the stage that installed it. Its force
  // is prestress load - k (w - installDeflection).
  std::optional<double> installDeflection;
  int installedInStage = 0;
};

// A lateral or rotational restraint: its force (lb or kN) and moment (lb-in
// or kN-m) at its station; depth in the depth unit.
struct RestraintResult {
  int station = 0;
  double depth = 0.0, force = 0.0, moment = 0.0;
};

// The reaction of a node support (force, lb or kN); depth in the depth unit.
struct NodeReaction {
  int number = 0, station = 0;
  double depth = 0.0, force = 0.0;
};

// A soil layer of the wall information, as the report echoes it: top and
// thickness in the depth unit, cohesion in psi or kPa, friction angle in
// degrees, unit weight in lb/in^3 or kN/m^3.
struct SoilLayerInfo {
  int number = 0;
  double top = 0.0, thickness = 0.0, cohesion = 0.0, phi = 0.0, unitWeight = 0.0;
  bool drained = false;
  std::string model;  // p-y model of the p-y layer sharing most depth with it, when there is one
};

// A layer below the excavation that generated p-y curves.
struct PyLayerInfo {
  int number = 0;
  double top = 0.0, bottom = 0.0;  // depth unit, from the top of the wall
  std::string model;               // the soil model as the report names it, ", cyclic" appended for the cyclic variant
};

// A surcharge of the wall information, as entered: a point load (lb or kN),
// a line load (per unit length) or a strip load (pressure); distances and
// strip width in the length unit.
struct Surcharge {
  std::string kind;  // "point", "line", "strip"
  double load = 0.0, horizontalDistance = 0.0, verticalDistance = 0.0, stripWidth = 0.0, factor = 0.0;
};

// Earth-pressure coefficients of a soil layer (pure numbers).
struct CoefficientRow {
  int layer = 0;
  double Ka = 0.0, Kp = 0.0, Kopt = 0.0;
};

// Active earth-pressure resultants of a layer (force per width, and their
// depths Z in the depth unit).
struct EarthResultant {
  int layer = 0;
  double PA1 = 0.0, Z1 = 0.0, PA2 = 0.0, Z2 = 0.0, PA3 = 0.0, Z3 = 0.0, PA4 = 0.0;
};

// Active water-pressure resultants of a layer.
struct WaterResultant {
  int layer = 0;
  double PW1 = 0.0, Z1 = 0.0, PW2 = 0.0, Z2 = 0.0;
};

// One row of the generated earth pressure on the wall.
struct PressureRow {
  double depth = 0.0;  // depth unit
  double load = 0.0;   // applied load intensity (pressure x width), force/length
  // Net active pressure and its parts (psi or kPa).
  double net = 0.0, soil = 0.0, surface = 0.0, apparent = 0.0, surcharge = 0.0, water = 0.0, cohesion = 0.0;
};

// A p-y curve the analysis used. y in the length unit, p per unit length of
// wall (lb/in or kN/m).
struct PyCurveResult {
  int index = 0;  // 1-based, in the order of the p-y curve file
  int station = 0;
  double depth = 0.0;  // depth unit
  std::string source;  // "user" or "generated"
  std::string model;   // soil model of a generated curve
  int layer = 0;       // p-y layer of a generated curve (1-based), 0 for a user curve
  std::vector<double> y, p;
};

// A moment-curvature table the analysis read for a nonlinear cross section:
// a user-defined EI set, or the table of a cross section. Curvature in rad/in
// or rad/m, moment in lb-in or kN-m, axial thrust in lb or kN.
struct MomentCurvatureResult {
  std::string source;  // "user" or "section"
  int set = 0;         // the user set's number, or the cross section's
  double axialThrust = 0.0;
  std::vector<double> curvature, moment;
};

// What the robust iteration did in a problem (docs/robust-iteration.md).
struct RobustIterationResult {
  int solves = 0;           // solves of the wall, as the monitor file counts them
  int shortenedSolves = 0;  // solves from a cycle's average or a shortened step
  int cyclesLeft = 0;       // cycles of the solved deflections left from their average
  int longestCycle = 0;     // the longest of those cycles, in passes (0 without one)
};

// One problem of the run (a single wall, a construction stage, or the
// long-term case).
struct ProblemResults {
  int index = 0;        // 1-based, in input order
  std::string heading;  // as the report prints it (title, or the "Stage No :" / "Long Term :" line)
  std::string title;
  std::string kind;   // "single", "stage", "longTerm"
  int stage = 0;      // stage number, 0 when not a stage
  int unitsCode = 0;  // 1 US customary, 2 SI
  // "completed", "deflectionExceeded", "notClosed", "stopped", or "echoOnly":
  // the deck asked the run to stop after its echo (a negative iteration limit
  // or count of specified points), no error and no analysis
  std::string outcome;
  std::vector<std::string> outcomeMessages;  // the outcome lines as the report prints them, without asterisks
  std::optional<int> iterations;
  // Present when the analysis used the robust iteration; absent for the
  // specified one.
  std::optional<RobustIterationResult> robustIteration;
  int plotIndicator = 0;

  // Geometry and soil as the report echoes them: wall height, excavation
  // depth (free height) and water tables in the depth unit; the increment
  // length and the widths WA and WP in the length unit; the uniform surcharge
  // in psi or kPa; slopes in degrees. Empty where the problem does not give
  // them.
  std::optional<double> wallHeight, incrementLength, excavationDepth, waterBackfill, waterExcavation, widthActive,
      widthResistance, uniformSurcharge, backfillSlope, excavationSlope;
  std::optional<int> numIncrements;
  bool generatesPyCurves = false, soilMovement = false;
  int numUserPyCurves = 0;
  std::vector<int> userCurveStations;  // stations of the user p-y curves, in input order
  std::vector<SoilLayerInfo> soilLayers;
  std::vector<PyLayerInfo> pyLayers;
  std::vector<Surcharge> surcharges;
  std::vector<CoefficientRow> coefficients;
  std::vector<EarthResultant> earthResultants;
  std::vector<WaterResultant> waterResultants;
  std::vector<PressureRow> pressure;  // the generated earth pressure
  std::vector<PyCurveResult> pyCurves;
  std::vector<MomentCurvatureResult> momentCurvature;

  bool hasResults = false;  // the problem completed and has a results table
  std::vector<StationResult> stations;
  std::vector<RestraintResult> restraints;
  std::vector<AnchorResult> tieBacks, struts;
  std::vector<NodeReaction> nodeReactions;
  Extreme maxDeflection, maxMoment, maxShear, maxSoilReaction;
};

// A row of the full pressure profile (13 columns). Depth in the depth unit.
struct ProfileFileRow {
  double depth = 0.0;
  std::vector<double> columns;  // columns 2 to 13
};

// The envelope of one quantity at one station over the stages: its largest
// and smallest value, each with the stage (the problem's index) that gives it.
struct EnvelopeValue {
  double max = 0.0, min = 0.0;
  int maxStage = 0, minStage = 0;
  // The stage of the value of larger magnitude (the max's on a tie).
  int governingStage() const { return std::fabs(min) > std::fabs(max) ? minStage : maxStage; }
};

// One station of the envelope over the stages (units as in StationResult).
struct EnvelopeStation {
  int station = 0;
  double depth = 0.0;
  EnvelopeValue deflection, moment, shear, soilReaction;
};

// The largest force of one tie-back or strut over the stages in which it is
// present (the same kind at the same station): the values of the stage of
// the largest horizontal force per station |HF|.
struct EnvelopeSupport {
  std::string kind;  // "tieBack" or "strut"
  int station = 0;
  double depth = 0.0;  // as in AnchorResult
  double HF = 0.0, FS = 0.0, FA = 0.0;
  int stage = 0;                   // the problem's index that gives them
  std::vector<int> stagesPresent;  // problem indices, in order
};

// The envelope of a run of construction stages over its stages with results.
struct Envelope {
  bool present = false;
  std::vector<int> stages;  // the problem indices that enter it
  std::vector<EnvelopeStation> stations;
  std::vector<EnvelopeSupport> supports;
};

// The results of one run.
struct RunResults {
  std::string input, base;
  bool endedNormally = false;         // the run reached its END OF ANALYSIS
  std::vector<std::string> stops;     // error and stop lines of the run
  std::vector<std::string> warnings;  // warnings in words
  std::vector<ProblemResults> problems;
  // Construction stages carried from one to the next (a negative stage
  // option), and the envelope over the stages of a run of construction
  // stages (deriveEnvelope).
  bool stagesCarried = false;
  Envelope envelope;
  // The pressure profile and the p-y curve count of the last problem that
  // generated them (what the intermediate files hold after the run).
  std::vector<ProfileFileRow> pressureProfileFile;
  int pyCurveFileCount = 0;
  std::vector<std::string> readErrors;  // what could not be read, in words (file readers only)
  // The design checks, when the front end was given strength data
  // (torvek/checks.h); the engine leaves this empty.
  std::optional<DesignChecks> checks;
};

// What the p-y block of the plot data tells of a problem's curve number
// `index` (1-based) of `count`, whose header holds `position`: the user
// curves come first (none when the soil movement replaces them), then the
// generated ones, five to a p-y layer. `h` is the increment length, `div`
// turns the header's length unit into the depth unit. Whoever fills a
// ProblemResults (the engine, or a reader of a run's files) names its curves
// with this.
inline void identifyPyCurve(const ProblemResults& p, int index, int count, double position, double h, double div,
                            PyCurveResult& r) {
  const bool generated = p.generatesPyCurves;
  const int users = generated ? (p.soilMovement ? 0 : p.numUserPyCurves) : count;
  r.index = index;
  if (index <= users) {
    r.source = "user";
    // Alone, a user curve's header holds its station; beside generated
    // curves it holds the station's depth, and the curve's own station
    // stands in the input.
    const bool echoed = static_cast<int>(p.userCurveStations.size()) >= index;
    r.station = generated && echoed ? p.userCurveStations[index - 1] : static_cast<int>(std::lround(position));
    r.depth = r.station * h / div;
  } else {
    r.source = "generated";
    r.layer = (index - users - 1) / 5 + 1;
    if (r.layer <= static_cast<int>(p.pyLayers.size())) r.model = p.pyLayers[r.layer - 1].model;
    r.depth = position / div;
    r.station = h > 0 ? static_cast<int>(std::lround(position / h)) : 0;
  }
}

// The values of a problem that follow from its stations and its earth-pressure
// rows: each station's applied and net pressure (the load intensity linear
// between the rows, zero outside them) and the four extremes (the signed value
// of largest magnitude, the first station where it stands). Whoever fills a
// ProblemResults (the engine, or a reader of a run's files) calls this once
// its stations and pressure rows are in.
inline void deriveFromStations(ProblemResults& p) {
  const std::vector<PressureRow>& rows = p.pressure;
  auto appliedAt = [&rows](double depth) {
    if (rows.empty() || depth < rows.front().depth || depth > rows.back().depth) return 0.0;
    for (size_t k = 1; k < rows.size(); ++k) {
      if (depth <= rows[k].depth) {
        const double d0 = rows[k - 1].depth, d1 = rows[k].depth;
        if (d1 <= d0) return rows[k].load;
        const double f = (depth - d0) / (d1 - d0);
        return rows[k - 1].load + f * (rows[k].load - rows[k - 1].load);
      }
    }
    return rows.back().load;
  };
  for (StationResult& s : p.stations) {
    s.appliedPressure = appliedAt(s.depth);
    s.netPressure = s.appliedPressure + s.soilReaction;
  }
  auto largest = [&p](double StationResult::*field) {
    Extreme e;
    for (const StationResult& s : p.stations) {
      if (!e.present || std::fabs(s.*field) > std::fabs(e.value)) {
        e.present = true;
        e.value = s.*field;
        e.depth = s.depth;
        e.station = s.station;
      }
    }
    return e;
  };
  p.maxDeflection = largest(&StationResult::deflection);
  p.maxMoment = largest(&StationResult::moment);
  p.maxShear = largest(&StationResult::shear);
  p.maxSoilReaction = largest(&StationResult::soilReaction);
}

// The envelope over the construction stages of a run: every stage with
// results enters it when they all share the stations of the first (the same
// count and stations); otherwise, or without a stage with results, there is none.
// Whoever fills a RunResults calls this once its problems are in.
inline void deriveEnvelope(RunResults& run) {
  Envelope env;
  const ProblemResults* first = nullptr;
  for (const ProblemResults& p : run.problems) {
    if (p.kind != "stage" || !p.hasResults || p.stations.empty()) continue;
    if (first == nullptr) {
      first = &p;
    } else {
      if (p.stations.size() != first->stations.size()) return;
      for (size_t s = 0; s < p.stations.size(); ++s)
        if (p.stations[s].station != first->stations[s].station) return;
    }
    env.stages.push_back(p.index);
  }
  if (first == nullptr) return;
  env.present = true;
  env.stations.resize(first->stations.size());
  auto take = [](EnvelopeValue& e, double v, int stage, bool firstStage) {
    if (firstStage || v > e.max) e.max = v, e.maxStage = stage;
    if (firstStage || v < e.min) e.min = v, e.minStage = stage;
  };
  for (const ProblemResults& p : run.problems) {
    if (std::find(env.stages.begin(), env.stages.end(), p.index) == env.stages.end()) continue;
    const bool firstStage = &p == first;
    for (size_t s = 0; s < p.stations.size(); ++s) {
      const StationResult& r = p.stations[s];
      EnvelopeStation& e = env.stations[s];
      e.station = r.station;
      e.depth = first->stations[s].depth;
      take(e.deflection, r.deflection, p.index, firstStage);
      take(e.moment, r.moment, p.index, firstStage);
      take(e.shear, r.shear, p.index, firstStage);
      take(e.soilReaction, r.soilReaction, p.index, firstStage);
    }
    auto supports = [&](const std::vector<AnchorResult>& list, const char* kind) {
      std::vector<bool> used(env.supports.size(), false);
      for (const AnchorResult& a : list) {
        // The same support: the same kind at the same station, in list order.
        EnvelopeSupport* match = nullptr;
        for (size_t k = 0; k < env.supports.size() && match == nullptr; ++k) {
          EnvelopeSupport& c = env.supports[k];
          if (used[k] || c.kind != kind || c.station != a.station) continue;
          used[k] = true;
          match = &c;
        }
        if (match == nullptr) {
          env.supports.push_back({kind, a.station, a.depth, a.HF, a.FS, a.FA, p.index, {}});
          used.push_back(true);
          match = &env.supports.back();
        } else if (std::fabs(a.HF) > std::fabs(match->HF)) {
          match->HF = a.HF, match->FS = a.FS, match->FA = a.FA, match->stage = p.index;
        }
        match->stagesPresent.push_back(p.index);
      }
    };
    supports(p.tieBacks, "tieBack");
    supports(p.struts, "strut");
  }
  run.envelope = std::move(env);
}

}  // namespace torvek::api
