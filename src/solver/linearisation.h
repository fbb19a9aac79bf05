#pragma once
#include "input/problem_data.h"

namespace torvek {

// The straight line that stands for a p-y curve at one deflection: the
// chord of the segment the deflection falls in (the first or last segment
// extended beyond the ends of the curve).
struct PyChord {
  double spring = 0.0;      // -dp/dy, added to S
  double load = 0.0;        // the chord's p at zero deflection, added to Q
  double resistance = 0.0;  // the chord's p at the deflection
};
PyChord linearisePyCurve(const PyCurve& curve, double deflection);

// Adds the p-y curves of the store, linearised at the current deflections,
// to the working S and Q and to the soil reaction (per unit length). Ranges
// are walked in store order; a continued curve is interpolated with the next
// one over the stations between them; curves of a chain that round to one
// station count there as their mean. Stations out of order end the run with
// "ERROR STOP -- STATIONS NOT IN ORDER".
void linearisePyCurves(ProblemData& pd);

}  // namespace torvek
