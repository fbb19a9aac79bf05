// The results outputs (BASE.json, the CSV tables, BASE.html) made from a
// results structure in memory: the engine's doubles written whole, in the
// shortest text that reads back to the same double; no file read; a write
// that fails says so and leaves no file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "results_json.h"
#include "results_outputs.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace torvek_app;
using torvek::testing_support::readFile;

namespace {

fs::path freshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("torvek-outputs-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The significant digits of a number's text, without sign, point, exponent
// or the zeros that lead or trail them.
std::string digitsOf(const std::string& text) {
  std::string d;
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') d += c;
  }
  d.erase(0, d.find_first_not_of('0'));
  while (!d.empty() && d.back() == '0') d.pop_back();
  return d;
}

// One completed problem of a US customary run, with values no printed field
// could carry: the outputs must hold them as they are.
RunResults wallResults() {
  RunResults run;
  run.base = "w";
  run.input = "w.dat";
  run.endedNormally = true;
  ProblemResults p;
  p.index = 1;
  p.heading = p.title = "TRIAL WALL";
  p.kind = "single";
  p.unitsCode = 1;
  p.outcome = "completed";
  p.outcomeMessages = {"ANALYSIS COMPLETED"};
  p.hasResults = true;
  for (int s = 0; s <= 2; ++s) {
    StationResult r;
    r.station = s;
    r.depth = s * 0.1 / 12.0;              // 0.1 in increments, in feet
    r.deflection = (0.1 + 0.2) / (s + 1);  // 0.30000000000000004 at the top
    r.moment = 1.0 / 3.0 * s;
    r.EI = 2.9e7 * 84.7;
    p.stations.push_back(r);
  }
  p.maxDeflection = {true, p.stations[0].deflection, 0.0, 0};
  run.problems.push_back(p);
  return run;
}

}  // namespace

// Every double as the shortest text that reads back to it, in nlohmann's
// layout: std::to_chars (shortest round trip) gives the digits, nlohmann's
// dump the form wherever its digits are the shortest too. Its own digits are
// sometimes one longer (141617.27198462049): those are the cases to watch.
TEST(JsonText, NumbersAreTheShortestTextOfTheSameDouble) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {3.0, "3.0"},
      {123456789012345.0, "123456789012345.0"},
      {1e15, "1e+15"},
      {2456300000.0, "2456300000.0"},
      {0.0001, "0.0001"},
      {1.5e-5, "1.5e-05"},
      {-1.234e-100, "-1.234e-100"},
      {0.0069427, "0.0069427"},  // nlohmann: 0.0069427000000000004
      {141617.2719846205, "141617.2719846205"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::nan(""), "null"},
      {HUGE_VAL, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonText(nlohmann::json(c.value)), c.text) << c.text;

  std::mt19937_64 bits(20261215);
  std::uniform_real_distribution<double> engineering(-1e6, 1e6);
  int shorterThanNlohmann = 0;
  for (int i = 0; i < 200000; ++i) {
    double v = engineering(bits);
    if (i % 2 == 0) {
      const uint64_t b = bits();
      std::memcpy(&v, &b, sizeof v);
      if (!std::isfinite(v)) continue;
    }
    const std::string text = jsonText(nlohmann::json(v));
    double back = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    char buf[64];
    const std::string shortest(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr);
    ASSERT_EQ(digitsOf(text), digitsOf(shortest)) << text << " vs " << shortest;
    const std::string theirs = nlohmann::json(v).dump();
    if (digitsOf(theirs) == digitsOf(shortest))
      ASSERT_EQ(text, theirs);
    else
      ++shorterThanNlohmann;
  }
  EXPECT_GT(shorterThanNlohmann, 0) << "the sweep never met a value nlohmann writes longer";
}

