// The control file, the report header, the heading lines and the run's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "run/report_header.h"
#include "run/run_driver.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace torvek {
namespace {

using torvek::testing_support::readFile;

// Splits on newlines with getline, so a report ending in a newline gives no empty last element;
// the header test counts on this when it expects exactly one line after the fixed block.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The cases show the rules: the drive is always empty on these paths, the directory keeps its
// trailing slash, a point inside a directory name is not an extension, and the extension is cut to
// five characters counting the point, so ".output" becomes ".outp".
TEST(RunHeader, PathSplitting) {
  struct Case {
    const char* path;
    const char* directory;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"WALL1.DAT", "", "WALL1", ".DAT"},
      {"/home/eng/jobs/wall1.dat", "/home/eng/jobs/", "wall1", ".dat"},
      {"jobs/wall.stage2.out", "jobs/", "wall.stage2", ".out"},
      {"wall.output", "", "wall", ".outp"},  // at most five characters with the point
      {"noext", "", "noext", ""},
      {"dir.d/noext", "dir.d/", "noext", ""},
  };
  for (const auto& c : cases) {
    PathParts p = splitPath(c.path);
    EXPECT_EQ(p.drive, "") << c.path;
    EXPECT_EQ(p.directory, c.directory) << c.path;
    EXPECT_EQ(p.base, c.base) << c.path;
    EXPECT_EQ(p.extension, c.extension) << c.path;
  }
}

// The report and monitor are opened in memory so each test can read back what the writers
// produced; the names list is input, output, plot and monitor, then two empty entries.
class HeaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pd.files.report.openInMemory();
    pd.files.monitor.openInMemory();
    pd.files.names = {"/data/jobs/wall1.dat", "/out/wall1.out", "plots/wall1.plot", "wall1.mon", "", ""};
    pd.files.versionText = "2.0.7       ";
  }
  ProblemData pd;
};

