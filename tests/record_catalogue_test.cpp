// The input catalogue against the readers: every read the engine makes from
// every example deck is a catalogue record with the same number of values of
// the same kinds, and the readers' messages name the field from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "engine_read_log.h"
#include "input/record_catalogue.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

char kindLetter(FieldKind k) { return k == FieldKind::Integer ? 'I' : k == FieldKind::Real ? 'R' : 'T'; }

TEST(RecordCatalogue, EntriesAreCompleteAndUnique) {
  std::set<std::string_view> ids;
  for (const CatalogueRecord& r : recordCatalogue()) {
    EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id " << r.id;
    EXPECT_FALSE(r.group.empty()) << r.id;
    EXPECT_EQ(normalisedGroupName(r.group), r.group) << r.id << ": a group name without numbers";
    EXPECT_FALSE(r.title.empty()) << r.id;
    EXPECT_FALSE(r.appears.empty()) << r.id;
    EXPECT_FALSE(r.repeats.empty()) << r.id;
    ASSERT_FALSE(r.fields.empty()) << r.id;
    std::set<std::string_view> names;
    for (const CatalogueField& f : r.fields) {
      EXPECT_TRUE(names.insert(f.name).second) << r.id << ": duplicate field " << f.name;
      EXPECT_FALSE(f.meaning.empty()) << r.id << "." << f.name;
      // A quantity has a unit in both systems or in neither.
      EXPECT_EQ(f.unitUS.empty(), f.unitSI.empty()) << r.id << "." << f.name;
      if (f.kind != FieldKind::Real) {
        EXPECT_TRUE(f.unitUS.empty()) << r.id << "." << f.name;
      }
    }
  }
  EXPECT_EQ(recordCatalogue().front().id, "title");
  EXPECT_EQ(recordCatalogue().back().id, "continuation");
}

TEST(RecordCatalogue, GroupNamesFindTheirRecords) {
  struct Case {
    const char* group;
    size_t values;
    const char* id;
  };
  const Case cases[] = {
      {"PROGRAM CONTROL RECORD", 15, "control"},
      {"SPECIFIED DEFLECTION AND SLOPE RECORD 12", 4, "specifiedPoint"},
      {"CROSS SECTION 3 RECORD D", 12, "elasticD"},
      {"CROSS SECTION 3 RECORD F", 11, "elasticF"},
      {"CROSS SECTION 14 RECORD N8 VALUE", 1, "n8Value"},
      {"P-Y REDUCTION FACTOR RECORD RF0", 1, "reductionFactorFlag"},
      {"P-Y REDUCTION FACTOR RECORD", 3, "reductionFactor"},
      {"SOIL PROPERTIES AT LAYER BOTTOM", 6, "soilBottom"},
  };
  for (const Case& c : cases) {
    const CatalogueRecord* r = catalogueRecordForGroup(c.group, c.values);
    ASSERT_NE(r, nullptr) << c.group;
    EXPECT_EQ(r->id, c.id) << c.group;
  }
  EXPECT_EQ(catalogueRecordForGroup("NAMES.dat RECORD 4", 1), nullptr);
  EXPECT_EQ(catalogueRecordForGroup("PRESSURE FILE ROW", 13), nullptr);
}

// The readers' own reads, deck by deck: each one is a catalogue record of the
// same shape. A reader that gains, loses or reorders a value, or a group the
// catalogue lacks, fails here.
TEST(RecordCatalogue, EveryReadOfEveryExampleMatchesItsRecord) {
  std::set<std::string_view> seen;
  for (const auto& deck : testing_support::exampleDecks()) {
    const auto run = testing_support::runLogged(deck);
    ASSERT_FALSE(run.reads.empty()) << deck;
    for (const auto& read : run.reads) {
      const CatalogueRecord* r = catalogueRecordForGroup(read.group, read.values.size());
      ASSERT_NE(r, nullptr) << deck.filename() << " line " << read.firstLine << ": no catalogue record for "
                            << read.group;
      ASSERT_EQ(r->fields.size(), read.values.size()) << deck.filename() << " " << read.group;
      for (size_t i = 0; i < r->fields.size(); ++i) {
        EXPECT_EQ(kindLetter(r->fields[i].kind), read.kinds[i])
            << deck.filename() << " " << read.group << " field " << r->fields[i].name;
      }
      seen.insert(r->id);
    }
  }
  // The examples reach every kind of block of the deck.
  for (const char* id :
       {"title",     "control", "geometry",       "wallSection", "crossSectionA", "elasticD", "eiTableHeader",
        "loadCount", "load",    "restraintCount", "tieBack",     "strut",         "wall",     "surcharge",
        "soilLayer", "soilTop", "soilBottom",     "pyCurve",     "pyPoint",       "pressure", "continuation"}) {
    EXPECT_TRUE(seen.count(id)) << "no example reads " << id;
  }
}

