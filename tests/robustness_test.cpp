// Inputs that once crashed, hung or corrupted a run. Each is run whole, on a
// fresh problem data set in a scratch directory, and must end through the
// normal end of the run ("END OF ANALYSIS" as the report's last line) after a
// message that names the record and what was wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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
       "SOIL LAYER RECORDS: THE LAYERS ARE TOO THICK -- THE EARTH PRESSURE PROFILE WOULD NEED MORE THAN 2000000 "
       "POINTS (ONE PER INCH OF LAYER THICKNESS)"},
      // The tie-back and strut counts were added before either was tested:
      // a signed overflow.
      {"strut count at the integer limit", exampleWithLine("demo", 1, "1 0 1 1 0 0 0 5 0 0 1 0 1 1 2147483647"),
       "ERROR -- PROGRAM CONTROL RECORD, LINE 2: 1 TIE BACKS AND 2147483647 STRUTS GIVEN; THE TABLE HOLDS 0 TO 20 "
       "TOGETHER"},
      // Soil movement with the excavation above the wall top: a negative
      // spring count, and the user curves were stored before the store's start.
      {"soil movement with the excavation above the wall",
       exampleWithLine("soil_movement", 2, "60 6.0 12.0 0.0001 -1E30 12.0 360.0 100 0 0 0"),
       "WALL GEOMETRY RECORD: THE EXCAVATION DEPTH LIES ABOVE THE TOP OF THE WALL; SOIL-MOVEMENT SPRINGS CANNOT BE "
       "PLACED"},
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

}  // namespace
}  // namespace torvek
