// The clay p-y models: each curve against its closed form recomputed here,
// default E50 and KPY at the band limits, the As / Ac tables, the equivalent
// depth of a lower layer checked by numerical integration, the guard on the
// number of load cycles, and whole layers generated through the p-y curve file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pycurves/clay_models.h"
#include "pycurves/overburden.h"
#include "pycurves/profiles.h"
#include "pycurves/pygen.h"
#include "soil_problem_fixture.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

// ---- closed forms, written out from the engineering formulas ----

struct Soil {
  bool cyclic = false, continuous = false;
  double x = 0, b = 24, bref = 12, c = 0, ca = 0, g = 0, sigma = 0, e50 = 0, ks = 0, sf = 1, N = 1;
};

ClaySideValues sideValues(const Soil& s) {
  ClaySideValues v;
  v.cyclic = s.cyclic;
  v.continuousWall = s.continuous;
  v.x = s.x;
  v.b = s.b;
  v.bref = s.bref;
  v.c = s.c;
  v.ca = s.ca;
  v.gammaAvg = s.g;
  v.sigma = s.sigma;
  v.e50 = s.e50;
  v.ks = s.ks;
  v.sf = s.sf;
  v.cycles = s.N;
  return v;
}

using Points = std::vector<std::pair<double, double>>;  // (y, p), 17 of them

Points softClayOracle(const Soil& s) {
  const double Pu = s.continuous ? (s.sigma + 2 * s.c) * s.b * s.sf
                                 : std::min(s.sf * (3 + s.g * s.x / s.c + 0.5 * s.x / s.b), 9.0) * s.c * s.b;
  const double y50 = 2.5 * s.e50 * (s.continuous ? s.bref : s.b);
  const double xr = 6 * s.b * s.c / (s.g * s.b + 0.5 * s.c);
  Points out;
  for (double f :
       {0.0, 0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.1, 0.15, 0.225, 0.3, 0.4, 0.5, 0.65, 0.8, 1.0, 1.2}) {
    const double y = 8 * y50 * f;
    double p = 0.5 * Pu * std::cbrt(y / y50);
    if (!s.cyclic && y > 8 * y50) p = Pu;
    if (s.cyclic && y > 3 * y50) {
      p = s.x >= xr ? 0.72 * Pu : 0.72 * Pu - 0.72 * Pu * (1 - s.x / xr) * (y - 3 * y50) / (12 * y50);
    }
    out.push_back({y, p});
  }
  return out;
}

Points stiffNoFreeWaterOracle(const Soil& s) {
  const double Pu = s.continuous ? (s.sigma + 2 * s.c) * s.b * s.sf
                                 : std::min(s.sf * ((3 * s.b + 0.5 * s.x) * s.ca + s.g * s.b * s.x), 9 * s.c * s.b);
  const double y50 = 2.5 * s.e50 * (s.continuous ? s.bref : s.b);
  const double N = s.cyclic ? s.N : 1.0;
  std::vector<double> ys{0.0};
  for (double f : {0.00001, 0.00005, 0.0001, 0.0005, 0.001, 0.005, 0.01, 0.025, 0.05, 0.075, 0.1, 0.25, 0.5, 1.0})
    ys.push_back(16 * y50 * f);
  const double ymax = 1.25 * y50 * (16 + 9.6 * std::log10(N));
  ys.push_back((16 * y50 + ymax) / 2);
  ys.push_back(ymax);
  Points out;
  for (double y : ys) {
    double p = s.cyclic ? std::min(Pu, 0.5 * Pu * std::pow(y / ((1 + 0.6 * std::log10(N)) * y50), 0.25))
                        : (y <= 16 * y50 ? 0.5 * Pu * std::pow(y / y50, 0.25) : Pu);
    out.push_back({y, p});
  }
  return out;
}

// The coefficient tables, read by hand: As at x/b = 0..5, Ac at 0..3, flat beyond.
double asOracle(double r) {
  const double t[] = {0.223, 0.46, 0.55, 0.59, 0.60, 0.60};
  if (r >= 5) return 0.60;
  const int i = static_cast<int>(r);
  return t[i] + (r - i) * (t[i + 1] - t[i]);
}
double acOracle(double r) {
  const double t[] = {0.2, 0.29, 0.30, 0.30};
  if (r >= 3) return 0.30;
  const int i = static_cast<int>(r);
  return t[i] + (r - i) * (t[i + 1] - t[i]);
}

