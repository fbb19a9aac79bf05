// The p-y curve generator: from the soil layers to the layers below the
// excavation surface, their depth profiles and report echo, the generation
// depths, and the p-y curve file that carries every curve to the analysis.
//
// The p-y curve file, as the analysis reads it back (free-format records):
//   count record:        K = NU + 5 * NLI                         "(I8)"
//   per user curve:      station, point count m                   "(2I8)"
//                        m records: index, p, y (already multiplied by the
//                        curve's p- and y-multipliers)             "(I5,2(1X,1P,E24.16))"
//   per generated curve: X = z + H of the generation depth, 34     "(1P,E24.16,I5)"
//                        34 records: index k, p, y, with the point layout of
//                        the soil type: records 1-17 the excavation side,
//                        18-34 the backfill side, each numbered 1..17 in
//                        order of increasing deflection (written by the frame
//                        of the soil models, generation_frame.cpp).
// The reader turns the two halves into one 33-point curve: the backfill
// records 34 down to 18 with y negated, then the excavation records 2 to 17
// with p negated, and takes the station as the nearest whole number of X / h.
//
// Active-pressure shift: the soil models leave every resistance as p * pm.
// Both sources of a shift of the curves by an active load are zero in this
// system (no part stores the vertical stress or fills the active-load column
// it would come from), so no shift is applied anywhere.
#include "pycurves/pygen.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "input/constants.h"
#include "pycurves/soil_model.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

std::string_view soilTypeLine(int type) {
  switch (type) {
    case SoftClay: return "THE SOIL IS A SOFT CLAY";
    case StiffClayFreeWater: return "THE SOIL IS A STIFF CLAY WITH FREE WATER      ";
    case StiffClayNoFreeWater: return "THE SOIL IS A STIFF CLAY WITHOUT FREE WATER   ";
    case Sand: return "THE SOIL IS A SAND";
    case Silt: return "THE SOIL IS A SILT";
    case Rock: return "THE LAYER IS ROCK";
    case WeakRock: return "THE LAYER IS WEAK ROCK";
    default: return {};
  }
}

namespace {

bool usCustomary(const ProblemData& pd) { return pd.control.generatorUnitsUS(); }

PyLayerValues valuesOf(const SoilValues& s) {
  PyLayerValues v;
  v.C = s.C;
  v.phiRadians = s.PHI * kPi / 180.0;
  v.E50 = s.E50;
  v.RQD = s.RQD;
  v.KPY = s.KPY;
  return v;
}

PyLayerValues interpolate(const PyLayerValues& a, const PyLayerValues& b, double t) {
  auto at = [t](double x, double y) { return x + t * (y - x); };
  return {at(a.C, b.C), at(a.phiRadians, b.phiRadians), at(a.E50, b.E50), at(a.RQD, b.RQD), at(a.KPY, b.KPY)};
}

// Points of the effective unit-weight profile, held with room for every input
// layer so that an overfull profile can be told apart and rejected.
struct WeightPoints {
  int count = 0;
  std::array<double, 2 * kMaxSoilLayers + 2> z{}, value{};
  void add(double depth, double w) {
    z[static_cast<size_t>(count)] = depth;
    value[static_cast<size_t>(count)] = w;
    ++count;
  }
};

}  // namespace

