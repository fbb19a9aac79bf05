#pragma once
// The one data set of the engine. Every step of a run takes it by reference;
// the entry point makes a fresh one for every call, so nothing of an earlier
// run reaches a later one. Each problem refills it; values a problem does not
// rewrite keep those of the problem before (construction stages and
// long-term cases rely on that), so nothing here is ever reset as a whole
// between the problems of a run.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "input/loads.h"
#include "input/pycurve_store.h"
#include "input/sections.h"
#include "input/soil_data.h"
#include "input/station_array.h"
#include "pressure/earth_pressure_data.h"
#include "pycurves/pygen_data.h"
#include "results/results_data.h"
#include "solver/carried_data.h"
#include "solver/solution_data.h"
#include "text/free_format.h"
#include "text/layout_writer.h"
#include "text/unit_labels.h"

namespace torvek {

// The program control record: 15 integers in record order.
struct ProblemControl {
  int32_t unitsCode = 0;  // 1 = US customary, 2 = SI
  int32_t numSpecifiedPoints = 0;
  int32_t numWallSections = 0;
  int32_t numCrossSections = 0;
  int32_t numPyModFactors = 0;
  int32_t earthPressureOption = 0;
  int32_t pyCurveOption = 0;  // 2 = generate from soil data
  int32_t numUserPyCurves = 0;
  int32_t stageOption = 0;
  int32_t nonlinearEiCount = 0;
  int32_t numTieBacks = 0;
  int32_t hingeOption = 0;
  int32_t walesOption = 0;
  int32_t walesSupport = 0;
  int32_t numStruts = 0;

  // The units rules, named once. They differ for a code other than 1 or 2:
  // the engine takes code 1 alone as US customary and code 2 alone as SI,
  // the p-y generator takes every code but 2 as US customary (its
  // conversions, limits and labels).
  bool unitsUS() const { return unitsCode == 1; }
  bool unitsSI() const { return unitsCode == 2; }
  bool generatorUnitsUS() const { return unitsCode != 2; }

  // A negative stage option asks for carried construction stages: each
  // stage starts from the wall the stage before left, and its supports act
  // from their installation. Its stages are headed like the system's
  // construction stages (a stage option of 2 or more).
  bool carriedStages() const { return stageOption < 0; }
  bool constructionStages() const { return stageOption >= 2 || carriedStages(); }
};

// The wall geometry and solution-control record: 11 values in record order.
struct WallGeometry {
  int32_t numIncrements = 0;     // n
  double incrementLength = 0.0;  // h (inches in US units, metres in SI)
  double maxAllowableDeflection = 0.0;
  double closureTolerance = 0.0;
  double excavationDepth = 0.0;
  double analysisWidth = 0.0;
  double wallHeight = 0.0;    // for the echo only
  int32_t maxIterations = 0;  // 0 = single solve, negative = end the run
  int32_t ignored9 = 0;
  int32_t ignored10 = 0;
  int32_t adjustSectionOption = 0;

  double wallLength() const { return numIncrements * incrementLength; }  // n * h
};

// A prescribed deflection and/or slope at a station.
struct SpecifiedPoint {
  int32_t station = 0;
  double deflection = 0.0;
  double slope = 0.0;
};
inline constexpr int kMaxSpecifiedPoints = 20;

// Boundary code of a finite-difference row: 1 ordinary; 2 deflection fixed;
// 3, 4, 5 the rows before, at and after a station whose slope (and for 4 also
// deflection) is fixed.
using StationCondition = int32_t;

// Working storage of the earth-pressure profile: 21 arrays of equal length,
// obtained and given back once per problem, in one fixed order.
inline constexpr int kWorkingArrays = 21;
struct WorkingStorage {
  std::array<std::vector<double>, kWorkingArrays> arrays;
  std::array<bool, kWorkingArrays> held{};
  int32_t count = 0;
  bool acquiredThisProblem = false;
  bool isHeld() const {
    for (bool h : held)
      if (h) return true;
    return false;
  }
};

// Run state kept by the run driver.
struct RunState {
  int32_t problemCounter = 0;
  std::string title;       // current title, 80 characters, blank-padded
  std::string firstTitle;  // title of the first problem, 80 characters
  int32_t EPgenFlag = 0;
  int32_t PYgenFlag = 0;
  int32_t failureFlag = 0;
  int32_t continuationCode = 0;
  int32_t plotIndicator = 0;
  int32_t unitsSelector = 0;
  int32_t controlRecordLine = 0;  // input line of the program control record, for messages
  int32_t geometryRecordLine = 0;  // input line of the wall geometry record, for messages
  // The robust iteration, an option of an analysis through the API for the
  // whole run; ITORVEK always iterates as specified.
  bool robustIteration = false;
};

// The control file's contents and the run files.
struct RunFiles {
  std::string versionText;               // 12 characters
  std::string unusedText2, unusedText3;  // records 2 and 3, read and not used
  int32_t unusedInteger4 = 0;            // record 4, read and not used
  // The six file names: input, report, plot, monitor, p-y curve file,
  // pressure file (trailing blanks removed).
  std::array<std::string, 6> names;
  const std::string& inputName() const { return names[0]; }
  const std::string& reportName() const { return names[1]; }
  const std::string& plotName() const { return names[2]; }
  const std::string& monitorName() const { return names[3]; }
  const std::string& pyCurveFileName() const { return names[4]; }
  const std::string& pressureFileName() const { return names[5]; }

