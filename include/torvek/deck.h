#pragma once
// An input data file (a deck) read the way a run reads it, without analysing
// it: for the front ends that show, check or complete a deck (`torvek check`,
// `torvek sections`, the model converter).
//
// The engine's own record readers do the reading, problem after problem in
// the run's record order (torvek/problem_walk.h), so what is listed is what a
// run takes from the deck, value for value, and a deck a run would stop on
// stops the listing with the run's message. Earth pressure, p-y curve
// generation and the solution are left out (a run may still stop in them);
// the echo the readers write goes to memory and is dropped.
//
// Nothing here throws, writes a file or touches the state of a run: each
// call reads on data of its own, so distinct calls may run at the same time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "torvek/input_description.h"
#include "torvek/section_records.h"

namespace torvek {

// ---------------------------------------------------------------------------
// The listing: every read of a run, with its record, lines and values.

struct DeckValue {
  FieldKind kind = FieldKind::Real;
  long long integer = 0;
  double real = 0.0;
  std::string text;
  bool given = true;  // false: a null value or a value after a slash (the field kept its value)
};

struct DeckRecord {
  const CatalogueRecord* record = nullptr;  // nullptr only for a group the catalogue lacks
  std::string group;                        // as the reader named it ("CROSS SECTION 2 RECORD D")
  int problem = 0;                          // 1-based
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
  // The deck asks the run to stop after the echo of this problem's wall
  // geometry (a negative maximum number of iterations) or of its specified
  // points (a negative count of them): no error, and nothing after is read.
  bool endsAfterEcho = false;
  std::vector<size_t> records;  // indexes into DeckListing::records
};

struct DeckListing {
  std::vector<DeckRecord> records;  // every read, up to a stop
  std::vector<DeckProblem> problems;
  bool readable = false;  // the run would read the whole deck
  std::string error;      // the run's message when it is not readable
  int errorLine = 0;      // last line read when the error was found
  int leftoverLines = 0;  // non-blank lines after the record that ends the run
  int firstLeftoverLine = 0;
  bool missingProblem = false;  // a continuation code asked for a problem the file lacks

  // The records of problem p (1-based) with the catalogue id `id`, in order.
  std::vector<const DeckRecord*> find(int problem, std::string_view id) const;
  const DeckRecord* first(int problem, std::string_view id) const;
};

// Lists the deck at `path`. A file that cannot be opened gives readable ==
// false with a message.
DeckListing listDeck(const std::string& path);
// The same for a deck held in memory.
DeckListing listDeckText(const std::string& text);

// ---------------------------------------------------------------------------
// The deck's cross sections and where their moment-curvature tables stand.
//
// The run refuses a nonlinear section without a table; here the table
// records of each cross section are read without that check, since filling
// them is the point.

struct DeckCrossSection {
  int number = 0;  // position in its problem, 1-based
  std::string name;
  int32_t sectionType = 0;  // elastic 0..6; nonlinear 1..10 (the type of record N2)
  bool isNonlinear = false;
  NonlinearSectionRecords nl;  // N1..N10 as the engine read them (nonlinear sections)
  int setCount = 0;            // sets of its table in the deck
  int firstTableInteger = 0;   // the unused first integer of the table's first record
  int tableFirstLine = 0;      // lines of the table's record group (1-based, inclusive)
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

// ---------------------------------------------------------------------------
// One record at a time, in the engine's free format (list-directed: blanks
// or commas between values, null values, a slash ends the record, r*v
// repeats), for a front end that walks the record order with records of its
// own (the model converter).

class DeckRecordReader {
 public:
  using Target = std::variant<int32_t*, double*, std::string*>;

  DeckRecordReader();
  ~DeckRecordReader();
  DeckRecordReader(const DeckRecordReader&) = delete;
  DeckRecordReader& operator=(const DeckRecordReader&) = delete;

  bool open(const std::string& path);  // false when the file cannot be read
  void openText(std::string text);

  // Reads one record of `group` (the name messages give) into `targets`; a
  // null value or a value after a slash leaves its target as it was.
  // `rest` receives what stands on the record's last line after its values.
  // False, with error() the engine's message, when the record does not read.
  bool read(std::string_view group, std::span<const Target> targets, std::string* rest = nullptr);
  // Reads the next line as fixed-column text of `width` characters (the
  // title record), blank-padded.
  bool readText(std::string_view group, size_t width, std::string& text);

  int lineNumber() const;  // of the line last read
  const std::string& error() const;

 private:
  struct Source;
  std::unique_ptr<Source> source_;
  std::string error_;
};

}  // namespace torvek
