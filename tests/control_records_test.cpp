// The first record groups of a problem: title, program control record, wall
// geometry and specified deflections and slopes, with their echoes, the
// station codes they set and the errors that end the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/control_records.h"
#include "input/problem_data.h"
#include "text/run_stop.h"
#include "text/unit_labels.h"

namespace torvek {
namespace {

// Builds a run of n spaces; the echo layouts below are assembled from such runs so that every
// column width is spelled out.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
// The border line of each echoed section heading: six blanks and fifty stars, printed above and
// below the heading text.
const std::string kStars = blanks(6) + std::string(50, '*');

// Each test gets a fresh ProblemData whose report is kept in memory, so the exact echo text can be
// compared with what a test expects.
class ControlRecords : public ::testing::Test {
 protected:
  // Tests that loop over cases call SetUp again; replacing pd_ drops the old problem, so each case
  // starts with an empty report and default control values.
  void SetUp() override {
    pd_ = std::make_unique<ProblemData>();
    pd().files.report.openInMemory();
  }
  ProblemData& pd() { return *pd_; }
  const std::string& report() { return pd().files.report.memory(); }
  // Input text, and the units the driver would have selected before the echo.
  void input(const std::string& text, int unitsCode = 1) {
    pd().files.input.openText(text);
    pd().control.unitsCode = unitsCode;
    // Maps units code 1 to 1, code 2 to -1 and any other code to 0; the SI cases pass 2 and get
    // the " M" labels in their echoes.
    selectUnitLabels(pd().labels, unitsCode == 1 ? 1 : unitsCode == 2 ? -1 : 0);
  }
  // Runs `step`, expecting it to end the run; returns the stop's message.
  template <typename F>
  std::string stopMessage(F step) {
    // Only a RunStop is caught here; any other exception leaves the test, and a stop of another
    // kind still returns its message but fails the kind check.
    try {
      step();
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
      return stop.message;
    }
    // Returning an empty message also makes the caller's comparison fail, so a step that does not
    // stop shows up twice in the test output.
    ADD_FAILURE() << "the run was not ended";
    return {};
  }
  // Held through a pointer so SetUp can swap in a whole new problem between cases.
  std::unique_ptr<ProblemData> pd_;
};

TEST_F(ControlRecords, TitleKeepsSeventyCharactersPaddedToEighty) {
  const std::string longTitle = "SHEET PILE WALL WITH ONE TIE-BACK, STAGE 1 OF 3 -- EXCAVATION TO 12 FT AND MORE TEXT";
  input(longTitle + "\r\nshort title\n");
  readTitle(pd());
  EXPECT_EQ(pd().run.title, longTitle.substr(0, 70) + blanks(10));
  readTitle(pd());
  EXPECT_EQ(pd().run.title, "short title" + blanks(69));
  EXPECT_EQ(stopMessage([&] { readTitle(pd()); }), "ERROR -- TITLE RECORD, AFTER LINE 2: END OF INPUT FILE");
}

// The reader gathers the record's 15 values across line breaks. In the two-line form the extra 99
// at the end of the second line is not taken. Value 7 is 2 because the p-y curve option must be 0,
// 1 or 2.
TEST_F(ControlRecords, ControlRecordOverTwoLinesReadsAsOnOneLine) {
  const char* oneLine = "1 2 3 4 5 6 2 8 9 10 11 1 13 14 15\nNEXT\n";
  const char* twoLines = "1 2 3 4 5 6 2 8\n9 10 11 1 13 14 15 99\nNEXT\n";
  for (const char* text : {oneLine, twoLines}) {
    SCOPED_TRACE(text);
    input(text);
    readControlRecord(pd());
    const ProblemControl& c = pd().control;
    // The order here must match the order of the 15 values in the record, since the loop below
    // compares the two arrays by position.
    const int32_t got[] = {c.unitsCode,       c.numSpecifiedPoints,  c.numWallSections, c.numCrossSections,
                           c.numPyModFactors, c.earthPressureOption, c.pyCurveOption,   c.numUserPyCurves,
                           c.stageOption,     c.nonlinearEiCount,    c.numTieBacks,     c.hingeOption,
                           c.walesOption,     c.walesSupport,        c.numStruts};
    const int32_t want[] = {1, 2, 3, 4, 5, 6, 2, 8, 9, 10, 11, 1, 13, 14, 15};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << "value " << i + 1;
    std::string next;
    ASSERT_TRUE(pd().files.input.nextLine(next));
    EXPECT_EQ(next, "NEXT");  // the line after the record is left for the next group
  }
}

// An error on a continued record names the line of the bad value and the field's place and name.
// Running out of input names the last line read and how many of the 15 values were found.
TEST_F(ControlRecords, ControlRecordErrorsNameTheRecordAndLine) {
  input("1 2 3 4 5\n6 7 8 9 1.5 11 12 13 14 15\n");
  EXPECT_EQ(stopMessage([&] { readControlRecord(pd()); }),
            "ERROR -- PROGRAM CONTROL RECORD, LINE 2: '1.5' IS NOT A VALID INTEGER (VALUE 10 OF 15, nonlinearEiCount)");
  input("1 2 3 4 5\n6 7 8\n");
  EXPECT_EQ(stopMessage([&] { readControlRecord(pd()); }),
            "ERROR -- PROGRAM CONTROL RECORD, AFTER LINE 2: END OF INPUT FILE WITH 8 OF 15 VALUES READ");
}

// The echo always has its nine count lines. What follows depends on whether there are any supports
// (tie-backs or struts) and on the hinge option.
TEST_F(ControlRecords, ControlEchoBySupportsAndHingeOption) {
  struct Case {
    int tieBacks, struts, hinge;
    std::string tail;  // what follows the nine count lines
  };
  const std::string hingeLines = blanks(6) + "CONSIDER ZERO MOMENT (AASHTO HINGE MODEL) IN WALL\n" + blanks(6) +
                                 "AT TIE BACK LOCATIONS EXCEPT TOP ONE\n\n";
  const Case cases[] = {
      {0, 0, 1, "\n"},        // no supports: one empty line, hinge option ignored
      {2, 0, 1, hingeLines},  // tie-backs with the hinge model
      {0, 1, 1, hingeLines},  // struts alone also print the hinge lines
      {2, 1, 0, ""},          // supports without the hinge model: nothing
  };
  for (const Case& c : cases) {
    // The trace key packs a case into one number: 2 tie-backs, 1 strut and hinge 0 show as 210.
    SCOPED_TRACE(c.tieBacks * 100 + c.struts * 10 + c.hinge);
    // Without a fresh fixture the echoes of earlier cases would build up in the report.
    SetUp();
    ProblemControl& ctl = pd().control;
    ctl.numSpecifiedPoints = 3;
    ctl.numWallSections = 2;
    ctl.numCrossSections = 12;
    ctl.numPyModFactors = 0;
    ctl.numUserPyCurves = 7;
    ctl.numTieBacks = c.tieBacks;
    ctl.numStruts = c.struts;
    ctl.hingeOption = c.hinge;
    // These two flags, not the control record, feed the two GENERATE ... INTERNALLY lines, shown
    // here as 1 and 0.
    pd().run.EPgenFlag = 1;
    pd().run.PYgenFlag = 0;
    writeControlEcho(pd());
    // Six blanks, the label, then the value in a field two characters wide.
    auto line = [](const char* label, const char* i2) { return blanks(6) + label + i2 + "\n"; };
    // Counts are right-aligned in two characters: 3 prints as " 3" and 12 as "12".
    const std::string want =
        "\n\n" + kStars + "\n" + blanks(6) + "*        PROGRAM CONTROL PARAMETERS              *\n" + kStars + "\n\n" +
        line("NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES  = ", " 3") +
        line("NO OF WALL SECTIONS                                = ", " 2") +
        line("NO OF CROSS SECTIONS                               = ", "12") +
        line("GENERATE EARTH PRESSURE INTERNALLY                 = ", " 1") +
        line("GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   = ", " 0") +
        line("NO OF P-Y MODIFICATION FACTORS FOR GEN. P-Y CURVES = ", " 0") +
        line("NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES  = ", " 7") +
        line("NO OF TIE BACKS                                    = ", (" " + std::to_string(c.tieBacks)).c_str()) +
        line("NO OF STRUTS/RAKERS                                = ", (" " + std::to_string(c.struts)).c_str()) +
        c.tail;
    EXPECT_EQ(report(), want);
  }
}

// Labels of the geometry echo, all padded to the same width so the values start in the same
// column.
const std::string kHeight = blanks(6) + "HEIGHT OF WALL                                     = ";
const std::string kIncrements = blanks(6) + "NUMBER OF INCREMENTS                               = ";
const std::string kLength = blanks(6) + "INCREMENT LENGTH                                   = ";
const std::string kMaxDefl = blanks(6) + "MAXIMUM ALLOWABLE DEFLECTION                       = ";
const std::string kTolerance = blanks(6) + "DEFLECTION CLOSURE TOLERANCE                       = ";
const std::string kMaxIter = blanks(6) + "MAXIMUM NUMBER OF ITERATIONS                       = ";

// In US units a wall of 360 inches is echoed as 30.000 FT (360 / 12), while the increment length
// and deflections stay in inches. A positive iteration limit of 100 adds the three
// solution-control lines, with the tolerance in E format.
TEST_F(ControlRecords, GeometryEchoInUsUnitsShowsTheHeightInFeet) {
  input("60 6.0 10.0 0.001 120.0 12.0 360.0 100 0 0 1\n");
  // False means the run goes on past this record; true means the deck asked for its echo only.
  EXPECT_FALSE(readGeometryRecord(pd()));
  const WallGeometry& g = pd().geometry;
  EXPECT_EQ(g.numIncrements, 60);
  EXPECT_EQ(g.incrementLength, 6.0);
  EXPECT_EQ(g.excavationDepth, 120.0);
  EXPECT_EQ(g.analysisWidth, 12.0);
  EXPECT_EQ(g.adjustSectionOption, 1);
  EXPECT_EQ(g.wallLength(), 360.0);
  EXPECT_EQ(report(), "\n" + kHeight + "    30.000 FT\n" + kIncrements + "        60\n" + kLength + "     6.000 IN\n" +
                          kMaxDefl + "    10.000 IN\n" + kTolerance + " 1.000E-03 IN\n" + kMaxIter + "       100\n");
}

// Values may also be separated by commas. With an iteration limit of 0, the echo stops after the
// increment length and leaves out all three solution-control lines.
TEST_F(ControlRecords, GeometryEchoInSiUnitsAndWithoutSolutionControl) {
  input("40, 0.25, 0.1, 1.0E-5, 3.0, 1.0, 10.0, 0, 0, 0, 0\n", 2);
  EXPECT_FALSE(readGeometryRecord(pd()));
  EXPECT_EQ(report(), "\n" + kHeight + "    10.000  M\n" + kIncrements + "        40\n" + kLength + "     0.250  M\n");
}

// A negative limit is the deck's request for an echo only: the run ends
// after the echo, without the solution-control lines and without a message.
TEST_F(ControlRecords, NegativeIterationLimitEndsTheRunAfterTheEcho) {
  // Returning true here is the deck's request for an echo only, not an error.
  input("10 1.0 1.0 0.01 5.0 1.0 10.0 -1 0 0 0\n", 2);
  EXPECT_TRUE(readGeometryRecord(pd()));
  EXPECT_EQ(report(), "\n" + kHeight + "    10.000  M\n" + kIncrements + "        10\n" + kLength + "     1.000  M\n");
}

// The count of increments must lie within 1 to 408, and the increment length must be above zero.
// The fourth case carries a limit of -1, yet the length check still stops the run, so the
// echo-only request does not skip it.
TEST_F(ControlRecords, GeometryBeyondTheStationArraysIsRejected) {
  struct Case {
    const char* record;
    const char* message;
  };
  const Case cases[] = {
      {"409 1.0 1 0.01 5 1 10 10 0 0 0\n",
       "ERROR -- WALL GEOMETRY RECORD, LINE 1: NUMBER OF INCREMENTS 409 IS OUTSIDE 1 TO 408"},
      {"0 1.0 1 0.01 5 1 10 10 0 0 0\n",
       "ERROR -- WALL GEOMETRY RECORD, LINE 1: NUMBER OF INCREMENTS 0 IS OUTSIDE 1 TO 408"},
      {"10 0.0 1 0.01\n5 1 10 10 0 0 0\n",
       "ERROR -- WALL GEOMETRY RECORD, LINE 2: INCREMENT LENGTH 0 MUST BE GREATER THAN ZERO"},
      {"10 -2.5 1 0.01 5 1 10 -1 0 0 0\n",
       "ERROR -- WALL GEOMETRY RECORD, LINE 1: INCREMENT LENGTH -2.5 MUST BE GREATER THAN ZERO"},
      {"10 1.0 1 0.01 5 1 10 10 0 0\n",
       "ERROR -- WALL GEOMETRY RECORD, AFTER LINE 1: END OF INPUT FILE WITH 10 OF 11 VALUES READ"},
      {"10 1.0 1 0.01 5 1 10 1.5 0 0 0\n",
       "ERROR -- WALL GEOMETRY RECORD, LINE 1: '1.5' IS NOT A VALID INTEGER (VALUE 8 OF 11, maxIterations)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    SetUp();
    input(c.record, 2);
    EXPECT_EQ(stopMessage([&] { readGeometryRecord(pd()); }), c.message);
  }
  SetUp();
  input("408 1.0 1 0.01 5 1 10 10 0 0 0\n", 2);
  // The upper bound itself, 408 increments, is accepted.
  EXPECT_FALSE(readGeometryRecord(pd()));
}

// Specified points on a wall of 10 increments.
class SpecifiedPoints : public ControlRecords {
 protected:
  // Every record is read on a wall of 10 increments, stations 0 to 10.
  void points(int count, const std::string& records) {
    input(records);
    pd().control.numSpecifiedPoints = count;
    pd().geometry.numIncrements = 10;
    // Filling the codes with 7 first shows which stations the reader resets to 1 and which it
    // leaves alone.
    pd().condition.fill(7);  // stale codes of an earlier problem
  }
  // Codes of the stations -3 .. 13.
  std::vector<int> codes() {
    // Returns 17 codes, from three stations above the top of the wall to three below the bottom of
    // this 10-increment wall.
    std::vector<int> v;
    for (int s = -3; s <= 13; ++s) v.push_back(pd().condition[s]);
    return v;
  }
  const std::string header =
      "\n\n" + kStars + "\n" + blanks(6) + "*        SPECIFIED DEFLECTIONS AND SLOPES        *\n" + kStars + "\n\n" +
      blanks(5) + "     STA      CASE       DEFLECTION        SLOPE\n" + blanks(33) + "FT              RAD\n";
};

// A deflection alone (case 1) gives its station code 2, as at station 3. A slope alone leaves its
// station at 1 and marks its neighbours 3 and 5 (station 0 gives -1 = 3 and 1 = 5). Both together
// give 4 at the station with 3 and 5 around it, as at 5 and 10. The CASE column echoes the case as
// given.
TEST_F(SpecifiedPoints, CasesSetTheirCodesAndEcho) {
  // case 0 is taken as case 1; a case above 3 as case 3; equal stations are in order.
  points(5, "2 0 0.0 0.001\n0 3 -0.25 9\n3 5 0.5 -0.002\n3 5 0.5 -0.002\n7 10 0 0\n");
  EXPECT_FALSE(readSpecifiedPoints(pd()));
  //                         -3 -2 -1 0  1  2  3  4  5  6  7  8  9  10 11 12 13
  const std::vector<int> want{1, 1, 3, 1, 5, 1, 2, 3, 4, 5, 1, 1, 3, 4, 5, 1, 1};
  EXPECT_EQ(codes(), want);
  const std::string pointLines =
      blanks(10) + "  0" + blanks(7) + " 2" + blanks(11) + "NONE" + blanks(8) + " 0.100E-02\n" + blanks(10) + "  3" +
      blanks(7) + " 0" + blanks(8) + "-0.250E+00" + blanks(9) + "NONE\n" + blanks(10) + "  5" + blanks(7) + " 3" +
      blanks(3) + blanks(5) + " 0.500E+00" + blanks(5) + "-0.200E-02\n" + blanks(10) + "  5" + blanks(7) + " 3" +
      blanks(3) + blanks(5) + " 0.500E+00" + blanks(5) + "-0.200E-02\n" + blanks(10) + " 10" + blanks(7) + " 7" +
      blanks(3) + blanks(5) + " 0.000E+00" + blanks(5) + " 0.000E+00\n";
  EXPECT_EQ(report(), header + pointLines);
  // The second record's slope of 9 is stored but echoed as NONE, because its case takes a
  // deflection only.
  EXPECT_EQ(pd().specifiedPoints[1].station, 3);
  EXPECT_EQ(pd().specifiedPoints[1].deflection, -0.25);
  EXPECT_EQ(pd().specifiedPoints[2].slope, -0.002);
}

TEST_F(SpecifiedPoints, SlopeOnlyAtTheTopMarksTheFictitiousStation) {
  points(1, "2 0 0 0.01\n");
  EXPECT_FALSE(readSpecifiedPoints(pd()));
  EXPECT_EQ(pd().condition[-1], 3);
  EXPECT_EQ(pd().condition[0], 1);
  EXPECT_EQ(pd().condition[1], 5);
}

// With no points there is no section header, only an empty line and 20 blanks. Stations -3 to n+3
// are still reset to 1, and station 14 keeps its stale 7.
TEST_F(SpecifiedPoints, NoPointsWritesAnEmptyLineAndTwentyBlanks) {
  points(0, "");
  EXPECT_FALSE(readSpecifiedPoints(pd()));
  EXPECT_EQ(report(), "\n" + blanks(20) + "\n");
  EXPECT_EQ(codes(), std::vector<int>(17, 1));  // stations -3 .. n+3
  EXPECT_EQ(pd().condition[14], 7);             // beyond the problem: untouched
}

// The codes are reset before the negative count is seen, so they end at 1 even though nothing is
// echoed or read.
TEST_F(SpecifiedPoints, NegativeCountEndsTheRunWithoutAMessageOrAHeader) {
  points(-1, "2 0 0 0.01\n");
  EXPECT_TRUE(readSpecifiedPoints(pd()));
  EXPECT_EQ(report(), "");
  EXPECT_EQ(codes(), std::vector<int>(17, 1));  // the point record after it is not read
}

// Record i sits at station i/2, so the 20th record is at station 9. With 21 points the count is
// refused before any record is read.
TEST_F(SpecifiedPoints, TwentyPointsFitTwentyOneDoNot) {
  std::string records;
  for (int i = 0; i < 21; ++i) records += "1 " + std::to_string(i / 2) + " 0.0 0.0\n";
  points(20, records);
  EXPECT_FALSE(readSpecifiedPoints(pd()));
  EXPECT_EQ(pd().specifiedPoints[19].station, 9);

  SetUp();
  points(21, records);
  const std::string detail =
      "ERROR -- PROGRAM CONTROL RECORD: 21 SPECIFIED DEFLECTIONS AND SLOPES GIVEN; THE TABLE HOLDS 20";
  EXPECT_EQ(stopMessage([&] { readSpecifiedPoints(pd()); }), detail);
  // The system's text, the group that does not fit on the next line, then
  // the layout's closing empty lines.
  EXPECT_EQ(report(), header + "\n\n     TOO MUCH DATA FOR AVAILABLE STORAGE\n     " + detail + "\n\n\n");
  std::string first;
  ASSERT_TRUE(pd().files.input.nextLine(first));
  EXPECT_EQ(first, "1 0 0.0 0.0");  // no point record was read
}

// The first point is echoed and coded before the second is found out of order, so station 5 keeps
// its code 2 and station 4 stays at 1.
TEST_F(SpecifiedPoints, StationsOutOfOrderStopTheRun) {
  points(3, "1 5 0.1 0\n1 4 0.1 0\n1 6 0.1 0\n");
  const std::string detail =
      "ERROR -- SPECIFIED DEFLECTION AND SLOPE RECORD 2, LINE 2: STATION 4 COMES AFTER STATION 5";
  EXPECT_EQ(stopMessage([&] { readSpecifiedPoints(pd()); }), detail);
  EXPECT_EQ(report(), header + blanks(10) + "  5" + blanks(7) + " 1" + blanks(8) + " 0.100E+00" + blanks(9) +
                          "NONE\n\n\n     ERROR STOP -- STATIONS NOT IN ORDER\n     " + detail + "\n");
  EXPECT_EQ(pd().condition[5], 2);  // the point before keeps its code
  EXPECT_EQ(pd().condition[4], 1);

  SetUp();
  // The order check starts from station -1, so -2 is reported as lying above the top of the wall,
  // under the same "NOT IN ORDER" stop text.
  points(1, "1 -2 0.1 0\n");  // below the start value -1
  EXPECT_EQ(stopMessage([&] { readSpecifiedPoints(pd()); }),
            "ERROR -- SPECIFIED DEFLECTION AND SLOPE RECORD 1, LINE 1: STATION -2 LIES ABOVE THE TOP OF THE WALL");
  EXPECT_NE(report().find("ERROR STOP -- STATIONS NOT IN ORDER"), std::string::npos);
}

TEST_F(SpecifiedPoints, StationsOffTheWallAndBadValuesAreRejected) {
  struct Case {
    const char* records;
    const char* message;
  };
  const Case cases[] = {
      {"1 -1 0 0\n",
       "ERROR -- SPECIFIED DEFLECTION AND SLOPE RECORD 1, LINE 1: STATION -1 IS OUTSIDE THE WALL (STATIONS 0 TO 10)"},
      {"1 2 0 0\n3 11 0\n0\n",
       "ERROR -- SPECIFIED DEFLECTION AND SLOPE RECORD 2, LINE 3: STATION 11 IS OUTSIDE THE WALL (STATIONS 0 TO 10)"},
      {"1 2 0 0\n1 3 X 0\n",
       "ERROR -- SPECIFIED DEFLECTION AND SLOPE RECORD 2, LINE 2: 'X' IS NOT A VALID NUMBER (VALUE 3 OF 4, deflection)"},
      {"1 2 0 0\n1 3\n",
       "ERROR -- SPECIFIED DEFLECTION AND SLOPE RECORD 2, AFTER LINE 2: END OF INPUT FILE WITH 2 OF 4 VALUES READ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    SetUp();
    points(2, c.records);
    EXPECT_EQ(stopMessage([&] { readSpecifiedPoints(pd()); }), c.message);
  }
}

}  // namespace
}  // namespace torvek
