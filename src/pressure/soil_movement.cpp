// p-y curves of the retained soil for a wall loaded by soil movement: the
// soil pushes with its at-rest pressure, falls to the active pressure as the
// wall moves away from it and rises to the passive pressure as the wall
// moves into it.
#include "pressure/soil_movement.h"

#include <cmath>
#include <string>

#include "pressure/pressure_profile.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

SoilMovementCurve soilMovementCurve(double pp, double p0, double pa, double k, double d, double F2, double B,
                                    bool english) {
  // Reference length: one foot (12 in, or 0.3048 m in single precision).
  const double G = english ? 12.0 : 0.30479999631643295;
  const double Y = english ? 40.0 : 1.0;
  const bool continuous = F2 < 1.1;
  const double S = continuous ? G : B;
  // The initial stiffness k*d*B/G of a continuous wall over the small
  // deflection S/10667; a wall of separate elements keeps that stiffness
  // over its own deflection scale.
  double p3 = continuous ? p0 + k * d * B / 10667.0 : p0 + k * d * B * (S / G) / 10667.0;
  if (p3 > pp || !(p3 > p0)) p3 = 1.5 * p0;
  SoilMovementCurve c{{-Y, -3.0 * S / 80.0, -S / 10667.0, 0.0, S / 357.0, Y}, {pp, pp, p3, p0, pa, pa}};
  return c;
}

void buildSoilMovementSprings(ProblemData& pd, int na) {
  const int count = na - 1;
  const int N = pd.geometry.numIncrements;
  if (count < 0) {
    // A negative count would shift the store's first free place above its start.
    inputError(kGeometryGroup, pd.run.geometryRecordLine,
               "THE EXCAVATION DEPTH LIES ABOVE THE TOP OF THE WALL; SOIL-MOVEMENT SPRINGS CANNOT BE PLACED");
  }
  if (count > kMaxPyCurves) {
    tooMuchData(pd, kGeometryGroup, pd.run.geometryRecordLine,
                "SOIL MOVEMENT NEEDS " + std::to_string(count) +
                    " SPRINGS ABOVE THE EXCAVATION; THE CURVE STORE HOLDS " + std::to_string(kMaxPyCurves));
  }
  if (count > N) {
    inputError(kGeometryGroup, pd.run.geometryRecordLine,
               "THE EXCAVATION DEPTH LIES BELOW THE BOTTOM OF THE WALL; SOIL-MOVEMENT SPRINGS CANNOT BE PLACED");
  }
  const WallInformation& w = pd.soil.wall;
  if (w.widthPassive > 0.0) pd.pyGen.widthRatio = std::fmax(1.0, w.widthActive / w.widthPassive);
  const double F2 = pd.pyGen.widthRatio;
  const double h = pd.geometry.incrementLength;
  const double B = pd.geometry.analysisWidth;
  const bool english = pd.control.unitsUS();
  const int n = pd.earthPressure.tableRows;
  const std::vector<double>& z = tableColumn(pd, 1);

  for (int c = 1; c <= count; ++c) {
    const double d = c * h;
    int r = 0;
    while (r < n - 1 && z[static_cast<size_t>(r)] < d) ++r;
    const double pp = tableColumn(pd, 5)[static_cast<size_t>(r)];
    const double p0 = tableColumn(pd, 6)[static_cast<size_t>(r)];
    const double pa = tableColumn(pd, 3)[static_cast<size_t>(r)] + tableColumn(pd, 4)[static_cast<size_t>(r)];
    double k = 0.0;
    for (int l = 0; l < pd.soil.numLayers; ++l) {
      const SoilLayer& layer = pd.soil.layers[static_cast<size_t>(l)];
      if (d >= layer.xTop && d <= layer.xBottom) {
        k = std::trunc(layer.top.KPY);
        break;
      }
    }
    const SoilMovementCurve sm = soilMovementCurve(pp, p0, pa, k, d, F2, B, english);

    PyCurve& curve = pd.pyCurves.curves[static_cast<size_t>(c - 1)];
    curve.pointCount = 6;
    curve.continued = 1;
    curve.fromStation = curve.toStation = c;
    curve.line = 0;
    GeneratorUserCurve& gen = pd.pyGen.userCurves[static_cast<size_t>(c - 1)];
    gen.station = c;
    gen.pointCount = 6;
    for (int j = 0; j < 6; ++j) {
      curve.y[static_cast<size_t>(j)] = sm.y[j];
      curve.p[static_cast<size_t>(j)] = sm.p[j] * h;  // force per station in the store
      gen.y[static_cast<size_t>(j)] = sm.y[j];
      gen.p[static_cast<size_t>(j)] = sm.p[j];
    }
  }
  pd.pyCurves.count = count;
  pd.pyCurves.soilMovementCount = count;
  // The generator writes these springs as its user curves, ahead of the
  // generated ones; without the generator the curves of the input follow them.
  if (pd.control.pyCurveOption == 2) pd.control.numUserPyCurves = count;
}

}  // namespace torvek
