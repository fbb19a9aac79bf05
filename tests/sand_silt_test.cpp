// Sand and silt p-y models: ultimate resistances and curves recomputed here
// from their closed forms, the A and B tables, the default moduli at their
// band limits, the equivalent depth against a fine numerical integral, and
// the guard on silt without cohesion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pycurves/sand_silt.h"
#include "pylayer_fixture.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

constexpr double kPi3_1416 = 3.1415998935699463;

double radians(double degrees) { return degrees * kPi3_1416 / 180.0; }

// Wedge resistance written out term by term; tan(betaW - phi) is 1 / tan(betaW)
// (the identity of an exact pi/4, kept with the model's 3.1416).
double oracleWedge(double phi, double K, double g, double x, double b) {
  const double K0 = 0.4, a = phi / 2.0, bw = kPi3_1416 / 4.0 + phi / 2.0;
  const double tbp = 1.0 / std::tan(bw), tb = std::tan(bw);
  return g * x *
         (x * K0 * std::tan(phi) * std::sin(bw) / (tbp * std::cos(a)) + tb / tbp * (b + x * tb * std::tan(a)) +
          x * K0 * tb * (std::tan(phi) * std::sin(bw) - std::tan(a)) - K * b);
}

double oracleFlow(double phi, double g, double x, double b) {
  const double bw = kPi3_1416 / 4.0 + phi / 2.0, Ka = std::pow(std::tan(kPi3_1416 / 4.0 - phi / 2.0), 2);
  return Ka * b * g * x * (std::pow(std::tan(bw), 8) - 1.0) +
         0.4 * std::tan(phi) * b * g * x * std::pow(std::tan(bw), 4);
}

double oracleKa(double phi) { return std::pow(std::tan(kPi3_1416 / 4.0 - phi / 2.0), 2); }

// Static A at x/b, transcribed from the published table.
double oracleStaticA(double r) {
  const double rs[] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6};
  const double as[] = {2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.9, 0.88, 0.88};
  if (r >= 6) return 0.88;
  int i = 1;
  while (r > rs[i]) ++i;
  return as[i - 1] + (r - rs[i - 1]) / (rs[i] - rs[i - 1]) * (as[i] - as[i - 1]);
}

struct OracleSand {
  double pu, pm, m, n, C, Es, yk, ym, yu;
  double p(double y) const {
    double v;
    if (y <= yk && y < ym)
      v = Es * y;
    else if (y < ym)
      v = C * std::pow(y, 1.0 / n);
    else if (y < yu)
      v = pm + m * (y - ym);
    else
      v = pu;
    return std::min(v, Es * y);
  }
};

OracleSand oracleSand(double P, double A, double B, double Es, double b) {
  OracleSand s;
  s.pu = A * P;
  s.pm = B * P;
  s.ym = b / 60.0;
  s.yu = 3.0 * b / 80.0;
  s.m = (s.pu - s.pm) / (s.yu - s.ym);
  s.n = s.pm / (s.m * s.ym);
  s.C = s.pm / std::pow(s.ym, 1.0 / s.n);
  s.Es = Es;
  s.yk = std::pow(s.C / Es, s.n / (s.n - 1.0));
  return s;
}

void expectNear(double actual, double expected, double rel, const char* what, int k = -1) {
  EXPECT_NEAR(actual, expected, rel * std::max(1.0, std::abs(expected))) << what << " point " << k;
}

