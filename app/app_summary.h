#pragma once
// The summary torvek prints after a run, read from the output files.
#include <filesystem>
#include <ostream>

namespace torvek_app {

// Prints, per problem, its heading and how it ended (from the report), and
// from the plot-data file the maximum deflection, the maximum moment and the
// support forces with their units. Returns true when the run reached END OF
// ANALYSIS.
bool printSummary(std::ostream& os, const std::filesystem::path& report, const std::filesystem::path& monitor,
                  const std::filesystem::path& plot);

}  // namespace torvek_app
