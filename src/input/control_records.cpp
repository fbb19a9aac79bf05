#include "input/control_records.h"

#include <string>
#include <utility>

#include "text/number_text.h"
#include "text/run_stop.h"
#include "text/unit_labels.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

std::string formatValue(double v) {
  // A short plain form of a rejected value for a message line.
  return generalText(v, 6);
}

}  // namespace

// Title record: one line, fixed columns; the first 70 characters are the
// title, kept blank-padded to 80.
void readTitle(ProblemData& pd) {
  std::string title = readFixedText(pd.files.input, kTitleGroup, 70);
  title.resize(80, ' ');
  pd.run.title = std::move(title);
}

// Program control record: units code, number of specified points, wall
// sections, cross sections, p-y modification factors, earth-pressure option,
// p-y curve option, user p-y curves, stage option, nonlinear EI count,
// tie-backs, hinge option, wales option, wales support, struts.
void readControlRecord(ProblemData& pd) {
  ProblemControl& c = pd.control;
  readFree(pd.files.input, kControlGroup,
           {&c.unitsCode, &c.numSpecifiedPoints, &c.numWallSections, &c.numCrossSections, &c.numPyModFactors,
            &c.earthPressureOption, &c.pyCurveOption, &c.numUserPyCurves, &c.stageOption, &c.nonlinearEiCount,
            &c.numTieBacks, &c.hingeOption, &c.walesOption, &c.walesSupport, &c.numStruts});
  pd.run.controlRecordLine = pd.files.input.lineNumber();
}

void selectProblemUnits(ProblemData& pd) {
  if (pd.control.unitsUS()) pd.run.unitsSelector = 1;
  if (pd.control.unitsSI()) pd.run.unitsSelector = -1;
  selectUnitLabels(pd.labels, pd.run.unitsSelector);
}

void writeControlEcho(ProblemData& pd) {
  const ProblemControl& c = pd.control;
  OutputChannel& out = pd.files.report;
  out.write("(//6X,50('*')/6X,'*        PROGRAM CONTROL PARAMETERS              *'/6X,50('*')/)");
  out.write("(6X,'NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES  = ',I2)", {c.numSpecifiedPoints});
  out.write("(6X,'NO OF WALL SECTIONS                                = ',I2)", {c.numWallSections});
  out.write("(6X,'NO OF CROSS SECTIONS                               = ',I2)", {c.numCrossSections});
  out.write("(6X,'GENERATE EARTH PRESSURE INTERNALLY                 = ',I2)", {pd.run.EPgenFlag});
  out.write("(6X,'GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   = ',I2)", {pd.run.PYgenFlag});
  out.write("(6X,'NO OF P-Y MODIFICATION FACTORS FOR GEN. P-Y CURVES = ',I2)", {c.numPyModFactors});
  out.write("(6X,'NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES  = ',I2)", {c.numUserPyCurves});
  out.write("(6X,'NO OF TIE BACKS                                    = ',I2)", {c.numTieBacks});
  out.write("(6X,'NO OF STRUTS/RAKERS                                = ',I2)", {c.numStruts});
  if (c.numTieBacks < 1 && c.numStruts < 1) {
    out.write("()");
  } else if (c.hingeOption == 1) {
    out.write("(6X,'CONSIDER ZERO MOMENT (AASHTO HINGE MODEL) IN WALL'/6X,'AT TIE BACK LOCATIONS EXCEPT TOP ONE'/)");
  }
}

