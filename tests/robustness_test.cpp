// Inputs that once crashed, hung or corrupted a run. Each is run whole, on a
// fresh problem data set in a scratch directory, and must end through the
// normal end of the run ("END OF ANALYSIS" as the report's last line) after a
// message that names the record and what was wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "input/problem_data.h"
#include "run/run_driver.h"
#include "test_files.h"
#include "whole_run.h"

namespace fs = std::filesystem;

namespace torvek {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// An example's input with one record line (0-based) replaced.
std::string exampleWithLine(const char* example, size_t line, const char* replacement) {
  auto lines = splitLines(testing_support::example(example));
  if (line < lines.size()) lines[line] = replacement;
  return joinLines(lines);
}

// An example's input with several record lines replaced: {1-based line, text}.
std::string exampleWithLines(const char* example, std::initializer_list<std::pair<size_t, const char*>> changes) {
  auto lines = splitLines(testing_support::example(example));
  for (const auto& [line, text] : changes)
    if (line >= 1 && line <= lines.size()) lines[line - 1] = text;
  return joinLines(lines);
}

struct RunOutcome {
  std::string report;
  std::string monitor;
};

// Runs one input text as a whole run, the way the front end does.
RunOutcome runWhole(const std::string& input) {
  auto run = testing_support::runWholeText(input, "robust");
  return RunOutcome{std::move(run.report), std::move(run.monitor)};
}

struct Case {
  const char* name;
  std::string input;
  const char* message;  // must stand on the report before its end
};

TEST(Robustness, BadInputsEndTheRunWithAMessage) {
  const Case cases[] = {
      // A tolerance that can never be met with a limit of two thousand
      // million iterations: days of solving and a monitor file of a hundred
      // gigabytes.
      {"iteration limit beyond the monitor field",
       exampleWithLine("sheet_pile_sand_static", 2, "80 4.5 12.0 0.0001 180.0 12.0 360.0 2000000000 0 0 0"),
       "ERROR -- WALL GEOMETRY RECORD, LINE 3: MAXIMUM NUMBER OF ITERATIONS 2000000000 IS BEYOND 9999"},
      {"negative closure tolerance",
       exampleWithLine("sheet_pile_sand_static", 2, "80 4.5 12.0 -1 180.0 12.0 360.0 100 0 0 0"),
       "ERROR -- WALL GEOMETRY RECORD, LINE 3: DEFLECTION CLOSURE TOLERANCE -1 IS NEGATIVE"},
      // 1E308 ft is beyond the double range once turned into inches: the
      // tie-back used to land on station 0 and the analysis "completed".
      {"tie-back depth beyond the double range in inches",
       exampleWithLine("demo", 16, "1E308 1.5 29000000 20 15 8 20000"),
       "TIE BACK RECORD 1, LINE 17: STATION 1000000000 IS OUTSIDE THE WALL (STATIONS 0 TO 60)"},
      // A sand layer 4 million feet thick: 21 working arrays of 48 million
      // points (8 GB) and a minute and a half of profile points below the wall.
      {"soil layer thickness beyond any profile", exampleWithLine("sheet_pile_sand_static", 17, "4 0.0 4.8E7"),
       "ERROR -- SOIL LAYER COUNT RECORD, LINE 17: THE LAYERS ARE TOO THICK -- THE EARTH PRESSURE PROFILE WOULD NEED "
       "MORE THAN 2000000 POINTS (ONE PER INCH OF LAYER THICKNESS)"},
      // The tie-back and strut counts were added before either was tested:
      // a signed overflow.
      {"strut count at the integer limit", exampleWithLine("demo", 1, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 2147483647"),
       "ERROR -- PROGRAM CONTROL RECORD, LINE 2: 1 TIE BACKS AND 2147483647 STRUTS GIVEN; THE TABLE HOLDS 0 TO 20 "
       "TOGETHER"},
      // Soil movement with the excavation above the wall top: a negative
      // spring count, and the user curves were stored before the store's start.
      {"soil movement with the excavation above the wall",
       exampleWithLine("soil_movement", 2, "60 6.0 12.0 0.0001 -1E30 12.0 360.0 100 0 0 0"),
       "ERROR -- WALL GEOMETRY RECORD, LINE 3: THE EXCAVATION DEPTH LIES ABOVE THE TOP OF THE WALL; SOIL-MOVEMENT "
       "SPRINGS CANNOT BE PLACED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome out = runWhole(c.input);
    const auto lines = splitLines(out.report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "     END OF ANALYSIS                             ");
    const size_t message = out.report.find(c.message);
    EXPECT_NE(message, std::string::npos) << out.report.substr(out.report.size() > 2000 ? out.report.size() - 2000 : 0);
    EXPECT_LT(message, out.report.rfind("END OF ANALYSIS"));
    EXPECT_NE(out.monitor.find("END OF ANALYSIS"), std::string::npos);
  }
}

// Every stop of a run that comes from the input names the record and its
// line in the input file, however long after the reading the fault shows:
// one bad deck per stop. `located` is the message's start, which names the
// record and the line the deck's change put there; the program stops keep
// their report line and name the record on the standard error stream.
TEST(Robustness, EveryStopNamesItsRecordAndLine) {
  struct StopCase {
    const char* name;
    std::string input;
    const char* located;  // the message from its start to the colon after the line
    const char* what;     // a phrase of what was wrong
    bool onErrorStream = false;
  };
  const char* sand = "sheet_pile_sand_static";  // wall record line 14, soil count 17, layer 18
  const StopCase cases[] = {
      {"surcharge count beyond the table", exampleWithLines(sand, {{16, "25"}}),
       "ERROR -- SURCHARGE COUNT RECORD, LINE 16:", "25 SURCHARGES GIVEN; THE TABLE HOLDS 0 TO 20"},
      {"soil layer count beyond the table", exampleWithLines(sand, {{17, "21 1 0"}}),
       "ERROR -- SOIL LAYER COUNT RECORD, LINE 17:", "21 SOIL LAYERS GIVEN"},
      {"no soil layer", exampleWithLines(sand, {{17, "0 1 0"}}), "ERROR -- SOIL LAYER COUNT RECORD, LINE 17:",
       "EARTH PRESSURE CANNOT BE GENERATED WITHOUT SOIL LAYERS"},
      {"no free height", exampleWithLines(sand, {{14, "0.0 12.0 12.0 1000.0 1000.0 1.0 0 0.0 0.0"}}),
       "ERROR -- WALL INFORMATION RECORD, LINE 14:", "THE FREE HEIGHT OF THE WALL MUST BE GREATER THAN ZERO"},
      {"water table above the soil", exampleWithLines(sand, {{14, "180.0 12.0 12.0 -10 1000.0 1.0 0 0.0 0.0"}}),
       "ERROR -- WALL INFORMATION RECORD, LINE 14:", "THE WATER TABLE AT THE BACKFILL LIES ABOVE"},
      {"excavation above the soil", exampleWithLines(sand, {{18, "4 200.0 480.0"}}),
       "ERROR -- WALL INFORMATION RECORD, LINE 14:", "THE EXCAVATION LEVEL (FREE HEIGHT) LIES ABOVE"},
      {"soil ending above the toe", exampleWithLines(sand, {{18, "4 0.0 300.0"}}),
       "ERROR -- SOIL LAYER RECORD, LINE 18:", "LAYER 1: THE SOIL LAYERS END ABOVE THE BOTTOM OF THE WALL"},
      {"no width for the soil resistance", exampleWithLines(sand, {{14, "180.0 12.0 0.0 1000.0 1000.0 1.0 0 0 0"}}),
       "ERROR -- WALL INFORMATION RECORD, LINE 14:", "(WP) MUST BE POSITIVE TO GENERATE P-Y CURVES"},
      {"cyclic stiff clay under one cycle",
       exampleWithLines(sand, {{17, "1 0 0.5"},
                               {18, "3 0.0 480.0"},
                               {19, "0.0694 5 0 0.005 0 0"},
                               {20, "0.0694 5 0 0.005 0 0"}}),
       "ERROR -- SOIL LAYER COUNT RECORD, LINE 17:", "NUMBER OF LOAD CYCLES 5.0000E-01 IS BELOW 1"},
      {"silt without cohesion", exampleWithLines(sand, {{18, "5 0.0 480.0"}}), "ERROR -- SOIL LAYER RECORD, LINE 18:",
       "LAYER 1 (SILT P-Y LAYER 1 AT X = "},
      {"weak rock without strain factor",
       exampleWithLines(sand, {{18, "7 0.0 480.0"}, {19, "0.09 500 0 0 100000 50"}, {20, "0.09 500 0 0 100000 50"}}),
       "ERROR -- SOIL LAYER RECORD, LINE 18:", "WEAK ROCK NEEDS A STRAIN FACTOR E50 GREATER THAN 0"},
      {"no soil layer at the excavation (stop 1)", exampleWithLines(sand, {{18, "4 0.0 180.0"}}),
       "ERROR -- WALL INFORMATION RECORD, LINE 14:", "NO SOIL LAYER STARTS AT THE EXCAVATION LEVEL", true},
      {"section scaling without a wall record",
       exampleWithLines("demo", {{3, "60 6.0 12.0 0.0001 180.0 12.0 360.0 100 0 0 1"}}),
       "ERROR -- WALL GEOMETRY RECORD, LINE 3:", "SECTION PROPERTIES ARE TO BE ADJUSTED FOR THE WALL WIDTHS"},
      // The demo's second user curve (line 31) moved above its first, which
      // lies at the excavation and so continues down to it.
      {"user p-y curves out of order", exampleWithLines("demo", {{31, "20 10 1 1"}}),
       "ERROR -- USER P-Y CURVE RECORD 2, LINE 31:", "THE CURVE AT STATION 20 COMES AFTER A CURVE CONTINUED DOWN"},
      {"negative pressure table count", exampleWithLines("pressure_table_strip", {{14, "-3"}}),
       "ERROR -- SPECIFIED EARTH PRESSURE COUNT RECORD, LINE 14:", "NEGATIVE NUMBER OF ROWS -3"},
      {"surcharge on a table without free height",
       exampleWithLines("pressure_table_strip", {{18, "0.0 12.0 12.0 1000.0 1000.0 1.0 0 0.0 0.0"}}),
       "ERROR -- WALL INFORMATION RECORD, LINE 18:", "THE FREE HEIGHT OF THE WALL MUST BE GREATER THAN ZERO"},
      {"soil movement with the excavation below the toe",
       exampleWithLines("soil_movement", {{3, "60 6.0 12.0 0.0001 1200.0 12.0 360.0 100 0 0 0"}}),
       "ERROR -- WALL GEOMETRY RECORD, LINE 3:", "THE EXCAVATION DEPTH LIES BELOW THE BOTTOM OF THE WALL"},
      {"pressure table row below the toe", exampleWithLines("pressure_table_strip", {{17, "400.0 33.3"}}),
       "ERROR -- SPECIFIED EARTH PRESSURE RECORD 3, LINE 17:", "THE ROW AT DEPTH 400.000 LIES BELOW THE TOE"},
  };
  const std::regex shape("^ERROR -- [A-Z0-9 -]+, LINE [1-9][0-9]*: ");
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = testing_support::runWholeText(c.input, "stop-line");
    const std::string& text = c.onErrorStream ? run.err : run.report;
    const size_t at = text.find(c.located);
    ASSERT_NE(at, std::string::npos) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    const std::string message = text.substr(at, text.find('\n', at) - at);
    EXPECT_TRUE(std::regex_search(message, shape)) << message;
    EXPECT_NE(message.find(c.what), std::string::npos) << message;
    // The message stands on the report (and the error stream) before the
    // run's normal end.
    EXPECT_LT(run.report.find(c.onErrorStream ? "RUN STOPPED" : c.located), run.report.rfind("END OF ANALYSIS"));
    EXPECT_NE(run.err.find(c.located), std::string::npos) << run.err;
  }
}

// A stop the system writes in its own words keeps them, and the record and
// line stand on the line under it.
TEST(Robustness, SystemStopTextsKeepTheirLineAndNameTheRecordBelow) {
  const std::pair<std::string, const char*> cases[] = {
      {exampleWithLines("pressure_table_strip", {{17, "400.0 33.3"}}),
       "\n\n     ERROR -- NON-ZERO TABLE 4 DATA BEYOND END\n     ERROR -- SPECIFIED EARTH PRESSURE RECORD 3, LINE 17: "},
      {exampleWithLines("demo", {{31, "20 10 1 1"}}),
       "\n\n     ERROR STOP -- STATIONS NOT IN ORDER\n     ERROR -- USER P-Y CURVE RECORD 2, LINE 31: "},
  };
  for (const auto& [input, lines] : cases) {
    SCOPED_TRACE(lines);
    const auto run = testing_support::runWholeText(input, "system-stop");
    EXPECT_NE(run.report.find(lines), std::string::npos) << run.report.substr(run.report.size() - 1500);
  }
}

}  // namespace
}  // namespace torvek
