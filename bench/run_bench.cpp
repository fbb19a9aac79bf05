// One whole run through the entry point: a 400-increment sheet-pile wall with
// one tie-back on 100 user p-y curves, from ITORVEK to the closed files
// (input read and echoed, iterations to closure, results and plot data).
#include <benchmark/benchmark.h>

#include <string>

#include "run_folder.h"

namespace {

using torvek::bench::wallInput;

void wholeRun(benchmark::State& state, const std::string& tag, const std::string& input) {
  torvek::bench::RunFolder folder(tag, input);
  folder.run();
  if (folder.file("out").find("ANALYSIS COMPLETED") == std::string::npos) {
    state.SkipWithError("the benchmark wall did not close");
    return;
  }
  for (auto _ : state) folder.run();
}

void BM_WholeRunOfAWallOnUserCurves(benchmark::State& state) { wholeRun(state, "wall", wallInput()); }
BENCHMARK(BM_WholeRunOfAWallOnUserCurves)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The cantilevered sheet-pile wall in sand of the examples: earth pressure
// and p-y curves generated, the pressure-profile and p-y curve files written
// and read back.
void BM_WholeRunOfASandWallOnGeneratedCurves(benchmark::State& state) {
  wholeRun(state, "sand", torvek::bench::exampleText("sheet_pile_sand_static"));
}
BENCHMARK(BM_WholeRunOfASandWallOnGeneratedCurves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
