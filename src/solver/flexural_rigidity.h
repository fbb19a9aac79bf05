#pragma once
#include "input/problem_data.h"

namespace torvek {

// Fills EI for stations 0 .. N from the wall sections: elastic sections
// interpolated between their top and bottom rigidity, nonlinear sections
// from their moment-curvature table at the curvature of the current
// deflections. With `scaled` and adjustSectionOption 1 the rigidity is
// scaled by the width for earth pressure over the section's reference
// diameter (times 1000 in SI units).
void evaluateFlexuralRigidity(ProblemData& pd, bool scaled);

// Checks, before the iterations, that the sections can give every station a
// rigidity: at least one wall section, each naming an existing cross
// section; a usable table for every nonlinear one; and for the section
// scaling a wall record with a positive width and positive reference
// diameters. A fault ends the run with a message naming it.
void checkSectionsForAnalysis(ProblemData& pd);

}  // namespace torvek
