// The clay p-y models: soft clay, stiff clay without free water, stiff clay
// with free water; static and cyclic loading, separate wall elements and
// continuous walls, level and sloping excavation ground.
#include "pycurves/clay_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "input/constants.h"
#include "pycurves/profiles.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

// Cohesion band limits: 500, 1000, 2000 and 4000 lb/ft^2, in lb/in^2 (US
// customary) and in kN/m^2 (SI). A cohesion exactly at a limit belongs to the
// band above it.
constexpr std::array<double, 4> kBandUS{3.472222, 6.944445, 13.88889, 27.77778};
// Each limits array must stay ascending, since cohesionBand walks it from the lowest limit and
// stops at the first limit above c.
constexpr std::array<double, 4> kBandSI{23.94013, 47.88026, 95.76052, 191.5210};

// Band 0 .. 4 of a cohesion, or -1 for a units code that has no bands.
int cohesionBand(int unitsCode, double c) {
  // Units code 1 selects the US limits and 2 the SI limits; any other code yields -1, and both
  // default lookups then return a fixed value whatever the cohesion.
  const std::array<double, 4>* limits = unitsCode == 1 ? &kBandUS : unitsCode == 2 ? &kBandSI : nullptr;
  if (limits == nullptr) return -1;
  // The band counts the limits at or below c: with the US limits, c = 5.0 passes 3.472222 but not
  // 6.944445, so it is band 1. A NaN c fails every `c < limit` test and lands in band 4.
  int band = 0;
  while (band < 4 && !(c < (*limits)[static_cast<size_t>(band)])) ++band;
  return band;
}

// Linear interpolation in a table given at x/b = 0, 1, 2, ...; the first and
// last segments are extended beyond the table.
template <size_t N>
double tableAt(const std::array<double, N>& t, double r) {
  // For r = 2.4 in the six-entry As table, i = 2 and the result is 0.55 + 0.4 * (0.59 - 0.55) =
  // 0.566. A negative r uses the first segment, and an r past the end uses the last one; the last
  // two entries of both tables are equal, so values there stay flat.
  const double cell = std::floor(r);
  const size_t i = cell < 0.0 ? 0 : std::min(static_cast<size_t>(cell), N - 2);
  return t[i] + (r - static_cast<double>(i)) * (t[i + 1] - t[i]);
}

// The depth h >= 0 where a h^2 + k h reaches F (the integral of k + 2 a s),
// written so that a small or zero a loses nothing.
double quadraticDepth(double a, double k, double F) {
  // This is the positive root of a h^2 + k h - F = 0, rewritten as 2F / (k + sqrt(k^2 + 4aF)) so
  // that a = 0 gives F / k exactly. For a = 1, k = 2, F = 8: sqrt(36) = 6 and h = 16 / 8 = 2, and
  // 4 + 4 = 8. A negative discriminant is clamped to zero, and a denominator that is not positive
  // returns 0.
  const double root = std::sqrt(std::max(0.0, k * k + 4.0 * F * a));
  const double denominator = root + k;
  return denominator > 0.0 ? 2.0 * F / denominator : 0.0;
}

// The passive-pressure resistance per unit depth of a continuous wall, scaled by the slope factor;
// each clay curve uses it in place of its own wedge formula.
double passivePressureResistance(const ClaySideValues& s) { return (s.sigma + 2.0 * s.c) * s.b * s.sf; }

double y50Width(const ClaySideValues& s) { return s.continuousWall ? s.bref : s.b; }

}  // namespace

// Soft and stiff clays share the band limits but have separate tables. Soft clay with c = 10
// lb/in^2 (units code 1) falls in band 2 and gets 0.005.
double defaultE50(int unitsCode, double c, bool softClay) {
  static constexpr std::array<double, 5> soft{0.02, 0.01, 0.005, 0.005, 0.004};
  static constexpr std::array<double, 5> stiff{0.011, 0.011, 0.007, 0.005, 0.004};
  const int band = cohesionBand(unitsCode, c);
  if (band < 0) return 0.004;
  return (softClay ? soft : stiff)[static_cast<size_t>(band)];
}

