#include "run/run_driver.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include "input/control_records.h"
#include "input/soil_records.h"
#include "input/stiffness_loads.h"
#include "input/user_pycurves.h"
#include "input/wall_sections.h"
#include "pressure/earth_pressure.h"
#include "pressure/pressure_table.h"
#include "pycurves/pygen.h"
#include "results/plot_file.h"
#include "results/results_collector.h"
#include "results/results_report.h"
#include "run/problem_walk.h"
#include "run/report_header.h"
#include "solver/carried_stages.h"
#include "solver/iteration.h"
#include "solver/supports.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

// The data set of the current run. Never destroyed at the end of the process
// (a host may still be calling from another thread while it exits).
std::unique_ptr<ProblemData>& dataSlot() {
  static auto* slot = new std::unique_ptr<ProblemData>();
  return *slot;
}

// One run at a time: the run state, the files and NAMES.dat in the current
// directory belong to the run in progress.
std::mutex& entryMutex() {
  static auto* m = new std::mutex();
  return *m;
}

// The report, plot and monitor files must have taken every line so far.
void requireRunFilesWritten(ProblemData& pd) {
  requireWritten(pd.files.report, "REPORT FILE");
  requireWritten(pd.files.plot, "PLOT FILE");
  requireWritten(pd.files.monitor, "MONITOR FILE");
}

// The run's steps between the reads of a problem, in the record order the
// walk gives: the echo after the control record, the earth pressure after
// the soil data, the p-y curves, the solution and its results after the
// user curves, the plot block and the storage at the problem's end. Each
// stage is called from here, so that no reader or solver depends on the
// stage after it.
class RunWalk : public ProblemWalkHooks {
 public:
  explicit RunWalk(ProblemData& pd) : pd_(pd) {}

  void startProblem() { pd_.work.acquiredThisProblem = false; }

  void title() { readProblemTitle(pd_); }

  ProblemShape controlRecord() {
    RunState& run = pd_.run;
    const ProblemControl& ctl = pd_.control;
    readControlRecord(pd_);

    if (run.problemCounter > 1) pd_.files.report.write("(/)");
    writeReportHeader(pd_);
    writeHeadingLines(pd_);

    selectProblemUnits(pd_);

    if (ctl.earthPressureOption >= 2) run.EPgenFlag = 1;
    if (ctl.pyCurveOption == 2) run.PYgenFlag = 1;
    writeControlEcho(pd_);
    collectAfterControlEcho(pd_);
    checkControlRecord(pd_);
    return problemShape(ctl);
  }

  // A negative iteration limit or count of specified points: the run ends
  // after the echo, by the deck's own request.
  bool geometry(const ProblemShape&) {
    const bool on = !readGeometryRecord(pd_);
    if (on) checkCarriedGeometry(pd_, pd_.files.input.lineNumber());
    return goesOn(on);
  }
  bool specifiedPoints(const ProblemShape&) { return goesOn(!readSpecifiedPoints(pd_)); }

  void wallSections(const ProblemShape&) {
    clearStationArrays(pd_);
    readWallSections(pd_);
  }
  void stiffnessAndLoads(const ProblemShape&) { readStiffnessAndLoads(pd_); }
  void reductionFactors(const ProblemShape&) { readReductionFactors(pd_); }
  void pressureTable(const ProblemShape&) { readPressureTableGroup(pd_); }
  void wallInformation(const ProblemShape&) { readWallInformation(pd_); }

  void earthPressure(const ProblemShape&) {
    if (pd_.control.earthPressureOption >= 2) generateEarthPressure(pd_);
    applyEarthPressure(pd_);
    // The store of p-y curves starts from the soil-movement springs the
    // earth pressure left in it.
    startPyCurveStore(pd_);
    collectAfterEarthPressure(pd_);
  }

  void userPyCurves(const ProblemShape&) { readUserPyCurves(pd_); }

