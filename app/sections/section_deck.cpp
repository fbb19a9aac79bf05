/*
 * Finds each problem's cross sections and the lines their moment-curvature tables take in the
 * deck, by driving the engine's record readers over the deck with its report, plot and monitor
 * output kept in memory. readDeckSections and readDeckSectionsText both keep the deck's text as a
 * list of lines and hand a quiet ProblemData to readOpened, which calls readProblem until the run
 * would end or a RunStop is thrown. readProblem reads the records in the run's order. Through
 * readTables, it reads every table record only to move the reader past it, and notes the line span
 * of each cross section's group. Problems read before a stop stay in the result, with readable
 * left false.
 */
#include "section_deck.h"

#include "deck_reader.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "input/control_records.h"
#include "input/cross_sections.h"
#include "input/problem_data.h"
#include "input/soil_records.h"
#include "input/stiffness_loads.h"
#include "input/user_pycurves.h"
#include "pressure/pressure_table.h"
#include "text/free_format.h"
#include "text/run_stop.h"
#include "text/unit_labels.h"
#include "text_util.h"

namespace torvek_app {

using namespace torvek;

namespace {

// The wall-section records (top, bottom, cross section), as the run reads them.
void readWallSectionRecords(ProblemData& pd) {
  // Both counts are checked before any record is read, because the loop below fills wallSections
  // by index up to numWallSections.
  if (pd.control.numWallSections > kMaxWallSections || pd.control.numCrossSections > kMaxCrossSections)
    inputError("TOO MUCH DATA FOR AVAILABLE STORAGE: MORE THAN " + std::to_string(kMaxCrossSections) +
               " WALL SECTIONS OR CROSS SECTIONS");
  for (int32_t i = 0; i < pd.control.numWallSections; ++i) {
    WallSection& ws = pd.sections.wallSections[i];
    readFree(pd.files.input, "WALL SECTION RECORDS", {&ws.topDepth, &ws.bottomDepth, &ws.crossSectionNumber});
  }
}

// The user-defined EI sets and the per-cross-section tables, in the order and
// shape the run reads them; each cross section's group of table records is
// located by the lines it takes.
void readTables(ProblemData& pd, const std::vector<std::string>& lines, DeckProblemSections& prob) {
  LineSource& in = pd.files.input;
  // The record groups as the engine names them (the input catalogue's names).
  if (pd.control.nonlinearEiCount > 0) {
    // The values of the user-defined EI sets are read into locals and dropped; reading them only
    // keeps the line reader in step for the per-section tables that follow.
    int32_t unused = 0;
    readFree(in, "USER-DEFINED NONLINEAR EI HEADER RECORD", {&unused});
    for (int32_t k = 0; k < pd.control.nonlinearEiCount; ++k) {
      double thrust = 0.0;
      int32_t n = 0;
      readFree(in, "USER-DEFINED NONLINEAR EI THRUST RECORD", {&thrust});
      readFree(in, "USER-DEFINED NONLINEAR EI POINT COUNT RECORD", {&unused, &n});
      // Only the upper limit is checked; a zero or negative point count reads no points.
      if (n > kMaxUserEiPoints)
        inputError("TOO MUCH DATA FOR AVAILABLE STORAGE: USER-DEFINED EI SET OF " + std::to_string(n) + " POINTS");
      for (int32_t j = 0; j < n; ++j) {
        double M = 0.0, phi = 0.0;
        readFree(in, "USER-DEFINED NONLINEAR EI POINT RECORD", {&M, &phi});
      }
    }
  }
  for (int32_t i = 0; i < pd.control.numCrossSections; ++i) {
    DeckCrossSection dcs;
    dcs.number = i + 1;
    dcs.records = pd.sections.crossSections[i];
    const std::string group = "NONLINEAR EI TABLE HEADER RECORD";
    // The line number before the header marks where the previous read ended, so the group's first
    // line can be found from it below.
    const int before = in.lineNumber();
    int32_t setCount = 0;
    readFree(in, group, {&dcs.firstTableInteger, &setCount});
    if (setCount < 0)
      inputError("ERROR -- " + group + " OF CROSS SECTION " + std::to_string(i + 1) + ", LINE " +
                 std::to_string(in.lineNumber()) + ": THE SET COUNT IS NEGATIVE");
    if (setCount > kMaxEiSets) inputError("TOO MUCH DATA FOR AVAILABLE STORAGE: " + group);
    for (int32_t k = 0; k < setCount; ++k) {
      double thrust = 0.0, second = 0.0;
      int32_t unused = 0, n = 0;
      readFree(in, "NONLINEAR EI SET RECORD", {&thrust, &second});
      readFree(in, "NONLINEAR EI POINT COUNT RECORD", {&unused, &n});
      if (n > kMaxEiPoints) inputError("TOO MUCH DATA FOR AVAILABLE STORAGE: " + group);
      for (int32_t j = 0; j < n; ++j) {
        double M = 0.0, phi = 0.0;
        readFree(in, "NONLINEAR EI POINT RECORD", {&M, &phi});
      }
    }
    dcs.setCount = setCount;
    // After the last point record the reader stands on the group's last line, so tableLastLine is
    // inclusive.
    dcs.tableLastLine = in.lineNumber();
    // The group starts at the first line after the previous read that holds
    // anything (the reader passes over blank lines).
    int first = before + 1;
    while (first < dcs.tableLastLine && trimmed(lines[static_cast<size_t>(first - 1)], " \t\r").empty()) ++first;
    dcs.tableFirstLine = first;
    prob.crossSections.push_back(std::move(dcs));
  }
}

// One problem in the run's order; false when the run ends after it.
bool readProblem(ProblemData& pd, DeckSections& deck) {
  RunState& run = pd.run;
  ProblemControl& ctl = pd.control;
  // Reset for each problem, so that only storage taken while reading this problem is released at
  // its end.
  pd.work.acquiredThisProblem = false;
  readTitle(pd);
  run.problemCounter += 1;
  readControlRecord(pd);
  selectProblemUnits(pd);
  DeckProblemSections prob;
  prob.number = run.problemCounter;
  prob.title = trimmed(run.title, " \t\r");
  // Code 2 for SI and 1 otherwise, the code sectionFromDeck takes.
  prob.unitsCode = ctl.unitsSI() ? 2 : 1;
  // A true return from either reader ends the run; the problem is still listed, with no cross
  // sections, so the problem numbers match the run's.
  if (readGeometryRecord(pd) || readSpecifiedPoints(pd)) {
    deck.problems.push_back(std::move(prob));
    return false;  // the run ends here
  }
  clearStationArrays(pd);
  readWallSectionRecords(pd);
  readCrossSections(pd);
  readTables(pd, deck.lines, prob);
  // The problem is added before the remaining records are read, so its sections survive if a later
  // record stops the reading.
  deck.problems.push_back(std::move(prob));

  readRecordsAfterSections(pd);
  // A continuation code of 0, or one equal to the stage option, ends the run after this problem.
  if (run.continuationCode == ctl.stageOption || run.continuationCode == 0) return false;
  if (pd.work.acquiredThisProblem) {
    if (releaseWorkingStorage(pd) != 0) returnAtOnce();
    pd.work.acquiredThisProblem = false;
  }
  return true;
}

}  // namespace

namespace {

// Reads the deck `text` (named `name` in messages) whose source the engine's
// line reader has open.
DeckSections readOpened(ProblemData& pd, const std::string& text) {
  DeckSections deck;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') {
        deck.crlf = true;
        line.pop_back();
      }
      deck.lines.push_back(line);
    }
  }
  try {
    // readable is set only when readProblem returns false; a RunStop leaves it false, with the
    // problems read so far kept.
    while (readProblem(pd, deck)) {}
    deck.readable = true;
  } catch (const RunStop& stop) {
    // The error falls back from the stop's own message to the last report line, and then to the
    // input line where reading stopped.
    deck.error = stop.message.empty() ? lastReportLine(pd) : stop.message;
    if (deck.error.empty())
      deck.error = "the run would stop at input line " + std::to_string(pd.files.input.lineNumber());
  }
  // Storage is released here on either path, since a RunStop can leave it held.
  if (pd.work.isHeld()) (void)releaseWorkingStorage(pd);
  pd.files.input.close();
  return deck;
}

