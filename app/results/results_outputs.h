#pragma once
// The outputs the front end adds beside the engine's files after a run:
// BASE.json always, BASE.html unless asked not to, and with --csv the
// station and support tables as BASE.stations.csv and BASE.supports.csv.
#include <filesystem>
#include <ostream>
#include <string>

#include "results_model.h"

namespace torvek_app {

struct ResultsOutputOptions {
  bool html = true;
  bool csv = false;
};

// Writes the outputs of the run's results in DIR, named after BASE, and
// lists them on `log`; no file is read. Returns false, after saying why on
// `err`, when one of them could not be written; that file is then removed.
// DIR is meant to be a working folder whose files are moved into place once
// all are written: a file of the same name in DIR is replaced.
bool writeResultsOutputs(const std::filesystem::path& dir, const std::string& base, const RunResults& run,
                         const ResultsOutputOptions& options, std::ostream& log, std::ostream& err);

}  // namespace torvek_app