// Cuts the soil below the excavation into p-y layers and builds the
// strength, KPY and effective unit-weight profiles of the generation.
// Rejects what the tables cannot hold.
void buildPyLayers(ProblemData& pd) {
  PyGenData& g = pd.pyGen;
  const SoilData& soil = pd.soil;
  const double H = soil.wall.freeHeight;
  const double h = pd.geometry.incrementLength;
  const double zEnd = pd.geometry.wallLength() + 2.0 * h - H;
  const double gw = pyGeneratorWaterUnitWeight(pd);
  const double Wb = soil.wall.waterDepthBackfill;

  if (soil.numLayers > kMaxSoilLayers) {
    inputError(kSoilCountGroup, soil.countLine,
               std::to_string(soil.numLayers) + " SOIL LAYERS GIVEN; THE P-Y GENERATOR HOLDS AT MOST " +
                   std::to_string(kMaxSoilLayers));
  }
  const int nl = std::max(soil.numLayers, 0);

  g.delta = usCustomary(pd) ? 0.1 : 0.01;
  g.X1 = nl > 0 ? soil.layers[0].xTop : 0.0;
  g.numPyLayers = 0;
  WeightPoints weight;
  bool cut = false;
  bool moveNextTop = false;  // the water table lay inside the layer above
  double movedTop = 0.0;
  double D = nl > 0 ? soil.layers[0].xTop : 0.0;
  double S = 0.0;
  for (int L = 0; L < nl; ++L) {
    const SoilLayer& in = soil.layers[static_cast<size_t>(L)];
    D += in.thickness;
    const bool first = g.numPyLayers == 0 && !cut;
    if (first && D <= H) continue;  // wholly above the excavation surface

    const double thickness = first ? D - H : in.thickness;
    const double zTop = S;
    const double zBottom = S + thickness;
    S = zBottom;

    if (!cut) {
      if (g.numPyLayers >= kMaxPyLayers) {
        inputError(kSoilLayerGroup, in.line,
                   "LAYER " + std::to_string(L + 1) + ": MORE THAN " + std::to_string(kMaxPyLayers) +
                       " LAYERS LIE BELOW THE EXCAVATION SURFACE; THE P-Y GENERATOR HOLDS AT MOST " +
                       std::to_string(kMaxPyLayers));
      }
      PyLayer& layer = g.layers[static_cast<size_t>(g.numPyLayers++)];
      layer = PyLayer{};
      layer.soilType = in.soilType;
      layer.inputLayer = L + 1;
      layer.zTop = zTop;
      layer.zBottom = zBottom;
      layer.top = valuesOf(in.top);
      layer.bottom = valuesOf(in.bottom);
      layer.kpyInput = in.top.KPY;
      // The KPY profile carries the top value at both points.
      layer.bottom.KPY = in.top.KPY;
      if (zBottom > zEnd - 1e-8) {
        // Two increments below the toe the soil no longer matters: the layer
        // ends there with the values found there, and it is the last one.
        const double t = (zEnd - zTop) / (zBottom - zTop);
        PyLayerValues inputBottom = valuesOf(in.bottom);
        layer.bottom = interpolate(layer.top, inputBottom, t);
        layer.zBottom = zEnd;
        cut = true;
      }
    }

    // Effective unit weight: the layer's top weight, submerged below the
    // backfill water table.
    const double gamma = in.top.gamma;
    const double topZ = moveNextTop ? movedTop : zTop;
    moveNextTop = false;
    weight.add(topZ, Wb <= H + zTop ? gamma - gw : gamma);
    if (H + zTop < Wb && Wb < H + zBottom) {
      weight.add(Wb - H, gamma);
      moveNextTop = true;
      movedTop = Wb - H;
    } else {
      weight.add(zBottom, Wb < H + zBottom ? gamma - gw : gamma);
    }
  }

  // A last layer thinner than delta can receive no generation depth. When it
  // lies wholly below the toe (the cut-off two increments down fell just past
  // a layer boundary) no curve range acts there: it is dropped, and the layer
  // above, whose last depth lies within delta of it, covers it. One that
  // reaches above the toe is rejected with the generation depths.
  if (g.numPyLayers >= 2) {
    const PyLayer& last = g.layers[static_cast<size_t>(g.numPyLayers - 1)];
    const double toe = pd.geometry.numIncrements * h - H;
    if (last.zBottom - last.zTop < g.delta && last.zTop > toe - 1e-8) --g.numPyLayers;
  }

  const int nli = g.numPyLayers;
  if (nli > 0 && weight.count > 0) {
    const double lastStrengthZ = g.layers[static_cast<size_t>(nli - 1)].zBottom;
    const size_t last = static_cast<size_t>(weight.count - 1);
    if (weight.z[last] < lastStrengthZ) {
      // The water table lies inside the last layer: its submerged part.
      const double gamma = weight.value[last];
      const double depth = weight.z[last];
      weight.add(depth, gamma - gw);
      weight.add(lastStrengthZ, gamma - gw);
    }
  }
  if (weight.count > kMaxWeightPoints) {
    inputError(kSoilCountGroup, soil.countLine,
               "THE EFFECTIVE UNIT-WEIGHT PROFILE BELOW THE EXCAVATION SURFACE NEEDS " +
                   std::to_string(weight.count) + " POINTS; IT HOLDS AT MOST " + std::to_string(kMaxWeightPoints));
  }
  g.weight = DepthProfile{};
  g.weight.count = weight.count;
  for (int k = 0; k < weight.count; ++k) {
    g.weight.z[static_cast<size_t>(k)] = weight.z[static_cast<size_t>(k)];
    g.weight.value[static_cast<size_t>(k)] = weight.value[static_cast<size_t>(k)];
  }

  // Strength and KPY profiles: top and bottom point of every p-y layer.
  g.C = g.phiRadians = g.E50 = g.RQD = g.KPY = DepthProfile{};
  for (DepthProfile* p : {&g.C, &g.phiRadians, &g.E50, &g.RQD, &g.KPY}) p->count = 2 * nli;
  for (int v = 0; v < nli; ++v) {
    const PyLayer& layer = g.layers[static_cast<size_t>(v)];
    for (int end = 0; end < 2; ++end) {
      const size_t k = static_cast<size_t>(2 * v + end);
      const PyLayerValues& val = end == 0 ? layer.top : layer.bottom;
      const double z = end == 0 ? layer.zTop : layer.zBottom;
      g.C.z[k] = g.phiRadians.z[k] = g.E50.z[k] = g.RQD.z[k] = g.KPY.z[k] = z;
      g.C.value[k] = val.C;
      g.phiRadians.value[k] = val.phiRadians;
      g.E50.value[k] = val.E50;
      g.RQD.value[k] = val.RQD;
      g.KPY.value[k] = val.KPY;
    }
  }
}

