// The plot-data file: the results block in all its forms, the p-y records a
// front end depends on, the exact reading back of free-format records, and
// the front end's reader (written from the record list) over whole runs and
// over every example's golden plot file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "input/user_pycurves.h"
#include "plot_reader.h"
#include "results/plot_file.h"
#include "run/run_driver.h"
#include "test_files.h"
#include "text/free_record.h"
#include "text/run_stop.h"

namespace fs = std::filesystem;

namespace torvek {
namespace {

using torvek::testing_support::readFile;

// Splits text at newlines with getline, so each element lacks its '\n' and a trailing newline adds
// no empty last element; the tests compare these lines against expected records.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Wraps a string in a stream so the front end's readPlotFile can parse in-memory plot output, a
// whole run's plot file or a golden file the same way.
torvek_app::PlotFileContents readPlotText(const std::string& text) {
  std::istringstream in(text);
  return torvek_app::readPlotFile(in);
}

// Compares the stored bytes rather than the values, so -0.0 and 0.0 count as different and a
// written real must read back to the identical double, which EXPECT_DOUBLE_EQ would not demand.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---------------------------------------------------------------------------
// The results block written directly from a filled data set.

struct BlockRun {
  // Each BlockRun owns a freshly made data set, so the cases looped over in one test share no
  // state.
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  BlockRun(int N, double h, int units) {
    pd->control.unitsCode = units;
    pd->geometry.numIncrements = N;
    pd->geometry.incrementLength = h;
    // The plot channel writes to memory; write() reads the text back through memory().
    pd->files.plot.openInMemory();
    // Problem counter 1, failure flag 0 and resultsProblem 1 below together describe a problem
    // whose own results pass is the latest, the case that yields a full block.
    pd->run.problemCounter = 1;
    pd->run.failureFlag = 0;
    // A results pass of this problem: stations 0 .. N+1.
    ResultsData& r = pd->results;
    // Fills stations 0 .. N+1, one more than resultStationCount; with N = 4 and h = 6 the depths
    // run 0 .. 30, but only five rows (stations 0 .. 4) are expected in the block.
    for (int s = 0; s <= N + 1; ++s) {
      StationResult& st = r.stations[static_cast<size_t>(s)];
      st.depth = s * h;
      st.deflection = 0.25 - 0.01 * s;
      st.moment = 1000.0 * s;
      st.EI = 2.5e9;
    }
    // The station count the block header carries: N + 1, so 5 for N = 4, giving the header " 3 5
    // 1".
    r.resultStationCount = N + 1;
    r.resultsProblem = 1;
  }
  // Support entry i (0-based): station 10 + i, depth 5 + i (feet), HF -100 (i + 1).
  void supports(int tieBacks, int struts, int walesOption) {
    pd->control.numTieBacks = tieBacks;
    pd->control.numStruts = struts;
    pd->control.walesOption = walesOption;
    pd->control.walesSupport = 1;
    // Tie-backs take entries 0 .. tieBacks-1 and struts follow in the same arrays; the reader
    // check below relies on strut i carrying entry numTieBacks + i.
    for (int i = 0; i < tieBacks + struts; ++i) {
      Support& s = pd->loads.supports[static_cast<size_t>(i)];
      s.station = 10 + i;
      s.depth = 5.0 + i;
      s.spacing = 8.0;
      s.area = 1.5;
      s.angle = 15.0;
      // Only tie-backs get a prestress; struts are later checked for 0.
      s.prestressForce = i < tieBacks ? 20000.0 : 0.0;
      SupportResult& r = pd->results.supports[static_cast<size_t>(i)];
      // Every result scales with i + 1 so each entry's row is distinct: entry 2 gets HF -300, FA
      // -2640 and HR 2400.
      r.HF = -100.0 * (i + 1);
      r.FS = -110.0 * (i + 1);
      r.FA = -880.0 * (i + 1);
      r.walesSupport = 1;
      r.HR = 800.0 * (i + 1);
      r.q = 100.0 * (i + 1);
      r.maxMoment = 800.0 * (i + 1);
    }
  }
  // Writes the block with the given indicator and returns whatever the plot channel holds, split
  // into lines.
  std::vector<std::string> write(int indicator) {
    writeResultsPlotBlock(*pd, indicator);
    return linesOf(pd->files.plot.memory());
  }
};

TEST(PlotResultsBlock, StationRowsThenSupportCountsRowsAndWales) {
  struct Case {
    const char* why;
    int tieBacks, struts, walesOption;
    std::vector<std::string> tail;  // the free-format records after the station rows, "row" for a fixed row
  };
  // Each support group is its count record and one fixed row per entry; after a nonempty group
  // comes a record of the wales option, followed by one wale row per entry only when that option
  // is not 0, and with no supports nothing follows the two zero counts.
  const Case cases[] = {
      {"no supports: two zero counts, no wales record", 0, 0, 1, {" 0", " 0"}},
      {"tie-backs with wales option 0: their rows, 0, then the strut count", 2, 0, 0, {" 2", "row", "row", " 0", " 0"}},
      {"tie-back and struts with wales", 1, 2, 1, {" 1", "row", " 1", "row", " 2", "row", "row", " 1", "row", "row"}},
  };
  for (const Case& c : cases) {
    BlockRun r(4, 6.0, 1);
    r.supports(c.tieBacks, c.struts, c.walesOption);
    const auto lines = r.write(3);
    // One header, five station rows for N = 4, then the tail; the third case gives 1 + 5 + 10 = 16
    // lines.
    ASSERT_EQ(lines.size(), 1u + 5u + c.tail.size()) << c.why;
    // Indicator 3, station count 5 and units code 1.
    EXPECT_EQ(lines[0], " 3 5 1") << c.why;
    for (size_t k = 0; k < c.tail.size(); ++k) {
      if (c.tail[k] == "row") {
        // A fixed row has its first non-blank at index 5 of its first six characters, a
        // right-aligned value ending in column 6, while a free-format count such as " 2" has it at
        // index 1.
        EXPECT_EQ(lines[6 + k].substr(0, 6).find_first_not_of(' '), 5u) << c.why << " line " << 6 + k;
      } else {
        EXPECT_EQ(lines[6 + k], c.tail[k]) << c.why << " line " << 6 + k;
      }
    }

    // The front end's reader gets every value back (led by an earth-pressure record).
    const auto pf = readPlotText(" 0\n" + r.pd->files.plot.memory());
    ASSERT_TRUE(pf.error.empty()) << c.why << ": " << pf.error << " line " << pf.errorLine;
    ASSERT_EQ(pf.problems.size(), 1u);
    const auto& res = pf.problems[0].results;
    ASSERT_TRUE(res.hasResults);
    ASSERT_EQ(res.stations.size(), 5u);
    // Station 4 at 4 x 6 = 24: depths stay in the unit of the increment length, not converted.
    EXPECT_EQ(res.stations[4].depth, 24.0);  // inches, as the increment length
    EXPECT_EQ(res.tieBacks.count, c.tieBacks);
    EXPECT_EQ(res.struts.count, c.struts);
    ASSERT_EQ(res.tieBacks.rows.size(), static_cast<size_t>(c.tieBacks));
    ASSERT_EQ(res.struts.rows.size(), static_cast<size_t>(c.struts));
    // Strut numbers restart at 1 even though their values come after the tie-backs' entries.
    for (int i = 0; i < c.struts; ++i) {
      // Struts are numbered from 1 and carry the values of entry numTieBacks + i.
      const auto& s = res.struts.rows[static_cast<size_t>(i)];
      EXPECT_EQ(s.number, i + 1);
      EXPECT_EQ(s.station, 10 + c.tieBacks + i);
      EXPECT_DOUBLE_EQ(s.depth, 5.0 + c.tieBacks + i);  // feet, as read
      EXPECT_DOUBLE_EQ(s.HF, -100.0 * (c.tieBacks + i + 1));
      EXPECT_EQ(s.prestress, 0.0);
    }
    if (c.tieBacks > 0) {
      EXPECT_DOUBLE_EQ(res.tieBacks.rows[0].prestress, 20000.0);
      EXPECT_DOUBLE_EQ(res.tieBacks.rows[0].angle, 15.0);
      EXPECT_DOUBLE_EQ(res.tieBacks.rows[0].FA, -880.0);
    }
    // With wales option 0 no wale entries are read back; otherwise one per support, so the third
    // case expects 1 tie-back wale and 2 strut wales.
    const size_t wales = c.walesOption > 0 ? 1 : 0;
    EXPECT_EQ(res.tieBacks.wales.size(), wales * c.tieBacks) << c.why;
    EXPECT_EQ(res.struts.wales.size(), wales * c.struts) << c.why;
    if (!res.struts.wales.empty()) {
      EXPECT_EQ(res.struts.wales[0].number, 1);
      EXPECT_EQ(res.struts.wales[0].walesSupport, 1);
      // The first strut is entry numTieBacks, so in the third case HR is 800 x 2 = 1600.
      EXPECT_DOUBLE_EQ(res.struts.wales[0].HR, 800.0 * (c.tieBacks + 1));
    }
  }
}

TEST(PlotResultsBlock, FailedOrStoppedProblemsWriteOnlyTheFailureRecord) {
  struct Case {
    const char* why;
    int failureFlag;
    int resultsProblem;  // problem of the latest results pass (this problem is 2)
    bool writtenBefore;  // this problem's block already written
    std::string expected;
  };
  // Only the first case writes indicator 3; every header keeps the count 61 (N = 60) and units
  // code 2, whether or not rows follow.
  const Case cases[] = {
      {"closed problem: full block", 0, 2, false, " 3 61 2"},
      {"failed after a closed problem: count of the earlier pass", 1, 1, false, " 0 61 2"},
      {"stopped before its results pass: no rows of problem 1", 0, 1, false, " 0 61 2"},
      {"block of this problem already out: nothing repeated", 0, 2, true, " 0 61 2"},
  };
  for (const Case& c : cases) {
    BlockRun r(60, 0.5, 2);
    r.pd->run.problemCounter = 2;
    r.pd->run.failureFlag = c.failureFlag;
    r.pd->results.resultsProblem = c.resultsProblem;
    // plottedProblem 2 marks this problem's block as already written; 1 means only the earlier
    // problem's block is out.
    r.pd->results.plottedProblem = c.writtenBefore ? 2 : 1;
    // The failed case is written with indicator 0, the others with 3, so the header's first field
    // alone separates a full block from a failure record.
    const auto lines = r.write(c.failureFlag == 1 ? 0 : 3);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.expected) << c.why;
    // The second character of the header is the indicator digit: '3' for a full block, '0'
    // otherwise.
    const bool full = c.expected[1] != '0';
    // A full block is the header, 61 station rows and the two zero count records of a problem
    // without supports, 64 lines; otherwise only the header.
    EXPECT_EQ(lines.size(), full ? 1u + 61u + 2u : 1u) << c.why;
  }
}

// ---------------------------------------------------------------------------
// Free-format records read back exactly.

TEST(PlotFreeRecords, EveryValueReadsBackExactly) {
  // Covers signed zero, the largest and smallest normal values, a subnormal, and values with no
  // short decimal form such as 1/3 and 6 x 0.1, which is not the double nearest 0.6.
  const double reals[] = {0.1,
                          1.0 / 3.0,
                          -2.0 / 7.0,
                          0.0,
                          -0.0,
                          1e300,
                          -1e-300,
                          5e-324,  // the smallest subnormal
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          6.0 * 0.1,
                          123456789.123456789,
                          3.1415998935699463};
  // Includes both int32 extremes so the integer field must hold eleven characters with a sign.
  const int32_t ints[] = {0, 1, -1, 33, 400, INT32_MAX, INT32_MIN};
  for (double v : reals) {
    for (int32_t n : ints) {
      // A fresh channel per pair, so memory() holds exactly the one record just written.
      OutputChannel ch;
      ch.openInMemory();
      writeFreeRecord(ch, {n, v, v});
      // The engine's own free-format reader.
      LineSource src;
      src.openText(ch.memory());
      // Start values that none of the written values equal, so a reader that leaves a target
      // untouched fails the check.
      int32_t gotN = 7;
      double a = 1.0, b = 1.0;
      readFree(src, "PLOT RECORD", {&gotN, &a, &b});
      EXPECT_EQ(gotN, n) << ch.memory();
      EXPECT_TRUE(sameBits(a, v)) << ch.memory();
      EXPECT_TRUE(sameBits(b, v)) << ch.memory();
      // The front end's reader.
      const auto values = torvek_app::freeFormatValues(linesOf(ch.memory()).at(0));
      ASSERT_EQ(values.size(), 3u) << ch.memory();
      double x = 1.0, y = 1.0;
      ASSERT_TRUE(torvek_app::parseNumber(values[0], x));
      ASSERT_TRUE(torvek_app::parseNumber(values[1], y)) << values[1];
      EXPECT_EQ(x, static_cast<double>(n));
      EXPECT_TRUE(sameBits(y, v)) << values[1];
    }
  }
}

TEST(PlotFreeRecords, ReaderTakesTheNumberFormsOfTheLayouts) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Accepted forms include an exponent without a letter ("1.2345-100" is 1.2345e-100), a D
  // exponent and a trailing point; a field of asterisks, two points, a bare exponent and an empty
  // string are rejected.
  const Case cases[] = {
      {"1.2345E+01", true, 12.345},
      {"1.2345-100", true, 1.2345e-100},
      {"-0.12345+101", true, -0.12345e101},
      {"1.5D-03", true, 1.5e-3},
      {"42", true, 42.0},
      {"-7.", true, -7.0},
      {"*************", false, 0.0},
      {"1.2.3", false, 0.0},
      {"E+01", false, 0.0},
      {"", false, 0.0},
  };
  for (const Case& c : cases) {
    double v = 0.0;
    EXPECT_EQ(torvek_app::parseNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // " 3*2.5, 1" counts as four values: the repeat form gives three copies of 2.5, then 1.
  EXPECT_EQ(torvek_app::freeFormatValues(" 3*2.5, 1").size(), 4u);
}

// ---------------------------------------------------------------------------
// The p-y records a front end depends on.

TEST(PlotPyRecords, OptionsWithoutUserCurves) {
  struct Case {
    int pyCurveOption, numUserPyCurves;
    std::vector<std::string> plot;
  };
  // Only option 0 with a count of 0 writes a record; option 0 with a negative count writes none,
  // just as options 1, -1 and 3 do.
  const Case cases[] = {
      {0, 0, {" 2 0"}},                           // the units code and 0
      {1, 0, {}},                                 // no record at all
      {-1, 0, {}},      {0, -1, {}}, {3, 2, {}},  // above 2: none, and the user curves are not read
  };
  for (const Case& c : cases) {
    auto pd = std::make_unique<ProblemData>();
    pd->control.unitsCode = 2;
    pd->control.pyCurveOption = c.pyCurveOption;
    pd->control.numUserPyCurves = c.numUserPyCurves;
    pd->geometry.numIncrements = 10;
    pd->geometry.incrementLength = 0.5;
    pd->files.plot.openInMemory();
    pd->files.report.openInMemory();
    // The input holds no text, so the case with option 3 and two user curves passes only because
    // no user curve is read.
    pd->files.input.openText("");
    // The store is started before the user curves are read, the order a run uses.
    startPyCurveStore(*pd);
    readUserPyCurves(*pd);
    EXPECT_EQ(linesOf(pd->files.plot.memory()), c.plot) << c.pyCurveOption << " " << c.numUserPyCurves;
  }
}

// User curves with the generator: each user curve's header carries its own
// depth, station x h; with the soil-movement option the user curves (handed
// to the generator by the earth-pressure input) are left out and the count
// says so.
TEST(PlotPyRecords, UserCurveHeaderCarriesItsOwnDepth) {
  // The process id in the name keeps concurrent test processes from sharing the file.
  const fs::path file = fs::temp_directory_path() / ("torvek_plot_pyc_" + std::to_string(::getpid()) + ".pyc");
  // Two sides of 17 rows each follow the header records; row i holds i, 10(i-1) and 0.1(i-1), so
  // row 17 carries 160 and 1.6.
  std::ofstream(file) << "2\n4 2\n1 0 0\n2 -8 1\n42 34\n"
                      <<
      [] {
        std::string s;
        for (int side = 0; side < 2; ++side)
          for (int i = 1; i <= 17; ++i)
            s += std::to_string(i) + " " + std::to_string(10 * (i - 1)) + " " + std::to_string(0.1 * (i - 1)) + "\n";
        return s;
      }();
  for (int epOption : {2, 4}) {
    auto pd = std::make_unique<ProblemData>();
    pd->control.unitsCode = 1;
    pd->control.pyCurveOption = 2;
    pd->control.numUserPyCurves = 1;
    pd->control.earthPressureOption = epOption;
    pd->geometry.numIncrements = 20;
    pd->geometry.incrementLength = 6.0;
    // Name slot 4 is pointed at the temporary file that readPyCurveFile opens.
    pd->files.names[4] = file.string();
    pd->files.plot.openInMemory();
    pd->files.report.openInMemory();
    std::ostringstream err;
    // Error messages go to a local stream instead of the run's usual one.
    pd->files.errorStream = &err;
    readPyCurveFile(*pd, 1);
    LineSource plot;
    plot.openText(pd->files.plot.memory());
    int32_t units = 0, count = 0, n = 0;
    double depth = 0.0, y = 0.0, p = 0.0;
    readFree(plot, "COUNT", {&units, &count});
    EXPECT_EQ(units, 1);
    // With option 2 the user curve is written and the count is 2; with option 4 it is left out and
    // the count is 1.
    if (epOption == 2) {
      EXPECT_EQ(count, 2);
      readFree(plot, "USER HEADER", {&depth, &n});
      EXPECT_EQ(depth, 24.0);  // station 4 x h 6
      EXPECT_EQ(n, 2);
      readFree(plot, "POINT", {&y, &p});
      readFree(plot, "POINT", {&y, &p});
      EXPECT_EQ(y, 1.0);
      EXPECT_EQ(p, -8.0);  // per unit length, before the h
    } else {
      EXPECT_EQ(count, 1);
    }
    // The generated curve: its depth and 33 points, free-format in this case.
    readFree(plot, "GENERATED HEADER", {&depth, &n});
    EXPECT_EQ(depth, 42.0);
    EXPECT_EQ(n, 33);
    readFree(plot, "FIRST POINT", {&y, &p});
    // Row 17 of a side, 160 and 1.6, with the deflection's sign turned.
    EXPECT_DOUBLE_EQ(y, -1.6);  // the most negative deflection first, positive resistance
    EXPECT_DOUBLE_EQ(p, 160.0);
    // The count record, with option 2 a user header and its two points, then the generated header
    // and 33 points: 38 lines, or 35 with option 4.
    EXPECT_EQ(linesOf(pd->files.plot.memory()).size(), (epOption == 2 ? 1u + 3u : 1u) + 34u);
  }
  fs::remove(file);
}

// ---------------------------------------------------------------------------
// Whole runs, read back with the front end's reader.

class PlotRun : public ::testing::Test {
 protected:
  // Each test runs in its own directory, named by test and process id, made the current directory;
  // NAMES.dat lists in.dat, out.txt and plot.txt, the files run() writes and reads.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("torvek-plot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
    std::ofstream(dir / "NAMES.dat") << "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n";
  }
  // The old working directory is restored before the test directory is removed.
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  // Writes the input, runs the engine on pd and keeps the plot text and report for later checks.
  torvek_app::PlotFileContents run(const std::string& input) {
    std::ofstream(dir / "in.dat") << input;
    std::ostringstream err;
    pd->files.errorStream = &err;
    RunDriver(*pd);
    plotText = readFile(dir / "plot.txt");
    report = readFile(dir / "out.txt");
    return readPlotText(plotText);
  }
  fs::path dir, previous;
  // Tests that need a clean start replace pd; one test deliberately keeps it across two runs.
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  std::string plotText, report;
};

// An example problem with its title, stage option, iteration limit and
// continuation code replaced.
std::string exampleProblem(const std::string& example, int stageOption, int continuation, int maxIterations = 0) {
  // The example is read line by line; replace() rebuilds a record from its whitespace-separated
  // tokens, so its spacing becomes single spaces with one trailing.
  std::ifstream in(fs::path(TORVEK_SOURCE_DIR) / "examples" / (example + ".dat"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto replace = [&](size_t line, size_t field, const std::string& value) {
    std::istringstream rec(lines.at(line));
    std::vector<std::string> v;
    for (std::string t; rec >> t;) v.push_back(t);
    v.at(field) = value;
    lines[line].clear();
    for (const auto& t : v) lines[line] += t + " ";
  };
  // Field 8 of record 1 gets the stage option, field 7 of record 2 the iteration limit, and the
  // last line the continuation code.
  replace(1, 8, std::to_string(stageOption));
  if (maxIterations > 0) replace(2, 7, std::to_string(maxIterations));
  lines.back() = std::to_string(continuation);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

TEST_F(PlotRun, StationRowsCarryDepthsInTheIncrementUnit) {
  // demo: US units, 60 increments of 6 inches, one tie-back at 5 ft.
  auto pf = run(exampleProblem("demo", 0, 0));
  ASSERT_TRUE(pf.error.empty()) << pf.error << " line " << pf.errorLine;
  ASSERT_EQ(pf.problems.size(), 1u);
  const auto& res = pf.problems[0].results;
  ASSERT_TRUE(res.hasResults);
  // 60 increments give 61 stations.
  EXPECT_EQ(res.resultStationCount, 61);
  EXPECT_EQ(res.unitsCode, 1);
  ASSERT_EQ(res.stations.size(), 61u);  // stations 0 .. N
  for (int s = 0; s <= 60; ++s) EXPECT_EQ(res.stations[static_cast<size_t>(s)].depth, 6.0 * s) << s;
  // The report prints the same station in feet.
  EXPECT_NE(report.find("\n    60   3.000E+01"), std::string::npos);
  ASSERT_EQ(res.tieBacks.rows.size(), 1u);
  EXPECT_EQ(res.tieBacks.rows[0].depth, 5.0);  // feet, as read
  EXPECT_EQ(res.tieBacks.rows[0].station, 10);
  EXPECT_EQ(res.tieBacks.walesOption, 1);
  EXPECT_EQ(res.struts.count, 0);
}

TEST_F(PlotRun, FailedProblemAfterAClosedOneKeepsTheEarlierCount) {
  // 80 increments closed, then 60 increments stopped at an iteration limit of 1.
  auto pf = run(exampleProblem("layered_clay", 1, 2) + exampleProblem("demo", 1, 0, 1));
  ASSERT_TRUE(pf.error.empty()) << pf.error << " line " << pf.errorLine;
  ASSERT_NE(report.find("SOLUTION NOT CLOSED"), std::string::npos);
  ASSERT_EQ(pf.problems.size(), 2u);
  EXPECT_TRUE(pf.problems[0].results.hasResults);
  EXPECT_EQ(pf.problems[0].results.plotIndicator, 1);
  EXPECT_EQ(pf.problems[0].results.stations.size(), 81u);
  EXPECT_FALSE(pf.problems[1].results.hasResults);
  // The failed demo problem writes only a header, indicator 0 with the 81 stations of the closed
  // layered_clay pass and units 1.
  EXPECT_EQ(linesOf(plotText).back(), " 0 81 1");
}

TEST_F(PlotRun, StageIndicatorTwoThenThree) {
  auto pf = run(exampleProblem("demo", 3, 9) + exampleProblem("demo", 3, 3));
  ASSERT_TRUE(pf.error.empty()) << pf.error << " line " << pf.errorLine;
  ASSERT_EQ(pf.problems.size(), 2u);
  EXPECT_EQ(pf.problems[0].results.plotIndicator, 2);
  EXPECT_EQ(pf.problems[1].results.plotIndicator, 3);
  EXPECT_TRUE(pf.problems[1].results.hasResults);
}

TEST_F(PlotRun, StopsNeverPassOffAnotherProblemsRows) {
  struct Case {
    const char* why;
    std::string input;
    size_t problems;
    std::string lastLine;
  };
  const Case cases[] = {
      {"second problem's control record cut short", exampleProblem("demo", 1, 2) + "CUT SHORT\n1 0 0 0 0\n", 2,
       " 0 61 1"},
      {"input ends after a continuation code that announces another problem", exampleProblem("demo", 0, 9), 2,
       " 0 61 1"},
      {"first problem stops in its input", "CUT SHORT\n2 0 0 0 0\n", 1, " 0 0 2"},
  };
  for (const Case& c : cases) {
    // Fresh data per case, so no station rows from an earlier case can reach this one.
    pd = std::make_unique<ProblemData>();
    auto pf = run(c.input);
    ASSERT_TRUE(pf.error.empty()) << c.why << ": " << pf.error << " line " << pf.errorLine;
    ASSERT_EQ(pf.problems.size(), c.problems) << c.why << "\n" << plotText.substr(0, 200);
    EXPECT_EQ(linesOf(plotText).back(), c.lastLine) << c.why;
    EXPECT_FALSE(pf.problems.back().results.hasResults) << c.why;
    if (c.problems == 2) {
      EXPECT_TRUE(pf.problems[0].results.hasResults) << c.why;
      EXPECT_FALSE(pf.problems[1].earthPressure.present) << c.why;
    }
  }
}

TEST_F(PlotRun, ALaterRunStartsWithoutTheResultsOfAnEarlierOne) {
  run(exampleProblem("demo", 0, 0));
  // The first run writes a closed problem with 61 stations.
  ASSERT_NE(plotText.find(" 0 61 1\n"), std::string::npos);
  run("CUT SHORT\n1 0 0 0 0\n");  // same engine data, a new run
  // The second run's whole file is one failure record with count 0, not the 61 of the earlier run.
  EXPECT_EQ(plotText, " 0 0 1\n");
}

TEST_F(PlotRun, HeldHeadSlopeShowsTheFixingMomentInReportAndPlotFile) {
  // A pile 1200 in long on linear springs k = 5000 lb/in^2 (restraint
  // records, k h per station), head load P = 1000 lb, head slope held at zero
  // (a point of case 2 at station 0), one solve, on 100, 200 and 400
  // increments. Hetenyi's fixed-head solution of the long pile: M(0) =
  // -P/(2 beta), shear P e^(-beta x) cos(beta x), beta = (k/4EI)^(1/4); the
  // pile is about ten 1/beta long. The rigidity evaluated from the section
  // is full at the end stations, which leaves an error of first order in h.
  const double EI = 3.6e6 * 82448.0, k = 5000.0, P = 1000.0, length = 1200.0;
  // With EI about 2.97e11 lb-in^2, beta is about 8.06e-3 per inch, so 1/beta is about 124 in and
  // the head moment about -62,000 lb-in.
  const double beta = std::pow(k / (4.0 * EI), 0.25);
  const double headMoment = -P / (2.0 * beta);
  // Starting at infinity lets the first ratio pass; later ratios compare successive halvings of h.
  double previousError = INFINITY;
  for (int n : {100, 200, 400}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    // h is 12, 6 and 3 inches.
    const double h = length / n;
    std::ostringstream input;
    input << "FIXED-HEAD PILE ON LINEAR SPRINGS\n"
          << "1 1 1 1 0 0 0 0 0 0 0 0 0 0 0\n"
          << n << " " << h << " 12.0 0.0001 0 12.0 1200.0 0 0 0 0\n"
          << "2 0 0.0 0.0\n"
          << "0 100 1\n"
          << "1 1 0 0\n'36 IN SHAFT'\n36 0 0 0 0 0 0 0\n0 0 0 82448.0 0 0 0 0 3.6E6 0 0 0\n"
          << "0 0 0 0 0 0 0 0 0\n'NONE'\n0 0\n"
          << "1\n1 0 0 1000.0 0 0\n"
          << "1\n0 " << n << " 1 " << k * h << " 0\n"
          << "0\n0\n";
    pd = std::make_unique<ProblemData>();
    auto pf = run(input.str());
    ASSERT_TRUE(pf.error.empty()) << pf.error << " line " << pf.errorLine;
    ASSERT_NE(report.find("ANALYSIS COMPLETED"), std::string::npos) << report;
    ASSERT_EQ(pf.problems.size(), 1u);
    const auto& res = pf.problems[0].results;
    ASSERT_TRUE(res.hasResults);
    ASSERT_EQ(res.stations.size(), static_cast<size_t>(n + 1));
    const double error = std::fabs(res.stations[0].moment - headMoment) / std::fabs(headMoment);
    // First-order convergence: halving h should roughly halve the error, so a ratio above 1.8 is
    // demanded.
    EXPECT_GT(previousError / error, 1.8);
    previousError = error;
    if (n == 400) {
      EXPECT_LT(error, 1e-2);
    }
    EXPECT_NEAR(res.stations[0].shear, P, 1e-9 * P);
    const double x = 2 * h;
    // At x = 2h the shear should follow P e^(-beta x) cos(beta x) to within 2% of P.
    EXPECT_NEAR(res.stations[2].shear, P * std::exp(-beta * x) * std::cos(beta * x), 2e-2 * P);
    // The report's row of station 0 carries the same moment (E12.3 there).
    const size_t row = report.find("\n     0   0.000E+00");
    ASSERT_NE(row, std::string::npos);
    std::istringstream fields(report.substr(row, 100));
    int station = -1;
    double depth = 0, deflection = 0, slope = 0, moment = 0;
    fields >> station >> depth >> deflection >> slope >> moment;
    EXPECT_EQ(slope, 0.0);
    // The report prints three decimals in E format, so a relative tolerance of 5e-4 covers its
    // rounding.
    EXPECT_NEAR(moment, res.stations[0].moment, 5e-4 * std::fabs(moment));
  }
}

// ---------------------------------------------------------------------------
// The front end's reader over every example's plot file.

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Searching resumes one character past each match, so overlapping matches are counted too.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(PlotReader, EveryExamplePlotFileReadsCompletely) {
  const fs::path golden = fs::path(TORVEK_SOURCE_DIR) / "examples" / "golden";
  int files = 0;
  for (const auto& e : fs::directory_iterator(golden)) {
    if (e.path().extension() != ".plt") continue;
    ++files;
    const std::string name = e.path().stem().string();
    const auto pf = readPlotText(readFile(e.path()));
    ASSERT_TRUE(pf.error.empty()) << name << ": " << pf.error << " line " << pf.errorLine;
    // One block per problem the report heads; closed problems (and only
    // they) carry their station rows.
    const std::string rep = readFile(golden / (name + ".out"));
    // A file whose report has no heading still reads as one problem block.
    ASSERT_EQ(pf.problems.size(), std::max<size_t>(1, count(rep, "Time and Date of Analysis"))) << name;
    size_t closed = 0;
    for (const auto& p : pf.problems) {
      if (!p.results.hasResults) continue;
      ++closed;
      EXPECT_EQ(p.results.stations.size(), static_cast<size_t>(p.results.resultStationCount)) << name;
      EXPECT_EQ(p.results.stations.front().depth, 0.0) << name;
      EXPECT_FALSE(p.pyCurves.truncated) << name;
      for (const auto& c : p.pyCurves.curves) EXPECT_EQ(c.y.size(), static_cast<size_t>(c.pointCount)) << name;
    }
    // Only closed problems carry station rows, so their number must equal the report's completion
    // banners.
    EXPECT_EQ(closed, count(rep, "***** ANALYSIS COMPLETED *****")) << name;
  }
  // Guards against an empty or misplaced golden directory passing silently.
  EXPECT_GT(files, 10);
}

TEST(PlotReader, FindsItsPlaceAfterARunStoppedInsideABlock) {
  struct Case {
    const char* why;
    const char* text;
    bool pyTruncated;
    size_t curves;
  };
  // Counts the reader cannot follow leave the p-y curves marked truncated, yet the following block
  // must still be found.
  const Case cases[] = {
      {"user curves cut short", " 0\n 1 2\n 5 3\n 0.0 0.0\n 0 61 1\n", true, 1},
      {"negative generated count", " 0\n 1 -1\n 0 0 1\n", false, 0},
      {"count beyond the store", " 0\n 1 401\n 0 0 1\n", true, 0},
  };
  for (const Case& c : cases) {
    const auto pf = readPlotText(c.text);
    ASSERT_TRUE(pf.error.empty()) << c.why << ": " << pf.error;
    ASSERT_EQ(pf.problems.size(), 1u) << c.why;
    EXPECT_EQ(pf.problems[0].pyCurves.truncated, c.pyTruncated) << c.why;
    EXPECT_EQ(pf.problems[0].pyCurves.curves.size(), c.curves) << c.why;
    EXPECT_FALSE(pf.problems[0].results.hasResults) << c.why;
  }
  // A file cut inside a station table is reported, with the line.
  const auto cut = readPlotText(
      " 0\n 0 3 1\n    0.0000E+00    1.0000E+00    0.0000E+00    0.0000E+00    0.0000E+00"
      "    1.0000E+00    0.0000E+00\n");
  EXPECT_FALSE(cut.error.empty());
}

// ---------------------------------------------------------------------------
// The torvek command: its summary of a run, against the report's own table.

TEST(PlotCli, SummaryShowsMaximaAndSupportForcesWithUnits) {
  // The output directory and the captured summary are named with the process id.
  const fs::path out = fs::temp_directory_path() / ("torvek-cli-plot-" + std::to_string(::getpid()));
  fs::remove_all(out);
  // Paths are single-quoted and the summary goes to a .txt file; the command must exit with status
  // 0.
  const std::string cmd = std::string("'") + TORVEK_CLI + "' -o '" + out.string() + "' '" + TORVEK_SOURCE_DIR +
                          "/examples/demo.dat' > '" + out.string() + ".txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string summary = readFile(out.string() + ".txt");
  const std::string rep = readFile(out / "demo.out");
  fs::remove_all(out);
  fs::remove(out.string() + ".txt");

  // The largest deflection and moment of the report's station table
  // (station, depth, deflection, slope, moment, ...).
  double maxDefl = 0.0, maxMoment = 0.0;
  std::istringstream in(rep);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    // The table starts at its header line; a row must be 40 or more characters and contain an 'E',
    // and a blank line ends the table.
    if (line.find("STA I      X         DEFL.") != std::string::npos) table = true;
    if (!table || line.size() < 40 || line.find("E") == std::string::npos) {
      if (table && line.empty()) table = false;
      continue;
    }
    std::istringstream row(line);
    int s = 0;
    double x = 0, defl = 0, slope = 0, moment = 0;
    if (!(row >> s >> x >> defl >> slope >> moment)) continue;
    // Keeps the signed value of largest magnitude, as the summary reports it.
    if (std::fabs(defl) > std::fabs(maxDefl)) maxDefl = defl;
    if (std::fabs(moment) > std::fabs(maxMoment)) maxMoment = moment;
  }
  ASSERT_NE(maxDefl, 0.0);
  auto valueAfter = [&](const std::string& label) {
    const size_t p = summary.find(label);
    EXPECT_NE(p, std::string::npos) << summary;
    // Parses the number right after the label; a missing label records a failure and yields 0.
    return p == std::string::npos ? 0.0 : std::strtod(summary.c_str() + p + label.size(), nullptr);
  };
  // The summary must match the report's extremes to a relative 1e-3.
  EXPECT_NEAR(valueAfter("Maximum deflection"), maxDefl, 1e-3 * std::fabs(maxDefl));
  EXPECT_NEAR(valueAfter("Maximum moment"), maxMoment, 1e-3 * std::fabs(maxMoment));
  EXPECT_NE(summary.find("E-01 IN at depth"), std::string::npos) << summary;
  EXPECT_NE(summary.find(" LBS-IN at depth"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Outcome: ANALYSIS COMPLETED"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Tie-back 1 at 5.00 FT (station 10): horizontal force/station"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Wale of Tie-back 1 (simply supported)"), std::string::npos) << summary;
}

}  // namespace
}  // namespace torvek
