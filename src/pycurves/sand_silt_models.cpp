// The sand and silt p-y models: for every generation depth of a frictional
// layer, the ultimate resistance of each side of the wall, the curve, its
// parameter block on the report and its points on the report and in the p-y
// curve file; and the running resistance integral and equivalent depth that
// carry the layers above into the layers below.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "input/constants.h"
#include "pycurves/sand_silt.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

// A point list of the sand form: 0, d0/2, d0, nine points on to ym, ym, two
// points on to yu, yu and 1.2 yu.
void sandPointList(SidePoints& pts, double d0, double ym, double yu) {
  pts.y[0] = 0.0;
  pts.y[1] = d0 / 2.0;
  pts.y[2] = d0;
  for (int k = 4; k <= 12; ++k) pts.y[static_cast<size_t>(k - 1)] = d0 + (ym - d0) * (k - 3) / 10.0;
  pts.y[12] = ym;
  pts.y[13] = (yu + 2.0 * ym) / 3.0;
  pts.y[14] = (2.0 * yu + ym) / 3.0;
  pts.y[15] = yu;
  pts.y[16] = 1.2 * yu;
}

// p(y) of the sand form: Es y to yk, C y^(1/n) to ym, the line to yu, pu
// beyond; never above the initial line.
double sandResistance(double y, double yk, double ym, double yu, double Es, double C, double n, double pm, double m,
                      double pu) {
  double p;
  if (y <= yk && y < ym)
    p = Es * y;
  else if (y < ym)
    p = C * std::pow(y, 1.0 / n);
  else if (y < yu)
    p = pm + m * (y - ym);
  else
    p = pu;
  return std::min(p, Es * y);
}

// Loose soil, where the initial line reaches the curve only beyond yu: the
// points are spread over the reach of the initial line up to pu instead.
void rescaleLooseSoil(double& yk, double& ym, double& yu, double pu, double Es) {
  if (yk > yu && Es > 0.0) {
    ym = (ym / yu) * (pu / Es);
    yk = ym / 10.0;
    yu = pu / Es;
  }
}

double baseStep(double yk, double ym) { return yk <= ym / 5.0 ? yk : ym / 10.0; }

}  // namespace

SidePoints sandCurvePoints(double P, const SandCoefficients& ab, double Es, double x, double bw,
                           SandCurveShape* shape) {
  SandCurveShape s;
  s.Es = Es;
  s.pu = ab.A * P;
  s.pm = ab.B * P;
  s.ym = bw / 60.0;
  s.yu = 3.0 * bw / 80.0;
  s.m = (s.pu - s.pm) / (s.yu - s.ym);
  s.n = s.pm / (s.m * s.ym);
  s.C = s.pm / std::pow(s.ym, 1.0 / s.n);
  // No soil above the depth, or no resistance at all: the curve is flat at zero.
  const bool none = !(x > 0.0) || !(P > 0.0);
  s.yk = none ? 2.0 * bw : std::pow(s.C / Es, s.n / (s.n - 1.0));
  if (!none) {
    s.rescaled = s.yk > s.yu && Es > 0.0;
    rescaleLooseSoil(s.yk, s.ym, s.yu, s.pu, Es);
  }
  s.d0 = baseStep(s.yk, s.ym);

  SidePoints pts;
  pts.pointLayout = "(21X,2F20.3)";
  sandPointList(pts, s.d0, s.ym, s.yu);
  for (size_t k = 0; k < pts.y.size(); ++k) {
    pts.p[k] = none ? 0.0 : sandResistance(pts.y[k], s.yk, s.ym, s.yu, Es, s.C, s.n, s.pm, s.m, s.pu);
  }
  if (shape) *shape = s;
  return pts;
}

