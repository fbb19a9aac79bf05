// The readers of the engine's files on small hand-made files:
// what each reader takes from its file, and damaged or missing files, which
// must give a clear note in the results and never a crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "intermediate_readers.h"
#include "report_reader.h"
#include "results_builder.h"

namespace fs = std::filesystem;
using namespace torvek_app;

namespace {

// Two stages of one run, in the report's layouts: heading block, echo lines,
// the outcome, the station table and a restraint table.
const char* kTwoStageReport =
    "                          Time and Date of Analysis\n"
    "               Date:  December 14, 2026     Time:  18:38:51\n"
    "\n"
    "      Stage No : 1  TRIAL WALL                                                            \n"
    "      HEIGHT OF WALL                                     =     10.000 FT\n"
    "      NUMBER OF INCREMENTS                               =          2\n"
    "      INCREMENT LENGTH                                   =     60.000 IN\n"
    "      FREE HEIGHT OF WALL                    =  6.000E+00 FT\n"
    "     RESULTS\n"
    "     NUMBER OF ITERATIONS :   4\n"
    "     ***** ANALYSIS COMPLETED *****\n"
    "   STA I      X         DEFL.       SLOPE      MOMENT      SHEAR    SOIL_REACT NET_FORCE/STA    EI\n"
    "              FT          IN         RAD      LBS-IN       LBS      LBS/IN       LBS      LBS-IN**2\n"
    "   ------    ----        ----       -----      ------      ------    ---------   ---------   ---------\n"
    "     0   0.000E+00   1.000E-01  -1.000E-03   0.000E+00   0.000E+00   0.000E+00   0.000E+00   1.000E+10\n"
    "     1   5.000E+00   5.000E-02  -1.234-100   2.000E+03   1.000E+02  -3.000E+00   0.000E+00   1.000E+10\n"
    "     2   1.000E+01   0.000E+00  -5.000E-04   0.000E+00   0.000E+00   0.000E+00   0.000E+00   1.000E+10\n"
    "\n"
    "     LATERAL AND ROTATIONAL RESTRAINT RESULTS\n"
    "     ----------------------------------------\n"
    "\n"
    "     STA         X             FORCE           MOMENT\n"
    "                FT              LBS           LBS- IN\n"
    "    -----    ---------       ---------       ---------\n"
    "       2     1.000E+01       1.0349E+03      -0.0000E+00\n"
    "\n"
    "                          Time and Date of Analysis\n"
    "               Date:  December 14, 2026     Time:  18:38:51\n"
    "\n"
    "      Stage No : 2  TRIAL WALL\n"
    "     ***** MAX ALLOWABLE DEFLECTION EXCEEDED *****\n"
    "     END OF ANALYSIS\n";

// A folder under the system's temporary directory named for the test and this process, emptied of
// what an earlier run left there, so each test starts with no files and two test processes running
// at once do not share one.
fs::path freshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("torvek-results-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Binary mode writes the text byte for byte, so the readers meet the same '\n' line ends on every
// platform.
void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

}  // namespace

// Each "Time and Date of Analysis" block starts a problem; "Stage No : 1" makes its kind "stage"
// with that number, and the title is the rest of that line without its trailing blanks.
TEST(ReportReader, StagesOutcomesTablesAndEcho) {
  std::istringstream in(kTwoStageReport);
  const ReportContents r = readReportFile(in);
  ASSERT_EQ(r.problems.size(), 2u);
  const auto& s1 = r.problems[0];
  EXPECT_EQ(s1.kind, "stage");
  EXPECT_EQ(s1.stage, 1);
  EXPECT_EQ(s1.title, "TRIAL WALL");
  EXPECT_EQ(s1.outcome, "completed");
  EXPECT_EQ(s1.iterations, 4);
  EXPECT_EQ(s1.wallHeight, 10.0);
  EXPECT_EQ(s1.numIncrements, 2);
  // The depth comes from the FREE HEIGHT OF WALL echo line, whose value is written 6.000E+00
  // rather than in fixed notation like the lines above it.
  EXPECT_EQ(s1.excavationDepth, 6.0);
  ASSERT_EQ(s1.stations.size(), 3u);
  EXPECT_DOUBLE_EQ(s1.stations[1].slope, -1.234e-100);  // a three-digit exponent drops its E
  EXPECT_DOUBLE_EQ(s1.stations[1].moment, 2000.0);
  ASSERT_EQ(s1.restraints.size(), 1u);
  EXPECT_EQ(s1.restraints[0].station, 2);
  // 1.0349E+03 is 1034.9; the restraint table is read into the same stage as the station table
  // above it.
  EXPECT_DOUBLE_EQ(s1.restraints[0].force, 1034.9);
  const auto& s2 = r.problems[1];
  EXPECT_EQ(s2.stage, 2);
  // Stage 2 has only its banner: no NUMBER OF ITERATIONS line, so iterations stays empty, and no
  // station table, so no rows.
  EXPECT_EQ(s2.outcome, "deflectionExceeded");
  EXPECT_FALSE(s2.iterations.has_value());
  EXPECT_TRUE(s2.stations.empty());
  // Set by the END OF ANALYSIS line at the end of the report.
  EXPECT_TRUE(r.ended);
}

TEST(ReportReader, CutShortInTheStationTableKeepsTheRowsRead) {
  std::string text = kTwoStageReport;
  // The pattern is 18 characters long, so adding 20 keeps "     2   1.000E+01  " and cuts station
  // 2's row after its X column; the restraint table, the second stage and END OF ANALYSIS go with
  // it.
  text = text.substr(0, text.find("     2   1.000E+01") + 20);  // a line cut in the middle
  std::istringstream in(text);
  const ReportContents r = readReportFile(in);
  ASSERT_EQ(r.problems.size(), 1u);
  // Stations 0 and 1 were whole lines and stay; the broken row is dropped rather than read half.
  EXPECT_EQ(r.problems[0].stations.size(), 2u);
  EXPECT_FALSE(r.ended);
}

// Pressure profile files give a row count, then rows of a depth and twelve values; p-y curve files
// give a curve count, then per curve a header and one record per point.
TEST(IntermediateReaders, DamagedFilesSayWhatIsWrong) {
  struct Case {
    const char* text;
    bool pressure;
    // Only a part of the message is checked, so the wording around it may change; an empty string
    // here demands no error at all.
    const char* expected;  // part of the error, "" for none
  } cases[] = {
      {"2\n 0.0 1 2 3 4 5 6 7 8 9 10 11 12\n 1.0 1 2 3 4 5 6 7 8 9 10 11 12\n", true, ""},
      {"3\n 0.0 1 2 3 4 5 6 7 8 9 10 11 12\n", true, "ends after 1 of 3 rows"},
      {"1\n 0.0 1 2 3 4 5 6 7 8 9 10 11\n", true, "holds 13 values, this one 12"},
      {"1\n 0.0 1 2 3 4 5 6 7 8 9 10 11 x\n", true, "'x' is not a number"},
      {"", true, "empty"},
      {"1\n 12 2\n 1 -5.0 -1.0\n 2 5.0 1.0\n", false, ""},
      {"2\n 12 2\n 1 -5.0 -1.0\n 2 5.0 1.0\n", false, "ends after 1 of 2 curves"},
      {"1\n 12 2\n 1 -5.0\n", false, "point record"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    const std::string error = c.pressure ? readPressureProfileFile(in).error : readPyCurveFile(in).error;
    // An empty C string is one whose first byte is the terminator.
    if (*c.expected == '\0')
      EXPECT_EQ(error, "") << c.text;
    else
      EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
  }
  // The good p-y file read again for its values: each point record is an index, then p, then y, so
  // p takes the second column and y the third.
  std::istringstream in("1\n 12 2\n 1 -5.0 -1.0\n 2 5.0 1.0\n");
  const PyCurveFile f = readPyCurveFile(in);
  ASSERT_EQ(f.curves.size(), 1u);
  EXPECT_EQ(f.curves[0].p, (std::vector<double>{-5.0, 5.0}));
  EXPECT_EQ(f.curves[0].y, (std::vector<double>{-1.0, 1.0}));
}

// Only the report is written, so w.plt is missing while both stages are still read from w.out.
TEST(ResultsBuilder, MissingPlotFileIsNotedAndTheReportStillCounts) {
  const fs::path d = freshDir("noplot");
  writeText(d / "w.out", kTwoStageReport);
  const RunResults run = buildRunResults(d, "w");
  ASSERT_EQ(run.problems.size(), 2u);
  ASSERT_FALSE(run.readErrors.empty());
  EXPECT_NE(run.readErrors[0].find("w.plt could not be opened"), std::string::npos);
  // Without the plot file nothing claims results at a precision it does not have.
  EXPECT_FALSE(run.problems[0].hasResults);
  fs::remove_all(d);
}

// The report's stage 1 gives the slope; the plot file gives depth, deflection, moment, shear, EI
// and soil reaction for its three stations.
TEST(ResultsBuilder, FailedStageAfterACompletedOneHasNoResults) {
  const fs::path d = freshDir("failed");
  writeText(d / "w.out", kTwoStageReport);
  // Stage 1: no earth pressure, results of three stations; stage 2: the
  // failure record that repeats the station count of stage 1.
  writeText(d / "w.plt",
            " 0\n 2 3 1\n"
            "    0.0000E+00    1.0000E-01    0.0000E+00    0.0000E+00    0.0000E+00    1.0000E+10    0.0000E+00\n"
            "    6.0000E+01    5.0000E-02    2.0000E+03    1.0000E+02    0.0000E+00    1.0000E+10   -3.0000E+00\n"
            "    1.2000E+02    0.0000E+00    0.0000E+00    0.0000E+00    0.0000E+00    1.0000E+10    0.0000E+00\n"
            " 0\n 0\n 0\n 0 3 1\n");
  const RunResults run = buildRunResults(d, "w");
  ASSERT_EQ(run.problems.size(), 2u);
  const auto& s1 = run.problems[0];
  ASSERT_TRUE(s1.hasResults);
  ASSERT_EQ(s1.stations.size(), 3u);
  EXPECT_DOUBLE_EQ(s1.stations[1].depth, 5.0);          // 60 in of the plot file in feet
  EXPECT_DOUBLE_EQ(s1.stations[1].slope, -1.234e-100);  // from the report
  // Station 1 has the only nonzero moment, 2000, so it holds the maximum.
  EXPECT_EQ(s1.maxMoment.station, 1);
  // The last value of station 1's row, -3.0, is the only nonzero soil reaction.
  EXPECT_DOUBLE_EQ(s1.maxSoilReaction.value, -3.0);
  EXPECT_FALSE(run.problems[1].hasResults);
  EXPECT_TRUE(run.problems[1].stations.empty());
  // The message after << is built only when the expectation fails, so readErrors[0] is read only
  // when the list has an entry.
  EXPECT_TRUE(run.readErrors.empty()) << run.readErrors[0];
  fs::remove_all(d);
}

TEST(ResultsBuilder, UserCurvesBesideGeneratedOnesTakeTheirStationsFromTheEcho) {
  const fs::path d = freshDir("userandgenerated");
  // One user curve at station 30 and five generated curves of one sand layer,
  // increments of 6 in; the plot file's header of the user curve holds a
  // value that is not the curve's (999).
  writeText(d / "w.out",
            "                          Time and Date of Analysis\n"
            "               Date:  December 14, 2026     Time:  18:38:51\n\n"
            "      SAND WALL\n"
            "      GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   =  1\n"
            "      NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES  =  1\n"
            "      INCREMENT LENGTH                                   =      6.000 IN\n"
            "     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER      POINTS     \n"
            "           30  1          1.000E+00     1.000E+00           2\n"
            "      *        SOIL LAYERS AND STRENGTH DATA           *\n"
            "         LAYER  1\n"
            "         THE SOIL IS A SAND\n"
            "         DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH\n"
            "                            2 POINTS\n"
            "                X,FT     C,LBS/IN**2      PHI,DEGREE       E50      KPY,LBS/IN**3\n"
            "               10.00     0.0000E+00         35.000     0.0000E+00     1.0000E+02\n"
            "               20.00     0.0000E+00         35.000     0.0000E+00     1.0000E+02\n"
            "     END OF ANALYSIS\n");
  // The user curve's header gives 999.00 in place of a depth, and two points follow it.
  std::string plot = " 0\n 1 6\n 999.00 2\n -1.0 5.0\n 1.0 -5.0\n";
  // Generated headers at 120.1, 150.1, 180.1, 210.1 and 240.1 in, 30 in apart, which is five 6 in
  // increments between curves.
  for (int k = 0; k < 5; ++k) plot += "     " + std::to_string(120 + 30 * k) + ".10    2\n -1.0 5.0\n 1.0 -5.0\n";
  plot += " 0 0 1\n";
  writeText(d / "w.plt", plot);
  const RunResults run = buildRunResults(d, "w");
  ASSERT_TRUE(run.readErrors.empty()) << run.readErrors[0];
  ASSERT_EQ(run.problems.size(), 1u);
  const auto& curves = run.problems[0].pyCurves;
  ASSERT_EQ(curves.size(), 6u);
  EXPECT_EQ(curves[0].source, "user");
  // The station comes from the echo's curve row "30  1 ...", not from the 999.00 of the plot file.
  EXPECT_EQ(curves[0].station, 30);
  // 30 increments of 6 in are 180 in, or 15 ft.
  EXPECT_DOUBLE_EQ(curves[0].depth, 15.0);
  for (size_t k = 1; k < 6; ++k) {
    EXPECT_EQ(curves[k].source, "generated");
    EXPECT_EQ(curves[k].model, "SAND");
    EXPECT_EQ(curves[k].layer, 1);
    // For k = 1, 120.1 / 6 = 20.02 gives station 20; for k = 5, 240.1 / 6 = 40.02 gives 40.
    EXPECT_EQ(curves[k].station, 20 + 5 * static_cast<int>(k - 1));  // 120.1 in / 6 in, rounded
  }
  fs::remove_all(d);
}