std::unique_ptr<ProblemData> quietProblemData(std::ostringstream& err) {
  auto pd = std::make_unique<ProblemData>();
  pd->files.errorStream = &err;
  // Report, plot and monitor output go to memory and errors go to the caller's stream, so reading
  // a deck writes no files; both callers declare err before pd, so it outlives the data.
  pd->files.report.openInMemory();
  pd->files.plot.openInMemory();
  pd->files.monitor.openInMemory();
  return pd;
}

}  // namespace

DeckSections readDeckSections(const std::string& path) {
  std::string text;
  {
    // Read in binary so that CR characters reach readOpened, where crlf is set when any line ends
    // in CR.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream os;
    if (f) os << f.rdbuf();
    if (!f) {
      DeckSections deck;
      deck.error = "cannot open the input data file " + path;
      return deck;
    }
    text = os.str();
  }
  std::ostringstream err;
  auto pd = quietProblemData(err);
  // The engine's reader opens the file again by path; the text read above serves only for the line
  // list.
  if (!pd->files.input.open(path)) {
    DeckSections deck;
    deck.error = "cannot open the input data file " + path;
    return deck;
  }
  return readOpened(*pd, text);
}

DeckSections readDeckSectionsText(const std::string& text) {
  std::ostringstream err;
  auto pd = quietProblemData(err);
  pd->files.input.openText(text);
  return readOpened(*pd, text);
}

}  // namespace torvek_app
