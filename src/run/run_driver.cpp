#include "run/run_driver.h"

#include <exception>
#include <ostream>

#include "input/control_records.h"
#include "input/soil_records.h"
#include "input/stiffness_loads.h"
#include "input/user_pycurves.h"
#include "input/wall_sections.h"
#include "pressure/earth_pressure.h"
#include "pressure/pressure_table.h"
#include "pycurves/pygen.h"
#include "results/plot_file.h"
#include "results/results_report.h"
#include "run/report_header.h"
#include "text/run_stop.h"
#include "solver/iteration.h"
#include "solver/supports.h"

namespace torvek {

ProblemData& engineData() {
  // Lives as long as the library: values a problem does not rewrite carry
  // over to the next problem and the next call.
  static ProblemData* data = new ProblemData();
  return *data;
}

namespace {

// The problem loop: title, control record, each stage of the analysis and
// the continuation code, problem after problem. Returns when a problem's
// continuation code ends the run or a reader says the run must end.
void runProblems(ProblemData& pd) {
  RunState& run = pd.run;
  ProblemControl& ctl = pd.control;
  for (;;) {
    pd.work.acquiredThisProblem = false;

    readTitle(pd);
    run.problemCounter += 1;
    if (run.problemCounter == 1) run.firstTitle = run.title;
    readControlRecord(pd);

    if (run.problemCounter > 1) pd.files.report.write("(/)");
    writeReportHeader(pd);
    writeHeadingLines(pd);

    if (ctl.unitsUS()) run.unitsSelector = 1;
    if (ctl.unitsCode == 2) run.unitsSelector = -1;
    selectUnitLabels(pd.labels, run.unitsSelector);

    if (ctl.earthPressureOption >= 2) run.EPgenFlag = 1;
    if (ctl.pyCurveOption == 2) run.PYgenFlag = 1;
    writeControlEcho(pd);

    if (readGeometryRecord(pd)) return;
    if (readSpecifiedPoints(pd)) return;

    clearStationArrays(pd);
    readWallSections(pd);
    readStiffnessAndLoads(pd);
    if (ctl.numPyModFactors > 0) readReductionFactors(pd);

    if (ctl.earthPressureOption == 1) {
      if (acquireWorkingStorage(pd, 2000) != 0) returnAtOnce();
      pd.work.acquiredThisProblem = true;
      readSpecifiedPressureTable(pd);
    }
    if (ctl.earthPressureOption >= 2 || ctl.pyCurveOption == 2) readWallInformation(pd);
    if (ctl.earthPressureOption >= 2) generateEarthPressure(pd);
    applyEarthPressure(pd);

    // Each stage is called from here, so that no reader or solver depends
    // on the stage after it: user curves, then the generator and the p-y
    // curve file it wrote; the solution, then its results tables.
    readPyCurves(pd);
    if (ctl.pyCurveOption == 2) {
      generatePyCurves(pd);
      readPyCurveFile(pd, ctl.numUserPyCurves);
    }
    solveProblem(pd);
    if (run.failureFlag == 0) {
      writeResultsReport(pd);
      writeSupportResults(pd);
    }

    readFree(pd.files.input, "CONTINUATION CODE", {&run.continuationCode});
    if (run.continuationCode == ctl.stageOption || run.continuationCode == 0) return;

    if (run.failureFlag == 1) {
      run.plotIndicator = 0;
    } else {
      run.plotIndicator = run.continuationCode == 9 ? 2 : ctl.stageOption;
    }
    writeResultsPlotBlock(pd, run.plotIndicator);
    if (pd.work.acquiredThisProblem) {
      if (releaseWorkingStorage(pd) != 0) returnAtOnce();
      pd.work.acquiredThisProblem = false;
    }
  }
}

// A stop's own line on the report and the standard error stream.
void reportStop(ProblemData& pd, const RunStop& stop) {
  if (stop.kind == RunStop::Kind::ProgramStop) {
    pd.files.err() << "STOP" << (stop.stopCode.empty() ? "" : " ") << stop.stopCode << '\n';
    if (!stop.message.empty()) pd.files.err() << stop.message << '\n';
    pd.files.report.write("(//5X,'RUN STOPPED',A,A,' -- ',A)",
                          {stop.stopCode.empty() ? "" : " WITH STOP CODE ", stop.stopCode,
                           stop.message.empty() ? std::string("NO FURTHER ANALYSIS IS POSSIBLE") : stop.message});
  } else if (!stop.message.empty()) {
    pd.files.err() << stop.message << '\n';
    pd.files.report.write("(//5X,A)", {stop.message});
  }
}

void closeRunFiles(ProblemData& pd) {
  RunFiles& f = pd.files;
  f.report.close();
  f.input.close();
  f.plot.close();
  f.monitor.close();
}

// The end of every run that was not cut short: the closing lines, the final
// results block of the plot file, the files closed.
void closeRun(ProblemData& pd) {
  RunState& run = pd.run;
  try {
    pd.files.report.write("(//'     END OF ANALYSIS                             ')");
    pd.files.monitor.write("(//'     END OF ANALYSIS                             ')");
    run.plotIndicator = run.failureFlag == 1 ? 0 : pd.control.stageOption;
    writeResultsPlotBlock(pd, run.plotIndicator);
  } catch (const std::exception& e) {
    pd.files.err() << "TORVEK: " << e.what() << '\n';
  } catch (const RunStop&) {
  }
  closeRunFiles(pd);
  if (pd.work.isHeld()) (void)releaseWorkingStorage(pd);
}

}  // namespace

void RunDriver(ProblemData& pd) {
  RunState& run = pd.run;
  try {
    // Results of an earlier run are not this run's: the plot file's counts
    // start again from no results pass.
    pd.results.resultStationCount = 0;
    pd.results.resultsProblem = 0;
    pd.results.plottedProblem = 0;
    readControlFile(pd);
    run.problemCounter = 0;
    run.EPgenFlag = 0;
    run.PYgenFlag = 0;
    run.failureFlag = 0;
    runProblems(pd);
  } catch (const RunStop& stop) {
    if (stop.kind == RunStop::Kind::ReturnAtOnce) {
      // Nothing more is written; the files are still closed so that what was
      // written is not lost.
      closeRunFiles(pd);
      return;
    }
    reportStop(pd, stop);
  } catch (const std::exception& e) {
    // A fault of the engine itself: say so rather than end silently.
    std::string what = std::string("INTERNAL ERROR -- ") + e.what();
    pd.files.err() << what << '\n';
    try {
      pd.files.report.write("(//5X,A)", {what});
    } catch (...) {
    }
  }
  closeRun(pd);
}

int32_t runEntry(int32_t first, int32_t second) {
  if (first != kGuardFirst || second != kGuardSecond) return 1;
  try {
    RunDriver(engineData());
  } catch (...) {
    // Nothing may cross the library boundary.
  }
  return 0;
}

}  // namespace torvek
