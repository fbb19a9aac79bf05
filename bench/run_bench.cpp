// One whole run through the entry point: a 400-increment sheet-pile wall with
// one tie-back on 100 user p-y curves, from ITORVEK to the closed files
// (input read and echoed, iterations to closure, results and plot data).
#include <benchmark/benchmark.h>

#include <string>

#include "run_folder.h"
#include "torvek/analysis.h"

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

// The same wall through the analysis API without files: nothing formatted
// but the few message lines, the results gathered in memory. Measured beside
// the run above, whose time it is set against (the target is a tenth).
void analysisWithoutFiles(benchmark::State& state, const std::string& input) {
  const torvek::api::AnalysisOptions options{torvek::api::RunFiles::None, {}, "wall", "bench"};
  const torvek::api::Analysis first = torvek::api::analyseText(input, options);
  if (first.results.problems.empty() || first.results.problems.front().outcome != "completed") {
    state.SkipWithError("the benchmark wall did not close");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(torvek::api::analyseText(input, options));
}

void BM_AnalysisWithoutFilesOfAWallOnUserCurves(benchmark::State& state) {
  analysisWithoutFiles(state, wallInput());
}
BENCHMARK(BM_AnalysisWithoutFilesOfAWallOnUserCurves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_AnalysisWithoutFilesOfASandWallOnGeneratedCurves(benchmark::State& state) {
  analysisWithoutFiles(state, torvek::bench::exampleText("sheet_pile_sand_static"));
}
BENCHMARK(BM_AnalysisWithoutFilesOfASandWallOnGeneratedCurves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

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