// Only the input file's directory is shown as the path, and every file is shown by its base name
// and extension, so "plots/wall1.plot" appears as "wall1.plot". The date line changes with each
// run, so it is matched by a pattern rather than by text.
TEST_F(HeaderFixture, BannerFileNamesAndDateBlock) {
  writeReportHeader(pd);
  auto lines = linesOf(pd.files.report.memory());
  const std::string equals = "     " + std::string(73, '=');
  const std::string dashes = "     " + std::string(73, '-');
  std::vector<std::string> want = {
      equals,
      "",
      "                      TORVEK for Windows, Version 2.0.7       ",
      "",
      std::string(23, ' ') + "A Program for the Analysis of ",
      std::string(23, ' ') + "Flexible Retaining Walls ",
      "",
      equals,
      "",
      "",
      "     Path to file locations      : /data/jobs/",
      "     Name of input data file     : wall1.dat",
      "     Name of output file         : wall1.out",
      "     Name of plot output file    : wall1.plot",
      "",
      dashes,
      "                          Time and Date of Analysis",
      dashes,
      "",
  };
  // One more line than the fixed block: the date and time line that follows it.
  ASSERT_EQ(lines.size(), want.size() + 1);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
  // Date:  <Month> <dd>, <yyyy>     Time:  <hh>:<mm>:<ss>
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("               Date:  [A-Z][a-z]+ [0-9]{2}, [0-9]{4}     "
                                                        "Time:  [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << lines.back();
}

// The heading text depends on the case. Stage options 2 and up print a stage number and the first
// title. A later problem under option 1 prints "Long Term" and the first title. Otherwise the
// current title is printed. A problem number of 100 does not fit the two-character field and
// prints as "**".
TEST_F(HeaderFixture, HeadingLinesByStageOptionAndProblem) {
  struct Case {
    int stageOption;
    int problem;
    const char* heading;
  };
  const std::string first = "FIRST TITLE";
  const Case cases[] = {
      {0, 1, "      CURRENT TITLE"},
      {1, 1, "      CURRENT TITLE"},
      {1, 2, "      Long Term :  FIRST TITLE"},
      {4, 3, "      Stage No : 3  FIRST TITLE"},
      {2, 1, "      Stage No : 1  FIRST TITLE"},
      {3, 100, "      Stage No :**  FIRST TITLE"},
  };
  for (const auto& c : cases) {
    // The streams are reopened for each case so each comparison sees only that case's heading.
    pd.files.report.openInMemory();
    pd.files.monitor.openInMemory();
    pd.control.stageOption = c.stageOption;
    pd.run.problemCounter = c.problem;
    pd.run.title = "CURRENT TITLE" + std::string(67, ' ');
    pd.run.firstTitle = first + std::string(80 - first.size(), ' ');
    writeHeadingLines(pd);
    std::string heading = c.heading;
    // Pads the expected heading to 6 + prefix + 70 characters, because only 70 of the 80 title
    // characters are printed. The prefix is 14 for "Stage No : 3  " and 13 for "Long Term :  ".
    // For case {1, 2} that is 6 + 13 + 70 = 89.
    heading += std::string(6 + (c.stageOption >= 2 ? 14 : (c.problem > 1 ? 13 : 0)) + 70 - heading.size(), ' ');
    const std::string want = "\n\n" + heading + "\n";
    EXPECT_EQ(pd.files.report.memory(), want) << c.stageOption << "/" << c.problem;
    EXPECT_EQ(pd.files.monitor.memory(), want) << c.stageOption << "/" << c.problem;
  }
}

// A run in a scratch directory with its own NAMES.dat.
class RunFixture : public ::testing::Test {
 protected:
  // Each test gets its own directory, named after the test and emptied first so leftovers from an
  // earlier run cannot count. The working directory is changed because the control file is looked
  // for in the current directory.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("torvek-run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    // The old working directory is restored before the scratch directory is removed, so nothing is
    // still inside it when it is deleted.
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  void writeNames(const std::string& text) { std::ofstream(dir / "NAMES.dat") << text; }
  void writeInput(const std::string& text) { std::ofstream(dir / "in.dat") << text; }
  // Collects what RunDriver writes to the error stream and keeps its return code in status for the
  // test to check.
  std::string run() {
    std::ostringstream err;
    pd.files.errorStream = &err;
    status = RunDriver(pd);
    return err.str();
  }
  fs::path dir, previous;
  ProblemData pd;
  int32_t status = -1;
};

// Ten records, as the control-file check requires. The fifth through the tenth name the input,
// report, plot, monitor and two further output files, all relative to the scratch directory.
const char* kNames = "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n";

// No NAMES.dat is written, so the driver fails before it opens any file.
TEST_F(RunFixture, MissingControlFileGivesTheMessageAndOpensNothing) {
  std::string err = run();
  EXPECT_EQ(err,
            " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n BEFORE COMPUTATION.  TRY IT AGAIN!\n"
            "ERROR -- NAMES.dat: THE CONTROL FILE CANNOT BE OPENED IN THE CURRENT DIRECTORY\n");
  EXPECT_EQ(status, TORVEK_CONTROL_FILE_ERROR);
  EXPECT_FALSE(pd.files.report.isOpen());
}

// A control file cut short opens nothing: no name is ever taken from an
// earlier run, and no file is created or rewritten.
TEST_F(RunFixture, ShortControlFileWritesNothing) {
  // Only six of the ten records, ending after the report name.
  writeNames("1.0\nx\ny\n0\nin.dat\nout.txt\n");
  writeInput("TITLE\n");
  std::string err = run();
  EXPECT_EQ(status, TORVEK_CONTROL_FILE_ERROR);
  EXPECT_NE(err.find("PLEASE CREATE AN INPUT DATA FILE"), std::string::npos);
  EXPECT_NE(err.find("ERROR -- NAMES.dat, LINE 7: RECORD 7 IS MISSING (THE FILE HAS 6 RECORDS; IT NEEDS 10)"),
            std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

// A missing input file is a file failure found before any output is opened,
// so an earlier report stays as it was.
TEST_F(RunFixture, MissingInputFileLeavesTheOutputsAlone) {
  writeNames(kNames);
  // An earlier report put in place to show that a failed run leaves it untouched.
  std::ofstream(dir / "out.txt") << "an earlier report\n";
  std::string err = run();
  EXPECT_EQ(status, TORVEK_FILE_ERROR);
  EXPECT_EQ(err, "ERROR -- INPUT DATA FILE 'in.dat': THE FILE CANNOT BE OPENED\n");
  EXPECT_EQ(readFile(dir / "out.txt"), "an earlier report\n");
  EXPECT_FALSE(fs::exists(dir / "mon.txt"));
}

// The eighth value of the third record, -1, is the iteration limit. The run echoes the geometry
// and then closes with two empty lines and END OF ANALYSIS, without reaching the deflection limit
// echo.
TEST_F(RunFixture, NegativeIterationLimitEndsAfterTheGeometryEcho) {
  writeNames(kNames);
  writeInput(
      "SHORT RUN\n"
      "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "10 12.0 5.0 0.001 0.0 1.0 120.0 -1 0 0 0\n");
  run();
  auto lines = linesOf(readFile(dir / "out.txt"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "     END OF ANALYSIS                             ");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_NE(readFile(dir / "out.txt").find("INCREMENT LENGTH"), std::string::npos);
  EXPECT_EQ(readFile(dir / "out.txt").find("MAXIMUM ALLOWABLE DEFLECTION"), std::string::npos);
  // Exactly one header.
  std::string report = readFile(dir / "out.txt");
  // Equal first and last positions rule out a second header.
  EXPECT_EQ(report.find("Time and Date of Analysis"), report.rfind("Time and Date of Analysis"));
}

TEST_F(RunFixture, InputEndingInsideTheControlRecordNamesTheRecord) {
  writeNames(kNames);
  // The input ends after five values of the control record, so the error must name that record.
  writeInput("CUT SHORT\n1 0 0 0 0\n");
  std::string err = run();
  std::string report = readFile(dir / "out.txt");
  EXPECT_NE(report.find("END OF ANALYSIS"), std::string::npos);
  EXPECT_NE(err.find("CONTROL"), std::string::npos) << err;
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// An example problem with its title, stage option and continuation code
// replaced, so runs of several problems can be put together.
std::string exampleProblem(const std::string& example, const std::string& title, int stageOption, int continuation) {
  // Reads examples/<example>.dat from the source tree. It replaces the title line, the ninth token
  // of the control record (the stage option) and the last line, which is taken to be the
  // continuation code. The control record is rebuilt with single spaces, and at() throws if it has
  // fewer than nine tokens.
  std::ifstream in(fs::path(TORVEK_SOURCE_DIR) / "examples" / (example + ".dat"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  // Title, then the control record: its ninth integer is the stage option.
  lines[0] = title;
  std::istringstream ctl(lines[1]);
  std::vector<std::string> v;
  std::string tok;
  while (ctl >> tok) v.push_back(tok);
  v.at(8) = std::to_string(stageOption);
  lines[1].clear();
  for (const auto& t : v) lines[1] += t + " ";
  lines.back() = std::to_string(continuation);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Restarts one character after each hit, so overlapping matches are counted too.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(RunFixture, WrongGuardValuesLeaveTheReportAsItWas) {
  writeNames(kNames);
  writeInput(exampleProblem("demo", "ANY", 0, 0));
  std::ofstream(dir / "out.txt") << "an earlier report\n";
  // A second guard value that is one off returns 1 and opens nothing: the earlier report stays and
  // no monitor file appears. Only the exact pair then runs the deck.
  EXPECT_EQ(runEntry(kGuardFirst, kGuardSecond + 1), 1);
  EXPECT_EQ(readFile(dir / "out.txt"), "an earlier report\n");
  EXPECT_FALSE(fs::exists(dir / "mon.txt"));
  EXPECT_EQ(runEntry(kGuardFirst, kGuardSecond), 0);
  EXPECT_NE(readFile(dir / "out.txt").find("END OF ANALYSIS"), std::string::npos);
}

// Three problems under stage option 1 with continuation codes 2, 1 and 0. The second problem gets
// its own header and heading, which carries the first problem's title, and no later title appears
// in the report.
TEST_F(RunFixture, LongTermProblemRepeatsTheHeaderAndCarriesTheFirstTitle) {
  writeNames(kNames);
  writeInput(exampleProblem("demo", "SHORT TERM", 1, 2) + exampleProblem("demo", "IGNORED TITLE", 1, 1) +
             exampleProblem("demo", "NEVER READ", 1, 0));
  run();
  std::string report = readFile(dir / "out.txt");
  std::string monitor = readFile(dir / "mon.txt");
  EXPECT_EQ(count(report, "Time and Date of Analysis"), 2u);
  EXPECT_EQ(count(report, "***** ANALYSIS COMPLETED *****"), 2u);
  EXPECT_NE(report.find("\n\n\n      Long Term :  SHORT TERM"), std::string::npos);
  EXPECT_NE(monitor.find("\n\n\n      Long Term :  SHORT TERM"), std::string::npos);
  EXPECT_EQ(report.find("IGNORED TITLE"), std::string::npos);
  EXPECT_EQ(report.find("NEVER READ"), std::string::npos);
  // The second problem's header follows two empty lines.
  size_t second = report.find("     =====", report.find("WALES RESULTS"));
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(report.substr(second - 3, 3), "\n\n\n");
  EXPECT_EQ(count(report, "END OF ANALYSIS"), 1u);
  EXPECT_EQ(count(monitor, "END OF ANALYSIS"), 1u);
}

// Under stage option 3 each problem gets its own header, and its heading is numbered from 1 with
// the first problem's title. END OF ANALYSIS is written once, at the run's end.
TEST_F(RunFixture, ConstructionStagesNumberTheirHeadings) {
  writeNames(kNames);
  writeInput(exampleProblem("demo", "EXCAVATE", 3, 1) + exampleProblem("demo", "ANCHOR", 3, 2) +
             exampleProblem("demo", "FINAL", 3, 3));
  run();
  std::string report = readFile(dir / "out.txt");
  for (const char* stage : {"Stage No : 1  EXCAVATE", "Stage No : 2  EXCAVATE", "Stage No : 3  EXCAVATE"})
    EXPECT_NE(report.find(stage), std::string::npos) << stage;
  EXPECT_EQ(count(report, "Time and Date of Analysis"), 3u);
  EXPECT_EQ(count(report, "END OF ANALYSIS"), 1u);
}

// The first problem generates earth pressure internally. The echoed flag must read 1 in the second
// problem too, so it counts twice.
TEST_F(RunFixture, EarthPressureFlagStaysSetForLaterProblems) {
  writeNames(kNames);
  writeInput(exampleProblem("cantilever_sand", "GENERATED PRESSURE", 1, 2) +
             exampleProblem("demo", "NO PRESSURE", 1, 0));
  run();
  std::string report = readFile(dir / "out.txt");
  const std::string flag = "GENERATE EARTH PRESSURE INTERNALLY                 =  1";
  EXPECT_EQ(count(report, flag), 2u) << report.substr(0, 4000);
  EXPECT_EQ(count(report, "***** ANALYSIS COMPLETED *****"), 2u);
}

// After two problems run one after the other, the working storage is no longer held when the
// driver returns.
TEST_F(RunFixture, TwoProblemsWithoutWorkingStorageBothRun) {
  writeNames(kNames);
  writeInput(exampleProblem("demo", "FIRST", 1, 2) + exampleProblem("demo", "SECOND", 1, 0));
  run();
  std::string report = readFile(dir / "out.txt");
  EXPECT_EQ(count(report, "***** ANALYSIS COMPLETED *****"), 2u);
  EXPECT_FALSE(pd.work.isHeld());
}

// A wall section entered bottom first: its cross section is still echoed,
// the stiffness block shows its from-line (station 60) and to-line (station
// 0), and the rigidity build stops the run there.
TEST_F(RunFixture, WallSectionEnteredBottomFirstStopsAfterItsRangeLines) {
  writeNames(kNames);
  std::string problem = exampleProblem("demo", "UPSIDE DOWN", 0, 0);
  // The eight characters "\n0 30 1\n" hold the wall section's range, top to bottom; swapping the
  // first two numbers enters it bottom first.
  problem.replace(problem.find("\n0 30 1\n"), 8, "\n30 0 1\n");
  writeInput(problem);
  run();
  const std::string report = readFile(dir / "out.txt");
  EXPECT_NE(report.find("* CROSS SECTIONS PROPERTIES *"), std::string::npos);
  // EI = 29000000 x 84.7 = 2.4563E+09 in 1P,E10.3; the other five columns zero.
  const std::string values =
      " 2.456E+09" + std::string(" 0.000E+00") + " 0.000E+00" + " 0.000E+00" + " 0.000E+00" + " 0.000E+00";
  const std::string fromLine = "     " + std::string("  60") + "    " + "  1" + " " + values;  // 5X,I4,4X,I3,1X
  const std::string toLine = std::string(9, ' ') + "   0" + "  0" + " " + values;              // 9X,I4,I3,1X
  const std::string stop = "\n\n\n     ERROR STOP -- STATIONS NOT IN ORDER\n";
  // The two range lines and the stop message must follow each other directly. The absence of the
  // tie-back echo shows the run stopped at the rigidity build.
  EXPECT_NE(report.find(fromLine + "\n" + toLine + stop), std::string::npos) << report;
  EXPECT_EQ(report.find("TIE BACK DATA"), std::string::npos);
  EXPECT_NE(report.find("     END OF ANALYSIS"), std::string::npos);
}

// Acquiring sizes every array to the count and fails while the storage is held. Releasing fails
// when nothing is held, and a negative count gives empty arrays.
TEST(WorkingStorage, AcquireReleaseAndReleasingTwiceFails) {
  auto pd = std::make_unique<ProblemData>();
  EXPECT_EQ(acquireWorkingStorage(*pd, 2000), 0);
  EXPECT_TRUE(pd->work.isHeld());
  for (const auto& a : pd->work.arrays) EXPECT_EQ(a.size(), 2000u);
  EXPECT_NE(acquireWorkingStorage(*pd, 2000), 0);  // already held
  EXPECT_EQ(releaseWorkingStorage(*pd), 0);
  EXPECT_FALSE(pd->work.isHeld());
  EXPECT_NE(releaseWorkingStorage(*pd), 0);
  EXPECT_EQ(acquireWorkingStorage(*pd, -5), 0);  // a negative count is taken as 0
  EXPECT_EQ(pd->work.arrays[0].size(), 0u);
}

// Station arrays are indexed from -4 up to 411. After N drops from 30 to 10, clearing zeroes
// stations -3 through N + 3 = 13 and leaves station 14 and station -4 as they were.
TEST(StationArrays, ANewProblemClearsItsOwnStationsOnly) {
  auto pd = std::make_unique<ProblemData>();
  pd->geometry.numIncrements = 30;
  for (int s = -4; s <= 411; ++s) pd->EI[s] = pd->Q[s] = pd->S[s] = pd->T[s] = pd->R[s] = pd->P[s] = 7.0;
  pd->geometry.numIncrements = 10;
  clearStationArrays(*pd);
  for (int s = -3; s <= 13; ++s) {
    EXPECT_EQ(pd->EI[s] + pd->Q[s] + pd->S[s] + pd->T[s] + pd->R[s] + pd->P[s], 0.0) << s;
  }
  EXPECT_EQ(pd->EI[14], 7.0);
  EXPECT_EQ(pd->Q[-4], 7.0);
}

TEST(StationOfDepth, NearestStationHalvesAwayFromZero) {
  struct Case {
    double depth, h;
    int station;
  };
  // Depth over increment rounded to the nearest station, with halves going away from zero: 63/6 =
  // 10.5 gives 11, 2.5/1 gives 3 rather than 2, and -3/6 = -0.5 gives -1.
  for (Case c : {Case{60.0, 6.0, 10}, Case{63.0, 6.0, 11}, Case{62.9, 6.0, 10}, Case{-3.0, 6.0, -1}, Case{1.5, 1.0, 2},
                 Case{2.5, 1.0, 3}})
    EXPECT_EQ(stationOfDepth(c.depth, c.h), c.station) << c.depth << "/" << c.h;
}

}  // namespace
}  // namespace torvek
