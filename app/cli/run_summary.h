#pragma once
// The summary torvek prints after a run, from the run's results structure.
#include <ostream>

#include "results_model.h"

namespace torvek_app {

// How a run ended, worst first.
enum class RunOutcome {
  Stopped,    // an input error or a stop ended the run (or the report is cut short)
  NotClosed,  // every problem was analysed, but one did not close or exceeded the allowable deflection
  Completed,  // every problem completed
  EchoOnly,   // every problem analysed completed, and the deck stopped the run after an echo by its own request
};

// Prints, per problem, its heading and how it ended, the maximum deflection,
// the maximum moment and the support forces with their units; then one
// closing line that says whether every problem completed, or names the
// problem that failed and why.
//
// A problem the report began carries its heading; the problems after the
// last one with a heading are those the run closed without beginning them
// (a stop before their heading), and the stop is placed in the problem
// before them.
RunOutcome printSummary(std::ostream& os, const RunResults& run);

}  // namespace torvek_app
