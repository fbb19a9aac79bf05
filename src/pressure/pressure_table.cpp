// The pressure table of a problem (specified in the input, or the generated
// profile read back from the pressure file) and its conversion into station
// loads; soil-movement springs for option 4; the check of the stiffness and
// load data beyond the toe.
#include "pressure/pressure_table.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pressure/pressure_profile.h"
#include "pressure/soil_movement.h"
#include "pressure/surcharge.h"
#include "text/free_record.h"
#include "text/number_text.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

void writeColumnHeading(ProblemData& pd) {
  const UnitLabels& lb = pd.labels;
  pd.files.report.write(
      "(/8X,' DEPTH         ACTIVE EARTH PRESSURE'/8X,1X,A3,17X,A4,A1,A2/8X,'--------       ------------------------')",
      {lb.depthLabel2, lb.forceLabel4, lb.slashLabel, lb.lengthLabel2});
}

// Rows printed (and plotted) from a table of n rows: every s-th from the
// first, and the last.
std::vector<int> printedRows(const ProblemData& pd, int n, bool everyRow) {
  int s = 1;
  if (!everyRow && n > 50) {
    if (pd.control.unitsUS())
      s = 6;
    else if (pd.control.unitsSI())
      s = 4;
  }
  std::vector<int> rows;
  for (int r = 1; r <= n; r += s) rows.push_back(r);
  if (n >= 1 && rows.back() != n) rows.push_back(n);
  return rows;
}

// Adds surcharge pressures to a specified table, when this problem listed
// surcharges on its own wall-information records.
void addSurchargesToSpecifiedTable(ProblemData& pd) {
  const SoilData& soil = pd.soil;
  if (soil.wallInformationProblem != pd.run.problemCounter || soil.numSurcharges <= 0) return;
  if (!(soil.wall.freeHeight > 0.0)) {
    inputError(kWallInformationGroup, soil.wall.line,
               "THE FREE HEIGHT OF THE WALL MUST BE GREATER THAN ZERO (THE SURCHARGE PRESSURES ARE SCALED BY IT)");
  }
  const double h = pd.geometry.incrementLength;
  std::vector<double>& c1 = tableColumn(pd, 1);
  std::vector<double>& c2 = tableColumn(pd, 2);
  std::vector<double>& c3 = tableColumn(pd, 3);
  std::vector<double>& c4 = tableColumn(pd, 4);
  for (int k = 0; k < pd.earthPressure.tableRows; ++k) {
    surchargeAtDepth(pd, c1[k]);
    c4[k] = pd.earthPressure.surchargePressure * soil.currentPressureWidth;
    c2[k] = (c3[k] + c4[k]) * h;
  }
}

// Reads the generated profile back from the pressure file into the table,
// scaled by the wall width, and prints it.
void readGeneratedProfile(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  switch (pd.control.earthPressureOption) {
    case 2: rep.write("(//5X,'* GENERATED TRIANGULAR-DISTRIBUTION ','EARTH PRESSURE')"); break;
    case 3: rep.write("(//5X,'* GENERATED TRAPEZOIDAL-DISTRIBUTION ','EARTH PRESSURE (ANCHORED WALLS, FHWA)')"); break;
    case 4: rep.write("(//5X,'* EARTH PRESSURE GENERATED ',' BASED ON SOIL MOVEMENT')"); break;
    case 5:
      rep.write(
          "(//5X,'* GENERATED TRAPEZOIDAL-DISTRIBUTION ','EARTH PRESSURE (ANCHORED WALLS IN UNIFORM CLAY LAYER)')");
      break;
    default:
      rep.write("(//5X,'* GENERATED TRAPEZOIDAL-DISTRIBUTION ','EARTH PRESSURE (ANCHORED WALLS, TERZAGHI AND PECK)')");
      break;
  }
  writeColumnHeading(pd);

  LineSource file;
  if (!openIntermediateForReading(pd, file, IntermediateFile::PressureProfile)) {
    fileFailure("PRESSURE FILE", pd.files.pressureFileName(), "THE FILE CANNOT BE OPENED FOR READING");
  }
  int32_t n = -1;
  readFree(file, "PRESSURE FILE ROW COUNT", {&n});
  if (n < 0) inputError("PRESSURE FILE ROW COUNT", file.lineNumber(), "NEGATIVE ROW COUNT " + std::to_string(n));
  if (n > pd.work.count) {
    tooMuchData(pd, "PRESSURE FILE ROW COUNT", file.lineNumber(),
                std::to_string(n) + " PROFILE ROWS; THE WORKING STORAGE HOLDS " + std::to_string(pd.work.count));
  }
  double* col[kProfileColumns + 1];
  for (int j = 1; j <= kProfileColumns; ++j) col[j] = tableColumn(pd, j).data();
  for (int k = 0; k < n; ++k) {
    readFree(file, "PRESSURE FILE ROW",
             {&col[1][k], &col[2][k], &col[3][k], &col[4][k], &col[5][k], &col[6][k], &col[7][k], &col[8][k],
              &col[9][k], &col[10][k], &col[11][k], &col[12][k], &col[13][k]});
  }
  file.close();
  pd.earthPressure.tableRows = n;
  pd.earthPressure.tableProblem = pd.run.problemCounter;

  // Above the excavation the wall is loaded over WA; below it, over WP.
  double& width = pd.soil.currentPressureWidth;
  const double excavation = pd.geometry.excavationDepth;
  for (int k = 0; k < n; ++k) {
    if (col[1][k] > excavation) width = pd.soil.wall.widthPassive;
    col[2][k] = col[12][k] * width;
    for (int j = 3; j <= kProfileColumns; ++j) col[j][k] *= width;
  }

  const double depthScale = pd.control.unitsUS() ? 12.0 : 1.0;
  for (int r : printedRows(pd, n, false)) {
    rep.write("(5X,1P,E12.5,8X,1P,E12.5)", {col[1][r - 1] / depthScale, col[2][r - 1]});
  }
  if (n >= 1) pd.earthPressure.lastProfileLoad = col[2][n - 1];
  const double h = pd.geometry.incrementLength;
  for (int k = 0; k < n; ++k) col[2][k] *= h;
}

