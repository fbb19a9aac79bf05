#pragma once
// The summary torvek prints after a run, read from the output files.
#include <filesystem>
#include <ostream>

namespace torvek_app {

// How a run ended, from its report, worst first.
enum class RunOutcome {
  Stopped,    // an input error or a stop ended the run (or the report is cut short)
  NotClosed,  // every problem was analysed, but one did not close or exceeded the allowable deflection
  Completed,  // every problem completed
};

// Prints, per problem, its heading and how it ended (from the report), and
// from the plot-data file the maximum deflection, the maximum moment and the
// support forces with their units; then one closing line that says whether
// every problem completed, or names the problem that failed and why.
RunOutcome printSummary(std::ostream& os, const std::filesystem::path& report, const std::filesystem::path& monitor,
                        const std::filesystem::path& plot);

}  // namespace torvek_app
