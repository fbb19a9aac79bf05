// Resultant forces (per unit width of wall) of the active earth pressure and
// of the water pressure of every layer above the excavation level.
#include <cmath>
#include <ostream>

#include "pressure/earth_pressure_steps.h"
#include "pressure/surcharge.h"
#include "text/layout_writer.h"

namespace torvek {

namespace {

// The rounded factors for 4/pi and 2/pi, as single-precision values.
constexpr double k4OverPi = static_cast<double>(1.273f);
constexpr double k2OverPi = static_cast<double>(0.6366f);

// Lateral pressure of the current surcharge at depth z below the wall top.
double currentSurchargePressure(const CurrentSurcharge& cs, double z, double H) {
  const double m = cs.x / H;
  const double n = z / H;
  double sigma = 0.0;
  if (cs.QP > kSurchargeThreshold) sigma += pointLoadPressure(cs.QP, m, n, H);
  if (cs.QL > kSurchargeThreshold) sigma += lineLoadPressure(cs.QL, m, n, H, k4OverPi);
  if (cs.qs > kSurchargeThreshold) {
    const double b = (cs.bs / 2.0) / H;
    const double a1 = std::atan((m + b) / n);
    const double a2 = std::atan((m - b) / n);
    sigma += stripLoadPressure(cs.qs, a1, a2, k2OverPi);
  }
  return sigma;
}

}  // namespace

void computeLayerResultants(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  const UnitLabels& lb = pd.labels;
  OutputChannel& rep = pd.files.report;
  const double depthScale = pd.control.unitsUS() ? 12.0 : 1.0;
  const int i0 = ep.excavationLayer;
  auto layer = [&](int i) -> EarthPressureLayer& { return ep.layers[static_cast<size_t>(i)]; };

  rep.write(
      "(//6X,'**************************************************'/6X,'*      ACTIVE EARTH PRESSURE OF EACH LAYER       *'/6X,'**************************************************'//6X,' LAYER     PA1     Z1        PA2     Z2        PA3     Z3','        PA4')");
  rep.write("(6X,'  NO',4X,A4,A1,A2,1X,3X,A3,4X,A4,A1,A2,1X,3X,A3,4X,A4,A1,A2,1X,3X,A3,4X,A4,A1,A2)",
            {lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.depthLabel2, lb.forceLabel4, lb.slashLabel,
             lb.lengthLabel2, lb.depthLabel2, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.depthLabel2,
             lb.forceLabel4, lb.slashLabel, lb.lengthLabel2});

  for (int i = 1; i <= i0 - 1; ++i) {
    EarthPressureLayer& l = layer(i);
    const double t = l.thickness;
    const double mA = l.modifier;
    l.PA1 = mA * t * l.Ka * l.overburden;
    // The surcharge of the retained height, integrated over ten slices.
    const double dz = t / 10.0;
    for (int j = 1; j <= 10; ++j) {
      l.PA1 += dz * currentSurchargePressure(ep.currentSurcharge, l.top + j * dz, ep.H);
    }
    const double gammaEff = (l.submerged && l.drained) ? l.gamma - ep.gammaW : l.gamma;
    l.Z1 = l.top + t / 2.0;
    l.Z2 = l.top + 2.0 * t / 3.0;
    l.PA2 = 0.5 * l.Ka * mA * t * t * gammaEff;
    l.PA3 = -t * 2.0 * l.c * l.sqrtKa * mA;
    if (l.PA1 + l.PA3 < 0.0) {
      // Tension at the top of the layer: only the compressed part below the
      // crack pushes on the wall, as a triangle.
      const double cohesion = 2.0 * l.c * l.sqrtKa;
      const double pb = l.Ka * layer(i + 1).overburden - cohesion;
      const double pt = l.Ka * l.overburden - cohesion;
      l.zc = (pb - pt) != 0.0 ? t * pb / (pb - pt) : 0.0;
      l.PA1 = l.PA2 = l.PA3 = 0.0;
      l.PA4 = pb > 0.0 ? 0.5 * mA * l.zc * pb : 0.0;
      l.Z3 = (l.top + t) - l.zc / 3.0;
    }
    rep.write("(6X,I4,3(1X,F10.2,1X,F6.2),1X,F10.2)",
              {i, l.PA1, l.Z1 / depthScale, l.PA2, l.Z2 / depthScale, l.PA3, l.Z3 / depthScale, l.PA4});
  }

  // Water: only when the water table lies above the excavation level. A
  // water table at or below the bottom of the layer table has no layer top
  // (iw = 0): the retained soil is dry.
  const int iw = ep.waterLayer;
  if (iw >= 1 && iw < i0) {
    rep.write(
        "(//6X,'**************************************************'/6X,'*      ACTIVE WATER PRESSURE OF EACH LAYER       *'/6X,'**************************************************'//6X,' LAYER    PW1     Z1       PW2      Z2                '/6X,'  NO',4X,A4,A1,A2,1X,1X,A3,5X,A4,A1,A2,1X,2X,A3/)",
        {lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.depthLabel2, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2,
         lb.depthLabel2});
    for (int j = iw; j <= i0 - 1; ++j) {
      EarthPressureLayer& l = layer(j);
      ep.waterPressureMode = 1;
      const double d = l.top;
      const double t = l.thickness;
      if (!l.drained) {
        l.PW1 = l.PW2 = 0.0;
        continue;
      }
      if (d < ep.zw) continue;
      l.PW1 = -(d - ep.zw) * ep.gammaW * t * l.modifier;
      l.PW2 = -0.5 * ep.gammaW * t * t * l.modifier;
      rep.write("(6X,I2,2(1X,F10.2,1X,F6.2))", {j, -l.PW1, l.Z1 / depthScale, -l.PW2, l.Z2 / depthScale});
    }
  }

  double F = 0.0;
  for (int i = 1; i <= i0 - 1; ++i) {
    const EarthPressureLayer& l = layer(i);
    F += l.PA1 + l.PA2 + l.PA3 + l.PA4 - l.PW1 - l.PW2;
  }
  ep.netActiveForce = F;
  if (F < kDepthTolerance) {
    // The same message, in the same layout, on the error stream and the report.
    static constexpr const char* kNegativeNet = "(//5X,'Net active pressure is negative.'/)";
    pd.files.err() << formatLayout(kNegativeNet).text;
    rep.write(kNegativeNet);
  }
}

}  // namespace torvek
