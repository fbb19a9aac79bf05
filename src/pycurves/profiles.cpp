// Strength values along the depth profiles, the mean cohesion of a layer and
// the p- and y-multipliers of the reduction-factor table.
#include "pycurves/profiles.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

enum class Boundary { LowerIfPresent, MeanOfPresent };

// Searches for the first point k, from index 1, whose depth is at or below z, so a z above index 1
// falls in the first segment and is extrapolated from it. With fewer than two points, or z below
// the last point, it sets outside and returns 0. Example: depths {0, 2, 2, 5}, values {10, 20, 30,
// 40}: z = 1 gives 15; z = 2 is a boundary, so rule A gives 30 and rule B gives 25.
double profileValue(const DepthProfile& pr, double z, Boundary rule, bool& outside) {
  outside = false;
  // Counts beyond the array size are clamped to it.
  const int n = std::min(pr.count, kMaxProfilePoints);
  // 0-based: point k of the profile is index k - 1.
  int k = 1;
  while (k < n && !(z <= pr.z[static_cast<size_t>(k)])) ++k;
  if (n < 2 || k >= n) {
    outside = true;
    return 0.0;
  }
  const size_t i = static_cast<size_t>(k);
  // The exact last depth takes point k, the first match, before any boundary rule is applied.
  if (z == pr.z[static_cast<size_t>(n - 1)]) return pr.value[i];
  if (z != pr.z[i]) {
    const double z0 = pr.z[i - 1], z1 = pr.z[i];
    // A zero-length first segment (a layer of no thickness at the top) cannot
    // be extrapolated: it gives the value of point k.
    if (z1 == z0) return pr.value[i];
    return pr.value[i - 1] + (z - z0) * (pr.value[i] - pr.value[i - 1]) / (z1 - z0);
  }
  // z lies on point k. At a layer boundary the next point shares its depth.
  const bool boundary = k + 1 < n && pr.z[i + 1] == pr.z[i];
  if (!boundary) return pr.value[i];
  const double above = pr.value[i], below = pr.value[i + 1];
  // Values below 1e-20, including zero and negatives, count as absent.
  if (rule == Boundary::LowerIfPresent) return below >= 1e-20 ? below : above;
  const bool a = above >= 1e-20, c = below >= 1e-20;
  if (a && c) return (above + below) / 2.0;
  if (c) return below;
  return above;
}

// Formats the layout once with z and writes the same text to the error stream twice.
void warnTwice(ProblemData& pd, std::string_view layout, double z) {
  const std::string text = formatLayout(layout, {z}).text;
  pd.files.err() << text << text;
}

int reductionRows(const ProblemData& pd) { return std::clamp(pd.control.numPyModFactors, 0, kMaxReductionFactors); }

// The table factor of the reduction-factor rows at X; 1 outside the table.
template <typename Column>
double tableFactor(const ProblemData& pd, double X, Column column) {
  const int n = reductionRows(pd);
  const auto& rows = pd.soil.reductionFactors.rows;
  // The table needs at least two rows. X above the first row's depth, or below the last row's
  // depth (the loop finds no row), gives 1.
  if (n <= 1 || X < rows[0].depth) return 1.0;
  for (int k = 2; k <= n; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    if (!(X <= rows[i].depth)) continue;
    // Exactly at the last depth, this takes the first row whose depth is at least X.
    if (X == rows[static_cast<size_t>(n - 1)].depth) return column(rows[i]);
    if (X != rows[i].depth) {
      const double d0 = rows[i - 1].depth, d1 = rows[i].depth;
      const double f0 = column(rows[i - 1]), f1 = column(rows[i]);
      // Example: rows (0, 1.0) and (10, 0.5) at X = 4 give 1 + 4 * (-0.5) / 10 = 0.8. The
      // denominator is nonzero because X lies strictly inside the segment.
      return f0 + (X - d0) * (f1 - f0) / (d1 - d0);
    }
    // When two rows repeat a depth, the factor of the lower row is used.
    if (k < n && rows[i + 1].depth == rows[i].depth) return column(rows[i + 1]);
    return column(rows[i]);
  }
  return 1.0;
}

}  // namespace

double ruleA(const DepthProfile& profile, double z, bool& outside) {
  return profileValue(profile, z, Boundary::LowerIfPresent, outside);
}

double ruleB(const DepthProfile& profile, double z, bool& outside) {
  return profileValue(profile, z, Boundary::MeanOfPresent, outside);
}

double cohesionAt(ProblemData& pd, double z) {
  bool outside = false;
  const double c = ruleA(pd.pyGen.C, z, outside);
  if (outside) {
    warnTwice(pd,
              "(/29X,'**** WARNING ****'/5X,'THE VALUE OF X =',D9.1,'IS BEYOND THE EXTENT OF'/5X,"
              "'THE INPUT STRENGTH CURVE')",
              z);
    // Both the report stop and the error text point at the line of the last soil layer record.
    programStop("1", "THE VALUE OF X IS BEYOND THE EXTENT OF THE INPUT STRENGTH CURVE", kSoilLayerGroup,
                lastSoilLayerLine(pd));
  }
  return c;
}

