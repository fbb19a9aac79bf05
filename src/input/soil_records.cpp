#include "input/soil_records.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "pycurves/overburden.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

// A value for a message line, in its shortest plain form.
std::string shortValue(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6G", v);
  return buf;
}

// A count record that would overrun its table is stopped before any row is
// read, so nothing is ever stored outside the table.
void checkCount(std::string_view record, int line, const char* what, int32_t count, int32_t capacity) {
  if (count < 0 || count > capacity) {
    inputError(record, line,
               std::to_string(count) + " " + what + " GIVEN; THE TABLE HOLDS 0 TO " + std::to_string(capacity));
  }
}

// Values a soil type does not use are zeroed at the top and the bottom of the
// layer, so that a clay never carries a friction angle into the earth-pressure
// coefficients and a sand never carries a cohesion.
void zeroUnusedValues(SoilLayer& layer) {
  for (SoilValues* v : {&layer.top, &layer.bottom}) {
    switch (layer.soilType) {
      case SoftClay:
        v->PHI = 0.0;
        v->KPY = 0.0;
        break;
      case StiffClayFreeWater: v->PHI = 0.0; break;
      case StiffClayNoFreeWater:
        v->PHI = 0.0;
        v->KPY = 0.0;
        break;
      case Sand:
        v->C = 0.0;
        v->E50 = 0.0;
        break;
      case Silt: break;
      case Rock:
        v->PHI = 0.0;
        v->E50 = 0.0;
        v->KPY = 0.0;
        break;
      case WeakRock: v->PHI = 0.0; break;
      default: break;  // generated as soft clay by the p-y generator, nothing zeroed
    }
  }
}

// Values no soil can have. (A zero cohesion or a zero friction angle stays:
// a clean sand, a clay taken as frictionless.)
void checkSoilValues(const SoilValues& v, std::string_view record, int layer, int line) {
  const std::string which = std::string(record) + " (LAYER " + std::to_string(layer) + ")";
  if (v.gamma < 0.0) {
    inputError(which, line, "UNIT WEIGHT " + shortValue(v.gamma) + " IS NEGATIVE");
  }
  if (!(v.PHI >= 0.0 && v.PHI <= 90.0)) {
    inputError(which, line, "FRICTION ANGLE " + shortValue(v.PHI) + " DEGREES IS OUTSIDE 0 TO 90 DEGREES");
  }
}

void readSixValues(LineSource& in, std::string_view group, SoilValues& v) {
  readFree(in, group, {&v.gamma, &v.C, &v.PHI, &v.E50, &v.KPY, &v.RQD});
}

}  // namespace

void readReductionFactors(ProblemData& pd) {
  ReductionFactorTable& t = pd.soil.reductionFactors;
  const int32_t nrf = pd.control.numPyModFactors;
  checkCount(kControlGroup, pd.run.controlRecordLine, "P-Y MODIFICATION FACTOR ROWS", nrf, kMaxReductionFactors);
  // RF0: spacingRuleFlag (1 = close-spacing rule applied together with the table).
  readFree(pd.files.input, kReductionFactorFlagGroup, {&t.spacingRuleFlag});
  // RF1..RFn: depth, pFactor, yFactor, in increasing depth.
  for (int32_t i = 0; i < nrf; ++i) {
    ReductionFactorRow& r = t.rows[static_cast<size_t>(i)];
    readFree(pd.files.input, kReductionFactorGroup, {&r.depth, &r.pFactor, &r.yFactor});
  }
  t.count = nrf;
}

