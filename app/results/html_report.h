#pragma once
// BASE.html: a self-contained report of a run (diagrams drawn in the page
// from the results JSON it carries, with the charting library inlined), for
// screens and for printing on A4 or Letter.
#include <nlohmann/json.hpp>
#include <ostream>

namespace torvek_app {

void writeHtmlReport(std::ostream& os, const nlohmann::json& results);

}  // namespace torvek_app
