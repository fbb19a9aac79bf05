#include "pycurves/soil_model.h"

// Stand-ins until these models are built: each reports its layer as not yet
// supported and ends the run, so that no curve is ever invented.
namespace torvek {

void strongRockCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "ROCK"); }
void weakRockCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "WEAK ROCK"); }

}  // namespace torvek
