#pragma once
// Runs an input data file through the engine's own run driver, in a private
// directory, and records every read the readers make from the input file:
// the record group, its lines and the values the engine stored. What the
// engine took from a deck is then known value by value, for comparison with
// the input catalogue and with `torvek check`.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "text/free_format.h"

namespace torvek::testing_support {

struct LoggedRead {
  std::string group;
  int firstLine = 0;
  int lastLine = 0;
  std::vector<char> kinds;          // 'I', 'R' or 'T' per value
  std::vector<std::string> values;  // integers in decimal, reals with 17 digits, text as stored
};

inline std::string valueText(const FreeTarget& t) {
  if (auto* ip = std::get_if<int32_t*>(&t)) return std::to_string(**ip);
  if (auto* dp = std::get_if<double*>(&t)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", **dp);
    return buf;
  }
  return **std::get_if<std::string*>(&t);
}

inline char kindOf(const FreeTarget& t) {
  if (std::holds_alternative<int32_t*>(t)) return 'I';
  if (std::holds_alternative<double*>(t)) return 'R';
  return 'T';
}

class ReadLog : public FreeReadObserver {
 public:
  void onRead(const FreeRead& r) override {
    LoggedRead e;
    e.group = std::string(r.group);
    e.firstLine = r.firstLine;
    e.lastLine = r.lastLine;
    for (const FreeTarget& t : r.targets) {
      e.kinds.push_back(kindOf(t));
      e.values.push_back(valueText(t));
    }
    reads.push_back(std::move(e));
  }
  std::vector<LoggedRead> reads;
};

struct LoggedRun {
  std::vector<LoggedRead> reads;
  std::string report;
};

// Runs `deck` (a path) with a fresh problem data set and returns the reads
// of the input file and the report's text.
inline LoggedRun runLogged(const std::filesystem::path& deck) {
  namespace fs = std::filesystem;
  const fs::path work =
      fs::temp_directory_path() / ("torvek-readlog-" + deck.stem().string() + "-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(deck, work / "deck.dat");
  {
    std::ofstream names(work / "NAMES.dat");
    names << "log\nlog\nlog\n0\ndeck.dat\ndeck.out\ndeck.plt\ndeck.mon\ndeck.pyc\ndeck.prs\n";
  }
  const fs::path back = fs::current_path();
  fs::current_path(work);
  ReadLog log;
  auto pd = std::make_unique<ProblemData>();
  std::ostringstream err;
  pd->files.errorStream = &err;
  pd->files.input.setObserver(&log);
  RunDriver(*pd);
  fs::current_path(back);
  LoggedRun run;
  run.reads = std::move(log.reads);
  std::ifstream in(work / "deck.out");
  std::ostringstream os;
  os << in.rdbuf();
  run.report = os.str();
  fs::remove_all(work);
  return run;
}

inline std::vector<std::filesystem::path> exampleDecks() {
  namespace fs = std::filesystem;
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(fs::path(TORVEK_SOURCE_DIR) / "examples"))
    if (e.path().extension() == ".dat") decks.push_back(e.path());
  std::sort(decks.begin(), decks.end());
  return decks;
}

}  // namespace torvek::testing_support
