#include "results_outputs.h"

#include <fstream>

#include "html_report.h"
#include "results_json.h"

namespace torvek_app {

namespace {

// Writes through a file beside the target and renames it into place, so a
// failed write never leaves a short file that looks complete.
template <class Writer>
bool writeFile(const std::filesystem::path& path, Writer write, std::ostream& err) {
  std::filesystem::path tmp = path;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) write(out);
    out.flush();
    if (!out) {
      err << "torvek: cannot write " << path.string() << "\n";
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    err << "torvek: cannot write " << path.string() << ": " << ec.message() << "\n";
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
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