double defaultStiffClayKpy(int unitsCode, double c) {
  // By the stiff-clay bands; the two softest bands share the lowest modulus.
  // The SI values are the US ones converted and held in single precision.
  static constexpr std::array<double, 5> us{250.0, 250.0, 500.0, 1000.0, 2000.0};
  static constexpr std::array<double, 5> si{67861.78125, 67861.78125, 135723.5625, 271447.125, 542894.25};
  const int band = cohesionBand(unitsCode, c);
  if (band < 0) return 2000.0;
  // Any units code reaching this line is 1 or 2, because cohesionBand returned -1 for every other
  // code.
  return (unitsCode == 1 ? us : si)[static_cast<size_t>(band)];
}

// The table is given at x/b = 0 to 5 and is flat beyond 5.
double stiffClayAs(double xOverB) {
  static constexpr std::array<double, 6> As{0.223, 0.46, 0.55, 0.59, 0.60, 0.60};
  return tableAt(As, xOverB);
}

// The table is given at x/b = 0 to 3 and is flat beyond 3.
double stiffClayAc(double xOverB) {
  static constexpr std::array<double, 4> Ac{0.2, 0.29, 0.30, 0.30};
  return tableAt(Ac, xOverB);
}

double stiffClayResidualFactor(double xOverB, bool cyclic) {
  const double As = stiffClayAs(xOverB);
  // The static R is 1.225 sqrt(As) - 0.411 - 0.75 As, with As clamped at zero only under the root.
  // At x/b = 5, As = 0.6 and R is about 0.088. In the cyclic case at the same x/b, Ac = 0.30, so R
  // = 0.2808 - 0.2508 = 0.030.
  if (!cyclic) return 1.225 * std::sqrt(std::max(As, 0.0)) - 0.411 - 0.75 * As;
  return 0.936 * stiffClayAc(xOverB) - 0.418 * As;
}

// The sign of beta is dropped, so beta = 45 and beta = -45 both give 1 / (1 + 1) = 0.5, while beta
// = 0 gives 1.
double slopeFactor(double betaDegrees) { return 1.0 / (1.0 + std::tan(std::abs(betaDegrees / kDegreesPerRadian))); }

// For b = 12, c = 5 and gammaAvg = 0.03: d = 0.36 + 2.5 = 2.86, so xr = 360 / 2.86, about 125.9.
// When c = 0, xr is below 1e-6 and falls back to b.
double softClayTransitionDepth(double b, double c, double gammaAvg) {
  const double d = gammaAvg * b + 0.5 * c;
  const double xr = d > 0.0 ? 6.0 * b * c / d : 0.0;
  return xr >= 1e-6 ? xr : b;
}

// ---- soft clay ----