Points stiffFreeWaterOracle(const Soil& s) {
  const double As = asOracle(s.x / s.b), Ac = acOracle(s.x / s.b);
  const double Pc = s.continuous
                        ? (s.sigma + 2 * s.c) * s.b * s.sf
                        : std::min(s.sf * (2 * s.ca * s.b + s.g * s.b * s.x + 2.83 * s.ca * s.x), 11 * s.c * s.b);
  const double y50 = s.e50 * (s.continuous ? s.bref : s.b);
  const double Es = s.ks * s.x;
  Points out;
  if (!s.cyclic) {
    const double A = As * y50;
    std::vector<double> ys;
    for (int k = 0; k < 13; ++k) ys.push_back(0.5 * A * k);
    for (double m : {10.0, 14.0, 18.0, 150.0}) ys.push_back(m * A);
    for (double y : ys) {
      double p;
      if (y <= A) {
        p = 0.5 * Pc * std::sqrt(y / y50);
      } else if (y <= 6 * A) {
        p = Pc * (0.5 * std::sqrt(y / y50) - 0.055 * std::pow((y - A) / A, 1.25));
      } else {
        p = 0.5 * Pc * std::sqrt(6 * As) - 0.411 * Pc - 0.0625 / y50 * Pc * (std::min(y, 18 * A) - 6 * A);
      }
      out.push_back({y, std::min(p, Es * y)});
    }
  } else {
    const double yp = 4.1 * As * y50;
    std::vector<double> ys;
    for (int k = 0; k < 13; ++k) ys.push_back(0.05 * yp * k);
    for (double m : {1.0, 1.4, 1.8, 20.0}) ys.push_back(m * yp);
    for (double y : ys) {
      double p;
      if (y <= 0.6 * yp) {
        p = Ac * Pc * (1 - std::pow(std::abs(y - 0.45 * yp) / (0.45 * yp), 2.5));
      } else {
        p = 0.936 * Ac * Pc - 0.085 / y50 * Pc * (std::min(y, 1.8 * yp) - 0.6 * yp);
      }
      out.push_back({y, std::min(p, Es * y)});
    }
  }
  return out;
}

void expectPoints(const SidePoints& got, const Points& want, double rel, const std::string& what) {
  ASSERT_EQ(want.size(), static_cast<size_t>(kPointsPerSide));
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got.y[k], want[k].first, rel * std::abs(want[k].first) + 1e-12) << what << " y, point " << k + 1;
    EXPECT_NEAR(got.p[k], want[k].second, rel * std::abs(want[k].second) + 1e-9) << what << " p, point " << k + 1;
  }
}

// ---- one side at a time ----