SidePoints siltCurvePoints(double Puphi, double Puc, double A, double Es, double x, double bw, SiltCurveShape* shape) {
  SiltCurveShape s;
  s.Es = Es;
  s.pu = A * Puphi;
  s.pm = 1.5 * Puphi + Puc;
  s.ym = bw / 60.0;
  s.yu = 3.0 * bw / 80.0;
  s.m = (s.pu - s.pm) / (s.yu - s.ym);
  s.n = s.pm / (std::abs(s.m) * s.ym);
  s.C = s.pm / std::pow(s.ym, 1.0 / s.n);

  SidePoints pts;
  pts.pointLayout = "(21X,2E20.3)";
  if (!(x > 0.0)) {
    // No soil above the depth: no shape applies and the soil gives no resistance.
    s.yk = 2.0 * bw;
    s.d0 = baseStep(s.yk, s.ym);
    sandPointList(pts, s.d0, s.ym, s.yu);
    if (shape) *shape = s;
    return pts;
  }
  s.yk = std::pow(s.C / Es, s.n / (s.n - 1.0));
  if (s.yk >= 0.0 && s.yk < s.ym) {
    s.curveCase = 1;
  } else {
    // Where the initial line meets the straight segment.
    s.yi = (s.pm - s.ym * s.m) / (Es - s.m);
    if (s.yi >= s.ym && s.yi < s.yu)
      s.curveCase = 2;
    else if (s.yu <= s.pu / Es)
      s.curveCase = 3;
    else
      s.curveCase = 1;
  }

  if (s.curveCase == 1) {
    rescaleLooseSoil(s.yk, s.ym, s.yu, s.pu, Es);
    s.d0 = baseStep(s.yk, s.ym);
    sandPointList(pts, s.d0, s.ym, s.yu);
    if (0.75 * s.ym < s.d0) {
      for (int i = 1; i <= 6; ++i) pts.y[static_cast<size_t>(i)] = s.d0 * i / 6.0;
      for (int i = 1; i <= 5; ++i) pts.y[static_cast<size_t>(6 + i)] = s.d0 + (s.ym - s.d0) * i / 6.0;
    }
    for (size_t k = 0; k < pts.y.size(); ++k) {
      pts.p[k] = sandResistance(pts.y[k], s.yk, s.ym, s.yu, Es, s.C, s.n, s.pm, s.m, s.pu);
    }
  } else if (s.curveCase == 2) {
    constexpr double kFractions[] = {0.125, 0.25, 0.375, 0.5, 0.625, 0.875, 1.0, 1.0};
    pts.y[0] = 0.0;
    for (size_t i = 0; i < 8; ++i) pts.y[i + 1] = kFractions[i] * s.yi;
    for (int i = 1; i <= 5; ++i) pts.y[static_cast<size_t>(8 + i)] = s.yi + (s.yu - s.yi) * i / 6.0;
    pts.y[14] = s.yu;
    pts.y[15] = 1.1 * s.yu;
    pts.y[16] = 1.2 * s.yu;
    for (size_t k = 0; k < pts.y.size(); ++k) {
      const double y = pts.y[k];
      double p;
      if (y <= s.yi)
        p = Es * y;
      else if (y <= s.yu)
        p = Es * s.yi + s.m * (y - s.yi);
      else
        p = s.pu;
      pts.p[k] = std::min(p, Es * y);
    }
  } else {
    // A stiff initial line that reaches pu before yu.
    s.yu = s.pu / Es;
    pts.y[0] = 0.0;
    for (int i = 1; i <= 12; ++i) pts.y[static_cast<size_t>(i)] = s.yu * i / 12.0;
    pts.y[13] = 1.05 * s.yu;
    pts.y[14] = 1.1 * s.yu;
    pts.y[15] = 1.15 * s.yu;
    pts.y[16] = 1.2 * s.yu;
    for (size_t k = 0; k < pts.y.size(); ++k) pts.p[k] = pts.y[k] <= s.yu ? Es * pts.y[k] : s.pu;
  }
  if (shape) *shape = s;
  return pts;
}

namespace {

// The coefficients of the wedge and flow resistances written as functions of
// depth s: wedge gamma b^2 (D s/b + C2 (s/b)^2), flow gamma b s E8; they meet at xt.
struct ResistanceGrowth {
  double D = 0.0, C2 = 0.0, E8 = 0.0, xt = 0.0;
};

ResistanceGrowth resistanceGrowth(const WedgeAngles& w, double b) {
  ResistanceGrowth r;
  const double tb = w.tanBetaW, tb2 = tb * tb;
  r.D = tb2 - w.Ka;
  r.C2 = tb * (tb2 * w.tanAlpha + kAtRestK0 * (w.tanPhi * w.sinBetaW * (1.0 + 1.0 / w.cosAlpha) - w.tanAlpha));
  r.E8 = tb2 * tb2 * (tb2 + kAtRestK0 * w.tanPhi) - w.Ka;
  r.xt = (r.E8 - r.D) * b / r.C2;
  return r;
}

}  // namespace

