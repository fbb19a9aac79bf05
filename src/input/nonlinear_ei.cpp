#include "input/nonlinear_ei.h"

#include <cmath>
#include <limits>
#include <string>

#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string atLine(const ProblemData& pd) { return ", LINE " + std::to_string(pd.files.input.lineNumber()); }

bool isUserDefined(const CrossSection& cs) { return cs.isNonlinear != 0 && cs.sectionType == 10; }

// Set 1 of a nonlinear section must be usable by the lookup: at least two
// points and a positive curvature at the second (EI at small curvature is
// M2/phi2). `where` names the section and the records.
void checkUsable(const MomentCurvatureSet* set, const std::string& where) {
  if (set == nullptr || set->pointCount() < 2) inputError(where + ": FEWER THAN 2 POINTS IN SET 1");
  if (!(set->phi[1] > 0.0)) inputError(where + ": CURVATURE OF POINT 2 IS NOT POSITIVE");
}

// n records, each: M, phi.
void readPoints(ProblemData& pd, std::string_view group, int32_t n, MomentCurvatureSet& set) {
  set.M.assign(static_cast<size_t>(n), 0.0);
  set.phi.assign(static_cast<size_t>(n), 0.0);
  for (int32_t j = 0; j < n; ++j) readFree(pd.files.input, group, {&set.M[j], &set.phi[j]});
}

// The user-defined sets: one record with one integer (not used); per set a
// record with the axial thrust, a record with an integer (not used) and the
// point count, then one record per point (M, phi).
void readUserSets(ProblemData& pd) {
  const int32_t count = pd.control.nonlinearEiCount;
  if (count <= 0) return;
  if (count > kMaxUserEiSets) {
    tooMuchData(pd, kControlGroup, pd.run.controlRecordLine,
                std::to_string(count) + " USER-DEFINED NONLINEAR EI SETS GIVEN; THE TABLE HOLDS " +
                    std::to_string(kMaxUserEiSets));
  }
  int32_t unused = 0;
  readFree(pd.files.input, kUserEiHeaderGroup, {&unused});
  for (int32_t k = 0; k < count; ++k) {
    MomentCurvatureSet& set = pd.sections.userEiSets[k];
    readFree(pd.files.input, kUserEiThrustGroup, {&set.axialThrust});
    int32_t n = 0;
    readFree(pd.files.input, kUserEiCountGroup, {&unused, &n});
    if (n > kMaxUserEiPoints) {
      tooMuchData(pd, kUserEiCountGroup, pd.files.input.lineNumber(),
                  std::to_string(n) + " POINTS IN SET " + std::to_string(k + 1) + "; A SET HOLDS " +
                      std::to_string(kMaxUserEiPoints));
    }
    if (n < 0) {
      inputError(kUserEiCountGroup, pd.files.input.lineNumber(),
                 "NUMBER OF POINTS " + std::to_string(n) + " IN SET " + std::to_string(k + 1) + " IS NEGATIVE");
    }
    readPoints(pd, kUserEiPointGroup, n, set);
  }
}

// The per-cross-section tables: a record with an integer (not used) and the
// set count; per set a record with the axial thrust and a second value, a
// record with an integer (not used) and the point count, then one record per
// point (M, phi).
void readSectionTables(ProblemData& pd) {
  const int32_t numCross = pd.control.numCrossSections;
  for (int32_t i = 0; i < numCross; ++i) {
    NonlinearEiTable& table = pd.sections.eiTables[i];
    int32_t unused = 0, setCount = 0;
    readFree(pd.files.input, kEiTableHeaderGroup, {&unused, &setCount});
    if (setCount > kMaxEiSets) {
      tooMuchData(pd, kEiTableHeaderGroup, pd.files.input.lineNumber(),
                  std::to_string(setCount) + " SETS FOR CROSS SECTION " + std::to_string(i + 1) + "; THE TABLE HOLDS " +
                      std::to_string(kMaxEiSets));
    }
    if (setCount < 0) {
      inputError(kEiTableHeaderGroup, pd.files.input.lineNumber(),
                 "NUMBER OF SETS " + std::to_string(setCount) + " FOR CROSS SECTION " + std::to_string(i + 1) +
                     " IS NEGATIVE");
    }
    table.sets.assign(static_cast<size_t>(setCount), MomentCurvatureSet{});
    for (MomentCurvatureSet& set : table.sets) {
      readFree(pd.files.input, kEiSetGroup, {&set.axialThrust, &set.secondValue});
      int32_t n = 0;
      readFree(pd.files.input, kEiCountGroup, {&unused, &n});
      if (n > kMaxEiPoints) {
        tooMuchData(pd, kEiCountGroup, pd.files.input.lineNumber(),
                    std::to_string(n) + " POINTS IN A SET OF CROSS SECTION " + std::to_string(i + 1) +
                        "; A SET HOLDS " + std::to_string(kMaxEiPoints));
      }
      if (n < 0) {
        inputError(kEiCountGroup, pd.files.input.lineNumber(),
                   "NUMBER OF POINTS " + std::to_string(n) + " IN A SET OF CROSS SECTION " + std::to_string(i + 1) +
                       " IS NEGATIVE");
      }
      readPoints(pd, kEiPointGroup, n, set);
    }
    // A type-10 section takes its set 1 from the user-defined sets below.
    const CrossSection& cs = pd.sections.crossSections[i];
    if (cs.isNonlinear != 0 && !isUserDefined(cs)) {
      checkUsable(table.sets.empty() ? nullptr : &table.sets[0],
                  "ERROR -- NONLINEAR EI TABLE OF CROSS SECTION " + std::to_string(i + 1) + atLine(pd));
    }
  }
}

