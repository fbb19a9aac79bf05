// The torvek command on a deck (the engine's five files, BASE.json and
// BASE.html, the summary) beyond what starting the process costs, against
// the entry-point call in this process on the same deck. Each iteration
// times the three side by side (`torvek --help` as a child, `torvek -o DIR
// wall.dat` as a child, the call), so that a busy spell of a shared machine
// falls on all three alike; the time reported is the command's, and the
// counters give the start-up, the call and
//   beyond_startup_per_call = (command - help) / call,
// the figure whose target is at most 2 once the command takes the engine's
// results from memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "run_folder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the torvek command with `args`, its output thrown away; the wall-clock
// seconds it took, or a negative number when it did not end with status 0.
double timedCommand(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = TORVEK_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, TORVEK_CLI, &actions, nullptr, argv.data(), environ);
  int status = 0;
  const bool waited = spawned == 0 && ::waitpid(pid, &status, 0) == pid;
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void commandAgainstCall(benchmark::State& state, const std::string& tag, const std::string& input) {
  torvek::bench::RunFolder folder(tag, input);
  folder.run();
  if (folder.file("out").find("ANALYSIS COMPLETED") == std::string::npos) {
    state.SkipWithError("the benchmark wall did not close");
    return;
  }
  const std::vector<std::string> run = {"-o", folder.path("command").string(), folder.path("wall.dat").string()};
  if (timedCommand({"--help"}) < 0 || timedCommand(run) < 0) {
    state.SkipWithError("the torvek command failed on the benchmark wall");
    return;
  }
  double help = 0.0, command = 0.0, call = 0.0;
  for (auto _ : state) {
    const double h = timedCommand({"--help"});
    const double c = timedCommand(run);
    const auto t0 = Clock::now();
    folder.run();
    const double e = std::chrono::duration<double>(Clock::now() - t0).count();
    if (h < 0 || c < 0) {
      state.SkipWithError("the torvek command failed");
      return;
    }
    help += h, command += c, call += e;
    state.SetIterationTime(c);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["help_ms"] = 1e3 * help / n;
  state.counters["call_ms"] = 1e3 * call / n;
  state.counters["beyond_startup_per_call"] = (command - help) / call;
}

void BM_CommandOnTheWallOnUserCurves(benchmark::State& state) {
  commandAgainstCall(state, "command_wall", torvek::bench::wallInput());
}
BENCHMARK(BM_CommandOnTheWallOnUserCurves)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CommandOnTheSandWall(benchmark::State& state) {
  commandAgainstCall(state, "command_sand", torvek::bench::exampleText("sheet_pile_sand_static"));
}
BENCHMARK(BM_CommandOnTheSandWall)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
