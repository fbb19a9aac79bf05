#include "run_deck.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "check_command.h"
#include "file_placement.h"
#include "model_cli.h"
#include "design_checks.h"
#include "run_summary.h"
#include "torvek/analysis.h"
#include "torvek/deck.h"

namespace fs = std::filesystem;

namespace torvek_app {

namespace {

constexpr size_t kMaxNameLength = 255;  // the engine keeps 255 characters of a file name
constexpr const char* kVersion = "1.0.0";
constexpr const char* kExtensions[] = {".out", ".plt", ".mon", ".pyc", ".prs"};
// What the front end adds beside the engine's files, with the label it is
// listed under after the run.
constexpr const char* kResultExtensions[][2] = {{".json", "Results:     "},
                                                {".stations.csv", "CSV tables:  "},
                                                {".supports.csv", "             "},
                                                {".envelope.csv", "             "},
                                                {".envelope-supports.csv", "             "},
                                                {".html", "HTML report: "}};

// A newline in a path would shift the records of NAMES.dat; no control
// character belongs in a file name.
bool hasControlCharacter(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c == 127) return true;
  return false;
}

// The private working directory of one run: removed, with whatever is left
// in it, however the run ends.
struct WorkDir {
  fs::path path;
  ~WorkDir() {
    if (!path.empty()) {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  }
};

}  // namespace

const char* exitCodeHelp() {
  return "Exit status:\n"
         "  0  every problem of the run completed, or the deck stopped the run after its\n"
         "     echo by its own request (a negative iteration limit or count of specified\n"
         "     points) and every problem before completed\n"
         "  1  every problem was analysed, but one did not close within its tolerance\n"
         "     or exceeded the allowable deflection\n"
         "  2  usage: a bad command line, an input file that cannot be read, or a path\n"
         "     torvek refuses (a control character in it, an output that would land on\n"
         "     the input, an output name taken by a directory, a path over 255 characters)\n"
         "  3  an input error or a stop ended the run; the report and the summary name the\n"
         "     problem, the record and its line\n"
         "  4  file system: an output could not be written or moved into place (a full\n"
         "     disk, a vanished folder); the outputs of earlier runs are left as they were\n";
}

int runDeck(const DeckRun& run, std::ostream& out, std::ostream& err) {
  for (const std::string* p : {&run.input, &run.outDir}) {
    if (hasControlCharacter(*p)) {
      err << "torvek: the path '";
      for (unsigned char c : *p) err << (c < 32 || c == 127 ? '?' : static_cast<char>(c));
      err << "' holds a control character (shown as ?); torvek refuses such paths\n";
      return kExitUsage;
    }
  }

  std::error_code ec;
  const fs::path inputPath = fs::absolute(run.input, ec);
  if (run.deckText == nullptr) {
    std::ifstream probe(inputPath);
    if (ec || !probe || fs::is_directory(inputPath)) {
      err << "torvek: cannot read the input file " << run.input << "\n";
      return kExitUsage;
    }
  }
  fs::path dir = run.outDir.empty() ? inputPath.parent_path() : fs::absolute(run.outDir, ec);
  if (!run.outDir.empty()) {
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
      err << "torvek: cannot create the output directory " << run.outDir << "\n";
      return kExitFileSystem;
    }
  }
  dir = fs::weakly_canonical(dir, ec);
  const std::string base = inputPath.stem().string();