double sandEquivalentDepth(double F, double phi, double gammaAvg, double b, double bw, bool cyclic, double z) {
  const WedgeAngles w = wedgeAngles(phi, kPi);
  const ResistanceGrowth r = resistanceGrowth(w, b);
  if (!(r.xt > 0.0) || !std::isfinite(r.xt)) return std::numeric_limits<double>::quiet_NaN();
  auto rate = [&](double s) {
    const double sb = s / b;
    return gammaAvg * b * b * (r.D * sb + r.C2 * sb * sb) * sandCoefficients(s / bw, cyclic).A;
  };
  return steppedEquivalentDepth(F, r.xt, 100, rate, 0.88 * gammaAvg * b * z * r.E8);
}

double siltEquivalentDepth(double F, double phi, double gammaAvg, double b, double bw, double c, bool cyclic,
                           double z) {
  const WedgeAngles w = wedgeAngles(phi, kSiltPi);
  const ResistanceGrowth r = resistanceGrowth(w, b);
  if (!(r.xt > 0.0) || !std::isfinite(r.xt)) return std::numeric_limits<double>::quiet_NaN();
  auto rate = [&](double s) {
    const double sb = s / b;
    return (gammaAvg * b + 0.5 * c) * s + 3.0 * b * c +
           sandCoefficients(s / bw, cyclic).A * gammaAvg * b * b * (r.D * sb + r.C2 * sb * sb);
  };
  return steppedEquivalentDepth(F, r.xt, 50, rate, 0.88 * gammaAvg * b * z * r.E8 + 9.0 * b * c);
}

