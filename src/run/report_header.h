#pragma once
// The control file NAMES.dat and the header that opens every problem's report.
#include "input/problem_data.h"

namespace torvek {

// Reads NAMES.dat from the current directory: the banner texts and the six
// file names. A missing control file or a bad record ends the run as a
// control-file error (RunStop naming NAMES.dat and the record).
void readControlFile(ProblemData& pd);

// Opens the input, report, plot and monitor files, in this order (the input
// first, so that a missing input destroys no earlier output; an existing
// output file is rewritten). A deck given as text is read from memory; an
// analysis that writes no files gets discarding channels. A run file that
// cannot be opened ends the run (RunStop with a message naming the file).
void openRunFiles(ProblemData& pd);

// Banner, file-name lines and the date-and-time block.
void writeReportHeader(ProblemData& pd);

// The heading lines of the problem (title, "Long Term :" or "Stage No :"),
// to the report and then to the monitor file.
void writeHeadingLines(ProblemData& pd);
// The same heading lines to one channel (the iteration monitoring repeats them).
void writeHeadingLinesTo(ProblemData& pd, OutputChannel& channel);

// A file name split the way the header prints it: drive (at most 2
// characters, empty without drive letters), directory with its trailing
// separator, base name, extension with its leading point (at most 5 kept).
struct PathParts {
  std::string drive, directory, base, extension;
};
PathParts splitPath(const std::string& path);

}  // namespace torvek
