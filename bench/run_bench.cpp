// One whole run through the entry point: a 400-increment sheet-pile wall with
// one tie-back on 100 user p-y curves, from ITORVEK to the closed files
// (input read and echoed, iterations to closure, results and plot data).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "run_folder.h"
#include "torvek/analysis.h"

namespace {

// 400 increments of 1.5 in (a 50 ft wall), excavation at 20 ft (station 160),
// active pressure growing to the excavation and constant below it, a
// tie-back at 5 ft, and 100 user curves from the excavation to below the toe.
std::string wallInput() {
  std::ostringstream in;
  in << "BENCHMARK WALL, 400 INCREMENTS, 100 USER P-Y CURVES, ONE TIE-BACK\n"
     << "1 0 1 1 0 0 0 100 0 0 1 0 1 1 0\n"
     << "400 1.5 12.0 0.0001 240.0 12.0 600.0 100 0 0 0\n"
     << "0 50 1\n"
     << "1 1 6 0\n'PZ22 SHEET PILE, 1 FT OF WALL'\n22 0 22 9 0 0 0.375 0.375\n"
     << "0 0 0 84.7 0 0 0 0 29000000 0 0 0\n0 0 0 0 0 0 0 2 0\n'PZ22'\n0 0\n"
     << "3\n2 0 0 0 0 0\n2 0 160 99 0 0\n1 0 400 99 0 0\n"
     << "0\n5 1.5 29000000 20 15 8 20000\n"
     << "1\n1 0 0 0\n";
  const double ys[] = {-0.4, -0.1, 0.0, 0.05, 0.1, 0.2, 0.4, 0.8, 1.6, 6.0};
  const double fr[] = {0.9, 0.45, 0.0, -0.25, -0.45, -0.7, -0.9, -0.98, -1.0, -1.0};
  for (int k = 0; k < 100; ++k) {
    const int station = 160 + k * 245 / 100;  // every 2 or 3 stations, the last below the toe
    const double z = (station - 160) * 1.5;   // below the excavation, in
    const double pu = 20.0 + 2.5 * z;         // lb/in
    in << station << " 10 1 1\n";
    for (int j = 0; j < 10; ++j) in << ys[j] << " " << fr[j] * pu << "\n";
  }
  in << "0\n";
  return in.str();
}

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
