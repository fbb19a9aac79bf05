#include "results/results_report.h"

#include <algorithm>
#include <cmath>

#include "solver/beam_column.h"

namespace torvek {

namespace {

// The moment to show at a station whose slope is held by a couple T. The
// curvature there gives the mean of the moments on either side of the
// couple, which differ by T (the moment grows by T going down the wall), so
// the wall carries M - T/2 just above and M + T/2 just below. At the top and
// the toe only one side is wall, and its moment is the full fixing moment;
// inside the wall the larger of the two governs the design.
double fixingMoment(double curvatureMoment, double couple, int station, int N) {
  const double above = curvatureMoment - 0.5 * couple;
  const double below = curvatureMoment + 0.5 * couple;
  if (station <= 0) return below;
  if (station >= N) return above;
  return std::fabs(above) >= std::fabs(below) ? above : below;
}

}  // namespace

void writeResultsReport(ProblemData& pd) {
  const int N = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  const double h2 = h * h;
  const bool feet = pd.control.unitsUS();  // depths print in feet, h is in inches
  const UnitLabels& L = pd.labels;
  OutputChannel& rep = pd.files.report;

  extrapolateEnds(pd);
  const StationArray<double>& w = pd.solution.deflection;
  const StationArray<double>& EI = pd.EI;

  // M(s) = EI(s) (w(s-1) - 2 w(s) + w(s+1)) / h^2; zero above the top.
  StationArray<double> M;
  M[-2] = 0.0;
  M[-1] = 0.0;
  for (int s = 0; s <= N + 2; ++s) M[s] = EI[s] * (w[s - 1] - 2.0 * w[s] + w[s + 1]) / h2;

  rep.write(
      "(/'   STA I      X         DEFL.       SLOPE     ',' MOMENT      SHEAR    SOIL_REACT NET_FORCE/STA ','   "
      "EI')");
  rep.write(
      "(12X,A3,9X,A3,10X,'RAD',6X,A3,A1,A2,7X,A4,3X,4X,A3,'/',A2,7X,A4,6X,A3,A1,A2,A2,A1/'   ------    ----     "
      "   ----       -----     ',' ------      ------    ---------   ---------   ','---------')",
      {L.depthLabel.substr(0, 3), L.lengthLabel3, L.forceLabel3, L.dashLabel, L.lengthLabel2, L.forceLabel4,
       L.forceLabel3, L.lengthLabel2, L.forceLabel4, L.forceLabel3, L.dashLabel, L.lengthLabel2, L.powerLabel,
       L.twoLabel});

  // The couples with which specified slopes hold the wall act in the
  // equations like applied couples (a pair of forces T/(2h) on the stations
  // either side), so the derived shear and net force take the same
  // corrections; see fixingMoment for the moment.
  const SolutionData& sol = pd.solution;
  const int numRestraints = std::clamp<int>(sol.numSlopeRestraints, 0, kMaxSlopeRestraints);

  for (int s = -1; s <= N + 1; ++s) {
    const double slope = (w[s + 1] - w[s - 1]) / (2.0 * h);
    // The top has no moment above it: one-sided there.
    double shear = s >= 1 ? (M[s + 1] - M[s - 1]) / (2.0 * h) : (M[s + 1] - M[s]) / h;
    double netForce = (M[s - 1] - 2.0 * M[s] + M[s + 1]) / h;
    // A couple enters the equations as a pair of forces F = T/(2h) at the
    // stations on either side of its own; take it out of the derived shear
    // and net force again.
    auto takeOutCouple = [&](int station, double force) {
      if (station == s - 1) {
        netForce += force;
        shear -= 0.5 * force;
      }
      if (station == s + 1) {
        netForce -= force;
        shear -= 0.5 * force;
      }
      if (station == s) {
        shear -= force;
        if (s == 0) shear = pd.solution.inputQ[0];
      }
    };
    for (const CoupleEntry& c : pd.loads.couples) takeOutCouple(c.station, c.force);
    for (int i = 0; i < numRestraints; ++i) {
      takeOutCouple(sol.slopeRestraintStation[i], sol.slopeRestraintCouple[i] / (2.0 * h));
    }
    if (s < 0) continue;
    StationResult& r = pd.results.stations[s];
    r.depth = s * h;
    r.deflection = w[s];
    r.slope = slope;
    r.moment = M[s];
    for (int i = 0; i < numRestraints; ++i) {
      if (sol.slopeRestraintStation[i] == s) r.moment = fixingMoment(M[s], sol.slopeRestraintCouple[i], s, N);
    }
    r.shear = shear;
    r.netForce = netForce;
    r.EI = EI[s];
    r.soilReaction = pd.solution.soilReaction[s];
    if (s <= N) {
      const double x = feet ? s * h / 12.0 : s * h;
      rep.write("(2X,I4,2X,1P,E10.3,1P,7E12.3)",
                {s, x, r.deflection, r.slope, r.moment, r.shear, r.soilReaction, r.netForce, r.EI});
    }
  }
  pd.results.resultStationCount = N + 1;
  pd.results.resultsProblem = pd.run.problemCounter;
}

}  // namespace torvek
