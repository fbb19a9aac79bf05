#pragma once
// The wall-model commands of torvek:
//   torvek model DECK [-o FILE]      the model of any deck (stdout, or FILE)
//   torvek deck MODEL [-o DIR]       the deck of a model, as BASE.dat
//   torvek run MODEL [-o DIR]        the deck, then the analysis of it
//   torvek MODEL.toml [-o DIR]       the same as torvek run MODEL
#include <filesystem>
#include <functional>
#include <string>
#include <optional>

#include "design_input.h"

namespace torvek_app {

// Runs the engine on a deck: the arguments of the plain `torvek [-o DIR]
// INPUT`. For a deck made from a model, `deckText` holds it: the run analyses
// that text (never a file another command may be rewriting) and puts it in
// place as INPUT together with the outputs; nullptr for a deck of the user's.
// `design` holds the strength data of the model for the design checks
// (nullptr: no check).
using RunDeck = std::function<int(int argc, char** argv, const std::string* deckText,
                                  const torvek_design::DesignInput* design)>;

// Whether the deck at `deck` bears the mark of a deck torvek wrote from a
// model (only such a deck is ever replaced).
bool deckWrittenByTorvek(const std::filesystem::path& deck);

// torvek check MODEL.toml: checks the model as `torvek deck` does, without
// writing anything, and lists the design checks a run will make and the
// data missing for the others. argv[0] is "check". Returns the exit status.
int checkModelCommand(int argc, char** argv);

// Handles a model command and returns its exit status, or nothing when the
// command line is not one (the caller then runs it as before).
std::optional<int> modelDispatch(int argc, char** argv, const RunDeck& runDeck);

}  // namespace torvek_app