ClayCurve softClayCurve(const ClaySideValues& s) {
  ClayCurve cv;
  const double b = s.b, c = s.c, x = s.x;
  if (s.continuousWall) {
    cv.Pu = passivePressureResistance(s);
  } else {
    // Np grows from 3 with depth and is capped at 9 after the slope factor is applied. When c = 0,
    // Np is set to 0, which avoids a division by zero and gives Pu = 0.
    double Np = c > 0.0 ? 3.0 + s.gammaAvg * x / c + 0.5 * x / b : 0.0;
    Np *= s.sf;
    cv.Pu = std::min(Np, 9.0) * c * b;
  }
  const double Pu = cv.Pu;
  // Through y50Width, a continuous wall takes y50 from bref rather than from b.
  const double y50 = 2.5 * s.e50 * y50Width(s);
  cv.y50 = y50;
  cv.xr = softClayTransitionDepth(b, c, s.gammaAvg);
  const double xr = cv.xr;
  // Ei is the secant slope of the rising branch at y = 1e-14, so the linear start of the curve
  // meets 0.5 Pu (y/y50)^(1/3) exactly at that deflection. When y50 is 0, Ei is 0.
  cv.Ei = y50 > 0.0 ? 0.5 * Pu * std::pow(y50 / 1e-14, 2.0 / 3.0) / y50 : 0.0;
  // This residual is what the layer loop sums into the resistance integral. It is the full Pu for
  // static loading; for cyclic loading it is 0.72 Pu, reduced in proportion to x/xr above xr.
  cv.residual = !s.cyclic ? Pu : (x < xr ? 0.72 * Pu * x / xr : 0.72 * Pu);

  const auto p = [&](double y) {
    if (y < 1e-14) return y * cv.Ei;
    const double rising = 0.5 * Pu * std::pow(y / y50, 1.0 / 3.0);
    if (y <= 3.0 * y50) return rising;
    // At 8 y50 the rising branch equals Pu, because 8^(1/3) = 2, so the static plateau joins it
    // without a jump.
    if (!s.cyclic) return y <= 8.0 * y50 ? rising : Pu;
    // At 3 y50 the rising branch gives 0.5 * 3^(1/3) Pu, about 0.721 Pu, which is close to this
    // cyclic plateau.
    const double plateau = 0.72 * Pu;
    if (x >= xr) return plateau;
    // Above the wedge transition the cyclic strength falls from 0.72 Pu to
    // 0.72 Pu x / xr between 3 y50 and 15 y50.
    const double residual = plateau * x / xr;
    if (y <= 15.0 * y50) return plateau + (y - 3.0 * y50) * (residual - plateau) / (12.0 * y50);
    return residual;
  };
  // The deflections are fractions of 8 y50, so the last point lies at 9.6 y50 and the point with f
  // = 1 lies where the static curve reaches Pu. With y50 = 0, every point has y = 0 and p = 0.
  static constexpr std::array<double, kPointsPerSide> f{0.0,   0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.1, 0.15,
                                                        0.225, 0.3,     0.4,    0.5,    0.65, 0.8,  1.0,  1.2};
  for (size_t k = 0; k < f.size(); ++k) {
    cv.points.y[k] = 8.0 * y50 * f[k];
    cv.points.p[k] = p(cv.points.y[k]);
  }
  cv.points.pointLayout = "(1X,20X,2F20.3)";
  // writeSidePoints prints a warning carrying Ei for any point after the first whose multiplied y
  // falls below 1e-14.
  cv.points.warnSmallDeflection = true;
  cv.points.smallDeflectionModulus = cv.Ei;
  return cv;
}

double softClayEquivalentDepth(double F, double b, double c, double gammaAvg, bool cyclic) {
  // A zero, negative or NaN F or b gives an equivalent depth of 0.
  if (!(F > 0.0) || !(b > 0.0)) return 0.0;
  const double xr = softClayTransitionDepth(b, c, gammaAvg);
  const double k = 3.0 * c * b;                    // Pu(0)
  const double a = 0.5 * gammaAvg * b + 0.25 * c;  // half the slope of Pu(s)
  // Integral of the residual resistance down to xr: static Pu(s); cyclic
  // 0.72 Pu(s) s / xr.
  const double I =
      cyclic ? 0.72 * (b * xr * xr * gammaAvg / 3.0 + 1.5 * xr * b * c + xr * xr * c / 6.0) : (k + a * xr) * xr;
  // Within xr the depth is taken from the static integral in both loading
  // cases; beyond xr the full (or cyclic 0.72) strength carries the rest.
  if (F <= I) return quadraticDepth(a, k, F);
  // Continuing that example with F = 60000: full = 540, so hv = 125.87 + (60000 - 45312) / 540,
  // about 153.1.
  const double full = (cyclic ? 0.72 : 1.0) * 9.0 * c * b;
  // Without cohesion nothing beyond xr resists.
  return full > 0.0 ? xr + (F - I) / full : xr;
}

// ---- stiff clay without free water ----