TEST(ClayCurves, SoftClayAgainstItsClosedForm) {
  struct Case {
    const char* what;
    Soil s;
  };
  // x < xr and x >= xr (xr = 6 b c / (gamma' b + 0.5 c) = 208 in below), Np
  // below and at its limit of 9, a ground sloping 20 degrees, a continuous wall.
  Soil shallow;
  shallow.x = 30, shallow.c = 5, shallow.g = 0.04, shallow.e50 = 0.01;
  Soil deep = shallow;
  deep.x = 300;
  Soil sloped = shallow;
  sloped.sf = 1 / (1 + std::tan(20 / 57.2958));
  Soil wall = shallow;
  wall.continuous = true;
  wall.sigma = 0.04 * 30;
  for (const Case& c : std::vector<Case>{{"static, shallow", shallow},
                                         {"static, Np at 9", deep},
                                         {"static, sloping ground", sloped},
                                         {"continuous wall", wall}}) {
    for (bool cyclic : {false, true}) {
      Soil s = c.s;
      s.cyclic = cyclic;
      const ClayCurve cv = softClayCurve(sideValues(s));
      expectPoints(cv.points, softClayOracle(s), 1e-12, std::string(c.what) + (cyclic ? " cyclic" : " static"));
    }
  }
  // Np = 3 + gamma' x / c + 0.5 x / b, limited to 9: Pu = min(Np, 9) c b.
  EXPECT_DOUBLE_EQ(softClayCurve(sideValues(shallow)).Pu, (3 + 0.04 * 30 / 5 + 0.5 * 30 / 24.0) * 5 * 24);
  EXPECT_DOUBLE_EQ(softClayCurve(sideValues(deep)).Pu, 9.0 * 5 * 24);
  // The continuous wall resists through passive pressure, y50 from bref.
  const ClayCurve cw = softClayCurve(sideValues(wall));
  EXPECT_DOUBLE_EQ(cw.Pu, (0.04 * 30 + 2 * 5) * 24);
  EXPECT_DOUBLE_EQ(cw.y50, 2.5 * 0.01 * 12);
  // Cyclic, x >= xr: flat at 0.72 Pu from 3 y50 to the last point at 9.6 y50.
  Soil deepCyclic = deep;
  deepCyclic.cyclic = true;
  const ClayCurve dc = softClayCurve(sideValues(deepCyclic));
  EXPECT_DOUBLE_EQ(dc.points.y[16], 9.6 * dc.y50);
  for (size_t k = 11; k < 17; ++k) EXPECT_DOUBLE_EQ(dc.points.p[k], 0.72 * dc.Pu) << k;  // 3.2 y50 on
  // Residual resistance: Pu static; cyclic 0.72 Pu x / xr above xr, 0.72 Pu below.
  const double xr = 6 * 24 * 5 / (0.04 * 24 + 2.5);
  shallow.cyclic = true;
  const ClayCurve sc = softClayCurve(sideValues(shallow));
  EXPECT_DOUBLE_EQ(sc.xr, xr);
  EXPECT_DOUBLE_EQ(sc.residual, 0.72 * sc.Pu * 30 / xr);
  EXPECT_DOUBLE_EQ(dc.residual, 0.72 * dc.Pu);
  // The modulus printed with the small-deflection warning.
  EXPECT_DOUBLE_EQ(sc.Ei, 0.5 * sc.Pu * std::pow(sc.y50 / 1e-14, 2.0 / 3.0) / sc.y50);
  EXPECT_TRUE(sc.points.warnSmallDeflection);
  // No cohesion: Np = 0, flat at zero, and xr falls back to b.
  Soil none = shallow;
  none.c = 0;
  const ClayCurve nc = softClayCurve(sideValues(none));
  EXPECT_EQ(nc.Pu, 0.0);
  EXPECT_EQ(nc.xr, 24.0);
  for (double p : nc.points.p) EXPECT_EQ(p, 0.0);
}

TEST(ClayCurves, StiffClayWithoutFreeWaterAgainstItsClosedForm) {
  Soil wedge;  // (3 b + 0.5 x) ca + gamma' b x below 9 c b
  wedge.x = 20, wedge.c = 12, wedge.ca = 11, wedge.g = 0.07, wedge.e50 = 0.005;
  Soil deep = wedge;  // limited by 9 c b
  deep.x = 300;
  Soil sloped = wedge;
  sloped.sf = 1 / (1 + std::tan(15 / 57.2958));
  Soil wall = wedge;
  wall.continuous = true;
  wall.sigma = 1.4;
  for (const Soil& base : {wedge, deep, sloped, wall}) {
    for (double N : {0.0, 1.0, 100.0, 5000.0}) {  // 0: static
      Soil s = base;
      s.cyclic = N > 0;
      s.N = s.cyclic ? N : 1.0;
      expectPoints(stiffClayNoFreeWaterCurve(sideValues(s)).points, stiffNoFreeWaterOracle(s), 1e-12,
                   "x " + std::to_string(s.x) + " N " + std::to_string(N));
    }
  }
  EXPECT_DOUBLE_EQ(stiffClayNoFreeWaterCurve(sideValues(wedge)).Pu, (3 * 24 + 10) * 11.0 + 0.07 * 24 * 20);
  EXPECT_DOUBLE_EQ(stiffClayNoFreeWaterCurve(sideValues(deep)).Pu, 9 * 12.0 * 24);
  // Static: one cycle, the last point at 20 y50.
  const ClayCurve st = stiffClayNoFreeWaterCurve(sideValues(wedge));
  EXPECT_DOUBLE_EQ(st.points.y[16], 20 * st.y50);
  EXPECT_DOUBLE_EQ(st.points.p[16], st.Pu);
}