// Dense sand at one depth, separate elements, static loading: 36 degrees,
// 0.065 lb/in^3, x = 30 in, b = 24 in (x/b = 1.25), KPY 150 lb/in^3.
TEST(SandSiltModel, DenseSandCurveAtOneDepthMatchesItsClosedForm) {
  const double phi = radians(36.0), g = 0.065, x = 30.0, b = 24.0, k = 150.0;
  const WedgeAngles w = wedgeAngles(phi, kPi);
  const double Pst = wedgeResistance(w, w.Ka, g, x, b, 0.0);
  const double Psd = flowResistance(w, g, x, b);
  EXPECT_NEAR(Pst, oracleWedge(phi, oracleKa(phi), g, x, b), 1e-9 * Pst);
  EXPECT_NEAR(Psd, oracleFlow(phi, g, x, b), 1e-9 * Psd);
  const double P = std::min(Pst, Psd);

  // x/b = 1.25 lies half way between the rows 1 and 1.5.
  const SandCoefficients ab = sandCoefficients(x / b, false);
  EXPECT_NEAR(ab.A, (2.11 + 1.76) / 2.0, 1e-12);
  EXPECT_NEAR(ab.B, (1.54 + 1.27) / 2.0, 1e-12);

  SandCurveShape shape;
  const SidePoints pts = sandCurvePoints(P, ab, k * x, x, b, &shape);
  const OracleSand o = oracleSand(P, 1.935, 1.405, k * x, b);
  ASSERT_LT(o.yk, o.ym / 5.0) << "the case chosen must be dense sand (yk below ym/5)";
  EXPECT_FALSE(shape.rescaled);
  EXPECT_DOUBLE_EQ(shape.ym, b / 60.0);
  EXPECT_DOUBLE_EQ(shape.yu, 3.0 * b / 80.0);

  // Point list: 0, yk/2, yk, nine steps on to ym, ym, two thirds to yu, yu, 1.2 yu.
  const double d0 = o.yk;
  std::array<double, 17> y{0.0, d0 / 2.0, d0};
  for (int i = 1; i <= 9; ++i) y[static_cast<size_t>(2 + i)] = d0 + (o.ym - d0) * i / 10.0;
  y[12] = o.ym;
  y[13] = o.ym + (o.yu - o.ym) / 3.0;
  y[14] = o.ym + 2.0 * (o.yu - o.ym) / 3.0;
  y[15] = o.yu;
  y[16] = 1.2 * o.yu;
  for (size_t i = 0; i < 17; ++i) {
    expectNear(pts.y[i], y[i], 1e-9, "y", static_cast<int>(i + 1));
    expectNear(pts.p[i], o.p(y[i]), 1e-9, "p", static_cast<int>(i + 1));
  }
  // The three branches meet where they should: the line k x y at yk, B P at
  // ym, A P at yu and beyond.
  EXPECT_NEAR(pts.p[2], k * x * o.yk, 1e-6 * pts.p[2]);
  EXPECT_NEAR(pts.p[12], o.pm, 1e-9 * o.pm);
  EXPECT_NEAR(pts.p[15], o.pu, 1e-9 * o.pu);
  EXPECT_NEAR(pts.p[16], o.pu, 1e-9 * o.pu);
  EXPECT_EQ(pts.pointLayout, "(21X,2F20.3)");
  EXPECT_TRUE(pts.multiplierLine);
}

// Loose sand: the initial line reaches the curve only beyond yu, so ym, yk
// and yu are rescaled to the reach of the line up to pu.
TEST(SandSiltModel, LooseSandRescalesTheDeflectionsBeforePlacingThePoints) {
  const double phi = radians(30.0), g = 0.065, x = 30.0, b = 24.0, k = 5.0;
  const WedgeAngles w = wedgeAngles(phi, kPi);
  const double P = std::min(wedgeResistance(w, w.Ka, g, x, b, 0.0), flowResistance(w, g, x, b));
  const SandCoefficients ab = sandCoefficients(x / b, false);
  SandCurveShape shape;
  const SidePoints pts = sandCurvePoints(P, ab, k * x, x, b, &shape);
  const OracleSand o = oracleSand(P, ab.A, ab.B, k * x, b);
  ASSERT_GT(o.yk, o.yu);
  EXPECT_TRUE(shape.rescaled);
  const double Es = k * x;
  const double ym = (b / 60.0) / (3.0 * b / 80.0) * (o.pu / Es);  // 4/9 of pu / Es
  EXPECT_NEAR(shape.ym, ym, 1e-12 * ym);
  EXPECT_NEAR(shape.yu, o.pu / Es, 1e-12 * shape.yu);
  EXPECT_NEAR(shape.yk, ym / 10.0, 1e-12 * ym);
  // d0 = yk = ym / 10 (at most ym / 5): points 2 and 3 at d0/2 and d0 of the new ym.
  EXPECT_NEAR(pts.y[1], ym / 20.0, 1e-12 * ym);
  EXPECT_NEAR(pts.y[2], ym / 10.0, 1e-12 * ym);
  EXPECT_NEAR(pts.y[12], ym, 1e-12 * ym);
  EXPECT_NEAR(pts.y[15], o.pu / Es, 1e-12 * ym);
  // The old m, C and n stay; the initial line bounds every point and the last two carry pu.
  for (size_t i = 0; i < 17; ++i) {
    OracleSand r = o;
    r.yk = shape.yk, r.ym = shape.ym, r.yu = shape.yu;
    expectNear(pts.p[i], r.p(pts.y[i]), 1e-9, "p", static_cast<int>(i + 1));
    EXPECT_LE(pts.p[i], Es * pts.y[i] * (1 + 1e-12));
  }
  EXPECT_NEAR(pts.p[15], o.pu, 1e-9 * o.pu);
  EXPECT_NEAR(pts.p[16], o.pu, 1e-9 * o.pu);
}

