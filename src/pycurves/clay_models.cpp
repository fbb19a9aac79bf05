#include "pycurves/soil_model.h"

// Stand-ins until these models are built: each reports its layer as not yet
// supported and ends the run, so that no curve is ever invented.
namespace torvek {

void softClayCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "SOFT CLAY"); }
void stiffClayFreeWaterCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "STIFF CLAY WITH FREE WATER"); }
void stiffClayNoFreeWaterCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "STIFF CLAY WITHOUT FREE WATER"); }

}  // namespace torvek