TEST(ClayCurves, StiffClayWithFreeWaterAgainstItsClosedForm) {
  Soil shallow;  // Es y governs the first points
  shallow.x = 6, shallow.c = 10, shallow.ca = 9, shallow.g = 0.04, shallow.e50 = 0.007, shallow.ks = 500;
  Soil mid = shallow;  // x/b between table rows, Pct below 11 c b
  mid.x = 40;
  Soil deep = shallow;  // beyond the tables, Pc = 11 c b
  deep.x = 200;
  deep.ks = 2000;
  Soil sloped = mid;
  sloped.sf = 1 / (1 + std::tan(10 / 57.2958));
  Soil wall = mid;
  wall.continuous = true;
  wall.sigma = 1.6;
  for (const Soil& base : {shallow, mid, deep, sloped, wall}) {
    for (bool cyclic : {false, true}) {
      Soil s = base;
      s.cyclic = cyclic;
      expectPoints(stiffClayFreeWaterCurve(sideValues(s)).points, stiffFreeWaterOracle(s), 1e-12,
                   "x " + std::to_string(s.x) + (cyclic ? " cyclic" : " static"));
    }
  }
  // Near the surface the initial modulus bounds the curve: p = Es y.
  const ClayCurve sh = stiffClayFreeWaterCurve(sideValues(shallow));
  EXPECT_DOUBLE_EQ(sh.points.p[1], 500 * 6 * sh.points.y[1]);
  EXPECT_DOUBLE_EQ(stiffClayFreeWaterCurve(sideValues(mid)).Pu, 2 * 9.0 * 24 + 0.04 * 24 * 40 + 2.83 * 9 * 40);
  EXPECT_DOUBLE_EQ(stiffClayFreeWaterCurve(sideValues(deep)).Pu, 11 * 10.0 * 24);
  EXPECT_DOUBLE_EQ(stiffClayFreeWaterCurve(sideValues(wall)).Pu, (1.6 + 20) * 24);
  EXPECT_DOUBLE_EQ(stiffClayFreeWaterCurve(sideValues(wall)).y50, 0.007 * 12);  // no factor 2.5
}

TEST(ClayCurves, AsAndAcTablesInterpolateAndExtendTheirEnds) {
  struct Case {
    double r, As, Ac;
  };
  for (const Case& c : std::vector<Case>{{0, 0.223, 0.2},
                                         {0.5, (0.223 + 0.46) / 2, (0.2 + 0.29) / 2},
                                         {1, 0.46, 0.29},
                                         {2.5, 0.57, 0.30},
                                         {3, 0.59, 0.30},
                                         {4.25, 0.60, 0.30},
                                         {5, 0.60, 0.30},
                                         {12, 0.60, 0.30}}) {
    EXPECT_NEAR(stiffClayAs(c.r), c.As, 1e-15) << c.r;
    EXPECT_NEAR(stiffClayAc(c.r), c.Ac, 1e-15) << c.r;
  }
  EXPECT_NEAR(stiffClayResidualFactor(1.0, false), 1.225 * std::sqrt(0.46) - 0.411 - 0.75 * 0.46, 1e-15);
  EXPECT_NEAR(stiffClayResidualFactor(1.0, true), 0.936 * 0.29 - 0.418 * 0.46, 1e-15);
}

