// The active earth-pressure profile of the generated options: the pressures
// of every layer evaluated point by point (one inch or 0.05 m apart), the
// apparent diagrams of the anchored-wall options, and the pressure file that
// the station-load step reads back.
#include "pressure/pressure_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "pressure/surcharge.h"
#include "text/free_record.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

// The small positive stand-in for a pressure that would be zero or negative,
// distinct at every point; formed in single precision like the reference
// computation so the written profile matches it.
double tinyValue(int k) { return static_cast<double>(static_cast<float>(k) * 1.0e-12f); }

constexpr double kSmallSurface = static_cast<double>(1.0e-6f);

// The depth written for the toe row. The file keeps five digits of every
// depth; the toe rounded down to them would lie above the toe station, which
// would then take the load of the station above it. So the depth is rounded
// up where five digits fall short of it (by less than a thousandth of an
// inch on any wall).
double toeDepthInFile(double toe) {
  if (!(toe > 0.0) || !std::isfinite(toe)) return toe;
  const double unit = std::pow(10.0, std::floor(std::log10(toe)) + 1.0 - 5.0);
  const double nearest = std::round(toe / unit) * unit;
  return nearest < toe * (1.0 - 1e-12) ? nearest + unit : toe;
}

// Per-layer linear pressures: value at the layer top plus slope times the
// depth below the top.
struct LayerLines {
  double pawTop = 0, pawSlope = 0;  // active with drained-layer water
  double paTop = 0, paSlope = 0;    // active soil pressure
  double gTop = 0;                  // active pressure of the soil weight (slope of p_a)
  double pTop = 0, pSlope = 0;      // passive
  double rTop = 0, rSlope = 0;      // at rest
  double water = 0;                 // water pressure per unit depth below zw
  double sq = 0, sqn = 0;           // surface-pressure part and its net part
};

}  // namespace