// A KPY that stays zero (units flag other than 1 or 2) leaves no resistance,
// not a curve of infinities.
TEST(SandSiltModel, SandWithoutModulusHasNoResistance) {
  const SidePoints pts = sandCurvePoints(300.0, sandCoefficients(1.0, false), 0.0, 30.0, 24.0);
  for (size_t i = 0; i < 17; ++i) {
    EXPECT_TRUE(std::isfinite(pts.y[i]));
    EXPECT_EQ(pts.p[i], 0.0);
  }
}

TEST(SandSiltModel, CoefficientTablesInterpolateAndHoldBeyondSix) {
  struct Case {
    double ratio;
    bool cyclic;
    double A, B;
  } cases[] = {
      {0.0, false, 2.83, 2.14},
      {0.75, false, (2.48 + 2.11) / 2, (1.83 + 1.54) / 2},
      {3.5, false, (1.06 + 0.9) / 2, (0.71 + 0.53) / 2},
      {4.25, false, 0.9 - 0.25 * 0.02, 0.53 - 0.25 * 0.03},
      {6.0, false, 0.88, 0.5},
      {9.0, false, 0.88, 0.5},
      {0.0, true, 0.75, 0.53},
      {1.5, true, 1.11, 0.86},
      {2.2, true, 1.03 - 0.4 * 0.05, 0.82 - 0.4 * 0.05},
      {12.0, true, 0.88, 0.55},
  };
  for (const Case& c : cases) {
    const SandCoefficients ab = sandCoefficients(c.ratio, c.cyclic);
    EXPECT_NEAR(ab.A, c.A, 1e-12) << "x/b " << c.ratio << (c.cyclic ? " cyclic" : " static");
    EXPECT_NEAR(ab.B, c.B, 1e-12) << "x/b " << c.ratio << (c.cyclic ? " cyclic" : " static");
  }
}

// The three bands of the default KPY of sand meet at 27.6423 and 45 degrees
// to about five significant digits: no jump beyond that rounding.
TEST(SandSiltModel, DefaultSandKpyHasNoJumpAtItsBandLimits) {
  struct Case {
    double gamma;
    int units;
  } cases[] = {{0.065, 1}, {0.03, 1}, {18.0, 2}, {9.0, 2}};
  for (const Case& c : cases) {
    for (double limit : {27.6423, 45.0}) {
      const double at = sandDefaultKpy(limit, c.gamma, c.units);
      const double below = sandDefaultKpy(limit - 1e-9, c.gamma, c.units);
      const double above = sandDefaultKpy(limit + 1e-9, c.gamma, c.units);
      EXPECT_NEAR(below, at, 2e-5 * at) << limit << " deg, units " << c.units << ", gamma " << c.gamma;
      EXPECT_NEAR(above, at, 2e-5 * at) << limit << " deg, units " << c.units << ", gamma " << c.gamma;
    }
  }
  // Values at the limits, above water and submerged (lb/in^3), and SI as
  // 271.44714 times the US value.
  EXPECT_NEAR(sandDefaultKpy(27.6423, 0.065, 1), 10.2068, 1e-4);
  EXPECT_NEAR(sandDefaultKpy(45.0, 0.065, 1), 394.713, 1e-3);
  EXPECT_NEAR(sandDefaultKpy(45.0, 0.045, 1), 228.766, 1e-3);  // 0.045 counts as submerged
  EXPECT_NEAR(sandDefaultKpy(35.0, 18.0, 2), sandDefaultKpy(35.0, 0.065, 1) * 271.44714, 1e-6);
  EXPECT_DOUBLE_EQ(sandDefaultKpy(50.0, 18.0, 2), 107143.71);
  EXPECT_EQ(sandDefaultKpy(35.0, 0.065, 3), 0.0);
}

