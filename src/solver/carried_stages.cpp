/*
 * Carries a construction stage's wall and supports into the next stage, all through the shared
 * pd.carried record. The geometry check refuses a stage whose stations differ from those kept,
 * since deflections are carried station by station. Each support of the current list is then
 * paired with a support of the same kind and station from the stage before, to take over its
 * installation deflection, or else is installed at that stage's last deflection. The k times
 * w_install term is added to the station's load before the solve. After the solve, the current
 * stage's deflections and supports replace the kept ones.
 */
#include "solver/carried_stages.h"

#include <algorithm>
#include <string>

#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

// Tie-backs fill the front of the support list and struts follow, both clamped to the table: with
// 3 tie-backs and 2 struts there are 5 entries, 0 to 2 tie-backs and 3 to 4 struts.
int supportCount(const ProblemData& pd) {
  const int nt = std::clamp<int>(pd.control.numTieBacks, 0, kMaxSupports);
  const int ns = std::clamp<int>(pd.control.numStruts, 0, kMaxSupports - nt);
  return nt + ns;
}

// Uses the same clamped tie-back count as supportCount, so entry 3 of the example above is a
// strut.
bool isStrut(const ProblemData& pd, int entry) {
  return entry >= std::clamp<int>(pd.control.numTieBacks, 0, kMaxSupports);
}

}  // namespace

void checkCarriedGeometry(ProblemData& pd, int geometryLine) {
  const CarriedStages& c = pd.carried;
  if (!pd.control.carriedStages() || !c.hasPrevious) return;
  const WallGeometry& g = pd.geometry;
  // The increment length must match exactly, as a floating-point equality.
  if (g.numIncrements == c.previousIncrements && g.incrementLength == c.previousIncrementLength) return;
  inputError(kGeometryGroup, geometryLine,
             "CARRIED STAGES NEED THE STATIONS OF THE STAGE BEFORE (" + std::to_string(c.previousIncrements) +
                 " INCREMENTS OF THE SAME LENGTH): THIS STAGE HAS " + std::to_string(g.numIncrements));
}

void installCarriedSupports(ProblemData& pd) {
  CarriedStages& c = pd.carried;
  const int stage = pd.run.problemCounter;
  const int n = supportCount(pd);
  // Marks entries of the stage before that are already paired, so that two supports of one kind at
  // one station pair with distinct earlier entries, in list order.
  std::array<bool, kMaxSupports> taken{};
  c.count = n;
  bool fromUnclosed = false;
  for (int e = 0; e < n; ++e) {
    const Support& sp = pd.loads.supports[static_cast<size_t>(e)];
    CarriedSupport cs;
    cs.strut = isStrut(pd, e);
    cs.station = sp.station;
    cs.installedInStage = stage;
    // A support kept from the stage before keeps where it was installed; a
    // new one is installed on the wall as the stage before left it.
    bool kept = false;
    if (c.hasPrevious) {
      for (int k = 0; k < c.previousCount && !kept; ++k) {
        const CarriedSupport& before = c.previous[static_cast<size_t>(k)];
        if (taken[static_cast<size_t>(k)] || before.strut != cs.strut || before.station != cs.station) continue;
        taken[static_cast<size_t>(k)] = true;
        cs.installDeflection = before.installDeflection;
        cs.installedInStage = before.installedInStage;
        kept = true;
      }
      if (!kept) {
        // A new support starts from the previous final deflection. In the first stage there is
        // none, so installDeflection stays 0 and the load is unchanged.
        cs.installDeflection = c.previousDeflection[sp.station];
        fromUnclosed = fromUnclosed || !c.previousClosed;
      }
    }
    c.current[static_cast<size_t>(e)] = cs;
    // With k = 100 and w_install = 0.02, the station's load grows by 2.
    pd.Q[sp.station] += sp.springStiffness * cs.installDeflection;
  }
  if (fromUnclosed) {
    pd.files.report.write("(/5X,A)", {"WARNING -- STAGE " + std::to_string(c.previousStage) +
                                      " DID NOT CLOSE: THE SUPPORTS INSTALLED IN STAGE " + std::to_string(stage) +
                                      " START FROM ITS LAST DEFLECTIONS"});
  }
}

double installDeflection(const ProblemData& pd, int entry) {
  // Entries past the carried count, or runs without carried stages, give 0, which leaves F0 - k w.
  if (!pd.control.carriedStages() || entry < 0 || entry >= pd.carried.count) return 0.0;
  return pd.carried.current[static_cast<size_t>(entry)].installDeflection;
}

void writeCarriedSupports(ProblemData& pd) {
  const CarriedStages& c = pd.carried;
  if (c.count < 1) return;
  OutputChannel& rep = pd.files.report;
  rep.write(
      "(//'     SUPPORTS OF CARRIED STAGES'/'     --------------------------'/'     FORCE = PRESTRESS LOAD - K * "
      "(DEFLECTION - DEFLECTION AT INSTALLATION)'//'     TYPE           N     STA     INSTALLED    DEFLECTION AT'/"
      "'                                   IN STAGE     INSTALLATION'/'                                               "
      "     ',A3/'   -----------  -----  -----    ---------   --------------')",
      {pd.labels.lengthLabel3});
  const int nt = std::clamp<int>(pd.control.numTieBacks, 0, kMaxSupports);
  for (int e = 0; e < c.count; ++e) {
    const CarriedSupport& cs = c.current[static_cast<size_t>(e)];
    // Struts are numbered from 1 again: entry nt is strut 1.
    const int number = cs.strut ? e - nt + 1 : e + 1;
    rep.write("(3X,A11,2X,I5,2X,I5,4X,I9,3X,1P,E14.4)", {cs.strut ? "STRUT/RAKER" : "TIE BACK   ", number, cs.station,
                                                         cs.installedInStage, cs.installDeflection});
  }
}

void keepCarriedStage(ProblemData& pd) {
  CarriedStages& c = pd.carried;
  const int N = pd.geometry.numIncrements;
  c.hasPrevious = true;
  c.previousStage = pd.run.problemCounter;
  // A stage counts as closed exactly when solveProblem left failureFlag at 0.
  c.previousClosed = pd.run.failureFlag == 0;
  c.previousIncrements = N;
  c.previousIncrementLength = pd.geometry.incrementLength;
  c.previousDeflection = pd.solution.deflection;
  c.previousCount = c.count;
  c.previous = c.current;
}

}  // namespace torvek
