// Iteration of the wall on its p-y springs and nonlinear rigidity.
#include "solver/iteration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "solver/flexural_rigidity.h"
#include "solver/iteration_pass.h"
#include "solver/robust_iteration.h"
#include "solver/supports.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

// Staged runs print the stage number with the first title; otherwise the first problem prints its
// own title, and later ones print it as long term with the first title.
void writeTitleLine(ProblemData& pd) {
  const RunState& run = pd.run;
  OutputChannel& rep = pd.files.report;
  if (pd.control.constructionStages()) {
    rep.write("(/6X,'Stage No :',I2,2X,A70)", {run.problemCounter, run.firstTitle});
  } else if (run.problemCounter <= 1) {
    rep.write("(/6X,A70)", {run.title});
  } else {
    rep.write("(/6X,'Long Term :',2X,A70)", {run.firstTitle});
  }
}

}  // namespace

double relaxationFactor(int32_t m, int32_t& n) {
  if (m == 0) return 0.5;
  if (m < 3) {
    n = 2;
  } else if (m < 7) {
    n = 4;
  } else if (m < 15) {
    n = 8;
  } else if (m < 31) {
    n = 16;
  } else if (m < 63) {
    n = 32;
  } else if (m < 127) {
    n = 64;
  }  // from 127 on the power of the previous relaxation stays
  return (m - n + 1.5) / n;
}

IterationResult runIterations(ProblemData& pd) {
  const WallGeometry& g = pd.geometry;
  const int N = g.numIncrements;
  const int maxIterations = g.maxIterations;
  StationArray<double>& w = pd.solution.deflection;
  StationArray<double> prev1, prev2, prev3;  // deflections 1, 2 and 3 iterations back
  IterationResult result;
  int32_t relaxN = 2;

  for (int iteration = 1;; ++iteration) {
    const PassStatistics mon = solvePass(pd, iteration);
    result.stationsOverAllowable = mon.stationsOverAllowable;

    // With zero allowed iterations, one pass is solved and reported as 0 iterations, with no
    // monitor line.
    if (maxIterations == 0) {
      result.outcome = IterationOutcome::Completed;
      result.iterations = 0;
      return result;
    }

    writeMonitorLine(pd, iteration, mon);

    // Exceeding the allowable deflection is tested before closure, so it wins even if the pass
    // also closed.
    if (mon.stationsOverAllowable > 0) {
      result.outcome = IterationOutcome::AllowableExceeded;
      result.iterations = iteration;
      return result;
    }
    // Closure is accepted only from the third pass on.
    if (iteration >= 3 && mon.stationsOverTolerance == 0) {
      result.outcome = IterationOutcome::Closed;
      result.iterations = iteration;
      return result;
    }

    // A two-cycle oscillation: the deflections repeat every second iteration.
    if (iteration > 40) {
      // The test holds only if every station matches within tolerance. Then w is blended with the
      // pass before: with lambda 0.25, w becomes a quarter of the new value plus three quarters of
      // the old.
      bool oscillating = true;
      for (int s = 0; s <= N && oscillating; ++s) {
        oscillating =
            std::fabs(w[s] - prev2[s]) <= g.closureTolerance && std::fabs(prev1[s] - prev3[s]) <= g.closureTolerance;
      }
      if (oscillating) {
        const double lambda = relaxationFactor(result.relaxations, relaxN);
        for (int s = 0; s <= N; ++s) w[s] = lambda * w[s] + (1.0 - lambda) * prev1[s];
        result.relaxations += 1;
        result.relaxationFactors.push_back(lambda);
      }
    }

    // History shifts oldest first; prev3 and prev2 start taking values only once the array behind
    // them has one.
    for (int s = 0; s <= N; ++s) {
      if (iteration >= 4) prev3[s] = prev2[s];
      if (iteration >= 3) prev2[s] = prev1[s];
      prev1[s] = w[s];
    }
    prepareNextPass(pd);

    // At the limit, iterations is reported as maxIterations, and the outcome is NotClosed only if
    // stations still exceed the tolerance.
    if (iteration + 1 > maxIterations) {
      result.outcome = mon.stationsOverTolerance > 0 ? IterationOutcome::NotClosed : IterationOutcome::Completed;
      result.iterations = maxIterations;
      return result;
    }
  }
}

void solveProblem(ProblemData& pd) {
  const int N = pd.geometry.numIncrements;
  OutputChannel& rep = pd.files.report;
  OutputChannel& mon = pd.files.monitor;

  checkSectionsForAnalysis(pd);
  // The loads and springs of the input (stiffness and load data, supports,
  // earth pressure): every pass starts again from them.
  pd.solution.inputQ = pd.Q;
  pd.solution.inputS = pd.S;
  // The rigidity of nonlinear sections starts from the deflections left by
  // the problem before (all zero in the first problem).
  evaluateFlexuralRigidity(pd, false);
  // Zeroed only after the rigidity is evaluated, so nonlinear sections see the previous problem's
  // deflections; the extra stations -3 and N+3 are cleared too.
  for (int s = -3; s <= N + 3; ++s) pd.solution.deflection[s] = 0.0;

  writeTitleLine(pd);
  mon.write(
      "(//'     ITERATION MONITORING'/'     --------------------'//'    ITER     NODES      MAX. CHANGE     "
      "DEF.  ','      DEF.        DEF.        DEF. '/'            EXC. TOL.    DEFLECTION    NODE 0 ','     "
      "NODE 1      NODE 2      NODE 3'/'    ----    ---------   -----------    ------ ','     ------      "
      "------      ------')");
  if (pd.geometry.maxIterations == 0) mon.write("(/'                    ')");

  // Cleared before either iteration runs, so the robust line is written only when this problem
  // used it.
  pd.solution.robust = RobustIterationSteps{};
  const IterationResult r = pd.run.robustIteration ? runRobustIterations(pd) : runIterations(pd);
  pd.solution.iterationsUsed = r.iterations;

  rep.write("(//'     RESULTS'/'     -------'/'     NUMBER OF ITERATIONS : ',I3)", {r.iterations});
  if (pd.solution.robust.used) writeRobustIterationLine(pd);
  switch (r.outcome) {
    case IterationOutcome::Completed:
    case IterationOutcome::Closed:
      // keepCarriedStage reads a failureFlag of 0 as a closed stage.
      pd.run.failureFlag = 0;
      rep.write("(/'     ***** ANALYSIS COMPLETED *****')");
      mon.write("(/'     ***** ANALYSIS COMPLETED *****')");
      break;
    case IterationOutcome::AllowableExceeded: {
      constexpr const char* kExceeded =
          "(/'     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***',I4,'  *** STATIONS *****')";
      pd.run.failureFlag = 1;
      rep.write(kExceeded, {r.stationsOverAllowable});
      mon.write(kExceeded, {r.stationsOverAllowable});
      break;
    }
    case IterationOutcome::NotClosed: {
      constexpr const char* kNotClosed =
          "(/'     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****'/'     ***** SOLUTION NOT CLOSED WITHIN "
          "SPECIFIED',' TOLERANCE *****')";
      pd.run.failureFlag = 1;
      rep.write(kNotClosed);
      mon.write(kNotClosed);
      break;
    }
  }
}

}  // namespace torvek
