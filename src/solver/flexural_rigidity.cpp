/*
 * Gives each station 0 to N its flexural rigidity from the wall section covering its depth, after
 * a check that every section can supply one. The check stops the run through inputError on the
 * first fault it finds. The evaluation reads pd.solution.deflection for nonlinear sections, so its
 * result depends on the deflections in place when it is called.
 */
#include "solver/flexural_rigidity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "input/nonlinear_ei.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

int wallSectionCount(const ProblemData& pd) { return std::clamp<int>(pd.control.numWallSections, 0, kMaxWallSections); }

bool sectionScalingApplies(const ProblemData& pd) { return pd.geometry.adjustSectionOption == 1; }

}  // namespace

void checkSectionsForAnalysis(ProblemData& pd) {
  const int nws = wallSectionCount(pd);
  // Clamped only from above: a negative count lets no cross-section number pass the range test.
  const int ncs = std::min<int>(pd.control.numCrossSections, kMaxCrossSections);
  if (nws < 1) {
    inputError(kControlGroup, pd.run.controlRecordLine,
               "THE PROBLEM HAS NO WALL SECTION, SO THE WALL HAS NO FLEXURAL RIGIDITY");
  }
  for (int k = 0; k < nws; ++k) {
    const WallSection& ws = pd.sections.wallSections[k];
    const int cs = ws.crossSectionNumber;
    if (cs < 1 || cs > ncs) {
      inputError("WALL SECTION " + std::to_string(k + 1), ws.line,
                 "CROSS SECTION " + std::to_string(cs) + " DOES NOT EXIST");
    }
    const CrossSection& c = pd.sections.crossSections[cs - 1];
    // A NaN at zero curvature serves as the sign that the table cannot be evaluated.
    if (c.isNonlinear != 0 && std::isnan(nonlinearEiAt(pd, cs, 0.0))) {
      inputError("CROSS SECTION " + std::to_string(cs) + " RECORD A", c.line,
                 "THE NONLINEAR EI TABLE HAS FEWER THAN 2 POINTS (OR A ZERO CURVATURE AT POINT 2)");
    }
    if (sectionScalingApplies(pd)) {
      if (!(c.referenceDiameter > 0.0)) {
        inputError("CROSS SECTION " + std::to_string(cs) + " RECORD A", c.line,
                   "SECTION PROPERTIES CANNOT BE ADJUSTED FOR THE WALL WIDTHS WITHOUT A POSITIVE "
                   "REFERENCE DIAMETER");
      }
    }
  }
  if (sectionScalingApplies(pd)) {
    // The wall record is read only with earth pressure option 2 or more, or p-y option 2.
    const bool readsWallRecord = pd.control.earthPressureOption >= 2 || pd.control.pyCurveOption == 2;
    if (!readsWallRecord || !pd.soil.wallInformationRead) {
      inputError(kGeometryGroup, pd.run.geometryRecordLine,
                 "SECTION PROPERTIES ARE TO BE ADJUSTED FOR THE WALL WIDTHS, BUT THE "
                 "PROBLEM READS NO WALL INFORMATION RECORD");
    }
    if (!(pd.soil.wall.widthActive > 0.0)) {
      inputError(kWallInformationGroup, pd.soil.wall.line,
                 "SECTION PROPERTIES ARE TO BE ADJUSTED FOR THE WALL WIDTHS, BUT THE "
                 "WIDTH FOR EARTH PRESSURE IS NOT POSITIVE");
    }
  }
}

void evaluateFlexuralRigidity(ProblemData& pd, bool scaled) {
  const int N = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  const int nws = wallSectionCount(pd);
  if (nws < 1) return;
  const auto& sections = pd.sections.wallSections;
  const StationArray<double>& w = pd.solution.deflection;
  // Section depths are in feet in US customary units, where h is in inches.
  const double dx = pd.control.unitsUS() ? h / 12.0 : h;
  const double h2 = h * h;

  // x is the depth of station s, with station 0 at depth 0.
  double x = 0.0;
  for (int s = 0; s <= N; ++s, x += dx) {
    // The wall section of depth x; `atEnd` < 0: its top value, > 0: its bottom value.
    int k = 0;
    int atEnd = 0;
    // Above the first section, the station takes that section's top value; below the last, the
    // last section's bottom value. Otherwise the first section whose bottom is at or below x is
    // used, so with sections 0-10 and 10-20, x = 10 falls in the first.
    if (x <= sections[0].topDepth) {
      atEnd = -1;
    } else if (x >= sections[nws - 1].bottomDepth) {
      k = nws - 1;
      atEnd = 1;
    } else {
      while (k < nws - 1 && !(sections[k].bottomDepth >= x)) ++k;
    }
    const WallSection& ws = sections[k];
    const int cs = ws.crossSectionNumber;
    // A station naming a nonexistent cross section keeps the rigidity it had.
    if (cs < 1 || cs > kMaxCrossSections) continue;
    const CrossSection& c = pd.sections.crossSections[cs - 1];

    double ei = 0.0;
    if (c.isNonlinear == 0) {
      const double top = c.modulusTop * c.inertiaTop;
      const double bottom = c.modulusBottom * c.inertiaBottom;
      const double length = ws.bottomDepth - ws.topDepth;
      // A zero-length section takes its top value, which also avoids a division by zero.
      if (atEnd < 0 || length == 0.0) {
        ei = top;
      } else if (atEnd > 0) {
        ei = bottom;
      } else {
        // With top 100, bottom 200, a section from 0 to 10 and x = 2.5, ei = 100 + 2.5 * 100 / 10
        // = 125.
        ei = top + (x - ws.topDepth) * (bottom - top) / length;
      }
    } else {
      // The curvature is a central second difference, so stations 0 and N read w(-1) and w(N+1).
      const double curvature = std::fabs(w[s - 1] - 2.0 * w[s] + w[s + 1]) / h2;
      ei = nonlinearEiAt(pd, cs, curvature);
      if (std::isnan(ei)) continue;  // no usable table: the station keeps its rigidity
    }
    if (scaled && sectionScalingApplies(pd)) {
      // For example, a width of 2 over a reference diameter of 4 halves the rigidity.
      ei = ei * pd.soil.wall.widthActive / c.referenceDiameter;
      if (pd.control.unitsSI()) ei *= 1000.0;
    }
    pd.EI[s] = ei;
  }
}

}  // namespace torvek