  // An analysis through the API: the names are given (no NAMES.dat), the
  // deck may be given as text, and with writesNoFiles nothing is created:
  // the report, plot and monitor channels discard their text, and the two
  // intermediate files the run reads back live in intermediateText.
  bool namesGiven = false;
  bool writesNoFiles = false;
  bool deckGivenAsText = false;
  std::string deckText;
  std::array<std::string, 2> intermediateText;  // p-y curve file, pressure file

  LineSource input;                     // channel 5
  OutputChannel report;                 // channel 6
  OutputChannel plot;                   // channel 3
  OutputChannel monitor;                // channel 4
  std::ostream* errorStream = nullptr;  // the standard error stream (tests may redirect it)
  std::ostream& err();
};

class ResultsCollector;

// The two files a problem writes and reads back.
enum class IntermediateFile { PyCurves = 0, PressureProfile = 1 };

struct ProblemData {
  ProblemControl control;
  WallGeometry geometry;
  RunState run;
  RunFiles files;
  UnitLabels labels;

  // Per-station values of the finite-difference model.
  StationArray<double> EI, Q, S, T, R, P;
  StationArray<StationCondition> condition;

  std::array<SpecifiedPoint, kMaxSpecifiedPoints> specifiedPoints{};

  SectionData sections;   // wall sections, cross sections, nonlinear EI tables
  LoadData loads;         // restraints, supports, wales, couples, input copies of Q and S
  PyCurveStore pyCurves;  // user and generated p-y curves
  SoilData soil;          // reduction factors, wall information, surcharges, soil layers
  EarthPressureData earthPressure;
  PyGenData pyGen;
  SolutionData solution;  // deflections, recursion coefficients, iteration history
  ResultsData results;    // station and support results kept for the plot file
  CarriedStages carried;  // the stage before, for carried construction stages only

  WorkingStorage work;

  // Keeps the results in memory for an analysis through the API; none for a
  // run through ITORVEK.
  ResultsCollector* collector = nullptr;
};

// Station of a depth: the nearest integer of depth / h, halves away from zero.
int32_t stationOfDepth(double depth, double h);

// The input line of soil layer `layer`'s first record (S1; 1-based), for the
// messages of the generators, which meet the layers long after reading them;
// 0 for a layer that was never read.
int soilLayerLine(const ProblemData& pd, int layer);
// The same of the last layer: the data that a depth below every layer's
// values runs out of.
int lastSoilLayerLine(const ProblemData& pd);

// Clears the station arrays of a new problem (stations -3 .. n+3) and the
// solution values the recursion reads as zero.
void clearStationArrays(ProblemData& pd);

// Working storage of the earth-pressure profile. Both return a status: 0 on
// success, non-zero on failure (an array could not be obtained, or one that
// is not held was given back).
int32_t acquireWorkingStorage(ProblemData& pd, int32_t count);
int32_t releaseWorkingStorage(ProblemData& pd);

// Writes the storage message "TOO MUCH DATA FOR AVAILABLE STORAGE" to the
// report in the system's layout, with the group that does not fit on the
// next line (errorMessage's shape: record, line, what was too large), and
// ends the run.
[[noreturn]] void tooMuchData(ProblemData& pd, std::string_view record, int line, std::string_view what);

// "ERROR STOP -- STATIONS NOT IN ORDER" in the system's layout, with what was
// out of order on the next line, and the end of the run.
[[noreturn]] void stationsNotInOrder(ProblemData& pd, std::string_view record, int line, std::string_view what);

// The intermediate files, on disk or (an analysis that writes no files) in
// memory with the same text: opening for writing, keeping what was written
// once the channel is closed, and opening for reading. Each open returns
// false when the file cannot be opened.
bool openIntermediateForWriting(ProblemData& pd, OutputChannel& channel, IntermediateFile which);
void keepIntermediate(ProblemData& pd, const OutputChannel& channel, IntermediateFile which);
bool openIntermediateForReading(ProblemData& pd, LineSource& source, IntermediateFile which);

// Closes a run file and ends the run as a file failure when any write to it
// was refused. `role` names the file for the message ("REPORT FILE", ...).
void closeChecked(OutputChannel& channel, std::string_view role);
// The same check on a file that stays open (flushes what is buffered).
void requireWritten(OutputChannel& channel, std::string_view role);

}  // namespace torvek
