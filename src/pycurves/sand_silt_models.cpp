#include "pycurves/soil_model.h"

// Stand-ins until these models are built: each reports its layer as not yet
// supported and ends the run, so that no curve is ever invented.
namespace torvek {

void sandCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "SAND"); }
void siltCurves(ProblemData& pd, int v) { soilModelNotYetSupported(pd, v, "SILT"); }

}  // namespace torvek
