// One pass of the iteration: rebuild, linearise, solve, monitor.
#include "solver/iteration_pass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "solver/beam_column.h"
#include "solver/flexural_rigidity.h"
#include "solver/linearisation.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

// Statistics of one solve over stations 0 .. N, taken while the back
// substitution overwrites each deflection.
class ChangeMonitor final : public DeflectionHandOver {
 public:
  ChangeMonitor(int N, double tolerance, double allowable) : N_(N), tol_(tolerance), allow_(allowable) {}
  void handOver(int s, double w0, double w) override {
    if (s < 0 || s > N_) return;
    if (!std::isfinite(w)) nonFinite = true;
    const double change = std::fabs(w - w0);
    if (change > maxChange) maxChange = change;
    if (std::fabs(w) > allow_) ++stationsOverAllowable;
    if (change > tol_) ++stationsOverTolerance;
  }
  double maxChange = 0.0;
  int stationsOverTolerance = 0;
  int stationsOverAllowable = 0;
  bool nonFinite = false;

 private:
  int N_;
  double tol_, allow_;
};

// Zero rigidity at the tie-backs and struts after the first of each kind.
void applyHinges(ProblemData& pd) {
  const int N = pd.geometry.numIncrements;
  const int nt = std::clamp<int>(pd.control.numTieBacks, 0, kMaxSupports);
  const int ns = std::clamp<int>(pd.control.numStruts, 0, kMaxSupports - nt);
  if (nt + ns < 1 || pd.control.hingeOption != 1) return;
  auto hinge = [&](int entry) {
    const int s = pd.loads.supports[entry].station;
    if (s >= 0 && s <= N) pd.EI[s] = 0.0;
  };
  for (int i = 1; i < nt; ++i) hinge(i);
  for (int i = 1; i < ns; ++i) hinge(nt + i);
}

// A deflection that is no number cannot be iterated on: say where, and end.
[[noreturn]] void nonFiniteDeflection(ProblemData& pd, int iteration) {
  const std::string text = "ERROR STOP -- A DEFLECTION IS NOT A FINITE NUMBER IN ITERATION " +
                           std::to_string(iteration) + " (CHECK EI, SPRINGS AND SUPPORTS)";
  pd.files.report.write("(//5X,A)", {text});
  pd.files.monitor.write("(//5X,A)", {text});
  pd.run.failureFlag = 1;
  endRun();
}

}  // namespace

void lineariseAtDeflections(ProblemData& pd) {
  const int N = pd.geometry.numIncrements;
  for (int s = -1; s <= N + 1; ++s) {
    pd.Q[s] = pd.solution.inputQ[s];
    pd.S[s] = pd.solution.inputS[s];
    pd.solution.soilReaction[s] = 0.0;
  }
  if (pd.pyCurves.count > 0) linearisePyCurves(pd);
}

PassStatistics solvePass(ProblemData& pd, int iteration) {
  const WallGeometry& g = pd.geometry;
  const int N = g.numIncrements;
  lineariseAtDeflections(pd);

  ChangeMonitor mon(N, g.closureTolerance, g.maxAllowableDeflection);
  solveWall(pd, &mon);
  if (mon.nonFinite) nonFiniteDeflection(pd, iteration);
  return {mon.maxChange, mon.stationsOverTolerance, mon.stationsOverAllowable};
}

void writeMonitorLine(ProblemData& pd, int iteration, const PassStatistics& stats) {
  const int N = pd.geometry.numIncrements;
  const StationArray<double>& w = pd.solution.deflection;
  // The columns are headed NODE 0 to NODE 3 but hold stations 1 to 4;
  // beyond the toe's imaginary station a short wall prints zero.
  auto monitored = [&](int s) { return s <= N + 1 ? w[s] : 0.0; };
  pd.files.monitor.write("(3X,I4,6X,I4,6X,1P,5E12.3)", {iteration, stats.stationsOverTolerance, stats.maxChange,
                                                        monitored(1), monitored(2), monitored(3), monitored(4)});
}

void prepareNextPass(ProblemData& pd) {
  evaluateFlexuralRigidity(pd, true);
  applyHinges(pd);
}

}  // namespace torvek
