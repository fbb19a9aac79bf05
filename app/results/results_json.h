#pragma once
// The results structure as JSON, in the form docs/results.schema.json
// describes; and the station and support tables as CSV.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "results_model.h"

namespace torvek_app {

// The version of the results document (docs/results.schema.json).
inline constexpr const char* kResultsSchemaVersion = "1.3.0";

// The results document as JSON text, written straight from the results: the
// same text as jsonText gives for the document read back into a tree.
std::string resultsJsonText(const RunResults& run);

// The JSON text of `j`, compact, laid out as nlohmann's dump lays it out,
// with every floating-point number in the shortest text that reads back to
// the same double (nlohmann's own digits are not always the shortest).
// Bytes that are not UTF-8 are shown as U+FFFD.
std::string jsonText(const nlohmann::json& j);

// One row per station of every problem with results, a header row naming each
// column and its unit.
void writeStationsCsv(std::ostream& os, const RunResults& run);
// One row per support (restraint station, tie-back, strut, node reaction).
void writeSupportsCsv(std::ostream& os, const RunResults& run);

}  // namespace torvek_app
