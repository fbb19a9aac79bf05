// The control file, the report header, the heading lines and the run's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "run/report_header.h"
#include "run/run_driver.h"

namespace fs = std::filesystem;

namespace torvek {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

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
  ASSERT_EQ(lines.size(), want.size() + 1);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
  // Date:  <Month> <dd>, <yyyy>     Time:  <hh>:<mm>:<ss>
  EXPECT_TRUE(std::regex_match(lines.back(),
                               std::regex("               Date:  [A-Z][a-z]+ [0-9]{2}, [0-9]{4}     "
                                          "Time:  [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << lines.back();
}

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
    pd.files.report.openInMemory();
    pd.files.monitor.openInMemory();
    pd.control.stageOption = c.stageOption;
    pd.run.problemCounter = c.problem;
    pd.run.title = "CURRENT TITLE" + std::string(67, ' ');
    pd.run.firstTitle = first + std::string(80 - first.size(), ' ');
    writeHeadingLines(pd);
    std::string heading = c.heading;
    heading += std::string(6 + (c.stageOption >= 2 ? 14 : (c.problem > 1 ? 13 : 0)) + 70 - heading.size(), ' ');
    const std::string want = "\n\n" + heading + "\n";
    EXPECT_EQ(pd.files.report.memory(), want) << c.stageOption << "/" << c.problem;
    EXPECT_EQ(pd.files.monitor.memory(), want) << c.stageOption << "/" << c.problem;
  }
}

// A run in a scratch directory with its own NAMES.dat.
class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("torvek-run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  void writeNames(const std::string& text) { std::ofstream(dir / "NAMES.dat") << text; }
  void writeInput(const std::string& text) { std::ofstream(dir / "in.dat") << text; }
  std::string run() {
    std::ostringstream err;
    pd.files.errorStream = &err;
    RunDriver(pd);
    return err.str();
  }
  fs::path dir, previous;
  ProblemData pd;
};

const char* kNames = "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n";

TEST_F(RunFixture, MissingControlFileGivesTheMessageAndOpensNothing) {
  std::string err = run();
  EXPECT_EQ(err.find(" PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n BEFORE COMPUTATION.  TRY IT AGAIN!\n"), 0u)
      << err;
  EXPECT_FALSE(pd.files.report.isOpen());
}

TEST_F(RunFixture, ShortControlFileKeepsTheNamesItReadAndEndsCleanly) {
  writeNames("1.0\nx\ny\n0\nin.dat\nout.txt\n");
  writeInput("TITLE\n");
  std::string err = run();
  EXPECT_NE(err.find("PLEASE CREATE AN INPUT DATA FILE"), std::string::npos);
  // The report was named, so the run reports the missing plot file there
  // and still ends through END OF ANALYSIS.
  std::string report = readFile(dir / "out.txt");
  EXPECT_NE(report.find("PLOT FILE"), std::string::npos) << report;
  EXPECT_NE(report.find("     END OF ANALYSIS"), std::string::npos) << report;
}

TEST_F(RunFixture, MissingInputFileIsReportedAndTheRunEnds) {
  writeNames(kNames);
  std::string err = run();
  std::string report = readFile(dir / "out.txt");
  EXPECT_NE(report.find("INPUT DATA FILE 'in.dat' CANNOT BE OPENED"), std::string::npos) << report;
  EXPECT_NE(report.find("END OF ANALYSIS"), std::string::npos);
  EXPECT_NE(readFile(dir / "mon.txt").find("END OF ANALYSIS"), std::string::npos);
  EXPECT_NE(err.find("CANNOT BE OPENED"), std::string::npos);
}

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
  EXPECT_EQ(report.find("Time and Date of Analysis"), report.rfind("Time and Date of Analysis"));
}

TEST_F(RunFixture, InputEndingInsideTheControlRecordNamesTheRecord) {
  writeNames(kNames);
  writeInput("CUT SHORT\n1 0 0 0 0\n");
  std::string err = run();
  std::string report = readFile(dir / "out.txt");
  EXPECT_NE(report.find("END OF ANALYSIS"), std::string::npos);
  EXPECT_NE(err.find("CONTROL"), std::string::npos) << err;
}

}  // namespace
}  // namespace torvek
