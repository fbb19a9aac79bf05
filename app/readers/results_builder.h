#pragma once
// Builds the results structure of a run from the engine's files in DIR named
// BASE.out, BASE.plt, BASE.prs and BASE.pyc.
#include <filesystem>
#include <string>

#include "results_model.h"

namespace torvek_app {

RunResults buildRunResults(const std::filesystem::path& dir, const std::string& base);

}  // namespace torvek_app
