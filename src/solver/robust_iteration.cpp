// The robust iteration (docs/robust-iteration.md).
//
// Each pass linearises the p-y curves and the nonlinear sections at a trial
// deflection x and solves the wall, giving y. Every p-y curve is a chain of
// straight segments and each pass takes the segment x falls in, so the
// specified iteration (x <- y) is Newton's method on a piecewise straight
// system. Near an equilibrium with stations close to a break of their
// curves its passes can jump between a few sets of segments for ever, or
// overshoot into a cycle that grows back after every relaxation. The robust
// iteration makes the specified passes while they make progress. When the
// solved deflections repeat with some period, or the largest change has not
// fallen for kStallPasses passes, it leaves the cycle from its centre (the
// average of its solutions) and from then on takes each Newton step y - x
// only as far as it lowers the residual of the difference equations (a line
// search: whole step, half, quarter, ...). Closure is tested as specified,
// and only on a pass that starts from the solved deflections of the pass
// before: two solved deflections in a row, every station within the
// tolerance. A solved deflection beyond the allowable one ends the analysis.
#include "solver/robust_iteration.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "solver/beam_column.h"
#include "solver/iteration_pass.h"

namespace torvek {

namespace {

// Direct passes without a new smallest change after which the robust
// iteration stops trusting them.
constexpr int kStallPasses = 10;
// The shortest step of the line search, and the share of the step's
// length by which the residual must at least fall (the Armijo condition).
constexpr double kShortestStep = 1.0 / 256.0;
constexpr double kSufficientDecrease = 1.0e-4;

using Deflections = std::vector<double>;  // stations 0 .. N

// The smallest period p (2 .. kLongestCycle) with which the latest solved
// deflections repeat: the last one within the tolerance of the one p passes
// before it at every station 0 .. N (entries 1 .. N+1; entries 0 and N+2
// are the imaginary stations). 0 when there is none.
int cyclePeriod(const std::deque<Deflections>& solved, double tolerance) {
  if (solved.empty()) return 0;
  const Deflections& last = solved.back();
  const int available = static_cast<int>(solved.size()) - 1;
  for (int p = 2; p <= std::min(kLongestCycle, available); ++p) {
    const Deflections& earlier = solved[solved.size() - 1 - static_cast<size_t>(p)];
    bool same = true;
    for (size_t s = 1; s + 1 < last.size() && same; ++s) same = std::fabs(last[s] - earlier[s]) <= tolerance;
    if (same) return p;
  }
  return 0;
}

}  // namespace

IterationResult runRobustIterations(ProblemData& pd) {
  const WallGeometry& g = pd.geometry;
  const int N = g.numIncrements;
  const int maxIterations = g.maxIterations;
  const double tolerance = g.closureTolerance;
  StationArray<double>& w = pd.solution.deflection;
  RobustIterationSteps& steps = pd.solution.robust;
  steps = RobustIterationSteps{};
  steps.used = true;
  // A single solve has nothing to iterate: it is the specified one.
  if (maxIterations <= 0) {
    steps.solves = 1;
    return runIterations(pd);
  }

  IterationResult result;
  // The trial and solved deflections of a pass, stations -1 .. N+1 (the
  // imaginary stations carry the end conditions into the residual).
  const size_t count = static_cast<size_t>(N + 3);
  Deflections trial(count), solved(count);
  auto at = [](int s) { return static_cast<size_t>(s + 1); };
  // Solved deflections of the direct chord passes, oldest first.
  std::deque<Deflections> history;
  bool direct = true;      // this pass linearises at the deflections the pass before solved
  bool searching = false;  // the direct passes have cycled or stalled: line searches from now on
  double smallestChange = std::numeric_limits<double>::infinity();
  int passesSinceSmallest = 0;

  for (int iteration = 1;; ++iteration) {
    for (int s = -1; s <= N + 1; ++s) trial[at(s)] = w[s];
    const PassStatistics mon = solvePass(pd, iteration);
    result.stationsOverAllowable = mon.stationsOverAllowable;
    steps.solves += 1;
    if (!direct) steps.shortenedSolves += 1;
    writeMonitorLine(pd, iteration, mon);

    if (mon.stationsOverAllowable > 0) {
      result.outcome = IterationOutcome::AllowableExceeded;
      result.iterations = iteration;
      return result;
    }
    if (iteration >= 3 && direct && mon.stationsOverTolerance == 0) {
      result.outcome = IterationOutcome::Closed;
      result.iterations = iteration;
      return result;
    }
    for (int s = -1; s <= N + 1; ++s) solved[at(s)] = w[s];

    // The deflections of the next pass; w holds the solved ones.
    bool nextDirect = true;
    if (!searching) {
      history.push_back(solved);
      if (history.size() > kLongestCycle + 1) history.pop_front();
      if (mon.maxChange < smallestChange) {
        smallestChange = mon.maxChange;
        passesSinceSmallest = 0;
      } else {
        passesSinceSmallest += 1;
      }
      const int period = cyclePeriod(history, tolerance);
      if (period > 0) {
        // Leave the cycle from its centre: the average of its solutions.
        for (int s = -1; s <= N + 1; ++s) {
          double sum = 0.0;
          for (size_t k = history.size() - static_cast<size_t>(period); k < history.size(); ++k)
            sum += history[k][at(s)];
          w[s] = sum / period;
        }
        steps.cyclesFound += 1;
        steps.longestPeriod = std::max(steps.longestPeriod, period);
        nextDirect = false;
      }
      if (period > 0 || passesSinceSmallest >= kStallPasses) {
        searching = true;
        history.clear();
      }
    } else if (mon.stationsOverTolerance > 0) {
      // The pass from the trial x solved y: y - x is the step of a Newton
      // iteration on the piecewise straight p-y curves. Take the longest of
      // the steps 1, 1/2, 1/4 ... along it that lowers the residual of the
      // difference equations, each linearised at its own deflections.
      for (int s = -1; s <= N + 1; ++s) w[s] = trial[at(s)];
      const double before = std::sqrt(sumOfSquaredResiduals(pd));
      double step = 1.0;
      for (;;) {
        for (int s = -1; s <= N + 1; ++s) w[s] = trial[at(s)] + step * (solved[at(s)] - trial[at(s)]);
        if (step <= kShortestStep) break;
        prepareNextPass(pd);
        lineariseAtDeflections(pd);
        if (std::sqrt(sumOfSquaredResiduals(pd)) <= (1.0 - kSufficientDecrease * step) * before) break;
        step *= 0.5;
      }
      nextDirect = step == 1.0;
    }
    direct = nextDirect;

    prepareNextPass(pd);
    if (iteration + 1 > maxIterations) {
      result.outcome = mon.stationsOverTolerance > 0 ? IterationOutcome::NotClosed : IterationOutcome::Completed;
      result.iterations = maxIterations;
      return result;
    }
  }
}

void writeRobustIterationLine(ProblemData& pd) {
  const RobustIterationSteps& r = pd.solution.robust;
  constexpr const char* kRobustLine =
      "(/'     ROBUST ITERATION : ',I4,' SOLVES,',I4,' FROM SHORTENED STEPS,',I3,' CYCLES LEFT (LONGEST',I3,')')";
  pd.files.report.write(kRobustLine, {r.solves, r.shortenedSolves, r.cyclesFound, r.longestPeriod});
  pd.files.monitor.write(kRobustLine, {r.solves, r.shortenedSolves, r.cyclesFound, r.longestPeriod});
}

}  // namespace torvek
