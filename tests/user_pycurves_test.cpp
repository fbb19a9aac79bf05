// Reading, echo and storage of the user p-y curves, and the reading back of
// the p-y curve file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "input/user_pycurves.h"
#include "solver/linearisation.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

struct CurveRun {
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  std::ostringstream err;
  bool stopped = false;
  std::string stopMessage;

  CurveRun(int numCurves, double h = 6.0, double excavation = 60.0) {
    pd->control.unitsCode = 1;
    pd->control.numUserPyCurves = numCurves;
    pd->geometry.numIncrements = 40;
    pd->geometry.incrementLength = h;
    pd->geometry.excavationDepth = excavation;
    selectUnitLabels(pd->labels, 1);
    pd->files.report.openInMemory();
    pd->files.plot.openInMemory();
    pd->files.errorStream = &err;
  }
  void run(const std::string& input) {
    pd->files.input.openText(input);
    try {
      startPyCurveStore(*pd);
      readUserPyCurves(*pd);
    } catch (const RunStop& s) {
      stopped = true;
      stopMessage = s.message;
    }
  }
  std::vector<std::string> lines(const OutputChannel& ch) const {
    std::vector<std::string> v;
    std::istringstream in(ch.memory());
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

TEST(UserPyCurves, EchoStoreAndPlotRecords) {
  // Three curves, h = 6, excavation at 60: station 8 (48 < 60) acts alone;
  // stations 10 and 20 start and continue a chain. Multipliers 2 and 0.5.
  CurveRun r(3);
  r.run(
      "8 2 1 1\n0 0\n1 -5\n"
      "10 2 2.0 0.5\n0 0\n1 -5\n"
      "20 3 1 1\n0 0\n0.5 -4\n2 -8\n");
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  const auto rep = r.lines(r.pd->files.report);
  // Curve lines, by the continuation flags of the curve and the one before
  // (expected lines as gfortran writes them through the same layouts).
  EXPECT_TRUE(contains(rep, "        8   8  0          0.100E+01     0.100E+01           2"));
  EXPECT_TRUE(contains(rep, "       10      1          2.000E+00     5.000E-01            2"));
  EXPECT_TRUE(contains(rep, "           20  1          1.000E+00     1.000E+00            3"));
  EXPECT_TRUE(contains(rep, "                     IN                 LBS/IN"));
  // Points echoed multiplied: y 1 * 0.5, p -5 * 2.
  EXPECT_TRUE(contains(rep, "                  5.000E-01          -1.000E+01"));

  const PyCurveStore& st = r.pd->pyCurves;
  ASSERT_EQ(st.count, 3);
  EXPECT_EQ(st.curves[0].continued, 0);
  EXPECT_EQ(st.curves[1].continued, 1);
  EXPECT_EQ(st.curves[2].continued, 1);
  EXPECT_EQ(st.curves[1].fromStation, 10);
  EXPECT_EQ(st.curves[1].toStation, 10);
  EXPECT_EQ(st.curves[2].pointCount, 3);
  EXPECT_DOUBLE_EQ(st.curves[1].y[1], 0.5);
  EXPECT_DOUBLE_EQ(st.curves[1].p[1], 6.0 * 2.0 * -5.0);  // times h in the store
  EXPECT_DOUBLE_EQ(st.curves[2].p[2], 6.0 * -8.0);

  // Plot records: units and count, then per curve its station and count and
  // its points as echoed (not times h).
  const auto plot = r.lines(r.pd->files.plot);
  ASSERT_GE(plot.size(), 4u);
  EXPECT_EQ(plot[0], " 1 3");
  EXPECT_EQ(plot[1], " 8 2");
  double y = 0, p = 0;
  std::istringstream(r.lines(r.pd->files.plot)[6]) >> y >> p;  // curve 2, point 2
  EXPECT_DOUBLE_EQ(y, 0.5);
  EXPECT_DOUBLE_EQ(p, -10.0);
}

TEST(UserPyCurves, BadCurvesEndTheRunWithAMessage) {
  std::string tooMany = "10 2 1 1\n0 0\n1 -1\n";
  std::string many35 = "10 35 1 1\n";
  for (int j = 0; j < 35; ++j) many35 += std::to_string(j) + " -1\n";
  struct Case {
    const char* why;
    int count;
    std::string input;
    std::string expectReport;  // a report text that must appear ("" for none)
    std::string expectMessage;
  };
  const Case cases[] = {
      {"more curves than the store holds", 201, tooMany, "TOO MUCH DATA FOR AVAILABLE STORAGE", ""},
      {"more than 400 curves", 401, tooMany, "TOO MUCH DATA FOR AVAILABLE STORAGE", ""},
      {"more points than a curve holds", 1, many35, "TOO MUCH DATA FOR AVAILABLE STORAGE", ""},
      {"one point", 1, "10 1 1 1\n0 0\n", "", "HAS 1 POINTS -- A P-Y CURVE NEEDS AT LEAST 2"},
      {"deflections decrease", 1, "10 3 1 1\n0 0\n1 -1\n0.5 -2\n", "", "DEFLECTIONS DECREASE FROM POINT 2 TO POINT 3"},
      {"negative y-multiplier reverses the curve", 1, "10 2 1 -1\n0 0\n1 -1\n", "",
       "THE P-MULTIPLIER 1 AND THE Y-MULTIPLIER -1 MUST BE GREATER THAN ZERO"},
      {"zero p-multiplier takes the soil away", 1, "10 2 0 1\n0 0\n1 -1\n", "",
       "THE P-MULTIPLIER 0 AND THE Y-MULTIPLIER 1 MUST BE GREATER THAN ZERO"},
      // p must fall as y rises (stiffness -dp/dy not negative); a flat part
      // (full mobilisation) is fine, a rise pushes the wall on.
      {"resistance rises with the deflection", 1, "10 4 1 1\n-1 1\n0 0\n1 -1\n2 0.5\n", "",
       "THE RESISTANCE RISES FROM -1 AT POINT 3 TO 0.5 AT POINT 4"},
      {"curve of the wrong sign", 1, "10 2 1 1\n0 0\n1 5\n", "", "THE RESISTANCE RISES FROM 0 AT POINT 1 TO 5"},
      {"station above the wall", 1, "-2 2 1 1\n0 0\n1 -1\n", "", "LIES ABOVE THE TOP OF THE WALL"},
  };
  for (const Case& c : cases) {
    CurveRun r(c.count);
    r.run(c.input);
    EXPECT_TRUE(r.stopped) << c.why;
    if (!c.expectReport.empty()) {
      EXPECT_NE(r.pd->files.report.memory().find(c.expectReport), std::string::npos) << c.why;
    }
    if (!c.expectMessage.empty()) {
      EXPECT_NE(r.stopMessage.find(c.expectMessage), std::string::npos) << c.why << ": " << r.stopMessage;
      EXPECT_NE(r.stopMessage.find("LINE"), std::string::npos) << c.why << ": " << r.stopMessage;
    }
  }
}

TEST(UserPyCurves, StationOrderIsLeftToTheIteration) {
  // Stations 20 then 10 (h = 6, excavation 60: both continued) are read and
  // echoed in full; the iteration stops the problem when it walks the range.
  // Stations 8 then 4 (both above the excavation) each act at their own
  // station, so their order does not matter.
  struct Case {
    std::string input;
    bool rangeStops;
  };
  const Case cases[] = {
      {"20 2 1 1\n0 0\n1 -1\n10 2 1 1\n0 0\n1 -1\n", true},
      {"8 2 1 1\n0 0\n1 -1\n4 2 1 1\n0 0\n1 -1\n", false},
  };
  for (const Case& c : cases) {
    CurveRun r(2);
    r.run(c.input);
    ASSERT_FALSE(r.stopped) << r.stopMessage;
    EXPECT_EQ(r.pd->pyCurves.count, 2);
    EXPECT_EQ(r.pd->pyCurves.curves[1].fromStation, c.rangeStops ? 10 : 4);
    EXPECT_EQ(r.pd->files.report.memory().find("NOT IN ORDER"), std::string::npos);
    // Both curves echo their two points.
    const auto rep = r.lines(r.pd->files.report);
    EXPECT_EQ(std::count(rep.begin(), rep.end(), "                  1.000E+00          -1.000E+00"), 2);
    r.pd->files.monitor.openInMemory();
    bool stopped = false;
    try {
      linearisePyCurves(*r.pd);
    } catch (const RunStop&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, c.rangeStops);
    EXPECT_EQ(r.pd->files.report.memory().find("\n     ERROR STOP -- STATIONS NOT IN ORDER\n") != std::string::npos,
              c.rangeStops);
  }
}

// A p-y curve file as the generator writes it: `user` curves (station,
// points), then generated curves at depth X whose two halves hold, at record
// i of a side, y = 0.1 (i - 1) and p = 10 (i - 1).
std::string curveFile(const std::vector<std::pair<int, int>>& user, const std::vector<double>& depths) {
  std::ostringstream f;
  f << user.size() + depths.size() << "\n";
  for (auto [station, m] : user) {
    f << station << " " << m << "\n";
    for (int j = 1; j <= m; ++j) f << j << " " << -2.0 * (j - 1) << " " << 0.5 * (j - 1) << "\n";
  }
  for (double X : depths) {
    f << X << " 34\n";
    for (int side = 0; side < 2; ++side)
      for (int i = 1; i <= 17; ++i) f << i << " " << 10.0 * (i - 1) << " " << 0.1 * (i - 1) << "\n";
  }
  return f.str();
}

struct FileRun : CurveRun {
  std::filesystem::path path;
  explicit FileRun(int numUser) : CurveRun(numUser) {
    path = std::filesystem::temp_directory_path() /
           ("torvek_pyc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pyc");
    pd->files.names[4] = path.string();
    pd->control.pyCurveOption = 2;
  }
  ~FileRun() { std::filesystem::remove(path); }
  void readFile(const std::string& text, int numUser) {
    std::ofstream(path) << text;
    try {
      readPyCurveFile(*pd, numUser);
    } catch (const RunStop& s) {
      stopped = true;
      stopMessage = s.message;
    }
  }
};

TEST(PyCurveFile, GeneratedCurvesBecome33PointsFromBackfillToExcavation) {
  FileRun r(0);
  r.readFile(curveFile({}, {30.0, 57.0}), 0);  // h = 6: stations 5 and 9.5 -> 10
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  const PyCurveStore& st = r.pd->pyCurves;
  ASSERT_EQ(st.count, 2);
  EXPECT_EQ(st.curves[0].fromStation, 5);
  EXPECT_EQ(st.curves[1].fromStation, 10);  // halves away from zero
  const PyCurve& c = st.curves[0];
  EXPECT_EQ(c.pointCount, 33);
  EXPECT_EQ(c.continued, 1);
  for (int j = 1; j <= 33; ++j) {
    // Backfill records 34 .. 18 (y 1.6 .. 0 negated), then excavation records 2 .. 17.
    const int i = j <= 17 ? 18 - j : j - 16;  // index within its side, 1 .. 17
    const double y = j <= 17 ? -0.1 * (i - 1) : 0.1 * (i - 1);
    const double p = j <= 17 ? 10.0 * (i - 1) : -10.0 * (i - 1);
    EXPECT_NEAR(c.y[j - 1], y, 1e-12) << "point " << j;
    EXPECT_NEAR(c.p[j - 1], 6.0 * p, 1e-9) << "point " << j;
  }
  // The count goes to the error stream; the plot gets the count, a header per
  // curve in its fixed layout and 33 points (p before the h).
  EXPECT_EQ(r.err.str(), " 2\n");
  const auto plot = r.lines(r.pd->files.plot);
  ASSERT_EQ(plot.size(), 1u + 2u * 34u);
  EXPECT_EQ(plot[0], " 1 2");
  EXPECT_EQ(plot[1], "      30.00    33");
  double y = 0, p = 0;
  std::istringstream(plot[2]) >> y >> p;
  EXPECT_DOUBLE_EQ(y, -1.6);
  EXPECT_DOUBLE_EQ(p, 160.0);
}

TEST(PyCurveFile, UserCurvesComeFirstAsWritten) {
  FileRun r(1);
  r.readFile(curveFile({{4, 3}}, {42.0}), 1);
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  const PyCurveStore& st = r.pd->pyCurves;
  ASSERT_EQ(st.count, 2);
  EXPECT_EQ(st.curves[0].fromStation, 4);
  EXPECT_EQ(st.curves[0].pointCount, 3);
  EXPECT_EQ(st.curves[0].continued, 1);
  EXPECT_DOUBLE_EQ(st.curves[0].y[2], 1.0);
  EXPECT_DOUBLE_EQ(st.curves[0].p[2], 6.0 * -4.0);
  EXPECT_EQ(st.curves[1].fromStation, 7);
  EXPECT_EQ(st.curves[1].pointCount, 33);
}

TEST(PyCurveFile, CountsOutsideTheStoreAndShortFiles) {
  struct Case {
    const char* why;
    std::string text;
    bool stops;
    std::string reportText;
  };
  const Case cases[] = {
      {"no curves: one blank line", "0\n", false, "                    \n"},
      {"negative count ends quietly", "-1\n", true, ""},
      {"above 400", "401\n", true, "TOO MUCH DATA FOR AVAILABLE STORAGE"},
      {"above the store", "201\n", true, "TOO MUCH DATA FOR AVAILABLE STORAGE"},
      {"file ends inside a curve", "1\n30 34\n1 0 0\n", true, ""},
  };
  for (const Case& c : cases) {
    FileRun r(0);
    r.readFile(c.text, 0);
    EXPECT_EQ(r.stopped, c.stops) << c.why;
    if (!c.reportText.empty()) {
      EXPECT_NE(r.pd->files.report.memory().find(c.reportText), std::string::npos) << c.why;
    }
    EXPECT_EQ(r.lines(r.pd->files.plot).at(0).substr(0, 3), " 1 ") << c.why;  // the count record comes first
  }
}

}  // namespace
}  // namespace torvek
