#pragma once
// The soil models and the frame they run in.
//
// The generator (generatePyCurves) cuts the soil below the excavation
// surface into p-y layers v = 1 .. NLI, gives each five generation depths and
// calls, for every layer that received depths, the model of its soil type:
//
//   type 1 (and any unknown code)  softClayCurves(pd, v)
//   type 2                         stiffClayFreeWaterCurves(pd, v)
//   type 3                         stiffClayNoFreeWaterCurves(pd, v)
//   type 4                         sandCurves(pd, v)
//   type 5                         siltCurves(pd, v)
//   type 6                         strongRockCurves(pd, v)
//   type 7                         weakRockCurves(pd, v)
//
// A model produces the curves of the depths assigned to its layer, in their
// order; for each depth it makes two passes, the excavation side first and
// then the backfill side. A model keeps whatever it carries from side to side
// or from depth to depth (c, phi, E50, ks, CAVG of the excavation side, the
// previous Pu, running sums) in its own local variables. The shape of every
// model is:
//
//   void sandCurves(ProblemData& pd, int v) {
//     const int n = generationDepthCount(pd, v);
//     for (int j = 0; j < n; ++j) {
//       for (WallSide side : kBothSides) {
//         const SideFrame f = sideFrame(pd, v, j, side);
//         // 1. Values of the side. Strength values on the excavation side
//         //    (cohesionAt(pd, f.z), frictionAt, kpyAt, e50At ...), kept for
//         //    the backfill side. Unit weights and stresses of the side:
//         //    averageUnitWeightExcavation(pd, f.z) / ...Backfill(pd, f.zb),
//         //    verticalStressExcavation(pd, f.z) / ...Backfill(pd, f.zb).
//         //    At j == 0 on the excavation side: layer.resistanceIntegral = 0,
//         //    and for v > 1 set layer.equivalentDepth from
//         //    resistanceAbove(pd, v) with the model's integrand (closed form,
//         //    or steppedEquivalentDepth). Then x = resistanceDepth(pd, v, f.sideDepth).
//         //    Ultimate resistance, curve parameters. On the excavation side for
//         //    j > 0: layer.resistanceIntegral += Pr * f.dz (or the trapezoid);
//         //    at f.lastDepth the sand/silt tail to zBottom.
//         // 2. beginSide(pd, f): the curve header record to the p-y curve file
//         //    (excavation side) and the side heading to the report.
//         // 3. The model's parameter block and column heading, written by the
//         //    model itself to pd.files.report with its own layouts.
//         // 4. writeSidePoints(pd, f, points): the 17 points.
//       }
//     }
//   }
//
// What a model fills for one side (SidePoints):
//   - y[k], p[k], k = 0 .. 16: the deflections of its point list (y[0] = 0)
//     and the resistances p(y[k]), both WITHOUT the multipliers; the frame
//     writes y' = y * f.ym and p' = p * f.pm (p unmultiplied where
//     multiplyP[k] is false: the strong-rock residual points);
//   - pointLayout: the model's report layout for one point line, given the two
//     values (y', p'), e.g. "(1X,20X,2F20.3)";
//   - multiplierLine: the "P-Multiplier = ... Y-Multiplier = ..." line after
//     point 17 (soil models 1 to 5 only; false for the rock models);
//   - warnSmallDeflection / smallDeflectionModulus: soft clay only: before
//     each point k > 1 whose y' is below 1e-14 the frame writes the
//     "DEFLECTION IS LESS THAN 1.0E-14" warning with the modulus given.
// The frame writes each point to the report and the record (k, p', y') to
// the p-y curve file with the point-record layout of the layer's soil type.
// Every value is a resistance of the side's soil against the wall moving into
// it; the analysis gives the signs when it reads the file back.
//
// The strong-rock model prints its own header lines: it calls
// beginSide(pd, f, false), which still writes the file header record on the
// excavation side but no side heading.
//
// Stops: profile and overburden lookups outside their data end the run
// themselves (programStop). A model must never invent a curve: when it cannot
// produce one it ends the run through RunStop.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "input/problem_data.h"
#include "pycurves/profiles.h"
#include "text/number_text.h"