  // The five outputs, and the files they must never be.
  std::vector<fs::path> outputs;
  for (const char* ext : kExtensions) outputs.push_back(dir / (base + ext));
  for (const auto& r : kResultExtensions) outputs.push_back(dir / (base + r[0]));
  const fs::path canonicalInput = fs::weakly_canonical(inputPath, ec);
  for (const fs::path& o : outputs) {
    std::error_code e2;
    if (o == canonicalInput || fs::equivalent(o, inputPath, e2)) {
      err << "torvek: the output " << o.string() << " would overwrite the input file; rename the input (for "
          << "example to " << base << ".dat) or write the outputs elsewhere with -o DIR\n";
      return kExitUsage;
    }
    const fs::file_status st = fs::symlink_status(o, e2);
    if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_symlink(st)) {
      err << "torvek: " << o.string() << " exists and is not a file; torvek will not replace it\n";
      return kExitUsage;
    }
  }
  if (!inputPath.string().empty() && inputPath.string().back() == ' ') {
    // The engine drops the trailing blanks of a file name: it would read
    // another file than the one named.
    err << "torvek: the input path '" << inputPath.string() << "' ends in a blank; rename the file\n";
    return kExitUsage;
  }
  if (inputPath.string().size() > kMaxNameLength || base.size() + 4 > kMaxNameLength) {
    err << "torvek: the path " << inputPath.string() << " is longer than the " << kMaxNameLength
        << " characters the engine accepts; move the input to a shorter path\n";
    return kExitUsage;
  }

  // The private working directory, in the output directory so that the
  // finished outputs move into place by a rename. Two runs on the same base
  // name never share a file.
  WorkDir work;
  {
    std::string tmpl = (dir / ".torvek-run-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      err << "torvek: cannot create a working directory in " << dir.string() << ": " << std::strerror(errno) << "\n";
      return kExitFileSystem;
    }
    work.path = buf.data();
  }
  // The engine writes its files into the private folder and hands its
  // results over in memory: nothing below reads the files back.
  torvek::api::AnalysisOptions options;
  options.files = torvek::api::RunFiles::All;
  options.folder = work.path;
  options.base = base;
  options.versionText = kVersion;
  if (run.robustIteration) options.iteration = torvek::api::Iteration::Robust;
  // A deck made from a model is analysed from its text, under the path it
  // is put at: never from a file another command may be rewriting.
  torvek::api::Analysis analysis = run.deckText != nullptr
                                       ? torvek::api::analyseText(*run.deckText, inputPath.string(), options)
                                       : torvek::api::analyse(inputPath, options);
  err << analysis.messages;
  if (analysis.status == torvek::api::AnalysisStatus::FileError) {
    err << "torvek: the run could not write its files (see the message above); the outputs of earlier runs "
           "are left as they were\n";
    return kExitFileSystem;
  }
  if (analysis.status != torvek::api::AnalysisStatus::RunMade) {
    err << "torvek: the engine did not run (status " << static_cast<int>(analysis.status) << ")\n";
    return kExitFileSystem;
  }

  // The results of the run, in one structure: everything below (the
  // summary, the warnings, BASE.json, the CSV tables, BASE.html) is made
  // from it alone.
  RunResults results = std::move(analysis.results);
  results.input = run.input;

  // The design checks, from the results in memory and the model's strength data.
  if (run.design != nullptr) results.checks = torvek_design::checkRun(results, *run.design);

  std::ostringstream summary;
  const RunOutcome outcome = printSummary(summary, results);
  // Advice on likely mistakes in the deck, beside the summary and in the
  // results outputs; the engine's files are not touched.
  const std::vector<std::string> warnings = runWarnings(
      run.deckText != nullptr ? torvek::listDeckText(*run.deckText) : listDeck(inputPath.string()), results);
  results.warnings.insert(results.warnings.end(), warnings.begin(), warnings.end());
  std::ostringstream resultsLog;
  if (!writeResultsOutputs(work.path, base, results, run.results, resultsLog, err)) {
    err << "torvek: the results outputs could not be written; the outputs of earlier runs are left as they were\n";
    return kExitFileSystem;
  }
  // A deck made from a model goes into place with its outputs.
  const fs::path madeDeck = work.path / inputPath.filename();
  if (run.deckText != nullptr) {
    std::ofstream deck(madeDeck, std::ios::binary | std::ios::trunc);
    deck << *run.deckText;
    deck.flush();
    if (!deck) {
      err << "torvek: cannot write the deck " << run.input << "; the outputs of earlier runs are left as they were\n";
      return kExitFileSystem;
    }
  }
  std::vector<bool> moved(outputs.size(), false);
  {
    // Under the folder's lock: the set of files one run leaves is never
    // mixed with another's.
    FolderLock lock(dir);
    if (run.deckText != nullptr) {
      std::error_code e2;
      if (fs::exists(inputPath, e2) && !deckWrittenByTorvek(inputPath)) {
        err << "torvek: " << inputPath.string()
            << " exists and was not written by torvek; it is not replaced (use -o DIR)\n";
        return kExitUsage;
      }
      fs::rename(madeDeck, inputPath, e2);
      if (e2) {
        err << "torvek: cannot move " << inputPath.filename().string() << " into " << dir.string() << ": "
            << e2.message() << "\n";
        return kExitFileSystem;
      }
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
      const fs::path made = work.path / outputs[i].filename();
      if (!fs::exists(made)) continue;
      moved[i] = true;  // an intermediate file this run did not need
      std::error_code e2;
      fs::rename(made, outputs[i], e2);
      if (e2) {
        err << "torvek: cannot move " << outputs[i].filename().string() << " into " << dir.string() << ": "
            << e2.message() << "\n";
        return kExitFileSystem;
      }
    }
  }

  if (run.deckText != nullptr) out << "Deck:        " << inputPath.string() << "\n";
  out << "Report:      " << outputs[0].string() << "\n"
      << "Monitor:     " << outputs[2].string() << "\n"
      << "Plot data:   " << outputs[1].string() << "\n"
      << "p-y curves:  " << outputs[3].string() << "\n"
      << "Pressures:   " << outputs[4].string() << "\n";
  for (size_t i = 0; i < std::size(kResultExtensions); ++i) {
    const size_t k = std::size(kExtensions) + i;
    if (moved[k]) out << kResultExtensions[i][1] << outputs[k].string() << "\n";
  }
  out << "\n" << summary.str();
  printRunWarnings(out, inputPath, warnings);
  switch (outcome) {
    case RunOutcome::Completed:
    case RunOutcome::EchoOnly: return kExitCompleted;
    case RunOutcome::NotClosed: return kExitNotClosed;
    case RunOutcome::Stopped: break;
  }
  return kExitInputStop;
}

}  // namespace torvek_app
