#include "model_cli.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "file_placement.h"
#include "design_checks.h"
#include "model_deck.h"
#include "model_design.h"
#include "model_sections.h"
#include "model_toml.h"

namespace fs = std::filesystem;

namespace torvek_app {

namespace {

// The mark on a deck this command wrote, after the values of its control
// record (where the engine skips the rest of the line). A deck without it is
// the user's own, and is never overwritten.
constexpr const char* kDeckMark = "deck written by torvek from ";

void usage(std::ostream& os) {
  os << "usage: torvek model DECK [-o FILE]\n"
        "       torvek deck MODEL [-o DIR]\n"
        "       torvek run MODEL [-o DIR] [--csv] [--no-html] [--robust-iteration]\n"
        "       torvek run [--csv] [--no-html] [--robust-iteration] MODEL...\n"
        "       torvek MODEL.toml [-o DIR] [--csv] [--no-html] [--robust-iteration]\n"
        "\n"
        "  model  writes the wall model (TOML) of the deck DECK to standard output,\n"
        "         or to FILE (a file that exists is not replaced)\n"
        "  deck   checks the model and writes its deck BASE.dat beside it, or in DIR\n"
        "  run    does as deck, then runs the analysis of BASE.dat; the report,\n"
        "         monitor, plot, JSON and HTML files come beside it as for\n"
        "         torvek DECK (--csv, --no-html and --robust-iteration as there;\n"
        "         [analysis] iteration = \"robust\" in the model asks for the last)\n"
        "\n"
        "torvek run with several models (or decks) runs each one in turn, exactly\n"
        "as it runs alone, its outputs beside it (-o is refused: two models would\n"
        "share one folder). After each one it prints the line\n"
        "  torvek-result<TAB>MODEL<TAB>STATUS\n"
        "with that model's exit status, and exits with the highest status of all.\n"
        "\n"
        "A model with errors writes no deck: every error is listed, each with the\n"
        "file, the line and the field. Warnings are listed and do not stop the deck.\n"
        "The model format is described in docs/model-format.md.\n"
        "\n"
        "Exit status: 0 done; 2 a usage error, or a file that cannot be read or\n"
        "written; 3 a model with errors (or a section it describes that cannot\n"
        "be analysed); otherwise that of the analysis (see\n"
        "torvek --help).\n";
}

// Reads a model: at most one byte more than a model may hold, so that a
// huge file is refused (by the model reader, which names the limit) without
// being read whole.
bool readFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in || fs::is_directory(p)) return false;
  out.resize(torvek_model::kMaxModelBytes + 1);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

// Whether a file may be replaced by a file this command writes.
enum class Replace { Never, OwnDeck };

// Puts `text` at `p` through a private file beside it, renamed onto `p` under
// the folder's lock once every byte is written: a failed write never leaves a
// short file, and two commands writing one name never mix their texts. What
// stands at `p` is looked at under the same lock, so no other command can
// slip a file in between: with Replace::Never an existing `p` is kept, with
// Replace::OwnDeck only a deck torvek wrote is replaced.
bool writeFile(const fs::path& p, const std::string& text, Replace replace, std::string& error) {
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const fs::path tmp = writePrivateFile(folder, p.filename().string(), text, error);
  if (tmp.empty()) return false;
  FolderLock lock(folder);
  std::error_code ec;
  if (fs::exists(p, ec)) {
    if (replace == Replace::Never) {
      error = p.string() + " exists; it is not replaced";
    } else if (!deckWrittenByTorvek(p)) {
      error = p.string() + " exists and was not written by torvek; it is not replaced (use -o DIR)";
    }
    if (!error.empty()) {
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, p, ec);
  if (ec) {
    error = "cannot write " + p.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

struct Args {
  std::string input;                // the first input file
  std::vector<std::string> inputs;  // every input file, in order
  std::string out;
  std::vector<std::string> runOptions;  // handed on to the analysis (--csv, --no-html, --robust-iteration)
  bool ok = true;
};

Args parseArgs(int argc, char** argv, int first) {
  Args a;
  for (int i = first; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "-o") {
      if (i + 1 >= argc) {
        std::cerr << "torvek: -o needs a value\n";
        a.ok = false;
        return a;
      }
      a.out = argv[++i];
    } else if (s == "--csv" || s == "--no-html" || s == "--robust-iteration") {
      a.runOptions.push_back(s);
    } else if (!s.empty() && s[0] == '-' && s != "-") {
      std::cerr << "torvek: unknown option " << s << "\n";
      a.ok = false;
    } else {
      if (a.input.empty()) a.input = s;
      a.inputs.push_back(s);
    }
  }
  if (a.input.empty()) a.ok = false;
  return a;
}

int modelOfDeck(const Args& a) {
  torvek_model::Deck deck;
  std::string error;
  if (!torvek_model::readDeckRecords(a.input, deck, error)) {
    std::cerr << "torvek: " << error << "\n";
    return 2;
  }
  // The mark this command puts on its decks is not the user's comment.
  for (torvek_model::ProblemRecords& p : deck.problems) {
    std::string& c = p.control.comment;
    const size_t at = c.find(kDeckMark);
    if (at == std::string::npos) continue;
    c.erase(at);
    while (!c.empty() && (c.back() == ' ' || c.back() == ';')) c.pop_back();
  }
  const std::string text = torvek_model::modelFromDeck(deck, fs::path(a.input).filename().string());
  if (a.out.empty() || a.out == "-") {
    std::cout << text;
    std::cout.flush();
    return std::cout ? 0 : 2;
  }
  std::error_code ec;
  if (fs::exists(a.out, ec)) {
    std::cerr << "torvek: " << a.out << " exists; it is not replaced\n";
    return 2;
  }
  if (!writeFile(a.out, text, Replace::Never, error)) {
    std::cerr << "torvek: " << error << "\n";
    return 2;
  }
  return 0;
}

// Checks the model and makes its deck text; returns the path the deck is
// to have, or an empty path after the messages. `robust` tells whether the
// model asks for the robust iteration, which the deck does not carry;
// `design`, when given, receives the model's strength data.
fs::path deckOfModel(const Args& a, std::string& deckText, int& status, bool& robust,
                     std::optional<torvek_design::DesignInput>* design = nullptr) {
  status = 2;
  std::string text;
  const fs::path model = a.input;
  if (!readFile(model, text)) {
    std::cerr << "torvek: cannot read the model " << a.input << "\n";
    return {};
  }
  torvek_model::Deck deck;
  torvek_model::Diagnostics diag;
  const bool ok = torvek_model::deckFromModel(text, a.input, deck, diag);
  robust = deck.robustIteration;
  for (const std::string& w : diag.warnings) std::cerr << w << " (warning)\n";
  for (const std::string& e : diag.errors) std::cerr << e << "\n";
  if (!ok) {
    std::cerr << "torvek: " << diag.errors.size() << (diag.errors.size() == 1 ? " error" : " errors")
              << " in the model; no deck written\n";
    status = 3;  // an input error, as for a deck the engine refuses
    return {};
  }
  std::error_code ec;
  fs::path dir = a.out.empty() ? fs::absolute(model, ec).parent_path() : fs::absolute(a.out, ec);
  if (!a.out.empty()) {
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
      std::cerr << "torvek: cannot create the output directory " << a.out << "\n";
      return {};
    }
  }
  const fs::path deckPath = dir / (model.stem().string() + ".dat");
  if (fs::exists(deckPath, ec) && !deckWrittenByTorvek(deckPath)) {
    std::cerr << "torvek: " << deckPath.string()
              << " exists and was not written by torvek; it is not replaced (use -o DIR)\n";
    return {};
  }
  if (!deck.problems.empty()) {
    std::string& c = deck.problems.front().control.comment;
    c += (c.empty() ? "" : "; ") + (kDeckMark + model.filename().string());
  }
  std::string error;
  deckText = torvek_model::writeDeck(deck);
  if (!torvek_app::fillSectionTables(deck, deckText, error)) {
    std::cerr << "torvek: " << a.input << ": " << error << "; no deck written\n";
    status = 3;  // a section the model describes cannot be analysed: an input error
    return {};
  }
  if (design != nullptr) {
    // The strength data stay in the model: the deck has no place for them.
    torvek_model::Diagnostics designDiag;
    const bool designOk = torvek_model::designFromModel(text, a.input, deckText, *design, designDiag);
    for (const std::string& e : designDiag.errors) std::cerr << e << "\n";
    if (!designOk) {
      std::cerr << "torvek: " << designDiag.errors.size() << (designDiag.errors.size() == 1 ? " error" : " errors")
                << " in the model's strength data; no deck written\n";
      status = 3;
      return {};
    }
  }
  status = 0;
  return deckPath;
}

bool isModelFile(const std::string& s) { return fs::path(s).extension() == ".toml"; }

// torvek deck|run of the one input file a.input.
int deckOrRun(const std::string& cmd, const Args& a, char* argv0, const RunDeck& runDeck) {
  if (cmd == "run" && !isModelFile(a.input)) {
    std::vector<std::string> args = {argv0};
    args.insert(args.end(), a.runOptions.begin(), a.runOptions.end());
    if (!a.out.empty()) args.insert(args.end(), {"-o", a.out});
    args.push_back(a.input);
    std::vector<char*> ptrs;
    for (std::string& s : args) ptrs.push_back(s.data());
    return runDeck(static_cast<int>(ptrs.size()), ptrs.data(), nullptr, nullptr);
  }
  int status = 2;
  std::string deckText;
  bool robust = false;
  std::optional<torvek_design::DesignInput> design;
  const fs::path deck = deckOfModel(a, deckText, status, robust, &design);
  if (deck.empty()) return status;
  if (cmd == "deck") {
    std::string error;
    if (!writeFile(deck, deckText, Replace::OwnDeck, error)) {
      std::cerr << "torvek: " << error << "\n";
      return 2;
    }
    std::cout << "Deck:        " << deck.string() << "\n";
    if (robust)
      std::cout << "The model asks for the robust iteration, which the deck does not carry: run it with\n"
                   "torvek --robust-iteration "
                << deck.string() << "\n";
    return 0;
  }
  // The run analyses the deck text made here and puts the deck in place
  // together with its outputs: no other run's deck can come between.
  std::vector<std::string> args = {argv0};
  args.insert(args.end(), a.runOptions.begin(), a.runOptions.end());
  if (robust) args.push_back("--robust-iteration");
  args.insert(args.end(), {"-o", deck.parent_path().string(), deck.string()});
  std::vector<char*> ptrs;
  for (std::string& s : args) ptrs.push_back(s.data());
  return runDeck(static_cast<int>(ptrs.size()), ptrs.data(), &deckText, design ? &*design : nullptr);
}

// torvek run of several input files in one process: the units database and
// the program load once, which is most of the time of a small wall. Each
// file runs exactly as alone; a machine-readable line after each one gives
// its status to a caller that runs many (a study's worker).
int runSeveral(const Args& a, char* argv0, const RunDeck& runDeck) {
  int worst = 0;
  for (const std::string& input : a.inputs) {
    Args one = a;
    one.input = input;
    one.inputs = {input};
    const int status = deckOrRun("run", one, argv0, runDeck);
    worst = std::max(worst, status);
    std::cerr.flush();
    std::cout << "torvek-result\t";
    for (unsigned char c : input) std::cout << (c < 32 || c == 127 ? '?' : static_cast<char>(c));
    std::cout << "\t" << status << std::endl;
  }
  return worst;
}

}  // namespace

bool deckWrittenByTorvek(const fs::path& deck) {
  std::ifstream in(deck);
  std::string line;
  for (int k = 0; k < 3 && std::getline(in, line); ++k)
    if (line.find(kDeckMark) != std::string::npos) return true;
  return false;
}

int checkModelCommand(int argc, char** argv) {
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    if (s == "-h" || s == "--help") {
      std::cout << "usage: torvek check MODEL.toml\n"
                   "Checks the wall model as torvek deck does (every error with its file, line and field)\n"
                   "without writing anything, and lists the design checks a run will make and the\n"
                   "data missing for the others (docs/design-checks.md).\n"
                   "Exit status: 0 the model is sound, 3 it has errors, 2 a usage error.\n";
      return 0;
    }
    if (!input.empty() || (!s.empty() && s[0] == '-')) {
      std::cerr << "usage: torvek check MODEL.toml\n";
      return 2;
    }
    input = s;
  }
  std::string text;
  if (input.empty() || !readFile(input, text)) {
    std::cerr << "torvek check: cannot read the model " << input << "\n";
    return 2;
  }
  torvek_model::Deck deck;
  torvek_model::Diagnostics diag;
  bool ok = torvek_model::deckFromModel(text, input, deck, diag);
  std::optional<torvek_design::DesignInput> design;
  if (ok) {
    std::string deckText = torvek_model::writeDeck(deck), error;
    if (!torvek_app::fillSectionTables(deck, deckText, error)) {
      diag.errors.push_back(input + ": " + error);
      ok = false;
    } else {
      ok = torvek_model::designFromModel(text, input, deckText, design, diag);
    }
  }
  for (const std::string& w : diag.warnings) std::cout << w << " (warning)\n";
  for (const std::string& e : diag.errors) std::cout << e << "\n";
  if (!ok) {
    std::cout << diag.errors.size() << (diag.errors.size() == 1 ? " error" : " errors") << " in the model\n";
    return 3;
  }
  std::cout << "The model is sound: " << deck.problems.size() << (deck.problems.size() == 1 ? " problem" : " problems")
            << ".\n";
  if (!design) {
    std::cout << "Design checks: none (the model has no [design] or [strength] table; docs/design-checks.md)\n";
    return 0;
  }
  const torvek_design::PlannedChecks planned = torvek_design::plannedChecks(*design);
  std::cout << "Design checks a run will make:\n";
  for (const std::string& m : planned.made) std::cout << "  " << m << "\n";
  if (!planned.missing.empty()) std::cout << "Design checks not made, and the data they need:\n";
  for (const std::string& m : planned.missing) std::cout << "  " << m << "\n";
  return 0;
}

