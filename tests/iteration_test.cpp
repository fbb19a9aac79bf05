// The iteration of the wall on its p-y springs, the linearisation of the
// curves, and the results and support tables, checked against closed forms
// and statics on problems set up directly in the problem data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "results/results_report.h"
#include "solver/flexural_rigidity.h"
#include "solver/iteration.h"
#include "solver/linearisation.h"
#include "solver/supports.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

// A wall of n increments of h in SI units with one elastic section of
// rigidity ei over its whole length, free at both ends, no loads.
std::unique_ptr<ProblemData> makeWall(int n, double h, double ei) {
  auto pd = std::make_unique<ProblemData>();
  pd->control.unitsCode = 2;
  pd->control.numWallSections = 1;
  pd->control.numCrossSections = 1;
  pd->control.stageOption = 0;
  pd->run.problemCounter = 1;
  pd->run.title = std::string(80, ' ');
  pd->geometry.numIncrements = n;
  pd->geometry.incrementLength = h;
  pd->geometry.maxAllowableDeflection = 1.0e10;
  pd->geometry.closureTolerance = 1.0e-10;
  pd->geometry.maxIterations = 100;
  pd->geometry.analysisWidth = 1.0;
  pd->sections.wallSections[0] = {0.0, n * h, 1};
  CrossSection& cs = pd->sections.crossSections[0];
  cs.modulusTop = cs.modulusBottom = ei;
  cs.inertiaTop = cs.inertiaBottom = 1.0;
  clearStationArrays(*pd);
  for (int s = 0; s <= n; ++s) pd->EI[s] = ei;  // as the rigidity evaluation leaves it
  pd->condition.fill(-3, n + 3, 1);
  pd->solution.deflection.fill(0.0);
  pd->files.report.openInMemory();
  pd->files.monitor.openInMemory();
  pd->files.plot.openInMemory();
  selectUnitLabels(pd->labels, -1);
  return pd;
}

// A linear p-y curve p = -k y (k per unit length of wall, per unit deflection)
// stored as the reader stores it: p per station (times h), two points.
void addLinearCurve(ProblemData& pd, int station, double k, int continued = 1) {
  const double h = pd.geometry.incrementLength;
  PyCurve& c = pd.pyCurves.curves[pd.pyCurves.count++];
  c.pointCount = 2;
  c.continued = continued;
  c.fromStation = c.toStation = station;
  c.y[0] = -1.0;
  c.p[0] = k * h;
  c.y[1] = 1.0;
  c.p[1] = -k * h;
}

void fixDeflection(ProblemData& pd, int station, double w) {
  int i = pd.control.numSpecifiedPoints++;
  pd.specifiedPoints[i] = {station, w, 0.0};
  pd.condition[station] = 2;
}

// Working arrays as the iteration starts a pass: input copies, no soil.
void startPass(ProblemData& pd) {
  const int n = pd.geometry.numIncrements;
  for (int s = -1; s <= n + 1; ++s) {
    pd.S[s] = pd.solution.inputS[s];
    pd.Q[s] = pd.solution.inputQ[s];
    pd.solution.soilReaction[s] = 0.0;
  }
}

// ---------------------------------------------------------------------------
// The chord of one curve at one deflection.

TEST(PyLinearisation, ChordOfTheSegmentHoldingTheDeflection) {
  // p: 0 at y=0, -10 at y=1, -15 at y=2, -15 at y=3 (flat last segment)
  PyCurve c;
  c.pointCount = 4;
  const double ys[] = {0.0, 1.0, 2.0, 3.0}, ps[] = {0.0, -10.0, -15.0, -15.0};
  for (int j = 0; j < 4; ++j) c.y[j] = ys[j], c.p[j] = ps[j];
  struct Case {
    double w, spring, load, resistance;
    const char* why;
  };
  const Case cases[] = {
      {0.5, 10.0, 0.0, -5.0, "inside the first segment"},
      {1.0, 10.0, 0.0, -10.0, "on a point: the segment below it"},
      {-2.0, 10.0, 0.0, 20.0, "below the first point: first segment extended"},
      {1.5, 5.0, -5.0, -12.5, "second segment"},
      {7.0, 0.0, -15.0, -15.0, "beyond the last point: flat last segment, constant resistance"},
  };
  for (const Case& k : cases) {
    PyChord ch = linearisePyCurve(c, k.w);
    EXPECT_DOUBLE_EQ(ch.spring, k.spring) << k.why;
    EXPECT_DOUBLE_EQ(ch.load, k.load) << k.why;
    EXPECT_DOUBLE_EQ(ch.resistance, k.resistance) << k.why;
  }
  // A segment of zero length contributes nothing.
  PyCurve v;
  v.pointCount = 2;
  v.y[0] = v.y[1] = 1.0;
  v.p[0] = 0.0;
  v.p[1] = -5.0;
  PyChord z = linearisePyCurve(v, 1.0);
  EXPECT_EQ(z.spring, 0.0);
  EXPECT_EQ(z.load, 0.0);
  EXPECT_EQ(z.resistance, 0.0);
}

// ---------------------------------------------------------------------------
// Spring weights along chains of curves.

