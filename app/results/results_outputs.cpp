#include "results_outputs.h"

#include <fstream>

#include "html_report.h"
#include "results_json.h"

namespace torvek_app {

namespace {

// Writes the file whole or not at all: a failed write removes what it began,
// so no short file is left that looks complete. (The command writes into its
// private working folder and moves the finished files into place itself; a
// second rename here would only cost time.)
template <class Writer>
bool writeFile(const std::filesystem::path& path, Writer write, std::ostream& err) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) write(out);
    out.flush();
    if (out) return true;
  }
  err << "torvek: cannot write " << path.string() << "\n";
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return false;
}

}  // namespace

bool writeResultsOutputs(const std::filesystem::path& dir, const std::string& base, const RunResults& run,
                         const ResultsOutputOptions& options, std::ostream& log, std::ostream& err) {
  const std::string text = resultsJsonText(run);
  bool ok = true;
  const auto jsonPath = dir / (base + ".json");
  if (writeFile(
          jsonPath, [&](std::ostream& os) { os << text << "\n"; }, err))
    log << "Results:     " << jsonPath.string() << "\n";
  else
    ok = false;
  if (options.csv) {
    const auto st = dir / (base + ".stations.csv"), su = dir / (base + ".supports.csv");
    if (writeFile(
            st, [&](std::ostream& os) { writeStationsCsv(os, run); }, err) &&
        writeFile(
            su, [&](std::ostream& os) { writeSupportsCsv(os, run); }, err))
      log << "CSV tables:  " << st.string() << "\n             " << su.string() << "\n";
    else
      ok = false;
    // A run of construction stages: its envelope over the stages as well.
    if (ok && run.envelope.present) {
      const auto en = dir / (base + ".envelope.csv"), es = dir / (base + ".envelope-supports.csv");
      if (writeFile(
              en, [&](std::ostream& os) { writeEnvelopeCsv(os, run); }, err) &&
          writeFile(
              es, [&](std::ostream& os) { writeEnvelopeSupportsCsv(os, run); }, err))
        log << "             " << en.string() << "\n             " << es.string() << "\n";
      else
        ok = false;
    }
  }
  if (options.html) {
    const auto htmlPath = dir / (base + ".html");
    if (writeFile(
            htmlPath, [&](std::ostream& os) { writeHtmlReport(os, run, text); }, err))
      log << "HTML report: " << htmlPath.string() << "\n";
    else
      ok = false;
  }
  return ok;
}

}  // namespace torvek_app
