// torvek: runs one retaining-wall analysis from an input data file.
//
// The engine reads its file names from NAMES.dat in the current directory.
// This front end writes that file in a private temporary directory (so a
// user's own NAMES.dat is never touched), runs the engine there and removes
// the directory afterwards; the outputs go beside the input or to -o DIR.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app_summary.h"
#include "sections_command.h"
#include "model_cli.h"
#include "check_command.h"
#include "results_outputs.h"

// The engine's entry point. It reads NAMES.dat from the current directory, and a non-zero return
// means it did not run.
extern "C" int32_t ITORVEK(int32_t, int32_t);

namespace fs = std::filesystem;

namespace {

// Passed unchanged to the engine on every call.
constexpr int32_t kGuardFirst = 5173;
constexpr int32_t kGuardSecond = 9281;
// Every path written to NAMES.dat is checked against this before the run, so a longer path stops
// with status 2 instead of reaching the engine.
constexpr size_t kMaxNameLength = 255;  // the engine keeps 255 characters of a file name
// Written as the first line of NAMES.dat.
constexpr const char* kVersion = "1.0.0";

void usage(std::ostream& os) {
  os << "usage: torvek [-o DIR] INPUT\n"
        "       torvek run|deck MODEL.toml [-o DIR], torvek model DECK (torvek model --help)\n"
        "       torvek check [--json] INPUT   (list the deck as read, with warnings; no analysis)\n"
        "       torvek sections DECK [options]   (moment-curvature tables; see torvek sections --help)\n"
        "\n"
        "Runs the retaining-wall analysis described in the input data file INPUT.\n"
        "\n"
        "Outputs, named after INPUT without its extension (BASE):\n"
        "  BASE.out   the report: echoed input, earth pressures, p-y curves, results\n"
        "  BASE.mon   the monitor file: iteration monitoring and closing messages\n"
        "  BASE.plt   the plot-data file: per-problem blocks of numbers for graphs\n"
        "  BASE.pyc   the p-y curve file the engine writes and reads back\n"
        "  BASE.prs   the pressure-profile file the engine writes and reads back\n"
        "They are written beside INPUT, or in DIR when -o DIR is given (DIR is\n"
        "created when missing).\n"
        "\n"
        "After the run, torvek prints where the outputs are and, per problem, its\n"
        "heading and how it ended (from the report), then, read back from the\n"
        "plot-data file, the maximum deflection and the maximum moment with the\n"
        "depth where each occurs, and the forces of the tie-backs, struts and\n"
        "their wales, with their units (US customary: IN, LBS-IN, LBS, depths in\n"
        "FT; SI: M, KN-M, KN). A problem that failed or stopped has no results in\n"
        "the plot-data file and is shown with its outcome only.\n"
        "\n"
        "Every run also writes BASE.json (the results of every problem, described\n"
        "by docs/results.schema.json) and BASE.html (a self-contained report with\n"
        "diagrams, for the screen and for printing).\n"
        "\n"
        "Exit status: 0 when the run ended normally, 2 for a usage error or an\n"
        "input file that cannot be read, 1 when the engine could not be run or a\n"
        "results file (BASE.json, BASE.html, the CSV tables) could not be written.\n"
        "\n"
        "The input records, their fields and units, and how to enter common walls:\n"
        "docs/input-reference.md. Any warnings for likely mistakes in the deck are\n"
        "printed after the summary.\n"
        "\n"
        "Options:\n"
        "  -o DIR     write the outputs to DIR\n"
        "  --csv      also write BASE.stations.csv and BASE.supports.csv\n"
        "  --no-html  do not write BASE.html\n"
        "  -h, --help show this text\n";
}

// Removes the temporary working directory however the run ends.
struct TempDir {
  fs::path path;
  // Runs on every return from runDeck once the path is set, failures included. Errors are ignored
  // so the cleanup never throws, and an empty path means no directory was made.
  ~TempDir() {
    if (!path.empty()) {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  }
};

}  // namespace

// Runs the engine on a deck: torvek [-o DIR] INPUT.
static int runDeck(int argc, char** argv) {
  std::string outDir;
  std::string input;
  torvek_app::ResultsOutputOptions resultsOptions;
  // Options and the input may come in any order. A lone '-' counts as the input name, and a second
  // input is a usage error.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      usage(std::cout);
      return 0;
    } else if (a == "-o") {
      if (i + 1 >= argc) {
        std::cerr << "torvek: -o needs a directory\n";
        usage(std::cerr);
        return 2;
      }
      outDir = argv[++i];
    } else if (a == "--csv") {
      resultsOptions.csv = true;
    } else if (a == "--no-html") {
      resultsOptions.html = false;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::cerr << "torvek: unknown option " << a << "\n";
      usage(std::cerr);
      return 2;
    } else if (input.empty()) {
      input = a;
    } else {
      std::cerr << "torvek: only one input file may be given\n";
      usage(std::cerr);
      return 2;
    }
  }
  if (input.empty()) {
    usage(std::cerr);
    return 2;
  }

  std::error_code ec;
  // The input is made absolute so that its path still holds after the working directory changes
  // for the engine.
  fs::path inputPath = fs::absolute(input, ec);
  {
    // Opening a stream tests that the file can be read. A directory may still open, hence the
    // separate test.
    std::ifstream probe(inputPath);
    if (ec || !probe || fs::is_directory(inputPath)) {
      std::cerr << "torvek: cannot read the input file " << input << "\n";
      return 2;
    }
  }
  fs::path dir = outDir.empty() ? inputPath.parent_path() : fs::absolute(outDir, ec);
  if (!outDir.empty()) {
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
      std::cerr << "torvek: cannot create the output directory " << outDir << "\n";
      return 2;
    }
  }
  // Resolves '..' and links in the part of the path that exists, which can shorten the names
  // before the length check.
  dir = fs::weakly_canonical(dir, ec);
  std::string base = inputPath.stem().string();
  // This order sets both the engine's file order in NAMES.dat (report, plot data, monitor, p-y
  // curves, pressures) and the indices used when printing below.
  std::vector<fs::path> outputs = {dir / (base + ".out"), dir / (base + ".plt"), dir / (base + ".mon"),
                                   dir / (base + ".pyc"), dir / (base + ".prs")};
  std::vector<std::string> names = {inputPath.string()};
  for (const auto& p : outputs) names.push_back(p.string());
  for (const auto& n : names) {
    if (n.size() > kMaxNameLength) {
      std::cerr << "torvek: the path " << n << " is longer than the " << kMaxNameLength
                << " characters the engine accepts; use -o with a shorter directory\n";
      return 2;
    }
  }

  TempDir work;
  {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, null-terminated copy
    // of the template.
    std::string tmpl = (fs::temp_directory_path(ec) / "torvek-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      std::cerr << "torvek: cannot create a working directory: " << std::strerror(errno) << "\n";
      return 1;
    }
    work.path = buf.data();
  }
  {
    std::ofstream namesFile(work.path / "NAMES.dat");
    // NAMES.dat holds four header lines, then the input and the five outputs, one per line, in the
    // order of names.
    namesFile << kVersion << "\n"
              << "torvek command-line front end\n"
              << work.path.string() << "\n"
              << "0\n";
    for (const auto& n : names) namesFile << n << "\n";
    // Checked after every line is written, so a failure in any write shows here.
    if (!namesFile) {
      std::cerr << "torvek: cannot write NAMES.dat in " << work.path << "\n";
      return 1;
    }
  }

  fs::path here = fs::current_path(ec);
  // The engine looks for NAMES.dat in the current directory, so it runs inside the working
  // directory. The previous directory is restored straight after the call, before any return.
  fs::current_path(work.path, ec);
  if (ec) {
    std::cerr << "torvek: cannot enter the working directory " << work.path << "\n";
    return 1;
  }
  int32_t status = ITORVEK(kGuardFirst, kGuardSecond);
  fs::current_path(here, ec);
  if (status != 0) {
    std::cerr << "torvek: the engine refused to run (status " << status << ")\n";
    return 1;
  }

  std::cout << "Report:      " << outputs[0].string() << "\n"
            << "Monitor:     " << outputs[2].string() << "\n"
            << "Plot data:   " << outputs[1].string() << "\n"
            << "p-y curves:  " << outputs[3].string() << "\n"
            << "Pressures:   " << outputs[4].string() << "\n\n";
  // The summary's result and the writing of the results files decide the exit status together: it
  // is 0 only when both succeed.
  bool normalEnd = torvek_app::printSummary(std::cout, outputs[0], outputs[2], outputs[1]);
  resultsOptions.input = input;
  std::cout << "\n";
  const bool written = torvek_app::writeResultsOutputs(dir, base, resultsOptions, std::cout, std::cerr);
  // Advice on likely mistakes in the deck; the run's files are not touched.
  torvek_app::printRunWarnings(std::cout, inputPath, outputs[1]);
  return normalEnd && written ? 0 : 1;
}

// The first word picks a subcommand, and check and sections see the arguments from that word on.
// modelDispatch handles the wall-model forms and returns a status when it takes the command, with
// runDeck for those that end in a deck run. Anything else is a plain deck run.
int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "check") return torvek_app::runCheckCommand(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "sections") return torvek_app::sectionsCommand(argc - 1, argv + 1);
  // The wall-model commands (torvek model|deck|run, torvek MODEL.toml).
  if (auto status = torvek_app::modelDispatch(argc, argv, runDeck)) return *status;
  return runDeck(argc, argv);
}
