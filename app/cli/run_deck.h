#pragma once
// One analysis by the torvek command: an input data file in, the engine's
// output files in place beside it (or in a chosen directory), a summary, and
// the exit code. Subcommands and other front ends call runDeck.
#include <ostream>
#include <string>

#include "design_input.h"
#include "results_outputs.h"

namespace torvek_app {

// The exit codes of the torvek command (documented in the README and in
// `torvek --help`). When several apply, the first in this order wins:
// file-system failure, usage, input error or stop, analysis not closed.
enum ExitCode : int {
  kExitCompleted = 0,   // every problem of the run completed
  kExitNotClosed = 1,   // every problem was analysed, but one did not close or exceeded the allowable deflection
  kExitUsage = 2,       // a bad command line, an input that cannot be read, or a path torvek refuses
  kExitInputStop = 3,   // an input error or a stop ended the run (the report and the summary say where and why)
  kExitFileSystem = 4,  // an output could not be written or moved into place (nothing of the run is kept)
};

struct DeckRun {
  std::string input;             // the input data file
  std::string outDir;            // where the outputs go; empty: beside the input
  ResultsOutputOptions results;  // BASE.json always, BASE.html and the CSV tables as asked
  // A deck made from a model: the run analyses this text and puts it in
  // place as `input` together with the outputs (replacing only a deck torvek
  // wrote). nullptr: `input` is the user's deck, read once.
  const std::string* deckText = nullptr;
  bool robustIteration = false;  // --robust-iteration: the robust iteration instead of the specified one
  // The strength data of the wall model the deck was written from: the
  // design checks are made and shown with the results (nullptr: none).
  const torvek_design::DesignInput* design = nullptr;
};

// Runs the input data file through the engine in a private working
// directory, writes the results outputs (JSON, HTML, CSV) from the run's
// results there, moves the finished outputs into place and prints where they
// are and the summary of the run to `out`; messages go to `err`. Never
// writes on the input (unless it is a deck made from a model, given as
// text) or on a file other than the outputs it names.
int runDeck(const DeckRun& run, std::ostream& out, std::ostream& err);

// The text of the exit-code list, for --help.
const char* exitCodeHelp();

}  // namespace torvek_app