TEST(ClayCurves, DefaultE50AndKpyAtTheBandLimits) {
  struct Case {
    int units;
    double c, soft, stiff, kpy;
  };
  // A cohesion exactly at a band limit takes the value of the band above.
  for (const Case& k : std::vector<Case>{{1, 0.0, 0.02, 0.011, 250},
                                         {1, 3.4722, 0.02, 0.011, 250},
                                         {1, 3.472222, 0.01, 0.011, 250},
                                         {1, 6.944444, 0.01, 0.011, 250},
                                         {1, 6.944445, 0.005, 0.007, 500},
                                         {1, 13.88889, 0.005, 0.005, 1000},
                                         {1, 27.77777, 0.005, 0.005, 1000},
                                         {1, 27.77778, 0.004, 0.004, 2000},
                                         {2, 23.94012, 0.02, 0.011, 67861.78125},
                                         {2, 23.94013, 0.01, 0.011, 67861.78125},
                                         {2, 47.88026, 0.005, 0.007, 135723.5625},
                                         {2, 95.76052, 0.005, 0.005, 271447.125},
                                         {2, 191.5209, 0.005, 0.005, 271447.125},
                                         {2, 191.5210, 0.004, 0.004, 542894.25},
                                         {0, 1.0, 0.004, 0.004, 2000},
                                         {3, 1.0, 0.004, 0.004, 2000}}) {
    EXPECT_EQ(defaultE50(k.units, k.c, true), k.soft) << k.units << " " << k.c;
    EXPECT_EQ(defaultE50(k.units, k.c, false), k.stiff) << k.units << " " << k.c;
    EXPECT_EQ(defaultStiffClayKpy(k.units, k.c), k.kpy) << k.units << " " << k.c;
  }
}

// ---- equivalent depth: the integral of the residual resistance to hv is F ----

double simpson(const std::function<double(double)>& f, double a, double b, int n = 200000) {
  // Composite Simpson on many panels; the integrands have at most one kink,
  // which the panel boundaries need not hit for the tolerances used.
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4 : 2);
  return sum * h / 3;
}

TEST(ClayEquivalentDepth, ReproducesTheResistanceOfTheLayersAbove) {
  const double b = 24, c = 5, g = 0.04;
  const double xr = 6 * b * c / (g * b + 0.5 * c);
  // The layer's own residual resistance at depth s.
  const auto softStatic = [&](double s) { return s < xr ? 3 * c * b + (g * b + 0.5 * c) * s : 9 * c * b; };
  const auto softCyclic = [&](double s) { return s < xr ? 0.72 * softStatic(s) * s / xr : 0.72 * 9 * c * b; };
  const double caStiff = c;  // the mean cohesion at a layer's first depth is its cohesion there
  const double xt3 = (9 * c - 3 * caStiff) * b / (g * b + 0.5 * caStiff);
  const auto stiffDry = [&](double s) { return s < xt3 ? 3 * c * b + (g * b + 0.5 * c) * s : 9 * c * b; };
  const double xt2 = (11 * c - 2 * caStiff) * b / (g * b + 2.83 * caStiff);
  const auto R = [&](double s, bool cyclic) {
    const double As = asOracle(s / b), Ac = acOracle(s / b);
    return cyclic ? 0.936 * Ac - 0.418 * As : 1.225 * std::sqrt(As) - 0.411 - 0.75 * As;
  };
  const auto stiffWet = [&](bool cyclic) {
    return [&, cyclic](double s) {
      return s < xt2 ? (2 * caStiff * b + (g * b + 2.83 * caStiff) * s) * R(s, cyclic) : 11 * c * b * R(xt2, cyclic);
    };
  };

  struct Case {
    const char* what;
    std::function<double(double)> integrand;
    std::function<double(double)> hv;
    bool stepped;  // found in 40 steps of xt / 40 rather than exactly
  };
  const std::vector<Case> cases{
      {"soft clay static", softStatic, [&](double F) { return softClayEquivalentDepth(F, b, c, g, false); }, false},
      {"stiff clay without free water", stiffDry,
       [&](double F) { return stiffClayNoFreeWaterEquivalentDepth(F, b, c, caStiff, g); }, false},
      {"stiff clay with free water static", stiffWet(false),
       [&](double F) { return stiffClayFreeWaterEquivalentDepth(F, b, c, caStiff, g, false); }, true},
      {"stiff clay with free water cyclic", stiffWet(true),
       [&](double F) { return stiffClayFreeWaterEquivalentDepth(F, b, c, caStiff, g, true); }, true},
  };
  for (const Case& k : cases) {
    // F reached within the first part of the integrand and beyond it.
    const double top = std::max({xr, xt2, xt3});
    const double Itop = simpson(k.integrand, 0, top);
    for (double F : {0.02 * Itop, 0.3 * Itop, 2.5 * Itop}) {
      const double hv = k.hv(F);
      if (!k.stepped) {
        EXPECT_NEAR(simpson(k.integrand, 0, hv), F, 1e-7 * F) << k.what << ", F = " << F;
        continue;
      }
      // Right-end steps overstate the integral of a rising resistance by at
      // most one step: hv lies within one step above the exact depth.
      double lo = 0, hi = 10 * top;
      for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (simpson(k.integrand, 0, mid, 2000) < F ? lo : hi) = mid;
      }
      EXPECT_NEAR(hv, lo, xt2 / 40) << k.what << ", F = " << F;
    }
    EXPECT_EQ(k.hv(0.0), 0.0) << k.what;
  }

  // Soft clay, cyclic: while F stays within the cyclic resistance down to xr
  // the depth is read off the static integral (the same closed form as for
  // static loading); beyond it the cyclic strength 0.72 * 9 c b carries the rest.
  const double Icyc = simpson(softCyclic, 0, xr);
  const double a = 0.5 * g * b + 0.25 * c;
  for (double F : {0.02 * Icyc, 0.6 * Icyc, 0.999 * Icyc}) {
    const double expected = (std::sqrt(9 * c * c * b * b + 4 * F * a) - 3 * c * b) / (2 * a);
    EXPECT_NEAR(softClayEquivalentDepth(F, b, c, g, true), expected, 1e-9 * expected) << "F = " << F;
    EXPECT_NEAR(simpson(softStatic, 0, expected), F, 1e-7 * F) << "F = " << F;
  }
  const double Fbeyond = 2.5 * Icyc;
  EXPECT_NEAR(softClayEquivalentDepth(Fbeyond, b, c, g, true), xr + (Fbeyond - Icyc) / (0.72 * 9 * c * b), 1e-7 * xr);
  EXPECT_EQ(softClayEquivalentDepth(0.0, b, c, g, true), 0.0);
}

