// Apparent (trapezoidal) pressure diagrams for anchored and braced walls:
// FHWA (option 3), uniform clay (option 5), Terzaghi and Peck (option 6).
#include <algorithm>
#include <cmath>

#include "input/constants.h"
#include "pressure/pressure_profile.h"

namespace torvek {

namespace {

// Single-precision factors of the diagrams.
constexpr double k3_9 = 3.8999998569488525;
constexpr double k1_3 = 1.2999999523162842;
constexpr double kQuarterPi = 0.7853978872299194;
constexpr double k0_65 = 0.6499999761581421;
constexpr double k0_30 = 0.30000001192092896;
constexpr double k0_55 = 0.550000011920929;
constexpr double k0_15 = 0.15000000596046448;

// Amplitude of a diagram carrying `force` (1.3 times the force for one
// support, spread over the supported height for several).
double amplitude(double force, double H, double H1, double Hn, int nsup) {
  if (nsup <= 0) return 0.0;
  if (nsup == 1) return k3_9 * force / (2.0 * H);
  const double spread = H - (H1 + (H - Hn)) / 3.0;
  return spread > 0.0 ? k1_3 * force / spread : 0.0;
}

}  // namespace

double apparentPressure(const ApparentDiagram& d, double p, double z) {
  if (z < d.a) return d.a > 0.0 ? p * z / d.a : p;
  if (z <= d.a + d.u) return p;
  if (d.b > 0.0) return p - (z - d.a - d.u) * p / d.b;
  return p;
}

ApparentDiagram apparentDiagram(const ProblemData& pd, int option) {
  const EarthPressureData& ep = pd.earthPressure;
  const double H = ep.H;
  const double H1 = pd.loads.firstSupportDepth;
  const double Hn = pd.loads.lastSupportDepth;
  const int nsup = pd.loads.numLoadRecords + pd.loads.numRestraints + pd.loads.numSupports;
  const EarthPressureLayer& l1 = ep.layers[1];
  ApparentDiagram d;

  if (option == 3 || option == 5) {
    d.a = 2.0 * H1 / 3.0;
    if (nsup < 2) {
      d.b = 2.0 * (H - H1) / 3.0;
      d.u = H / 3.0;
    } else {
      d.b = 2.0 * (H - Hn) / 3.0;
      d.u = H - d.a - d.b;
    }
    if (option == 5 && pd.soil.numLayers >= 1 && pd.soil.layers[0].soilType == SoftClay) {
      d.a = 0.25 * H;
      d.b = 0.0;
      d.u = 0.75 * H;
    }
    d.pMax = amplitude(ep.profileForce, H, H1, Hn, nsup);
    if (option == 3) {
      d.p2 = amplitude(ep.profileSoilForce, H, H1, Hn, nsup);
    } else {
      // The Rankine pressure at the excavation level of the first layer that
      // starts there (or below it).
      for (int L = 1; L <= ep.numLayers; ++L) {
        const EarthPressureLayer& l = ep.layers[static_cast<size_t>(L)];
        if (l.top < H - kDepthTolerance) continue;
        double sigmaH = l.overburden;
        if (!(std::fabs(l.top - H) <= kDepthTolerance || L == 1)) {
          const EarthPressureLayer& prev = ep.layers[static_cast<size_t>(L - 1)];
          sigmaH = prev.overburden + (l.overburden - prev.overburden) * (H - prev.top) / (l.top - prev.top);
        }
        d.p2 = l.Ka * l.modifier * sigmaH;
        break;
      }
    }
    return d;
  }

  // Terzaghi and Peck: averages over the retained height.
  double sumGammaT = 0.0, strength = 0.0, angle = 0.0, frictional = 0.0;
  for (int L = 1; L <= ep.excavationLayer - 1; ++L) {
    const EarthPressureLayer& l = ep.layers[static_cast<size_t>(L)];
    const double t = l.thickness;
    sumGammaT += l.gamma * t;
    const double sigmaC = sumGammaT;
    if (l.phi >= 1e-10) {
      const double phiRad = l.phi / kDegreesPerRadian;
      strength += t * sigmaC * std::tan(phiRad);
      angle += t * phiRad;
    } else {
      strength += t * l.c;
      angle += t * std::atan2(l.c, sigmaC);
    }
    if (l.phi > 1e-10) frictional += t;
  }
  d.gammaAvg = sumGammaT / H;
  d.cAvg = strength / H;
  const double phiAvg = angle / H;
  if (frictional / H >= 0.5) {
    d.sand = true;
    d.a = 0.0;
    d.u = H;
    d.b = 0.0;
    const double t = std::tan(kQuarterPi - phiAvg / 2.0);
    d.Kprime = k0_65 * t * t;
    d.p2 = d.Kprime * (d.gammaAvg * H + l1.overburden) * l1.modifier;
  } else {
    d.Kprime = 1.0;
    // Stability number of the cut; without cohesion it is unbounded (N >= 6).
    const bool soft = d.cAvg > 0.0 ? d.gammaAvg * H / d.cAvg >= 6.0 : true;
    if (soft) {
      d.a = 0.25 * H;
      d.u = 0.75 * H;
      d.b = 0.0;
    } else {
      d.a = k0_30 * H;
      d.u = k0_55 * H;
      d.b = k0_15 * H;
    }
    d.p2 = std::max(0.0, l1.overburden + d.gammaAvg * H - 4.0 * d.cAvg) * l1.modifier;
  }
  d.pMax = k3_9 * ep.profileForce / (2.0 * H);
  return d;
}

}  // namespace torvek