TEST(SandSiltModel, DefaultSiltKpyAddsClayAndFrictionParts) {
  struct Case {
    double c, phi, gamma;
    int units;
    double k;
  } cases[] = {
      {5.0, 25.0, 0.07, 1, 250 + 25},
      {6.944445, 30.0, 0.04, 1, 500 + 20},
      {20.0, 33.0, 0.07, 1, 1000 + 90},
      {30.0, 40.0, 0.045071121, 1, 2000 + 125},
      {40.0, 28.0, 18.0, 2, 67861.78125 + 6786.1802},
      {200.0, 38.0, 12.0, 2, 542894.25 + 33930.898},
      {20.0, 33.0, 0.07, 0, 2000},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(siltDefaultKpy(c.c, c.phi, c.gamma, c.units), c.k) << c.c << " " << c.phi;
}

// Rankine and Coulomb limits of the two coefficients: no wall friction and
// level ground give the Rankine passive value; silt's Ka' under a level
// ground is Rankine's Ka.
TEST(SandSiltModel, PassiveAndActiveCoefficientsReduceToRankine) {
  for (double deg : {20.0, 30.0, 40.0}) {
    const double phi = radians(deg);
    EXPECT_NEAR(passiveCoefficient(phi, 0.0, 1.0, 0.0), std::pow(std::tan(M_PI / 4 + phi / 2), 2), 1e-9);
    EXPECT_NEAR(siltActiveCoefficient(phi, 1e-6), (1 - std::sin(phi)) / (1 + std::sin(phi)), 1e-9);
    // Coulomb's passive coefficient grows with wall friction.
    EXPECT_GT(passiveCoefficient(phi, phi / 2, std::cos(phi / 2), 0.0), passiveCoefficient(phi, 0.0, 1.0, 0.0));
  }
  // A sloping ground falling away from the wall lowers the wedge resistance;
  // the sloping form joins the level one as the slope vanishes.
  const WedgeAngles w = wedgeAngles(radians(34.0), kPi);
  const double level = wedgeResistance(w, w.Ka, 0.065, 40.0, 24.0, 0.0);
  EXPECT_NEAR(wedgeResistance(w, w.Ka, 0.065, 40.0, 24.0, 1e-12), level, 1e-9 * level);
  EXPECT_LT(wedgeResistance(w, w.Ka, 0.065, 40.0, 24.0, radians(15.0)), level);
}

// Silt, one curve of each shape; b = 24 in so ym = 0.4, yu = 0.9.
TEST(SandSiltModel, SiltCurveTakesEachOfItsThreeShapes) {
  const double b = 24.0, x = 30.0, ym = 0.4, yu = 0.9;
  // Case 1: a stiff initial line meets the parabola before ym; as sand.
  {
    SiltCurveShape s;
    const SidePoints pts = siltCurvePoints(100.0, 20.0, 2.0, 20000.0, x, b, &s);
    EXPECT_EQ(s.curveCase, 1);
    const double pu = 200.0, pm = 170.0;  // A Pu_phi; 1.5 Pu_phi + Puc
    EXPECT_DOUBLE_EQ(s.pm, pm);
    EXPECT_DOUBLE_EQ(s.pu, pu);
    EXPECT_LT(s.yk, ym / 5.0);
    EXPECT_NEAR(pts.y[2], s.yk, 1e-15);
    EXPECT_NEAR(pts.y[12], ym, 1e-15);
    EXPECT_NEAR(pts.p[12], pm, 1e-9);
    EXPECT_NEAR(pts.p[15], pu, 1e-9);
    EXPECT_NEAR(pts.p[2], 20000.0 * s.yk, 1e-6);
  }
  // Case 2: the initial line meets the straight segment at yi between ym and yu.
  {
    SiltCurveShape s;
    const double Es = 300.0, pu = 200.0, pm = 170.0, m = (pu - pm) / (yu - ym);
    const SidePoints pts = siltCurvePoints(100.0, 20.0, 2.0, Es, x, b, &s);
    ASSERT_EQ(s.curveCase, 2);
    const double yi = (pm - ym * m) / (Es - m);
    EXPECT_NEAR(s.yi, yi, 1e-12);
    const double f[] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.875, 1, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pts.y[static_cast<size_t>(i)], f[i] * yi, 1e-12) << i + 1;
    EXPECT_EQ(pts.y[7], pts.y[8]);  // yi at points 8 and 9
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(pts.y[static_cast<size_t>(8 + i)], yi + (yu - yi) * i / 6, 1e-12);
    EXPECT_NEAR(pts.y[14], yu, 1e-12);
    EXPECT_NEAR(pts.y[15], 1.1 * yu, 1e-12);
    EXPECT_NEAR(pts.y[16], 1.2 * yu, 1e-12);
    for (size_t k = 0; k < 17; ++k) {
      const double y = pts.y[k];
      const double p = y <= yi ? Es * y : y <= yu ? Es * yi + m * (y - yi) : pu;
      EXPECT_NEAR(pts.p[k], std::min(p, Es * y), 1e-9) << k + 1;
    }
    EXPECT_NEAR(pts.p[14], pu, 1e-9);  // the segment ends at pu at yu
  }
  // Case 3: the initial line reaches pu by itself; all points after the 13th carry pu.
  {
    SiltCurveShape s;
    const double Es = 200.0, pu = 200.0, yuPrime = pu / Es;
    const SidePoints pts = siltCurvePoints(100.0, 200.0, 2.0, Es, x, b, &s);
    ASSERT_EQ(s.curveCase, 3);
    for (int i = 0; i <= 12; ++i) {
      EXPECT_NEAR(pts.y[static_cast<size_t>(i)], yuPrime * i / 12.0, 1e-12);
      EXPECT_NEAR(pts.p[static_cast<size_t>(i)], Es * yuPrime * i / 12.0, 1e-9);
    }
    const double tail[] = {1.05, 1.1, 1.15, 1.2};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(pts.y[static_cast<size_t>(13 + i)], tail[i] * yuPrime, 1e-12);
      EXPECT_DOUBLE_EQ(pts.p[static_cast<size_t>(13 + i)], pu);
    }
    EXPECT_EQ(pts.pointLayout, "(21X,2E20.3)");
  }
}

