#pragma once
// The record order of one problem of the input data file, in one place: the
// run reads a deck by this walk, and so do the front ends that read a deck
// without analysing it (`torvek check`, `torvek sections`, the model
// converter). Each of them says in its hooks what it does at each record
// group and between the reads; the walk says which group comes next and
// whether it is in the deck at all.
//
// A problem is, in this order:
//   title record
//   program control record
//   wall geometry record            (a negative iteration limit ends the run)
//   specified deflections and slopes (a negative count ends the run)
//   wall sections, cross sections and their moment-curvature tables
//   stiffness and loads (loads, restraints, tie-backs, struts, wales)
//   p-y reduction factors           when numPyModFactors > 0
//   specified pressure table        when earthPressureOption == 1
//   wall information and soil       when earthPressureOption >= 2 or pyCurveOption == 2
//   user p-y curves                 when userPyCurvesAppear
//   continuation code               (equal to the stage option, or 0: the run ends)
//
// The walk is a template instantiated in each user's own code: the hooks'
// failures (the engine's run stops, a front end's own errors) travel in the
// user's own way and never through a library boundary.
#include <cstdint>

namespace torvek {

// The values of the program control record that decide which record groups
// follow it.
struct ProblemShape {
  int32_t numPyModFactors = 0;
  int32_t earthPressureOption = 0;
  int32_t pyCurveOption = 0;  // 2: generated from the soil data
  int32_t numUserPyCurves = 0;
  int32_t stageOption = 0;
};

inline bool reductionFactorsAppear(const ProblemShape& s) { return s.numPyModFactors > 0; }
inline bool pressureTableAppears(const ProblemShape& s) { return s.earthPressureOption == 1; }
inline bool wallInformationAppears(const ProblemShape& s) { return s.earthPressureOption >= 2 || s.pyCurveOption == 2; }
// The user curves stand in the deck with a p-y option of 0 to 2; when the
// generator meets the soil-movement option (earth-pressure option 4) the
// run hands it its own springs instead, and the deck holds none.
inline bool userPyCurvesAppear(const ProblemShape& s) {
  if (s.numUserPyCurves <= 0 || s.pyCurveOption > 2) return false;
  return !(s.pyCurveOption == 2 && s.earthPressureOption == 4);
}
// A continuation code equal to the stage option, or 0, ends the run after
// this problem; any other starts the next problem.
inline bool continuationEndsRun(const ProblemShape& s, int32_t continuationCode) {
  return continuationCode == s.stageOption || continuationCode == 0;
}

// What a walk's user does at each step. Derive from it and hide the steps
// you need; the rest do nothing. Every group's hook reads that group.
struct ProblemWalkHooks {
  void startProblem() {}
  void title() {}
  // Reads the program control record and returns what decides the groups.
  ProblemShape controlRecord() { return {}; }
  // Returns false when the run ends after the geometry record: the deck's
  // request for an echo only, which is no error.
  bool geometry(const ProblemShape&) { return true; }
  // Returns false when the run ends after the specified points (likewise).
  bool specifiedPoints(const ProblemShape&) { return true; }
  void wallSections(const ProblemShape&) {}
  void stiffnessAndLoads(const ProblemShape&) {}
  void reductionFactors(const ProblemShape&) {}
  void pressureTable(const ProblemShape&) {}
  void wallInformation(const ProblemShape&) {}
  // After the soil data and before the user p-y curves: the run's earth
  // pressure.
  void earthPressure(const ProblemShape&) {}
  void userPyCurves(const ProblemShape&) {}
  // After the user p-y curves and before the continuation code: the run's
  // p-y curves, solution and results.
  void solution(const ProblemShape&) {}
  // Reads the continuation code and returns it.
  int32_t continuationCode(const ProblemShape&) { return 0; }
  // The problem is over; `last` when its continuation code ends the run.
  void endProblem(const ProblemShape&, bool /*last*/) {}
};

// Walks one problem. Returns true when its continuation code asks for the
// next problem; false when the run ends with it.
template <class Hooks>
bool walkProblem(Hooks& hooks) {
  hooks.startProblem();
  hooks.title();
  const ProblemShape shape = hooks.controlRecord();
  if (!hooks.geometry(shape)) return false;
  if (!hooks.specifiedPoints(shape)) return false;
  hooks.wallSections(shape);
  hooks.stiffnessAndLoads(shape);
  if (reductionFactorsAppear(shape)) hooks.reductionFactors(shape);
  if (pressureTableAppears(shape)) hooks.pressureTable(shape);
  if (wallInformationAppears(shape)) hooks.wallInformation(shape);
  hooks.earthPressure(shape);
  if (userPyCurvesAppear(shape)) hooks.userPyCurves(shape);
  hooks.solution(shape);
  const bool last = continuationEndsRun(shape, hooks.continuationCode(shape));
  hooks.endProblem(shape, last);
  return !last;
}

// Walks the problems of a deck, problem after problem, until a continuation
// code or a hook ends the run.
template <class Hooks>
void walkProblems(Hooks& hooks) {
  while (walkProblem(hooks)) {}
}

}  // namespace torvek
