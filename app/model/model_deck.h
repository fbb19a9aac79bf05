#pragma once
// Reading a deck (the engine's input data file) into its records, problem by
// problem, in the order and under the conditions the engine reads them; and
// writing records back as a deck the engine reads to the same values.
#include <string>
#include <vector>

#include "model_records.h"

namespace torvek_model {

struct Deck {
  std::vector<ProblemRecords> problems;
  // [analysis] iteration = "robust": the model asks for the robust
  // iteration. A run option, not a record: the deck does not carry it, and
  // `torvek run` hands it to the analysis beside the deck.
  bool robustIteration = false;
};

// Reads the records of the deck at `path` into the model's records, problem
// by problem in the run's record order, checking only that each record
// reads (a deck the run would refuse for its values still converts, so the
// engineer can mend it in the model). On failure returns false with `error`
// naming the file, the line and the record group.
bool readDeckRecords(const std::string& path, Deck& deck, std::string& error);
bool readDeckRecordsText(const std::string& text, const std::string& name, Deck& deck, std::string& error);

// The deck text: one record per line, every number written with the fewest
// digits that read back to the same double, texts quoted.
std::string writeDeck(const Deck& deck);

// The same, also giving for every line of the deck the record written on it
// (nullptr for the title lines).
std::string writeDeck(const Deck& deck, std::vector<const Record*>& lines);

// A number as the deck writes it.
std::string deckNumber(double v);

}  // namespace torvek_model