// ---- whole layers through the generator and the p-y curve file ----

struct FileCurve {
  double X = 0;
  std::vector<std::pair<double, double>> excavation, backfill;  // (y, p)
};

struct ClayLayerFixture : testing::SoilProblemTest {
  // A wall of 40 increments of 12 in excavated to H = 240 in, with WA / WP =
  // 4 (separate elements, no close-spacing factor); dry soil; the profiles
  // end at z = 480 + 24 - 240 = 264.
  void SetUp() override {
    SoilProblemTest::SetUp();
    pd->pyGen.curveFile.openInMemory();
    pd->geometry.numIncrements = 40;
    pd->geometry.incrementLength = 12.0;
    WallInformation& w = pd->soil.wall;
    w.freeHeight = 240;
    w.widthActive = 96;
    w.widthPassive = 24;
    w.waterDepthBackfill = w.waterDepthExcavation = 1000;
    pd->soil.loadingType = 1;
  }
  SoilLayer& layer(double xTop, double xBottom, int type) { return addLayer(xTop, xBottom, type, 0.07, 0.07); }
  void generate() {
    buildOverburdenTables(*pd);
    generatePyCurves(*pd);
  }
  std::vector<FileCurve> generatedCurves() {
    std::istringstream in(pd->pyGen.curveFile.memory());
    int count = 0;
    in >> count;
    std::vector<FileCurve> curves;
    for (int n = 0; n < count; ++n) {
      FileCurve c;
      int points = 0;
      in >> c.X >> points;
      EXPECT_EQ(points, 34);
      for (int k = 0; k < points; ++k) {
        int index = 0;
        double p = 0, y = 0;
        in >> index >> p >> y;
        (k < 17 ? c.excavation : c.backfill).push_back({y, p});
      }
      curves.push_back(c);
    }
    EXPECT_TRUE(in.good() || in.eof());
    return curves;
  }
};

// The file holds p and y in E10.3: four significant digits.
void expectFilePoints(const std::vector<std::pair<double, double>>& got, const Points& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got[k].first, want[k].first, 5.1e-4 * std::abs(want[k].first)) << what << " y, point " << k + 1;
    EXPECT_NEAR(got[k].second, want[k].second, 5.1e-4 * std::abs(want[k].second)) << what << " p, point " << k + 1;
  }
}

