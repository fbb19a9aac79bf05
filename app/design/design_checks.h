#pragma once
// The design checks of one analysis: the demands the results hold against
// the capacities the strength data give (design_input.h), problem by problem
// (every construction stage is checked, and the governing one reported).
#include <string>
#include <vector>

#include "design_input.h"
#include "torvek/results.h"

namespace torvek_design {

// The checks of `run` with the strength data `input`. A problem without
// results (not closed, stopped) is named in `missing`; a check without the
// data it needs too, with what to give.
torvek::api::DesignChecks checkRun(const torvek::api::RunResults& run, const DesignInput& input);

}  // namespace torvek_design

namespace torvek_design {

// What a run with `input` will check, and what is missing for the other
// checks, in words, before any analysis (`torvek check MODEL.toml`).
struct PlannedChecks {
  std::vector<std::string> made;
  std::vector<std::string> missing;
};
PlannedChecks plannedChecks(const DesignInput& input);

}  // namespace torvek_design