void checkControlRecord(ProblemData& pd) {
  const ProblemControl& c = pd.control;
  const int line = pd.run.controlRecordLine;
  const std::pair<int32_t, const char*> counts[] = {
      {c.numWallSections, "NUMBER OF WALL SECTIONS"},
      {c.numCrossSections, "NUMBER OF CROSS SECTIONS"},
      {c.numPyModFactors, "NUMBER OF P-Y MODIFICATION FACTORS"},
      {c.numUserPyCurves, "NUMBER OF USER P-Y CURVES"},
      {c.nonlinearEiCount, "NUMBER OF USER-DEFINED NONLINEAR EI SETS"},
      {c.numTieBacks, "NUMBER OF TIE BACKS"},
      {c.numStruts, "NUMBER OF STRUTS/RAKERS"},
  };
  for (const auto& [count, name] : counts) {
    if (count < 0) inputError(kControlGroup, line, std::string(name) + " " + std::to_string(count) + " IS NEGATIVE");
  }
  if (c.earthPressureOption < 0 || c.earthPressureOption > 6) {
    inputError(kControlGroup, line,
               "EARTH PRESSURE OPTION " + std::to_string(c.earthPressureOption) + " IS NOT ONE OF 0 TO 6");
  }
  // 0 and 1: the user's curves only; 2: curves generated from the soil
  // layers as well. Any other code would analyse the wall with no soil.
  if (c.pyCurveOption < 0 || c.pyCurveOption > 2) {
    inputError(kControlGroup, line,
               "P-Y CURVE OPTION " + std::to_string(c.pyCurveOption) + " IS NOT ONE OF 0, 1 AND 2");
  }
}

// Wall geometry record: number of increments, increment length, maximum
// allowable deflection, closure tolerance, excavation depth, analysis width,
// wall height, maximum number of iterations, two ignored integers, adjust
// section option.
bool readGeometryRecord(ProblemData& pd) {
  WallGeometry& g = pd.geometry;
  readFree(pd.files.input, kGeometryGroup,
           {&g.numIncrements, &g.incrementLength, &g.maxAllowableDeflection, &g.closureTolerance, &g.excavationDepth,
            &g.analysisWidth, &g.wallHeight, &g.maxIterations, &g.ignored9, &g.ignored10, &g.adjustSectionOption});
  const int line = pd.files.input.lineNumber();
  pd.run.geometryRecordLine = line;

  const UnitLabels& L = pd.labels;
  OutputChannel& out = pd.files.report;
  if (pd.control.unitsUS()) {
    // US customary: the height is entered in inches and shown in feet.
    out.write("(/6X,'HEIGHT OF WALL                                     = ',F10.3,A3)",
              {g.wallHeight / 12.0, L.depthLabel});
  } else {
    out.write("(/6X,'HEIGHT OF WALL                                     = ',F10.3,A3)", {g.wallHeight, L.lengthLabel3});
  }
  out.write("(6X,'NUMBER OF INCREMENTS                               = ',I10)", {g.numIncrements});
  out.write("(6X,'INCREMENT LENGTH                                   = ',F10.3,A3)",
            {g.incrementLength, L.lengthLabel3});
  if (g.maxIterations > 0) {
    out.write("(6X,'MAXIMUM ALLOWABLE DEFLECTION                       = ',F10.3,A3)",
              {g.maxAllowableDeflection, L.lengthLabel3});
    out.write("(6X,'DEFLECTION CLOSURE TOLERANCE                       = ',1P,E10.3,A3)",
              {g.closureTolerance, L.lengthLabel3});
    out.write("(6X,'MAXIMUM NUMBER OF ITERATIONS                       = ',I10)", {g.maxIterations});
  }

  // The station arrays hold stations -4..411, and the difference equations
  // reach three stations past the toe, so a wall has 1 to 408 increments.
  if (g.numIncrements < 1 || g.numIncrements > kMaxIncrements) {
    inputError("ERROR -- WALL GEOMETRY RECORD, LINE " + std::to_string(line) + ": NUMBER OF INCREMENTS " +
               std::to_string(g.numIncrements) + " IS OUTSIDE 1 TO " + std::to_string(kMaxIncrements));
  }
  if (!(g.incrementLength > 0.0)) {
    inputError("ERROR -- WALL GEOMETRY RECORD, LINE " + std::to_string(line) + ": INCREMENT LENGTH " +
               formatValue(g.incrementLength) + " MUST BE GREATER THAN ZERO");
  }
  // Each iteration writes a monitor line whose count field has four digits;
  // a larger limit is a typing error, and on a problem that does not close it
  // would run for days and fill the disk with monitor lines.
  if (g.maxIterations > kMaxIterationLimit) {
    inputError("ERROR -- WALL GEOMETRY RECORD, LINE " + std::to_string(line) + ": MAXIMUM NUMBER OF ITERATIONS " +
               std::to_string(g.maxIterations) + " IS BEYOND " + std::to_string(kMaxIterationLimit));
  }
  // A negative tolerance can never be met: every iteration up to the limit
  // would be spent for nothing.
  if (g.maxIterations > 0 && !(g.closureTolerance >= 0.0)) {
    inputError("ERROR -- WALL GEOMETRY RECORD, LINE " + std::to_string(line) + ": DEFLECTION CLOSURE TOLERANCE " +
               formatValue(g.closureTolerance) + " IS NEGATIVE");
  }
  // A negative limit is the deck's own switch for a run that echoes its
  // input and stops: the run ends here, quietly, as a stored deck expects.
  return g.maxIterations < 0;
}

