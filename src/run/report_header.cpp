#include "run/report_header.h"

#include <ctime>
#include <ostream>

#include "text/run_stop.h"

namespace torvek {

namespace {

std::string fixedField(const std::string& line, size_t width) {
  std::string s = line.substr(0, std::min(line.size(), width));
  s.resize(width, ' ');
  return s;
}

std::string trimRight(std::string s) {
  size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

void missingNamesMessage(ProblemData& pd) {
  pd.files.err() << " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n"
                 << " BEFORE COMPUTATION.  TRY IT AGAIN!\n";
}

}  // namespace

PathParts splitPath(const std::string& path) {
  PathParts parts;
  // This platform has no drive letters: the drive part stays empty.
  size_t slash = path.find_last_of('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.directory = path.substr(0, nameStart);
  std::string name = path.substr(nameStart);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) {
    parts.base = name;
  } else {
    parts.base = name.substr(0, dot);
    parts.extension = name.substr(dot, 5);
  }
  return parts;
}

void readControlFile(ProblemData& pd) {
  RunFiles& f = pd.files;
  LineSource names;
  bool complete = false;
  if (names.open("NAMES.dat")) {
    std::string line;
    // Records 1 to 4: the version text, two texts and an integer, kept but
    // not used beyond the banner.
    if (names.nextLine(line)) {
      f.versionText = fixedField(line, 12);
      if (names.nextLine(line)) {
        f.unusedText2 = fixedField(line, 256);
        if (names.nextLine(line)) {
          f.unusedText3 = fixedField(line, 256);
          bool integerRead = false;
          try {
            readFree(names, "NAMES.dat RECORD 4", {&f.unusedInteger4});
            integerRead = true;
          } catch (const RunStop&) {
          }
          if (integerRead) {
            // Records 5 to 10: the six file names; a name not read keeps
            // what it had.
            complete = true;
            for (int i = 0; i < 6; ++i) {
              if (!names.nextLine(line)) {
                complete = false;
                break;
              }
              f.names[i] = trimRight(fixedField(line, 255));
            }
          }
        }
      }
    }
    names.close();
  }
  if (!complete) missingNamesMessage(pd);

  // Open the input, report, plot and monitor files, in this order. An
  // existing file is rewritten; a missing one is created.
  bool inputOpen = !f.inputName().empty() && f.input.open(f.inputName());
  bool reportOpen = !f.reportName().empty() && f.report.open(f.reportName());
  bool plotOpen = !f.plotName().empty() && f.plot.open(f.plotName());
  bool monitorOpen = !f.monitorName().empty() && f.monitor.open(f.monitorName());
  if (!reportOpen) inputError("ERROR -- THE REPORT FILE '" + f.reportName() + "' CANNOT BE OPENED");
  if (!inputOpen) inputError("ERROR -- THE INPUT DATA FILE '" + f.inputName() + "' CANNOT BE OPENED");
  if (!plotOpen) inputError("ERROR -- THE PLOT FILE '" + f.plotName() + "' CANNOT BE OPENED");
  if (!monitorOpen) inputError("ERROR -- THE MONITOR FILE '" + f.monitorName() + "' CANNOT BE OPENED");
}

void writeReportHeader(ProblemData& pd) {
  OutputChannel& out = pd.files.report;
  out.write("(5X,73('='))");
  out.write("()");
  out.write("(20X,'  TORVEK for Windows, Version ',A12)", {pd.files.versionText});
  out.write("()");
  out.write("(20X,'   A Program for the Analysis of ')");
  out.write("(20X,'   Flexible Retaining Walls ')");
  out.write("()");
  out.write("(5X,73('='))");
  out.write("(/)");

  PathParts input = splitPath(pd.files.inputName());
  PathParts report = splitPath(pd.files.reportName());
  PathParts plot = splitPath(pd.files.plotName());
  out.write("(5X,'Path to file locations      : ',A,A)", {input.drive, input.directory});
  out.write("(5X,'Name of input data file     : ',A,A)", {input.base, input.extension});
  out.write("(5X,'Name of output file         : ',A,A)", {report.base, report.extension});
  out.write("(5X,'Name of plot output file    : ',A,A)", {plot.base, plot.extension});
  out.write("()");

  static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out.write("(5X,73('-'))");
  out.write("(26X,'Time and Date of Analysis')");
  out.write("(5X,73('-'))");
  out.write("()");
  out.write("(15X,'Date:  ',A,' ',I2.2,', ',I4,5X,'Time:  ',I2.2,':',I2.2,':',I2.2)",
            {kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec});
}

void writeHeadingLinesTo(ProblemData& pd, OutputChannel& out) {
  const RunState& run = pd.run;
  out.write("()");
  if (pd.control.stageOption >= 2) {
    out.write("(/6X,'Stage No :',I2,2X,A70)", {run.problemCounter, run.firstTitle});
  } else if (run.problemCounter <= 1) {
    out.write("(/6X,A70)", {run.title});
  } else {
    out.write("(/6X,'Long Term :',2X,A70)", {run.firstTitle});
  }
}

void writeHeadingLines(ProblemData& pd) {
  writeHeadingLinesTo(pd, pd.files.report);
  writeHeadingLinesTo(pd, pd.files.monitor);
}

}  // namespace torvek
