/*
 * Builds the engine's error texts in one shape and throws them as RunStop values of the kind each
 * stop needs, for the run driver to catch.
 */
#include "text/run_stop.h"

namespace torvek {

std::string errorMessage(std::string_view record, int line, std::string_view what) {
  std::string m = "ERROR -- ";
  m += record;
  if (line > 0) m += ", LINE " + std::to_string(line);
  m += ": ";
  m += what;
  return m;
}

void inputError(std::string message) {
  constexpr std::string_view lead = "ERROR -- ";
  // The lead is added only when missing, so a text already built by errorMessage does not get it
  // twice.
  if (message.compare(0, lead.size(), lead) != 0) message.insert(0, lead);
  throw RunStop{RunStop::Kind::EndRun, std::move(message), {}};
}

void inputError(std::string_view record, int line, std::string_view what) {
  throw RunStop{RunStop::Kind::EndRun, errorMessage(record, line, what), {}};
}

void programStop(std::string stopCode, std::string why, std::string_view record, int line) {
  RunStop stop{RunStop::Kind::ProgramStop, std::move(why), std::move(stopCode)};
  // The stop keeps the bare reason in `message` for the report's stop line, while `located`
  // carries the record and line for the standard error stream.
  stop.located = errorMessage(record, line, stop.message);
  throw stop;
}

void fileFailure(std::string_view role, const std::string& path, std::string_view what) {
  std::string record(role);
  record += " '" + path + "'";
  throw RunStop{RunStop::Kind::FileFailure, errorMessage(record, 0, what), {}};
}

}  // namespace torvek
