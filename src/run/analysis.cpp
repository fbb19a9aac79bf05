// The analysis the front ends call (torvek/analysis.h): the run driver on
// data of its own, with the names given instead of NAMES.dat, the error
// stream captured, and the results collected as the run goes.
#include "torvek/analysis.h"

#include <memory>
#include <sstream>

#include "results/results_collector.h"
#include "run/run_driver.h"

namespace torvek::api {

namespace {

constexpr size_t kMaxName = 255;  // the longest file name the engine takes
constexpr const char* kExtensions[] = {".out", ".plt", ".mon", ".pyc", ".prs"};

Analysis run(const std::string& inputName, const std::string* deckText, const AnalysisOptions& options) {
  Analysis a;
  try {
    a.results.input = deckText ? std::string() : inputName;
    a.results.base = options.base;
    if (options.base.empty() || options.base.find_first_not_of(' ') == std::string::npos) {
      a.status = AnalysisStatus::BadOptions;
      a.messages = "the base name of the run's files is blank\n";
      return a;
    }
    auto pd = std::make_unique<ProblemData>();
    torvek::RunFiles& f = pd->files;
    f.namesGiven = true;
    f.writesNoFiles = options.files == RunFiles::None;
    pd->run.robustIteration = options.iteration == Iteration::Robust;
    f.versionText = options.versionText.substr(0, 12);
    f.versionText.resize(12, ' ');
    f.names[0] = inputName;
    for (size_t i = 0; i < 5; ++i) {
      const std::filesystem::path p = options.files == RunFiles::None
                                          ? std::filesystem::path(options.base + kExtensions[i])
                                          : options.folder / (options.base + kExtensions[i]);
      f.names[i + 1] = p.string();
    }
    for (const std::string& name : f.names) {
      if (name.size() > kMaxName) {
        a.status = AnalysisStatus::BadOptions;
        a.messages = "the file name " + name + " is longer than the 255 characters the engine takes\n";
        return a;
      }
    }
    if (deckText) {
      f.deckGivenAsText = true;
      f.deckText = *deckText;
    }
    std::ostringstream err;
    f.errorStream = &err;
    int32_t status = 0;
    {
      ResultsCollector collector(*pd, a.results);
      status = RunDriver(*pd);
      collector.atRunEnd(*pd);
    }
    a.messages = err.str();
    a.status = status == 0 ? AnalysisStatus::RunMade : AnalysisStatus::FileError;
  } catch (...) {
    // Nothing crosses the boundary (the data could not even be obtained).
    a.status = AnalysisStatus::FileError;
  }
  return a;
}

}  // namespace

Analysis analyse(const std::filesystem::path& deck, const AnalysisOptions& options) {
  return run(deck.string(), nullptr, options);
}

Analysis analyseText(const std::string& deckText, const AnalysisOptions& options) {
  return run(options.base + ".dat", &deckText, options);
}

Analysis analyseText(const std::string& deckText, const std::string& deckName, const AnalysisOptions& options) {
  return run(deckName, &deckText, options);
}

}  // namespace torvek::api
