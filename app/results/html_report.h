#pragma once
// BASE.html: a self-contained report of a run (diagrams drawn in the page
// from the results JSON it carries, with the charting library inlined), for
// screens and for printing on A4 or Letter.
#include <ostream>
#include <string>

#include "results_model.h"

namespace torvek_app {

// `text` is the results of `run` as JSON text (resultsJsonText), carried in the page.
void writeHtmlReport(std::ostream& os, const RunResults& run, const std::string& text);

}  // namespace torvek_app
