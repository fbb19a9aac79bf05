/*
 * Writes a short end-of-run summary from two output files. The report is read first, to see
 * whether it reached END OF ANALYSIS and which stop or error line came last. The monitor file is
 * then read line by line, and each indented heading is paired with the outcome line that follows
 * it, giving one entry per problem. The return value tells the caller whether the report reached
 * END OF ANALYSIS.
 */
#include "app_summary.h"

#include <fstream>
#include <string>
#include <vector>

namespace torvek_app {

namespace {

// Only blanks are stripped, not tabs; a line of blanks comes back empty.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

bool printSummary(std::ostream& os, const std::filesystem::path& report, const std::filesystem::path& monitor,
                  const std::filesystem::path&) {
  std::ifstream in(report);
  if (!in) {
    os << "The report could not be read.\n";
    return false;
  }
  // The monitor file holds, per problem, the heading lines and the outcome
  // messages; the report holds the stop and error lines.
  std::vector<std::string> lines;
  std::string line;
  bool ended = false;
  std::string lastError;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t == "END OF ANALYSIS") ended = true;
    // Each match overwrites the one before, so only the last stop or error line of the report is
    // shown.
    if (t.rfind("ERROR", 0) == 0 || t.rfind("TOO MUCH DATA", 0) == 0 || t.rfind("RUN STOPPED", 0) == 0 ||
        t.rfind("INTERNAL ERROR", 0) == 0)
      lastError = t;
  }
  std::ifstream mon(monitor);
  int problem = 0;
  std::string title, outcome;
  auto flush = [&]() {
    if (problem > 0) os << "Problem " << problem << ": " << title << "\n    " << (outcome.empty() ? "no solution" : outcome) << "\n";
  };
  bool expectTitle = false;
  while (std::getline(mon, line)) {
    std::string t = trim(line);
    if (t.empty()) continue;
    if (t == "END OF ANALYSIS") continue;
    (void)expectTitle;
    // A line indented six blanks starts a new problem only when no heading is waiting for its
    // outcome; a second indented line before an outcome is skipped.
    if (line.rfind("      ", 0) == 0 && problem >= 0 && outcome.empty() && title.empty()) {
      ++problem;
      title = t;
      continue;
    }
    if (t.find("COMPLETED") != std::string::npos || t.find("NOT CLOSE") != std::string::npos ||
        t.find("EXCEED") != std::string::npos) {
      outcome = t;
      flush();
      title.clear();
      outcome.clear();
    }
  }
  // A heading with no outcome line after it is still printed, as "no solution".
  if (!title.empty()) flush();
  if (!lastError.empty()) os << "Run message: " << lastError << "\n";
  os << (ended ? "The run ended normally (END OF ANALYSIS).\n" : "The run did not reach END OF ANALYSIS.\n");
  return ended;
}

}  // namespace torvek_app