struct ChainResult {
  std::vector<double> S, soil;
};

// A chain of linear curves p = -k y, one (station, k) per record, linearised
// at w(s) = 0.01 (1 + s); S and the soil reaction per station.
ChainResult linearisedChainOf(int n, const std::vector<std::pair<int, double>>& curves, double h) {
  auto pd = makeWall(n, h, 1.0);
  for (const auto& [station, k] : curves) addLinearCurve(*pd, station, k);
  for (int s = -1; s <= n + 1; ++s) pd->solution.deflection[s] = 0.01 * (1 + s);
  startPass(*pd);
  linearisePyCurves(*pd);
  ChainResult r;
  for (int s = 0; s <= n; ++s) {
    r.S.push_back(pd->S[s]);
    r.soil.push_back(pd->solution.soilReaction[s]);
  }
  return r;
}

// The same for identical curves p = -k y at the given stations.
ChainResult linearisedChain(int n, const std::vector<int>& stations, double k, double h) {
  std::vector<std::pair<int, double>> curves;
  for (int s : stations) curves.emplace_back(s, k);
  return linearisedChainOf(n, curves, h);
}

TEST(PyLinearisation, ContinuedChainGivesFullWeightInsideAndHalfAtTheEnds) {
  const double k = 200.0, h = 0.5;
  struct Case {
    int n;
    std::vector<int> stations;
    const char* why;
  };
  const Case cases[] = {
      {30, {0, 10, 20, 30}, "chain from the top to the toe"},
      {30, {0, 30}, "one range over the whole wall"},
      {55, {0, 10, 20, 30, 40, 50, 60, 70}, "chain running past the toe, toe inside a range"},
      {60, {0, 10, 20, 30, 40, 50, 60, 70}, "chain running past the toe, toe on a curve"},
  };
  for (const Case& c : cases) {
    ChainResult r = linearisedChain(c.n, c.stations, k, h);
    for (int s = 0; s <= c.n; ++s) {
      const double expectS = (s == 0 || s == c.n) ? k * h / 2 : k * h;
      EXPECT_NEAR(r.S[s], expectS, 1e-12 * k * h) << c.why << ", station " << s;
      // The soil reaction is the curve's resistance per unit length at the
      // station, counted once wherever ranges meet (also at station 10, where
      // the first range of a chain from the top ends).
      EXPECT_NEAR(r.soil[s], -k * 0.01 * (1 + s), 1e-12 * k) << c.why << ", station " << s;
    }
  }
}

TEST(PyLinearisation, CurvesBelowTheToeDoNotChangeTheSprings) {
  // The same wall, one chain reaching two curves below the toe, one chain
  // ending with a curve at the toe station: identical S and soil reaction.
  const double k = 80.0, h = 0.25;
  ChainResult past = linearisedChain(55, {0, 10, 20, 30, 40, 50, 60, 70}, k, h);
  ChainResult atToe = linearisedChain(55, {0, 10, 20, 30, 40, 50, 55}, k, h);
  for (int s = 0; s <= 55; ++s) {
    EXPECT_DOUBLE_EQ(past.S[s], atToe.S[s]) << "station " << s;
    EXPECT_DOUBLE_EQ(past.soil[s], atToe.soil[s]) << "station " << s;
  }
}

TEST(PyLinearisation, SpringsAreInterpolatedBetweenTheCurvesOfARange) {
  const double h = 1.0;
  auto pd = makeWall(40, h, 1.0);
  addLinearCurve(*pd, 10, 100.0);
  addLinearCurve(*pd, 20, 300.0);
  startPass(*pd);
  linearisePyCurves(*pd);
  EXPECT_DOUBLE_EQ(pd->S[10], 50.0);   // half of curve 1 at the range's top
  EXPECT_DOUBLE_EQ(pd->S[15], 200.0);  // midway
  EXPECT_DOUBLE_EQ(pd->S[20], 150.0);  // half of curve 2 at its end
  EXPECT_DOUBLE_EQ(pd->S[9], 0.0);
  EXPECT_DOUBLE_EQ(pd->S[21], 0.0);
}

TEST(PyLinearisation, SingleStationCurvesAndTheToe) {
  const double h = 0.5, k = 40.0;
  auto pd = makeWall(20, h, 1.0);
  addLinearCurve(*pd, 4, k, 0);   // above the excavation: its own station only, full weight
  addLinearCurve(*pd, 20, k, 0);  // at the toe station: ignored
  for (int s = -1; s <= 21; ++s) pd->solution.deflection[s] = 0.02;
  startPass(*pd);
  linearisePyCurves(*pd);
  for (int s = 0; s <= 20; ++s) {
    EXPECT_DOUBLE_EQ(pd->S[s], s == 4 ? k * h : 0.0) << "station " << s;
    EXPECT_NEAR(pd->solution.soilReaction[s], s == 4 ? -k * 0.02 : 0.0, 1e-12) << "station " << s;
  }
}