// The earth-pressure block of the plot-data file.
void writePressurePlotBlock(ProblemData& pd, bool specified) {
  const int n = pd.earthPressure.tableRows;
  const std::vector<int> rows = printedRows(pd, n, specified);
  const double h = pd.geometry.incrementLength;
  OutputChannel& plot = pd.files.plot;
  writeFreeRecord(plot, {static_cast<int>(rows.size()), 1});
  double* col[kProfileColumns + 1];
  for (int j = 1; j <= kProfileColumns; ++j) col[j] = tableColumn(pd, j).data();
  for (int r : rows) {
    const int k = r - 1;
    // The front end takes a zero active pressure as no data.
    if (col[3][k] == 0.0) col[3][k] = 1.0000000116860974e-07;
    const double v = col[2][k] / h;
    if (specified) {
      col[12][k] = v;
      plot.write("(10(2X,E12.5))", {col[1][k], v, col[12][k], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    } else {
      plot.write("(10(2X,E12.5))",
                 {col[1][k], v, col[12][k], col[7][k], col[9][k], col[11][k], col[10][k], col[8][k], col[13][k]});
    }
  }
}

}  // namespace

void readSpecifiedPressureTable(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  rep.write(
      "(//6X,'**************************************************'/6X,'*        SPECIFIED ACTIVE EARTH PRESSURE         *'/6X,'**************************************************'/)");
  writeColumnHeading(pd);
  // Count record n, then n records: depth, load intensity (force per unit
  // length of wall per unit depth).
  int32_t n = 0;
  LineSource& in = pd.files.input;
  readFree(in, kPressureCountGroup, {&n});
  if (n < 0) inputError(kPressureCountGroup, in.lineNumber(), "NEGATIVE NUMBER OF ROWS " + std::to_string(n));
  if (n > pd.work.count) {
    tooMuchData(pd, kPressureCountGroup, in.lineNumber(),
                std::to_string(n) + " ROWS GIVEN; THE WORKING STORAGE HOLDS " + std::to_string(pd.work.count));
  }
  std::vector<double>& c1 = tableColumn(pd, 1);
  std::vector<double>& c2 = tableColumn(pd, 2);
  std::vector<double>& c3 = tableColumn(pd, 3);
  pd.earthPressure.tableRowLines.assign(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    readFree(in, kPressureGroup, {&c1[k], &c2[k]});
    pd.earthPressure.tableRowLines[static_cast<size_t>(k)] = in.lineNumber();
    if (k > 0 && c1[k] < c1[k - 1]) {
      // The loads are interpolated between consecutive rows.
      inputError("SPECIFIED EARTH PRESSURE RECORD, LINE " + std::to_string(in.lineNumber()) +
                 ": THE DEPTHS MUST INCREASE DOWN THE TABLE");
    }
    c3[k] = c2[k];
    rep.write("(5X,1P,E12.5,8X,1P,E12.5)", {c1[k], c2[k]});
  }
  const double h = pd.geometry.incrementLength;
  for (int k = 0; k < n; ++k) c2[k] *= h;
  pd.earthPressure.tableRows = n;
  pd.earthPressure.tableProblem = pd.run.problemCounter;
}

double stationLoadAtDepth(const ProblemData& pd, double d, double previous) {
  const int n = pd.earthPressure.tableRows;
  const std::vector<double>& z = pd.work.arrays[0];
  const std::vector<double>& v = pd.work.arrays[1];
  if (n < 1) return 0.0;
  // No load above the first depth of the table: the table says nothing there.
  if (d < z[0]) return 0.0;
  if (d == z[0]) return v[0];
  for (int k = 1; k < n; ++k) {
    if (z[k] >= d) {
      const double dz = z[k] - z[k - 1];
      if (dz <= 0.0) return v[k];
      return v[k - 1] + (v[k] - v[k - 1]) * (d - z[k - 1]) / dz;
    }
  }
  return previous;  // deeper than the table
}

bool addPressureToStations(ProblemData& pd, int firstLoadedStation) {
  const int n = pd.earthPressure.tableRows;
  if (n < 1) return false;
  const double h = pd.geometry.incrementLength;
  const int N = pd.geometry.numIncrements;
  const std::vector<double>& z = pd.work.arrays[0];
  const long long ns = static_cast<long long>(std::llround(z[static_cast<size_t>(n - 1)] / h)) + 1;
  double value = 0.0;
  bool beyondEnd = false;
  for (long long j = 1; j < ns; ++j) {
    if (j > N + 2) {
      // Loads this deep lie outside the station arrays: only whether any is
      // non-zero matters (it is an error beyond the toe).
      for (int k = 0; k < n; ++k) {
        if (z[static_cast<size_t>(k)] > (N + 1) * h && pd.work.arrays[1][static_cast<size_t>(k)] != 0.0)
          beyondEnd = true;
      }
      break;
    }
    value = stationLoadAtDepth(pd, static_cast<double>(j) * h, value);
    if (j >= firstLoadedStation) pd.Q[static_cast<int>(j)] += value;
  }
  return beyondEnd;
}

namespace {

// The first row of this problem's specified table that lies below the toe,
// as a message; empty when there is none.
std::string tableRowBelowToe(const ProblemData& pd) {
  const EarthPressureData& ep = pd.earthPressure;
  if (pd.control.earthPressureOption != 1 || ep.tableProblem != pd.run.problemCounter) return {};
  const double toe = pd.geometry.wallLength();
  const std::vector<double>& z = pd.work.arrays[0];
  const size_t rows = std::min({static_cast<size_t>(std::max(ep.tableRows, 0)), ep.tableRowLines.size(), z.size()});
  for (size_t k = 0; k < rows; ++k) {
    if (z[k] > toe) {
      return errorMessage(std::string(kPressureGroup) + " " + std::to_string(k + 1), ep.tableRowLines[k],
                          "THE ROW AT DEPTH " + fixedText(z[k], 3) + " LIES BELOW THE TOE OF THE WALL");
    }
  }
  return {};
}

}  // namespace

void applyEarthPressure(ProblemData& pd) {
  const int option = pd.control.earthPressureOption;
  EarthPressureData& ep = pd.earthPressure;
  bool beyondEnd = false;
  pd.pyCurves.soilMovementCount = 0;
  if (option < 0 || option > 6) {
    inputError(kControlGroup, pd.run.controlRecordLine,
               "EARTH PRESSURE OPTION " + std::to_string(option) + " IS NOT ONE OF 0 TO 6");
  }
  if (option >= 1 && !(pd.geometry.incrementLength > 0.0)) {
    inputError(kGeometryGroup, pd.run.geometryRecordLine,
               "THE INCREMENT LENGTH MUST BE GREATER THAN ZERO TO LOAD THE WALL WITH EARTH PRESSURE");
  }
  if (option == 0) {
    // No earth pressure: the plot block says so, and no table of another
    // problem is used.
    writeFreeRecord(pd.files.plot, {0});
  } else if (option == 1 || (option >= 2 && option <= 6)) {
    bool haveTable = false;
    if (option == 1) {
      haveTable = ep.tableProblem == pd.run.problemCounter;
      if (haveTable) addSurchargesToSpecifiedTable(pd);
    } else if (ep.profileWritten) {
      readGeneratedProfile(pd);
      haveTable = true;
    }
    if (haveTable) {
      writePressurePlotBlock(pd, option == 1);
      if (option == 4) {
        const int na = stationOfDepth(pd.geometry.excavationDepth, pd.geometry.incrementLength) + 1;
        buildSoilMovementSprings(pd, na);
        beyondEnd = addPressureToStations(pd, na + 1);
      } else {
        beyondEnd = addPressureToStations(pd, 1);
      }
    }
  }

  const int N = pd.geometry.numIncrements;
  const double sum = pd.EI[N + 1] + pd.Q[N + 1] + pd.S[N + 1] + pd.T[N + 1] + pd.R[N + 1] + pd.P[N + 1] + pd.EI[N + 2] +
                     pd.T[N + 2] + pd.R[N + 2] + pd.P[N + 2];
  if (sum != 0.0 || beyondEnd) {
    pd.files.report.write("(//'     ERROR -- NON-ZERO TABLE 4 DATA BEYOND END')");
    // The loads past the toe come from the pressure table: the first row of
    // this problem's table below the toe is named on the line under it.
    const std::string where = tableRowBelowToe(pd);
    if (where.empty()) endRun();
    pd.files.report.write("(5X,A)", {where});
    throw RunStop{RunStop::Kind::EndRun, where, {}, true};
  }
}

}  // namespace torvek
