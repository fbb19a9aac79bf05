#pragma once
// torvek sections DECK: computes the moment-curvature tables of the nonlinear
// cross sections of a deck from their geometry and writes the completed deck.
#include <functional>
#include <string>
#include <vector>

#include "moment_curvature.h"
#include "torvek/deck.h"

namespace torvek_app {

// The deck's cross sections, read as a run reads them.
using torvek::DeckCrossSection;
using torvek::DeckProblemSections;
using torvek::DeckSections;
using torvek::readDeckSections;
using torvek::readDeckSectionsText;

// The analysis of one cross section of one problem.
struct SectionTables {
  int problem = 0;
  int unitsCode = 1;
  const DeckCrossSection* crossSection = nullptr;
  std::string summary;
  bool fill = false;                                     // its table in the deck is empty: the generated one goes in
  std::vector<torvek_sections::MomentCurvature> curves;  // one per thrust, in the order asked
};

// The text of the per-cross-section table record group for `curves`: the
// first record (the unused integer kept from the deck, the set count), then
// per set its thrust record, its count record and one record per point.
std::vector<std::string> tableRecords(int firstInteger, const std::vector<torvek_sections::MomentCurvature>& curves);

// The deck's lines with the table groups of the sections to fill replaced.
std::vector<std::string> completedDeck(const DeckSections& deck, const std::vector<SectionTables>& tables);

// Analyses every nonlinear cross section with a geometry (types 1 to 9) at
// each thrust (thrustsFor(problem, cross section), both 1-based). A section
// whose table is empty must be analysed: when it cannot be, returns false
// with `error` naming the problem, the cross section and what is wrong. A
// section that keeps its table is analysed for the report only when
// `withKept`, and left out when it cannot be.
using ThrustsFor = std::function<std::vector<double>(int problem, int crossSection)>;
bool analyseDeck(const DeckSections& deck, const ThrustsFor& thrustsFor, std::vector<SectionTables>& out,
                 std::string& error, bool withKept = true);
inline bool analyseDeck(const DeckSections& deck, const std::vector<double>& thrusts, std::vector<SectionTables>& out,
                        std::string& error, bool withKept = true) {
  return analyseDeck(
      deck, [&](int, int) { return thrusts; }, out, error, withKept);
}

// The deck `text` with a table computed for every nonlinear cross section
// whose table is empty; false with `error` when one cannot be computed.
bool completeDeckText(const std::string& text, const ThrustsFor& thrustsFor, std::string& completed,
                      std::string& error);

// argv[0] is "sections". Returns the exit status.
int sectionsCommand(int argc, char** argv);

}  // namespace torvek_app