// Five generation depths per layer and their assignment to the layers. A
// layer thinner than delta passes its depths on to the layer below it.
void assignGenerationDepths(ProblemData& pd) {
  PyGenData& g = pd.pyGen;
  const int nli = g.numPyLayers;
  const double delta = g.delta;
  g.numDepths = 0;
  for (int v = 0; v < nli; ++v) {
    PyLayer& layer = g.layers[static_cast<size_t>(v)];
    const double d = layer.zBottom - layer.zTop;
    layer.ownDepths = {layer.zTop + delta, layer.zTop + 0.25 * d, layer.zTop + 0.5 * d, layer.zTop + 0.75 * d,
                       layer.zBottom - delta};
    for (double z : layer.ownDepths) g.depths[static_cast<size_t>(g.numDepths++)] = z;
    layer.assignedCount = 0;
  }
  if (nli == 0) return;
  const PyLayer& lastLayer = g.layers[static_cast<size_t>(nli - 1)];
  if (lastLayer.zBottom - lastLayer.zTop < delta) {
    inputError(kSoilLayerGroup, soilLayerLine(pd, lastLayer.inputLayer),
               "LAYER " + std::to_string(lastLayer.inputLayer) +
                   ": THE LAST LAYER BELOW THE EXCAVATION SURFACE (P-Y LAYER " + std::to_string(nli) +
                   ") IS THINNER THAN " + (usCustomary(pd) ? std::string("0.1 IN") : std::string("0.01 M")) +
                   "; NO LAYER CAN RECEIVE ITS GENERATION DEPTHS");
  }
  int cur = 0;  // 0-based current layer
  for (int n = 0; n < g.numDepths; ++n) {
    const double z = g.depths[static_cast<size_t>(n)];
    if (n == 0) {
      while (cur < nli && g.layers[static_cast<size_t>(cur)].zBottom <= z) ++cur;
    } else if (z > g.layers[static_cast<size_t>(cur)].zBottom) {
      while (cur < nli && g.layers[static_cast<size_t>(cur)].zBottom < z) ++cur;
    }
    if (cur >= nli) {
      inputError(kSoilLayerGroup, soilLayerLine(pd, lastLayer.inputLayer),
                 "LAYER " + std::to_string(lastLayer.inputLayer) + ": A GENERATION DEPTH OF " + fixedText(z, 6) +
                     " BELOW THE EXCAVATION SURFACE LIES BELOW THE LAST P-Y LAYER; THE LAST LAYER IS TOO THIN");
    }
    PyLayer& layer = g.layers[static_cast<size_t>(cur)];
    layer.assigned[static_cast<size_t>(layer.assignedCount++)] = n;
  }
}

