// The strong-rock and weak-rock p-y models: for every generation depth of a
// rock layer, the curve of each side of the wall with its parameter block on
// the report and its points on the report and in the p-y curve file. Rock
// layers carry no resistance integral and no equivalent depth.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pycurves/rock.h"
#include "text/run_stop.h"

namespace torvek {

SidePoints strongRockPoints(double b, double s, double residual, StrongRockShape* shape) {
  StrongRockShape r;
  r.Kir = 2000.0 * s;
  r.y1 = 0.0004 * b;
  r.p1 = r.Kir * r.y1;
  r.y2 = (b * s - r.p1) / (100.0 * s) + r.y1;
  r.dy = r.y2 / 15.0;
  SidePoints pts;
  pts.pointLayout = "(1X,20X,2D20.3)";
  pts.multiplierLine = false;
  for (int k = 1; k <= kPointsPerSide; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    // Point 16 falls on y2 as far as 15 dy reproduces it; the comparisons
    // below decide on which side of the break it lies.
    const double y = (k - 1) * r.dy;
    pts.y[i] = y;
    if (y < r.y1) {
      pts.p[i] = r.Kir * y;
    } else if (y < r.y2) {
      pts.p[i] = r.p1 + 100.0 * s * (y - r.y1);
    } else {
      // Beyond y2 the rock has failed: only the overburden value is left.
      pts.p[i] = residual;
      pts.multiplyP[i] = false;
    }
  }
  if (shape) *shape = r;
  return pts;
}

SidePoints weakRockPoints(double qur, double rqd, double xr, double b, double Eir, double krm, WeakRockShape* shape) {
  WeakRockShape r;
  r.alphaR = 1.0 - rqd / 150.0;
  if (xr <= 3.0 * b) {
    r.pur = r.alphaR * qur * (b + 1.4 * xr);
    r.Kir = (100.0 + 400.0 * xr / (3.0 * b)) * Eir;
  } else {
    r.pur = 5.2 * r.alphaR * qur * b;
    r.Kir = 500.0 * Eir;
  }
  r.yrm = krm * b;
  const bool none = !(r.pur > 0.0);  // no strength: no resistance
  r.yA = none ? 0.0 : std::pow(0.5 * r.pur / (std::pow(r.yrm, 0.25) * r.Kir), 4.0 / 3.0);
  constexpr double kFactors[kPointsPerSide] = {0.0, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08,
                                               0.1, 0.25,  0.5,   0.75,  1.0,   4.0,  8.0,  12.0};
  SidePoints pts;
  pts.pointLayout = "(21X,2E20.3)";
  pts.multiplierLine = false;
  for (size_t k = 0; k < pts.y.size(); ++k) {
    const double y = kFactors[k] * r.yrm;
    pts.y[k] = y;
    if (none)
      pts.p[k] = 0.0;
    else if (y < r.yA)
      pts.p[k] = r.Kir * y;
    else
      pts.p[k] = std::min(r.pur, 0.5 * r.pur * std::pow(y / r.yrm, 0.25));
  }
  if (shape) *shape = r;
  return pts;
}

namespace {

bool isRock(int32_t soilType) { return soilType == Rock || soilType == WeakRock; }

// How far the rock of the first p-y layer rises above the excavation surface
// on the retained side: the part of its soil layer above the excavation, and
// the rock layers directly above that, laid out from the top of the soil as
// the generator lays them out. Zero when the rock starts at or below the
// excavation surface.
double retainedRockAboveExcavation(const ProblemData& pd) {
  const int first = pyLayer(pd, 1).inputLayer;  // 1-based
  const int nl = std::min(pd.soil.numLayers, first);
  if (nl < 1) return 0.0;
  double top = pd.pyGen.X1;  // top of soil layer `first`, from the top of the soil down
  for (int L = 0; L < nl - 1; ++L) top += pd.soil.layers[static_cast<size_t>(L)].thickness;
  for (int L = nl - 2; L >= 0; --L) {
    const SoilLayer& above = pd.soil.layers[static_cast<size_t>(L)];
    if (!isRock(above.soilType)) break;
    top -= above.thickness;
  }
  return std::max(0.0, pd.soil.wall.freeHeight - top);
}

}  // namespace

double depthIntoRock(const ProblemData& pd, int v, double z, WallSide side) {
  // Below the excavation the rock surface lies at the same level on both
  // sides of the wall, so both sides count from it at the generation depth z:
  // the backfill side's own depth zb also holds the retained height and the
  // soil above the rock, which are no rock.
  const PyLayer& layer = pyLayer(pd, v);
  double xr = z + 1e-8 - layer.zTop;
  int u = v - 1;
  for (; u >= 1; --u) {
    const PyLayer& above = pyLayer(pd, u);
    if (!isRock(above.soilType)) break;
    xr += above.zBottom - above.zTop;
  }
  // Where the wall is cut into rock that continues up the retained side,
  // that side has this rock above it as well.
  if (side == WallSide::Backfill && u == 0 && isRock(layer.soilType)) xr += retainedRockAboveExcavation(pd);
  return xr;
}

namespace {

void requireWidth(const ProblemData& pd, const char* model, const SideFrame& f) {
  if (!(f.b > 0.0)) {
    inputError(modelPlace(pd, model, f) +
               ": THE WIDTH FOR SOIL RESISTANCE WP MUST BE GREATER THAN 0 TO GENERATE P-Y CURVES");
  }
}

void startLayer(PyLayer& layer) {
  // Rock carries nothing into the layers below; clear what an earlier problem left.
  layer.resistanceIntegral = 0.0;
  layer.equivalentDepth = 0.0;
}

}  // namespace

void strongRockCurves(ProblemData& pd, int v) {
  PyLayer& layer = pyLayer(pd, v);
  const int count = generationDepthCount(pd, v);
  double s = 0.0;  // half the uniaxial compressive strength, from the excavation side
  for (int j = 0; j < count; ++j) {
    for (WallSide side : kBothSides) {
      const SideFrame f = sideFrame(pd, v, j, side);
      const bool exc = f.excavation();
      requireWidth(pd, "ROCK", f);
      if (exc) {
        if (f.firstDepth) startLayer(layer);
        const double qu = cohesionAt(pd, f.z);
        if (!(qu > 0.0)) {
          // The break of the curve at y2 divides by the strength.
          inputError(modelPlace(pd, "ROCK", f) +
                     ": ROCK NEEDS A UNIAXIAL COMPRESSIVE STRENGTH C GREATER THAN 0 (C = " + fixedText(qu, 4) + ")");
        }
        s = qu / 2.0;
      }
      const double residual = exc ? 0.5 * averageUnitWeightExcavation(pd, f.z) * f.b * f.z
                                  : 0.5 * averageUnitWeightBackfill(pd, f.zb) * f.b * (f.H + f.zb);
      const SidePoints pts = strongRockPoints(f.b, s, residual);

      beginSide(pd, f, false);
      const UnitLabels& u = pd.labels;
      const std::string_view L = u.lengthLabel2, F = u.forceLabel3, S = u.slashLabel, W = u.powerLabel, T = u.twoLabel;
      // Depths as stored, in the length unit of the input.
      if (exc) {
        pd.files.report.write(
            "(//17X,'DEPTH-EXCAVATION SIDE',5X,'DIAM',8X,'C',7X,/30X,A2,12X,A2,5X,A3,A1,A2,A2,A1,1X,"
            "/24X,F10.2,5X,F10.3,1P,E10.1,/38X,'Y',19X,'P',/38X,A2,15X,A3,A1,A2)",
            {L, L, F, S, L, W, T, f.z, f.b, s, L, F, S, L});
      } else {
        pd.files.report.write(
            "(//17X,'DEPTH-BACKFILL SIDE  ',5X,'DIAM',8X,'C',7X,/30X,A2,12X,A2,5X,A3,A1,A2,A2,A1,1X,"
            "/24X,F10.2,5X,F10.3,1P,E10.1,/38X,'Y',19X,'P',/38X,A2,15X,A3,A1,A2)",
            {L, L, F, S, L, W, T, f.H + f.zb, f.b, s, L, F, S, L});
      }
      writeSidePoints(pd, f, pts);
    }
  }
}

void weakRockCurves(ProblemData& pd, int v) {
  PyLayer& layer = pyLayer(pd, v);
  const int count = generationDepthCount(pd, v);
  const double Eir = layer.kpyInput;
  // Values of the excavation side, kept for the backfill side.
  double qu = 0.0, qur = 0.0, rqd = 0.0, krm = 0.0;
  for (int j = 0; j < count; ++j) {
    for (WallSide side : kBothSides) {
      const SideFrame f = sideFrame(pd, v, j, side);
      const bool exc = f.excavation();
      requireWidth(pd, "WEAK ROCK", f);
      if (exc) {
        if (f.firstDepth) startLayer(layer);
        qu = cohesionAt(pd, f.z);
        if (!f.firstDepth && qu < 1e-10) {
          pd.files.err() << formatLayout(
                                "(/7X,'--------------------WARNING----------------------',"
                                "/7X,'THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT',"
                                "/7X,'DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.')")
                                .text;
          RunStop stop{RunStop::Kind::ProgramStop, "THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORDING TO THE INPUT DATA",
                       ""};
          stop.located = modelPlace(pd, "WEAK ROCK", f) + ": " + stop.message;
          throw stop;
        }
        rqd = rqdAt(pd, f.z);
        krm = e50At(pd, f.z);
        if (!(krm > 0.0)) {
          // The deflections of the curve are multiples of krm b: with none, every point lies at y = 0.
          inputError(modelPlace(pd, "WEAK ROCK", f) +
                     ": WEAK ROCK NEEDS A STRAIN FACTOR E50 GREATER THAN 0 (E50 = " + fixedText(krm, 6) + ")");
        }
        qur = v == 1 ? cohesionAverage(pd, f.z, v) : (qu + cohesionAt(pd, layer.zTop + 1e-8)) / 2.0;
      }
      const double gammaAvg = exc ? averageUnitWeightExcavation(pd, f.z) : averageUnitWeightBackfill(pd, f.zb);
      if (f.continuousWall) {
        // Not used by the curve; still looked up so that missing unit-weight data stop the run here too.
        (void)(exc ? verticalStressExcavation(pd, f.z) : verticalStressBackfill(pd, f.zb));
      }
      const double xr = depthIntoRock(pd, v, f.z, side);
      const SidePoints pts = weakRockPoints(qur, rqd, xr, f.b, Eir, krm);

      beginSide(pd, f);
      const UnitLabels& u = pd.labels;
      const std::string_view D = u.depthLabel2, L = u.lengthLabel2, F = u.forceLabel3, S = u.slashLabel,
                             W = u.powerLabel, T2 = u.twoLabel, T3 = u.threeLabel;
      pd.files.report.write(
          "(//12X,'DEPTH B GS',3X,'DIAM',7X,'Qu',7X,' Eu ',3X,'GAMMA AVG',6X,'E50',7X,'RQD',"
          "/16X,A2,7X,A2,4X,3(A3,A1,A2,A2,A1,1X),16X,'%',"
          "/10X,F10.2,F10.3,1P,3E10.2,1P,E12.3,0P,F9.3,/37X,'Y',19X,'P',/37X,A2,16X,A3,A1,A2)",
          {D,   L,  F,   S,        L,   W,   T2, F, S, L, W, T2, F, S, L, W, T3, reportDepth(pd, f.sideDepth),
           f.b, qu, Eir, gammaAvg, krm, rqd, L,  F, S, L});
      writeSidePoints(pd, f, pts);
    }
  }
}

}  // namespace torvek
