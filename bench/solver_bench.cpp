// One linear solve of the beam-column equations on the largest wall the
// station arrays hold (408 increments), with springs, axial load, a couple and
// a fixed toe, as the iteration makes it on every pass.
#include <benchmark/benchmark.h>

#include <memory>

#include "input/problem_data.h"
#include "solver/beam_column.h"

namespace {

using namespace torvek;

std::unique_ptr<ProblemData> largestWall() {
  auto pd = std::make_unique<ProblemData>();
  const int n = kMaxIncrements;
  pd->geometry.numIncrements = n;
  pd->geometry.incrementLength = 6.0;
  clearStationArrays(*pd);
  pd->condition.fill(-3, n + 3, 1);
  for (int s = 0; s <= n; ++s) {
    pd->EI[s] = 3.0e10;
    pd->S[s] = s > n / 4 ? 500.0 : 0.0;
    pd->Q[s] = s < n / 4 ? 50.0 : 0.0;
    pd->P[s] = -1000.0;
  }
  pd->T[0] = 1.0e4;
  pd->control.numSpecifiedPoints = 1;
  pd->specifiedPoints[0] = {n, 0.0, 0.0};
  pd->condition[n - 1] = 3;
  pd->condition[n] = 4;
  pd->condition[n + 1] = 5;
  return pd;
}

struct CountChanges final : DeflectionHandOver {
  double maxChange = 0.0;
  void handOver(int, double oldDeflection, double newDeflection) override {
    double d = newDeflection - oldDeflection;
    if (d < 0) d = -d;
    if (d > maxChange) maxChange = d;
  }
};

void BM_SolveWall408(benchmark::State& state) {
  auto pd = largestWall();
  CountChanges changes;
  for (auto _ : state) {
    solveWall(*pd, &changes);
    benchmark::DoNotOptimize(pd->solution.deflection[0]);
  }
  benchmark::DoNotOptimize(changes.maxChange);
}
BENCHMARK(BM_SolveWall408);

// The same solve without the hand-over of old and new deflections.
void BM_SolveWall408NoHandOver(benchmark::State& state) {
  auto pd = largestWall();
  for (auto _ : state) {
    solveWall(*pd, nullptr);
    benchmark::DoNotOptimize(pd->solution.deflection[0]);
  }
}
BENCHMARK(BM_SolveWall408NoHandOver);

}  // namespace
