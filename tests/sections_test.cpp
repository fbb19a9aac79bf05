// Wall sections, cross sections and the nonlinear flexural rigidity tables:
// the record readers, their echo, the derived values and the EI lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "input/nonlinear_ei.h"
#include "input/problem_data.h"
#include "input/wall_sections.h"
#include "run/run_stop.h"

namespace torvek {
namespace {

// ---------------------------------------------------------------------------
// EI = M / phi from a moment-curvature set.

MomentCurvatureSet makeSet(std::vector<double> phi, std::vector<double> M) {
  MomentCurvatureSet s;
  s.phi = std::move(phi);
  s.M = std::move(M);
  return s;
}

TEST(SectionsEiLookup, RuleAtAndAroundItsLimits) {
  // The first point is off the origin so that the small-curvature rule
  // (M2/phi2) and the interpolation give different answers near 1.0E-8.
  const MomentCurvatureSet set = makeSet({0.0, 1.0e-5, 2.0e-5}, {10.0, 100.0, 150.0});
  auto interp = [](double phi, double p0, double m0, double p1, double m1) {
    return (m0 + (phi - p0) * (m1 - m0) / (p1 - p0)) / phi;
  };
  struct Case { double phi; double expected; const char* what; };
  const double small = static_cast<double>(1.0e-8f);
  const Case cases[] = {
      {0.0, 100.0 / 1.0e-5, "zero curvature"},
      {small, 100.0 / 1.0e-5, "at the single-precision 1.0E-8"},
      {-small, 100.0 / 1.0e-5, "negative at the limit"},
      {1.0e-8, interp(1.0e-8, 0.0, 10.0, 1.0e-5, 100.0), "double 1.0E-8 is above the limit"},
      {std::nextafter(small, 1.0), interp(std::nextafter(small, 1.0), 0.0, 10.0, 1.0e-5, 100.0), "just above"},
      {1.0e-5, 100.0 / 1.0e-5, "at an interior point"},
      {1.5e-5, interp(1.5e-5, 1.0e-5, 100.0, 2.0e-5, 150.0), "second segment"},
      {-1.5e-5, interp(1.5e-5, 1.0e-5, 100.0, 2.0e-5, 150.0), "negative curvature uses its magnitude"},
      {2.0e-5, 150.0 / 2.0e-5, "at the last point"},
      {4.0e-5, 150.0 / 4.0e-5, "beyond the last point"},
  };
  EXPECT_EQ(kSmallCurvature, small);
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(eiFromMomentCurvature(set, c.phi), c.expected) << c.what;
  }
}

TEST(SectionsEiLookup, UnusableTablesGiveNaN) {
  EXPECT_TRUE(std::isnan(eiFromMomentCurvature(makeSet({}, {}), 1.0e-5)));
  EXPECT_TRUE(std::isnan(eiFromMomentCurvature(makeSet({1.0e-5}, {100.0}), 1.0e-5)));
  EXPECT_TRUE(std::isnan(eiFromMomentCurvature(makeSet({0.0, 0.0}, {0.0, 1.0}), 0.0)));
  // Two points at one curvature: no division by a zero span.
  const MomentCurvatureSet step = makeSet({0.0, 1.0e-5, 1.0e-5, 2.0e-5}, {0.0, 100.0, 120.0, 130.0});
  EXPECT_DOUBLE_EQ(eiFromMomentCurvature(step, 1.0e-5), 100.0 / 1.0e-5);
}

TEST(SectionsEiLookup, NonlinearEiAtUsesSetOneOfTheNamedSection) {
  auto pd = std::make_unique<ProblemData>();
  pd->sections.eiTables[1].sets = {makeSet({0.0, 2.0e-5, 4.0e-5}, {0.0, 200.0, 300.0}),
                                   makeSet({0.0, 1.0e-5}, {0.0, 999.0})};
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*pd, 2, 0.0), 200.0 / 2.0e-5);
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*pd, 2, 3.0e-5), 250.0 / 3.0e-5);
  EXPECT_TRUE(std::isnan(nonlinearEiAt(*pd, 1, 3.0e-5)));   // no set
  EXPECT_TRUE(std::isnan(nonlinearEiAt(*pd, 0, 3.0e-5)));
  EXPECT_TRUE(std::isnan(nonlinearEiAt(*pd, kMaxCrossSections + 1, 3.0e-5)));
}

}  // namespace
}  // namespace torvek