// The stepped equivalent depth: the range up to xt, where the wedge
// resistance grows to the flow-around resistance (found here by bisection
// on the two closed forms), is cut in 100 steps for sand and 50 for silt;
// an integral F that ends exactly on step m gives hv = m steps, one half way
// into step m + 1 lies half way, and one beyond the range continues on the
// linear tail.
TEST(SandSiltModel, EquivalentDepthSteppingFollowsTheResistanceIntegral) {
  const double phi = radians(34.0), g = 0.06, b = 24.0, c = 3.0, z = 100.0;
  auto crossing = [&](double pi) {
    // The flow-around growth per unit depth, gamma b E8, in the form the layer's
    // stepping uses (E8 = tan^4 betaW (tan^2 betaW + K0 tan phi) - Ka).
    const double Ka = std::pow(std::tan(pi / 4.0 - phi / 2.0), 2), tb = std::tan(pi / 4 + phi / 2);
    const double E8 = std::pow(tb, 4) * (tb * tb + 0.4 * std::tan(phi)) - Ka;
    double lo = 1e-6, hi = 1e6;
    for (int i = 0; i < 200; ++i) {
      const double mid = (lo + hi) / 2.0;
      (oracleWedge(phi, Ka, g, mid, b) < g * b * mid * E8 ? lo : hi) = mid;
    }
    return lo;
  };
  struct Model {
    const char* name;
    int steps;
    double xt;
    std::function<double(double)> rate;
    std::function<double(double)> hv;
  };
  const double Ka = oracleKa(phi);
  const Model models[] = {
      {"sand", 100, crossing(kPi), [&](double s) { return oracleWedge(phi, Ka, g, s, b) * oracleStaticA(s / b); },
       [&](double F) { return sandEquivalentDepth(F, phi, g, b, b, false, z); }},
      // Silt's wedge takes the full pi; the rate adds the cohesive growth.
      {"silt", 50, 0.0, nullptr, [&](double F) { return siltEquivalentDepth(F, phi, g, b, b, c, false, z); }},
  };
  for (Model m : models) {
    if (m.steps == 50) {
      const WedgeAngles ws = wedgeAngles(phi, kSiltPi);
      m.xt = crossing(kSiltPi);
      m.rate = [&, ws](double s) {
        const double tb = ws.tanBetaW, t = std::tan(phi), K0 = 0.4;
        const double wedge =
            g * s *
            (s * K0 * t * ws.sinBetaW * tb / std::cos(phi / 2) + tb * tb * (b + s * tb * std::tan(phi / 2)) +
             s * K0 * tb * (t * ws.sinBetaW - std::tan(phi / 2)) - ws.Ka * b);
        return (g * b + 0.5 * c) * s + 3.0 * b * c + oracleStaticA(s / b) * wedge;
      };
    }
    const double step = m.xt / m.steps;
    double I = 0.0;
    for (int i = 1; i <= m.steps; ++i) {
      const double next = I + m.rate(i * step) * step;
      if (i == 7 || i == m.steps / 2) {
        EXPECT_NEAR(m.hv(I), (i - 1) * step, 1e-6 * m.xt) << m.name << " step " << i;
        EXPECT_NEAR(m.hv((I + next) / 2), (i - 0.5) * step, 1e-6 * m.xt) << m.name << " step " << i;
      }
      I = next;
    }
    // Beyond the stepped range (sand): the flow-around growth 0.88 g b z E8 at the generation depth.
    if (m.steps == 100) {
      const double tb = std::tan(kPi3_1416 / 4 + phi / 2), Ka = oracleKa(phi);
      const double E8 = std::pow(tb, 4) * (tb * tb + 0.4 * std::tan(phi)) - Ka;
      EXPECT_NEAR(m.hv(I + 5000.0), m.xt + 5000.0 / (0.88 * g * b * z * E8), 1e-6 * m.xt) << m.name;
    }
  }
  EXPECT_DOUBLE_EQ(sandEquivalentDepth(0.0, phi, g, b, b, false, z), 0.0);
}

