// The frame every soil model runs in for one generation depth: the values of
// the two sides, the file header and side headings, and the 17 points with
// their multipliers, written to the report and to the p-y curve file.
#include <string>

#include "pycurves/soil_model.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

bool usCustomary(const ProblemData& pd) { return pd.control.generatorUnitsUS(); }

// The point record of the p-y curve file, by soil type: point index k, then
// p, then y. The analysis reads these back as free-format records.
std::string_view pointRecordLayout(int soilType) {
  switch (soilType) {
    case StiffClayFreeWater:
    case StiffClayNoFreeWater:
    case Sand: return "(I5,1X,1P,E10.3,1X,1P,E10.3)";
    case Silt:
    case WeakRock: return "(I5,2(2X,E10.3))";
    case Rock: return "(I5,1X,1P,2E10.3)";
    default:  // soft clay and unknown codes, which are generated as soft clay
      return "(I5,2(1X,1P,E10.3))";
  }
}

}  // namespace

int generationDepthCount(const ProblemData& pd, int v) {
  if (v < 1 || v > pd.pyGen.numPyLayers) return 0;
  return pyLayer(pd, v).assignedCount;
}

SideFrame sideFrame(const ProblemData& pd, int v, int j, WallSide side) {
  const PyGenData& g = pd.pyGen;
  const PyLayer& layer = pyLayer(pd, v);
  SideFrame f;
  f.v = v;
  f.j = j;
  f.depthCount = layer.assignedCount;
  f.firstDepth = j == 0;
  f.lastDepth = j == layer.assignedCount - 1;
  f.side = side;
  f.H = pd.soil.wall.freeHeight;
  f.X1 = g.X1;
  f.z = g.depths[static_cast<size_t>(layer.assigned[static_cast<size_t>(j)])];
  f.zb = f.z + f.H - f.X1;
  f.sideDepth = side == WallSide::Excavation ? f.z : f.zb;
  f.dz = j > 0 ? f.z - g.depths[static_cast<size_t>(layer.assigned[static_cast<size_t>(j - 1)])] : 0.0;
  f.X = f.z + f.H;
  f.Xm = f.z + f.H - f.X1;
  f.pm = pMultiplier(pd, f.Xm);
  f.ym = yMultiplier(pd, f.Xm);
  f.b = diameterAt(pd, f.z);
  f.bref = usCustomary(pd) ? 12.0 : 0.3048;
  f.F2 = g.widthRatio;
  f.continuousWall = f.F2 < 1.1;
  f.cyclic = pd.soil.loadingType != 1;
  return f;
}

double resistanceDepth(const ProblemData& pd, int v, double sideDepth) {
  if (v <= 1) return sideDepth;
  const PyLayer& layer = pyLayer(pd, v);
  return sideDepth - layer.zTop + layer.equivalentDepth;
}

double resistanceAbove(const ProblemData& pd, int v) {
  double F = 0.0;
  for (int u = 1; u < v && u <= pd.pyGen.numPyLayers; ++u) F += pyLayer(pd, u).resistanceIntegral;
  return F;
}

double steppedEquivalentDepth(double F, double xt, int steps, const std::function<double(double)>& rate,
                              double tailRate) {
  const double s = xt / steps;
  double previous = 0.0;
  double current = 0.0;
  for (int i = 1; i <= steps; ++i) {
    const double si = i * s;
    previous = current;
    current = previous + rate(si) * s;
    if (current > F) return si - s * (current - F) / (current - previous);
  }
  return xt + (F - current) / tailRate;
}

void beginSide(ProblemData& pd, const SideFrame& f, bool sideHeading) {
  if (f.excavation()) {
    // Curve header: X of the generation depth and the 34 points that follow.
    pd.pyGen.curveFile.write("(1P,E24.16,I5)", {f.X, 2 * kPointsPerSide});
    if (sideHeading) pd.files.report.write("(//9X,'AT THE EXCAVATION SIDE')");
  } else if (sideHeading) {
    pd.files.report.write("(//9X,'AT THE BACKFILL SIDE')");
  }
}

void writeSidePoints(ProblemData& pd, const SideFrame& f, const SidePoints& points) {
  const std::string_view record = pointRecordLayout(pyLayer(pd, f.v).soilType);
  for (int k = 1; k <= kPointsPerSide; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    const double p = points.multiplyP[i] ? points.p[i] * f.pm : points.p[i];
    const double y = points.y[i] * f.ym;
    if (points.warnSmallDeflection && k > 1 && y < 1e-14) {
      pd.files.report.write(
          "(/29X,'**** WARNING ****'/5X,'DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM'/5X,"
          "'USED A SOIL MODULUS OF ',D12.4)",
          {points.smallDeflectionModulus});
    }
    pd.files.report.write(points.pointLayout, {y, p});
    pd.pyGen.curveFile.write(record, {k, p, y});
  }
  if (points.multiplierLine) {
    pd.files.report.write("(/21X,' P-Multiplier = ',1P,E10.3,' Y-Multiplier = ',1P,E10.3)", {f.pm, f.ym});
  }
}

double reportDepth(const ProblemData& pd, double depth) { return usCustomary(pd) ? depth / 12.0 : depth; }

void generateLayerCurves(ProblemData& pd, int v) {
  switch (pyLayer(pd, v).soilType) {
    case StiffClayFreeWater: stiffClayFreeWaterCurves(pd, v); break;
    case StiffClayNoFreeWater: stiffClayNoFreeWaterCurves(pd, v); break;
    case Sand: sandCurves(pd, v); break;
    case Silt: siltCurves(pd, v); break;
    case Rock: strongRockCurves(pd, v); break;
    case WeakRock: weakRockCurves(pd, v); break;
    default: softClayCurves(pd, v); break;  // soft clay, and codes the system does not know
  }
}

std::string modelPlace(const ProblemData& pd, const char* model, const SideFrame& f) {
  const int layer = pyLayer(pd, f.v).inputLayer;
  return errorMessage(kSoilLayerGroup, soilLayerLine(pd, layer),
                      "LAYER " + std::to_string(layer) + " (" + model + " P-Y LAYER " + std::to_string(f.v) +
                          " AT X = " + fixedText(reportDepth(pd, f.X), 2) +
                          (pd.control.generatorUnitsUS() ? " FT)" : " M)"));
}

}  // namespace torvek
