#include "run/report_header.h"

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string_view>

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

namespace {

constexpr const char* kNameRoles[6] = {"INPUT DATA FILE", "REPORT FILE",    "PLOT FILE",
                                       "MONITOR FILE",    "P-Y CURVE FILE", "PRESSURE FILE"};

// A control file the engine cannot use: what was wrong with which record,
// and the run ends before any file is opened.
[[noreturn]] void badControlFile(int record, std::string_view what) {
  throw RunStop{RunStop::Kind::ControlFileError, errorMessage("NAMES.dat", record, what), {}};
}

// A control file that is not there, or ends before its last record: the
// system's two lines ask the engineer to make the files again (they are the
// front end's answer to a control file it has not finished), then what is
// missing.
[[noreturn]] void missingControlRecord(ProblemData& pd, int record, std::string_view what) {
  missingNamesMessage(pd);
  badControlFile(record, what);
}

// Refuses a file name that would put an output somewhere the front end did
// not mean: a name cut at 255 characters, a blank name, a control character
// (a name with a line break shifts every later record), or a name that is
// the same file as an earlier one (an output on the input, two outputs in
// one file).
void checkFileName(ProblemData& pd, int index, const std::string& line) {
  const int record = index + 5;
  const std::string role = kNameRoles[index];
  if (line.size() > 255 && line.find_first_not_of(' ', 255) != std::string::npos) {
    badControlFile(record, "THE " + role + " NAME IS LONGER THAN THE 255 CHARACTERS A NAME MAY HAVE");
  }
  const std::string& name = pd.files.names[index];
  if (name.empty()) badControlFile(record, "THE " + role + " NAME IS BLANK");
  for (unsigned char c : name) {
    if (c < 32 || c == 127) {
      badControlFile(record, "THE " + role + " NAME HOLDS A CONTROL CHARACTER (CODE " + std::to_string(c) + ")");
    }
  }
  namespace fs = std::filesystem;
  const fs::path here = fs::path(name).lexically_normal();
  for (int j = 0; j < index; ++j) {
    const std::string& other = pd.files.names[j];
    std::error_code ec;
    const bool sameFile = here == fs::path(other).lexically_normal() || fs::equivalent(name, other, ec);
    if (sameFile) {
      badControlFile(record,
                     "THE " + role + " '" + name + "' IS THE SAME FILE AS THE " + kNameRoles[j] + " (RECORD " +
                         std::to_string(j + 5) + ")");
    }
  }
}

}  // namespace

void readControlFile(ProblemData& pd) {
  RunFiles& f = pd.files;
  LineSource names;
  if (!names.open("NAMES.dat")) {
    missingControlRecord(pd, 0, "THE CONTROL FILE CANNOT BE OPENED IN THE CURRENT DIRECTORY");
  }
  // Every record must be there: a name missing is never taken from an
  // earlier run, and a short file opens nothing.
  std::string line;
  auto record = [&](int n) {
    bool got = false;
    try {
      got = names.nextLine(line);
    } catch (const RunStop&) {
      badControlFile(n, "THE LINE IS LONGER THAN " + std::to_string(kMaxLineLength) + " CHARACTERS");
    }
    if (!got)
      missingControlRecord(pd, n,
                           "RECORD " + std::to_string(n) + " IS MISSING (THE FILE HAS " +
                               std::to_string(names.lineNumber()) + " RECORDS; IT NEEDS 10)");
  };
  // Records 1 to 4: the version text, two texts and an integer, kept but
  // not used beyond the banner.
  record(1);
  f.versionText = fixedField(line, 12);
  record(2);
  f.unusedText2 = fixedField(line, 256);
  record(3);
  f.unusedText3 = fixedField(line, 256);
  // Record 4 is one free-format integer; blank lines before it are passed
  // over, as every free-format read does.
  do {
    record(4);
  } while (line.find_first_not_of(" \t") == std::string::npos);
  try {
    LineSource record4;
    record4.openText(line);
    readFree(record4, "NAMES.dat RECORD 4", {&f.unusedInteger4});
  } catch (const RunStop&) {
    badControlFile(names.lineNumber(), "RECORD 4 IS NOT ONE INTEGER");
  }
  // Records 5 to 10: the six file names.
  for (int i = 0; i < 6; ++i) {
    record(i + 5);
    f.names[i] = trimRight(fixedField(line, 255));
    checkFileName(pd, i, line);
  }
  names.close();
}

void openRunFiles(ProblemData& pd) {
  RunFiles& f = pd.files;
  // A deck given as text is read from memory under its name.
  if (f.deckGivenAsText) {
    f.input.openText(f.deckText, f.inputName());
  } else if (!f.input.open(f.inputName())) {
    fileFailure("INPUT DATA FILE", f.inputName(), "THE FILE CANNOT BE OPENED");
  }
  if (f.writesNoFiles) {
    f.report.openDiscarding();
    f.plot.openDiscarding();
    f.monitor.openDiscarding();
    return;
  }
  if (!f.report.open(f.reportName())) fileFailure("REPORT FILE", f.reportName(), "THE FILE CANNOT BE OPENED");
  if (!f.plot.open(f.plotName())) fileFailure("PLOT FILE", f.plotName(), "THE FILE CANNOT BE OPENED");
  if (!f.monitor.open(f.monitorName())) fileFailure("MONITOR FILE", f.monitorName(), "THE FILE CANNOT BE OPENED");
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
  if (pd.control.constructionStages()) {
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
