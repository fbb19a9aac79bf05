#pragma once
// torvek/analysis.h -- an analysis of a deck from C++, with its results in
// memory.
//
// An analysis reads the deck (the input data file: a path, or its text),
// runs every problem in it exactly as ITORVEK does (torvek.h), and returns
// the results of every problem or stage at the engine's full precision
// (torvek/results.h), the status of the run and what the engine said on its
// error stream.
//
// Files. With RunFiles::All the run writes the files ITORVEK writes, into
// `folder` under `base`: BASE.out (report), BASE.plt (plot data), BASE.mon
// (monitor), BASE.pyc (p-y curves) and BASE.prs (pressure profile), byte
// for byte what ITORVEK writes for the same deck
// and names (an existing file of these names is rewritten). With
// RunFiles::None nothing is created on disk: the report, plot and monitor
// lines are not even formatted, and the p-y curve and pressure-profile files,
// which the engine writes and reads back within a problem, are kept in
// memory with the very same text, so the numbers are bit for bit those of a
// run with files. Use None for studies that run many decks.
//
// Every call is a run of its own on its own data: nothing of an earlier call
// reaches a later one, and values a later problem does not give keep those
// of the problem before within one run (construction stages, long-term
// cases).
//
// Reentrancy. Distinct analyses may run at the same time on different
// threads: each call has its own problem data and its own channels, and the
// engine's only shared state (the parsed layouts of report lines, the input
// catalogue) is per thread or read-only. Two concurrent calls with
// RunFiles::All must not name the same files. ITORVEK calls are serialised
// among themselves (they share NAMES.dat in the current directory) but not
// with analyses, which never read NAMES.dat nor change the current
// directory.
//
// The call never throws and never ends the process.
#include <filesystem>
#include <string>

#include "torvek/results.h"

namespace torvek::api {

enum class RunFiles {
  All,   // the report, plot, monitor and both intermediate files, as ITORVEK writes them
  None,  // no file at all
};

// How the wall is iterated on its p-y springs and nonlinear sections.
// Specified: the iteration of the engine's definition (the default; every
// report, plot and monitor file is that of ITORVEK). Robust: the same passes
// while they make progress, and where they cycle or the change grows, passes
// from relaxed deflections and the averages of cycles, until the same
// closure test holds or the allowable deflection is exceeded; the report and
// monitor then add one line that says so (docs/robust-iteration.md).
enum class Iteration {
  Specified,
  Robust,
};

struct AnalysisOptions {
  RunFiles files = RunFiles::All;
  std::filesystem::path folder = ".";  // where the files go (RunFiles::All)
  std::string base = "torvek";         // the files' base name: BASE.out, BASE.plt, BASE.mon, BASE.pyc, BASE.prs
  std::string versionText;             // shown in the report's banner (the first 12 characters)
  Iteration iteration = Iteration::Specified;
};

// How the run went, in ITORVEK's terms where they apply.
enum class AnalysisStatus : int {
  // The run was made (and its files, if any, written in full). How each
  // problem ended is in the results: completed, not closed, allowable
  // deflection exceeded, an input error or a stop.
  RunMade = 0,
  // The options cannot be used: a blank base name, or a file name longer
  // than the 255 characters the engine takes. Nothing was run.
  BadOptions = 2,
  // A file could not be opened, written or closed (a missing deck, a full
  // disk, a vanished folder); `messages` names it. What was written is
  // incomplete.
  FileError = 3,
};

struct Analysis {
  AnalysisStatus status = AnalysisStatus::FileError;
  // Every problem of the run; results.input is the deck's path (empty for a
  // deck given as text) and results.base the base name.
  RunResults results;
  // What the engine wrote on its error stream during the run (progress
  // lines, the counts of the curves read back, messages naming a record or
  // a file), one message per line.
  std::string messages;
};

// Analyses the deck in the file `deck`.
Analysis analyse(const std::filesystem::path& deck, const AnalysisOptions& options = {});

// Analyses a deck given as text. Messages name the input data file as
// BASE.dat; with RunFiles::All no input file is written.
Analysis analyseText(const std::string& deckText, const AnalysisOptions& options = {});

// The same, the report's header and the messages naming the input data file
// `deckName` (a command that made the deck text shows the path the deck is
// put at). No file of that name is read.
Analysis analyseText(const std::string& deckText, const std::string& deckName, const AnalysisOptions& options);

}  // namespace torvek::api