ClayCurve stiffClayNoFreeWaterCurve(const ClaySideValues& s) {
  ClayCurve cv;
  const double b = s.b, x = s.x;
  if (s.continuousWall) {
    cv.Pu = passivePressureResistance(s);
  } else {
    // The wedge term uses the mean cohesion ca and is scaled by sf; the flow-around cap 9 c b uses
    // c and is not scaled.
    const double wedge = ((3.0 * b + 0.5 * x) * s.ca + s.gammaAvg * b * x) * s.sf;
    cv.Pu = std::min(wedge, 9.0 * s.c * b);
  }
  const double Pu = cv.Pu;
  const double y50 = 2.5 * s.e50 * y50Width(s);
  cv.y50 = y50;
  cv.residual = Pu;
  const double Y16 = 16.0 * y50;
  const double logN = s.cyclic ? std::log10(s.cycles) : 0.0;  // static: one cycle
  // Static loading gives Ymax = 20 y50 and a scale of 1. For N = 100, logN = 2, so Ymax = 1.25 y50
  // (16 + 19.2) = 44 y50 and the scale is 2.2.
  const double Ymax = 1.25 * y50 * (16.0 + 9.6 * logN);
  const double cyclicScale = 1.0 + 0.6 * logN;

  const auto p = [&](double y) {
    // A zero, negative or NaN y or y50 gives p = 0.
    if (!(y > 0.0) || !(y50 > 0.0)) return 0.0;
    // The static branch reaches Pu at Y16, since 16^(1/4) = 2. The cyclic branch is stretched by
    // cyclicScale and reaches its Pu cap at 16 cyclicScale y50.
    if (!s.cyclic) return y <= Y16 ? 0.5 * Pu * std::pow(y / y50, 0.25) : Pu;
    return std::min(Pu, 0.5 * Pu * std::pow(y / (cyclicScale * y50), 0.25));
  };
  static constexpr std::array<double, 13> f{0.00001, 0.00005, 0.0001, 0.0005, 0.001, 0.005, 0.01,
                                            0.025,   0.05,    0.075,  0.1,    0.25,  0.5};
  SidePoints& pts = cv.points;
  // The 17 slots are filled as: 0, thirteen fractions of Y16, then Y16, the midpoint between Y16
  // and Ymax, and Ymax.
  pts.y[0] = 0.0;
  for (size_t k = 0; k < f.size(); ++k) pts.y[k + 1] = Y16 * f[k];
  pts.y[14] = Y16;
  pts.y[15] = (Y16 + Ymax) / 2.0;
  pts.y[16] = Ymax;
  for (size_t k = 0; k < pts.y.size(); ++k) pts.p[k] = p(pts.y[k]);
  pts.pointLayout = "(1X,20X,2F20.5)";
  return cv;
}

double stiffClayNoFreeWaterEquivalentDepth(double F, double b, double c, double ca, double gammaAvg) {
  // A positive c is required because the part beyond xt is divided by 9 c b.
  if (!(F > 0.0) || !(c > 0.0) || !(b > 0.0)) return 0.0;
  const double d = gammaAvg * b + 0.5 * ca;
  // xt is the depth where the wedge, 3 ca b + (gamma b + 0.5 ca) x, reaches 9 c b. It is clamped
  // at 0 when ca exceeds 3 c. The layer loop passes ca equal to c, and with that k and a describe
  // this same wedge.
  const double xt = d > 0.0 ? std::max(0.0, (9.0 * c - 3.0 * ca) * b / d) : 0.0;
  const double k = 3.0 * c * b;
  const double a = 0.5 * gammaAvg * b + 0.25 * c;
  const double I = (k + a * xt) * xt;
  if (F <= I) return quadraticDepth(a, k, F);
  return xt + (F - I) / (9.0 * c * b);
}

// ---- stiff clay with free water ----