namespace torvek {

enum class WallSide { Excavation = 1, Backfill = 2 };
inline constexpr std::array<WallSide, 2> kBothSides{WallSide::Excavation, WallSide::Backfill};

// Everything the frame knows about one generation depth and side.
struct SideFrame {
  int v = 0;                // p-y layer, 1-based
  int j = 0;                // index of the depth among the layer's assigned depths, 0-based
  int depthCount = 0;       // number of depths assigned to the layer
  bool firstDepth = false;  // j == 0: Fv starts here; hv is computed here (v > 1)
  bool lastDepth = false;   // j == depthCount - 1
  WallSide side = WallSide::Excavation;
  double z = 0.0;               // generation depth below the excavation surface
  double zb = 0.0;              // z + H - X1: below the top of the backfill soil
  double sideDepth = 0.0;       // z on the excavation side, zb on the backfill side
  double dz = 0.0;              // z - previous generation depth of the layer (0 at the first)
  double X = 0.0;               // z + H: wall coordinate of the curve (file header)
  double Xm = 0.0;              // z + H - X1: where the multipliers are taken
  double pm = 1.0;              // pMultiplier(Xm)
  double ym = 1.0;              // yMultiplier(Xm)
  double b = 0.0;               // diameter, WP
  double bref = 0.0;            // 12 in, or 0.3048 m
  double F2 = 1.0;              // widthRatio
  bool continuousWall = false;  // F2 < 1.1
  double H = 0.0;               // free height (excavation surface)
  double X1 = 0.0;              // top of the first soil layer
  bool cyclic = false;          // loadingType != 1
  bool excavation() const { return side == WallSide::Excavation; }
};

inline constexpr std::array<bool, kPointsPerSide> allPointsMultiplied() {
  std::array<bool, kPointsPerSide> a{};
  for (bool& b : a) b = true;
  return a;
}

// The 17 points of one side and how they are printed (see above).
struct SidePoints {
  std::array<double, kPointsPerSide> y{};
  std::array<double, kPointsPerSide> p{};
  std::array<bool, kPointsPerSide> multiplyP = allPointsMultiplied();
  std::string_view pointLayout;
  bool multiplierLine = true;
  bool warnSmallDeflection = false;
  double smallDeflectionModulus = 0.0;
};

// Number of generation depths assigned to layer v, and the frame of depth j.
int generationDepthCount(const ProblemData& pd, int v);
SideFrame sideFrame(const ProblemData& pd, int v, int j, WallSide side);

// Layer v (1-based).
inline PyLayer& pyLayer(ProblemData& pd, int v) { return pd.pyGen.layers[static_cast<size_t>(v - 1)]; }
inline const PyLayer& pyLayer(const ProblemData& pd, int v) { return pd.pyGen.layers[static_cast<size_t>(v - 1)]; }

// Depth x entering the ultimate resistance: the side's depth in layer 1,
// sideDepth - zTop(v) + hv in the layers below.
double resistanceDepth(const ProblemData& pd, int v, double sideDepth);

// F = F1 + ... + F(v-1): the residual resistance of the layers above v, which
// the equivalent depth hv of layer v must reproduce with v's own soil.
double resistanceAbove(const ProblemData& pd, int v);

// The stepped equivalent depth: s = xt / steps; I_i = I_(i-1) + rate(s_i) * s
// with s_i = i * s. The first i with I_i > F gives
// hv = s_i - s * (I_i - F) / (I_i - I_(i-1)); when all steps end with
// I_steps <= F, hv = xt + (F - I_steps) / tailRate.
double steppedEquivalentDepth(double F, double xt, int steps, const std::function<double(double)>& rate,
                              double tailRate);

// The file header record (excavation side) and the side heading (when
// `sideHeading`) of one side.
void beginSide(ProblemData& pd, const SideFrame& f, bool sideHeading = true);

// The 17 points of one side: report lines, file records, multiplier line.
void writeSidePoints(ProblemData& pd, const SideFrame& f, const SidePoints& points);

// Where a model's curve is, for messages: the soil layer's record and line,
// then the curve, as in
// "ERROR -- SOIL LAYER RECORD, LINE 31: LAYER 3 (SAND P-Y LAYER 2 AT X = 12.50 FT)".
std::string modelPlace(const ProblemData& pd, const char* model, const SideFrame& f);

// A depth as the report prints it: feet in US units (inches / 12), else as is.
double reportDepth(const ProblemData& pd, double depth);

// The soil models (one per file: clay_models.cpp, sand_silt_models.cpp,
// rock_models.cpp). Each generates the curves of the depths assigned to p-y
// layer v and updates its resistanceIntegral and equivalentDepth.
void softClayCurves(ProblemData& pd, int v);
void stiffClayFreeWaterCurves(ProblemData& pd, int v);
void stiffClayNoFreeWaterCurves(ProblemData& pd, int v);
void sandCurves(ProblemData& pd, int v);
void siltCurves(ProblemData& pd, int v);
void strongRockCurves(ProblemData& pd, int v);
void weakRockCurves(ProblemData& pd, int v);

// Calls the model of layer v's soil type (codes other than 2..7: soft clay).
void generateLayerCurves(ProblemData& pd, int v);

}  // namespace torvek
