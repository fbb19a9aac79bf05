#pragma once
// The nonlinear cross sections of a deck and where their moment-curvature
// tables stand in its text, found by reading the deck with the engine's own
// record readers, problem after problem in the run's order (no analysis).
//
// The run itself refuses a nonlinear section without a table; here the
// per-cross-section table records are read without that check, since filling
// them is the point.
#include <string>
#include <vector>

#include "input/sections.h"

namespace torvek_app {

struct DeckCrossSection {
  int number = 0;                // position in its problem, 1-based
  torvek::CrossSection records;  // as the engine read them
  int setCount = 0;              // sets of its table in the deck
  int firstTableInteger = 0;     // the unused first integer of the table's first record
  int tableFirstLine = 0;        // lines of the table's record group (1-based, inclusive)
  int tableLastLine = 0;
};

struct DeckProblemSections {
  int number = 0;
  std::string title;
  int unitsCode = 1;  // 2 = SI, otherwise US customary
  std::vector<DeckCrossSection> crossSections;
};

struct DeckSections {
  bool readable = false;
  std::string error;  // the reader's message when not readable
  std::vector<DeckProblemSections> problems;
  std::vector<std::string> lines;  // the deck's text, line by line (no line ends)
  bool crlf = false;               // the deck's lines end in CR LF
};

DeckSections readDeckSections(const std::string& path);
// The same for a deck held in memory.
DeckSections readDeckSectionsText(const std::string& text);

}  // namespace torvek_app
