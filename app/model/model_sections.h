#pragma once
// Moment-curvature tables of a wall model's nonlinear sections given by their
// geometry alone, computed when the model's deck is built.
#include <string>

#include "model_deck.h"

namespace torvek_app {

// `text` is the deck written from `deck`; every nonlinear cross section of
// types 1 to 9 without a table gets the tables of its axial thrusts (one set
// at zero thrust when the model names none). False with `error` naming the
// problem, the cross section and what is wrong.
bool fillSectionTables(const torvek_model::Deck& deck, std::string& text, std::string& error);

}  // namespace torvek_app