// The document's structure is nlohmann's own: parsed back it is the same
// document, strings replaced where they are not UTF-8.
TEST(JsonText, SameDocumentAsNlohmannWrites) {
  nlohmann::json j = {{"b", {1, 2.5, nullptr, true, "x\"y\n"}},
                      {"a", {{"z", -7}, {"y", 1e-7}}},
                      {"e", nlohmann::json::array()},
                      {"o", nlohmann::json::object()}};
  EXPECT_EQ(jsonText(j), j.dump());
  const nlohmann::json latin1 = {{"title", "MUR \xE9TAY\xE9"}};
  EXPECT_EQ(jsonText(latin1), latin1.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {

// A run that fills every part of the document: each list with an entry,
// each field that may be null both ways, numbers that are not finite, and
// strings that need escapes or are not UTF-8.
RunResults fullResults() {
  RunResults run = wallResults();
  run.input = "dir/w \"quoted\".dat";
  run.stops = {"STOP: tab\there"};
  run.warnings = {"caf\xC3\xA9", "bad \xE9 byte"};
  run.readErrors = {"line\nbreak", "back\\slash", "ctl \x01"};
  run.pyCurveFileCount = 2;
  run.pressureProfileFile = {{0.5, {1.0, 2.5, NAN}}, {1.0, {}}};
  ProblemResults& p = run.problems[0];
  p.kind = "";
  p.iterations = 7;
  p.plotIndicator = 2;
  p.wallHeight = 30.0, p.numIncrements = 60, p.excavationDepth = 12.0, p.uniformSurcharge = 1.4;
  p.soilLayers = {{1, 0.0, 14.0, 2.5, 0.0, 0.0637, false, ""}, {2, 14.0, 26.0, 0.0, 32.0, 0.07, true, "SAND"}};
  p.pyLayers = {{1, 14.0, 31.0, "SOFT CLAY, cyclic"}};
  p.surcharges = {{"strip", 2.0, 3.0, 0.0, 4.0, 0.5}};
  p.coefficients = {{1, 0.3, 3.4, 0.5}};
  p.earthResultants = {{1, 1, 2, 3, 4, 5, 6, 7}};
  p.waterResultants = {{1, 1, 2, 3, 4}};
  p.pressure = {{0.0, 1, 2, 3, 4, 5, 6, 7, INFINITY}};
  p.pyCurves = {{1, 28, 14.0, "generated", "SOFT CLAY", 1, {-1.0, 0.0, 1.0}, {5.0, 0.0, -5.0}},
                {2, 40, 20.0, "user", "", 0, {0.0, 1.0, 2.0}, {0.0, 1.0}}};
  p.momentCurvature = {{"section", 3, 120.0, {0.0, 1e-5}, {0.0, 2e6}}};
  p.stations[1].hasSlope = true;
  p.stations[1].slope = -1e-17;
  p.stations[2].shear = NAN;
  p.restraints = {{0, 0.0, 1.0, -2.0}};
  AnchorResult tie{
      1, 6, 3.0, 8.0, 1.5, 15.0, -3153.25, -3264.5, -26115.9, 15000.0, {true, 1, 25226.0, 3153.2, 25226.0}, {}, 0};
  AnchorResult strut = tie;
  strut.wale = {};
  p.tieBacks = {tie, strut};
  p.struts = {strut};
  p.nodeReactions = {{1, 9, 4.5, 100.0}};
  p.maxMoment = {true, -2e5, 12.5, 25};
  ProblemResults stage = p;
  stage.index = 2;
  stage.kind = "stage";
  stage.stage = 2;
  stage.unitsCode = 2;
  stage.title.clear();
  stage.iterations.reset();
  run.problems.push_back(stage);
  return run;
}

}  // namespace

// The document is written field by field; read back into a tree and
// written again it must give the very same text: the fields of every object
// in the order a tree keeps them, the same escapes, numbers and nulls.
TEST(ResultsJsonText, SameTextAsTheDocumentReadBackAndWrittenAgain) {
  for (const RunResults& run : {RunResults{}, wallResults(), fullResults()}) {
    const std::string text = resultsJsonText(run);
    const nlohmann::json doc = nlohmann::json::parse(text);
    EXPECT_EQ(text, jsonText(doc));
    EXPECT_EQ(doc["schemaVersion"], kResultsSchemaVersion);
  }
  const nlohmann::json doc = nlohmann::json::parse(resultsJsonText(fullResults()));
  EXPECT_EQ(doc["input"], "dir/w \"quoted\".dat");
  EXPECT_EQ(doc["readErrors"], nlohmann::json({"line\nbreak", "back\\slash", "ctl \x01"}));
  EXPECT_EQ(doc["warnings"][1], "bad \xEF\xBF\xBD byte");  // the replacement character
  const auto& p = doc["problems"];
  EXPECT_EQ(p[0]["kind"], "single");
  EXPECT_TRUE(p[0]["stage"].is_null());
  EXPECT_EQ(p[1]["stage"], 2);
  EXPECT_TRUE(p[1]["iterations"].is_null());
  EXPECT_EQ(p[1]["units"]["system"], "SI");
  EXPECT_TRUE(p[0]["stations"]["rows"][0][3].is_null());  // no slope
  EXPECT_EQ(p[0]["stations"]["rows"][1][3].get<double>(), -1e-17);
  EXPECT_TRUE(p[0]["stations"]["rows"][2][5].is_null());  // not finite
  EXPECT_EQ(p[0]["pyCurves"][1]["points"].size(), 2u);    // as far as the shorter list goes
  EXPECT_TRUE(p[0]["pyCurves"][1]["layer"].is_null());
  EXPECT_TRUE(p[0]["pyCurves"][1]["model"].is_null());
  EXPECT_TRUE(p[0]["soilLayers"][0]["model"].is_null());
  EXPECT_EQ(p[0]["supports"]["tieBacks"][0]["wale"]["support"], "simply supported");
  EXPECT_TRUE(p[0]["supports"]["tieBacks"][1]["wale"].is_null());
  EXPECT_TRUE(p[0]["extremes"]["shear"].is_null());
  EXPECT_EQ(p[0]["extremes"]["moment"]["station"], 25);
  EXPECT_EQ(doc["lastPressureProfile"], nlohmann::json::parse("[[0.5,1.0,2.5,null],[1.0]]"));
}

// The outputs hold the structure's doubles whole, and need no file of the
// engine: the folder holds nothing else.
TEST(ResultsOutputs, WrittenFromTheStructureAlone) {
  const fs::path d = freshDir("memory");
  RunResults run = wallResults();
  run.warnings = {"a warning handed in by the caller"};
  std::ostringstream log, err;
  ResultsOutputOptions options;
  options.csv = true;
  ASSERT_TRUE(writeResultsOutputs(d, "w", run, options, log, err)) << err.str();
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(d)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 4u);
  const nlohmann::json doc = nlohmann::json::parse(readFile(d / "w.json"));
  EXPECT_EQ(doc["schemaVersion"], kResultsSchemaVersion);
  const auto& rows = doc["problems"][0]["stations"]["rows"];
  ASSERT_EQ(rows.size(), 3u);
  for (size_t s = 0; s < 3; ++s) {
    const StationResult& want = run.problems[0].stations[s];
    EXPECT_EQ(rows[s][1].get<double>(), want.depth);
    EXPECT_EQ(rows[s][2].get<double>(), want.deflection);
    EXPECT_EQ(rows[s][4].get<double>(), want.moment);
  }
  EXPECT_EQ(doc["problems"][0]["extremes"]["deflection"]["value"].get<double>(), 0.1 + 0.2);
  EXPECT_EQ(doc["warnings"][0], "a warning handed in by the caller");
  // The CSV table carries the same doubles.
  const std::string csv = readFile(d / "w.stations.csv");
  EXPECT_NE(csv.find(",0.30000000000000004,"), std::string::npos) << csv;
  // The page carries the same text as BASE.json.
  const std::string html = readFile(d / "w.html");
  std::string json = readFile(d / "w.json");
  json.pop_back();  // its newline
  EXPECT_NE(html.find(json), std::string::npos);
  fs::remove_all(d);
}

TEST(ResultsOutputs, TitleBytesThatAreNotUtf8StillGiveJsonAndHtml) {
  const fs::path d = freshDir("latin1");
  RunResults run = wallResults();
  run.problems[0].heading = run.problems[0].title = "MUR \xE9TAY\xE9";
  std::ostringstream log, err;
  ResultsOutputOptions options;
  options.csv = true;
  EXPECT_TRUE(writeResultsOutputs(d, "w", run, options, log, err)) << err.str();
  for (const char* f : {"w.json", "w.html", "w.stations.csv", "w.supports.csv"}) EXPECT_TRUE(fs::exists(d / f)) << f;
  EXPECT_NE(readFile(d / "w.json").find("MUR \xEF\xBF\xBDTAY"), std::string::npos);  // the replacement character
  fs::remove_all(d);
}

// The page carries BASE.json with every "</" written "<\\/", so that no
// text of the run can end the script element that holds it.
TEST(ResultsOutputs, PageCarriesTheJsonWithNoEndOfScriptInIt) {
  const fs::path d = freshDir("script");
  RunResults run = wallResults();
  run.problems[0].title = "A </script><b>WALL</b>";
  run.warnings = {"</", "a</b</"};
  std::ostringstream log, err;
  ASSERT_TRUE(writeResultsOutputs(d, "w", run, ResultsOutputOptions{}, log, err)) << err.str();
  std::string json = readFile(d / "w.json");
  json.pop_back();  // its newline
  std::string escaped;
  for (size_t i = 0; i < json.size(); ++i) {
    escaped += json[i];
    if (json[i] == '<' && i + 1 < json.size() && json[i + 1] == '/') escaped += '\\';
  }
  const std::string html = readFile(d / "w.html");
  const std::string open = "<script id=\"results-data\" type=\"application/json\">";
  const size_t at = html.find(open);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(html.substr(at + open.size(), escaped.size() + 9), escaped + "</script>");
  EXPECT_NE(html.find("<title>A &lt;/script&gt;&lt;b&gt;WALL&lt;/b&gt; "), std::string::npos);
  fs::remove_all(d);
}

TEST(ResultsOutputs, UnwritableFolderFailsWithAMessageAndLeavesNoFile) {
  const fs::path d = freshDir("unwritable");
  torvek::testing_support::writeFile(d / "blocker", "a file where a folder should be");
  std::ostringstream log, err;
  EXPECT_FALSE(writeResultsOutputs(d / "blocker", "w", wallResults(), ResultsOutputOptions{}, log, err));
  EXPECT_NE(err.str().find("cannot write"), std::string::npos);
  EXPECT_FALSE(fs::exists(d / "blocker" / "w.json"));
  fs::remove_all(d);
}
