// Fuzz target of the wall model's path: the fuzzer's bytes are a model file
// (TOML). Whatever they hold, the model reader must end with a deck or with
// errors that each name the file; a crash, a hang or a sanitizer report is a
// fault. When the model gives a deck:
//   - what the model accepts, the engine runs: the deck (its computed
//     moment-curvature tables filled in, as `torvek deck` writes it) goes
//     through the analysis API and no problem may stop on an input error;
//   - deck -> model -> deck gives the same deck: the deck reads back into
//     records, their model reads without an error, and its deck is the
//     same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model_deck.h"
#include "model_sections.h"
#include "model_toml.h"
#include "torvek/analysis.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "model fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// An error of the engine's input readers; a stop of the analysis itself
// ("ERROR STOP -- ...": a wall that does not converge, earth pressure that
// cannot be generated) is an outcome of a valid deck.
bool isInputError(const std::string& stop) { return stop.find("ERROR -- ") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvek_model;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Deck deck;
  Diagnostics diag;
  if (!deckFromModel(text, "fuzz.toml", deck, diag)) {
    if (diag.errors.empty()) fault("a model refused without an error", text);
    for (const std::string& e : diag.errors)
      if (e.rfind("fuzz.toml", 0) != 0) fault("an error that does not name the model", e);
    return 0;
  }
  std::string deckText = writeDeck(deck);
  std::string error;
  // A section whose table cannot be computed is refused by `torvek deck` too.
  if (!torvek_app::fillSectionTables(deck, deckText, error)) return 0;

  torvek::api::AnalysisOptions options;
  options.files = torvek::api::RunFiles::None;
  options.base = "fuzz";
  const torvek::api::Analysis run = torvek::api::analyseText(deckText, options);
  if (run.status != torvek::api::AnalysisStatus::RunMade) fault("the deck of the model did not run", run.messages);
  // (A problem the model ends after its geometry stops there by design.)
  bool endsAfterGeometry = false;
  for (const ProblemRecords& p : deck.problems)
    endsAfterGeometry = endsAfterGeometry || p.geometry.i(gMaxIterations) < 0 || p.control.i(cSpecified) < 0;
  for (const std::string& stop : run.results.stops)
    if (isInputError(stop) && !endsAfterGeometry)
      fault("the engine refuses the deck the model accepted", stop + "\n" + deckText);

  Deck back;
  if (!readDeckRecordsText(deckText, "fuzz.dat", back, error)) fault("the deck does not read back", error);
  const std::string model = modelFromDeck(back, "fuzz.dat");
  Deck again;
  Diagnostics diag2;
  if (!deckFromModel(model, "fuzz-again.toml", again, diag2)) {
    std::string all;
    for (const std::string& e : diag2.errors) all += e + "\n";
    fault("the model of the deck is refused", all + model);
  }
  std::string againText = writeDeck(again);
  if (!torvek_app::fillSectionTables(again, againText, error)) fault("the model of the deck has no tables", error);
  if (againText != deckText) fault("deck -> model -> deck changed the deck", deckText + "\n----\n" + againText);
  return 0;
}
