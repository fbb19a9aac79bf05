#include "pressure/earth_pressure.h"

#include <cmath>
#include <string>

#include "pressure/earth_pressure_steps.h"
#include "pressure/pressure_profile.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

void clearLayerResultants(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  for (int i = 1; i <= ep.numLayers; ++i) {
    EarthPressureLayer& l = ep.layers[static_cast<size_t>(i)];
    l.PA1 = l.PA2 = l.PA3 = l.PA4 = l.PW1 = l.PW2 = 0.0;
    l.Z1 = l.Z2 = -1000.0;
    l.Z3 = -kDepthTolerance;  // printed for a layer without a crack
    l.zc = 0.0;
    l.submerged = std::fabs(l.top - ep.zw) < kDepthTolerance || l.top > ep.zw;
  }
}

void generateEarthPressure(ProblemData& pd) {
  EarthPressureData& ep = pd.earthPressure;
  ep.profileWritten = false;
  ep.tableRows = 0;
  if (pd.control.earthPressureOption > 6) {
    inputError(kControlGroup, pd.run.controlRecordLine,
               "EARTH PRESSURE OPTION " + std::to_string(pd.control.earthPressureOption) + " IS NOT ONE OF 0 TO 6");
  }

  buildLayerTable(pd);
  echoWallSurchargeSoil(pd);

  const int32_t points = profilePointCapacity(pd);
  if (points > kMaxPressureProfilePoints) {
    inputError(kSoilCountGroup, pd.soil.countLine,
               std::string("THE LAYERS ARE TOO THICK -- THE EARTH PRESSURE PROFILE WOULD NEED ") + "MORE THAN " +
                   std::to_string(kMaxPressureProfilePoints) + " POINTS (ONE PER " +
                   (pd.control.unitsUS() ? "INCH" : "0.05 M") + " OF LAYER THICKNESS)");
  }
  if (acquireWorkingStorage(pd, points) != 0) {
    // Without the storage no profile is written; reading back a profile file
    // left by another problem would load the wall with foreign pressures, so
    // the run ends here.
    returnAtOnce();
  }

  clearLayerResultants(pd);
  computeOverburden(pd);
  computeCoefficients(pd);
  computeLayerResultants(pd);
  generatePressureProfile(pd);
}

}  // namespace torvek