std::optional<int> modelDispatch(int argc, char** argv, const RunDeck& runDeck) {
  if (argc < 2) return std::nullopt;
  const std::string cmd = argv[1];
  if (cmd == "model" || cmd == "deck" || cmd == "run") {
    for (int i = 2; i < argc; ++i) {
      const std::string s = argv[i];
      if (s == "-h" || s == "--help") {
        usage(std::cout);
        return 0;
      }
    }
    Args a = parseArgs(argc, argv, 2);
    if (!a.ok) {
      usage(std::cerr);
      return 2;
    }
    if (a.inputs.size() > 1 && cmd != "run") {
      std::cerr << "torvek: only one input file may be given\n";
      usage(std::cerr);
      return 2;
    }
    if (cmd == "model") return modelOfDeck(a);
    if (a.inputs.size() > 1) {
      if (!a.out.empty()) {
        std::cerr << "torvek: -o may be given with one model only; several models each write beside "
                     "their own file\n";
        usage(std::cerr);
        return 2;
      }
      return runSeveral(a, argv[0], runDeck);
    }
    return deckOrRun(cmd, a, argv[0], runDeck);
  }
  // Plain `torvek [-o DIR] MODEL.toml`.
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    if (s == "-o") {
      ++i;
      continue;
    }
    if (isModelFile(s)) {
      std::vector<std::string> args = {argv[0], "run"};
      for (int j = 1; j < argc; ++j) args.push_back(argv[j]);
      std::vector<char*> ptrs;
      for (std::string& x : args) ptrs.push_back(x.data());
      return modelDispatch(static_cast<int>(ptrs.size()), ptrs.data(), runDeck);
    }
  }
  return std::nullopt;
}

}  // namespace torvek_app
