#pragma once
// Carried construction stages (a negative stage option): each stage starts
// from the wall the stage before left. A tie-back or strut installed in a
// stage acts only on the movement after its installation,
//     force on the wall = F0 - k (w - w_install),
// where w_install is the deflection of its station at the end of the stage
// before (zero in the first stage). In the equations this is the spring k
// of the support plus a load k w_install at its station; the soil springs,
// loads and earth pressures are the stage's own, as in every stage.
#include "input/problem_data.h"

namespace torvek {

// Refuses a stage whose stations differ from those of the stage before: its
// deflections could not be carried station by station.
void checkCarriedGeometry(ProblemData& pd, int geometryLine);

// Before the solution of a carried stage: finds for each tie-back and strut
// whether it was present in the stage before (the same kind at the same
// station, in the order of the support list), takes over or sets its
// installation deflection, and adds k w_install to the load at its station.
void installCarriedSupports(ProblemData& pd);

// The installation deflection of a support-list entry: zero outside carried
// stages, so that every force keeps the form F0 - k (w - w_install).
double installDeflection(const ProblemData& pd, int entry);

// The report block of a carried stage that has results: each support with
// the stage that installed it and its installation deflection.
void writeCarriedSupports(ProblemData& pd);

// After the solution of a carried stage: keeps its deflections and its
// supports for the next stage.
void keepCarriedStage(ProblemData& pd);

}  // namespace torvek