// The whole model on one dry sand layer: the resistance integral of the
// layer is the trapezoid sum of A P over its generation depths plus the
// rectangle from the last depth to the bottom.
TEST(SandSiltModel, SandLayerAccumulatesItsResistanceIntegral) {
  using testing::PyFixture;
  SoilValues sand;
  sand.gamma = 0.065;
  sand.PHI = 36.0;
  sand.KPY = 150.0;
  PyFixture fx(120.0, 48.0, 24.0, {testing::uniformLayer(Sand, 0.0, 240.0, sand)});
  sandCurves(fx.data(), 1);
  const double phi = radians(36.0), b = 24.0;
  double F = 0.0, previous = 0.0, zPrev = 0.0;
  for (int j = 0; j < 5; ++j) {
    const double z = fx.depth(1, j);
    const double P = std::min(oracleWedge(phi, oracleKa(phi), 0.065, z, b), oracleFlow(phi, 0.065, z, b));
    const double pu = oracleStaticA(z / b) * P;
    if (j > 0) F += (previous + pu) / 2.0 * (z - zPrev);
    if (j == 4) F += pu * (120.0 - z);
    previous = pu;
    zPrev = z;
  }
  EXPECT_NEAR(pyLayer(fx.data(), 1).resistanceIntegral, F, 1e-9 * F);
}