namespace {
double phiCurveValue(ProblemData& pd, const DepthProfile& profile, double z) {
  bool outside = false;
  const double value = ruleB(profile, z, outside);
  if (outside) {
    warnTwice(pd,
              "(/29X,'**** WARNING ****'/5X,'THE VALUE OF X =',D9.1,' IS BEYOND THE EXTENT OF'/5X,"
              "'THE INPUT PHI CURVE')",
              z);
    programStop("", "THE VALUE OF X IS BEYOND THE EXTENT OF THE INPUT PHI CURVE", kSoilLayerGroup,
                lastSoilLayerLine(pd));
  }
  return value;
}
}  // namespace

double frictionAt(ProblemData& pd, double z) { return phiCurveValue(pd, pd.pyGen.phiRadians, z); }
double kpyAt(ProblemData& pd, double z) { return phiCurveValue(pd, pd.pyGen.KPY, z); }

// E50 and RQD are only asked for where C or PHI was found; a depth outside
// gives the last value rather than a stop.
double e50At(const ProblemData& pd, double z) {
  bool outside = false;
  const DepthProfile& pr = pd.pyGen.E50;
  const double v = ruleB(pr, z, outside);
  // The fallback is the last stored point's value, or 0 when the profile has no points.
  return outside ? (pr.count > 0 ? pr.value[static_cast<size_t>(std::min(pr.count, kMaxProfilePoints) - 1)] : 0.0) : v;
}

double rqdAt(const ProblemData& pd, double z) {
  bool outside = false;
  const DepthProfile& pr = pd.pyGen.RQD;
  const double v = ruleB(pr, z, outside);
  return outside ? (pr.count > 0 ? pr.value[static_cast<size_t>(std::min(pr.count, kMaxProfilePoints) - 1)] : 0.0) : v;
}

double diameterAt(const ProblemData& pd, double) { return pd.soil.wall.widthPassive; }

double cohesionAverage(ProblemData& pd, double z, int v) {
  const PyGenData& g = pd.pyGen;
  const DepthProfile& pr = g.C;
  if (pr.count > 0 && z > pr.z[static_cast<size_t>(std::min(pr.count, kMaxProfilePoints) - 1)]) {
    pd.files.report.write(
        "(/29X,'**** WARNING ****'/5X,'THE VALUE OF X =',E9.2,'IS BEYOND THE EXTENT OF THE'/5X,"
        "'INPUT CURVE FOR STRENGTH')",
        {z});
  }
  // v is clamped to 1..kMaxPyLayers, so a layer outside that range reads the first or the last
  // slot.
  const PyLayer& layer = g.layers[static_cast<size_t>(std::clamp(v, 1, kMaxPyLayers) - 1)];
  const double zt = layer.zTop, zbot = layer.zBottom;
  // Within 1e-5 of the layer top, there is no span to average, so the profile value at z is used.
  if (z - zt < 1e-5) return cohesionAt(pd, z);
  // A layer thinner than 1e-6 has no slope to interpolate and gives 0.
  if (zbot - zt < 1e-6) return 0.0;
  const double ct = layer.top.C, cb = layer.bottom.C;
  const double cz = ct + (z - zt) * (cb - ct) / (zbot - zt);
  // Example: ct = 20, cb = 40 over depths 0 to 10, with z = 5: cz = 30, and the mean is 25.
  return (ct + cz) / 2.0;
}

double pMultiplier(const ProblemData& pd, double X) {
  const WallInformation& wall = pd.soil.wall;
  double s = 1.0;
  if (wall.widthPassive > 0.0) {
    const double e = wall.widthActive / wall.widthPassive;
    // Example: WA = 2, WP = 1 gives e = 2 and s = 0.64 * 2^0.34 ≈ 0.81. Outside the e range, or
    // above H, s stays 1.
    if (e >= 1.1 && e < 3.75 && X >= wall.freeHeight) s = 0.64 * std::pow(e, 0.34);
  }
  if (reductionRows(pd) == 0) return s;
  // Once the table has rows, the close-spacing factor survives only when spacingRuleFlag is 1.
  // Otherwise only the table factor applies.
  if (pd.soil.reductionFactors.spacingRuleFlag != 1) s = 1.0;
  return s * tableFactor(pd, X, [](const ReductionFactorRow& r) { return r.pFactor; });
}

double yMultiplier(const ProblemData& pd, double X) {
  // Without table rows the y-multiplier is 1, because no spacing factor applies to y.
  if (reductionRows(pd) == 0) return 1.0;
  return tableFactor(pd, X, [](const ReductionFactorRow& r) { return r.yFactor; });
}

}  // namespace torvek