TEST_F(ClayLayerFixture, EachClayAtTheMiddleDepthOfItsLayer) {
  // One clay layer from the top of the wall down to X = 600 (z = 360), cut at
  // z = 264; C from ct at the top to cb at X = 600; E50 and KPY left to their
  // defaults. The middle generation depth is z = 132.
  struct Case {
    int type;
    int loading;
    double ct, cb;
  };
  for (const Case& k : std::vector<Case>{{SoftClay, 1, 3, 6},
                                         {SoftClay, 0, 3, 6},
                                         {StiffClayNoFreeWater, 1, 8, 14},
                                         {StiffClayNoFreeWater, 0, 8, 14},
                                         {StiffClayFreeWater, 1, 8, 14},
                                         {StiffClayFreeWater, 0, 8, 14}}) {
    pd = std::make_unique<ProblemData>();
    SetUp();
    pd->soil.loadingType = k.loading;
    pd->soil.cycleCount = 100;
    SoilLayer& l = layer(0, 600, k.type);
    l.top.C = k.ct;
    l.bottom.C = k.cb;
    generate();
    const std::vector<FileCurve> curves = generatedCurves();
    ASSERT_EQ(curves.size(), 5u);
    const FileCurve& mid = curves[2];
    const double z = 132, zb = z + 240;
    EXPECT_NEAR(mid.X, z + 240, 1e-9);

    const double cz = k.ct + (k.cb - k.ct) * z / 360;
    Soil s;
    s.cyclic = k.loading != 1;
    s.N = 100;
    s.b = 24;
    s.c = cz;
    s.ca = (k.ct + cz) / 2;  // mean of the linear variation from the layer top
    s.g = 0.07;
    // Default E50 and KPY of the cohesion band: 3 + 3 * 132 / 360 = 4.1 and
    // 8 + 6 * 132 / 360 = 10.2 lb/in^2.
    s.e50 = k.type == SoftClay ? 0.01 : 0.007;
    s.ks = 500;
    const std::string what = "type " + std::to_string(k.type) + " loading " + std::to_string(k.loading);
    const auto oracle = [&](const Soil& side) {
      return k.type == SoftClay               ? softClayOracle(side)
             : k.type == StiffClayNoFreeWater ? stiffNoFreeWaterOracle(side)
                                              : stiffFreeWaterOracle(side);
    };
    s.x = z;
    expectFilePoints(mid.excavation, oracle(s), what + " excavation side");
    s.x = zb;  // the backfill side keeps c, ca, E50 and KPY of the excavation side
    expectFilePoints(mid.backfill, oracle(s), what + " backfill side");
  }
}

TEST_F(ClayLayerFixture, ContinuousWallResistsThroughPassivePressure) {
  // WA = WP: a continuous wall. Pu = (sigma + 2 c) b with the vertical stress
  // of each side (the backfill side carries the surface pressure), and y50 from
  // bref = 12 in whatever the width.
  pd->soil.wall.widthActive = pd->soil.wall.widthPassive = 30;
  pd->soil.wall.uniformSurfacePressure = 1.5;
  SoilLayer& l = layer(0, 600, SoftClay);
  l.top.C = l.bottom.C = 4;
  l.top.E50 = l.bottom.E50 = 0.01;
  generate();
  const FileCurve mid = generatedCurves()[2];
  const double z = 132, zb = 372;
  // Static, 9.6 y50 is beyond 8 y50: the last point carries Pu.
  EXPECT_NEAR(mid.excavation[16].second, (0.07 * z + 8) * 30, 5e-4 * (0.07 * z + 8) * 30);
  EXPECT_NEAR(mid.backfill[16].second, (1.5 + 0.07 * zb + 8) * 30, 5e-4 * (1.5 + 0.07 * zb + 8) * 30);
  EXPECT_NEAR(mid.excavation[16].first, 9.6 * 2.5 * 0.01 * 12, 1e-4);
}