// The catalogue lists the records in the order a deck holds them: within
// every problem of every example, each record read for the first time (in
// the problem, or in a repetition of its group) stands after the record
// read before it in the catalogue.
TEST(RecordCatalogue, RecordsAreInInputOrder) {
  const auto& catalogue = recordCatalogue();
  auto indexOf = [&](const CatalogueRecord* r) { return static_cast<size_t>(r - catalogue.data()); };
  for (const auto& deck : testing_support::exampleDecks()) {
    const auto run = testing_support::runLogged(deck);
    std::set<size_t> seen;
    size_t lastFirst = 0;
    for (const auto& read : run.reads) {
      const CatalogueRecord* r = catalogueRecordForGroup(read.group, read.values.size());
      ASSERT_NE(r, nullptr) << read.group;
      const size_t i = indexOf(r);
      if (r->id == "title") {  // a new problem
        seen.clear();
        lastFirst = 0;
      }
      if (seen.insert(i).second) {
        EXPECT_GE(i, lastFirst) << deck.filename() << " line " << read.firstLine << ": " << r->id
                                << " first appears after " << catalogue[lastFirst].id;
      } else {
        // A record read again starts a repetition (the next cross section,
        // layer, curve or point): the records after it may come again.
        seen.erase(seen.upper_bound(i), seen.end());
      }
      lastFirst = i;
    }
  }
}

// A bad value names the field the catalogue gives for its place (a decimal
// comma shifts every later value: the wall height lands on maxIterations).
TEST(RecordCatalogue, MessagesNameTheField) {
  struct Case {
    const char* group;
    const char* text;
    size_t count;
    const char* expected;
  };
  const Case cases[] = {
      {"WALL GEOMETRY RECORD", "60 6,0 12.0 0.0001 180.0 12.0 360.0 100 0 0 0\n", 11,
       "ERROR -- WALL GEOMETRY RECORD, LINE 1: '360.0' IS NOT A VALID INTEGER (VALUE 8 OF 11, maxIterations)"},
      {"SOIL PROPERTIES AT LAYER TOP", "0.07 0 x 0 0 0\n", 6,
       "ERROR -- SOIL PROPERTIES AT LAYER TOP, LINE 1: 'x' IS NOT A VALID NUMBER (VALUE 3 OF 6, PHI)"},
      {"UNKNOWN RECORD", "x\n", 1, "ERROR -- UNKNOWN RECORD, LINE 1: 'x' IS NOT A VALID NUMBER (VALUE 1 OF 1)"},
  };
  for (const Case& c : cases) {
    LineSource src;
    src.openText(c.text);
    const CatalogueRecord* r = catalogueRecordForGroup(c.group, c.count);
    std::vector<int32_t> ints(c.count);
    std::vector<double> reals(c.count);
    std::vector<FreeTarget> targets;
    for (size_t i = 0; i < c.count; ++i) {
      if (r != nullptr && r->fields[i].kind == FieldKind::Integer) {
        targets.push_back(&ints[i]);
      } else {
        targets.push_back(&reals[i]);
      }
    }
    try {
      readFree(src, c.group, targets);
      ADD_FAILURE() << c.group << ": no error";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.message, c.expected);
    }
  }
}

}  // namespace
}  // namespace torvek