// Silt divides by its cohesion: a silt layer without one is refused with a
// clear message and the run ends cleanly.
TEST(SandSiltModel, SiltWithoutCohesionIsRefused) {
  using testing::PyFixture;
  SoilValues silt;
  silt.gamma = 0.07;
  silt.PHI = 30.0;
  silt.C = 0.0;
  PyFixture fx(120.0, 48.0, 24.0, {testing::uniformLayer(Silt, 0.0, 240.0, silt)});
  try {
    siltCurves(fx.data(), 1);
    FAIL() << "silt with C = 0 was accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
    EXPECT_NE(stop.message.find("SILT"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find("COHESION"), std::string::npos) << stop.message;
  }
}

// A silt layer with cohesion generates, and a second frictional layer below
// it gets an equivalent depth from the integral of the first.
TEST(SandSiltModel, LayerBelowTakesAnEquivalentDepthFromTheLayerAbove) {
  using testing::PyFixture;
  SoilValues silt;
  silt.gamma = 0.07;
  silt.PHI = 28.0;
  silt.C = 5.0;
  SoilValues sand;
  sand.gamma = 0.068;
  sand.PHI = 38.0;
  PyFixture fx(120.0, 48.0, 24.0,
               {testing::uniformLayer(Silt, 0.0, 180.0, silt), testing::uniformLayer(Sand, 180.0, 300.0, sand)});
  siltCurves(fx.data(), 1);
  const double F1 = pyLayer(fx.data(), 1).resistanceIntegral;
  EXPECT_GT(F1, 0.0);
  sandCurves(fx.data(), 2);
  const PyLayer& L2 = pyLayer(fx.data(), 2);
  // hv is taken at layer 2's first depth from F1 and that depth's own values.
  const double z = fx.depth(2, 0);
  const double gAvg = averageUnitWeightExcavation(fx.data(), z);
  EXPECT_GT(L2.equivalentDepth, 0.0);
  EXPECT_DOUBLE_EQ(L2.equivalentDepth, sandEquivalentDepth(F1, radians(38.0), gAvg, 24.0, 24.0, false, z));
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The silt block heads its frictional resistance with "Pu" and the byte 0xED
// (the letter phi of the report's code page), in the columns of its layout.
TEST(SandSiltReport, SiltHeadingEndsWithPuPhi) {
  SoilValues silt;
  silt.gamma = 0.07;
  silt.PHI = 28.0;
  silt.C = 4.0;
  testing::PyFixture fx(120.0, 48.0, 24.0, {testing::uniformLayer(Silt, 0.0, 240.0, silt)});
  siltCurves(fx.data(), 1);
  const std::string heading = std::string(3, ' ') + "DEPTH B GS" + std::string(3, ' ') + "DIAM" + std::string(6, ' ') +
                              "PHI" + std::string(2, ' ') + "GAMMA AVG" + std::string(4, ' ') + "KPY" +
                              std::string(12, ' ') + "A" + std::string(9, ' ') + "B" + std::string(5, ' ') + "Puc" +
                              std::string(7, ' ') + "Pu\xED";
  int found = 0;
  for (const std::string& line : lines(fx.data().files.report.memory())) found += line == heading;
  EXPECT_EQ(found, 10);  // five depths, two sides
}

// The p-y curve file carries, for every generation depth, the header and 34
// point records: the excavation side, then the backfill side, each numbered
// 1..17, with p multiplied by the p-multiplier of the depth.
TEST(SandSiltReport, CurveFileRecordsCarryTheMultipliedPoints) {
  SoilValues sand;
  sand.gamma = 0.065;
  sand.PHI = 36.0;
  sand.KPY = 150.0;
  testing::PyFixture fx(120.0, 48.0, 24.0, {testing::uniformLayer(Sand, 0.0, 240.0, sand)});
  sandCurves(fx.data(), 1);
  const std::vector<std::string> rec = lines(fx.data().pyGen.curveFile.memory());
  ASSERT_EQ(rec.size(), 5u * 35u);
  // First depth, excavation side, recomputed from the closed forms.
  const double z = fx.depth(1, 0), b = 24.0, phi = 36.0 * 3.1415998935699463 / 180.0;
  const WedgeAngles w = wedgeAngles(phi, kPi);
  const double P = std::min(wedgeResistance(w, w.Ka, 0.065, z, b, 0.0), flowResistance(w, 0.065, z, b));
  const SidePoints pts = sandCurvePoints(P, sandCoefficients(z / b, false), 150.0 * z, z, b);
  const double pm = 0.64 * std::pow(2.0, 0.34);  // close spacing, WA / WP = 2
  std::istringstream header(rec[0]);
  double X = 0.0;
  int count = 0;
  header >> X >> count;
  EXPECT_NEAR(X, z + 120.0, 1e-9);
  EXPECT_EQ(count, 34);
  for (int k = 1; k <= 34; ++k) {
    std::istringstream in(rec[static_cast<size_t>(k)]);
    int index = 0;
    double p = 0.0, y = 0.0;
    in >> index >> p >> y;
    EXPECT_EQ(index, (k - 1) % 17 + 1);
    if (k <= 17) {
      const size_t i = static_cast<size_t>(k - 1);
      EXPECT_NEAR(p, pts.p[i] * pm, 1e-3 * std::max(1e-6, pts.p[i] * pm)) << "record " << k;
      EXPECT_NEAR(y, pts.y[i], 1e-3 * std::max(1e-9, pts.y[i])) << "record " << k;
    }
  }
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// A sloping excavation ground lowers the resistance of the excavation side
// and leaves the backfill side as it is, for sand and silt, separate elements
// and continuous walls.
TEST(SandSiltReport, ExcavationSlopeChangesOnlyTheExcavationSide) {
  struct Case {
    int32_t type;
    double WA;
  } cases[] = {{Sand, 48.0}, {Sand, 24.0}, {Silt, 48.0}, {Silt, 24.0}};
  for (const Case& c : cases) {
    SoilValues soil;
    soil.gamma = 0.068;
    soil.PHI = 32.0;
    soil.C = c.type == Silt ? 4.0 : 0.0;
    std::vector<std::string> files[2];
    for (int sloped = 0; sloped < 2; ++sloped) {
      testing::PyFixture fx(120.0, c.WA, 24.0, {testing::uniformLayer(c.type, 0.0, 240.0, soil)});
      fx.data().soil.wall.excavationSlope = sloped ? 12.0 : 0.0;
      generateLayerCurves(fx.data(), 1);
      files[sloped] = lines(fx.data().pyGen.curveFile.memory());
    }
    ASSERT_EQ(files[0].size(), 5u * 35u);
    ASSERT_EQ(files[1].size(), files[0].size());
    for (size_t r = 0; r < files[0].size(); ++r) {
      const size_t k = r % 35;  // 0 header, 1..17 excavation side, 18..34 backfill side
      if (k == 0 || k >= 18) {
        EXPECT_EQ(files[1][r], files[0][r]) << "type " << c.type << " WA " << c.WA << " record " << r;
      } else if (k == 17) {
        // The last point carries the ultimate resistance A P of the side (the
        // point lists themselves differ with the curves).
        std::istringstream a(files[0][r]), b(files[1][r]);
        int i = 0;
        double pLevel = 0.0, pSloped = 0.0;
        a >> i >> pLevel;
        b >> i >> pSloped;
        EXPECT_LT(pSloped, pLevel) << "type " << c.type << " WA " << c.WA << " record " << r;
      }
    }
  }
}

}  // namespace
}  // namespace torvek
