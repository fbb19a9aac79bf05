#pragma once
// The steps of the earth-pressure generation, in the order the driver runs
// them. Each reads and writes the earth-pressure data of the problem.
#include "input/problem_data.h"

namespace torvek {

// Copies the wall values into the earth-pressure data and builds the table of
// computational layers: the input layers split at the excavation level and at
// the backfill water table; finds the excavation and water layers.
void buildLayerTable(ProblemData& pd);

// Prints the wall, surcharge and soil information, sets the equivalent surface
// pressure of a sloping backfill and the current surcharge; stops the run when
// the layer table has no top at the excavation level or overflowed.
void echoWallSurchargeSoil(ProblemData& pd);

// Number of profile points the working storage must hold for the layer table.
int32_t profilePointCapacity(const ProblemData& pd);

// The most profile points a layer table may ask for: 2,000,000 points (a
// layer 166,000 ft or 100 km thick) already take 21 arrays of 16 MB. A count
// beyond it is a typing error in a thickness, and would tie up gigabytes and
// minutes on points below the wall that are never used.
inline constexpr int32_t kMaxPressureProfilePoints = 2000000;

// Clears the layer resultants and marks the layers below the water table.
void clearLayerResultants(ProblemData& pd);

// Effective overburden stress at every layer top, printed.
void computeOverburden(ProblemData& pd);

// Active, passive and at-rest coefficients of every layer, printed with the
// notes; applies the optional coefficient.
void computeCoefficients(ProblemData& pd);

// Active and water resultants of the layers above the excavation, printed,
// and the net active force with its message.
void computeLayerResultants(ProblemData& pd);

// Lateral pressure of one surcharge at the depth zs below its loaded surface,
// by the elastic solutions as modified for rigid walls (m = x/H, n = zs/H).
// kind 2 line load, 3 strip load, anything else a point load.
double surchargeLateralPressure(int32_t kind, double load, double x, double stripWidth, double zs, double H);

}  // namespace torvek
