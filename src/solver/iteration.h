#pragma once
#include <vector>

#include "input/problem_data.h"

namespace torvek {

// How the iterations of a problem ended.
enum class IterationOutcome {
  Completed,          // single solve (maximum 0), or the maximum reached with every change within the tolerance
  Closed,             // from the third iteration on, no deflection changed by more than the tolerance
  AllowableExceeded,  // some deflection beyond the maximum allowable deflection
  NotClosed,          // the maximum number of iterations reached without closure
};

struct IterationResult {
  IterationOutcome outcome = IterationOutcome::Completed;
  int32_t iterations = 0;                 // as printed: NUMBER OF ITERATIONS
  int32_t stationsOverAllowable = 0;      // of the last solve
  int32_t relaxations = 0;                // relaxations of a two-cycle oscillation made
  std::vector<double> relaxationFactors;  // the factor of each relaxation, in order
};

// The relaxation factor of relaxation number m + 1 (m relaxations made
// before); `n` carries the power of two of the previous relaxation.
double relaxationFactor(int32_t m, int32_t& n);

// The iteration loop: rebuilds the working Q, S and soil reaction, solves,
// writes one monitoring line per pass, and stops on closure, the allowable
// deflection or the iteration limit. Expects the input copies of Q and S
// taken, EI evaluated and the deflections cleared.
IterationResult runIterations(ProblemData& pd);

// Solves the wall: iterates to closure, the allowable deflection or the
// iteration limit, writes the monitoring and the outcome. Sets
// pd.run.failureFlag (0 when the problem closed; the run driver then has the
// results and support tables written).
void solveProblem(ProblemData& pd);

}  // namespace torvek
