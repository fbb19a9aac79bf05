// Walls that a parametric study varies by round-off amounts: the toe depth
// off any grid of the pressure profile, and the mesh of a shaft whose sand
// and rock curves lie a fraction of an increment apart. Each deck is run
// whole, as the front end runs it; a valid wall must neither stop on its own
// rounding nor change its results in a step when a depth crosses a station.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "run/run_driver.h"
#include "whole_run.h"

namespace fs = std::filesystem;

namespace torvek {
namespace {

// Shortest text that reads back as the same double.
std::string num(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

struct WallOutcome {
  bool completed = false;
  std::string report;
  double maxDeflection = 0.0;  // largest |deflection| over stations 0 .. N
  double maxMoment = 0.0;      // largest |moment| over stations 0 .. N
};

// Runs one input text as a whole run in a scratch directory.
WallOutcome runDeck(const std::string& input) {
  auto run = testing_support::runWholeText(input, "roundoff");
  const ProblemData* pd = run.pd.get();
  WallOutcome out;
  out.report = std::move(run.report);
  out.completed = out.report.find("ANALYSIS COMPLETED") != std::string::npos && pd->results.resultsProblem == 1;
  if (out.completed) {
    for (int s = 0; s < pd->results.resultStationCount; ++s) {
      const StationResult& r = pd->results.stations[static_cast<size_t>(s)];
      out.maxDeflection = std::max(out.maxDeflection, std::fabs(r.deflection));
      out.maxMoment = std::max(out.maxMoment, std::fabs(r.moment));
    }
  }
  return out;
}

// The last lines of a report, for a failure message.
std::string tail(const std::string& report) { return report.substr(report.size() > 600 ? report.size() - 600 : 0); }

// A cantilevered sheet pile in dry sand, 15 ft free height, 400 increments
// down to a toe at toeInches (US units).
std::string sandWall(double toeInches, int n = 400) {
  const double h = toeInches / n;
  return "CANTILEVERED SHEET PILE IN SAND, TOE OFF THE INCH GRID\n"
         "1 0 1 1 0 2 2 0 0 0 0 0 0 0 0\n" +
         std::to_string(n) + " " + num(h) +
         " 12.0 0.0001 180.0 12.0 360.0 100 0 0 0\n"
         "0 " +
         num(toeInches / 12.0) +
         " 1\n"
         "1 1 6 0\n"
         "'PZ 27'\n"
         "0 0 18 12 0 0 0.375 0.375\n"
         "0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n"
         "0 0 0 0 0 0 0 0 0\n"
         "'PZ 27'\n"
         "0 0\n"
         "0\n"
         "0\n"
         "180.0 12.0 12.0 1000.0 1000.0 1.0 0 0.0 0.0\n"
         "0 0 0 0 0 0\n"
         "0\n"
         "1 1 0\n"
         "4 0.0 480.0\n"
         "0.0694 0 35.0 0 0 0\n"
         "0.0694 0 35.0 0 0 0\n"
         "0\n";
}

// A sheet pile in SI units, 4 m free height, in sand, silt and two weak-rock
// layers, with the water table behind the wall at 9.57 m, inside the last
// layer (so the pressure profile's last layer starts at a depth off the
// 0.05 m grid); 400 increments down to a toe at toe metres.
std::string layeredSiWall(double toe, int n = 400) {
  const double h = toe / n;
  return "SI SHEET PILE IN SAND, SILT AND WEAK ROCK, WATER INSIDE THE LAST LAYER\n"
         "2 0 1 1 0 2 2 0 0 0 0 0 0 0 0\n" +
         std::to_string(n) + " " + num(h) +
         " 0.3 0.000001 4.0 1.0 10.0 100 0 0 0\n"
         "0 " +
         num(toe) +
         " 1\n"
         "1 1 6 0\n"
         "'AZ 18'\n"
         "0 0 0.63 0.38 0 0 0.0095 0.0095\n"
         "0 0 0 3.42E8 0 0 0 0 2.1E8 0 0 0\n"
         "0 0 0 0 0 0 0 0 0\n"
         "'AZ 18'\n"
         "0 0\n"
         "0\n"
         "0\n"
         "4.0 1.0 1.0 9.57 20.0 1.0 0 0.0 0.0\n"
         "0 0 0 0 0 0\n"
         "0\n"
         "4 1 0\n"
         "4 0.0 5.0\n"
         "18.5 0 33.0 0 0 0\n"
         "18.5 0 33.0 0 0 0\n"
         "5 5.0 7.0\n"
         "19.0 20.0 28.0 0 0 0\n"
         "19.0 20.0 28.0 0 0 0\n"
         "7 7.0 9.2\n"
         "22.0 3000.0 0 0.0005 50000.0 40.0\n"
         "22.0 4000.0 0 0.0005 50000.0 60.0\n"
         "7 9.2 15.0\n"
         "22.0 4000.0 0 0.0005 50000.0 60.0\n"
         "22.0 5000.0 0 0.0005 50000.0 70.0\n"
         "0\n";
}

// A 36 in drilled shaft, 35 ft long with 15 ft free height, in sand down to
// rockTop inches and weak rock below, cut into n increments (US units).
std::string shaftInSandOverWeakRock(int n, double rockTop = 240.0) {
  return "DRILLED SHAFT IN WEAK ROCK UNDER SAND\n"
         "1 0 1 1 0 2 2 0 0 0 0 0 0 0 0\n" +
         std::to_string(n) + " " + num(420.0 / n) +
         " 12.0 0.0001 180.0 96.0 420.0 100 0 0 0\n"
         "0 35 1\n"
         "1 1 0 0\n"
         "'36 IN SHAFT'\n"
         "36 0 0 0 0 0 0 0\n"
         "0 0 0 82448.0 0 0 0 0 3.6E6 0 0 0\n"
         "0 0 0 0 0 0 0 0 0\n"
         "'NONE'\n"
         "0 0\n"
         "0\n"
         "0\n"
         "180.0 96.0 36.0 1000.0 1000.0 1.0 0 0.0 0.0\n"
         "0 0 0 0 0 0\n"
         "0\n"
         "2 1 0\n"
         "4 0.0 " +
         num(rockTop) +
         "\n"
         "0.0694 0 34.0 0 0 0\n"
         "0.0694 0 34.0 0 0 0\n"
         "7 " +
         num(rockTop) +
         " 600.0\n"
         "0.0810 500.0 0 0.0005 100000.0 50.0\n"
         "0.0810 800.0 0 0.0005 100000.0 70.0\n"
         "0\n";
}

// ---------------------------------------------------------------------------

struct SweepPoint {
  double toe;
  WallOutcome out;
};

// Every wall completes, and no maximum moment steps away from its
// neighbours. Moving the toe moves every station a little, so the excavation
// level and the generated curves change stations now and then, and the
// maximum moment scatters in a band of about 1 % as they do (a sawtooth, not
// noise). The band of a pair of neighbouring toe depths is the spread of the
// maximum moments of the ten toe depths either side of them; their own change
// must stay within twice that spread. A step of its own (a load that comes
// and goes at the toe, a curve that drops out) stands outside it.
void expectSmoothSweep(const std::vector<SweepPoint>& sweep, const char* what) {
  for (const SweepPoint& p : sweep) {
    ASSERT_TRUE(p.out.completed) << what << ", toe " << p.toe << ":\n" << tail(p.out.report);
  }
  const int n = static_cast<int>(sweep.size());
  constexpr int kWindow = 10;
  for (int i = 1; i < n; ++i) {
    double lo = 1e300, hi = -1e300;
    for (int j = std::max(0, i - 1 - kWindow); j <= std::min(n - 1, i + kWindow); ++j) {
      if (j == i - 1 || j == i) continue;
      lo = std::min(lo, sweep[static_cast<size_t>(j)].out.maxMoment);
      hi = std::max(hi, sweep[static_cast<size_t>(j)].out.maxMoment);
    }
    const SweepPoint& a = sweep[static_cast<size_t>(i - 1)];
    const SweepPoint& b = sweep[static_cast<size_t>(i)];
    EXPECT_LE(std::fabs(b.out.maxMoment - a.out.maxMoment), 2.0 * (hi - lo))
        << what << ": max moment " << a.out.maxMoment << " at toe " << a.toe << ", " << b.out.maxMoment << " at toe "
        << b.toe << "; the neighbours lie between " << lo << " and " << hi;
  }
}

TEST(RoundOffSweep, SandWallToeOffTheInchGrid) {
  // 200 toe depths from 330 to 390 in, none on a whole inch: the pressure
  // profile's last point lies up to half an inch either side of the toe,
  // more than half of the 0.9 in increment.
  std::vector<SweepPoint> sweep;
  for (int i = 0; i < 200; ++i) {
    const double toe = 330.0 + 0.3 * i + 0.137;
    sweep.push_back({toe, runDeck(sandWall(toe))});
  }
  expectSmoothSweep(sweep, "sand wall");
}

TEST(RoundOffSweep, LayeredSiWallWithWaterInsideTheLastLayer) {
  // 200 toe depths from 9.0 to 10.0 m, none on the 0.05 m grid; the toe
  // passes the water table at 9.57 m, and two increments below the toe the
  // p-y cut-off passes the rock boundary at 9.2 m.
  std::vector<SweepPoint> sweep;
  for (int i = 0; i < 200; ++i) {
    const double toe = 9.0 + 0.005 * i + 0.00137;
    sweep.push_back({toe, runDeck(layeredSiWall(toe))});
  }
  expectSmoothSweep(sweep, "layered SI wall");
}

TEST(RoundOffSweep, ShaftInSandOverWeakRockAtEveryMesh) {
  // The curves at the bottom of the sand and the top of the rock lie 0.2 in
  // apart: on one station for most N, on two for some. The shaft's maximum
  // deflection must not depend on which. (The example
  // shaft_weak_rock_distinct holds the same shaft with the two curves on
  // distinct stations; its golden copies, recorded before the shared-station
  // rule, keep that case unchanged.)
  double lo = 1e300, hi = 0.0;
  int nLo = 0, nHi = 0;
  for (int n = 300; n <= 408; ++n) {
    const WallOutcome out = runDeck(shaftInSandOverWeakRock(n));
    ASSERT_TRUE(out.completed) << "N = " << n << ":\n" << tail(out.report);
    if (out.maxDeflection < lo) lo = out.maxDeflection, nLo = n;
    if (out.maxDeflection > hi) hi = out.maxDeflection, nHi = n;
  }
  EXPECT_LE(hi / lo - 1.0, 0.03) << "max deflection " << lo << " at N = " << nLo << ", " << hi << " at N = " << nHi;
}

}  // namespace
}  // namespace torvek
