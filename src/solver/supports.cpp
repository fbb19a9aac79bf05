/*
 * Turns the solved deflections into support forces and writes the result tables in a fixed order:
 * lateral and rotational restraints, tie-backs, struts or rakers (each optionally followed by its
 * wales), then node reactions. The supports array holds the tie-backs first and the struts after
 * them, so strut i is entry nt + i. computeSupport fills pd.results.supports for every entry
 * before any support table is written, and both the support rows and the wales rows read those
 * results.
 */
#include "solver/supports.h"

#include <algorithm>
#include <cmath>

#include "input/constants.h"
#include "solver/carried_stages.h"

namespace torvek {

namespace {

// One row layout shared by the tie-back, strut and node-reaction rows.
constexpr const char* kSupportRow = "(1X,I5,2X,I5,2X,1P,E12.3,8(2X,1P,E15.4))";

// A force per station of wall as the force on one support (or wale) at
// `spacing` (feet in US units, where the analysis width is in inches).
double perSupport(const ProblemData& pd, double perStation, double spacing) {
  // Example in US units (code 1): 100 per station, spacing 8 and width 12 give 100 * 8 * 12 / 12 =
  // 800 on one support; code 2 drops the factor 12, and any other code returns the force
  // unchanged.
  const double width = pd.geometry.analysisWidth;
  switch (pd.control.unitsCode) {
    case 1: return perStation * spacing * 12.0 / width;
    case 2: return perStation * spacing / width;
    default: return perStation;
  }
}

void computeSupport(ProblemData& pd, int entry) {
  const Support& sp = pd.loads.supports[entry];
  SupportResult& r = pd.results.supports[entry];
  // The deflection at the support's station drives its spring force.
  const double w = pd.solution.deflection[sp.station];
  // The support pushes on the wall with its prestress less its spring; the
  // spring of a carried stage's support is stretched only by the movement
  // since its installation (zero installation deflection otherwise).
  r.HF = sp.horizontalPrestressLoad - sp.springStiffness * (w - installDeflection(pd, entry));
  // The angle is in degrees; 30° gives FS = HF / 0.866, the force along the inclined support.
  r.FS = r.HF / std::cos(sp.angle * kPi / 180.0);
  r.FA = perSupport(pd, r.FS, sp.spacing);
  r.walesSupport = pd.control.walesSupport;
  // The wale reaction takes the magnitude of HF, so the wale load q and moment are positive
  // whichever way the support pushes.
  r.HR = perSupport(pd, std::fabs(r.HF), sp.spacing);
  r.q = r.HR / sp.spacing;
  // Beam moment q·L²/8 for a simply supported wale and q·L²/10 otherwise; q = 100 and spacing 8
  // give 800 or 640.
  r.maxMoment = r.q * sp.spacing * sp.spacing / (pd.control.walesSupport == 1 ? 8.0 : 10.0);
}

void writeWales(ProblemData& pd, int firstEntry, int count) {
  const UnitLabels& L = pd.labels;
  const std::string d3 = L.depthLabel.substr(0, 3);
  OutputChannel& rep = pd.files.report;
  rep.write(
      "(//'     WALES RESULTS'/'     -------------'//'     N       TYPE               X          ',' ANCHOR SPA.     "
      "HORIZ. REACT.       EQ. DL      ','   MAX. MOMENT'/'               ',15X,A3,14X,A3,15X,A3,12X,A3,'/',A3,10X,"
      "A3,'-',A3/'   -----  -----------    --------------   ','--------------   --------------   --------------   ',"
      "'--------------')",
      {d3, d3, L.forceLabel3, L.forceLabel3, d3, L.forceLabel3, d3});
  // Wales are numbered within their own kind, starting at 1 for both tie-backs and struts.
  for (int i = 0; i < count; ++i) {
    const Support& sp = pd.loads.supports[firstEntry + i];
    const SupportResult& r = pd.results.supports[firstEntry + i];
    if (pd.control.walesSupport == 1) {
      rep.write("(1X,I5,4X,'SIMPLY SUP.',4X,1P,E12.3,8(2X,1P,E15.4))",
                {i + 1, sp.depth, sp.spacing, r.HR, r.q, r.maxMoment});
    } else {
      rep.write("(1X,I5,4X,'CONTINUOUS ',4X,1P,E12.3,8(2X,1P,E15.4))",
                {i + 1, sp.depth, sp.spacing, r.HR, r.q, r.maxMoment});
    }
  }
}

}  // namespace

void writeSupportResults(ProblemData& pd) {
  const int N = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  const bool feet = pd.control.unitsUS();
  const UnitLabels& L = pd.labels;
  const std::string d3 = L.depthLabel.substr(0, 3);
  OutputChannel& rep = pd.files.report;
  const StationArray<double>& w = pd.solution.deflection;
  // Station depth s·h, divided by 12 in US units.
  auto depthOf = [&](int s) { return feet ? s * h / 12.0 : s * h; };

  // Counts are clamped to the array sizes.
  const int nr = std::clamp<int>(pd.loads.numRestraints, 0, kMaxRestraints);
  if (nr > 0) {
    rep.write(
        "(//'     LATERAL AND ROTATIONAL RESTRAINT RESULTS'/'     ----------------------------------------'//'     "
        "STA         X             FORCE           MOMENT'/'               ',A3,14X,A3,11X,A3,'-',A3/'    -----    "
        "---------       ---------       ---------')",
        {d3, L.forceLabel3, L.forceLabel3, L.lengthLabel3});
    for (int i = 0; i < nr; ++i) {
      const Restraint& r = pd.loads.restraints[i];
      // Stations beyond the imaginary ones have no deflection to speak of.
      const int from = std::max(r.fromStation, -1);
      const int to = std::min(r.toStation, N + 1);
      for (int s = from; s <= to; ++s) {
        // Central-difference slope from the neighbouring stations; the force is S times the
        // deflection and the moment R times this slope.
        const double slope = (w[s + 1] - w[s - 1]) / (2.0 * h);
        rep.write("(3X,I5,2X,1P,E12.3,3(2X,1P,E15.4))", {s, depthOf(s), r.S * w[s], r.R * slope});
      }
    }
  }

  const int nt = std::clamp<int>(pd.control.numTieBacks, 0, kMaxSupports);
  // Struts are limited to the room the tie-backs leave in the shared support array.
  const int ns = std::clamp<int>(pd.control.numStruts, 0, kMaxSupports - nt);
  // Every support result is computed before any table, since the tie-back, strut and wales rows
  // all read them.
  for (int e = 0; e < nt + ns; ++e) computeSupport(pd, e);

  if (nt > 0) {
    rep.write(
        "(//'     TIE BACK RESULTS'/'     ----------------'//'     N     STA         X       ',' HOR.FORCE/STA.     "
        "FORCE/STA.     FORCE/TIE BACK'/'                     ',A3,12X,A3,15X,A3,15X,A3/'   -----  -----    "
        "--------    ',' --------------   --------------   --------------')",
        {d3, L.forceLabel3, L.forceLabel3, L.forceLabel3});
    for (int i = 0; i < nt; ++i) {
      const Support& sp = pd.loads.supports[i];
      const SupportResult& r = pd.results.supports[i];
      rep.write(kSupportRow, {i + 1, sp.station, sp.depth, r.HF, r.FS, r.FA});
    }
    // The wales table follows the tie-back table only when the wales option is positive.
    if (pd.control.walesOption > 0) writeWales(pd, 0, nt);
  }
  if (ns > 0) {
    rep.write(
        "(//'     STRUT/RAKER RESULTS'/'     ------------------'//'     N     STA         X       ',' "
        "HOR.FORCE/STA.     FORCE/STA.      FORCE/STRUT'/'                     ',A3,13X,A3,14X,A3,14X,A3/'   -----  "
        "-----    --------    ',' --------------   --------------   --------------')",
        {d3, L.forceLabel3, L.forceLabel3, L.forceLabel3});
    for (int i = 0; i < ns; ++i) {
      const Support& sp = pd.loads.supports[nt + i];
      const SupportResult& r = pd.results.supports[nt + i];
      rep.write(kSupportRow, {i + 1, sp.station, sp.depth, r.HF, r.FS, r.FA});
    }
    // The strut wales start at entry nt, after the tie-backs.
    if (pd.control.walesOption > 0) writeWales(pd, nt, ns);
  }

  const int np = std::clamp<int>(pd.control.numSpecifiedPoints, 0, kMaxSpecifiedPoints);
  if (np > 0) {
    rep.write(
        "(//'     NODE REACTIONS'/'     --------------'//'     N     STA         X            FORCE    '/'           "
        "          ',A3,12X,A3/'   -----  -----    --------    --------------')",
        {d3, L.forceLabel3});
    for (int k = 0; k < np; ++k) {
      const int s = pd.specifiedPoints[k].station;
      // A specified point whose station lies outside 0 .. N+1 prints a zero reaction instead of
      // reading the station results.
      const double reaction = s >= 0 && s <= N + 1 ? pd.results.stations[s].netForce : 0.0;
      rep.write(kSupportRow, {k + 1, s, depthOf(s), reaction});
    }
  }
}

}  // namespace torvek
