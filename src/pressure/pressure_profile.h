#pragma once
#include "input/problem_data.h"

namespace torvek {

// Columns of the pressure table held in the working storage: column 1 is the
// depth, 2 to 13 the pressures. Two more arrays keep, per profile point, the
// net water pressure and the active soil pressure after the tiny-value rule,
// which the apparent diagrams reuse.
inline constexpr int kProfileColumns = 13;
inline constexpr int kNetWaterArray = 14;
inline constexpr int kSoilPressureArray = 15;

// Column j (1-based) of the pressure table; row k is element k - 1.
inline std::vector<double>& tableColumn(ProblemData& pd, int j) { return pd.work.arrays[static_cast<size_t>(j - 1)]; }

// Generates the active pressure profile of options 2 to 6 into the working
// storage and writes it to the pressure file.
void generatePressureProfile(ProblemData& pd);

// Geometry of an apparent pressure diagram: rises from 0 at the top to its
// amplitude at depth a, stays there over u, falls to 0 over b.
struct ApparentDiagram {
  double a = 0.0, u = 0.0, b = 0.0;
  double pMax = 0.0;                                // amplitude of column 2
  double p2 = 0.0;                                  // amplitude of column 11
  double Kprime = 0.0, gammaAvg = 0.0, cAvg = 0.0;  // Terzaghi and Peck
  bool sand = false;                                // Terzaghi and Peck
};
double apparentPressure(const ApparentDiagram& d, double p, double z);
// The diagram of option 3, 5 or 6 from the running totals of the profile.
ApparentDiagram apparentDiagram(const ProblemData& pd, int option);

}  // namespace torvek