namespace {

// A curve that is not a number anywhere must never reach the analysis.
void requireFiniteCurve(const ProblemData& pd, const char* model, const SideFrame& f, const SidePoints& pts) {
  for (size_t k = 0; k < pts.y.size(); ++k) {
    if (!std::isfinite(pts.y[k]) || !std::isfinite(pts.p[k])) {
      inputError(modelPlace(pd, model, f) + (f.excavation() ? " (EXCAVATION SIDE)" : " (BACKFILL SIDE)") +
                 ": THE P-Y CURVE IS NOT DEFINED FOR THESE SOIL VALUES -- CHECK PHI, C, KPY, THE UNIT "
                 "WEIGHTS AND THE EXCAVATION SLOPE");
    }
  }
}

void requireWidth(const ProblemData& pd, const char* model, const SideFrame& f) {
  if (!(f.b > 0.0)) {
    inputError(modelPlace(pd, model, f) +
               ": THE WIDTH FOR SOIL RESISTANCE WP MUST BE GREATER THAN 0 TO GENERATE P-Y CURVES");
  }
}

double degrees(double phi) { return phi * 180.0 / kPi; }

// The parameter block of a sand side, separate elements (PCT and PCD) or a
// continuous wall (PC).
void writeSandBlock(ProblemData& pd, const SideFrame& f, double phi, double gammaAvg, double k,
                    const SandCoefficients& ab, double Pst, double Psd, double P) {
  const UnitLabels& u = pd.labels;
  const std::string_view D = u.depthLabel2, L = u.lengthLabel2, F = u.forceLabel3, S = u.slashLabel, W = u.powerLabel,
                         T = u.threeLabel;
  const double depth = reportDepth(pd, f.sideDepth);
  if (!f.continuousWall) {
    pd.files.report.write(
        "(//11X,'DEPTH BELOW GS',2X,'DIAM',3X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,4X,'A',5X,'B',5X,'PCT',6X,'PCD',"
        "/17X,A2,9X,A2,9X,A3,A1,A2,A2,A1,1X,A3,A1,A2,A2,A1,15X,A2,A2,A2,3X,A2,A2,A2,"
        "/10X,F10.2,4X,2F7.2,1X,1P,E9.2,1X,1P,E9.2,2X,0P,F5.2,1X,F5.2,1P,2E9.2,"
        "//38X,'Y',19X,'P',/38X,A2,15X,A3,A1,A2)",
        {D,        L, F,    S,    L,   W,   T, F, S, L, W, T, F, S, L, F, S, L, depth, f.b, degrees(phi),
         gammaAvg, k, ab.A, ab.B, Pst, Psd, L, F, S, L});
  } else {
    pd.files.report.write(
        "(//11X,'DEPTH BELOW GS',2X,'DIAM',3X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,4X,'A',5X,'B',5X,'PC ',"
        "/17X,A2,9X,A2,9X,A3,A1,A2,A2,A1,1X,A3,A1,A2,A2,A1,15X,A2,A2,A2,"
        "/10X,F10.2,4X,2F7.2,1X,1P,E9.2,1X,1P,E9.2,2X,0P,F5.2,1X,F5.2,1P,E9.2,"
        "//38X,'Y',19X,'P',/38X,A2,15X,A3,A1,A2)",
        {D,        L, F,    S,    L, W, T, F, S, L, W, T, F, S, L, depth, f.b, degrees(phi),
         gammaAvg, k, ab.A, ab.B, P, L, F, S, L});
  }
}

// The parameter block of a silt side; the heading of the frictional part is
// "Pu" and the byte 0xED, the letter phi of the report's code page.
void writeSiltBlock(ProblemData& pd, const SideFrame& f, double phi, double gammaAvg, double k,
                    const SandCoefficients& ab, double Puc, double Puphi) {
  const UnitLabels& u = pd.labels;
  const std::string_view D = u.depthLabel2, L = u.lengthLabel2, F = u.forceLabel3, S = u.slashLabel, W = u.powerLabel,
                         T = u.threeLabel;
  pd.files.report.write(
      "(//3X,'DEPTH B GS',3X,'DIAM',6X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,8X,'A',9X,'B',5X,'Puc',7X,'Pu\xED',"
      "/7X,A2,8X,A2,12X,A3,A1,A2,A2,A1,2X,A3,A1,A2,A2,A1,23X,A3,A1,A2,4X,A3,A1,A2,"
      "/2F10.2,F10.1,1P,E10.3,1X,1P,E10.3,0P,2F10.2,1P,2E10.3,"
      "//37X,'Y',19X,'P',/37X,A2,16X,A3,A1,A2)",
      {D,
       L,
       F,
       S,
       L,
       W,
       T,
       F,
       S,
       L,
       W,
       T,
       F,
       S,
       L,
       F,
       S,
       L,
       reportDepth(pd, f.sideDepth),
       f.b,
       degrees(phi),
       gammaAvg,
       k,
       ab.A,
       ab.B,
       Puc,
       Puphi,
       L,
       F,
       S,
       L});
}

void frictionalCurves(ProblemData& pd, int v, bool silt) {
  const char* model = silt ? "SILT" : "SAND";
  PyLayer& layer = pyLayer(pd, v);
  const int count = generationDepthCount(pd, v);
  const double beta = pd.soil.wall.excavationSlope;
  const double theta = std::abs(beta) / kDegreesPerRadian;
  const double pi = silt ? kSiltPi : kPi;
  // Silt takes a wall friction of 10 degrees in the passive coefficient.
  const double siltDelta = 10.0 * kSiltPi / 180.0;
  const double siltCosDelta = 0.9848076840296858;

  // Strength values of the excavation side, kept for the backfill side.
  double phi = 0.0, k = 0.0, c = 0.0;
  double previousPu = 0.0;
  for (int j = 0; j < count; ++j) {
    for (WallSide side : kBothSides) {
      const SideFrame f = sideFrame(pd, v, j, side);
      const bool exc = f.excavation();
      requireWidth(pd, model, f);
      if (exc) {
        phi = frictionAt(pd, f.z);
        k = kpyAt(pd, f.z);
        if (silt) {
          c = cohesionAt(pd, f.z);
          if (!(c > 0.0)) {
            // The cohesive part of silt divides by c: a silt without cohesion is a sand.
            inputError(modelPlace(pd, model, f) + ": SILT NEEDS A COHESION C GREATER THAN 0 (C = " + fixedText(c, 4) +
                       ") -- GIVE C, OR DESCRIBE THE LAYER AS SAND (SOIL TYPE 4)");
          }
        }
      }
      const double gammaAvg = exc ? averageUnitWeightExcavation(pd, f.z) : averageUnitWeightBackfill(pd, f.zb);
      const double sigma = exc ? verticalStressExcavation(pd, f.z) : verticalStressBackfill(pd, f.zb);
      if (exc) {
        const int units = pd.control.unitsCode;
        if (!silt && k < 1e-14) k = sandDefaultKpy(degrees(phi), gammaAvg, units);
        if (silt && k <= 0.0) k = siltDefaultKpy(c, degrees(phi), gammaAvg, units);
        if (f.firstDepth) {
          layer.resistanceIntegral = 0.0;
          if (v > 1) {
            const double F = resistanceAbove(pd, v);
            const double bw = f.continuousWall ? f.bref : f.b;
            layer.equivalentDepth = silt ? siltEquivalentDepth(F, phi, gammaAvg, f.b, bw, c, f.cyclic, f.z)
                                         : sandEquivalentDepth(F, phi, gammaAvg, f.b, bw, f.cyclic, f.z);
            if (!std::isfinite(layer.equivalentDepth)) {
              inputError(modelPlace(pd, model, f) +
                         ": NO EQUIVALENT DEPTH UNDER THE LAYERS ABOVE -- THE LAYER NEEDS A "
                         "FRICTION ANGLE AND A UNIT WEIGHT GREATER THAN 0");
            }
          }
        }
      }

      const double x = resistanceDepth(pd, v, f.sideDepth);
      const double Es = k * x;
      const double bw = f.continuousWall ? f.bref : f.b;
      const double thetaSide = exc ? theta : 0.0;
      const WedgeAngles w = wedgeAngles(phi, pi);
      if (thetaSide > phi && (f.continuousWall || (silt && thetaSide > 1e-10))) {
        inputError(modelPlace(pd, model, f) + ": THE EXCAVATION SLOPE OF " + fixedText(std::abs(beta), 2) +
                   " DEGREES IS STEEPER THAN THE FRICTION ANGLE OF " + fixedText(degrees(phi), 2) + " DEGREES");
      }

      // Wedge, flow-around, and for a continuous wall the passive resistance.
      const double K = silt ? siltActiveCoefficient(phi, thetaSide) : w.Ka;
      const bool sloping = exc && theta > 1e-15 && (!silt || beta > 0.0);
      const double Pst = wedgeResistance(w, K, gammaAvg, x, f.b, sloping ? theta : 0.0);
      const double Psd = flowResistance(w, gammaAvg, x, f.b);
      double P, Kp = 0.0;
      if (f.continuousWall) {
        Kp = silt ? passiveCoefficient(phi, siltDelta, siltCosDelta, thetaSide)
                  : passiveCoefficient(phi, phi / 2.0, std::cos(phi / 2.0), thetaSide);
        P = sigma * Kp * f.b;
      } else {
        P = std::min(Pst, Psd);
      }
      const SandCoefficients ab = sandCoefficients(x / bw, f.cyclic);

      SidePoints pts;
      double pu, Puc = 0.0;
      if (silt) {
        const double slopeFactor = exc && theta > 1e-20 ? 1.0 / (1.0 + std::tan(theta)) : 1.0;
        if (f.continuousWall) {
          Puc = 2.0 * c * std::sqrt(Kp) * f.b * slopeFactor;
        } else {
          const double Np = (gammaAvg * x / c + 3.0 + 0.5 * x / f.b) * slopeFactor;
          Puc = std::min(Np, 9.0) * c * f.b;
        }
        pts = siltCurvePoints(P, Puc, ab.A, Es, x, bw);
      } else {
        pts = sandCurvePoints(P, ab, Es, x, bw);
      }
      pu = ab.A * P;
      requireFiniteCurve(pd, model, f, pts);

      // The running integral of the ultimate resistance over the layer, by
      // trapezoids between generation depths and a rectangle to the bottom.
      if (exc) {
        if (!f.firstDepth) layer.resistanceIntegral += (previousPu + pu) / 2.0 * f.dz;
        if (f.lastDepth) layer.resistanceIntegral += pu * (layer.zBottom - f.z);
        previousPu = pu;
      }

      beginSide(pd, f);
      if (silt)
        writeSiltBlock(pd, f, phi, gammaAvg, k, ab, Puc, P);
      else
        writeSandBlock(pd, f, phi, gammaAvg, k, ab, Pst, Psd, P);
      writeSidePoints(pd, f, pts);
    }
  }
}

}  // namespace

void sandCurves(ProblemData& pd, int v) { frictionalCurves(pd, v, false); }
void siltCurves(ProblemData& pd, int v) { frictionalCurves(pd, v, true); }

}  // namespace torvek
