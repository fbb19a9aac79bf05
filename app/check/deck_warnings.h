#pragma once
// Warnings for likely mistakes in a deck: values that read without error but
// are probably not what the engineer meant (a free height typed in feet, a
// moment of inertia in m^4, a tie-back line left in after its count went to
// zero, a wall with no active pressure). Each names the record, its line and
// the field, says what is probably wrong and what to do. They are advice
// only: the run and its files are never changed by them.
//
// The bands of "plausible" are taken wide, from real walls (sheet piles of
// 1E7 mm^4/m to drilled shafts of 6 m), so that a sound deck never warns.
#include <string>
#include <vector>

#include "results_model.h"
#include "torvek/deck.h"

namespace torvek_app {

// The deck as a run reads it, from the engine.
using torvek::DeckListing;
using torvek::DeckProblem;
using torvek::DeckRecord;
using torvek::DeckValue;
using torvek::listDeck;

struct DeckWarning {
  int problem = 0;
  std::string group;  // the record group, as the readers name it ("" for the deck as a whole)
  int line = 0;
  std::string field;  // catalogue field name ("" when the warning is about the record)
  std::string code;   // short stable key for tests and JSON ("free-height", "inertia-unit", ...)
  std::string message;
};

// The warnings for a deck that was read. With `run` (the results of a run of
// the same deck) the earth-pressure warning uses the pressure the run
// generated instead of an estimate.
std::vector<DeckWarning> deckWarnings(const DeckListing& deck, const RunResults* run = nullptr);

// "WARNING -- WALL INFORMATION RECORD, LINE 14, freeHeight: ..."
std::string formatWarning(const DeckWarning& w);

}  // namespace torvek_app