TEST_F(ClayLayerFixture, SecondLayerStartsAtTheDepthThatMatchesTheLayerAbove) {
  // Soft clay c = 3 from z = 0 to 60, soft clay c = 5 below; static.
  layer(0, 240, SoftClay).top.C = 3;  // above the excavation: skipped
  SoilLayer& upper = layer(240, 300, SoftClay);
  upper.top.C = upper.bottom.C = 3;
  SoilLayer& lower = layer(300, 600, SoftClay);
  lower.top.C = lower.bottom.C = 5;
  generate();
  ASSERT_EQ(pd->pyGen.numPyLayers, 2);
  const double b = 24, g = 0.07;

  // F1: Pu at the generation depths of the layer above, rectangle rule from
  // its second depth on.
  const std::vector<double> z1{0.1, 15, 30, 45, 59.9};
  double F = 0;
  for (size_t j = 1; j < z1.size(); ++j) {
    const double Pu = std::min(3 + g * z1[j] / 3 + 0.5 * z1[j] / b, 9.0) * 3 * b;
    F += Pu * (z1[j] - z1[j - 1]);
  }
  EXPECT_NEAR(pyLayer(*pd, 1).resistanceIntegral, F, 1e-9 * F);

  // hv: the lower clay's own residual resistance integrates to F.
  const double c = 5, xr = 6 * b * c / (g * b + 0.5 * c);
  const auto Pr = [&](double s) { return s < xr ? 3 * c * b + (g * b + 0.5 * c) * s : 9 * c * b; };
  const double hv = pyLayer(*pd, 2).equivalentDepth;
  EXPECT_GT(hv, 0.0);
  EXPECT_NEAR(simpson(Pr, 0, hv), F, 1e-7 * F);

  // Its curves use x = z - 60 + hv: at z = 60.1 the last point carries Pu.
  const FileCurve first = generatedCurves()[5];
  const double x = 0.1 + hv;
  const double Pu = std::min(3 + g * x / c + 0.5 * x / b, 9.0) * c * b;
  EXPECT_NEAR(first.excavation[16].second, Pu, 5e-4 * Pu);
}

TEST_F(ClayLayerFixture, TooFewLoadCyclesForTheCyclicStiffClayAreRejected) {
  struct Case {
    int loading;
    double N;
    bool rejected;
  };
  // 10^(-1/0.6) makes 1 + 0.6 log10 N zero; below it the divisor turns
  // negative; between it and 1 the last deflections run backwards or the curve
  // is stiffer than the static one. Loading type 2 is cyclic without the
  // default of 100 cycles.
  for (const Case& k : std::vector<Case>{{0, std::pow(10.0, -1 / 0.6), true},
                                         {0, 0.01, true},
                                         {0, 0.5, true},
                                         {2, 0.0, true},
                                         {0, 1.0, false},
                                         {1, 0.0, false}}) {
    pd = std::make_unique<ProblemData>();
    SetUp();
    pd->soil.loadingType = k.loading;
    pd->soil.cycleCount = k.N;
    SoilLayer& l = layer(0, 600, StiffClayNoFreeWater);
    l.top.C = l.bottom.C = 10;
    bool stopped = false;
    try {
      generate();
    } catch (const RunStop& s) {
      stopped = true;
      EXPECT_EQ(s.kind, RunStop::Kind::EndRun);
      EXPECT_NE(s.message.find("NUMBER OF LOAD CYCLES"), std::string::npos) << s.message;
    }
    EXPECT_EQ(stopped, k.rejected) << k.loading << " " << k.N;
    if (!k.rejected) {
      const std::vector<FileCurve> curves = generatedCurves();
      ASSERT_EQ(curves.size(), 5u);
      for (const FileCurve& c : curves)
        for (size_t i = 1; i < c.excavation.size(); ++i) EXPECT_GE(c.excavation[i].first, c.excavation[i - 1].first);
    }
  }
}

TEST_F(ClayLayerFixture, NegativeCohesionIsRejected) {
  SoilLayer& l = layer(0, 600, StiffClayFreeWater);
  l.top.C = l.bottom.C = -2;
  try {
    generate();
    ADD_FAILURE() << "the run was not stopped";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.kind, RunStop::Kind::EndRun);
    EXPECT_NE(s.message.find("NEGATIVE COHESION"), std::string::npos) << s.message;
  }
}

}  // namespace
}  // namespace torvek
