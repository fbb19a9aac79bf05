// Moment, shear and net force at stations whose slope is held, from the
// results pass, against closed-form and published solutions. A held slope
// holds the wall with a couple; the results must show the full fixing moment
// on the wall's side of it and the true shear beside it. Each case is solved
// on grids of 20 to 320 increments: the finest must lie within the
// discretisation error and the error must shrink as h halves (or stay at
// round-off where the scheme is exact).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "results/results_report.h"
#include "solver/beam_column.h"
#include "wall_fixture.h"

namespace torvek {
namespace {

constexpr double kEI = 3.0e10;  // lb-in^2, a sheet-pile section
constexpr double kLength = 360.0;
constexpr double kP = 1000.0;

using testing_support::fixBoth;
using testing_support::fixDeflection;
using testing_support::fixSlope;
using testing_support::makeWall;
using testing_support::spreadUniform;

// Solve once with the wall's own loads as the input copies, then the results pass.
void solveAndReport(ProblemData& pd) {
  pd.solution.inputQ = pd.Q;
  pd.solution.inputS = pd.S;
  solveWall(pd, nullptr);
  writeResultsReport(pd);
}

const StationResult& at(const ProblemData& pd, int s) { return pd.results.stations[static_cast<size_t>(s)]; }

// What the deflections leave over in the ordinary difference equation of
// station j, written out here from the beam-column equation (not the solver's).
double residual(const ProblemData& pd, int j) {
  const double h = pd.geometry.incrementLength;
  const auto& w = pd.solution.deflection;
  const auto& EI = pd.EI;
  const double lhs = EI[j - 1] * (w[j - 2] - 2 * w[j - 1] + w[j]) - 2 * EI[j] * (w[j - 1] - 2 * w[j] + w[j + 1]) +
                     EI[j + 1] * (w[j] - 2 * w[j + 1] + w[j + 2]) + h * h * h * pd.S[j] * w[j];
  return lhs - h * h * h * pd.Q[j];
}

// The nondimensional long pile with k = nh z and its head slope held:
// A'''' + Z A = 0 on 0 <= Z <= zMax, A'(0) = 0, A'''(0) = 1 (head shear P),
// A''(zMax) = A'''(zMax) = 0 (free toe). Shooting with classical Runge-Kutta
// on 20000 steps; returns {A(0), A''(0)}, the deflection and moment
// coefficients y = A(0) P T^3/EI and M = A''(0) P T, T = (EI/nh)^(1/5).
std::array<double, 2> fixedHeadCoefficients(double zMax) {
  using V = std::array<double, 4>;
  auto integrate = [zMax](V y) {
    const int steps = 20000;
    const double dz = zMax / steps;
    auto f = [](double z, const V& u) { return V{u[1], u[2], u[3], -z * u[0]}; };
    auto add = [](const V& u, double c, const V& k) {
      return V{u[0] + c * k[0], u[1] + c * k[1], u[2] + c * k[2], u[3] + c * k[3]};
    };
    double z = 0.0;
    for (int i = 0; i < steps; ++i) {
      const V k1 = f(z, y), k2 = f(z + dz / 2, add(y, dz / 2, k1)), k3 = f(z + dz / 2, add(y, dz / 2, k2)),
              k4 = f(z + dz, add(y, dz, k3));
      for (int c = 0; c < 4; ++c) y[c] += dz / 6 * (k1[c] + 2 * k2[c] + 2 * k3[c] + k4[c]);
      z += dz;
    }
    return y;
  };
  const V base = integrate({0, 0, 0, 1}), byDeflection = integrate({1, 0, 0, 0}), byMoment = integrate({0, 0, 1, 0});
  // Solve for A(0), A''(0) that clear the moment and shear at the toe.
  const double a11 = byDeflection[2], a12 = byMoment[2], a21 = byDeflection[3], a22 = byMoment[3];
  const double det = a11 * a22 - a12 * a21;
  const double r1 = -base[2], r2 = -base[3];
  return {(r1 * a22 - a12 * r2) / det, (a11 * r2 - a21 * r1) / det};
}

struct Value {
  std::string what;
  double computed;
  double exact;
};

struct FixedSlopeCase {
  std::string name;
  std::function<std::vector<Value>(int n)> solve;  // every value of interest on n increments
  double finestTolerance;                          // relative to the exact value, at n = 320
};

std::vector<FixedSlopeCase> fixedSlopeCases() {
  const double L = kLength, P = kP;
  return {
      {"CantileverFixedAtToe",
       [=](int n) {
         // Fixing moment P L at the toe; shear P at every station above it.
         // The toe station carries the reaction, so its shear is the mean of
         // P above and nothing below, as at every concentrated force.
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         pd->Q[0] = P;
         fixBoth(*pd, n, 0.0, 0.0);
         solveAndReport(*pd);
         std::vector<Value> v = {{"toe moment", at(*pd, n).moment, P * L},
                                 {"toe shear", at(*pd, n).shear, P / 2},
                                 {"toe reaction", at(*pd, n).netForce, -P},
                                 {"net force above toe", at(*pd, n - 1).netForce + P, P}};
         for (int s = 0; s < n; ++s) v.push_back({"shear at " + std::to_string(s), at(*pd, s).shear, P});
         return v;
       },
       1e-7},
      {"FixedFixedCentralLoad",
       [=](int n) {
         // End moments P L/8, midspan -P L/8 (moment EI w'': the load bends
         // the span towards it), shear P/2 either side of the load.
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         pd->Q[n / 2] = P;
         fixBoth(*pd, 0, 0.0, 0.0);
         fixBoth(*pd, n, 0.0, 0.0);
         solveAndReport(*pd);
         std::vector<Value> v = {{"top moment", at(*pd, 0).moment, P * L / 8},
                                 {"toe moment", at(*pd, n).moment, P * L / 8},
                                 {"midspan moment", at(*pd, n / 2).moment, -P * L / 8},
                                 {"top reaction", at(*pd, 0).netForce, -P / 2},
                                 {"toe reaction", at(*pd, n).netForce, -P / 2},
                                 {"net force beside top", at(*pd, 1).netForce + P, P},
                                 {"net force beside toe", at(*pd, n - 1).netForce + P, P}};
         for (int s = 1; s < n / 2; ++s) v.push_back({"shear at " + std::to_string(s), at(*pd, s).shear, -P / 2});
         for (int s = n / 2 + 1; s < n; ++s) v.push_back({"shear at " + std::to_string(s), at(*pd, s).shear, P / 2});
         return v;
       },
       1e-7},
      {"ProppedCantileverCentralLoad",
       [=](int n) {
         // Prop at the top, fixed at the toe: fixing moment 3 P L/16, midspan
         // -5 P L/32, shear -5P/16 below the prop and 11P/16 above the toe.
         auto pd = makeWall(n, L);
         spreadUniform(pd->EI, n, kEI);
         pd->Q[n / 2] = P;
         fixDeflection(*pd, 0, 0.0);
         fixBoth(*pd, n, 0.0, 0.0);
         solveAndReport(*pd);
         return std::vector<Value>{{"toe moment", at(*pd, n).moment, 3 * P * L / 16},
                                   {"midspan moment", at(*pd, n / 2).moment, -5 * P * L / 32},
                                   {"shear below prop", at(*pd, 1).shear, -5 * P / 16},
                                   {"shear above toe", at(*pd, n - 1).shear, 11 * P / 16},
                                   {"toe reaction", at(*pd, n).netForce, -11 * P / 16}};
       },
       1e-5},
      {"FixedHeadPileOnLinearSprings",
       [=](int n) {
         // Semi-infinite beam on a Winkler foundation k, head load P, head
         // slope held at zero (Hetenyi). The decaying solution with w'(0) = 0
         // is w = C e^(-bx)(cos bx + sin bx), b = (k/4EI)^(1/4); the springs
         // carry P: k C/b = P, so w(0) = P b/k, M(0) = EI w''(0) = -P/(2b) and
         // the shear EI w''' = P e^(-bx) cos bx. The pile is ten
         // characteristic lengths long, so its toe hardly moves.
         const double k = 100.0;
         const double beta = std::pow(k / (4.0 * kEI), 0.25);
         const double len = 10.0 / beta;
         const double h = len / n;
         auto pd = makeWall(n, len);
         spreadUniform(pd->EI, n, kEI);
         spreadUniform(pd->S, n, k * h);
         pd->Q[0] = P;
         fixSlope(*pd, 0, 0.0);
         solveAndReport(*pd);
         const double x = 2 * h;
         return std::vector<Value>{{"head moment", at(*pd, 0).moment, -P / (2 * beta)},
                                   {"head deflection", at(*pd, 0).deflection, P * beta / k},
                                   {"head shear", at(*pd, 0).shear, P},
                                   {"shear at 2h", at(*pd, 2).shear, P * std::exp(-beta * x) * std::cos(beta * x)},
                                   {"moment at 2h", at(*pd, 2).moment,
                                    -P / (2 * beta) * std::exp(-beta * x) * (std::cos(beta * x) - std::sin(beta * x))}};
       },
       2e-3},
      {"FixedHeadPileWithLinearlyGrowingModulus",
       [=](int n) {
         // k = nh z, head load P, head slope held: y = Fy P T^3/EI and
         // M = Fm P T with T = (EI/nh)^(1/5). The coefficients come from the
         // differential equation solved here by shooting; they agree with the
         // published fixed-head coefficients of a long pile (Zmax >= 5),
         // Fy = 0.93 and Fm = -0.93 (Matlock, H. and co-author,
         // "Generalized solutions for laterally loaded piles", Trans. ASCE
         // 127 (1962), Part I, 1220-1251; the same values appear in NAVFAC
         // DM-7.02, 1986, Figure 6-8, case II).
         const double nh = 0.2;  // lb/in^3, from a loose sand
         const double T = std::pow(kEI / nh, 0.2);
         const double zMax = 10.0;
         const double len = zMax * T;
         const double h = len / n;
         const auto [Fy, Fm] = fixedHeadCoefficients(zMax);
         EXPECT_NEAR(Fy, 0.93, 0.005);
         EXPECT_NEAR(Fm, -0.93, 0.005);
         auto pd = makeWall(n, len);
         spreadUniform(pd->EI, n, kEI);
         for (int s = 0; s <= n; ++s) pd->S[s] = nh * (s * h) * h * (s == n ? 0.5 : 1.0);
         pd->Q[0] = P;
         fixSlope(*pd, 0, 0.0);
         solveAndReport(*pd);
         return std::vector<Value>{{"head moment", at(*pd, 0).moment, Fm * P * T},
                                   {"head deflection", at(*pd, 0).deflection, Fy * P * T * T * T / kEI},
                                   {"head shear", at(*pd, 0).shear, P}};
       },
       2e-3},
  };
}

TEST(FixedSlopeResults, ConvergeToClosedFormsAsTheGridIsRefined) {
  for (const FixedSlopeCase& c : fixedSlopeCases()) {
    SCOPED_TRACE(c.name);
    std::vector<double> previous;
    std::vector<Value> last;
    for (int n : {20, 40, 80, 160, 320}) {
      SCOPED_TRACE("n = " + std::to_string(n));
      const std::vector<Value> values = c.solve(n);
      std::vector<double> errors;
      for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        ASSERT_TRUE(std::isfinite(v.computed)) << v.what;
        const double error = std::fabs(v.computed - v.exact) / std::fabs(v.exact);
        errors.push_back(error);
        // Values that depend on the grid must come closer as h halves;
        // values the scheme gets exactly stay at round-off (second
        // differences of deflections over h^2 lose about eight digits).
        if (i < previous.size() && error > 1e-7) {
          EXPECT_GT(previous[i] / error, 1.8) << v.what;
        }
      }
      // The per-station lists grow with n; compare only the fixed-position values.
      previous = errors;
      last = values;
    }
    for (const Value& v : last) {
      EXPECT_NEAR(v.computed, v.exact, c.finestTolerance * std::fabs(v.exact)) << v.what;
    }
  }
}

TEST(FixedSlopeResults, RestrainingCoupleBalancesBothFoldedEquations) {
  // The slope couple enters the equation above its station as +h^2 T/2 and
  // the one below as -h^2 T/2; the solved deflections must leave exactly
  // those residuals, whatever else acts on the wall.
  const int n = 40;
  auto pd = makeWall(n, kLength);
  const double h = kLength / n;
  spreadUniform(pd->EI, n, kEI);
  spreadUniform(pd->S, n, 50.0 * h);
  spreadUniform(pd->Q, n, 10.0 * h);
  pd->Q[0] = kP;
  fixSlope(*pd, 0, 0.001);
  fixBoth(*pd, 25, 0.02, -0.0005);
  fixBoth(*pd, n, 0.0, 0.0);
  solveAndReport(*pd);
  ASSERT_EQ(pd->solution.numSlopeRestraints, 3);
  const std::array<int, 3> stations = {0, 25, n};
  for (int i = 0; i < 3; ++i) {
    const int c = stations[i];
    SCOPED_TRACE("station " + std::to_string(c));
    const double T = pd->solution.slopeRestraintCouple[i];
    EXPECT_EQ(pd->solution.slopeRestraintStation[i], c);
    const double scale = std::fabs(T) * h * h;
    ASSERT_GT(scale, 0.0);
    EXPECT_NEAR(residual(*pd, c - 1), 0.5 * h * h * T, 1e-8 * scale);
    EXPECT_NEAR(residual(*pd, c + 1), -0.5 * h * h * T, 1e-8 * scale);
    // Every other equation holds as written.
    for (int j : {c - 3, c + 3}) {
      if (j >= 0 && j <= n && j != 24 && j != 26) {
        EXPECT_NEAR(residual(*pd, j), 0.0, 1e-8 * scale) << j;
      }
    }
  }
  // At an interior station the moments either side of the couple differ by
  // T; the larger one is shown, and the neighbours' moments lead to it.
  const double T = pd->solution.slopeRestraintCouple[1];
  const double curvatureMoment =
      pd->EI[25] * (pd->solution.deflection[24] - 2 * pd->solution.deflection[25] + pd->solution.deflection[26]) /
      (h * h);
  const double above = curvatureMoment - T / 2, below = curvatureMoment + T / 2;
  EXPECT_DOUBLE_EQ(at(*pd, 25).moment, std::fabs(above) >= std::fabs(below) ? above : below);
}

TEST(FixedSlopeResults, StationsWithoutHeldSlopeKeepTheirValues) {
  // A wall held by deflections only and loaded by a couple: no slope
  // restraint, and the applied couple keeps its own corrections.
  const int n = 40;
  auto pd = makeWall(n, kLength);
  const double h = kLength / n;
  spreadUniform(pd->EI, n, kEI);
  pd->T[20] = 5.0e5;
  pd->loads.couples.push_back({20, 5.0e5 / (2 * h)});
  fixDeflection(*pd, 0, 0.0);
  fixDeflection(*pd, n, 0.0);
  solveAndReport(*pd);
  EXPECT_EQ(pd->solution.numSlopeRestraints, 0);
  const auto& w = pd->solution.deflection;
  for (int s = 0; s <= n; ++s) {
    EXPECT_DOUBLE_EQ(at(*pd, s).moment, pd->EI[s] * (w[s - 1] - 2 * w[s] + w[s + 1]) / (h * h)) << s;
  }
  // Simply supported beam under a central couple M0: shear M0/L throughout
  // (reactions -M0/L and +M0/L), sign as the couple turns the beam.
  for (int s = 1; s < n; ++s) EXPECT_NEAR(std::fabs(at(*pd, s).shear), 5.0e5 / kLength, 1e-6 * 5.0e5 / kLength) << s;
}

}  // namespace
}  // namespace torvek