TEST(PyLinearisation, LoadIsTheChordAtZeroDeflection) {
  // A curve with a constant resistance beyond y = 1: the chord there has no
  // spring and loads the station with the resistance itself.
  const double h = 2.0;
  auto pd = makeWall(10, h, 1.0);
  PyCurve& c = pd->pyCurves.curves[pd->pyCurves.count++];
  c.pointCount = 3;
  c.continued = 0;
  c.fromStation = c.toStation = 5;
  c.y[0] = 0.0, c.p[0] = 0.0;
  c.y[1] = 1.0, c.p[1] = -30.0 * h;
  c.y[2] = 2.0, c.p[2] = -30.0 * h;
  pd->solution.deflection[5] = 1.5;
  startPass(*pd);
  linearisePyCurves(*pd);
  EXPECT_DOUBLE_EQ(pd->S[5], 0.0);
  EXPECT_DOUBLE_EQ(pd->Q[5], -30.0 * h);
  EXPECT_DOUBLE_EQ(pd->solution.soilReaction[5], -30.0);
}

TEST(PyLinearisation, CurvesSharingAStationCountAsTheirMean) {
  // The range above a shared station ends with the upper curve, the range
  // below starts with the lower one; the station carries the mean of the
  // curves on it, with the weight any station of its place in the chain has.
  const double h = 0.5;
  struct Expect {
    int station;
    double k;  // the linear stiffness the station stands for (per unit length)
    double weight;
  };
  struct Case {
    const char* why;
    int n;
    std::vector<std::pair<int, double>> curves;
    std::vector<Expect> expect;
  };
  const Case cases[] = {
      {"two curves inside the chain (bottom of the sand, top of the rock)",
       30,
       {{0, 100.0}, {10, 200.0}, {10, 1000.0}, {20, 1400.0}, {30, 1400.0}},
       {{0, 100.0, 0.5},
        {5, 0.5 * (100.0 + 200.0), 1.0},     // interpolated towards the upper curve
        {10, 0.5 * (200.0 + 1000.0), 1.0},   // the mean, full weight (half from each range)
        {15, 0.5 * (1000.0 + 1400.0), 1.0},  // interpolated from the lower curve
        {30, 1400.0, 0.5}}},
      {"three curves on one station",
       30,
       {{0, 100.0}, {10, 200.0}, {10, 500.0}, {10, 1100.0}, {30, 1100.0}},
       {{10, (200.0 + 500.0 + 1100.0) / 3.0, 1.0}, {20, 1100.0, 1.0}, {5, 150.0, 1.0}}},
      {"two curves at the top of the chain",
       20,
       {{0, 300.0}, {0, 500.0}, {20, 500.0}},
       {{0, 400.0, 0.5}, {10, 500.0, 1.0}, {20, 500.0, 0.5}}},
      {"two curves at the toe station",
       20,
       {{0, 300.0}, {20, 300.0}, {20, 900.0}},
       {{10, 300.0, 1.0}, {20, 600.0, 0.5}}},
      {"a chain that lies on one station only",
       20,
       {{8, 300.0}, {8, 500.0}},
       {{8, 400.0, 1.0}, {7, 0.0, 0.0}, {9, 0.0, 0.0}}},
  };
  for (const Case& c : cases) {
    const ChainResult r = linearisedChainOf(c.n, c.curves, h);
    for (const Expect& e : c.expect) {
      const double w = 0.01 * (1 + e.station);
      EXPECT_NEAR(r.S[e.station], e.weight * e.k * h, 1e-9) << c.why << ", station " << e.station;
      // The soil reaction is counted once, whatever the weight.
      const double reaction = e.weight > 0.0 ? -e.k * w : 0.0;
      EXPECT_NEAR(r.soil[e.station], reaction, 1e-9) << c.why << ", station " << e.station;
    }
  }
}

TEST(PyLinearisation, ChainsOnDistinctStationsFollowTheRangeRule) {
  // Every range between consecutive curves on distinct stations interpolates
  // the two curves by the station's place between them and halves both
  // ends; the range that crosses the toe is cut there and halved. The
  // expectation is built range by range here, for chains of varied spacing,
  // some running past the toe.
  const double h = 0.25;
  const int n = 60;
  unsigned seed = 12345u;
  auto next = [&seed](int m) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(m));
  };
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<std::pair<int, double>> curves;
    int station = next(3);
    while (station <= n + 8) {
      curves.push_back({station, 50.0 + 25.0 * next(40)});
      station += 1 + next(6);
    }
    std::vector<double> S(n + 1, 0.0), soil(n + 1, 0.0);
    for (size_t i = 0; i + 1 < curves.size(); ++i) {
      const auto [a, ka] = curves[i];
      const auto [b, kb] = curves[i + 1];
      if (a >= n) break;
      const int last = std::min(b, n);
      for (int s = a; s <= last; ++s) {
        const double t = static_cast<double>(s - a) / (b - a);
        const double k = (1.0 - t) * ka + t * kb;
        S[static_cast<size_t>(s)] += (s == a || s == last ? 0.5 : 1.0) * k * h;
        if (s != a || i == 0) soil[static_cast<size_t>(s)] = -k * 0.01 * (1 + s);
      }
    }
    const ChainResult r = linearisedChainOf(n, curves, h);
    for (int s = 0; s <= n; ++s) {
      EXPECT_NEAR(r.S[static_cast<size_t>(s)], S[static_cast<size_t>(s)], 1e-9)
          << "trial " << trial << ", station " << s;
      EXPECT_NEAR(r.soil[static_cast<size_t>(s)], soil[static_cast<size_t>(s)], 1e-9)
          << "trial " << trial << ", station " << s;
    }
  }
}

