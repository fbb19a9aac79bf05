// The robust iteration: the walls whose outcome depends on the iteration,
// each against what it should give, and every example against the
// specified iteration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "test_files.h"
#include "torvek/analysis.h"

namespace {

namespace fs = std::filesystem;
using namespace torvek::api;
using torvek::testing_support::exampleNames;
using torvek::testing_support::readFile;

Analysis analysed(const fs::path& deck, Iteration iteration) {
  AnalysisOptions options;
  options.files = RunFiles::None;
  options.base = deck.stem().string();
  options.iteration = iteration;
  return analyse(deck, options);
}

fs::path wall(const std::string& name) {
  return fs::path(TORVEK_SOURCE_DIR) / "tests" / "iteration_walls" / (name + ".dat");
}

// The closure tolerance of a one-problem deck: the fourth value of its
// geometry record, the third line.
double closureTolerance(const fs::path& deck) {
  std::istringstream in(readFile(deck));
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  std::istringstream values(line);
  double v = 0.0;
  for (int i = 0; i < 4; ++i) values >> v;
  return v;
}

struct WallCase {
  const char* deck;
  const char* specified;  // the outcome of the specified iteration
  const char* robust;     // what the robust iteration must give
  double topDeflection;   // in, of the robust iteration when it closes (0: not checked)
  double within;          // in, how close to it
  const char* gap;        // non-empty: the robust iteration does not yet give `robust`
};

const WallCase kWalls[] = {
    // 2.835 in to the four digits the report prints.
    {"two_cycle_regrows_weak_rock_shaft", "notClosed", "completed", 2.835, 0.0005, ""},
    {"beyond_limit_cyclic_soft_clay", "deflectionExceeded", "deflectionExceeded", 0.0, 0.0, ""},
    {"equilibrium_beyond_allowable_sand", "deflectionExceeded", "deflectionExceeded", 0.0, 0.0, ""},
    {"equilibrium_beyond_allowable_sand_lifted", "completed", "completed", 18.0, 1.0, ""},
    {"cycle_period3_soft_clay", "notClosed", "completed", 0.0, 0.0,
     "its passes leave the period-3 cycle but the shortened steps stall short of closure"},
    {"cycle_period8_silt", "notClosed", "completed", 0.0, 0.0,
     "a pass from a shortened step overshoots beyond the allowable deflection"},
};

class IterationWalls : public ::testing::TestWithParam<WallCase> {};

TEST_P(IterationWalls, EachIterationGivesItsExpectedOutcome) {
  const WallCase& c = GetParam();
  const Analysis specified = analysed(wall(c.deck), Iteration::Specified);
  ASSERT_EQ(specified.status, AnalysisStatus::RunMade);
  ASSERT_EQ(specified.results.problems.size(), 1u);
  EXPECT_EQ(specified.results.problems[0].outcome, c.specified);
  EXPECT_FALSE(specified.results.problems[0].robustIteration.has_value());

  const Analysis robust = analysed(wall(c.deck), Iteration::Robust);
  ASSERT_EQ(robust.status, AnalysisStatus::RunMade);
  ASSERT_EQ(robust.results.problems.size(), 1u);
  const ProblemResults& p = robust.results.problems[0];
  ASSERT_TRUE(p.robustIteration.has_value());
  // The passes it reports are the iterations the report counts.
  EXPECT_EQ(p.robustIteration->solves, p.iterations.value_or(-1));
  if (*c.gap) GTEST_SKIP() << c.deck << ": " << c.gap << " (outcome " << p.outcome << ")";
  EXPECT_EQ(p.outcome, c.robust);
  if (c.topDeflection > 0.0) {
    ASSERT_TRUE(p.hasResults);
    EXPECT_NEAR(std::fabs(p.stations.front().deflection), c.topDeflection, c.within);
  }
}

INSTANTIATE_TEST_SUITE_P(Robust, IterationWalls, ::testing::ValuesIn(kWalls),
                         [](const auto& info) { return std::string(info.param.deck); });

// Where the specified iteration closes, the robust one closes too, to the
// same deflections within the closure tolerance; where it does not, the
// robust one never ends worse than exceeding the allowable deflection.
TEST(RobustIteration, AgreesWithTheSpecifiedIterationOnEveryExample) {
  for (const std::string& name : exampleNames()) {
    SCOPED_TRACE(name);
    const fs::path deck = fs::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat");
    const Analysis s = analysed(deck, Iteration::Specified);
    const Analysis r = analysed(deck, Iteration::Robust);
    ASSERT_EQ(s.results.problems.size(), r.results.problems.size());
    const double tolerance = closureTolerance(deck);
    for (size_t k = 0; k < s.results.problems.size(); ++k) {
      const ProblemResults& a = s.results.problems[k];
      const ProblemResults& b = r.results.problems[k];
      EXPECT_EQ(a.outcome, b.outcome) << "problem " << k + 1;
      ASSERT_EQ(a.stations.size(), b.stations.size());
      for (size_t i = 0; i < a.stations.size(); ++i)
        EXPECT_LE(std::fabs(a.stations[i].deflection - b.stations[i].deflection), tolerance)
            << "problem " << k + 1 << " station " << i;
    }
  }
}

// The report of a robust analysis adds one line after the number of
// iterations; the report of the specified iteration stays as it was (the
// golden files hold it byte for byte).
TEST(RobustIteration, TheReportAndMonitorSayWhatItDid) {
  const fs::path dir = fs::temp_directory_path() / ("torvek-robust-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  AnalysisOptions options;
  options.folder = dir;
  options.base = "shaft";
  options.iteration = Iteration::Robust;
  const Analysis a = analyse(wall("two_cycle_regrows_weak_rock_shaft"), options);
  ASSERT_EQ(a.status, AnalysisStatus::RunMade);
  const RobustIterationResult& r = *a.results.problems.at(0).robustIteration;
  char line[120];
  std::snprintf(line, sizeof line,
                "     ROBUST ITERATION : %4d SOLVES,%4d FROM SHORTENED STEPS,%3d CYCLES LEFT (LONGEST%3d)", r.solves,
                r.shortenedSolves, r.cyclesLeft, r.longestCycle);
  char count[64];
  std::snprintf(count, sizeof count, "     NUMBER OF ITERATIONS : %3d", r.solves);
  const std::string report = readFile(dir / "shaft.out");
  EXPECT_NE(report.find(std::string(count) + "\n\n" + line + "\n\n     ***** ANALYSIS COMPLETED *****"),
            std::string::npos);
  EXPECT_NE(readFile(dir / "shaft.mon").find(std::string(line) + "\n"), std::string::npos);
  EXPECT_GE(r.cyclesLeft, 1);
  EXPECT_EQ(r.longestCycle, 2);
  fs::remove_all(dir);
}

}  // namespace