  void solution(const ProblemShape&) {
    // The generator and the p-y curve file it wrote; the solution, then its
    // results tables.
    if (pd_.control.pyCurveOption == 2) {
      generatePyCurves(pd_);
      readPyCurveFile(pd_, pd_.control.numUserPyCurves);
    }
    collectAfterPyCurves(pd_);
    // Carried stages: the supports take up the wall where the stage before
    // left it.
    const bool carried = pd_.control.carriedStages();
    if (carried) installCarriedSupports(pd_);
    solveProblem(pd_);
    if (pd_.run.failureFlag == 0) {
      writeResultsReport(pd_);
      writeSupportResults(pd_);
      if (carried) writeCarriedSupports(pd_);
    }
    if (carried) keepCarriedStage(pd_);
    collectAfterSolution(pd_);
  }

  int32_t continuationCode(const ProblemShape&) { return readContinuationCode(pd_); }

  void endProblem(const ProblemShape&, bool last) {
    // The last problem's plot block is written as the run closes.
    if (!last) closeProblemBeforeNext();
  }

 private:
  bool goesOn(bool on) {
    if (!on) collectAtEchoOnlyEnd(pd_);
    return on;
  }

  // The plot block of a problem the next one follows, its working storage
  // given back, and every line so far on disk.
  void closeProblemBeforeNext() {
    RunState& run = pd_.run;
    if (run.failureFlag == 1) {
      run.plotIndicator = 0;
    } else {
      run.plotIndicator = run.continuationCode == 9 ? 2 : pd_.control.stageOption;
    }
    writeResultsPlotBlock(pd_, run.plotIndicator);
    endProblemStorage(pd_);
    // A full disk is found at the latest here, before the next problem.
    requireRunFilesWritten(pd_);
  }

  ProblemData& pd_;
};

// The problem loop: problem after problem until a continuation code ends the
// run or a reader says the run must end.
void runProblems(ProblemData& pd) {
  RunWalk walk(pd);
  walkProblems(walk);
}

// A stop's own line on the report and the standard error stream.
void reportStop(ProblemData& pd, const RunStop& stop) {
  if (stop.kind == RunStop::Kind::ProgramStop) {
    pd.files.err() << "STOP" << (stop.stopCode.empty() ? "" : " ") << stop.stopCode << '\n';
    if (!stop.located.empty()) {
      pd.files.err() << stop.located << '\n';
    } else if (!stop.message.empty()) {
      pd.files.err() << stop.message << '\n';
    }
    pd.files.report.write("(//5X,'RUN STOPPED',A,A,' -- ',A)",
                          {stop.stopCode.empty() ? "" : " WITH STOP CODE ", stop.stopCode,
                           stop.message.empty() ? std::string("NO FURTHER ANALYSIS IS POSSIBLE") : stop.message});
  } else if (!stop.message.empty()) {
    pd.files.err() << stop.message << '\n';
    if (!stop.onReport) pd.files.report.write("(//5X,A)", {stop.message});
  }
}

// Closes the run files in the system's order. Returns false when any write,
// flush or close of an output file was refused; each such file is named on
// the standard error stream (unless it was named already).
bool closeRunFiles(ProblemData& pd, std::vector<std::string> named = {}) {
  RunFiles& f = pd.files;
  f.report.close();
  f.input.close();
  f.plot.close();
  f.monitor.close();
  bool written = true;
  const std::pair<const OutputChannel*, const char*> outputs[] = {
      {&f.report, "REPORT FILE"}, {&f.plot, "PLOT FILE"}, {&f.monitor, "MONITOR FILE"}};
  for (const auto& [channel, role] : outputs) {
    if (!channel->failed()) continue;
    written = false;
    if (std::find(named.begin(), named.end(), channel->path()) == named.end()) {
      f.err() << errorMessage(std::string(role) + " '" + channel->path() + "'", 0, kFileNotWritten) << '\n';
      named.push_back(channel->path());
    }
  }
  return written;
}