ClayCurve stiffClayFreeWaterCurve(const ClaySideValues& s) {
  ClayCurve cv;
  const double b = s.b, x = s.x, ca = s.ca;
  cv.As = stiffClayAs(x / b);
  cv.Ac = stiffClayAc(x / b);
  const double As = cv.As, Ac = cv.Ac;
  // Every p is capped by the line Es y, so at x = 0 each positive p becomes 0.
  const double Es = s.ks * x;
  if (s.continuousWall) {
    cv.Pu = passivePressureResistance(s);
  } else {
    // Pct uses ca and the slope factor, while the cap Pcd uses c alone.
    const double Pct = (2.0 * ca * b + s.gammaAvg * b * x + 2.83 * ca * x) * s.sf;
    const double Pcd = 11.0 * s.c * b;
    cv.Pu = std::min(Pct, Pcd);
  }
  const double Pc = cv.Pu;
  // Unlike the other two clays, y50 here has no 2.5 factor.
  const double y50 = s.e50 * y50Width(s);
  cv.y50 = y50;
  cv.residual = Pc;

  SidePoints& pts = cv.points;
  if (!s.cyclic) {
    const double Ay = As * y50;
    // top is p at 6 Ay, where (y - Ay) / Ay = 5 and 0.055 * 5^1.25 is about 0.411.
    const double top = 0.5 * Pc * std::sqrt(6.0 * As) - 0.411 * Pc;
    const auto p = [&](double y) {
      if (!(y > 0.0) || !(Ay > 0.0)) return 0.0;
      if (y <= Ay) return 0.5 * Pc * std::sqrt(y / y50);
      if (y <= 6.0 * Ay) return Pc * (0.5 * std::sqrt(y / y50) - 0.055 * std::pow((y - Ay) / Ay, 1.25));
      // Over 12 Ay the linear fall drops 0.0625 * 12 As Pc = 0.75 As Pc. The final value is
      // therefore Pc times the static stiffClayResidualFactor.
      if (y <= 18.0 * Ay) return top - (0.0625 / y50) * Pc * (y - 6.0 * Ay);
      return top - 0.75 * As * Pc;
    };
    // Points 0 to 12 step by 0.5 Ay up to 6 Ay; the last four points sit at 10, 14, 18 and 150 Ay.
    for (size_t k = 0; k < 13; ++k) pts.y[k] = 0.5 * Ay * static_cast<double>(k);
    pts.y[13] = 10.0 * Ay;
    pts.y[14] = 14.0 * Ay;
    pts.y[15] = 18.0 * Ay;
    pts.y[16] = 150.0 * Ay;
    for (size_t k = 0; k < pts.y.size(); ++k) pts.p[k] = std::min(p(pts.y[k]), Es * pts.y[k]);
  } else {
    const double yp = 4.1 * As * y50;
    const auto p = [&](double y) {
      if (!(y > 0.0) || !(yp > 0.0)) return 0.0;
      // The curve is 0 at y = 0 and peaks at Ac Pc at 0.45 yp. At 0.6 yp it equals Ac Pc (1 -
      // (1/3)^2.5), about 0.936 Ac Pc, where the linear fall takes over.
      if (y <= 0.6 * yp) return Ac * Pc * (1.0 - std::pow(std::abs((y - 0.45 * yp) / (0.45 * yp)), 2.5));
      if (y <= 1.8 * yp) return 0.936 * Ac * Pc - (0.085 / y50) * Pc * (y - 0.6 * yp);
      // 0.085 * 1.2 = 0.102 keeps the curve continuous at 1.8 yp. Since 0.102 * 4.1 As is about
      // 0.418 As, the tail equals Pc times the cyclic stiffClayResidualFactor.
      return 0.936 * Ac * Pc - (0.102 / y50) * Pc * yp;
    };
    for (size_t k = 0; k < 13; ++k) pts.y[k] = 0.05 * yp * static_cast<double>(k);
    pts.y[13] = 1.0 * yp;
    pts.y[14] = 1.4 * yp;
    pts.y[15] = 1.8 * yp;
    pts.y[16] = 20.0 * yp;
    for (size_t k = 0; k < pts.y.size(); ++k) pts.p[k] = std::min(p(pts.y[k]), Es * pts.y[k]);
  }
  pts.pointLayout = "(21X,2F20.3)";
  return cv;
}

double stiffClayFreeWaterEquivalentDepth(double F, double b, double c, double ca, double gammaAvg, bool cyclic) {
  if (!(F > 0.0) || !(c > 0.0) || !(b > 0.0)) return 0.0;
  const double slope = gammaAvg * b + 2.83 * ca;
  // xt is where Pct, 2 ca b + slope x, reaches 11 c b. Above xt the rate is Pct times R, summed in
  // 40 steps; below xt the capped 11 c b times R at xt carries the rest linearly.
  const double xt = slope > 0.0 ? std::max(0.0, (11.0 * c - 2.0 * ca) * b / slope) : 0.0;
  const auto rate = [&](double si) { return (2.0 * ca * b + slope * si) * stiffClayResidualFactor(si / b, cyclic); };
  const double tail = 11.0 * c * b * stiffClayResidualFactor(xt / b, cyclic);
  // When R at xt is zero or negative the tail could not carry F, so the depth stops at xt.
  if (!(tail > 0.0)) return xt;
  return steppedEquivalentDepth(F, xt, 40, rate, tail);
}

// ---- the layer loop ----

