// The cost of the robust iteration on walls the specified iteration closes:
// every example that closes, analysed without files with each iteration in
// turn, in the same run. The counter robustOverSpecified is the ratio of the
// two totals (the target is at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run_folder.h"
#include "torvek/analysis.h"

namespace {

namespace fs = std::filesystem;
using torvek::api::AnalysisOptions;
using torvek::api::Iteration;

// The examples whose every problem closes with the specified iteration.
std::vector<std::string> closingExamples() {
  std::vector<std::string> texts;
  for (const auto& e : fs::directory_iterator(fs::path(TORVEK_SOURCE_DIR) / "examples")) {
    if (e.path().extension() != ".dat") continue;
    const std::string text = torvek::bench::exampleText(e.path().stem().string());
    AnalysisOptions options;
    options.files = torvek::api::RunFiles::None;
    const torvek::api::Analysis a = torvek::api::analyseText(text, options);
    bool closes = !a.results.problems.empty();
    for (const auto& p : a.results.problems) closes = closes && p.outcome == "completed";
    if (closes) texts.push_back(text);
  }
  return texts;
}

void BM_RobustAgainstSpecifiedIterationOnClosingExamples(benchmark::State& state) {
  const std::vector<std::string> texts = closingExamples();
  AnalysisOptions specified, robust;
  specified.files = robust.files = torvek::api::RunFiles::None;
  robust.iteration = Iteration::Robust;
  using Clock = std::chrono::steady_clock;
  Clock::duration timeSpecified{}, timeRobust{};
  for (auto _ : state) {
    // Alternate, so that both see the same machine.
    auto t0 = Clock::now();
    for (const std::string& t : texts) benchmark::DoNotOptimize(torvek::api::analyseText(t, specified));
    auto t1 = Clock::now();
    for (const std::string& t : texts) benchmark::DoNotOptimize(torvek::api::analyseText(t, robust));
    auto t2 = Clock::now();
    timeSpecified += t1 - t0;
    timeRobust += t2 - t1;
  }
  state.counters["walls"] = static_cast<double>(texts.size());
  state.counters["robustOverSpecified"] =
      std::chrono::duration<double>(timeRobust).count() / std::chrono::duration<double>(timeSpecified).count();
}
BENCHMARK(BM_RobustAgainstSpecifiedIterationOnClosingExamples)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
