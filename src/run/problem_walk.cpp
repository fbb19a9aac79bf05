/*
 * Holds the problem-walk steps shared by the run and the deck listing: the control fields that
 * shape later record groups, the title read and counted, and the pressure table read into working
 * storage. The acquiredThisProblem flag ties that storage to its release in endProblemStorage.
 */
#include "run/problem_walk.h"

#include "input/control_records.h"
#include "pressure/pressure_table.h"
#include "text/free_format.h"
#include "text/run_stop.h"

namespace torvek {

ProblemShape problemShape(const ProblemControl& control) {
  ProblemShape s;
  s.numPyModFactors = control.numPyModFactors;
  s.earthPressureOption = control.earthPressureOption;
  s.pyCurveOption = control.pyCurveOption;
  s.numUserPyCurves = control.numUserPyCurves;
  s.stageOption = control.stageOption;
  return s;
}

void readProblemTitle(ProblemData& pd) {
  RunState& run = pd.run;
  readTitle(pd);
  run.problemCounter += 1;
  // The first problem's title is kept for later headings.
  if (run.problemCounter == 1) run.firstTitle = run.title;
}

void readPressureTableGroup(ProblemData& pd) {
  // A nonzero result ends the run at once, so the flag is set only after a successful acquire.
  if (acquireWorkingStorage(pd, 2000) != 0) returnAtOnce();
  pd.work.acquiredThisProblem = true;
  readSpecifiedPressureTable(pd);
}

int32_t readContinuationCode(ProblemData& pd) {
  readFree(pd.files.input, "CONTINUATION CODE", {&pd.run.continuationCode});
  return pd.run.continuationCode;
}

void endProblemStorage(ProblemData& pd) {
  // A problem that read no pressure table holds no storage to release.
  if (!pd.work.acquiredThisProblem) return;
  if (releaseWorkingStorage(pd) != 0) returnAtOnce();
  pd.work.acquiredThisProblem = false;
}

}  // namespace torvek
