// The finite-difference beam-column solver against closed-form beam
// solutions: each case is solved on a coarse and on finer grids, the finest
// must lie within the discretisation error and the error must shrink as h
// shrinks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "solver/beam_column.h"
#include "wall_fixture.h"

namespace torvek {
namespace {

constexpr double kEI = 3.0e10;  // lb-in^2, a sheet-pile section
constexpr double kLength = 360.0;

using testing_support::fixBoth;
using testing_support::fixDeflection;
using testing_support::fixSlope;
using testing_support::makeWall;
using testing_support::spreadUniform;

double moment(const ProblemData& pd, int s) {
  const auto& w = pd.solution.deflection;
  double h = pd.geometry.incrementLength;
  return pd.EI[s] * (w[s - 1] - 2.0 * w[s] + w[s + 1]) / (h * h);
}

struct ClosedFormCase {
  std::string name;
  // Builds the wall on n increments and returns {computed, exact}.
  std::function<std::pair<double, double>(int n)> solve;
  double finestTolerance;         // relative, at the finest grid
  double minReductionPerHalving;  // about 4 for a second-order error, 2 for first order
};

std::vector<ClosedFormCase> closedFormCases() {
  const double L = kLength;
  return {
      {"CantileverTopLoad",
       [L](int n) {
         const double P = 1000.0;
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         pd->Q[0] = P;
         fixBoth(*pd, n, 0.0, 0.0);
         solveWall(*pd, nullptr);
         return std::pair{pd->solution.deflection[0], P * L * L * L / (3.0 * kEI)};
       },
       1e-5, 3.5},
      {"CantileverTopCouple",
       [L](int n) {
         const double M = 5.0e5;
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         pd->T[0] = M;
         fixBoth(*pd, n, 0.0, 0.0);
         solveWall(*pd, nullptr);
         return std::pair{pd->solution.deflection[0], M * L * L / (2.0 * kEI)};
       },
       1e-10, 3.5},
      {"ElasticFoundationHeadLoad",
       [](int n) {
         // Semi-infinite beam on a Winkler foundation, head load P:
         // w(0) = 2 P beta / k with beta = (k / 4EI)^(1/4). The wall is
         // about ten characteristic lengths long, so its toe hardly moves.
         const double P = 1000.0, k = 100.0;
         const double beta = std::pow(k / (4.0 * kEI), 0.25);
         const double len = 10.0 / beta;
         auto pd = makeWall(n, len);
         const double h = len / n;
         spreadUniform(pd->EI, n, kEI);
         spreadUniform(pd->S, n, k * h);
         pd->Q[0] = P;
         solveWall(*pd, nullptr);
         return std::pair{pd->solution.deflection[0], 2.0 * P * beta / k};
       },
       5e-4, 3.5},
      {"ProppedCantileverUniformLoad",
       [L](int n) {
         // Prop (deflection only) at the top, fixed at the toe, load q per
         // length: w(L/2) = q L^4 / (192 EI).
         const double q = 10.0;
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         spreadUniform(pd->Q, n, q * L / n);
         fixDeflection(*pd, 0, 0.0);
         fixBoth(*pd, n, 0.0, 0.0);
         solveWall(*pd, nullptr);
         return std::pair{pd->solution.deflection[n / 2], q * std::pow(L, 4) / (192.0 * kEI)};
       },
       1e-4, 3.5},
      {"FixedFixedUniformLoad",
       [L](int n) {
         const double q = 10.0;
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         spreadUniform(pd->Q, n, q * L / n);
         fixBoth(*pd, 0, 0.0, 0.0);
         fixBoth(*pd, n, 0.0, 0.0);
         solveWall(*pd, nullptr);
         return std::pair{pd->solution.deflection[n / 2], q * std::pow(L, 4) / (384.0 * kEI)};
       },
       1e-4, 3.5},
      {"PinnedBeamInTensionUniformLoad",
       [L](int n) {
         // EI w'''' - T w'' = q, pinned ends. The axial term reaches over
         // two stations and stops at the end stations, which leaves a
         // first-order error at the ends.
         // EI w'''' - T w'' = q:
         // w(L/2) = q/(T k^2) (1/cosh(kL/2) - 1) + q L^2/(8T), k^2 = T/EI.
         const double q = 10.0, tension = 2.0e5;
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         spreadUniform(pd->Q, n, q * L / n);
         for (int s = 0; s <= n; ++s) pd->P[s] = tension;
         fixDeflection(*pd, 0, 0.0);
         fixDeflection(*pd, n, 0.0);
         solveWall(*pd, nullptr);
         const double k = std::sqrt(tension / kEI);
         const double exact =
             q / (tension * k * k) * (1.0 / std::cosh(k * L / 2.0) - 1.0) + q * L * L / (8.0 * tension);
         return std::pair{pd->solution.deflection[n / 2], exact};
       },
       1e-3, 1.5},
      {"CantileverTopLoadRotationalSpring",
       [L](int n) {
         // A rotational spring k at the free top resists the end rotation:
         // with k = EI/L the top turns by -P L^2/(4EI) and carries the moment
         // -P L/4, so w(0) = (P L^3/3 - P L^3/8)/EI = 5 P L^3/(24 EI).
         const double P = 1000.0;
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         pd->Q[0] = P;
         pd->R[0] = kEI / L;
         fixBoth(*pd, n, 0.0, 0.0);
         solveWall(*pd, nullptr);
         return std::pair{pd->solution.deflection[0], 5.0 * P * L * L * L / (24.0 * kEI)};
       },
       2e-5, 3.5},
      {"PinnedBeamOnRotationalRestraintUniformLoad",
       [L](int n) {
         // A distributed rotational restraint r resists w' as tension does:
         // EI w'''' - r w'' = q, the closed form of the tension case with
         // k^2 = r/EI; the station values are r h.
         const double q = 10.0, r = 2.0e5;
         auto pd = makeWall(n, L);
         const double h = L / n;
         spreadUniform(pd->EI, n, kEI);
         spreadUniform(pd->Q, n, q * h);
         for (int s = 0; s <= n; ++s) pd->R[s] = r * h;
         fixDeflection(*pd, 0, 0.0);
         fixDeflection(*pd, n, 0.0);
         solveWall(*pd, nullptr);
         const double k = std::sqrt(r / kEI);
         const double exact = q / (r * k * k) * (1.0 / std::cosh(k * L / 2.0) - 1.0) + q * L * L / (8.0 * r);
         return std::pair{pd->solution.deflection[n / 2], exact};
       },
       1e-3, 1.5},
  };
}

TEST(BeamColumnSolver, ClosedFormsConvergeAsTheGridIsRefined) {
  for (const ClosedFormCase& c : closedFormCases()) {
    SCOPED_TRACE(c.name);
    double previousError = INFINITY;
    double lastError = 0.0;
    for (int n : {20, 40, 80, 160, 320}) {
      auto [computed, exact] = c.solve(n);
      ASSERT_TRUE(std::isfinite(computed)) << "n = " << n;
      double error = std::fabs(computed - exact) / std::fabs(exact);
      // A case the scheme reproduces exactly stays at round-off level;
      // otherwise halving h must cut the error by the order of the scheme.
      if (error > 1e-10) {
        EXPECT_GT(previousError / error, c.minReductionPerHalving) << "n = " << n;
      }
      previousError = error;
      lastError = error;
    }
    EXPECT_LT(lastError, c.finestTolerance);
  }
}

TEST(BeamColumnSolver, CantileverMomentAndToeForceAreStaticallyRight) {
  // A statically determinate wall: the moment at every interior station is
  // exactly P x whatever the grid; the end stations carry half the rigidity,
  // so the moment computed at the fixed toe station is P L / 2 by
  // construction, while the net force there is the full reaction.
  const int n = 40;
  const double P = 1000.0;
  auto pd = makeWall(n, kLength);
  const double h = kLength / n;
  spreadUniform(pd->EI, n, kEI);
  pd->Q[0] = P;
  fixBoth(*pd, n, 0.0, 0.0);
  solveWall(*pd, nullptr);
  for (int s = 1; s < n; ++s) EXPECT_NEAR(moment(*pd, s), P * s * h, 1e-6 * P * kLength) << "station " << s;
  EXPECT_NEAR(moment(*pd, n), P * kLength / 2.0, 1e-6 * P * kLength);
  EXPECT_EQ(pd->solution.deflection[n], 0.0);
  // Shear just above the toe, from the moments either side of it: P.
  double shear = (moment(*pd, n - 1) - moment(*pd, n - 2)) / h;
  EXPECT_NEAR(shear, P, 1e-6 * P);
}

TEST(BeamColumnSolver, SpecifiedValuesAreImposedExactly) {
  struct Row {
    const char* name;
    std::function<void(ProblemData&, int n)> mark;
    std::function<void(const ProblemData&, int n, double h)> check;
  };
  const int n = 30;
  const std::vector<Row> rows = {
      {"SlopeOnlyAtTop",
       [](ProblemData& pd, int n) {
         fixSlope(pd, 0, 0.002);
         fixBoth(pd, n, 0.0, 0.0);
       },
       [](const ProblemData& pd, int, double h) {
         const auto& w = pd.solution.deflection;
         EXPECT_NEAR((w[1] - w[-1]) / (2.0 * h), 0.002, 1e-12);
       }},
      {"DeflectionAndSlopeAtToe", [](ProblemData& pd, int n) { fixBoth(pd, n, 0.5, -0.001); },
       [](const ProblemData& pd, int n, double h) {
         const auto& w = pd.solution.deflection;
         EXPECT_EQ(w[n], 0.5);
         EXPECT_NEAR((w[n + 1] - w[n - 1]) / (2.0 * h), -0.001, 1e-12);
       }},
      {"DeflectionOnlyAtTopKeepsMomentZero",
       [](ProblemData& pd, int n) {
         fixDeflection(pd, 0, 0.25);
         fixBoth(pd, n, 0.0, 0.0);
       },
       [](const ProblemData& pd, int n, double) {
         EXPECT_EQ(pd.solution.deflection[0], 0.25);
         EXPECT_EQ(pd.solution.deflection[n], 0.0);
         EXPECT_NEAR(moment(pd, 0), 0.0, 1e-6 * std::fabs(moment(pd, n / 2)));
       }},
      {"TwoPointsInARowEachTakeTheirOwnEntry",
       [](ProblemData& pd, int n) {
         fixBoth(pd, 10, 0.1, 0.0);
         fixDeflection(pd, 20, -0.2);
         fixSlope(pd, n, 0.003);
       },
       [](const ProblemData& pd, int n, double h) {
         const auto& w = pd.solution.deflection;
         EXPECT_EQ(w[10], 0.1);
         EXPECT_NEAR((w[11] - w[9]) / (2.0 * h), 0.0, 1e-12);
         EXPECT_EQ(w[20], -0.2);
         EXPECT_NEAR((w[n + 1] - w[n - 1]) / (2.0 * h), 0.003, 1e-12);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto pd = makeWall(n, kLength);
    spreadUniform(pd->EI, n, kEI);
    spreadUniform(pd->Q, n, 50.0);
    row.mark(*pd, n);
    solveWall(*pd, nullptr);
    for (int s = -1; s <= n + 1; ++s) ASSERT_TRUE(std::isfinite(pd->solution.deflection[s]));
    row.check(*pd, n, kLength / n);
  }
}

TEST(BeamColumnSolver, ZeroPivotGivesZeroDeflectionNotInfinity) {
  // No rigidity and no springs anywhere: every pivot is zero.
  const int n = 10;
  auto pd = makeWall(n, 100.0);
  pd->Q[5] = 100.0;
  solveWall(*pd, nullptr);
  for (int s = -1; s <= n + 1; ++s) EXPECT_EQ(pd->solution.deflection[s], 0.0) << "station " << s;
}

struct Recorder final : DeflectionHandOver {
  std::vector<int> stations;
  std::vector<std::pair<double, double>> pairs;
  void handOver(int station, double oldDeflection, double newDeflection) override {
    stations.push_back(station);
    pairs.emplace_back(oldDeflection, newDeflection);
  }
};

TEST(BeamColumnSolver, HandsOverOldAndNewDeflectionFromToeToTop) {
  const int n = 12;
  auto pd = makeWall(n, 120.0);
  spreadUniform(pd->EI, n, kEI);
  pd->Q[0] = 1000.0;
  fixBoth(*pd, n, 0.0, 0.0);
  for (int s = -1; s <= n + 1; ++s) pd->solution.deflection[s] = 100.0 + s;
  Recorder rec;
  solveWall(*pd, &rec);
  ASSERT_EQ(rec.stations.size(), static_cast<size_t>(n + 1));
  for (int i = 0; i <= n; ++i) {
    int s = n - i;
    EXPECT_EQ(rec.stations[i], s);
    EXPECT_EQ(rec.pairs[i].first, 100.0 + s);
    EXPECT_EQ(rec.pairs[i].second, pd->solution.deflection[s]);
  }
  // The same solve without a hand-over gives the same deflections.
  std::vector<double> first;
  for (int s = -1; s <= n + 1; ++s) first.push_back(pd->solution.deflection[s]);
  solveWall(*pd, nullptr);
  for (int s = -1; s <= n + 1; ++s) EXPECT_EQ(pd->solution.deflection[s], first[s + 1]);
}

TEST(BeamColumnSolver, ExtrapolatesTheOuterImaginaryStations) {
  const int n = 8;
  auto pd = makeWall(n, 80.0);
  auto& w = pd->solution.deflection;
  w[-1] = 3.0;
  w[0] = 2.0;
  w[n] = -1.0;
  w[n + 1] = -4.0;
  extrapolateEnds(*pd);
  EXPECT_EQ(w[-2], 4.0);
  EXPECT_EQ(w[n + 2], -7.0);
}

TEST(BeamColumnSolver, UniformWallGivesTheBendingPattern) {
  // With P and R zero, every interior row of a uniform wall is
  // EI (1, -4, 6, -4, 1) plus h^3 S on the diagonal: the computed deflections
  // must satisfy those rows with h^3 Q on the right.
  const int n = 20;
  auto pd = makeWall(n, 200.0);
  const double h = 10.0;
  for (int s = -1; s <= n + 1; ++s) pd->EI[s] = 0.0;
  spreadUniform(pd->EI, n, kEI);
  for (int s = 0; s <= n; ++s) pd->S[s] = 50.0;
  pd->Q[7] = 400.0;
  solveWall(*pd, nullptr);
  const auto& w = pd->solution.deflection;
  for (int j = 2; j <= n - 2; ++j) {
    double lhs =
        kEI * (w[j - 2] - 4.0 * w[j - 1] + 6.0 * w[j] - 4.0 * w[j + 1] + w[j + 2]) + h * h * h * pd->S[j] * w[j];
    EXPECT_NEAR(lhs, h * h * h * pd->Q[j], 1e-6 * h * h * h * 400.0) << "station " << j;
  }
}

}  // namespace
}  // namespace torvek
