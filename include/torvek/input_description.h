#pragma once
// The catalogue of the input data file: every record group of a problem, in
// the order the groups stand in the file, with each field's name, meaning,
// unit in the US customary and in the SI system, allowed values or codes, and
// whether the engine uses the value or only reads it to find the next one
// (carried). It is the one description of the deck that the readers'
// messages, `torvek check`, the model file and docs/input-reference.md draw
// on, so that none of them can drift from what the readers take.
//
// The catalogue describes; it reads nothing. The readers stay as they are and
// name their record groups with the catalogue's `group` texts, so that a read
// can be traced back to its catalogue entry (catalogueRecordForGroup).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace torvek {

enum class FieldKind { Integer, Real, Text };

struct CatalogueField {
  std::string_view name;  // the engine's name for the value (lowerCamel)
  FieldKind kind;
  std::string_view unitUS;  // "" for a count, code or pure number
  std::string_view unitSI;
  std::string_view meaning;  // one sentence for an engineer
  std::string_view allowed;  // allowed values or codes; "" when any value of its kind
  bool carried = false;      // read in place and not used by the analysis
};

struct CatalogueRecord {
  std::string_view id;       // stable key (used by the model file and the tests)
  std::string_view group;    // the record group name the readers give in messages
  std::string_view title;    // the record's name for an engineer
  std::string_view block;    // the block of the deck the record belongs to
  std::string_view appears;  // when the record is in the deck
  std::string_view repeats;  // how many of it: "once", or the count that sets it
  std::vector<CatalogueField> fields;
  std::string_view notes;  // more for the reference ("" for none)
};

// Every record of a problem, in input order.
const std::vector<CatalogueRecord>& recordCatalogue();

// The record with this id, or nullptr.
const CatalogueRecord* findCatalogueRecord(std::string_view id);

// The record a reader's group name stands for. Group names carry the number
// of the section or point they read ("CROSS SECTION 2 RECORD D",
// "SPECIFIED DEFLECTION AND SLOPE RECORD 3"); numbers are ignored. When
// several records share a group name, `valueCount` (the number of values of
// the read) picks among them. nullptr when none fits.
const CatalogueRecord* catalogueRecordForGroup(std::string_view group, size_t valueCount);

// The group name without its numbers, as catalogueRecordForGroup compares it.
std::string normalisedGroupName(std::string_view group);

// The unit of a field in a unit system (unitsCode 1 US customary, 2 SI;
// any other code has no unit).
std::string_view fieldUnit(const CatalogueField& field, int unitsCode);

}  // namespace torvek
