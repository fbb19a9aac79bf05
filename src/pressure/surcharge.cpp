// Surcharge pressures on the wall (point, line and strip loads at the
// surface) and the echo of the wall, surcharge and soil information.
#include "pressure/surcharge.h"

#include <cmath>
#include <vector>

#include "input/constants.h"
#include "pressure/earth_pressure_steps.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

// The coefficients of the rigid-wall forms, as single-precision values.
constexpr double kM04 = static_cast<double>(0.4f);
constexpr double k016 = static_cast<double>(0.16f);
constexpr double kPointNear = static_cast<double>(0.28f);
constexpr double kPointFar = static_cast<double>(1.77f);
constexpr double kLineNear = static_cast<double>(0.203f);

}  // namespace

// Pressure from a point load Q at m = x/H and n = depth/H. Example: Q = 1000, H = 10, m = 0.2, n =
// 0.5 takes the near branch: 0.28·1000/100 · 0.25/0.41³ = 2.8 · 3.627 ≈ 10.16.
double pointLoadPressure(double Q, double m, double n, double H) {
  if (m <= kM04) return kPointNear * Q / (H * H) * n * n / std::pow(k016 + n * n, 3);
  return kPointFar * Q / (H * H) * m * m * n * n / std::pow(m * m + n * n, 3);
}

// Line-load counterpart of the point form, with a squared denominator. The far coefficient comes
// from the caller as 4/π. Example: q = 100, H = 10, m = n = 1 gives 1.2732·10·1/2² ≈ 3.18.
double lineLoadPressure(double q, double m, double n, double H, double fourOverPi) {
  if (m <= kM04) return kLineNear * q / H * n / std::pow(k016 + n * n, 2);
  return fourOverPi * q / H * m * m * n / std::pow(m * m + n * n, 2);
}

// a1 and a2 are the angles from the vertical to the two strip edges, so b is the angle the strip
// subtends at the depth. Example: a 2-wide strip centred on the wall at depth 1 gives a1 = π/4 and
// a2 = −π/4, so b = π/2 and the pressure is (2/π)q(π/2 − 1) ≈ 0.363q.
double stripLoadPressure(double q, double a1, double a2, double twoOverPi) {
  const double b = a1 - a2;
  return twoOverPi * q * (b - std::sin(b) * std::cos(a1 + a2));
}

// Kind 3 is a strip and kind 2 a line load; any other kind is taken as a point load. The strip
// form uses x and zs directly, and the others use them scaled by H. zs must be positive for the
// strip angles; surchargeAtDepth only passes whole slices of at least dz.
double surchargeLateralPressure(int32_t kind, double load, double x, double stripWidth, double zs, double H) {
  const double m = x / H;
  const double n = zs / H;
  if (kind == 3) {
    const double a1 = std::atan((x + stripWidth / 2.0) / zs);
    const double a2 = std::atan((x - stripWidth / 2.0) / zs);
    return stripLoadPressure(load, a1, a2, 2.0 / kPi);
  }
  if (kind == 2) return lineLoadPressure(load, m, n, H, 4.0 / kPi);
  return pointLoadPressure(load, m, n, H);
}

// Sums, over every surcharge, the lateral pressure at wall depth z into ep.surchargePressure. The
// result is reset first, so each early return leaves it at zero.
void surchargeAtDepth(ProblemData& pd, double z) {
  EarthPressureData& ep = pd.earthPressure;
  const SoilData& soil = pd.soil;
  ep.surchargePressure = 0.0;
  if (soil.numSurcharges <= 0) return;
  const double H = soil.wall.freeHeight;
  // The formulas scale by the free height; without one there is no pressure
  // to give (the generators refuse such a wall before they get here).
  if (!(H > 1e-6)) return;
  // The depth below a loaded surface is sampled at 200 slices over the wall
  // length; the pressure at a depth is that of the deepest slice above it.
  const double L = pd.geometry.wallLength();
  // Example: a wall length of 40 gives slices of 0.2.
  const double dz = L / 200.0;
  if (!(dz > 0.0)) return;
  double total = 0.0;
  for (int i = 0; i < soil.numSurcharges; ++i) {
    const Surcharge& s = soil.surcharges[static_cast<size_t>(i)];
    // zv shifts the wall depth to the depth below that surcharge's loaded surface.
    const double ze = z + s.zv;
    // The two loops after the floor correct its rounding so that k·dz is the deepest slice
    // strictly above ze. Example with dz = 0.2: ze = 1.05 gives k = 5 (depth 1.0), but ze = 1.0
    // gives k = 4 (depth 0.8).
    double kf = std::floor(ze / dz);
    // Depths past the wall length are held at the bottom slice, where zs equals the wall length.
    if (kf > 200.0) kf = 200.0;
    int k = kf < 0.0 ? 0 : static_cast<int>(kf);
    while (k >= 1 && !(k * dz < ze)) --k;
    while (k < 200 && (k + 1) * dz < ze) ++k;
    // A depth within the first slice below the loaded surface gets no pressure from that
    // surcharge.
    if (k < 1) continue;
    total += surchargeLateralPressure(s.kind, s.load * s.factor, s.x, s.width, k * dz, H);
  }
  ep.surchargePressure = total;
}

