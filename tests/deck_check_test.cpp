// `torvek check` against the engine: for every example and every field, the
// value check lists is the value the engine's readers stored during a run
// and the value the report echoes; a table of mistaken decks, each giving its
// warning; no warning on the examples but those whose mistake is real (nil
// active pressure, soil ending at the excavation); the command line (exit
// codes, --json, help).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "check_command.h"
#include "deck_warnings.h"
#include "engine_read_log.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace torvek_app {
namespace {

std::string valueText(const DeckValue& v) {
  switch (v.kind) {
    case torvek::FieldKind::Integer: return std::to_string(v.integer);
    case torvek::FieldKind::Real: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.real);
      return buf;
    }
    default: return v.text;
  }
}

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("torvek-check-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

fs::path writeDeck(const std::string& name, const std::string& text) {
  fs::path p = scratch(name);
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Every read of a run, in order, is a record of the check's listing with the
// same group, lines and values.
TEST(DeckCheck, ListsExactlyWhatTheEngineReads) {
  for (const fs::path& deck : torvek::testing_support::exampleDecks()) {
    const auto run = torvek::testing_support::runLogged(deck);
    const DeckListing listing = listDeck(deck.string());
    ASSERT_TRUE(listing.readable) << deck << ": " << listing.error;
    // A run that stops in its earth-pressure or p-y generation has read the
    // deck up to there; check reads on.
    if (run.report.find("RUN STOPPED") != std::string::npos) {
      ASSERT_LE(run.reads.size(), listing.records.size()) << deck.filename();
    } else {
      ASSERT_EQ(listing.records.size(), run.reads.size()) << deck.filename();
    }
    for (size_t i = 0; i < run.reads.size(); ++i) {
      const auto& want = run.reads[i];
      const DeckRecord& got = listing.records[i];
      ASSERT_EQ(got.group, want.group) << deck.filename() << " read " << i;
      EXPECT_EQ(got.firstLine, want.firstLine) << deck.filename() << " " << want.group;
      EXPECT_EQ(got.lastLine, want.lastLine) << deck.filename() << " " << want.group;
      ASSERT_NE(got.record, nullptr) << want.group;
      ASSERT_EQ(got.values.size(), want.values.size()) << want.group;
      for (size_t k = 0; k < want.values.size(); ++k) {
        EXPECT_EQ(valueText(got.values[k]), want.values[k])
            << deck.filename() << " line " << want.firstLine << " " << got.record->fields[k].name;
      }
    }
  }
}

// Numbers of the report's echo lines that start with `label`, in order.
std::vector<double> echoed(const std::string& report, const std::string& label) {
  std::vector<double> out;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, label.size(), label) != 0) continue;
    const size_t eq = line.find('=', label.size());
    if (eq == std::string::npos) continue;
    out.push_back(std::strtod(line.c_str() + eq + 1, nullptr));
  }
  return out;
}