// Type-10 sections take the user-defined set named by their EI index as
// their set 1.
void copyUserSets(ProblemData& pd) {
  for (int32_t i = 0; i < pd.control.numCrossSections; ++i) {
    const CrossSection& cs = pd.sections.crossSections[i];
    if (!isUserDefined(cs)) continue;
    const int32_t k = cs.nonlinearEiIndex;
    const std::string where = errorMessage("CROSS SECTION " + std::to_string(i + 1) + " RECORD N9", cs.n9Line,
                                           "NONLINEAR EI INDEX " + std::to_string(k));
    if (k < 1 || k > kMaxUserEiSets) inputError(where + " NAMES NO USER-DEFINED EI SET");
    checkUsable(&pd.sections.userEiSets[k - 1], where + ", USER-DEFINED EI SET " + std::to_string(k));
    MomentCurvatureSet copy = pd.sections.userEiSets[k - 1];
    copy.secondValue = 0.0;
    NonlinearEiTable& table = pd.sections.eiTables[i];
    table.sets.clear();
    table.sets.push_back(std::move(copy));
  }
}

// The block of one set: SET, AXIAL THRUST, the column headings and one line
// per point (EI only where the curvature is positive).
void writeSetBlock(ProblemData& pd, int32_t setNumber, const MomentCurvatureSet& set) {
  OutputChannel& rep = pd.files.report;
  const UnitLabels& u = pd.labels;
  rep.write("(/5X,'   SET          =  ',I5)", {setNumber});
  rep.write("(/5X,'   AXIAL THRUST =  ',F10.4,2X,A4)", {set.axialThrust, u.forceLabel4});
  rep.write("(/5X,'   N  ',9X,' CURVATURE ',7X,' MOMENT ',7X,'   EI   ')");
  rep.write("(5X,8X,9X,'RAD/',A2,9X,A4,'-',A2,9X,A4,'-',A2,'**2')",
            {u.lengthLabel2, u.forceLabel4, u.lengthLabel2, u.forceLabel4, u.lengthLabel2});
  for (int32_t j = 0; j < set.pointCount(); ++j) {
    writeBlanks(rep, 5);
    writeInteger(rep, 5, j + 1);
    writeBlanks(rep, 4);
    writeNumber(rep, 14, 5, set.phi[j]);
    writeBlanks(rep, 4);
    writeNumber(rep, 14, 5, set.M[j]);
    if (set.phi[j] > 0.0) {
      writeBlanks(rep, 4);
      writeNumber(rep, 14, 5, set.M[j] / set.phi[j]);
    }
    endLine(rep);
  }
}

void writeTables(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  const int32_t numCross = pd.control.numCrossSections;
  bool anyUser = false, anyGenerated = false;
  for (int32_t i = 0; i < numCross; ++i) {
    const CrossSection& cs = pd.sections.crossSections[i];
    if (isUserDefined(cs))
      anyUser = true;
    else if (cs.isNonlinear != 0)
      anyGenerated = true;
  }
  if (anyUser) {
    rep.write("(/5X,'* USER DEFINED NONLINEAR EI *')");
    // Set k is shown when cross section k is itself a user-defined EI
    // section (the system's own echo rule; the analysis uses the set a
    // section names whatever the echo shows).
    for (int32_t k = 1; k <= pd.control.nonlinearEiCount && k <= kMaxUserEiSets; ++k) {
      if (k > numCross || !isUserDefined(pd.sections.crossSections[k - 1])) continue;
      writeSetBlock(pd, k, pd.sections.userEiSets[k - 1]);
    }
    rep.write("(A)", {""});
  }
  if (anyGenerated) {
    rep.write("(/5X,'* INTERNALLY GENERATED NONLINEAR EI *')");
    for (int32_t i = 0; i < numCross; ++i) {
      const CrossSection& cs = pd.sections.crossSections[i];
      if (cs.isNonlinear == 0 || isUserDefined(cs)) continue;
      writeSetBlock(pd, i + 1, pd.sections.eiTables[i].sets[0]);
    }
    rep.write("(A)", {""});
  }
}

}  // namespace

double eiFromMomentCurvature(const MomentCurvatureSet& set, double curvature) {
  const size_t n = set.phi.size();
  if (n < 2 || set.M.size() != n || !(set.phi[1] > 0.0)) return kNaN;
  const double phi = std::fabs(curvature);
  const std::vector<double>& P = set.phi;
  const std::vector<double>& M = set.M;
  if (phi <= kSmallCurvature) return M[1] / P[1];
  if (phi >= P[n - 1]) return M[n - 1] / phi;
  for (size_t k = 1; k < n; ++k) {
    if (phi <= P[k]) {
      const double span = P[k] - P[k - 1];
      // Two points at one curvature: the moment jumps there; take the upper.
      if (span == 0.0) return M[k] / phi;
      return (M[k - 1] + (phi - P[k - 1]) * (M[k] - M[k - 1]) / span) / phi;
    }
  }
  return M[n - 1] / phi;  // a NaN curvature ends here
}

double nonlinearEiAt(const ProblemData& pd, int crossSection, double curvature) {
  if (crossSection < 1 || crossSection > kMaxCrossSections) return kNaN;
  const NonlinearEiTable& table = pd.sections.eiTables[crossSection - 1];
  if (table.sets.empty()) return kNaN;
  return eiFromMomentCurvature(table.sets[0], curvature);
}

void readNonlinearEiTables(ProblemData& pd) {
  readUserSets(pd);
  readSectionTables(pd);
  copyUserSets(pd);
  writeTables(pd);
}

}  // namespace torvek
