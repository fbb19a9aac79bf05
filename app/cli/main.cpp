// torvek: runs one retaining-wall analysis from an input data file.
//
// The engine reads its file names from NAMES.dat in the current directory.
// runDeck (run_deck.h) writes that file in a private working directory of
// its own (so a user's own NAMES.dat is never touched), runs the engine
// there and moves the finished outputs into place beside the input or in
// -o DIR.
#include <iostream>
#include <string>

#include "check_command.h"
#include "model_cli.h"
#include "model_fields.h"
#include "run_deck.h"
#include "sections_command.h"

namespace {

void usage(std::ostream& os) {
  os << "usage: torvek [-o DIR] [--csv] [--no-html] [--robust-iteration] INPUT\n"
        "       torvek run [-o DIR] [--csv] [--no-html] MODEL.toml   (torvek MODEL.toml alike)\n"
        "       torvek run [--csv] [--no-html] MODEL.toml...   (several models in turn, see torvek run --help)\n"
        "       torvek deck [-o DIR] MODEL.toml   (write the deck of a wall model)\n"
        "       torvek model [-o FILE] DECK       (write the wall model of a deck)\n"
        "       torvek check [--json] INPUT       (list the deck as read, with warnings; no analysis)\n"
        "       torvek check MODEL.toml           (check a wall model; the design checks it will get)\n"
        "       torvek fields [--json]            (the wall model's fields as JSON, for front ends)\n"
        "       torvek sections DECK [options]    (moment-curvature tables; see torvek sections --help)\n"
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
        "created when missing). The run works in a private directory of its own\n"
        "(.torvek-run-XXXXXX, removed afterwards) and moves the finished outputs\n"
        "into place, so two runs on one input never share a file. An input whose\n"
        "name is one of the outputs (wall.out) is refused: no output ever lands on\n"
        "the input. Input lines are at most 65536 characters long.\n"
        "\n"
        "After the run, torvek prints where the outputs are and, per problem, its\n"
        "heading and how it ended, then the maximum deflection and the maximum\n"
        "moment with the depth where each occurs, and the forces of the tie-backs,\n"
        "struts and their wales, with their units (US customary: IN, LBS-IN, LBS,\n"
        "depths in FT; SI: M, KN-M, KN), all taken from the engine in memory, not\n"
        "read back from its files. A problem that failed or stopped has no results\n"
        "and is shown with its outcome only. The last line says\n"
        "whether every problem completed, or names the problem that did not and why.\n"
        "\n"
        "Every run also writes BASE.json (the results of every problem, described\n"
        "by docs/results.schema.json) and BASE.html (a self-contained report with\n"
        "diagrams, for the screen and for printing), moved into place with the\n"
        "engine's files.\n"
        "\n"
     << torvek_app::exitCodeHelp()
     << "\n"
        "The input records, their fields and units, and how to enter common walls:\n"
        "docs/input-reference.md. Any warnings for likely mistakes in the deck are\n"
        "printed after the summary, and shown in BASE.json and BASE.html.\n"
        "\n"
        "The wall model format (TOML, named fields with units): docs/model-format.md;\n"
        "torvek run --help tells more of the model commands.\n"
        "\n"
        "Options:\n"
        "  -o DIR     write the outputs to DIR\n"
        "  --csv      also write BASE.stations.csv and BASE.supports.csv (and for construction\n"
        "             stages BASE.envelope.csv and BASE.envelope-supports.csv)\n"
        "  --no-html  do not write BASE.html\n"
        "  --robust-iteration\n"
        "             iterate robustly: where the specified iteration cycles or its\n"
        "             change grows, relax and leave cycles from their average, with the\n"
        "             same closure test and allowable deflection; the report, the summary\n"
        "             and BASE.json say so (docs/robust-iteration.md). Recommended for\n"
        "             studies of many walls\n"
        "  -h, --help show this text\n";
}

// Runs the engine on a deck: torvek [-o DIR] [--csv] [--no-html] INPUT. A deck
// made from a model comes as `deckText`, to be put in place as INPUT, with
// the model's strength data for the design checks in `design`.
int runDeckCommand(int argc, char** argv, const std::string* deckText, const torvek_design::DesignInput* design) {
  torvek_app::DeckRun run;
  run.deckText = deckText;
  run.design = design;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      usage(std::cout);
      return 0;
    } else if (a == "-o") {
      if (i + 1 >= argc) {
        std::cerr << "torvek: -o needs a directory\n";
        usage(std::cerr);
        return torvek_app::kExitUsage;
      }
      run.outDir = argv[++i];
    } else if (a == "--csv") {
      run.results.csv = true;
    } else if (a == "--no-html") {
      run.results.html = false;
    } else if (a == "--robust-iteration") {
      run.robustIteration = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::cerr << "torvek: unknown option " << a << "\n";
      usage(std::cerr);
      return torvek_app::kExitUsage;
    } else if (run.input.empty()) {
      run.input = a;
    } else {
      std::cerr << "torvek: only one input file may be given\n";
      usage(std::cerr);
      return torvek_app::kExitUsage;
    }
  }
  if (run.input.empty()) {
    usage(std::cerr);
    return torvek_app::kExitUsage;
  }
  return torvek_app::runDeck(run, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "check") {
    // A wall model: its errors and the design checks it will get.
    for (int i = 2; i < argc; ++i)
      if (std::string(argv[i]).ends_with(".toml")) return torvek_app::checkModelCommand(argc - 1, argv + 1);
    return torvek_app::runCheckCommand(argc - 1, argv + 1);
  }
  // The model's fields as JSON, for front ends that build forms from them.
  if (argc > 1 && std::string(argv[1]) == "fields")
    return torvek_app::runFieldsCommand(argc - 1, argv + 1, std::cout, std::cerr);
  // Moment-curvature tables of a deck's nonlinear sections from their geometry.
  if (argc > 1 && std::string(argv[1]) == "sections") return torvek_app::sectionsCommand(argc - 1, argv + 1);
  // The wall-model commands (torvek model|deck|run, torvek MODEL.toml).
  if (auto status = torvek_app::modelDispatch(argc, argv, runDeckCommand)) return *status;
  return runDeckCommand(argc, argv, nullptr, nullptr);
}