// The echo of the report holds, for each problem, the value check lists, to
// the echo's precision (US heights and water depths in feet).
TEST(DeckCheck, ValuesAgreeWithTheReportEcho) {
  struct Echo {
    const char* id;
    const char* field;
    const char* label;
    bool inchesToFeet;  // the echo shows feet in US units
    double relTol;
  };
  const Echo echoes[] = {
      {"control", "numSpecifiedPoints", "NO OF POINTS FOR SPECIFIED DEFLECTIONS", false, 0},
      {"control", "numWallSections", "NO OF WALL SECTIONS", false, 0},
      {"control", "numCrossSections", "NO OF CROSS SECTIONS  ", false, 0},
      {"control", "numPyModFactors", "NO OF P-Y MODIFICATION FACTORS", false, 0},
      {"control", "numUserPyCurves", "NO OF USER-SPECIFIED SOIL RESISTANCE", false, 0},
      {"control", "numTieBacks", "NO OF TIE BACKS", false, 0},
      {"control", "numStruts", "NO OF STRUTS/RAKERS", false, 0},
      {"geometry", "numIncrements", "NUMBER OF INCREMENTS", false, 0},
      {"geometry", "incrementLength", "INCREMENT LENGTH", false, 1e-3},
      {"geometry", "wallHeight", "HEIGHT OF WALL", true, 1e-3},
      {"wall", "freeHeight", "FREE HEIGHT OF WALL", true, 1e-3},
      {"wall", "widthActive", "WIDTH FOR EARTH PRESSURE, WA", false, 1e-3},
      {"wall", "widthPassive", "WIDTH FOR SOIL RESISTANCE, WP", false, 1e-3},
      {"wall", "waterDepthBackfill", "DEPTH TO THE WATER TABLE AT BACKFILL", true, 1e-3},
      {"wall", "activeModifier", "MODIFICATION FOR ACTIVE EARTH PRESSURE", false, 1e-3},
      {"surface", "uniformSurfacePressure", "UNIFORM SURFACE PRESSURE", false, 1e-3},
  };
  int compared = 0;
  for (const fs::path& deck : torvek::testing_support::exampleDecks()) {
    const auto run = torvek::testing_support::runLogged(deck);
    const DeckListing listing = listDeck(deck.string());
    for (const Echo& e : echoes) {
      // The echo lines of all problems, in order; a problem that stopped
      // before a block has no line for it, and is then the last one.
      const std::vector<double> lines = echoed(run.report, std::string(6, ' ') + e.label);
      std::vector<double> listed;
      std::vector<int> units;
      for (const DeckProblem& p : listing.problems) {
        if (const DeckRecord* r = listing.first(p.number, e.id)) {
          listed.push_back(r->number(e.field));
          units.push_back(p.unitsSelector);
        }
      }
      ASSERT_LE(lines.size(), listed.size()) << deck.filename() << " " << e.label;
      for (size_t i = 0; i < lines.size(); ++i) {
        const double want = e.inchesToFeet && units[i] == 1 ? listed[i] / 12.0 : listed[i];
        EXPECT_NEAR(lines[i], want, e.relTol * std::fabs(want) + 1e-3) << deck.filename() << " " << e.field;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 200);
}

// The examples warn of nothing (the demo above all, the first deck a
// newcomer runs), except the two whose generated active pressure is nil
// above the excavation (cohesion carries the cut), the one made to stop for
// soil that ends at the excavation, and the clays and the silt whose
// strength grows down a layer that the excavation cuts (their p-y curves
// take the layer's top strength at the excavation).
TEST(DeckWarnings, NoneOnTheExamplesButTheNilPressureAndCutLayerOnes) {
  const std::map<std::string, std::set<std::string>> expected = {
      {"stiff_clay_free_water", {"zero-active-pressure", "cut-layer"}},
      {"soldier_pile_silt", {"zero-active-pressure", "cut-layer"}},
      // Its soil ends at the excavation, and the run stops as the warning says.
      {"earth_pressure_stop", {"soil-short"}},
      {"layered_clay", {"cut-layer"}},
      {"soft_clay_anchored", {"cut-layer"}},
      {"two_stage_results", {"cut-layer"}},
      // The carried-stage example's soft clay gains strength with depth, and
      // each stage's excavation cuts it.
      {"carried_strutted_clay", {"cut-layer"}},
  };
  for (const fs::path& deck : torvek::testing_support::exampleDecks()) {
    std::set<std::string> codes;
    std::string all;
    for (const auto& w : deckWarnings(listDeck(deck.string()))) {
      codes.insert(w.code);
      all += formatWarning(w) + "\n";
    }
    auto it = expected.find(deck.stem().string());
    EXPECT_EQ(codes, it == expected.end() ? std::set<std::string>{} : it->second) << deck.filename() << "\n" << all;
  }
}

std::string exampleText(const char* name) { return torvek::testing_support::example(name); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Mistakes an engineer makes, each from an example with one thing wrong; the
// warning names its record and field.
TEST(DeckWarnings, MistakesGiveTheirWarning) {
  struct Case {
    const char* name;
    std::string deck;
    const char* code;
    const char* group;
    const char* field;
    const char* says;  // a phrase the message must hold
  };
  const std::string cantilever = exampleText("cantilever_sand");
  const std::string si = exampleText("sheet_pile_si_layered");
  const std::string soldier = exampleText("tieback_soldier_pile");
  const std::string stages = exampleText("two_stage_excavation");
  const std::string clayCut =
      "CLAY CUT, RANKINE\n1 0 1 1 0 2 2 0 0 0 0 0 0 0 0\n60 6.0 12.0 0.0001 144.0 12.0 360.0 100 0 0 0\n0 30 1\n"
      "1 1 0 0\n'S'\n22 0 22 9 0 0 0 0\n0 0 0 84.7 0 0 0 0 29000000 0 0 0\n0 0 0 0 0 0 0 0 0\n'S'\n0 0\n0\n0\n"
      "144 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n3 0 480\n0.0723 13.9 0 0.005 0 0\n0.0723 13.9 0 0.005 0 0\n0\n";
  const std::string demo = exampleText("demo");
  // The demo held by nothing: no curves, no tie-back and its wales.
  std::string unheld = replaced(demo, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 0", "1 0 1 1 0 0 0 0 0 0 0 0 0 0 0");
  unheld = unheld.substr(0, unheld.find("5 1.5 29000000")) + "0\n";
  // The shafts and piles in SI, their areas still in mm^2 by their size.
  const std::string shaftsSi = replaced(
      torvek::testing_support::readFile(fs::path(TORVEK_SOURCE_DIR) / "examples/sections/shafts_and_piles.dat"),
      "1 0 5 5 0 0 0 0 0 1 0 0 0 0 0", "2 0 5 5 0 0 0 0 0 1 0 0 0 0 0");
  const Case cases[] = {
      {"user p-y curve below the toe", replaced(demo, "60 10 1 1\n", "64 10 1 1\n"), "curve-station",
       "USER P-Y CURVE RECORD", "station", "Give the curve at the toe (station 60)"},
      {"wales without tie-backs",
       replaced(replaced(demo, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 0", "1 0 1 1 0 0 0 5 0 0 0 0 1 1 0"),
                "5 1.5 29000000 20 15 8 20000\n", ""),
       "wales-idle", "PROGRAM CONTROL RECORD", "walesOption", "carry nothing"},
      {"a wall held by nothing", unheld, "no-support", "PROGRAM CONTROL RECORD", "numUserPyCurves", "no support"},
      {"SI bar areas in mm^2", shaftsSi, "section-area-unit", "CROSS SECTION 2 RECORD N5", "barArea", "mm^2"},
      {"SI strand areas in mm^2", shaftsSi, "section-area-unit", "CROSS SECTION 3 RECORD STRAND", "area", "mm^2"},
      {"free height in feet", replaced(cantilever, "120.0 12.0 12.0 1000.0", "10.0 12.0 12.0 1000.0"), "free-height",
       "WALL INFORMATION RECORD", "freeHeight", "looks like feet"},
      {"inertia in m^4 (SI)", replaced(si, "0 0 0 3.42E8 0", "0 0 0 3.42E-4 0"), "inertia-unit",
       "CROSS SECTION 1 RECORD D", "p3", "m^4"},
      {"modulus in MPa (SI)", replaced(si, "0 0 0 0 2.1E8 0", "0 0 0 0 2.1E5 0"), "modulus-unit",
       "CROSS SECTION 1 RECORD D", "p8", "MPa"},
      {"modulus in ksi", replaced(cantilever, "0 0 0 0 29000000 0 0 0", "0 0 0 0 29000 0 0 0"), "modulus-unit",
       "CROSS SECTION 1 RECORD D", "p8", "kips"},
      {"soil type off the list", replaced(cantilever, "\n4 0.0 360.0\n", "\n8 0.0 360.0\n"), "soil-type",
       "SOIL LAYER RECORD", "soilType", "generated as soft clay"},
      {"unit weight in pcf", replaced(cantilever, "0.0694 0.0 30.0", "120 0.0 30.0"), "unit-weight-unit",
       "SOIL PROPERTIES AT LAYER TOP", "gamma", "lb/ft^3"},
      {"unit weight in g/cm^3 (SI)", replaced(si, "18.5 0 33.0", "1.85 0 33.0"), "unit-weight-unit",
       "SOIL PROPERTIES AT LAYER TOP", "gamma", "9.81"},
      {"clay strength in psf", replaced(soldier, "0.0723 10.4 0 0.005", "0.0723 1500 0 0.005"), "strength-unit",
       "SOIL PROPERTIES AT LAYER TOP", "C", "lb/ft^2"},
      {"subgrade modulus in MN/m^3 (SI)", replaced(si, "18.5 0 33.0 0 0 0", "18.5 0 33.0 0 16 0"), "subgrade-unit",
       "SOIL PROPERTIES AT LAYER TOP", "KPY", "MN/m^3"},
      {"increment length in feet", replaced(cantilever, "60 6.0 12.0", "60 0.5 12.0"), "wall-length-unit",
       "WALL GEOMETRY RECORD", "incrementLength", "feet"},
      {"surface pressure in psf", replaced(soldier, "0.0 0 0 0 0 0 ", "250 0 0 0 0 0 "), "pressure-unit",
       "SURFACE PRESSURE RECORD", "uniformSurfacePressure", "lb/ft^2"},
      {"numbers left over on a line", replaced(cantilever, "0 30 1\n", "0 30 1 2\n"), "values-left-over",
       "WALL SECTION RECORDS", "crossSectionNumber", "\"2\""},
      {"name with blanks not quoted", replaced(cantilever, "'PZ22'\n", "PZ22 SHEET PILE\n"), "name-cut",
       "CROSS SECTION 1 RECORD H", "secondName", "quotes"},
      {"tie-back line left after its count went to 0",
       replaced(cantilever, "'PZ22'\n0 0\n0\n0\n", "'PZ22'\n0 0\n0\n0\n5 1.5 29000000 20 15 8 20000\n"), "free-height",
       "WALL INFORMATION RECORD", "freeHeight", "moved by a record"},
      {"a note read as a value",
       replaced(stages, "0 0 0 84.7 0 0 0 0 29000000 0 0 0    I = 84.7", "0 0 0 84.7 0 0 0 0 29000000 0 0    I = 84.7"),
       "annotation-read", "CROSS SECTION 1 RECORD D", "", "a word was read as a value"},
      {"zero active pressure in a clay cut", clayCut, "zero-active-pressure", "PROGRAM CONTROL RECORD",
       "earthPressureOption", "optional active"},
      {"continuation code ends the run before the next stage",
       replaced(stages, "1                                    continuation: stage 2 follows", "0"), "lines-after-end",
       "CONTINUATION CODE", "", "never read"},
      {"continuation code asks for a missing problem",
       replaced(soldier, "0                                    continuation: the run ends", "1"), "missing-problem",
       "CONTINUATION CODE", "continuationCode", "file ends"},
      {"soil stops above the toe", replaced(soldier, "3 240.0 600.0", "3 240.0 300.0"), "soil-short",
       "SOIL LAYER RECORD", "xBottom", "toe"},
      {"tie-back below the excavation", replaced(soldier, "8.0 2.0 29000000 25", "25.0 2.0 29000000 25"),
       "support-depth", "TIE BACK RECORD", "depth", "outside the retained height"},
      {"wall barely below the excavation",
       replaced(replaced(cantilever, "120.0 12.0 360.0", "340.0 12.0 360.0"), "120.0 12.0 12.0 1000.0",
                "340.0 12.0 12.0 1000.0"),
       "embedment", "WALL INFORMATION RECORD", "freeHeight", "embedment"},
      {"SI surcharge distance in metres",
       replaced(si, "0 0 0 0 0 0\n0\n3 0 0", "0 0 0 0 0 0\n1\n2 10.0 1.5 0 0 1.0\n3 0 0"), "surcharge-distance-unit",
       "SURCHARGE RECORD", "x", "millimetres"},
  };
  for (const Case& c : cases) {
    const fs::path p = writeDeck("mistake.dat", c.deck);
    const DeckListing deck = listDeck(p.string());
    const auto warnings = deckWarnings(deck);
    bool found = false;
    std::string all;
    for (const auto& w : warnings) {
      all += formatWarning(w) + "\n";
      if (w.code == c.code && w.group.find(c.group) == 0 && w.field == c.field &&
          w.message.find(c.says) != std::string::npos) {
        found = true;
        // The line named is the record's own.
        bool lineOk = false;
        for (const DeckRecord& r : deck.records)
          if (r.group == w.group && r.firstLine == w.line) lineOk = true;
        // A record the run stops on is not listed; its warning names the line of the word read.
        if (w.code != "annotation-read") {
          EXPECT_TRUE(lineOk) << c.name << ": line " << w.line;
        }
      }
    }
    EXPECT_TRUE(found) << c.name << ": no " << c.code << " warning on " << c.group << "." << c.field << "\n" << all;
  }
}

// After a run the nil-pressure warning is judged by the pressure the run
// generated (its results give depths in feet, the wall record H in inches):
// the resultant of the load down to H = 144 in, against 2% of what the clay
// would give without cohesion (about 180 lb here).
TEST(DeckWarnings, NilActivePressureJudgedByTheRunsPressure) {
  const std::string clayCut =
      "CLAY CUT, RANKINE\n1 0 1 1 0 2 2 0 0 0 0 0 0 0 0\n60 6.0 12.0 0.0001 144.0 12.0 360.0 100 0 0 0\n0 30 1\n"
      "1 1 0 0\n'S'\n22 0 22 9 0 0 0 0\n0 0 0 84.7 0 0 0 0 29000000 0 0 0\n0 0 0 0 0 0 0 0 0\n'S'\n0 0\n0\n0\n"
      "144 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n3 0 480\n0.0723 13.9 0 0.005 0 0\n0.0723 13.9 0 0.005 0 0\n0\n";
  const DeckListing deck = listDeck(writeDeck("clay_cut.dat", clayCut).string());
  auto runWithLoad = [](double load) {
    RunResults run;
    ProblemResults p;
    p.unitsCode = 1;
    for (double ft : {0.0, 6.0, 12.0}) p.pressure.push_back({ft, load});
    p.pressure.push_back({20.0, 1e6});  // below H: not part of the retained height's resultant
    run.problems.push_back(p);
    return run;
  };
  struct Case {
    const char* name;
    std::optional<RunResults> run;
    const char* says;  // "" for no warning
  } cases[] = {
      {"no run: the estimate from the soil", std::nullopt, "will be zero or next to it"},
      {"the run generated none", runWithLoad(0.0), "its resultant is 0,"},
      {"the run generated little", runWithLoad(1.0), "its resultant is 144,"},
      {"the run generated enough", runWithLoad(10.0), ""},
  };
  for (const Case& c : cases) {
    std::string all;
    int found = 0;
    for (const auto& w : deckWarnings(deck, c.run ? &*c.run : nullptr)) {
      all += formatWarning(w) + "\n";
      if (w.code == "zero-active-pressure") {
        ++found;
        EXPECT_NE(w.message.find(c.says), std::string::npos) << c.name << "\n" << all;
      }
    }
    EXPECT_EQ(found, *c.says == '\0' ? 0 : 1) << c.name << "\n" << all;
  }
}

// The command line: listing, JSON, exit codes and the run's own message.
class CheckCommand : public ::testing::Test {
 protected:
  struct Result {
    int status = 0;
    std::string out, err;
  };
  Result run(const std::string& args) {
    const fs::path out = scratch("stdout.txt"), err = scratch("stderr.txt");
    const std::string cmd =
        std::string("'") + TORVEK_CLI + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int rc = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = torvek::testing_support::readFile(out);
    r.err = torvek::testing_support::readFile(err);
    return r;
  }
  std::string example(const char* name) {
    return "'" + (fs::path(TORVEK_SOURCE_DIR) / "examples" / (std::string(name) + ".dat")).string() + "'";
  }
};

TEST_F(CheckCommand, ListsFieldsWithUnitsAndThePlan) {
  const Result r = run("check " + example("demo"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  line 3  WALL GEOMETRY RECORD -- Wall geometry and solution control"), std::string::npos);
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n +incrementLength +6 +in\n")));
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n +depth +5 +ft\n")));  // the tie-back's depth, in feet
  EXPECT_NE(r.out.find("No warnings."), std::string::npos);
  EXPECT_NE(r.out.find("p-y curves: 5 user curves from the deck"), std::string::npos);
  EXPECT_NE(r.out.find("continuation code 0: the run ends after this problem"), std::string::npos);
}

TEST_F(CheckCommand, JsonHoldsEveryFieldRead) {
  const Result r = run("check --json " + example("two_stage_excavation"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  const DeckListing listing =
      listDeck((fs::path(TORVEK_SOURCE_DIR) / "examples" / "two_stage_excavation.dat").string());
  ASSERT_EQ(j["records"].size(), listing.records.size());
  EXPECT_EQ(j["problems"].size(), 2u);
  EXPECT_EQ(j["problems"][1]["continuationCode"], 2);
  for (size_t i = 0; i < listing.records.size(); ++i) {
    const auto& rec = j["records"][i];
    EXPECT_EQ(rec["line"], listing.records[i].firstLine);
    ASSERT_EQ(rec["fields"].size(), listing.records[i].values.size());
  }
  const auto& tie = j["records"][std::find_if(listing.records.begin(), listing.records.end(),
                                              [](const DeckRecord& d) { return d.group == "TIE BACK RECORD"; }) -
                                 listing.records.begin()];
  EXPECT_EQ(tie["fields"][0]["name"], "depth");
  EXPECT_EQ(tie["fields"][0]["value"], 6.0);
  EXPECT_EQ(tie["fields"][0]["unit"], "ft");
  EXPECT_TRUE(j["warnings"].empty());
}

// A deck the run would stop on: check stops with the run's message.
TEST_F(CheckCommand, UnreadableDeckGivesTheRunsMessage) {
  const std::string bad = replaced(exampleText("cantilever_sand"), "60 6.0 12.0", "60 6,0 12.0");
  const fs::path deck = writeDeck("bad.dat", bad);
  const Result check = run("check '" + deck.string() + "'");
  EXPECT_EQ(check.status, 3);
  const fs::path outDir = scratch("badrun");
  const Result engine = run("-o '" + outDir.string() + "' '" + deck.string() + "'");
  ASSERT_FALSE(check.err.empty());
  EXPECT_NE(engine.err.find(check.err.substr(0, check.err.size() - 1)), std::string::npos)
      << check.err << " / " << engine.err;
  EXPECT_NE(check.err.find("maxIterations"), std::string::npos) << check.err;
}

// A deck that asks for an echo only is readable: check lists what the run
// reads (up to the wall geometry), says in the plan that the run stops there
// by the deck's own request, and warns once (a negative value may be a slip);
// the run agrees and reads no more.
TEST_F(CheckCommand, AnEchoOnlyDeckIsListedAsWhatTheRunWillDo) {
  const std::string demo = exampleText("demo");
  const struct {
    const char* name;
    std::string deck;
    const char* field;
    const char* says;
  } cases[] = {
      {"iterations", replaced(demo, "360.0 100 0 0 0", "360.0 -1 0 0 0"), "maxIterations",
       "the maximum number of iterations is -1, so the run echoes the input up to the wall geometry and ends (END "
       "OF ANALYSIS) without analysis and without a message; nothing after it is read"},
      {"points", replaced(demo, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 0", "1 -2 1 1 0 0 0 5 0 0 1 0 1 1 0"),
       "numSpecifiedPoints",
       "the count of specified deflections and slopes is -2, so the run echoes the input up to the wall geometry "
       "and ends (END OF ANALYSIS) without analysis and without a message; nothing after it is read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path deck = writeDeck(std::string("echo_") + c.name + ".dat", c.deck);
    const Result r = run("check '" + deck.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("  the deck stops the run after its echo by its own request: " + std::string(c.says)),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("The run would stop here"), std::string::npos);
    const DeckListing listing = listDeck(deck.string());
    ASSERT_TRUE(listing.readable) << listing.error;
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_TRUE(listing.problems[0].endsAfterEcho);
    EXPECT_EQ(listing.records.back().group, "WALL GEOMETRY RECORD");
    const auto warnings = deckWarnings(listing);
    ASSERT_EQ(warnings.size(), 1u) << formatWarning(warnings[0]);
    EXPECT_EQ(warnings[0].code, "echo-only");
    EXPECT_EQ(warnings[0].field, c.field);
    EXPECT_NE(warnings[0].message.find("The 72 non-blank lines after it (first at line 4) are never read."),
              std::string::npos)
        << warnings[0].message;
    // The run reads what the listing lists.
    EXPECT_EQ(torvek::testing_support::runLogged(deck).reads.size(), listing.records.size());
  }
}

TEST_F(CheckCommand, HelpPointsToTheReference) {
  for (const char* args : {"--help", "check --help"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_NE(r.out.find("docs/input-reference.md"), std::string::npos) << args << "\n" << r.out;
  }
  EXPECT_EQ(run("check").status, 2);
  EXPECT_EQ(run("check '/nonexistent/deck.dat'").status, 2);
}

// After a run the warnings follow the summary; the engine's files are those
// of a run without them (the golden tests hold the files themselves).
TEST_F(CheckCommand, RunPrintsWarningsAfterTheSummary) {
  const fs::path outDir = scratch("warnrun");
  const Result r = run("-o '" + outDir.string() + "' " + example("stiff_clay_free_water"));
  EXPECT_EQ(r.status, 0);
  const size_t summary = r.out.find("The run ended normally");
  const size_t warning = r.out.find("WARNING -- PROGRAM CONTROL RECORD, LINE 2, earthPressureOption");
  ASSERT_NE(warning, std::string::npos) << r.out;
  EXPECT_LT(summary, warning);
  EXPECT_EQ(torvek::testing_support::readFile(outDir / "stiff_clay_free_water.out").find("WARNING"), std::string::npos);
}

}  // namespace
}  // namespace torvek_app

namespace torvek_app {
namespace {

// The README's annotated deck is the beginning of a real example, so it
// stays a deck that reads and warns of nothing.
TEST(DeckDocs, ReadmeDeckIsTheExamplesBeginning) {
  const std::string readme = torvek::testing_support::readFile(fs::path(TORVEK_SOURCE_DIR) / "README.md");
  const std::string example = exampleText("two_stage_excavation");
  std::string firstTen;
  std::istringstream in(example);
  std::string line;
  for (int i = 0; i < 10 && std::getline(in, line); ++i) firstTen += line + "\n";
  EXPECT_NE(readme.find("```\n" + firstTen + "```\n"), std::string::npos);
  EXPECT_NE(readme.find("docs/input-reference.md"), std::string::npos);
}

}  // namespace
}  // namespace torvek_app

namespace torvek_app {
namespace {

// The whole-run fuzz corpus (inputs that reach deep paths of the readers):
// check lists, warns and writes JSON for each without a fault.
TEST(DeckCheck, FuzzCorpusNeverFaultsTheCheck) {
  int decks = 0;
  for (const auto& e : fs::directory_iterator(fs::path(TORVEK_SOURCE_DIR) / "fuzz" / "corpus" / "whole_run")) {
    const DeckListing deck = listDeck(e.path().string());
    std::ostringstream os;
    printDeckText(os, e.path().filename().string(), deck);
    const auto j = nlohmann::json::parse(deckJson(e.path().filename().string(), deck));
    EXPECT_EQ(j["readable"], deck.readable);
    if (!deck.readable) {
      EXPECT_FALSE(deck.error.empty()) << e.path();
    }
    ++decks;
  }
  EXPECT_GT(decks, 50);
}

}  // namespace
}  // namespace torvek_app

namespace torvek_app {
namespace {

// User curves added to generated ones (no example has them): listed as the
// run reads them; one below the excavation is warned of (the run stops on
// it); a curve of one point stops check as it stops the run.
TEST(DeckCheck, UserCurvesWithTheGeneratorAreListedAsRead) {
  const std::string base =
      replaced(exampleText("tieback_soldier_pile"), "1 0 1 1 0 3 2 0 0 0 1 0 1 1 0", "1 0 1 1 0 3 2 2 0 0 1 0 1 1 0");
  const std::string curves = "20 3 1.0 1.0\n-1 10\n0 0\n1 -10\n30 2 2.0 0.5\n-1 20\n1 -20\n";
  const std::string good =
      replaced(base, "0                                    continuation: the run ends", curves + "0");
  const fs::path deck = writeDeck("user_curves.dat", good);
  const auto run = torvek::testing_support::runLogged(deck);
  const DeckListing listing = listDeck(deck.string());
  ASSERT_TRUE(listing.readable) << listing.error;
  ASSERT_EQ(listing.records.size(), run.reads.size());
  for (size_t i = 0; i < run.reads.size(); ++i) {
    EXPECT_EQ(listing.records[i].group, run.reads[i].group);
    for (size_t k = 0; k < run.reads[i].values.size(); ++k)
      EXPECT_EQ(valueText(listing.records[i].values[k]), run.reads[i].values[k]) << run.reads[i].group;
  }
  EXPECT_EQ(listing.find(1, "pyCurve").size(), 2u);
  EXPECT_EQ(listing.find(1, "pyPoint").size(), 5u);

  EXPECT_TRUE(deckWarnings(listing).empty());

  // A user curve below the excavation, where the generated ones begin.
  const fs::path below = writeDeck("user_curve_below.dat", replaced(good, "30 2 2.0 0.5", "50 2 2.0 0.5"));
  const auto warnings = deckWarnings(listDeck(below.string()));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].code, "curve-order");
  EXPECT_NE(torvek::testing_support::runLogged(below).report.find("ERROR STOP -- STATIONS NOT IN ORDER"),
            std::string::npos);

  const fs::path bad =
      writeDeck("user_curve_one_point.dat", replaced(good, "30 2 2.0 0.5\n-1 20\n1 -20\n", "30 1 2.0 0.5\n-1 20\n"));
  const DeckListing stopped = listDeck(bad.string());
  EXPECT_FALSE(stopped.readable);
  EXPECT_NE(stopped.error.find("A P-Y CURVE NEEDS AT LEAST 2 POINTS"), std::string::npos) << stopped.error;
}

// A deck the run stops on stops the listing, and the sections' reading, with
// the run's own message: each reader and check of the run reads it.
TEST(DeckCheck, ADeckThatStopsTheRunStopsTheListingWithItsMessage) {
  const std::string demo = exampleText("demo");
  const struct {
    const char* name;
    std::string deck;
  } cases[] = {
      {"py_option", replaced(demo, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 0", "1 0 1 1 0 0 3 5 0 0 1 0 1 1 0")},
      {"negative_tiebacks", replaced(demo, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 0", "1 0 1 1 0 0 0 5 0 0 -1 0 1 1 0")},
      {"no_increments", replaced(demo, "60 6.0 12.0", "0 6.0 12.0")},
      {"missing_cross_section", replaced(demo, "0 30 1\n", "0 30 2\n")},
      {"text_for_a_number", replaced(demo, "5 1.5 29000000", "5 x 29000000")},
      {"rising_resistance", replaced(demo, "-0.4 18\n-0.1 9\n", "-0.4 18\n-0.1 19\n")},
      {"deck_ends", demo.substr(0, demo.find("30 10 1 1"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path deck = writeDeck(std::string("stop_") + c.name + ".dat", c.deck);
    const auto run = torvek::testing_support::runLogged(deck);
    const DeckListing listing = listDeck(deck.string());
    ASSERT_FALSE(listing.readable);
    ASSERT_FALSE(listing.error.empty());
    // The run read the deck as deck.dat, in a folder of its own.
    std::string message = listing.error;
    if (const size_t at = message.find(deck.string()); at != std::string::npos)
      message.replace(at, deck.string().size(), "deck.dat");
    EXPECT_NE(run.report.find(message), std::string::npos) << message << "\n" << run.report;
    // The listing holds every read the run made before it stopped.
    EXPECT_EQ(listing.records.size(), run.reads.size());
    EXPECT_EQ(torvek::readDeckSections(deck.string()).error, listing.error);
  }
}

}  // namespace
}  // namespace torvek_app