void readWallInformation(ProblemData& pd) {
  SoilData& soil = pd.soil;
  WallInformation& w = soil.wall;
  LineSource& in = pd.files.input;

  // W1, wall record: freeHeight H, widthActive WA, widthPassive WP,
  // waterDepthBackfill, waterDepthExcavation, activeModifier,
  // waterPressureMode (integer), backfillSlope, excavationSlope (degrees).
  readFree(in, kWallInformationGroup,
           {&w.freeHeight, &w.widthActive, &w.widthPassive, &w.waterDepthBackfill, &w.waterDepthExcavation,
            &w.activeModifier, &w.waterPressureMode, &w.backfillSlope, &w.excavationSlope});
  w.line = in.lineNumber();
  soil.currentPressureWidth = w.widthActive;
  soil.wallInformationRead = true;
  soil.wallInformationProblem = pd.run.problemCounter;

  // W2, surface-pressure record: uniform surface pressure q, then the single
  // surcharge given in place: x, point load, line load, strip pressure, strip width.
  SurfaceSurcharge& ss = w.surfaceSurcharge;
  readFree(in, kSurfaceGroup,
           {&w.uniformSurfacePressure, &ss.x, &ss.pointLoad, &ss.lineLoad, &ss.stripPressure, &ss.stripWidth});

  // W3, surcharge count NS; W4 x NS: kind (1 point, 2 line, 3 strip), load,
  // x, strip width bs, zv (loaded surface above the wall top), factor.
  int32_t ns = 0;
  readFree(in, kSurchargeCountGroup, {&ns});
  checkCount(kSurchargeCountGroup, in.lineNumber(), "SURCHARGES", ns, kMaxSurcharges);
  for (int32_t i = 0; i < ns; ++i) {
    Surcharge& s = soil.surcharges[static_cast<size_t>(i)];
    readFree(in, kSurchargeGroup, {&s.kind, &s.load, &s.x, &s.width, &s.zv, &s.factor});
    // A kind off the list would load the wall as a point load that the
    // surcharge echo never shows.
    if (s.kind < 1 || s.kind > 3) {
      inputError(
          std::string(kSurchargeGroup) + " " + std::to_string(i + 1), in.lineNumber(),
          "SURCHARGE KIND " + std::to_string(s.kind) + " IS NOT 1 (POINT LOAD), 2 (LINE LOAD) OR 3 (STRIP LOAD)");
    }
    if (pd.control.unitsSI()) {
      // SI surcharge distances are entered in millimetres and held in metres.
      s.x /= 1000.0;
      s.width /= 1000.0;
      s.zv /= 1000.0;
    }
  }
  soil.numSurcharges = ns;

  // S0: number of layers NL, loadingType (1 static, 0 cyclic), cycleCount.
  int32_t nl = 0;
  readFree(in, kSoilCountGroup, {&nl, &soil.loadingType, &soil.cycleCount});
  soil.countLine = in.lineNumber();
  checkCount(kSoilCountGroup, soil.countLine, "SOIL LAYERS", nl, kMaxSoilLayers);
  if (soil.loadingType == 0 && soil.cycleCount < 1e-6) soil.cycleCount = 100.0;

  for (int32_t l = 0; l < nl; ++l) {
    SoilLayer& layer = soil.layers[static_cast<size_t>(l)];
    // S1: soilType, xTop, xBottom.
    readFree(in, kSoilLayerGroup, {&layer.soilType, &layer.xTop, &layer.xBottom});
    const int layerLine = in.lineNumber();
    layer.line = layerLine;
    // S2 and S3: gamma, C, PHI, E50, KPY, RQD at the top, then at the bottom.
    readSixValues(in, kSoilTopGroup, layer.top);
    const int topLine = in.lineNumber();
    readSixValues(in, kSoilBottomGroup, layer.bottom);
    const int bottomLine = in.lineNumber();
    layer.thickness = layer.xBottom - layer.xTop;
    if (!(layer.thickness > 0.0)) {
      // A layer of no or negative thickness would end (or corrupt) the layer
      // walk of the earth-pressure and p-y generators without a word.
      inputError("SOIL LAYER RECORD, LINE " + std::to_string(layerLine) + ": LAYER " + std::to_string(l + 1) +
                 " HAS A BOTTOM DEPTH NOT BELOW ITS TOP DEPTH");
    }
    if (l > 0) {
      // The layers lie one on another: the earth pressure walks them by their
      // thicknesses, the p-y generator by their depths, and the two must agree.
      const double above = soil.layers[static_cast<size_t>(l - 1)].xBottom;
      if (std::fabs(layer.xTop - above) > 1e-5 * std::fmax(1.0, std::fabs(above))) {
        inputError("SOIL LAYER RECORD, LINE " + std::to_string(layerLine) + ": LAYER " + std::to_string(l + 1) +
                   " DOES NOT START AT THE BOTTOM OF THE LAYER ABOVE IT");
      }
    }
    zeroUnusedValues(layer);
    checkSoilValues(layer.top, kSoilTopGroup, l + 1, topLine);
    checkSoilValues(layer.bottom, kSoilBottomGroup, l + 1, bottomLine);
  }
  soil.numLayers = nl;

  buildOverburdenTables(pd);
}

}  // namespace torvek
