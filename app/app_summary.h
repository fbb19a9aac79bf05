#pragma once
// The summary torvek prints after a run, read from the output files.
#include <filesystem>
#include <ostream>

namespace torvek_app {

// Prints, per problem, its title and how it ended. Returns true when the run
// ended normally (the report closes with END OF ANALYSIS).
bool printSummary(std::ostream& os, const std::filesystem::path& report, const std::filesystem::path& monitor,
                  const std::filesystem::path& plot);

}  // namespace torvek_app