// Prints the wall, surcharge and soil data and sets, as it goes, the slope surface pressure and
// the current surcharge. It ends the run if the layer split found no layer at the excavation level
// or needed too many layers. The stops come after the echo, so the report shows the data that
// failed.
void echoWallSurchargeSoil(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  const SoilData& soil = pd.soil;
  const WallInformation& w = soil.wall;
  const UnitLabels& lb = pd.labels;
  OutputChannel& rep = pd.files.report;
  const bool english = pd.control.unitsUS();
  // In US units the depths are divided by 12 for printing, which matches the FT heading of the
  // soil table.
  const double depthScale = english ? 12.0 : 1.0;
  const std::string& depthLab = english ? lb.depthLabel : lb.lengthLabel3;

  rep.write(
      "(///6X,'**************************************************'/6X,'*                WALL INFORMATION                *'/6X,'**************************************************'/)");
  rep.write(
      "(/6X,'FREE HEIGHT OF WALL                    = ',1P,E10.3,A3/6X,'WIDTH FOR EARTH PRESSURE, WA           = ',1P,E10.3,A3/6X,'WIDTH FOR SOIL RESISTANCE, WP          = ',1P,E10.3,A3/6X,'DEPTH TO THE WATER TABLE AT BACKFILL   = ',1P,E10.3,A3/6X,'DEPTH TO THE WATER TABLE AT EXCAVATION = ',1P,E10.3,A3/6X,'UNIT WEIGHT OF WATER                   = ',1P,E10.3,A4,A1,A2,A2,A1/6X,'SLOPE OF THE BACKFILL (deg.)           = ',1P,E10.3/6X,'SLOPE OF THE EXCAVATION GROUND (deg.)  = ',1P,E10.3/6X,'MODIFICATION FOR ACTIVE EARTH PRESSURE = ',1P,E10.3/)",
      {w.freeHeight / depthScale, depthLab, w.widthActive, lb.lengthLabel3, w.widthPassive, lb.lengthLabel3,
       w.waterDepthBackfill / depthScale, depthLab, w.waterDepthExcavation / depthScale, depthLab, ep.gammaW,
       lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.threeLabel, w.backfillSlope, w.excavationSlope,
       w.activeModifier});
  if (pd.geometry.adjustSectionOption > 0) rep.write("(6X,'* ADJUST SECTION PROPERTIES BASED ON WA=WP')");

  rep.write(
      "(//6X,'**************************************************'/6X,'*              SURCHARGE INFORMATION             *'/6X,'**************************************************'/)");
  rep.write("(/6X,'UNIFORM SURFACE PRESSURE     =',1P,E10.3,A4,A1,A2,A2,A1)",
            {w.uniformSurfacePressure, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.twoLabel});

  // Reset so that a level or negative backfill slope leaves no equivalent pressure.
  ep.equivalentSlopePressure = 0.0;
  const double beta = w.backfillSlope;
  if (beta > 0.0) {
    // The weight of the soil wedge above the level of the wall top, spread as
    // a surface pressure on the level of the excavation line.
    const EarthPressureLayer& l1 = ep.layers[1];
    const double z1 = soil.layers[0].xTop;
    ep.equivalentSlopePressure = std::tan(beta / kDegreesPerRadian) * l1.gamma *
                                 std::sin((45.0 - l1.phi / 2.0) / kDegreesPerRadian) * (ep.H - z1) /
                                 std::sin((45.0 - beta + l1.phi / 2.0) / kDegreesPerRadian);
    rep.write(
        "(/6X,'EQUIVALENT SURFACE PRESSURE  =',1P,E10.3,A4,A1,A2,A2,A1/6X,'DUE TO SLOPE OF BACKFILL'/6X,'STARTS AT EXCAVATION LINE')",
        {ep.equivalentSlopePressure, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.twoLabel});
  }

  for (int i = 0; i < soil.numSurcharges; ++i) {
    const Surcharge& s = soil.surcharges[static_cast<size_t>(i)];
    // cs is overwritten for each surcharge, so after the loop it holds the last surcharge of kind
    // 1 to 3. Only strips set bs, and other kinds leave it unchanged.
    CurrentSurcharge& cs = ep.currentSurcharge;
    const int number = i + 1;
    if (s.kind == 1) {
      rep.write(
          "(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'POINT LOAD                   = ',E10.3,A4/6X,'HORIZONTAL DISTANCE BETWEEN  = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E10.3/)",
          {number, s.load, lb.forceLabel4, s.x, lb.lengthLabel3, s.zv, lb.lengthLabel3, s.factor});
      cs.QP = s.load;
      cs.QL = 0.0;
      cs.qs = 0.0;
      cs.x = s.x;
    } else if (s.kind == 2) {
      rep.write(
          "(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'LINE LOAD                    = ',E10.3,A4,A1,A2/6X,'HORIZONTAL DISTANCE BETWEEN  = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E10.3/)",
          {number, s.load, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, s.x, lb.lengthLabel3, s.zv, lb.lengthLabel3,
           s.factor});
      cs.QP = 0.0;
      cs.QL = s.load;
      cs.qs = 0.0;
      cs.x = s.x;
    } else if (s.kind == 3) {
      rep.write(
          "(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'STRIP LOAD                   = ',E10.3,A4,A1,A2,A2,A1/6X,'WIDTH OF THE STRIP LOAD      = ',E10.3,A3/6X,'HORIZONTAL DISTANCE BETWEEN  = ',E10.3,A3/6X,'WALL AND MIDDLE OF STRIP WIDTH          '/6X,'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E10.3/)",
          {number, s.load, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.twoLabel, s.width,
           lb.lengthLabel3, s.x, lb.lengthLabel3, s.zv, lb.lengthLabel3, s.factor});
      cs.QP = 0.0;
      cs.QL = 0.0;
      cs.qs = s.load;
      cs.x = s.x;
      cs.bs = s.width;
    }
  }

  rep.write(
      "(//6X,'**************************************************'/6X,'*                SOIL INFORMATION                *'/6X,'**************************************************'/)");
  // The soil table is printed only when the units are US or SI.
  if (pd.control.unitsUS() || pd.control.unitsSI()) {
    if (pd.control.unitsSI()) {
      rep.write(
          "(/7X,'         TOTAL   COHESION/       TOTAL UNIT'/7X,'LAYER  THICKNESS STRENGTH    PHI   WEIGHT   DRAINED  ZTOP'/7X,'NO.',6X,' M',8X,'kPa',7X,'DEG',3X,'kN/M^3',4X,'T OR F',3X,' M')");
    } else {
      rep.write(
          "(/7X,'         TOTAL   COHESION/       TOTAL UNIT'/7X,'LAYER  THICKNESS STRENGTH    PHI   WEIGHT   DRAINED  ZTOP'/7X,'NO.',6X,'FT',8X,'PSI',7X,'DEG',5X,'PCI',5X,'T OR F',3X,'FT')");
    }
    std::vector<FieldValue> rows;
    rows.reserve(static_cast<size_t>(ep.numLayers) * 7);
    for (int i = 1; i <= ep.numLayers; ++i) {
      const EarthPressureLayer& l = ep.layers[static_cast<size_t>(i)];
      rows.emplace_back(i);
      rows.emplace_back(l.thickness / depthScale);
      rows.emplace_back(l.c);
      rows.emplace_back(l.phi);
      rows.emplace_back(l.gamma);
      rows.emplace_back(Logical{l.drained});
      rows.emplace_back(l.top / depthScale);
    }
    // All layers go out in one write, with seven values per layer matching the seven edit
    // descriptors of the format.
    rep.write("(7X,I3,F9.1,F10.1,F10.1,F9.3,5X,L1,F10.2)", rows);
  }

  // An excavationLayer below 1 means no layer begins at the excavation depth.
  if (ep.excavationLayer < 1) {
    programStop("1",
                "NO SOIL LAYER STARTS AT THE EXCAVATION LEVEL: THE SOIL LAYERS MUST REACH BELOW "
                "THE FREE HEIGHT OF THE WALL",
                kWallInformationGroup, pd.soil.wall.line);
  }
  if (ep.layerOverflow) {
    programStop("2",
                "THE SOIL LAYERS SPLIT AT THE EXCAVATION LEVEL AND THE WATER TABLE NEED MORE THAN "
                "21 COMPUTATIONAL LAYERS",
                kSoilCountGroup, pd.soil.countLine);
  }
}

}  // namespace torvek