namespace {

enum class Clay { Soft, StiffFreeWater, StiffNoFreeWater };

std::string shortNumber(double value) {
  // The value is formatted as (1P,E11.4), then leading blanks and trailing blanks and newlines are
  // trimmed so it reads inline in a message.
  std::string t = formatLayout("(1P,E11.4)", {value}).text;
  t.erase(0, t.find_first_not_of(' '));
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t;
}

// Fewer than one load cycle has no meaning, and below one the cyclic curve
// turns stiffer than the static one; below about 0.46 its last deflections run
// backwards, and at 10^(-1/0.6) the divisor 1 + 0.6 log10 N reaches zero.
void checkCycleCount(const ProblemData& pd, int v) {
  const double N = pd.soil.cycleCount;
  // Only N of 1 or more returns quietly; a NaN N fails the test and is reported.
  if (N >= 1.0) return;
  inputError(kSoilCountGroup, pd.soil.countLine,
             "NUMBER OF LOAD CYCLES " + shortNumber(N) +
                 " IS BELOW 1; THE CYCLIC STIFF CLAY WITHOUT FREE WATER OF P-Y LAYER " + std::to_string(v) +
                 " NEEDS AT LEAST ONE CYCLE (1 + 0.6 LOG10 N MUST STAY POSITIVE)");
}

double checkedCohesion(ProblemData& pd, int v, double z) {
  const double c = cohesionAt(pd, z);
  // A negative or NaN cohesion is reported against the input layer behind this p-y layer, at the
  // depth as reportDepth shows it.
  if (!(c >= 0.0)) {
    const int layer = pyLayer(pd, v).inputLayer;
    inputError(kSoilLayerGroup, soilLayerLine(pd, layer),
               "LAYER " + std::to_string(layer) + " HAS A NEGATIVE COHESION (" + shortNumber(c) + " AT " +
                   shortNumber(reportDepth(pd, z)) + " BELOW THE EXCAVATION); A CLAY NEEDS C OF ZERO OR MORE");
  }
  return c;
}

void writeParameterBlock(ProblemData& pd, Clay model, const SideFrame& f, const ClaySideValues& s) {
  OutputChannel& rep = pd.files.report;
  const UnitLabels& lb = pd.labels;
  // In US customary units, reportDepth divides the depth by 12.
  const double depth = reportDepth(pd, f.sideDepth);
  switch (model) {
    case Clay::Soft:
      rep.write(
          "(/9X,'DEPTH BELOW GS',7X,'DIAM',8X,'C',7X,'GAMMA AVG',6X,'E50'/15X,A2,13X,A2,5X,A3,A1,A2,A2,A1,2X,"
          "A3,A1,A2,A2,A1)",
          {lb.depthLabel2, lb.lengthLabel2, lb.forceLabel3, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.twoLabel,
           lb.forceLabel3, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.threeLabel});
      rep.write("(8X,F10.2,6X,F10.3,1X,1P,E11.4,1X,1P,E11.4,1X,1P,E12.4)", {depth, s.b, s.c, s.gammaAvg, s.e50});
      rep.write("(/37X,'Y,',A2,13X,'P,',A3,A1,A2)", {lb.lengthLabel2, lb.forceLabel3, lb.slashLabel, lb.lengthLabel2});
      break;
    case Clay::StiffNoFreeWater:
      // The arguments must follow the descriptors in order: 17 unit labels for the headings, then
      // the six values, then four labels for the Y and P units.
      rep.write(
          "(//10X,'DEPTH BELOW GS',5X,'DIAM',8X,'C',7X,'CAVG',4X,'GAMMA AVG',5X,'E50'/16X,A2,12X,A2,5X,"
          "3(A3,A1,A2,A2,A1,1X)/10X,F10.2,5X,F10.3,1P,3E10.2,1P,E12.4//38X,'Y',19X,'P'/38X,A2,15X,A3,A1,A2)",
          {lb.depthLabel2,
           lb.lengthLabel2,
           lb.forceLabel3,
           lb.slashLabel,
           lb.lengthLabel2,
           lb.powerLabel,
           lb.twoLabel,
           lb.forceLabel3,
           lb.slashLabel,
           lb.lengthLabel2,
           lb.powerLabel,
           lb.twoLabel,
           lb.forceLabel3,
           lb.slashLabel,
           lb.lengthLabel2,
           lb.powerLabel,
           lb.threeLabel,
           depth,
           s.b,
           s.c,
           s.ca,
           s.gammaAvg,
           s.e50,
           lb.lengthLabel2,
           lb.forceLabel3,
           lb.slashLabel,
           lb.lengthLabel2});
      break;
    case Clay::StiffFreeWater:
      // The same order rule applies here, with 22 heading labels, seven values ending with ks, and
      // four labels.
      rep.write(
          "(//9X,'DEPTH BELOW GS',6X,'DIAM',8X,'C',9X,'CAVG',4X,'GAMMA AVG',6X,'E50',9X,'KPY'/15X,A2,13X,A2,"
          "5X,2(A3,A1,2A2,A1,2X),A3,A1,2A2,A1,12X,2X,A3,A1,2A2,A1/9X,F10.2,5X,F10.3,3(1X,1P,E10.2),1P,E12.4,"
          "1P,E12.5//38X,'Y',19X,'P'/38X,A2,15X,A3,A1,A2)",
          {lb.depthLabel2, lb.lengthLabel2, lb.forceLabel3, lb.slashLabel, lb.lengthLabel2,
           lb.powerLabel,  lb.twoLabel,     lb.forceLabel3, lb.slashLabel, lb.lengthLabel2,
           lb.powerLabel,  lb.twoLabel,     lb.forceLabel3, lb.slashLabel, lb.lengthLabel2,
           lb.powerLabel,  lb.threeLabel,   lb.forceLabel3, lb.slashLabel, lb.lengthLabel2,
           lb.powerLabel,  lb.threeLabel,   depth,          s.b,           s.c,
           s.ca,           s.gammaAvg,      s.e50,          s.ks,          lb.lengthLabel2,
           lb.forceLabel3, lb.slashLabel,   lb.lengthLabel2});
      break;
  }
}

void clayLayerCurves(ProblemData& pd, int v, Clay model) {
  PyLayer& layer = pyLayer(pd, v);
  const int units = pd.control.unitsCode;
  // Loading type 1 is static; every other code is treated as cyclic.
  const bool cyclic = pd.soil.loadingType != 1;
  if (model == Clay::StiffNoFreeWater && cyclic) checkCycleCount(pd, v);

  // The sloping excavation ground weakens the excavation side only; a soft
  // clay knows only a ground falling away from the wall (beta > 0).
  const double beta = pd.soil.wall.excavationSlope;
  const bool slopeApplies = model == Clay::Soft ? beta > 0.0 : beta != 0.0;
  // sf is later applied to the excavation side only.
  const double sf = slopeApplies ? slopeFactor(beta) : 1.0;

  // Excavation-side values kept for the backfill side, and what the layer
  // carries from depth to depth.
  double c = 0.0, e50 = 0.0, ks = 0.0, ca = 0.0;
  // These hold the previous excavation depth's values for the trapezoidal sums. firstZ and
  // cohesionSum restart at each layer's first depth.
  double previousC = 0.0, previousPu = 0.0;
  double cohesionSum = 0.0, firstZ = 0.0;

  const int n = generationDepthCount(pd, v);
  for (int j = 0; j < n; ++j) {
    // c, e50, ks and ca are set only on the excavation side and reused for the backfill side, so
    // this loop relies on kBothSides listing the excavation side first.
    for (WallSide side : kBothSides) {
      const SideFrame f = sideFrame(pd, v, j, side);
      const bool excavation = f.excavation();
      if (excavation) {
        c = checkedCohesion(pd, v, f.z);
        e50 = e50At(pd, f.z);
        // A zero, negative or NaN e50 from the profile is replaced by the band default for this c.
        if (!(e50 > 0.0)) e50 = defaultE50(units, c, model == Clay::Soft);
        if (model == Clay::StiffFreeWater) {
          ks = kpyAt(pd, f.z);
          if (!(ks > 0.0)) ks = defaultStiffClayKpy(units, c);
        }
        if (model == Clay::StiffNoFreeWater || (model == Clay::StiffFreeWater && v == 1)) {
          ca = cohesionAverage(pd, f.z, v);
        } else if (model == Clay::StiffFreeWater) {
          // Below the first layer: the running mean of c over the layer's
          // generation depths so far.
          if (f.firstDepth) {
            cohesionSum = 0.0;
            firstZ = f.z;
            ca = c;
          } else {
            // Trapezoid step: c going from 4 to 6 over dz = 10 adds 50. With firstZ = 100 and z =
            // 110, the mean is 50 / 10 = 5.
            cohesionSum += (previousC + c) / 2.0 * f.dz;
            const double span = f.z - firstZ;
            ca = span != 0.0 ? cohesionSum / span : c;
          }
        } else {
          ca = c;
        }
      }

      ClaySideValues s;
      s.cyclic = cyclic;
      s.continuousWall = f.continuousWall;
      s.b = f.b;
      s.bref = f.bref;
      s.c = c;
      s.ca = ca;
      s.e50 = e50;
      s.ks = ks;
      s.sf = excavation ? sf : 1.0;
      s.cycles = pd.soil.cycleCount;
      // The backfill side gets sf = 1 and takes gammaAvg and sigma at its own depth zb.
      s.gammaAvg = excavation ? averageUnitWeightExcavation(pd, f.z) : averageUnitWeightBackfill(pd, f.zb);
      s.sigma = excavation ? verticalStressExcavation(pd, f.z) : verticalStressBackfill(pd, f.zb);

      // This is done once per layer, before resistanceDepth reads hv. resistanceAbove sums the
      // integrals of layers 1 to v-1, so those layers must already have been generated. For v = 1,
      // resistanceDepth uses the side depth directly.
      if (excavation && f.firstDepth) {
        layer.resistanceIntegral = 0.0;
        if (v > 1) {
          // The layers above resist as much as this soil would from the
          // surface down to hv. At the first depth the mean cohesion of the
          // layer is its cohesion there.
          const double F = resistanceAbove(pd, v);
          switch (model) {
            case Clay::Soft: layer.equivalentDepth = softClayEquivalentDepth(F, s.b, c, s.gammaAvg, cyclic); break;
            case Clay::StiffNoFreeWater:
              layer.equivalentDepth = stiffClayNoFreeWaterEquivalentDepth(F, s.b, c, c, s.gammaAvg);
              break;
            case Clay::StiffFreeWater:
              layer.equivalentDepth = stiffClayFreeWaterEquivalentDepth(F, s.b, c, c, s.gammaAvg, cyclic);
              break;
          }
        }
      }
      // For layers below the first, x = sideDepth - zTop + hv.
      s.x = resistanceDepth(pd, v, f.sideDepth);

      ClayCurve cv;
      switch (model) {
        case Clay::Soft: cv = softClayCurve(s); break;
        case Clay::StiffNoFreeWater: cv = stiffClayNoFreeWaterCurve(s); break;
        case Clay::StiffFreeWater: cv = stiffClayFreeWaterCurve(s); break;
      }

      if (excavation) {
        // Only excavation-side curves feed the integral, and only from the second depth, over the
        // interval dz back to the previous depth. Soft clay adds its residual times dz; the stiff
        // clays add a Pu trapezoid, times R for the clay with free water.
        if (!f.firstDepth) {
          switch (model) {
            case Clay::Soft: layer.resistanceIntegral += cv.residual * f.dz; break;
            case Clay::StiffNoFreeWater: layer.resistanceIntegral += (previousPu + cv.Pu) / 2.0 * f.dz; break;
            case Clay::StiffFreeWater:
              layer.resistanceIntegral +=
                  (previousPu + cv.Pu) / 2.0 * stiffClayResidualFactor(s.x / s.b, cyclic) * f.dz;
              break;
          }
        }
        previousPu = cv.Pu;
        previousC = c;
      }

      // beginSide writes the curve-file header only for the excavation side, counting 34 points,
      // so the backfill side's 17 points follow under that same header.
      beginSide(pd, f);
      writeParameterBlock(pd, model, f, s);
      writeSidePoints(pd, f, cv.points);
    }
  }
}

}  // namespace

// generateLayerCurves dispatches to these three entry points by the layer's soil type.
void softClayCurves(ProblemData& pd, int v) { clayLayerCurves(pd, v, Clay::Soft); }
void stiffClayFreeWaterCurves(ProblemData& pd, int v) { clayLayerCurves(pd, v, Clay::StiffFreeWater); }
void stiffClayNoFreeWaterCurves(ProblemData& pd, int v) { clayLayerCurves(pd, v, Clay::StiffNoFreeWater); }

}  // namespace torvek
