// Effective overburden at the layer tops and the earth-pressure coefficients
// of every computational layer.
#include <cmath>

#include "input/constants.h"
#include "pressure/earth_pressure_steps.h"

namespace torvek {

void computeOverburden(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  const int nl = ep.numLayers;
  auto layer = [&](int i) -> EarthPressureLayer& { return ep.layers[static_cast<size_t>(i)]; };

  // The slope surcharge of a sloping backfill acts from the excavation line
  // down; H > 0 is guaranteed by the layer-table checks.
  const double qeq = ep.equivalentSlopePressure;
  bool slopePending = qeq > 0.0;
  layer(1).overburden = ep.q;
  for (int i = 1; i <= nl; ++i) layer(i).surchargeAtTop = ep.q;

  double d = layer(1).top;
  for (int i = 2; i <= nl; ++i) {
    d += layer(i - 1).thickness;
    layer(i).overburden = layer(i - 1).gamma * layer(i - 1).thickness + layer(i - 1).overburden;
    // Compared within the depth tolerance: the running sum of thicknesses
    // need not reproduce H to the last bit.
    if (slopePending && std::fabs(d - ep.H) <= kDepthTolerance) {
      layer(i).overburden += qeq;
      for (int j = i; j <= nl; ++j) layer(j).surchargeAtTop = ep.q + qeq;
      slopePending = false;
    }
  }

  const UnitLabels& lb = pd.labels;
  OutputChannel& rep = pd.files.report;
  const double depthScale = pd.control.unitsUS() ? 12.0 : 1.0;
  rep.write(
      "(//6X,'**************************************************'/6X,'*            EFFECTIVE OVERBURDEN STRESS         *'/6X,'**************************************************'//6X,'          DEPTH                     STRESS       ')");
  rep.write("(16X,A3,22X,A4,A1,A2,A2,A1)",
            {lb.depthLabel2, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2, lb.powerLabel, lb.twoLabel});
  for (int i = 1; i <= nl; ++i) {
    EarthPressureLayer& l = layer(i);
    if (l.submerged) l.overburden -= (l.top - ep.zw) * ep.gammaW;  // effective from here on
    rep.write("(12X,1P,E10.3,17X,1P,E10.3)", {l.top / depthScale, l.overburden});
  }
}

void computeCoefficients(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  OutputChannel& rep = pd.files.report;
  const double beta = pd.soil.wall.backfillSlope;
  const double betaRad = beta / kDegreesPerRadian;

  rep.write(
      "(//6X,'**************************************************'/6X,'* ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT  *'/6X,'**************************************************'//6X,'  LAYER         ACTIVE EARTH     PASSIVE EARTH(*)','  OPTIONAL EARTH(**)'/6X,'   NO.          COEFFICIENT       COEFFICIENT    ','   COEFFICIENT  ')");
  for (int i = 1; i <= ep.numLayers; ++i) {
    EarthPressureLayer& l = ep.layers[static_cast<size_t>(i)];
    const double phiRad = l.phi / kDegreesPerRadian;
    const double t = std::tan((45.0 - l.phi / 2.0) / kDegreesPerRadian);
    if (beta == 0.0 || l.phi <= std::fabs(beta)) {
      l.Ka = t * t;
      l.sqrtKa = t;
      // The layer's own soil type decides: a sand retained above the
      // excavation cannot stand at a slope steeper than its friction angle.
      if (beta != 0.0 && l.soilType == Sand && l.top < ep.H) {
        static constexpr const char* kWarning =
            "(//'**** WARNING ******'/'THE BACKFILL SLOPE ANGLE SHOULD BE LESS THAN THE ''INTERNAL FRICTION ANGLE OF SAND.')";
        pd.files.monitor.write(kWarning);
        rep.write(kWarning);
      }
    } else {
      // Rankine's coefficient for a backfill sloping at beta.
      const double cb = std::cos(betaRad);
      const double cp = std::cos(phiRad);
      const double r = std::sqrt(cb * cb - cp * cp);
      l.Ka = cb * (cb - r) / (cb + r);
      l.sqrtKa = std::sqrt(l.Ka);
    }
    l.sqrtKp = std::tan((45.0 + l.phi / 2.0) / kDegreesPerRadian);
    l.Kp = l.sqrtKp * l.sqrtKp;
    l.K0 = 1.0 - std::sin(phiRad);
    rep.write("(10X,I2,9X,1P,E10.3,8X,1P,E10.3,8X,1P,E10.3)", {i, l.Ka, l.Kp, l.Kopt});
    l.KaShown = l.Ka;

    // A given coefficient replaces Rankine's and carries no cohesion term.
    if (l.Kopt > kCoefficientThreshold) {
      l.Ka = l.Kopt;
      l.sqrtKa = 0.0;
    } else if (pd.control.earthPressureOption == 5) {
      l.Ka = l.Kopt;  // the uniform-clay diagram takes the coefficient as given, even zero
    }
  }
  rep.write(
      "(/6X,'NOTES:'/6X,'(*)  PASSIVE EARTH COEFFICIENT IS PRINTED ONLY FOR ','REFERENCE, '/6X,'     IT IS NOT USED FOR ANALYSIS'/6X,'(**) OPTIONAL EARTH COEFFICIENT IS USED TO ESTIMATE',' ACTIVE PRESSURE '/6X,'     IF IT IS DIFFERENT THAN ZERO')");
}

}  // namespace torvek