namespace {

void writeEcho(ProblemData& pd) {
  const PyGenData& g = pd.pyGen;
  OutputChannel& rep = pd.files.report;
  const UnitLabels& lb = pd.labels;
  const double H = pd.soil.wall.freeHeight;
  rep.write(
      "(//6X,'**************************************************'/6X,"
      "'*        SOIL LAYERS AND STRENGTH DATA           *'/6X,"
      "'**************************************************'/)");
  rep.write("(/9X,'X AT THE SURFACE OF EXCAVATION SIDE     = ',F10.2,A3)", {reportDepth(pd, H), lb.depthLabel});
  rep.write("(/9X,I1,' LAYER(S) OF SOIL')", {g.numPyLayers});
  for (int v = 1; v <= g.numPyLayers; ++v) {
    const int type = pyLayer(pd, v).soilType;
    rep.write("(/9X,'LAYER',I3)", {v});
    const std::string_view line = soilTypeLine(type);
    if (!line.empty()) rep.write("(9X,A)", {line});
    if (pd.soil.loadingType == 0 && type >= SoftClay && type <= Silt) {
      rep.write("(9X,'              CYCLIC MODEL')");
    }
  }

  rep.write(
      "(//9X,'DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH'/27X,I2,' POINTS'//16X,'X,',A2,3X,"
      "'WEIGHT,',A3,A1,A2,A2,A1)",
      {g.weight.count, lb.depthLabel2, lb.forceLabel3, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.threeLabel});
  for (int k = 0; k < g.weight.count; ++k) {
    rep.write("(5X,F15.4,1P,E15.4)",
              {reportDepth(pd, H + g.weight.z[static_cast<size_t>(k)]), g.weight.value[static_cast<size_t>(k)]});
  }

  rep.write(
      "(//9X,'DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH'/27X,I2,' POINTS'//16X,'X,',A2,5X,'C,',"
      "A3,A1,A2,A2,A1,6X,'PHI,DEGREE ',6X,'E50',3X,3X,'KPY,',A3,A1,A2,A2,A1,2X)",
      {g.C.count, lb.depthLabel2, lb.forceLabel3, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.twoLabel,
       lb.forceLabel3, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.threeLabel});
  for (int k = 0; k < g.C.count; ++k) {
    const size_t i = static_cast<size_t>(k);
    // The KPY column shows the layer's input top value at both points.
    const double kpy = g.layers[i / 2].kpyInput;
    rep.write("(5X,F15.2,2X,1P,E13.4,2X,0P,F13.3,1P,E15.4,2X,1P,E13.4)",
              {reportDepth(pd, H + g.C.z[i]), g.C.value[i], g.phiRadians.value[i] * 180.0 / kPi, g.E50.value[i], kpy});
  }
}

void writeUserCurves(ProblemData& pd, int nu) {
  OutputChannel& file = pd.pyGen.curveFile;
  for (int i = 0; i < nu; ++i) {
    const GeneratorUserCurve& c = pd.pyGen.userCurves[static_cast<size_t>(i)];
    const int m = std::clamp(c.pointCount, 0, kMaxPyPoints);
    file.write("(2I8)", {c.station, m});
    for (int j = 0; j < m; ++j) {
      file.write("(I5,2(1X,1P,E24.16))", {j + 1, c.p[static_cast<size_t>(j)], c.y[static_cast<size_t>(j)]});
    }
  }
}

void writeReductionFactors(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  const int nrf = std::clamp(pd.control.numPyModFactors, 0, kMaxReductionFactors);
  if (nrf > 0) {
    rep.write(
        "(/9X,'REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS'/7X,'                                 '/"
        "7X,'      DEPTH     P-FACTOR     Y-FACTOR        '/)");
    for (int i = 0; i < nrf; ++i) {
      const ReductionFactorRow& r = pd.soil.reductionFactors.rows[static_cast<size_t>(i)];
      rep.write("(12X,F7.2,4X,F6.2,6X,F6.2)", {r.depth, r.pFactor, r.yFactor});
    }
  }
  rep.write("(//8X,'P-Y CURVES DATA'/)");
}

void generate(ProblemData& pd) {
  PyGenData& g = pd.pyGen;
  SoilData& soil = pd.soil;
  ProblemControl& ctl = pd.control;

  // 1. Start.
  pd.geometry.excavationDepth = soil.wall.freeHeight;
  pd.files.err() << " READ SOIL DATA....\n";
  selectUnitLabels(pd.labels, ctl.generatorUnitsUS() ? 1 : -1);
  if (soil.loadingType == 0 && soil.cycleCount < 1e-6) soil.cycleCount = 100.0;

  const int nu = std::max(ctl.numUserPyCurves, 0);
  if (nu > kMaxPyCurves) {
    tooMuchData(pd, "PROGRAM CONTROL RECORD", pd.run.controlRecordLine,
                std::to_string(nu) + " USER P-Y CURVES GIVEN; THE CURVE STORE HOLDS " + std::to_string(kMaxPyCurves));
  }

  // 2-4. Layers, profiles, generation depths; everything the tables cannot
  // hold is rejected here, before anything is written.
  buildPyLayers(pd);
  assignGenerationDepths(pd);
  if (g.numPyLayers > 0 && !(soil.wall.widthPassive > 0.0)) {
    // WP is the diameter b of every soil model: without it a curve has no
    // resistance or divides by zero.
    inputError(kWallInformationGroup, soil.wall.line,
               "THE WIDTH OF WALL RESISTING THROUGH THE SOIL (WP) MUST BE POSITIVE TO GENERATE P-Y CURVES");
  }

  if (!g.curveFile.isOpen() && !openIntermediateForWriting(pd, g.curveFile, IntermediateFile::PyCurves)) {
    fileFailure("P-Y CURVE FILE", pd.files.pyCurveFileName(), "THE FILE CANNOT BE OPENED FOR WRITING");
  }

  // 5. Report echo.
  writeEcho(pd);

  // 6. File start: the count record and the user curves.
  g.curveFile.write("(I8)", {nu + kDepthsPerLayer * g.numPyLayers});
  writeUserCurves(pd, nu);

  // 7. Reduction factors.
  writeReductionFactors(pd);

  // 8. Width ratio, then the curves of every layer that received depths.
  const double WA = soil.wall.widthActive, WP = soil.wall.widthPassive;
  if (WP > 0.0) g.widthRatio = std::max(1.0, WA / WP);
  g.widthRatio = std::max(1.0, g.widthRatio);
  for (int v = 1; v <= g.numPyLayers; ++v) {
    PyLayer& layer = pyLayer(pd, v);
    layer.resistanceIntegral = 0.0;
    layer.equivalentDepth = 0.0;
  }
  for (int v = 1; v <= g.numPyLayers; ++v) {
    if (pyLayer(pd, v).assignedCount > 0) generateLayerCurves(pd, v);
  }
  // Read back at once: a file cut short by a full disk is a file failure,
  // never a p-y curve file that seems to end early.
  closeChecked(g.curveFile, "P-Y CURVE FILE");
  keepIntermediate(pd, g.curveFile, IntermediateFile::PyCurves);
}

}  // namespace

void generatePyCurves(ProblemData& pd) {
  try {
    generate(pd);
  } catch (...) {
    // A stop leaves the file as far as written, but closed.
    pd.pyGen.curveFile.close();
    keepIntermediate(pd, pd.pyGen.curveFile, IntermediateFile::PyCurves);
    throw;
  }
}

}  // namespace torvek
