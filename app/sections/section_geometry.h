#pragma once
// The fibre section of a nonlinear cross section of a deck, from the records
// the engine reads (N2 to N10 with their bars and strands), in the deck's
// units: US customary inches, square inches, psi and pounds (moments in
// lb-in, curvatures per inch); SI millimetres, square millimetres, kN/m2 and
// kN, turned into metres so that moments come out in kN-m and curvatures
// per metre, as the deck's moment-curvature tables hold them.
#include <string>

#include "moment_curvature.h"
#include "torvek/deck.h"

namespace torvek_app {

struct DeckSection {
  bool ok = false;
  std::string error;  // what is missing or wrong, naming the field
  torvek_sections::Section section;
  std::string summary;  // "round concrete shaft, 8 bars, confined core"
};

// Types 1 to 9 (type 10, the user-defined EI, has no geometry).
DeckSection sectionFromDeck(const torvek::DeckCrossSection& cs, int unitsCode);

// Whether the cross section is one whose table can be computed here.
bool hasGeometry(const torvek::DeckCrossSection& cs);

}  // namespace torvek_app
