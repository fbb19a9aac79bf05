#pragma once
// BASE.html: a self-contained report of a run (diagrams drawn in the page
// from the results JSON it carries, with the charting library inlined), for
// screens and for printing on A4 or Letter.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace torvek_app {

// `text` is the results as JSON text (jsonText of `results`), carried in the page.
void writeHtmlReport(std::ostream& os, const nlohmann::json& results, const std::string& text);

}  // namespace torvek_app