// Specified deflection and slope records, one per point: case (1 deflection,
// 2 slope, 3 both), station, deflection, slope.
bool readSpecifiedPoints(ProblemData& pd) {
  const int count = pd.control.numSpecifiedPoints;
  const int n = pd.geometry.numIncrements;
  OutputChannel& out = pd.files.report;
  if (count > 0) {
    out.write("(//6X,50('*')/6X,'*        SPECIFIED DEFLECTIONS AND SLOPES        *'/6X,50('*')/)");
    out.write("(5X,'     STA      CASE       DEFLECTION        SLOPE')");
    out.write("(5X,28X,A2,'              RAD')", {pd.labels.depthLabel2});
  }
  pd.condition.fill(-3, n + 3, 1);
  // A negative count is the other switch for an echo-only run: no header,
  // no message, the run ends.
  if (count < 0) return true;
  if (count == 0) {
    out.write("(/'                    ')");
    return false;
  }
  if (count > kMaxSpecifiedPoints) {
    tooMuchData(pd, kControlGroup, pd.run.controlRecordLine,
                std::to_string(count) + " SPECIFIED DEFLECTIONS AND SLOPES GIVEN; THE TABLE HOLDS " +
                    std::to_string(kMaxSpecifiedPoints));
  }

  int previousStation = -1;
  for (int i = 0; i < count; ++i) {
    int32_t pointCase = 0;
    SpecifiedPoint& pt = pd.specifiedPoints[static_cast<size_t>(i)];
    const std::string group = std::string(kSpecifiedPointGroup) + " " + std::to_string(i + 1);
    readFree(pd.files.input, group, {&pointCase, &pt.station, &pt.deflection, &pt.slope});
    if (pt.station < previousStation) {
      stationsNotInOrder(pd, group, pd.files.input.lineNumber(),
                         "STATION " + std::to_string(pt.station) +
                             (i == 0 ? std::string(" LIES ABOVE THE TOP OF THE WALL")
                                     : " COMES AFTER STATION " + std::to_string(previousStation)));
    }
    previousStation = pt.station;
    // Codes are set at station - 1 .. station + 1; a station off the wall
    // would mark rows that are not part of the problem.
    if (pt.station < 0 || pt.station > n) {
      inputError("ERROR -- " + group + ", LINE " + std::to_string(pd.files.input.lineNumber()) + ": STATION " +
                 std::to_string(pt.station) + " IS OUTSIDE THE WALL (STATIONS 0 TO " + std::to_string(n) + ")");
    }
    const int s = pt.station;
    if (pointCase == 2) {
      pd.condition[s - 1] = 3;
      pd.condition[s + 1] = 5;
      out.write("(10X,I3,7X,I2,11X,'NONE',8X,E10.3)", {s, pointCase, pt.slope});
    } else if (pointCase >= 3) {
      pd.condition[s - 1] = 3;
      pd.condition[s] = 4;
      pd.condition[s + 1] = 5;
      out.write("(10X,I3,7X,I2,3X,2(5X,E10.3))", {s, pointCase, pt.deflection, pt.slope});
    } else {
      pd.condition[s] = 2;
      out.write("(10X,I3,7X,I2,8X,E10.3,9X,'NONE')", {s, pointCase, pt.deflection});
    }
  }
  return false;
}

}  // namespace torvek