void generatePressureProfile(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  const int option = pd.control.earthPressureOption;
  const bool english = pd.control.unitsUS();
  const double f = english ? 1.0 : 20.0;
  const double fPrime = english ? 1.0 : 1.0 / 20.0;  // nominal point spacing
  const int nl = ep.numLayers;
  const int i0 = ep.excavationLayer;
  const double H = ep.H, zw = ep.zw, zwe = ep.zwe, gw = ep.gammaW;
  auto layer = [&](int i) -> EarthPressureLayer& { return ep.layers[static_cast<size_t>(i)]; };

  // Points per layer and the row count the pressure file announces; it
  // matches the points when the last layer ends at the wall bottom.
  int points = 1;
  for (int L = 1; L <= nl; ++L) {
    const int n = static_cast<int>(std::round(f * layer(L).thickness));
    if (n > 0) points += n;
  }
  const double Lw = pd.geometry.wallLength();
  double announcedD = 1.0 + std::round(f * (Lw - layer(nl).top));
  for (int L = 1; L <= nl - 1; ++L) {
    const double n = std::round(f * layer(L).thickness);
    if (n > 0) announcedD += n;
  }
  if (announcedD > points) {
    // Named by the last soil layer, whose bottom falls short.
    const int last = std::clamp(pd.soil.numLayers, 1, kMaxSoilLayers);
    inputError(kSoilLayerGroup, pd.soil.layers[static_cast<size_t>(last - 1)].line,
               "LAYER " + std::to_string(last) +
                   ": THE SOIL LAYERS END ABOVE THE BOTTOM OF THE WALL; THE EARTH PRESSURE PROFILE MUST REACH THE "
                   "WALL BOTTOM");
  }
  const int announced = std::max(1, static_cast<int>(announcedD));
  if (points > pd.work.count) {
    tooMuchData(pd, kSoilCountGroup, pd.soil.countLine,
                "THE EARTH PRESSURE PROFILE NEEDS " + std::to_string(points) + " POINTS; THE WORKING STORAGE HOLDS " +
                    std::to_string(pd.work.count));
  }

  std::vector<double>* col[kSoilPressureArray + 1];
  for (int j = 1; j <= kSoilPressureArray; ++j) col[j] = &tableColumn(pd, j);
  auto c = [&](int j, int k) -> double& { return (*col[j])[static_cast<size_t>(k - 1)]; };
  for (int j = 1; j <= kSoilPressureArray; ++j) std::fill(col[j]->begin(), col[j]->begin() + points, 0.0);

  // First row, at the top of layer 1.
  const EarthPressureLayer& l1 = layer(1);
  const double top1 = l1.Ka * l1.overburden * l1.modifier;
  c(1, 1) = l1.top;
  c(2, 1) = top1;
  c(5, 1) = l1.Kp * l1.overburden * l1.modifier;
  // At rest, the analogue of columns 2 and 5 of this row.
  c(6, 1) = l1.K0 * l1.overburden * l1.modifier;
  c(4, 1) = c(9, 1) = l1.overburden > 0.0 ? top1 : 0.0;
  c(12, 1) = option == 5 ? 0.0 : c(4, 1);

  double F = 0.0, Fs = 0.0, prevC2 = 0.0, prevPa = 0.0;
  double slopePAbove = 0.0, slopeRAbove = 0.0;
  int k = 1;
  int E = 0;
  const double sigma0 = i0 >= 1 ? layer(i0).overburden : 0.0;
  for (int L = 1; L <= nl; ++L) {
    const EarthPressureLayer& l = layer(L);
    const double m = l.modifier;
    const double gEff = (l.drained && l.submerged) ? l.gamma - gw : l.gamma;
    const double gwd = (l.submerged && l.drained && ep.waterPressureMode == 1) ? gw : 0.0;
    const double gwu = (l.submerged && !l.drained) ? gw : 0.0;
    const double cKa = 2.0 * l.c * l.sqrtKa;
    const double cKp = 2.0 * l.c * l.sqrtKp;
    const double ud = gwd * (l.top - zw);
    LayerLines ln;
    if (L < i0) {
      ln.pawTop = m * (l.Ka * l.overburden - cKa + ud);
      ln.pawSlope = m * (l.Ka * gEff + gwd);
      ln.paTop = m * (l.Ka * l.overburden - cKa);
      ln.paSlope = m * (l.Ka * gEff - gwu);
      ln.gTop = m * l.Ka * l.overburden;
      ln.pTop = m * (l.Kp * l.overburden + cKp + ud);
      ln.pSlope = m * (l.Kp * gEff + gwd);
      ln.rTop = m * ((l.overburden + 2.0 * l.c) * l.K0 + ud);
      ln.rSlope = m * (l.K0 * gEff + gwd);
      slopePAbove = ln.pSlope;
      slopeRAbove = ln.rSlope;
    } else {
      // Below the excavation the retained soil acts as a surcharge of the
      // overburden at the excavation level.
      ln.pawTop = H < zw ? m * (l.Ka * sigma0 - cKa) : m * (l.Ka * sigma0 - cKa + gwd * (H - zw));
      ln.paTop = m * (l.Ka * sigma0 - cKa);
      ln.gTop = m * l.Ka * sigma0;
      ln.pTop = m * (l.Kp * sigma0 + cKp + ud);
      ln.rTop = m * ((sigma0 + 2.0 * l.c) * l.K0 + ud);
      ln.pSlope = slopePAbove;
      ln.rSlope = slopeRAbove;
    }
    ln.water = m * (gwd + gwu);
    const double qL = l.surchargeAtTop;
    ln.sq = m * l.Ka * qL;
    ln.sqn = qL < kSmallSurface ? 0.0 : std::max(0.0, m * (l.Ka * qL - cKa));

    const int nL = static_cast<int>(std::round(f * l.thickness));
    for (int j = 1; j <= nL; ++j) {
      ++k;
      const double z = l.top + j * l.thickness / nL;
      const double d = z - l.top;
      const double paw = ln.pawTop + ln.pawSlope * d;
      double pa = ln.paTop + ln.paSlope * d;
      const double g = ln.gTop + ln.paSlope * d;
      const double W = ln.water * (z - zw);
      const double P = ln.pTop + ln.pSlope * d;
      const double R = ln.rTop + ln.rSlope * d;
      surchargeAtDepth(pd, z);
      const double s = ep.surchargePressure;
      const double ue = z > zwe ? gw * (z - zwe) : 0.0;
      const double ux = z > zwe ? gw * (std::min(z, H) - zwe) : 0.0;

      c(1, k) = z;
      c(5, k) = P + s;
      c(6, k) = R + s;
      c(10, k) = s;
      c(11, k) = 0.0;
      c(9, k) = ln.sq;
      c(7, k) = g - ln.sq;
      c(8, k) = W - m * ue;
      c(4, k) = s + ln.sqn;

      double c2 = option == 3 ? paw : paw + s;
      if (l.submerged) c2 -= m * ux;
      if (c2 < kDepthTolerance) c2 = tinyValue(k);
      double c3 = paw;
      if (l.submerged) c3 -= m * ux;
      if (c3 < kDepthTolerance) c3 = tinyValue(k);
      c3 -= ln.sqn;
      c(2, k) = c2;
      c(3, k) = c3;

      double w = c(8, k);
      if (pa < kDepthTolerance) {
        if (w > kDepthTolerance) {
          w += pa;
          if (w < kDepthTolerance) w = tinyValue(k);
        }
        pa = tinyValue(k);
      }
      c(12, k) = pa + w + s;
      c(13, k) = -m * cKa;
      if (c(7, k) + c(8, k) + c(9, k) + c(13, k) < kSurchargeThreshold) c(13, k) = -(c(7, k) + c(8, k) + c(9, k));
      c(kNetWaterArray, k) = w;
      c(kSoilPressureArray, k) = pa;

      if (L < i0) {
        F += fPrime * (prevC2 + c2) / 2.0;
        Fs += fPrime * (prevPa + pa) / 2.0;
      }
      prevC2 = c2;
      prevPa = pa;
    }
    if (L == i0 - 1) E = k;
  }
  ep.profileForce = F;
  ep.profileSoilForce = Fs;
  ep.excavationPoint = E;
  ep.pressurePointCount = announced;

  if (option == 3 || option == 5 || option == 6) {
    const ApparentDiagram dg = apparentDiagram(pd, option);
    const double m1 = l1.modifier, s1 = l1.overburden;
    for (int p = 2; p <= E; ++p) {
      const double z = c(1, p);
      c(2, p) = apparentPressure(dg, dg.pMax, z);
      const double v = apparentPressure(dg, dg.p2, z);
      c(11, p) = v;
      if (option == 3) {
        c(12, p) = v + c(10, p) + c(kNetWaterArray, p);
      } else if (option == 5) {
        c(12, p) = v + c(10, p);
        const double t = dg.p2 != 0.0 ? v * (l1.Ka * s1 * m1) / dg.p2 : 0.0;
        c(9, p) = t;
        c(7, p) = v - t;
        c(8, p) = 0.0;
      } else {
        c(12, p) = v + c(10, p);
        c(7, p) = dg.Kprime * m1 * dg.gammaAvg * z;
        c(9, p) = dg.Kprime * m1 * s1;
        c(8, p) = 0.0;
        if (dg.sand) {
          c(13, p) = 0.0;
        } else {
          const double cohesion = 4.0 * dg.cAvg * m1;
          c(13, p) = c(7, p) + c(9, p) - cohesion < 0.0 ? -(c(7, p) + c(9, p)) : -cohesion;
        }
      }
    }
    if (option == 5) {
      for (int p = std::max(E, 1) + 1; p <= k; ++p) {
        const double pa = c(kSoilPressureArray, p);
        const double sq = c(9, p);
        c(7, p) = std::max(0.0, pa - sq) + c(kNetWaterArray, p);
        c(8, p) = 0.0;
        c(9, p) = std::min(pa, sq);
      }
    }
  }

  OutputChannel file;
  if (!openIntermediateForWriting(pd, file, IntermediateFile::PressureProfile)) {
    fileFailure("PRESSURE FILE", pd.files.pressureFileName(), "THE FILE CANNOT BE OPENED FOR WRITING");
  }
  // The profile stops at the toe. Whole points per layer put the point
  // nearest the wall bottom up to a point above or below it; a row below the
  // toe would load a station beyond the wall, one above it would leave the
  // toe station short. So the points above the toe are written as they are,
  // and the last row lies at the toe: interpolated between the points either
  // side of it, or the point itself when that lies within a point of it.
  int rows = std::min(announced, k);
  for (int p = 1; p <= k; ++p) {
    if (c(1, p) >= Lw - kDepthTolerance) {
      rows = p;
      break;
    }
  }
  std::array<double, kProfileColumns + 1> toeRow{};
  for (int j = 1; j <= kProfileColumns; ++j) toeRow[static_cast<size_t>(j)] = c(j, rows);
  const double below = c(1, rows);
  const double above = rows > 1 ? c(1, rows - 1) : below;
  if (rows > 1 && std::fabs(below - Lw) > kDepthTolerance && below > Lw - fPrime && below > above) {
    // Between the two points, or (soil layers ending a rounding above the
    // toe) on the line of the last two points.
    const double t = (Lw - above) / (below - above);
    for (int j = 2; j <= kProfileColumns; ++j) {
      toeRow[static_cast<size_t>(j)] = c(j, rows - 1) + t * (c(j, rows) - c(j, rows - 1));
    }
  }
  if (rows > 1 && below > Lw - fPrime) toeRow[1] = toeDepthInFile(Lw);
  ep.pressurePointCount = rows;
  writeFreeRecord(file, {rows});
  for (int p = 1; p <= rows; ++p) {
    auto v = [&](int j) { return p == rows ? toeRow[static_cast<size_t>(j)] : c(j, p); };
    file.write("(13(1X,E12.5))", {v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11), v(12), v(13)});
  }
  // The profile is read back at once: a file cut short by a full disk must
  // end the run as a file failure, not be read as an input that ends early.
  closeChecked(file, "PRESSURE FILE");
  keepIntermediate(pd, file, IntermediateFile::PressureProfile);
  ep.profileWritten = true;
}

}  // namespace torvek
