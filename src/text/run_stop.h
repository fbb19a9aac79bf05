#pragma once
// How a run ends early. The engine lives inside someone else's program, so a
// stop never ends the process: the routine that finds the condition throws a
// RunStop, and the run driver catches it, writes the closing lines and closes
// every file.
#include <string>
#include <string_view>

namespace torvek {

// Builds every message the engine writes for an input it refuses or a file it
// cannot use, so that all share one shape:
//     ERROR -- <RECORD>, LINE n: <what was wrong>
// (", LINE n" is left out when no line is known, line <= 0).
std::string errorMessage(std::string_view record, int line, std::string_view what);

struct RunStop {
  enum class Kind {
    // End the run through "END OF ANALYSIS" and the final plot block. When
    // `message` is not empty the driver writes it to the report and to the
    // standard error stream first; a reader whose own message is already
    // on the report throws with an empty one.
    EndRun,
    // A program stop of the generators ("1", "2", "4", or none): the driver
    // writes the stop line to the report and the stop code to the standard
    // error stream, then ends the run as for EndRun.
    ProgramStop,
    // Working storage could not be obtained or given back: the entry point
    // returns at once, leaving the output as written so far (files are still
    // closed so nothing buffered is lost).
    ReturnAtOnce,
    // A run file could not be opened, written or closed (a full disk, a
    // vanished folder): `message` names the file. The driver writes it to the
    // standard error stream, ends the run as far as the files still take it,
    // and the entry point returns its file-failure value.
    FileFailure,
    // NAMES.dat is missing, short or names unusable files: `message` names
    // NAMES.dat and the record; nothing has been opened or written.
    ControlFileError,
  };
  Kind kind = Kind::EndRun;
  std::string message;   // EndRun: our own error text; ProgramStop: why
  std::string stopCode;  // ProgramStop only ("" for a stop without a code)
  // EndRun: the message already stands on the report in the system's layout;
  // the driver sends it to the standard error stream only.
  bool onReport = false;
  // ProgramStop: the message as the standard error stream gives it, naming
  // the record and its input line (errorMessage's shape); the report keeps
  // the stop line as the run has always written it. Empty: `message`.
  std::string located = {};
};

// The reader has already written its own message: end the run.
[[noreturn]] inline void endRun() { throw RunStop{RunStop::Kind::EndRun, {}, {}}; }

// An error the system has no text for: the driver writes `message` (which
// names the record group and what was wrong) and ends the run. A message
// not yet in the shape of errorMessage gets its "ERROR -- " lead here.
[[noreturn]] void inputError(std::string message);
// The same, built by errorMessage.
[[noreturn]] void inputError(std::string_view record, int line, std::string_view what);

// What is said of a run file that did not take every line written to it.
inline constexpr const char* kFileNotWritten =
    "THE FILE COULD NOT BE WRITTEN (THE DISK MAY BE FULL OR ITS FOLDER GONE)";

// A run file that could not be opened, written or closed.
[[noreturn]] void fileFailure(std::string_view role, const std::string& path, std::string_view what);

// A stop of the earth-pressure or p-y generation with its stop code. `record`
// and `line` name the input record whose data led to it, for the standard
// error stream.
[[noreturn]] inline void programStop(std::string stopCode, std::string why) {
  throw RunStop{RunStop::Kind::ProgramStop, std::move(why), std::move(stopCode)};
}
[[noreturn]] void programStop(std::string stopCode, std::string why, std::string_view record, int line);

[[noreturn]] inline void returnAtOnce() { throw RunStop{RunStop::Kind::ReturnAtOnce, {}, {}}; }

}  // namespace torvek
