#pragma once
// `torvek check DECK [--json]`: reads an input data file as a run would,
// without analysing it, and prints record by record what was read (line,
// record, each field's name, value and unit), the warnings for likely
// mistakes, and what the run would do. Exit 0 when the deck is readable,
// 3 when the run would stop on it (with the run's message), 2 for a usage
// error.
#include <filesystem>
#include <ostream>
#include <string>

#include "deck_warnings.h"
#include "results_model.h"

namespace torvek_app {

int runCheckCommand(int argc, char** argv);

// The listing as text and as JSON (exposed for the tests).
void printDeckText(std::ostream& os, const std::string& deckName, const DeckListing& deck);
std::string deckJson(const std::string& deckName, const DeckListing& deck);

// The value of one field as check shows it.
std::string shownValue(const DeckValue& v);

// What the run would do with each problem, one paragraph per problem.
std::vector<std::string> runPlan(const DeckListing& deck);

// After a run: the warnings of the deck in words, with the run's results
// for the earth pressure it generated.
std::vector<std::string> runWarnings(const DeckListing& deck, const RunResults& run);

// Prints the warnings of runWarnings under a heading; nothing when there are none.
void printRunWarnings(std::ostream& os, const std::filesystem::path& deck, const std::vector<std::string>& warnings);

}  // namespace torvek_app
