#pragma once
// The wall model (TOML) and the deck, both ways.
//
// deck -> model: every problem becomes a full model; the first is written as
// the model's sections, every later one as a [[stage]] holding only the
// sections (and, for [analysis] and [wall], the keys) that differ from the
// problem before it.
//
// model -> deck: the stages are laid over the model one after another; each
// resulting problem is checked as a whole (every error at once, each with the
// file, the line and the field) and turned into the deck's records.
#include <string>
#include <vector>

#include "model_deck.h"
#include "model_tree.h"

namespace torvek_model {

struct Diagnostics {
  std::string file;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  // The codes of the deck's warnings (torvek check's) among `warnings`, in
  // their order: the same input warns alike as a model and as a deck.
  std::vector<std::string> deckWarningCodes;
  // "FILE:LINE: WHERE: WHAT"; LINE is left out when unknown (0).
  void error(int line, const std::string& where, const std::string& what);
  void warning(int line, const std::string& where, const std::string& what);
};

// The model text of a deck. `source` names the deck in the header comment.
std::string modelFromDeck(const Deck& deck, const std::string& source);

// The problems of a model, each as a full model (stages laid over).
bool modelProblems(const MNode& root, std::vector<MNode>& problems, Diagnostics& diag);

// Checks the model and builds the deck. False when there is any error.
bool deckFromModel(const std::string& text, const std::string& name, Deck& deck, Diagnostics& diag);

// A deck unit as the model writes it ("lbf/in^2" is "psi").
std::string displayUnit(const std::string& unit);

// The model of one deck problem, as modelFromDeck lays it out.
MNode problemModel(const ProblemRecords& p, int index, int count);

}  // namespace torvek_model
