#pragma once
// The results structure as JSON, in the form docs/results.schema.json
// describes; and the station and support tables as CSV.
#include <nlohmann/json.hpp>
#include <ostream>

#include "results_model.h"

namespace torvek_app {

nlohmann::json resultsToJson(const RunResults& run);

// One row per station of every problem with results, a header row naming each
// column and its unit.
void writeStationsCsv(std::ostream& os, const RunResults& run);
// One row per support (restraint station, tie-back, strut, node reaction).
void writeSupportsCsv(std::ostream& os, const RunResults& run);

}  // namespace torvek_app
