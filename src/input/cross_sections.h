#pragma once
// The cross-section records and their report blocks (used by the wall-section
// reader, which runs them in their place).
#include "input/problem_data.h"

namespace torvek {

// The SI unit system gives the inertia in mm**4 and the modulus in kN/m**2;
// dividing the inertia by 1.0E12 (the single-precision constant the system
// holds, widened) makes modulus x inertia an EI in kN-m**2.
inline constexpr double kSiInertiaDivisor = 999999995904.0;

// Reads the records of cross sections 1 .. numCrossSections (elastic or
// nonlinear) into the problem data and derives the flexural properties.
void readCrossSections(ProblemData& pd);

// Writes the cross-section blocks, setting each section's referenceDiameter.
void writeCrossSections(ProblemData& pd);

// Writes the table of cross-section properties.
void writeSectionProperties(ProblemData& pd);

// The width section scaling divides by: sheet piling its width, other elastic
// types their equivalent diameter, nonlinear types by their shape and by the
// casing and embedded steel a shaft shows in its echo.
double referenceDiameterOf(const CrossSection& cs);

}  // namespace torvek