// The end of every run that was not cut short: the closing lines, the final
// results block of the plot file, the files closed. Returns false when a run
// file was not written in full. The monitor and plot files are flushed before
// the report gets its end, so that a report that ends with END OF ANALYSIS
// names any file that did not take its last lines.
bool closeRun(ProblemData& pd, std::vector<std::string> named = {}) {
  RunState& run = pd.run;
  try {
    pd.files.monitor.write("(//'     END OF ANALYSIS                             ')");
    run.plotIndicator = run.failureFlag == 1 ? 0 : pd.control.stageOption;
    writeResultsPlotBlock(pd, run.plotIndicator);
  } catch (const std::exception& e) {
    pd.files.err() << "TORVEK: " << e.what() << '\n';
  } catch (const RunStop&) {}
  const std::pair<OutputChannel*, const char*> others[] = {{&pd.files.plot, "PLOT FILE"},
                                                           {&pd.files.monitor, "MONITOR FILE"}};
  for (const auto& [channel, role] : others) {
    if (channel->flush() || std::find(named.begin(), named.end(), channel->path()) != named.end()) continue;
    const std::string message = errorMessage(std::string(role) + " '" + channel->path() + "'", 0, kFileNotWritten);
    pd.files.err() << message << '\n';
    pd.files.report.write("(//5X,A)", {message});
    named.push_back(channel->path());
  }
  try {
    pd.files.report.write("(//'     END OF ANALYSIS                             ')");
  } catch (const std::exception& e) {
    pd.files.err() << "TORVEK: " << e.what() << '\n';
  }
  const bool written = closeRunFiles(pd, std::move(named));
  if (pd.work.isHeld()) (void)releaseWorkingStorage(pd);
  return written;
}

}  // namespace

int32_t RunDriver(ProblemData& pd) {
  RunState& run = pd.run;
  std::string failureMessage;  // of a file failure, naming the file
  try {
    // Results of an earlier run are not this run's: the plot file's counts
    // start again from no results pass.
    pd.results.resultStationCount = 0;
    pd.results.resultsProblem = 0;
    pd.results.plottedProblem = 0;
    if (!pd.files.namesGiven) readControlFile(pd);
    openRunFiles(pd);
    run.problemCounter = 0;
    run.EPgenFlag = 0;
    run.PYgenFlag = 0;
    run.failureFlag = 0;
    runProblems(pd);
  } catch (const RunStop& stop) {
    collectAtStop(pd);
    switch (stop.kind) {
      case RunStop::Kind::ControlFileError:
        // Nothing was opened: nothing is written but the message.
        pd.files.err() << stop.message << '\n';
        closeRunFiles(pd);
        return TORVEK_CONTROL_FILE_ERROR;
      case RunStop::Kind::ReturnAtOnce:
        // Nothing more is written; the files are still closed so that what
        // was written is not lost.
        return closeRunFiles(pd) ? TORVEK_RUN_WRITTEN : TORVEK_FILE_ERROR;
      case RunStop::Kind::FileFailure:
        // Said on the error stream, and on the report when it still takes
        // lines; the other files end as far as they can.
        pd.files.err() << stop.message << '\n';
        pd.files.report.write("(//5X,A)", {stop.message});
        failureMessage = stop.message;
        break;
      default: reportStop(pd, stop); break;
    }
  } catch (const std::exception& e) {
    collectAtStop(pd);
    // A fault of the engine itself: say so rather than end silently.
    std::string what = std::string("INTERNAL ERROR -- ") + e.what();
    pd.files.err() << what << '\n';
    try {
      pd.files.report.write("(//5X,A)", {what});
    } catch (...) {}
  }
  // The file a failure already named is not named again.
  std::vector<std::string> named;
  for (const OutputChannel* c : {&pd.files.report, &pd.files.plot, &pd.files.monitor}) {
    if (!failureMessage.empty() && !c->path().empty() &&
        failureMessage.find("'" + c->path() + "'") != std::string::npos)
      named.push_back(c->path());
  }
  const bool written = closeRun(pd, std::move(named));
  return written && failureMessage.empty() ? TORVEK_RUN_WRITTEN : TORVEK_FILE_ERROR;
}

int32_t runEntry(int32_t first, int32_t second) {
  if (first != kGuardFirst || second != kGuardSecond) return TORVEK_NOT_RUN;
  std::lock_guard<std::mutex> lock(entryMutex());
  try {
    // A fresh start: nothing of an earlier call (unit labels, carried
    // values, deflections, file names) reaches this run.
    std::unique_ptr<ProblemData>& slot = dataSlot();
    slot.reset();
    slot = std::make_unique<ProblemData>();
    return RunDriver(*slot);
  } catch (...) {
    // Nothing may cross the library boundary (the data set could not even be
    // obtained).
    return TORVEK_FILE_ERROR;
  }
}

}  // namespace torvek