TEST(PyLinearisation, StationsOutOfOrderStopTheProblem) {
  auto pd = makeWall(20, 1.0, 1.0);
  addLinearCurve(*pd, 10, 5.0);
  addLinearCurve(*pd, 6, 5.0);
  startPass(*pd);
  EXPECT_THROW(linearisePyCurves(*pd), RunStop);
}

// ---------------------------------------------------------------------------
// Iteration control.

TEST(IterationControl, RelaxationFactorsFollowTheSequence) {
  int32_t n = 2;
  const double expected[] = {0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875, 0.0625};
  for (int m = 0; m < 8; ++m) EXPECT_DOUBLE_EQ(relaxationFactor(m, n), expected[m]) << "m = " << m;
  // Beyond 126 relaxations the power of two stays at 64.
  n = 2;
  for (int m = 0; m <= 126; ++m) relaxationFactor(m, n);
  EXPECT_EQ(n, 64);
  EXPECT_DOUBLE_EQ(relaxationFactor(130, n), (130 - 64 + 1.5) / 64);
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// The statistics and outcome of the loop on small problems whose answers are
// known exactly.
TEST(IterationControl, LinearProblemClosesOnTheThirdIteration) {
  auto pd = makeWall(40, 0.5, 1.0e4);
  addLinearCurve(*pd, 0, 300.0);
  addLinearCurve(*pd, 40, 300.0);
  pd->solution.inputQ[0] = 25.0;
  IterationResult r = runIterations(*pd);
  EXPECT_EQ(r.outcome, IterationOutcome::Closed);
  EXPECT_EQ(r.iterations, 3);
}

TEST(IterationControl, IterationLimitAndAllowableDeflection) {
  struct Case {
    int maxIterations;
    double allowable;
    IterationOutcome outcome;
    int iterations;
    const char* why;
  };
  const Case cases[] = {
      {0, 1.0e-9, IterationOutcome::Completed, 0, "single solve: the allowable deflection is not tested"},
      {1, 1.0e10, IterationOutcome::NotClosed, 1, "limit 1: the first pass changes everything"},
      {2, 1.0e10, IterationOutcome::Completed, 2, "limit 2: the second pass of a linear problem changes nothing"},
      {100, 1.0e-9, IterationOutcome::AllowableExceeded, 1, "allowable exceeded in the first pass"},
  };
  for (const Case& c : cases) {
    auto pd = makeWall(20, 0.5, 1.0e4);
    addLinearCurve(*pd, 0, 300.0);
    addLinearCurve(*pd, 20, 300.0);
    fixDeflection(*pd, 20, 0.0);  // the toe does not move: 20 stations can exceed
    pd->solution.inputQ[0] = 25.0;
    pd->geometry.maxIterations = c.maxIterations;
    pd->geometry.maxAllowableDeflection = c.allowable;
    IterationResult r = runIterations(*pd);
    EXPECT_EQ(r.outcome, c.outcome) << c.why;
    EXPECT_EQ(r.iterations, c.iterations) << c.why;
    if (c.outcome == IterationOutcome::AllowableExceeded) {
      EXPECT_EQ(r.stationsOverAllowable, 20) << c.why;
    }
  }
}

TEST(IterationControl, TwoCycleOscillationIsRelaxedInTheSequence) {
  // Every station but the toe (a curve there is ignored) carries the same
  // curve, stiff up to y = 1 and losing resistance beyond, and the same
  // load: the wall only translates. The
  // chord of the first segment puts it at 1.2 (second segment), the chord of
  // the second back at 0.6 (first segment), for ever: a two-cycle, relaxed
  // from iteration 41 on every fourth pass.
  const int n = 4;
  auto pd = makeWall(n, 1.0, 1.0e3);
  for (int s = 0; s < n; ++s) {
    PyCurve& c = pd->pyCurves.curves[pd->pyCurves.count++];
    c.pointCount = 3;
    c.continued = 0;
    c.fromStation = c.toStation = s;
    c.y[0] = 0.0, c.p[0] = 0.0;
    c.y[1] = 1.0, c.p[1] = -10.0;
    c.y[2] = 2.0, c.p[2] = -5.0;
    pd->solution.inputQ[s] = 12.0;
  }
  pd->geometry.closureTolerance = 1.0e-6;
  pd->geometry.maxIterations = 56;
  IterationResult r = runIterations(*pd);
  EXPECT_EQ(r.outcome, IterationOutcome::NotClosed);
  EXPECT_EQ(r.iterations, 56);
  ASSERT_EQ(r.relaxationFactors.size(), 4u);
  EXPECT_EQ(r.relaxationFactors, (std::vector<double>{0.5, 0.25, 0.75, 0.125}));
  // No relaxation before iteration 41.
  pd = makeWall(n, 1.0, 1.0e3);
  pd->geometry.maxIterations = 40;
  for (int s = 0; s < n; ++s) {
    PyCurve& c = pd->pyCurves.curves[pd->pyCurves.count++];
    c = PyCurve{3, 0, s, s, {0.0, 1.0, 2.0}, {0.0, -10.0, -5.0}};
    pd->solution.inputQ[s] = 12.0;
  }
  EXPECT_TRUE(runIterations(*pd).relaxationFactors.empty());
}

// ---------------------------------------------------------------------------
// Results through solveProblem, against closed forms and statics.

// The solution and, for a closed problem, its results and support tables, as
// the run driver has them written.
void solveAndWriteResults(ProblemData& pd) {
  solveProblem(pd);
  if (pd.run.failureFlag == 0) {
    writeResultsReport(pd);
    writeSupportResults(pd);
  }
}

TEST(WallResults, LinearSpringsMatchTheBeamOnElasticFoundation) {
  // A long wall on p = -k y with a head load: w(x) = 2 P beta / k e^(-bx) cos bx,
  // M(x) = P / beta e^(-bx) sin bx (M = EI w''), beta = (k / 4 EI)^(1/4).
  const int n = 400;
  const double h = 1.0, ei = 1.0e7, k = 100.0, P = 50.0;
  auto pd = makeWall(n, h, ei);
  addLinearCurve(*pd, 0, k);
  addLinearCurve(*pd, n, k);
  pd->Q[0] = P;
  pd->loads.couples = {{0, 0.0}};
  solveAndWriteResults(*pd);
  EXPECT_EQ(pd->run.failureFlag, 0);
  const double beta = std::pow(k / (4.0 * ei), 0.25);
  const double w0 = 2.0 * P * beta / k, m0 = P / beta;
  ASSERT_EQ(pd->results.resultStationCount, n + 1);
  for (int s = 0; s <= 150; s += 5) {
    const double x = s * h;
    const StationResult& r = pd->results.stations[s];
    EXPECT_NEAR(r.deflection, w0 * std::exp(-beta * x) * std::cos(beta * x), 0.01 * w0) << "station " << s;
    EXPECT_NEAR(r.moment, m0 * std::exp(-beta * x) * std::sin(beta * x), 0.01 * m0 * 0.32) << "station " << s;
    EXPECT_NEAR(r.soilReaction, -k * r.deflection, 1e-9 * k * w0) << "station " << s;
  }
  EXPECT_DOUBLE_EQ(pd->results.stations[0].shear, P);  // station 0: the input load
}

// A cantilever: head load at the top, the toe pinned with a rotational
// restraint, so the reactions follow from statics alone.
std::unique_ptr<ProblemData> makeCantilever(int n, double h) {
  auto pd = makeWall(n, h, 2.0e4);
  fixDeflection(*pd, n, 0.0);
  pd->R[n] = 1.0e6;
  pd->loads.numRestraints = 1;
  pd->loads.restraints[0] = {n, n, 0.0, 1.0e6};
  pd->geometry.maxIterations = 0;
  return pd;
}

TEST(WallResults, CantileverMomentShearAndToeReaction) {
  const int n = 20;
  const double h = 0.5, P = 10.0;
  auto pd = makeCantilever(n, h);
  pd->Q[0] = P;
  pd->loads.couples = {{0, 0.0}};  // the load record has no couple
  solveAndWriteResults(*pd);
  const auto& st = pd->results.stations;
  for (int s = 0; s <= n - 1; ++s) EXPECT_NEAR(st[s].moment, P * s * h, 1e-9 * P * n * h) << "station " << s;
  for (int s = 1; s <= n - 2; ++s) EXPECT_NEAR(st[s].shear, P, 1e-9 * P) << "station " << s;
  // (The restraint's moment acts as a force pair on stations n-1 and n+1.)
  for (int s = 1; s <= n - 2; ++s) EXPECT_NEAR(st[s].netForce, 0.0, 1e-9 * P) << "station " << s;
  EXPECT_DOUBLE_EQ(st[0].shear, P);
  EXPECT_NEAR(st[0].netForce, P, 1e-9 * P);
  // The node reaction at the toe holds the head load; the restraint the moment P L.
  EXPECT_NEAR(st[n].netForce, -P, 1e-9 * P);
  const double rotation = (pd->solution.deflection[n + 1] - pd->solution.deflection[n - 1]) / (2 * h);
  EXPECT_NEAR(1.0e6 * rotation, -P * n * h, 1e-6 * P * n * h);
}

TEST(WallResults, CoupleCorrectionsLeaveNoShearOrNetForce) {
  // A couple T at station 5 enters as forces T/(2h) at stations 4 and 6; the
  // corrections take them out of shear and net force again: no transverse
  // force acts anywhere, the moment steps by T at station 5.
  const int n = 20;
  const double h = 0.5, T = 30.0;
  auto pd = makeCantilever(n, h);
  pd->T[5] = T;
  pd->loads.couples = {{5, T / (2 * h)}};
  solveAndWriteResults(*pd);
  const auto& st = pd->results.stations;
  for (int s = 0; s <= n - 1; ++s) {
    const double m = s < 5 ? 0.0 : s == 5 ? T / 2 : T;
    EXPECT_NEAR(st[s].moment, m, 1e-9 * T) << "station " << s;
  }
  for (int s = 1; s <= n - 2; ++s) EXPECT_NEAR(st[s].shear, 0.0, 1e-9 * T) << "station " << s;
  for (int s = 0; s <= n - 2; ++s) EXPECT_NEAR(st[s].netForce, 0.0, 1e-9 * T) << "station " << s;
  EXPECT_NEAR(st[n].netForce, 0.0, 1e-9 * T);  // no node reaction
  // Before the corrections the shear at 4, 5, 6 is T/4h, T/2h, T/4h.
  EXPECT_NEAR(st[4].shear + 0.5 * T / (2 * h), T / (4 * h), 1e-9 * T);
}

TEST(WallResults, TieBackForceFollowsItsSpringAndPrestress) {
  // Stiff wall pinned at the toe, tie-back and head load at the top: statics
  // about the toe give HF = -P, so the top moves (F0 + P) / k.
  const int n = 20;
  const double h = 0.5, P = 100.0, k = 500.0, F0 = -40.0, angle = 30.0, spacing = 2.0;
  for (int walesSupport : {1, 2}) {
    auto pd = makeWall(n, h, 1.0e5);
    fixDeflection(*pd, n, 0.0);
    pd->geometry.maxIterations = 0;
    pd->control.numTieBacks = 1;
    pd->control.walesOption = 1;
    pd->control.walesSupport = walesSupport;
    pd->loads.numSupports = 1;
    Support& sp = pd->loads.supports[0];
    sp.depth = 0.0;
    sp.station = 0;
    sp.angle = angle;
    sp.spacing = spacing;
    sp.horizontalPrestressLoad = F0;
    sp.springStiffness = k;
    pd->S[0] += k;
    pd->Q[0] += F0 + P;
    solveAndWriteResults(*pd);
    const SupportResult& r = pd->results.supports[0];
    EXPECT_NEAR(r.HF, -P, 1e-9 * P);
    EXPECT_NEAR(pd->solution.deflection[0], (F0 + P) / k, 1e-9);
    EXPECT_DOUBLE_EQ(r.HF, F0 - k * pd->solution.deflection[0]);
    EXPECT_DOUBLE_EQ(r.FS, r.HF / std::cos(angle * 3.1415998935699463 / 180.0));
    EXPECT_DOUBLE_EQ(r.FA, r.FS * spacing / 1.0);  // SI: per anchor at the spacing, per metre of wall
    EXPECT_NEAR(r.HR, P * spacing, 1e-9 * P);
    EXPECT_NEAR(r.q, P, 1e-9 * P);
    EXPECT_NEAR(r.maxMoment, P * spacing * spacing / (walesSupport == 1 ? 8.0 : 10.0), 1e-9 * P);
    // The wales table rules all seven columns: number, type, depth, spacing,
    // reaction, load, moment.
    const std::string walesRule = std::string("   -----  -----------    --------------   ") +
                                  "--------------   --------------   --------------   " + "--------------\n";
    EXPECT_NE(pd->files.report.memory().find("\n" + walesRule), std::string::npos);
  }
}

TEST(WallResults, NonFiniteDeflectionEndsTheRunAsAFailure) {
  auto pd = makeWall(10, 1.0e3, 1.0);
  pd->Q[3] = 1.0e300;
  pd->geometry.maxIterations = 5;
  EXPECT_THROW(solveProblem(*pd), RunStop);
  EXPECT_EQ(pd->run.failureFlag, 1);
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

TEST(WallResults, ChainPastTheToeGivesTheSameWallAsOneStoppingAtIt) {
  // Linear curves every 10 stations, one chain running to station 70, the
  // other stopping at the toe: the curves below the toe must change nothing.
  struct Case {
    int n;
    std::vector<int> past, atToe;
  };
  const Case cases[] = {
      {60, {0, 10, 20, 30, 40, 50, 60, 70}, {0, 10, 20, 30, 40, 50, 60}},
      {55, {0, 10, 20, 30, 40, 50, 60, 70}, {0, 10, 20, 30, 40, 50, 55}},
  };
  const double h = 0.5, k = 400.0, P = 20.0;
  for (const Case& c : cases) {
    auto run = [&](const std::vector<int>& stations) {
      auto pd = makeWall(c.n, h, 5.0e4);
      for (int s : stations) addLinearCurve(*pd, s, k);
      pd->Q[0] = P;
      pd->loads.couples = {{0, 0.0}};
      solveAndWriteResults(*pd);
      return pd;
    };
    auto a = run(c.past);
    auto b = run(c.atToe);
    for (int s = 0; s <= c.n; ++s) {
      EXPECT_DOUBLE_EQ(a->S[s], (s == 0 || s == c.n) ? k * h / 2 : k * h) << "N " << c.n << " station " << s;
      EXPECT_DOUBLE_EQ(a->S[s], b->S[s]) << "N " << c.n << " station " << s;
      const StationResult &ra = a->results.stations[s], &rb = b->results.stations[s];
      EXPECT_DOUBLE_EQ(ra.deflection, rb.deflection) << "N " << c.n << " station " << s;
      EXPECT_DOUBLE_EQ(ra.moment, rb.moment) << "N " << c.n << " station " << s;
      EXPECT_DOUBLE_EQ(ra.soilReaction, rb.soilReaction) << "N " << c.n << " station " << s;
      EXPECT_NEAR(ra.soilReaction, -k * ra.deflection, 1e-9 * P) << "N " << c.n << " station " << s;
    }
  }
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

TEST(IterationReport, OutcomeLinesOnReportAndMonitor) {
  struct Case {
    int maxIterations;
    double allowable;
    std::vector<std::string> report, monitor;  // lines that must appear
    bool table;
    int failureFlag;
  };
  const std::string heading = "    ITER     NODES      MAX. CHANGE     DEF.        DEF.        DEF.        DEF. ";
  const Case cases[] = {
      {0,
       1.0e-9,
       {"     NUMBER OF ITERATIONS :   0", "     ***** ANALYSIS COMPLETED *****"},
       {heading, "                    ", "     ***** ANALYSIS COMPLETED *****"},
       true,
       0},
      {100,
       1.0e-9,
       {"     NUMBER OF ITERATIONS :   1",
        "     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***  20  *** STATIONS *****"},
       {"     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***  20  *** STATIONS *****"},
       false,
       1},
      {1,
       1.0e10,
       {"     NUMBER OF ITERATIONS :   1", "     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****",
        "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****"},
       {"     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****"},
       false,
       1},
      {100, 1.0e10, {"     NUMBER OF ITERATIONS :   3", "     ***** ANALYSIS COMPLETED *****"}, {}, true, 0},
  };
  auto lines = [](const std::string& text) {
    std::vector<std::string> v;
    size_t a = 0;
    while (a < text.size()) {
      size_t b = text.find('\n', a);
      v.push_back(text.substr(a, b - a));
      a = b + 1;
    }
    return v;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& l) {
    return std::find(v.begin(), v.end(), l) != v.end();
  };
  for (const Case& c : cases) {
    auto pd = makeWall(20, 0.5, 1.0e4);
    addLinearCurve(*pd, 0, 300.0);
    addLinearCurve(*pd, 20, 300.0);
    fixDeflection(*pd, 20, 0.0);
    pd->Q[0] = 25.0;
    pd->loads.couples = {{0, 0.0}};
    pd->geometry.maxIterations = c.maxIterations;
    pd->geometry.maxAllowableDeflection = c.allowable;
    solveAndWriteResults(*pd);
    const auto rep = lines(pd->files.report.memory());
    const auto mon = lines(pd->files.monitor.memory());
    for (const auto& l : c.report) EXPECT_TRUE(has(rep, l)) << "max " << c.maxIterations << ": " << l;
    for (const auto& l : c.monitor) EXPECT_TRUE(has(mon, l)) << "max " << c.maxIterations << ": " << l;
    EXPECT_EQ(
        has(rep, "   STA I      X         DEFL.       SLOPE      MOMENT      SHEAR    SOIL_REACT NET_FORCE/STA    EI"),
        c.table)
        << "max " << c.maxIterations;
    EXPECT_EQ(pd->run.failureFlag, c.failureFlag) << "max " << c.maxIterations;
    // Monitoring lines: none for the single solve, one per pass otherwise.
    int monitoring = 0;
    for (const auto& l : mon) monitoring += l.size() == 79 && l.substr(0, 3) == "   " && l[6] != ' ';
    if (c.maxIterations == 0) {
      EXPECT_EQ(monitoring, 0);
    }
  }
}

TEST(IterationReport, SectionScalingNeedsAWallRecord) {
  auto pd = makeWall(10, 0.5, 1.0e4);
  pd->geometry.adjustSectionOption = 1;
  pd->sections.crossSections[0].referenceDiameter = 24.0;
  try {
    solveAndWriteResults(*pd);
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& s) {
    EXPECT_NE(s.message.find("NO WALL INFORMATION RECORD"), std::string::npos) << s.message;
  }
  // With a wall record the rigidity is scaled by WA / reference diameter (x 1000 in SI).
  pd = makeWall(10, 0.5, 1.0e4);
  pd->geometry.adjustSectionOption = 1;
  pd->geometry.maxIterations = 1;
  pd->control.earthPressureOption = 2;
  pd->soil.wallInformationRead = true;
  pd->soil.wall.widthActive = 0.6;
  pd->sections.crossSections[0].referenceDiameter = 0.3;
  pd->Q[0] = 1.0;
  solveAndWriteResults(*pd);
  EXPECT_DOUBLE_EQ(pd->EI[5], 1.0e4 * 0.6 / 0.3 * 1000.0);
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// ---------------------------------------------------------------------------
// Rigidity of the stations from the wall sections, and the hinge model.

TEST(FlexuralRigidity, ElasticSectionsByDepthWithTaperAndEnds) {
  // US units, h = 12 in: station s lies at s ft. Section 1 from 0 to 5 ft,
  // tapered from EI 100 to 200; section 2 from 5 to 10 ft, EI 300; the wall
  // runs on to 12 ft, where the last section's bottom value holds.
  auto pd = makeWall(12, 12.0, 1.0);
  pd->control.unitsCode = 1;
  pd->control.numWallSections = 2;
  pd->control.numCrossSections = 2;
  pd->sections.wallSections[0] = {0.0, 5.0, 1};
  pd->sections.wallSections[1] = {5.0, 10.0, 2};
  CrossSection& a = pd->sections.crossSections[0];
  a.modulusTop = a.modulusBottom = 10.0;
  a.inertiaTop = 10.0;
  a.inertiaBottom = 20.0;
  CrossSection& b = pd->sections.crossSections[1];
  b.modulusTop = b.modulusBottom = 30.0;
  b.inertiaTop = b.inertiaBottom = 10.0;
  evaluateFlexuralRigidity(*pd, false);
  for (int s = 0; s <= 12; ++s) {
    const double expected = s <= 5 ? 100.0 + (s - 0.0) * (200.0 - 100.0) / (5.0 - 0.0) : 300.0;
    EXPECT_NEAR(pd->EI[s], expected, 1e-12 * expected) << "station " << s;
  }
}

TEST(FlexuralRigidity, NonlinearTableAtTheCurvatureAndSectionScaling) {
  // SI, h = 1: w(s) = c s^2 gives the curvature 2c at every station.
  // Table (M, phi): (0, 0), (100, 0.001), (150, 0.003).
  struct Case {
    double curvature, ei;
    const char* why;
  };
  const Case cases[] = {
      {0.0, 100.0 / 0.001, "no curvature: M2 / phi2"},
      {0.002, (100.0 + (0.002 - 0.001) * (150.0 - 100.0) / (0.003 - 0.001)) / 0.002, "between points 2 and 3"},
      {0.0005, (0.0 + 0.0005 * 100.0 / 0.001) / 0.0005, "between points 1 and 2"},
      {0.005, 150.0 / 0.005, "beyond the last point: Mn / phi"},
  };
  for (const Case& c : cases) {
    auto pd = makeWall(6, 1.0, 1.0);
    CrossSection& cs = pd->sections.crossSections[0];
    cs.isNonlinear = 1;
    cs.referenceDiameter = 0.8;
    pd->sections.eiTables[0].sets = {MomentCurvatureSet{0.0, 0.0, {0.0, 100.0, 150.0}, {0.0, 0.001, 0.003}}};
    for (int s = -1; s <= 7; ++s) pd->solution.deflection[s] = 0.5 * c.curvature * s * s;
    evaluateFlexuralRigidity(*pd, false);
    for (int s = 0; s <= 6; ++s) EXPECT_NEAR(pd->EI[s], c.ei, 1e-9 * c.ei) << c.why << ", station " << s;
    // Scaled for the width for earth pressure over the reference diameter,
    // and by 1000 in SI units.
    pd->geometry.adjustSectionOption = 1;
    pd->soil.wall.widthActive = 2.0;
    evaluateFlexuralRigidity(*pd, true);
    EXPECT_NEAR(pd->EI[3], c.ei * 2.0 / 0.8 * 1000.0, 1e-9 * c.ei * 2500.0) << c.why;
  }
}

TEST(FlexuralRigidity, HingesFromTheSecondSupportOnAfterTheFirstPass) {
  // Two tie-backs and two struts, hinge option 1: the second of each kind
  // loses its rigidity once the first pass is done; the first keeps it.
  for (int hinge : {0, 1}) {
    auto pd = makeWall(20, 0.5, 1.0e4);
    addLinearCurve(*pd, 0, 300.0);
    addLinearCurve(*pd, 20, 300.0);
    pd->solution.inputQ[0] = 25.0;
    pd->control.hingeOption = hinge;
    pd->control.numTieBacks = 2;
    pd->control.numStruts = 2;
    const int stations[] = {2, 6, 10, 14};
    for (int i = 0; i < 4; ++i) pd->loads.supports[i].station = stations[i];
    pd->geometry.maxIterations = 1;
    runIterations(*pd);
    for (int s = 0; s <= 20; ++s) {
      const bool hinged = hinge == 1 && (s == 6 || s == 14);
      EXPECT_EQ(pd->EI[s], hinged ? 0.0 : 1.0e4) << "hinge " << hinge << ", station " << s;
    }
    // The first pass ran on the full rigidity: the same deflections either way.
    if (hinge == 1) {
      auto ref = makeWall(20, 0.5, 1.0e4);
      addLinearCurve(*ref, 0, 300.0);
      addLinearCurve(*ref, 20, 300.0);
      ref->solution.inputQ[0] = 25.0;
      ref->geometry.maxIterations = 1;
      runIterations(*ref);
      for (int s = 0; s <= 20; ++s) EXPECT_EQ(pd->solution.deflection[s], ref->solution.deflection[s]);
    }
  }
}

}  // namespace
}  // namespace torvek
