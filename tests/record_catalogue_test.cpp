// The input description against the readers: every read the engine makes
// from every example deck is a described record with the same number of
// values of the same kinds, every described record is read, the places the
// description gives (conditions and counts) predict exactly the reads, and
// the readers' messages name the field from it. Its one table of unit
// spellings against UDUNITS-2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine_read_log.h"
#include "input/record_catalogue.h"
#include "text/run_stop.h"
#include "units.h"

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

namespace torvek {
namespace {

// A deck of two problems that reaches the records no example holds: a
// specified point, a tapered elastic section, a nonlinear section with bars,
// strands and the one-value records of N8 and N10, user-defined
// moment-curvature sets, a restraint, wales, p-y reduction factors and a
// specified pressure table with user p-y curves. Its values are plain
// enough for every reader to take them.
constexpr const char* kRareRecordsDeck =
    "RARE RECORDS: TAPERED AND NONLINEAR SECTIONS, WALES, USER EI SETS\n"
    "1 1 2 2 1 1 1 2 2 1 1 0 1 1 0\n"
    "20 6.0 12.0 0.0001 60.0 12.0 120.0 100 0 0 0\n"
    "1 0 0.0 0.0\n"
    "0 5 1\n"
    "5 10 2\n"
    "1 1 0 0\n"
    "'TAPERED'\n"
    "12 0 12 0 0 0 0 0\n"
    "0 0 0 100 0 0 0 0 29000000 0 0 1\n"
    "12 0 12 0 0 0 0 0\n"
    "0 0 0 80 0 0 0 0 29000000 0 0\n"
    "0 0 0 0 0 0 0 0 0\n"
    "' '\n"
    "2 2 10 1\n"
    "'USER EI'\n"
    "12 0 0 0 0 0 0 0 29000000\n"
    "10 12 12 0 0 0 0 0 0 0 0\n"
    "0 4000 0 0 29000000 60000 0 0 0 0\n"
    "' '\n"
    "0 2 0 0 1 1.0 1.0 2.0 29000000 60000 0\n"
    "0 0 0 0 0 0 0 0 0 0\n"
    "0 1.0 0.79 3.0 3.0\n"
    "0 0 0 0 1 0.5 0.15 2.0 270000 0 0 0\n"
    "0 0.5 0.15 -3.0 -3.0\n"
    "2 0 0 0 0\n"
    "0\n"
    "0\n"
    "0 1 0 1 0 0 0 0 0 0 0\n"
    "0 0 1 1 0 0\n"
    "0\n"
    "0\n"
    "0\n"
    "0 4\n"
    "0 0\n"
    "1000000 0.0001\n"
    "2000000 0.001\n"
    "3000000 0.01\n"
    "0 0\n"
    "0 0\n"
    "0\n"
    "1\n"
    "0 5 1 0 0\n"
    "3 1.0 29000000 10 15 8 0\n"
    "2\n"
    "1 0 0 0\n"
    "2 0 0 0\n"
    "1\n"
    "0 1 1\n"
    "2\n"
    "0 0\n"
    "120 10\n"
    "0 2 1.0 1.0\n"
    "0 0\n"
    "1 -100\n"
    "20 2 1.0 1.0\n"
    "0 0\n"
    "1 -100\n"
    "1\n"
    "RARE RECORDS: SECOND PROBLEM, BARE ELASTIC WALL\n"
    "1 0 1 1 0 0 1 2 0 0 0 0 0 0 0\n"
    "20 6.0 12.0 0.0001 60.0 12.0 120.0 100 0 0 0\n"
    "0 10 1\n"
    "1 1 0 0\n"
    "'PLAIN'\n"
    "12 0 12 0 0 0 0 0\n"
    "0 0 0 100 0 0 0 0 29000000 0 0 0\n"
    "0 0 0 0 0 0 0 0 0\n"
    "' '\n"
    "0 0\n"
    "1\n"
    "1 0 20 -100 0 0\n"
    "0\n"
    "0 2 1.0 1.0\n"
    "0 0\n"
    "1 -100\n"
    "20 2 1.0 1.0\n"
    "0 0\n"
    "1 -100\n"
    "0\n";

// The decks the description is held against: every example and the deck of
// the rare records.
std::vector<std::filesystem::path> describedDecks() {
  std::vector<std::filesystem::path> decks = testing_support::exampleDecks();
  const std::filesystem::path rare =
      std::filesystem::temp_directory_path() / ("torvek-rare-records-" + std::to_string(::getpid()) + ".dat");
  std::ofstream(rare) << kRareRecordsDeck;
  decks.push_back(rare);
  return decks;
}

double numberOf(const testing_support::LoggedRead& read, size_t k) {
  return read.kinds[k] == 'T' ? 0.0 : std::strtod(read.values[k].c_str(), nullptr);
}

// The description walked problem by problem, fed with the values the
// readers stored, names the record of every read in turn, and no more: its
// conditions and counts say exactly which records a deck holds. Every
// described field is read by some deck.
TEST(RecordCatalogue, PlacesPredictEveryReadAndEveryRecordIsRead) {
  std::set<std::string_view> read;
  for (const auto& deck : describedDecks()) {
    SCOPED_TRACE(deck.filename().string());
    const auto run = testing_support::runLogged(deck);
    ASSERT_FALSE(run.reads.empty());
    // A run that stops (the soil does not reach the excavation) reads no
    // further: the walk ends with the last read.
    const bool stopped = run.report.find("RUN STOPPED") != std::string::npos;
    size_t next = 0;
    bool another = true;
    while (another) {
      const DescribedWalk walk = walkDescribedProblem([&](const CatalogueRecord& r, std::vector<double>& values) {
        if (next == run.reads.size()) {
          if (stopped) return false;
          ADD_FAILURE() << "the description expects " << r.id << " after the last read";
          return false;
        }
        const auto& got = run.reads[next];
        const CatalogueRecord* actual = catalogueRecordForGroup(got.group, got.values.size());
        if (actual != &r) {
          ADD_FAILURE() << "line " << got.firstLine << ": the readers read " << got.group
                        << ", the description expects " << r.id;
          return false;
        }
        for (size_t k = 0; k < got.values.size(); ++k) values.push_back(numberOf(got, k));
        read.insert(r.id);
        ++next;
        return true;
      });
      if (stopped && !walk.completed && walk.error.empty() && next == run.reads.size()) break;
      ASSERT_TRUE(walk.completed) << walk.error;
      another = walk.anotherProblem;
    }
    EXPECT_EQ(next, run.reads.size()) << "reads after the last problem the description expects";
    if (deck.filename().string().rfind("torvek-rare-records", 0) == 0) std::filesystem::remove(deck);
  }
  for (const CatalogueRecord& r : recordCatalogue()) EXPECT_TRUE(read.count(r.id)) << "no deck reads " << r.id;
}

// The expressions of the places: precedence, short-circuit evaluation of a
// record not read, and the errors that name what is wrong.
TEST(RecordCatalogue, PlaceExpressionsEvaluate) {
  const std::map<std::string, double> read = {{"control.a", 2}, {"control.b", 0}, {"rec.n", 7}};
  const CatalogueValues values = [&](std::string_view r, std::string_view f) -> std::optional<double> {
    auto it = read.find(std::string(r) + "." + std::string(f));
    return it == read.end() ? std::nullopt : std::optional<double>(it->second);
  };
  struct Case {
    const char* text;
    std::optional<double> value;
    const char* error;  // part of the message when the value is missing
  };
  const Case cases[] = {
      {"rec.n", 7, ""},
      {"control.a >= 2", 1, ""},
      {"control.a != 2", 0, ""},
      {"control.a = 2 and control.b = 0", 1, ""},
      {"control.b > 0 or control.a < 3", 1, ""},
      {"not (control.a = 2 and control.b = 0)", 0, ""},
      {"not control.b = 1", 1, ""},
      {"control.b > 0 and never.read > 1", 0, ""},  // the right side is not looked at
      {"control.a > 0 or never.read > 1", 1, ""},
      {"control.a > 0 and never.read > 1", std::nullopt, "never.read has not been read"},
      {"control.a >", std::nullopt, "an operand missing"},
      {"(control.a = 2", std::nullopt, "')' missing"},
      {"control", std::nullopt, "'control' is not record.field"},
      {"control.a = 2x", std::nullopt, "'2x' is not a whole number"},
      {"control.a 2", std::nullopt, "unexpected '2'"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<double> got = evaluateCatalogueExpression(c.text, values, &error);
    EXPECT_EQ(got, c.value) << c.text;
    if (!c.value) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
  // Every condition and count of the description is an expression.
  const CatalogueValues anything = [](std::string_view, std::string_view) { return std::optional<double>(1.0); };
  auto parses = [&](std::string_view text, std::string_view where) {
    std::string error;
    if (!text.empty()) {
      EXPECT_TRUE(evaluateCatalogueExpression(text, anything, &error)) << where << ": " << error;
    }
  };
  for (const CatalogueRecord& r : recordCatalogue()) {
    parses(r.place.when, r.id);
    parses(r.place.count, r.id);
  }
  for (const CatalogueRepetition& r : catalogueRepetitions()) {
    parses(r.when, r.id);
    parses(r.count, r.id);
  }
  parses(kAnotherProblemFollows, "continuation");
}

// The one table of unit spellings, against UDUNITS-2: the model's spelling
// and the deck's (UDUNITS-2) spelling of a kind are the same unit, the US and
// SI units of a kind measure the same thing, and the written spelling is the
// UDUNITS-2 one with the pound of force written lb. Every kind has its name.
TEST(RecordCatalogue, UnitSpellingsAgreeWithUdunits) {
  const auto& kinds = quantityDescriptions();
  for (size_t i = 0; i < kinds.size(); ++i) {
    const QuantityDescription& q = kinds[i];
    SCOPED_TRACE(std::string(q.name));
    EXPECT_EQ(static_cast<size_t>(q.kind), i) << "the table is in the order of QuantityKind";
    EXPECT_FALSE(q.name.empty());
    EXPECT_FALSE(q.what.empty());
    if (q.udunits.us.empty()) continue;
    for (int code : {1, 2}) {
      std::string error;
      const std::string deck(q.udunits.in(code)), model(q.model.in(code));
      const std::optional<double> one = torvek_model::convertUnit(1.0, model, deck, error);
      ASSERT_TRUE(one) << model << " to " << deck << ": " << error;
      EXPECT_NEAR(*one, 1.0, 1e-12) << model << " is not " << deck;
      std::string written;
      for (size_t k = 0; k < deck.size(); ++k) {
        if (deck.compare(k, 3, "lbf") == 0) {
          written += "lb";
          k += 2;
        } else {
          written += deck[k];
        }
      }
      EXPECT_EQ(q.written.in(code), written);
    }
    std::string error;
    EXPECT_TRUE(torvek_model::convertUnit(1.0, std::string(q.udunits.us), std::string(q.udunits.si), error))
        << q.udunits.us << " and " << q.udunits.si << ": " << error;
  }
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// The units a form offers for a kind of quantity all convert to the kind's
// deck unit (a moment of inertia per unit width, which the model multiplies
// by the analysis width, once the width is taken off), and kinds of one name
// offer the same. (A form adds the deck unit when it is not offered.)
TEST(RecordCatalogue, OfferedUnitsConvertToTheDeckUnit) {
  std::map<std::string_view, const QuantityDescription*> byName;
  for (const QuantityDescription& q : quantityDescriptions()) {
    SCOPED_TRACE(std::string(q.name));
    auto [first, added] = byName.emplace(q.name, &q);
    if (!added) {
      EXPECT_EQ(q.offered, first->second->offered) << "kinds of one name offer different units";
    }
    if (q.offered.empty()) continue;
    for (std::string_view offered : q.offered) {
      std::string unit(offered), error;
      if (q.kind == QuantityKind::Inertia && unit.find('/') != std::string::npos) unit.erase(unit.find('/'));
      EXPECT_TRUE(torvek_model::convertUnit(1.0, unit, std::string(q.udunits.si), error)) << offered << ": " << error;
    }
  }
}

}  // namespace
}  // namespace torvek
