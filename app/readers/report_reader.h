#pragma once
// Reads the report back for what only the report holds: per problem its
// heading, outcome and iteration count, the wall, surcharge and soil echo,
// the earth-pressure coefficients and layer resultants, the p-y layers with
// their soil models, the slopes of the station table, the restraint results
// and node reactions; for the run its stop messages and warnings.
#include <istream>
#include <string>
#include <vector>

#include "results_model.h"

namespace torvek_app {

struct ReportContents {
  // Filled: heading, title, kind, stage, outcome, outcomeMessages, iterations,
  // the geometry and soil values, coefficients, resultants, pyLayers,
  // restraints, nodeReactions, and `stations` from the printed table (with
  // their slopes, at print precision).
  std::vector<ProblemResults> problems;
  std::vector<std::string> stops;
  std::vector<std::string> warnings;
  bool ended = false;
};

ReportContents readReportFile(std::istream& in);

}  // namespace torvek_app
