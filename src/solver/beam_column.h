#pragma once
// The linear beam-column solver: five-term difference equations on the
// station grid, solved by a forward recursion and a back substitution.
#include "input/problem_data.h"

namespace torvek {

// Receives, for every station N down to 0 in the order the back substitution
// writes them, the deflection before this solve and the new one. The
// imaginary stations N+1 and -1 are solved too but not handed over.
class DeflectionHandOver {
 public:
  virtual void handOver(int station, double oldDeflection, double newDeflection) = 0;

 protected:
  ~DeflectionHandOver() = default;
};

// Solves the wall with the current EI, Q, S, T, R, P (pd.EI ... pd.P are the
// working copies), pd.condition and pd.specifiedPoints; overwrites
// pd.solution.deflection for stations -1 .. N+1, handing each (old, new) pair
// to `handOver` when it is not null.
void solveWall(ProblemData& pd, DeflectionHandOver* handOver);

// How far the deflections in the array are from satisfying the difference
// equations with the current EI, Q, S, T, R, P: the sum of the squared
// residuals of the ordinary equations of stations -1 .. N+1, leaving out the
// rows a specified point replaces and their neighbours (where a held slope
// adds its couple). The robust iteration's measure of progress.
double sumOfSquaredResiduals(const ProblemData& pd);

// After the final iteration: w(-2) = 2 w(-1) - w(0), w(N+2) = 2 w(N+1) - w(N).
void extrapolateEnds(ProblemData& pd);

}  // namespace torvek
