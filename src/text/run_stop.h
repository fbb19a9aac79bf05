#pragma once
// How a run ends early. The engine lives inside someone else's program, so a
// stop never ends the process: the routine that finds the condition throws a
// RunStop, and the run driver catches it, writes the closing lines and closes
// every file.
#include <string>

namespace torvek {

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
  };
  Kind kind = Kind::EndRun;
  std::string message;   // EndRun: our own error text; ProgramStop: why
  std::string stopCode;  // ProgramStop only ("" for a stop without a code)
};

// The reader has already written its own message: end the run.
[[noreturn]] inline void endRun() { throw RunStop{RunStop::Kind::EndRun, {}, {}}; }

// An error the system has no text for: the driver writes `message` (which
// names the record group and what was wrong) and ends the run.
[[noreturn]] inline void inputError(std::string message) {
  throw RunStop{RunStop::Kind::EndRun, std::move(message), {}};
}

// A stop of the earth-pressure or p-y generation with its stop code.
[[noreturn]] inline void programStop(std::string stopCode, std::string why) {
  throw RunStop{RunStop::Kind::ProgramStop, std::move(why), std::move(stopCode)};
}

[[noreturn]] inline void returnAtOnce() { throw RunStop{RunStop::Kind::ReturnAtOnce, {}, {}}; }

}  // namespace torvek
