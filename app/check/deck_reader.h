#pragma once
// Reads an input data file the way a run reads it, without analysing it.
//
// The engine's own record readers do the reading, problem after problem in
// the run's order, so what is listed here is what a run takes from the deck,
// value for value, and a deck a run would stop on stops here with the run's
// message. Earth pressure, p-y curve generation and the solution are left
// out; the echo the readers write goes to memory and is dropped.
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "input/record_catalogue.h"
#include "text_util.h"

namespace torvek_app {

struct DeckValue {
  torvek::FieldKind kind = torvek::FieldKind::Real;
  long long integer = 0;
  double real = 0.0;
  std::string text;
  bool given = true;  // false: a null value or a value after a slash (the field kept its value)
};

struct DeckRecord {
  const torvek::CatalogueRecord* record = nullptr;  // nullptr only for a group the catalogue lacks
  std::string group;                                // as the reader named it ("CROSS SECTION 2 RECORD D")
  int problem = 0;                                  // 1-based
  int firstLine = 0;
  int lastLine = 0;
  std::vector<DeckValue> values;
  bool slash = false;
  std::string rest;  // what stands after the record's last value (or slash) on its last line

  // The value of the catalogue field `name` (nullptr when the record has none).
  const DeckValue* field(std::string_view name) const;
  double number(std::string_view name) const;  // integer or real; 0 when absent
};

// What a problem will do, from its control record.
struct DeckProblem {
  int number = 0;
  std::string title;
  int unitsCode = 0;      // as read
  int unitsSelector = 0;  // the unit system the labels (and the units shown) follow
  int stageOption = 0;
  int continuationCode = 0;
  bool continuationRead = false;
  std::vector<size_t> records;  // indexes into DeckListing::records
};

struct DeckListing {
  std::vector<DeckRecord> records;
  std::vector<DeckProblem> problems;
  bool readable = false;   // the run would read the whole deck
  std::string error;       // the run's message when it is not readable
  int errorLine = 0;       // last line read when the error was found
  bool endsEarly = false;  // a negative count or iteration limit ends the run, no message
  std::string endsEarlyWhy;
  int leftoverLines = 0;  // non-blank lines after the record that ends the run
  int firstLeftoverLine = 0;
  bool missingProblem = false;  // a continuation code asked for a problem the file lacks

  // The records of problem p (1-based) with the catalogue id `id`, in order.
  std::vector<const DeckRecord*> find(int problem, std::string_view id) const;
  const DeckRecord* first(int problem, std::string_view id) const;
};

// Reads the deck at `path`. A file that cannot be opened gives readable ==
// false with a message.
DeckListing readDeck(const std::string& path);

// The records of a problem from its stiffnesses and loads to its
// continuation code, read as a run reads them with nothing generated: for
// the front ends that read a deck without analysing it.
void readRecordsAfterSections(torvek::ProblemData& pd);

// The last non-blank line the readers wrote to the (in-memory) report,
// trimmed: the message of a stop whose reader put its own text there.
std::string lastReportLine(const torvek::ProblemData& pd);

}  // namespace torvek_app
