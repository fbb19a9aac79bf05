#pragma once
// Reads the plot-data file of a run back into per-problem blocks.
//
// The file has no header and no end marker: it is a sequence of problems,
// each written as
//   earth-pressure block   "0" (no earth pressure), or "n 1" and n rows of
//                          nine values (depth, load, net active pressure and
//                          the six component columns)
//   p-y block (optional)   "unitsCode K", then per curve a header
//                          "position n" and n records "y p"
//   results block          "indicator count unitsCode"; when it holds
//                          results: count station rows of seven values,
//                          the tie-back count, its rows, the wales option and
//                          wale rows, the strut count, its rows, the wales
//                          option and wale rows; a failed or stopped problem
//                          has the header alone, led by 0
// Counts and value records are free-format lines (values separated by blanks
// or commas, reals with E or D exponents); rows are fixed-column lines.
//
// Every kind of record has its own number of values, which lets the reader
// find its place again after a run that stopped in the middle of a problem:
// a line of three values is always the head of a results block.
#include <istream>
#include <string>
#include <vector>

namespace torvek_app {

struct EarthPressurePlot {
  bool present = false;    // false: the problem stopped before its earth pressure
  bool generated = false;  // false: the "0" record (no earth pressure)
  // Per row: depth, load intensity, net active pressure, then the component
  // columns in file order.
  std::vector<std::vector<double>> rows;
};

struct PyCurvePlot {
  double position = 0.0;  // depth (generated curves) or station (user curves)
  int pointCount = 0;
  std::vector<double> y, p;  // p per unit length of wall
};

struct PyCurvePlotBlock {
  bool present = false;
  int unitsCode = 0;
  int count = 0;           // as written (may be negative or beyond the curves that follow)
  bool truncated = false;  // fewer curves or points followed than announced
  std::vector<PyCurvePlot> curves;
};

struct StationPlotRow {
  double depth = 0.0;  // increment-length unit (inches in US customary units)
  double deflection = 0.0, moment = 0.0, shear = 0.0, netForce = 0.0, EI = 0.0, soilReaction = 0.0;
};

struct SupportPlotRow {
  int number = 0, station = 0;
  double depth = 0.0, spacing = 0.0, area = 0.0, angle = 0.0;  // as in the input (feet in US units)
  double HF = 0.0, FS = 0.0, FA = 0.0, prestress = 0.0;
};

struct WalePlotRow {
  int number = 0, walesSupport = 0;  // 1 = simply supported
  double HR = 0.0, q = 0.0, maxMoment = 0.0;
};

struct SupportGroupPlot {
  int count = 0;        // as written
  int walesOption = 0;  // written only with count > 0
  std::vector<SupportPlotRow> rows;
  std::vector<WalePlotRow> wales;
};

struct ResultsPlotBlock {
  int plotIndicator = 0;
  int resultStationCount = 0;
  int unitsCode = 0;
  bool hasResults = false;  // false: the single failure record
  std::vector<StationPlotRow> stations;
  SupportGroupPlot tieBacks, struts;
};

struct ProblemPlot {
  EarthPressurePlot earthPressure;
  PyCurvePlotBlock pyCurves;
  ResultsPlotBlock results;
};

struct PlotFileContents {
  std::vector<ProblemPlot> problems;
  // Empty when the whole file was read; otherwise what was wrong and the
  // line it was found on (the problems read up to there are kept).
  std::string error;
  int errorLine = 0;
};

PlotFileContents readPlotFile(std::istream& in);

// Splits a free-format record into its values (blanks and commas separate;
// r*v repeats v r times). Exposed for tests.
std::vector<std::string> freeFormatValues(const std::string& line);

// Reads one number as the engine writes it: integer, fixed point, or an
// exponent form with E, D, or (for three-digit exponents) the sign alone.
bool parseNumber(const std::string& text, double& value);

}  // namespace torvek_app
