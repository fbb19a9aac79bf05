// The wall model: units, the deck writer, the checks of a model and the
// round trips between decks and models over every example.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "deck_warnings.h"
#include "engine_read_log.h"
#include "input/record_catalogue.h"
#include "model_deck.h"
#include "model_toml.h"
#include "test_files.h"
#include "units.h"

namespace fs = std::filesystem;
using namespace torvek_model;

namespace {

using torvek::testing_support::exampleNames;
using torvek::testing_support::readFile;
using torvek::testing_support::writeFile;

std::string runCommand(const std::string& cmd, int& status) {
  std::string out;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int rc = ::pclose(pipe);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// A fresh directory per test, removed afterwards.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag)
      : path_(fs::temp_directory_path() / ("torvek-model-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// ---------------------------------------------------------------------------
// Units against known values. The expectations come from the exact
// definitions (1 in = 25.4 mm, 1 ft = 12 in, 1 lbf = 4.4482216152605 N,
// 1 kip = 1000 lbf), recomputed here, not from the converter.

constexpr double kIn = 0.0254;            // m
constexpr double kFt = 12 * kIn;          // m
constexpr double kLbf = 4.4482216152605;  // N

struct Conversion {
  const char* text;
  const char* to;
  double expected;
};

const Conversion kConversions[] = {
    // lengths
    {"20 ft", "in", 240.0},
    {"20 ft", "m", 20 * kFt},
    {"1500 mm", "m", 1.5},
    {"6 in", "m", 6 * kIn},
    {"1 m", "ft", 1 / kFt},
    {"3 m", "mm", 3000.0},
    // forces
    {"10 kips", "lbf", 10000.0},
    {"10 kip", "lbf", 10000.0},
    {"1 kN", "lbf", 1000 / kLbf},
    {"100 lbf", "kN", 100 * kLbf / 1000},
    {"25 kips", "kN", 25000 * kLbf / 1000},
    // pressures and moduli
    {"29000 ksi", "psi", 29000000.0},
    {"1 psi", "kPa", kLbf / (kIn * kIn) / 1000},
    {"100 psf", "kPa", 100 * kLbf / (kFt * kFt) / 1000},
    {"2 ksf", "psf", 2000.0},
    {"200 GPa", "ksi", 200e9 / (kLbf / (kIn * kIn)) / 1000},
    {"50 kPa", "psi", 50000 / (kLbf / (kIn * kIn))},
    // unit weights and subgrade moduli
    {"120 pcf", "pci", 120.0 / 1728.0},
    {"120 pcf", "kN/m3", 120 * kLbf / (kFt * kFt * kFt) / 1000},
    {"18 kN/m3", "pcf", 18000 / (kLbf / (kFt * kFt * kFt))},
    {"0.0694 pci", "kN/m3", 0.0694 * kLbf / (kIn * kIn * kIn) / 1000},
    {"18 kN/m^3", "kN/m3", 18.0},
    {"18 kN/m³", "kN/m3", 18.0},
    // moments, inertias, areas, curvature, angles
    {"1 kip*ft", "lbf*in", 12000.0},
    {"84.7 in4", "mm4", 84.7 * std::pow(25.4, 4)},
    {"30000 cm4", "mm4", 30000 * 1e4},
    {"1.5 in2", "m2", 1.5 * kIn* kIn},
    {"1 1/ft", "1/in", 1.0 / 12},
    {"15 deg", "deg", 15.0},
    {"15°", "deg", 15.0},
    {"0.5 rad", "deg", 0.5 * 180 / M_PI},
};

TEST(ModelUnits, ConversionsAgainstKnownValues) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(std::string(c.text) + " -> " + c.to);
    Quantity q;
    std::string error;
    ASSERT_TRUE(splitQuantity(c.text, q, error)) << error;
    std::optional<double> got = convertUnit(q.value, q.unit, c.to, error);
    ASSERT_TRUE(got.has_value()) << error;
    EXPECT_NEAR(*got, c.expected, 1e-12 * std::fabs(c.expected));
  }
}

// Factors that are exact in practice come out exact: a deck value given in
// other units lands on the same double as the deck's own.
TEST(ModelUnits, ExactFactorsStayExact) {
  std::string error;
  EXPECT_EQ(*convertUnit(20, "ft", "in", error), 240.0);
  EXPECT_EQ(*convertUnit(29000, "ksi", "psi", error), 29000000.0);
  EXPECT_EQ(*convertUnit(15, "ft", "in", error), 180.0);
  EXPECT_EQ(*convertUnit(0.1, "in", "in", error), 0.1);
}

TEST(ModelUnits, WrongAndUnknownUnitsAreNamed) {
  struct Case {
    double value;
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {18, "kN", "m", "'kN' is not a length"},         {18, "kN", "lbf/in^3", "'kN' is not a unit weight"},
      {5, "furlongz", "m", "unknown unit 'furlongz'"}, {32, "m", "deg", "'m' is not an angle"},
      {32, "1", "deg", "'1' is not an angle"},         {3, "psi", "lbf", "'psi' is not a force"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(convertUnit(c.value, c.from, c.to, error).has_value()) << c.from;
    EXPECT_EQ(error, c.message);
  }
  Quantity q;
  std::string error;
  EXPECT_FALSE(splitQuantity("ft 20", q, error));
  EXPECT_EQ(error, "'ft 20' does not start with a number");
}

// ---------------------------------------------------------------------------
// The deck writer: every number it writes reads back, through gfortran's
// list-directed READ (the reading the free-format records follow), to the
// same double.

TEST(ModelDeckWriter, NumbersReadBackExactlyThroughGfortran) {
  const double values[] = {0.1,
                           1.0 / 3,
                           -2.5e-7,
                           29000000.0,
                           84.7,
                           1e-300,
                           1.7976931348623157e308,
                           0.30479999631643295,
                           123456789.123,
                           -0.0,
                           6.0,
                           1e22,
                           0.000123456789012345};
  ScratchDir dir("gfortran");
  const fs::path exe = dir.path() / "list_directed_reads";
  int status = 0;
  std::string out = runCommand("gfortran -O0 -o '" + exe.string() + "' '" + std::string(TORVEK_SOURCE_DIR) +
                                   "/tests/fortran/list_directed_reads.f90' 2>&1",
                               status);
  ASSERT_EQ(status, 0) << out;
  std::ofstream list(dir.path() / "cases.lst");
  const size_t n = std::size(values);
  for (size_t k = 0; k < n; k += 5) {
    std::string record;
    for (size_t j = 0; j < 5; ++j) record += (j ? " " : "") + deckNumber(values[std::min(k + j, n - 1)]);
    const fs::path f = dir.path() / ("case" + std::to_string(k) + ".txt");
    writeFile(f, record + "\n");
    list << "RRRRR " << f.string() << "\n";
  }
  list.close();
  out = runCommand("'" + exe.string() + "' '" + (dir.path() / "cases.lst").string() + "'", status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::vector<double> read;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CASE", 0) == 0) {
      EXPECT_NE(line.find(" OK"), std::string::npos) << line;
    }
    if (line.rfind("R ", 0) == 0) read.push_back(std::strtod(line.c_str() + 2, nullptr));
  }
  for (size_t k = 0; k < n; ++k) {
    ASSERT_LT(k, read.size());
    EXPECT_EQ(read[k], values[k]) << deckNumber(values[k]);
    EXPECT_EQ(std::signbit(read[k]), std::signbit(values[k])) << deckNumber(values[k]);
  }
}

// ---------------------------------------------------------------------------
// Bad models: each is the base model with one or two lines changed, and each
// must be refused with its message naming the file, the line and the field.

const char* kBaseModel = R"(title = "CANTILEVER IN SAND"
[analysis]
units = "US"
increments = 60
increment_length = "6 in"
max_deflection = "12 in"
tolerance = "0.0001 in"
max_iterations = 100
[wall]
height = "30 ft"
excavation = "15 ft"
width = "1 ft"
width_active = "1 ft"
width_passive = "1 ft"
[[wall.section]]
top = "0 ft"
bottom = "30 ft"
[wall.section.cross_section]
name = "PZ22"
type = "sheet_piling"
I = "84.4 in4"
E = "29000 ksi"
[earth_pressure]
option = "rankine"
[water]
depth_behind = "100 ft"
depth_in_front = "100 ft"
[[soil]]
model = "sand"
top = "0 ft"
gamma = "120 pcf"
phi = "32 deg"
k = "25 pci"
)";

// The base model with line `line` (1-based) replaced by `text` ("" removes it).
std::string withLines(std::initializer_list<std::pair<int, const char*>> edits) {
  std::vector<std::string> lines;
  std::istringstream in(kBaseModel);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (auto it = edits.end(); it != edits.begin();) {
    --it;
    lines[static_cast<size_t>(it->first - 1)] = it->second;
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ModelChecks, BaseModelIsValid) {
  Deck deck;
  Diagnostics diag;
  ASSERT_TRUE(deckFromModel(kBaseModel, "wall.toml", deck, diag)) << (diag.errors.empty() ? "" : diag.errors[0]);
  EXPECT_TRUE(diag.warnings.empty()) << diag.warnings[0];
  ASSERT_EQ(deck.problems.size(), 1u);
  const ProblemRecords& p = deck.problems[0];
  // The geometry and the sand layer, in the deck's units (inches, pounds).
  EXPECT_EQ(p.geometry.r(gHeight), 360.0);
  EXPECT_EQ(p.geometry.r(gExcavation), 180.0);
  EXPECT_EQ(p.w1.r(0), 180.0);            // the free height follows the excavation
  EXPECT_EQ(p.layers[0].S1.r(2), 360.0);  // the last layer reaches the toe
  EXPECT_DOUBLE_EQ(p.layers[0].S2.r(0), 120.0 / 1728.0);
  EXPECT_EQ(p.crossSections[0].D.r(8), 29000000.0);
  EXPECT_EQ(p.control.i(cEarthPressure), 2);
  EXPECT_EQ(p.control.i(cPyOption), 2);
}

struct BadModel {
  std::string text;
  std::vector<std::string> errors;  // every one must be reported
};

TEST(ModelChecks, BadModelsAreRefusedWithFileLineAndField) {
  const std::vector<BadModel> cases = {
      {withLines({{31, "gamma = \"18 kN\""}}),
       {"wall.toml:31: [[soil]] 1, gamma: \"18 kN\": 'kN' is not a unit weight"}},
      {withLines({{11, "excavation = \"15 furlongz\""}}),
       {"wall.toml:11: [wall], excavation: \"15 furlongz\": unknown unit 'furlongz'"}},
      {withLines({{32, "phi = \"32 m\""}}), {"wall.toml:32: [[soil]] 1, phi: \"32 m\": 'm' is not an angle"}},
      {withLines({{24, "option = \"rankin\""}}),
       {"wall.toml:24: [earth_pressure], option: \"rankin\" is not one of \"none\", \"table\", \"rankine\", "
        "\"fhwa\", \"soil_movement\", \"uniform_clay\" or \"terzaghi_peck\""}},
      {withLines({{29, "model = \"sandy\""}}),
       {"wall.toml:29: [[soil]] 1, model: \"sandy\" is not one of \"soft_clay\", \"stiff_clay_free_water\", "
        "\"stiff_clay\", \"sand\", \"silt\", \"rock\" or \"weak_rock\""}},
      {withLines({{22, ""}}), {"wall.toml:18: [[wall.section]] 1, cross_section, E: missing (Young's modulus)"}},
      {withLines({{4, "increments = 500"}}), {"wall.toml:4: [analysis], increments: 500 is outside 1 to 408"}},
      {withLines({{33, "kk = \"25 pci\""}}),
       {"wall.toml:33: [[soil]] 1, kk: unknown field",
        "wall.toml:28: [[soil]] 1, k: missing (modulus of subgrade reaction; weak rock: initial modulus of the rock "
        "(lb/in^2, kN/m^2))"}},
      {withLines({{17, "bottom = \"-5 ft\""}}),
       {"wall.toml:17: [[wall.section]] 1, bottom: lies above the section's top"}},
      {withLines({{8, "max_iterations = 1.5"}}),
       {"wall.toml:8: [analysis], max_iterations: 1.5 is not a whole number"}},
      {withLines({{3, "units = \"metric\""}}),
       {"wall.toml:3: [analysis], units: \"metric\" is not one of \"US\" or \"SI\""}},
      {withLines({{12, "width = "}}), {"wall.toml:12: "}},
      {withLines({{21, "I = 84.4"}, {22, "E = \"29000 kips\""}, {26, "depth_behind = \"deep\""}}),
       {"wall.toml:22: [[wall.section]] 1, cross_section, E: \"29000 kips\": 'kips' is not a pressure or stress",
        "wall.toml:26: [water], depth_behind: 'deep' does not start with a number"}},
      {withLines({{25, "[waters]"}}),
       {"wall.toml:25: model, waters: unknown field",
        "wall.toml:1: model, water: missing: the water table depths "
        "behind and in front of the wall are set there"}},
      {withLines({{20, "type = \"sheet_piling\"\ncontinuation = 3"}}),
       {"wall.toml:21: [[wall.section]] 1, cross_section, continuation: unknown field"}},
  };
  for (const BadModel& c : cases) {
    SCOPED_TRACE(c.text);
    Deck deck;
    Diagnostics diag;
    EXPECT_FALSE(deckFromModel(c.text, "wall.toml", deck, diag));
    for (const std::string& want : c.errors) {
      const bool found = std::any_of(diag.errors.begin(), diag.errors.end(), [&](const std::string& e) {
        return want.back() == ' ' ? e.rfind(want, 0) == 0 : e == want;
      });
      std::string all;
      for (const std::string& e : diag.errors) all += "\n  " + e;
      EXPECT_TRUE(found) << "missing: " << want << "\ngot:" << all;
    }
  }
}

// The warnings of an input come from one source, the deck's warnings over
// the problem as the run reads it: a model and its deck warn alike. For
// every example model and its deck, and for a layer the excavation cuts
// whose strength grows with depth (as a deck, and as the model converted
// from it).
TEST(ModelChecks, TheModelAndItsDeckGiveTheSameWarnings) {
  auto deckCodes = [](const torvek::DeckListing& listing) {
    std::vector<std::string> codes;
    for (const auto& w : torvek_app::deckWarnings(listing)) codes.push_back(w.code);
    return codes;
  };
  auto modelCodes = [](const std::string& text, const std::string& name, std::vector<std::string>& warnings) {
    Deck deck;
    Diagnostics diag;
    EXPECT_TRUE(deckFromModel(text, name, deck, diag)) << (diag.errors.empty() ? "" : diag.errors[0]);
    warnings = diag.warnings;
    return diag.deckWarningCodes;
  };
  int warned = 0;
  for (const std::string& name : exampleNames("examples/models", ".toml")) {
    SCOPED_TRACE(name);
    const fs::path deck = fs::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat");
    ASSERT_TRUE(fs::exists(deck));
    std::vector<std::string> words;
    const auto fromModel =
        modelCodes(readFile(fs::path(TORVEK_SOURCE_DIR) / "examples/models" / (name + ".toml")), name, words);
    const auto fromDeck = deckCodes(torvek::listDeck(deck.string()));
    EXPECT_EQ(fromModel, fromDeck);
    // No warning of the model's own beside them.
    EXPECT_EQ(words.size(), fromModel.size()) << (words.empty() ? "" : words[0]);
    if (name == "demo") {
      EXPECT_TRUE(words.empty()) << words[0];
    }
    warned += fromDeck.empty() ? 0 : 1;
  }
  EXPECT_GT(warned, 0);

  // A clay layer from the top of the wall to below the toe, cut by the
  // excavation at 180 in, its strength growing from 3 to 6 psi.
  using torvek::testing_support::withLine;
  std::string cut = torvek::testing_support::example("sheet_pile_sand_static");
  cut = withLine(withLine(withLine(cut, 18, "1 0 480"), 19, "0.0637 3.0 0 0.01 0 0"), 20, "0.0637 6.0 0 0.01 0 0");
  const fs::path dir = fs::temp_directory_path() / ("torvek-cut-layer-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  writeFile(dir / "cut.dat", cut);
  const torvek::DeckListing listing = torvek::listDeck((dir / "cut.dat").string());
  ASSERT_TRUE(listing.readable) << listing.error;
  const auto warnings = torvek_app::deckWarnings(listing);
  ASSERT_EQ(deckCodes(listing), std::vector<std::string>{"cut-layer"});
  const std::string& says = warnings[0].message;
  EXPECT_EQ(warnings[0].field, "C");
  // The value the curves take (the top value) and the one at the excavation:
  // 3 + (180 - 0) / 480 x (6 - 3).
  EXPECT_NE(says.find("the curves at the excavation take 3, where the layer has " +
                      std::to_string(3 + 180.0 / 480.0 * 3).substr(0, 5)),
            std::string::npos)
      << says;
  EXPECT_NE(says.find("Split the layer at 180 in"), std::string::npos) << says;
  Deck read;
  std::string error;
  ASSERT_TRUE(readDeckRecordsText(cut, "cut.dat", read, error)) << error;
  std::vector<std::string> words;
  EXPECT_EQ(modelCodes(modelFromDeck(read, "cut.dat"), "cut.toml", words), deckCodes(listing));
  ASSERT_EQ(words.size(), 1u);
  EXPECT_NE(words[0].find("[[soil]] 1, c:"), std::string::npos) << words[0];
  fs::remove_all(dir);
}

TEST(ModelChecks, WarningsInTheModelsTerms) {
  struct Case {
    std::string text;
    std::string warning;
  };
  const Case cases[] = {
      {withLines({{32, "phi = \"32 deg\"\nc = \"5 psi\""}}),
       "wall.toml:33: [[soil]] 1, c: the sand model does not use it; the engine sets it to zero"},
      {withLines({{30, "top = \"0 ft\"\nbottom = \"20 ft\""}}),
       "wall.toml:31: [[soil]] 1, bottom: the soil layers end at 240 in, above the toe at n x h = 360 in: no p-y "
       "curves are generated below, so the lower wall has no soil support. Extend the last layer to the toe."},
      // The check's warnings are said of the model's section and field.
      {withLines({{11, "excavation = \"15 ft\"\nfree_height = 15"}}),
       "wall.toml:12: [wall], free_height: the free height H = 15 in"},
  };
  for (const Case& c : cases) {
    Deck deck;
    Diagnostics diag;
    EXPECT_TRUE(deckFromModel(c.text, "wall.toml", deck, diag)) << (diag.errors.empty() ? "" : diag.errors[0]);
    const bool found = std::any_of(diag.warnings.begin(), diag.warnings.end(),
                                   [&](const std::string& w) { return w.rfind(c.warning, 0) == 0; });
    EXPECT_TRUE(found) << c.warning << "\nfirst: " << (diag.warnings.empty() ? "(none)" : diag.warnings[0]);
  }
}

// An inertia per unit width of wall is taken for the width one analysis
// stands for: 30000 cm4/m over 1 ft of wall, 84.7 in4/ft over 1 m.
TEST(ModelChecks, InertiaPerUnitWidthUsesTheAnalysisWidth) {
  Deck deck;
  Diagnostics diag;
  ASSERT_TRUE(deckFromModel(withLines({{21, "I = \"30000 cm4/m\""}}), "wall.toml", deck, diag));
  const double inertiaIn4 = 30000e-8 * kFt / std::pow(kIn, 4);  // m4 per m, times the width, in in4
  EXPECT_NEAR(deck.problems[0].crossSections[0].D.r(3), inertiaIn4, 1e-12 * inertiaIn4);

  std::string si = withLines({{3, "units = \"SI\""}, {12, "width = \"1 m\""}, {21, "I = \"84.7 in4/ft\""}});
  Diagnostics diag2;
  Deck deck2;
  ASSERT_TRUE(deckFromModel(si, "wall.toml", deck2, diag2)) << diag2.errors[0];
  // The catalogue keeps an SI inertia in mm4 (the engine divides it by 1E12).
  const double inertiaMm4 = 84.7 * std::pow(25.4, 4) / kFt;
  EXPECT_NEAR(deck2.problems[0].crossSections[0].D.r(3), inertiaMm4, 1e-12 * inertiaMm4);
  EXPECT_DOUBLE_EQ(deck2.problems[0].geometry.r(gHeight), 30 * kFt);
}

// ---------------------------------------------------------------------------
// Comments of a deck survive the model and come back into the deck.

TEST(ModelComments, DeckCommentsAreKept) {
  std::string deckText = readFile(fs::path(TORVEK_SOURCE_DIR) / "examples/cantilever_sand.dat");
  // Comment the wall-section record (line 4) and the tie-free restraint count.
  std::vector<std::string> lines;
  std::istringstream in(deckText);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  lines[3] += "   ! one section over the whole wall";
  std::string commented;
  for (const std::string& l : lines) commented += l + "\n";
  Deck deck;
  std::string error;
  ASSERT_TRUE(readDeckRecordsText(commented, "c.dat", deck, error)) << error;
  const std::string model = modelFromDeck(deck, "c.dat");
  EXPECT_NE(model.find("top = \"0 ft\"  # one section over the whole wall"), std::string::npos) << model;
  Deck back;
  Diagnostics diag;
  ASSERT_TRUE(deckFromModel(model, "c.toml", back, diag));
  EXPECT_EQ(back.problems[0].wallSections[0].comment, "one section over the whole wall");
  EXPECT_NE(writeDeck(back).find("0 30 1   ! one section over the whole wall\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Construction stages state only what changes.

TEST(ModelStages, StagesLayOverTheModelAndComeBackAsDifferences) {
  std::string model = withLines({{2, "[analysis]\nstages = \"construction\""}}) +
                      "[[stage]]\ntitle = \"SECOND CUT\"\n[stage.wall]\nexcavation = \"18 ft\"\n"
                      "[[stage]]\n[stage.wall]\nexcavation = \"20 ft\"\n";
  Deck deck;
  Diagnostics diag;
  ASSERT_TRUE(deckFromModel(model, "stages.toml", deck, diag)) << diag.errors[0];
  ASSERT_EQ(deck.problems.size(), 3u);
  const double excavations[] = {180, 216, 240};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(deck.problems[k].control.i(cStage), 3);
    EXPECT_EQ(deck.problems[k].geometry.r(gExcavation), excavations[k]);
    // The wall record's free height follows the excavation of its stage.
    EXPECT_EQ(deck.problems[k].w1.r(0), excavations[k]);
  }
  EXPECT_EQ(deck.problems[1].title, "SECOND CUT");
  EXPECT_EQ(deck.problems[2].title, "SECOND CUT");
  EXPECT_EQ(deck.problems[0].continuation.i(0), 1);
  EXPECT_EQ(deck.problems[1].continuation.i(0), 2);
  EXPECT_EQ(deck.problems[2].continuation.i(0), 0);

  // Back to a model: the stages hold only the changed excavation and free height.
  Deck read;
  std::string error;
  ASSERT_TRUE(readDeckRecordsText(writeDeck(deck), "stages.dat", read, error)) << error;
  MNode root;
  ASSERT_TRUE(parseModel(modelFromDeck(read, "stages.dat"), "m", root, error)) << error;
  const MNode* stages = root.find("stage");
  ASSERT_NE(stages, nullptr);
  ASSERT_EQ(stages->elems.size(), 2u);
  const MNode& second = stages->elems[1];
  ASSERT_EQ(second.items.size(), 1u) << writeModel(second, "");
  const MNode* wall = second.find("wall");
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->items.size(), 2u);
  EXPECT_EQ(wall->find("excavation")->str, "240 in");
  EXPECT_EQ(wall->find("free_height")->str, "240 in");
}

// ---------------------------------------------------------------------------
// Round trips over every example.

// Runs the engine on `deckText` in `dir` with bare file names.
void runDeck(const fs::path& dir, const std::string& name, const std::string& deckText) {
  fs::create_directories(dir);
  writeFile(dir / (name + ".dat"), deckText);
  writeFile(dir / "NAMES.dat", "model\nround trip\nround trip\n0\n" + name + ".dat\n" + name + ".out\n" + name +
                                   ".plt\n" + name + ".mon\n" + name + ".pyc\n" + name + ".prs\n");
  std::string cmd = "cd '" + dir.string() + "' && '" + TORVEK_RUN_HERE + "' 2>stderr.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir / "stderr.txt");
}

std::string withoutDateLine(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    out += line.find("Date:") != std::string::npos ? "<date>\n" : line + "\n";
  return out;
}

class DeckRoundTrip : public ::testing::TestWithParam<std::string> {};

// deck -> model -> deck: the new deck's run writes the same report, plot and
// monitor files, byte for byte but for the date line.
TEST_P(DeckRoundTrip, SameOutputsByteForByte) {
  const std::string name = GetParam();
  const std::string original = readFile(fs::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat"));
  Deck deck;
  std::string error;
  ASSERT_TRUE(readDeckRecordsText(original, name + ".dat", deck, error)) << error;
  const std::string model = modelFromDeck(deck, name + ".dat");
  Deck rebuilt;
  Diagnostics diag;
  ASSERT_TRUE(deckFromModel(model, name + ".toml", rebuilt, diag)) << diag.errors[0];

  ScratchDir dir("roundtrip-" + name);
  runDeck(dir.path() / "deck", name, original);
  runDeck(dir.path() / "model", name, writeDeck(rebuilt));
  for (const char* ext : {".out", ".plt", ".mon"}) {
    const std::string a = withoutDateLine(readFile(dir.path() / "deck" / (name + ext)));
    const std::string b = withoutDateLine(readFile(dir.path() / "model" / (name + ext)));
    ASSERT_FALSE(a.empty()) << ext;
    EXPECT_TRUE(a == b) << name << ext << " differs after deck -> model -> deck";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, DeckRoundTrip, ::testing::ValuesIn(exampleNames("examples", ".dat")),
                         [](const auto& info) { return info.param; });

// The converter walks a deck in the run's record order: the records it reads
// (and writes back, in the same order) are the run's reads, group for group,
// with the same last lines and values.
TEST(ModelDeck, ReadsWhatTheRunReads) {
  for (const fs::path& path : torvek::testing_support::exampleDecks()) {
    SCOPED_TRACE(path.filename().string());
    const auto run = torvek::testing_support::runLogged(path);
    Deck deck;
    std::string error;
    ASSERT_TRUE(readDeckRecordsText(readFile(path), path.filename().string(), deck, error)) << error;
    std::vector<const Record*> records;
    writeDeck(deck, records);
    // A run that stops in its earth pressure or p-y generation has read the
    // deck up to there.
    if (run.report.find("RUN STOPPED") == std::string::npos) {
      ASSERT_EQ(records.size(), run.reads.size());
    } else {
      ASSERT_GE(records.size(), run.reads.size());
    }
    size_t problem = 0;
    for (size_t i = 0; i < run.reads.size(); ++i) {
      const auto& want = run.reads[i];
      const Record* got = records[i];
      if (got == nullptr) {  // a title
        ASSERT_EQ(want.group, "TITLE RECORD") << "read " << i;
        ASSERT_LT(problem, deck.problems.size());
        std::string title = want.values[0];
        while (!title.empty() && title.back() == ' ') title.pop_back();
        EXPECT_EQ(deck.problems[problem].title, title);
        EXPECT_EQ(deck.problems[problem].titleLine, want.lastLine);
        ++problem;
        continue;
      }
      // The model's tables share one count and one point record between the
      // user-defined EI sets and the section tables; the engine names them
      // apart.
      std::string group = torvek::normalisedGroupName(want.group);
      for (const char* shared :
           {"USER-DEFINED NONLINEAR EI POINT COUNT RECORD", "USER-DEFINED NONLINEAR EI POINT RECORD"})
        if (group == shared) group = group.substr(std::string("USER-DEFINED ").size());
      ASSERT_EQ(torvek::normalisedGroupName(recordGroup(*got->def)), group)
          << "read " << i << " at line " << want.firstLine;
      EXPECT_EQ(got->line, want.lastLine) << want.group;
      ASSERT_EQ(got->values.size(), want.values.size()) << want.group;
      for (size_t k = 0; k < want.values.size(); ++k) {
        std::string text;
        if (auto* ip = std::get_if<int32_t>(&got->values[k])) {
          text = std::to_string(*ip);
        } else if (auto* dp = std::get_if<double>(&got->values[k])) {
          char buf[40];
          std::snprintf(buf, sizeof buf, "%.17g", *dp);
          text = buf;
        } else {
          text = std::get<std::string>(got->values[k]);
        }
        EXPECT_EQ(text, want.values[k]) << want.group << " line " << want.lastLine << " value " << k + 1;
      }
    }
  }
}

class ModelRoundTrip : public ::testing::TestWithParam<std::string> {};

// model -> deck -> model: the same values, problem by problem. The values
// are compared as the deck carries them (a model may write 15 ft where the
// converter writes 180 in), and a converted model comes back word for word.
TEST_P(ModelRoundTrip, SameModelValues) {
  const std::string name = GetParam();
  const std::string text = readFile(fs::path(TORVEK_SOURCE_DIR) / "examples/models" / (name + ".toml"));
  Deck first;
  Diagnostics diag;
  ASSERT_TRUE(deckFromModel(text, name + ".toml", first, diag)) << diag.errors[0];
  Deck read;
  std::string error;
  ASSERT_TRUE(readDeckRecordsText(writeDeck(first), name + ".dat", read, error)) << error;
  const std::string again = modelFromDeck(read, name + ".dat");
  Deck second;
  Diagnostics diag2;
  ASSERT_TRUE(deckFromModel(again, name + ".toml", second, diag2)) << diag2.errors[0];
  ASSERT_EQ(first.problems.size(), second.problems.size());
  for (size_t k = 0; k < first.problems.size(); ++k) {
    MNode a = problemModel(first.problems[k], static_cast<int>(k), static_cast<int>(first.problems.size()));
    MNode b = problemModel(second.problems[k], static_cast<int>(k), static_cast<int>(first.problems.size()));
    EXPECT_TRUE(sameValue(a, b)) << "problem " << k + 1 << "\n" << writeModel(a, "") << "\n---\n" << writeModel(b, "");
  }
  // Values of the original model, flattened, against those of the new one.
  MNode rootA, rootB;
  ASSERT_TRUE(parseModel(text, "a", rootA, error));
  ASSERT_TRUE(parseModel(again, "b", rootB, error));
  std::vector<MNode> pa, pb;
  Diagnostics d;
  ASSERT_TRUE(modelProblems(rootA, pa, d));
  ASSERT_TRUE(modelProblems(rootB, pb, d));
  ASSERT_EQ(pa.size(), pb.size());
  if (text.rfind("# Wall model converted from", 0) == 0) {
    // A converted model is its own fixed point, apart from the source named in its header.
    auto body = [](const std::string& s) { return s.substr(s.find("\n\n")); };
    EXPECT_EQ(body(text), body(again));
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ModelRoundTrip, ::testing::ValuesIn(exampleNames("examples/models", ".toml")),
                         [](const auto& info) { return info.param; });

// Every example deck has its model.
TEST(ModelExamples, EveryExampleHasItsModel) {
  for (const std::string& name : exampleNames("examples", ".dat")) {
    EXPECT_TRUE(fs::exists(fs::path(TORVEK_SOURCE_DIR) / "examples/models" / (name + ".toml"))) << name;
  }
}

// ---------------------------------------------------------------------------
// The commands.

TEST(ModelCommands, RunWritesTheDeckBesideTheOutputsAndNeverAUsersDeck) {
  ScratchDir dir("cli");
  const fs::path model = dir.path() / "wall.toml";
  writeFile(model, kBaseModel);
  int status = 0;
  std::string out = runCommand(std::string("'") + TORVEK_CLI + "' run '" + model.string() + "' 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(dir.path() / "wall.dat"));
  EXPECT_TRUE(fs::exists(dir.path() / "wall.out"));
  EXPECT_NE(readFile(dir.path() / "wall.out").find("ANALYSIS COMPLETED"), std::string::npos);
  // Plain torvek MODEL.toml does the same, replacing the deck it wrote.
  out = runCommand(std::string("'") + TORVEK_CLI + "' '" + model.string() + "' 2>&1", status);
  EXPECT_EQ(status, 0) << out;

  // A deck of the user's own is never replaced.
  const fs::path other = dir.path() / "mine.toml";
  writeFile(other, kBaseModel);
  writeFile(dir.path() / "mine.dat", "MY OWN DECK\n");
  out = runCommand(std::string("'") + TORVEK_CLI + "' deck '" + other.string() + "' 2>&1", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("was not written by torvek"), std::string::npos) << out;
  EXPECT_EQ(readFile(dir.path() / "mine.dat"), "MY OWN DECK\n");

  // The model of that deck again gives the same deck.
  out = runCommand(std::string("'") + TORVEK_CLI + "' model '" + (dir.path() / "wall.dat").string() + "'", status);
  EXPECT_EQ(status, 0);
  Deck a, b;
  Diagnostics d1, d2;
  ASSERT_TRUE(deckFromModel(kBaseModel, "a", a, d1));
  ASSERT_TRUE(deckFromModel(out, "b", b, d2));
  EXPECT_EQ(writeDeck(a), writeDeck(b));
}

TEST(ModelCommands, AModelWithErrorsWritesNoDeckAndListsThemAll) {
  ScratchDir dir("cli-bad");
  const fs::path model = dir.path() / "bad.toml";
  writeFile(model, withLines({{22, "E = \"29000 kN\""}, {31, "gamma = \"120 m\""}}));
  int status = 0;
  std::string out = runCommand(std::string("'") + TORVEK_CLI + "' run '" + model.string() + "' 2>&1", status);
  EXPECT_EQ(status, 3);  // an input error
  EXPECT_NE(out.find(":22: [[wall.section]] 1, cross_section, E:"), std::string::npos) << out;
  EXPECT_NE(out.find(":31: [[soil]] 1, gamma:"), std::string::npos) << out;
  EXPECT_NE(out.find("2 errors in the model; no deck written"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir.path() / "bad.dat"));
  EXPECT_FALSE(fs::exists(dir.path() / "bad.out"));
}

// Several models in one `torvek run`: each runs exactly as alone (the same
// report, plot and monitor but for the date line, the same exit status), a
// machine-readable line after each gives its status, and the command exits
// with the worst.
TEST(ModelCommands, SeveralModelsInOneRunAsEachAlone) {
  ScratchDir dir("cli-several");
  std::string wall = readFile(fs::path(TORVEK_SOURCE_DIR) / "examples" / "studies" / "cantilever_wall.toml");
  const size_t toe = wall.find("toe = \"30 ft\"");
  ASSERT_NE(toe, std::string::npos);
  // A model the engine stops on in its analysis (the earth pressure cannot
  // be generated), after writing its report.
  const std::string stopping = readFile(fs::path(TORVEK_SOURCE_DIR) / "examples" / "models" / "earth_pressure_stop.toml");
  struct Case {
    const char* name;
    std::string text;
    int status;
  };
  const std::vector<Case> cases = {
      {"good", kBaseModel, 0},
      {"bad", withLines({{31, "gamma = \"120 m\""}}), 3},  // a model error: no deck
      {"stops", stopping, 3},                              // stops on its input, with a report
      {"wall", wall, 0},
  };
  std::string batch = std::string("'") + TORVEK_CLI + "' run --no-html";
  for (const Case& c : cases) {
    for (const char* where : {"alone", "batch"}) {
      fs::create_directories(dir.path() / where / c.name);
      writeFile(dir.path() / where / c.name / "case.toml", c.text);
    }
    batch += " '" + (dir.path() / "batch" / c.name / "case.toml").string() + "'";
  }
  int status = -1;
  const std::string out = runCommand(batch + " 2>/dev/null", status);
  EXPECT_EQ(status, 3) << out;  // the worst of 0, 3, 3, 0
  std::vector<std::string> results;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("torvek-result\t", 0) == 0) results.push_back(line);
  ASSERT_EQ(results.size(), cases.size()) << out;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const fs::path model = dir.path() / "batch" / c.name / "case.toml";
    EXPECT_EQ(results[k], "torvek-result\t" + model.string() + "\t" + std::to_string(c.status));
    int alone = -1;
    runCommand(std::string("'") + TORVEK_CLI + "' run --no-html '" +
                   (dir.path() / "alone" / c.name / "case.toml").string() + "' >/dev/null 2>&1",
               alone);
    EXPECT_EQ(alone, c.status);
    for (const char* ext : {"dat", "out", "plt", "mon", "json"}) {
      const fs::path a = dir.path() / "alone" / c.name / (std::string("case.") + ext);
      const fs::path b = dir.path() / "batch" / c.name / (std::string("case.") + ext);
      EXPECT_EQ(fs::exists(a), fs::exists(b)) << ext;
      if (fs::exists(a) && std::string(ext) != "json") {
        // The report names its folder: the same but for alone/ and batch/.
        std::string alone = withoutDateLine(readFile(a));
        const std::string from = (dir.path() / "alone").string(), to = (dir.path() / "batch").string();
        for (size_t at = alone.find(from); at != std::string::npos; at = alone.find(from, at + to.size()))
          alone.replace(at, from.size(), to);
        EXPECT_TRUE(alone == withoutDateLine(readFile(b))) << ext;
      }
    }
    EXPECT_EQ(fs::exists(dir.path() / "batch" / c.name / "case.out"), std::string(c.name) != "bad");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "batch" / "bad" / "case.dat"));

  // One output folder cannot hold several models; other commands take one file.
  std::string err = runCommand(batch + " -o '" + (dir.path() / "o").string() + "' 2>&1", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("-o may be given with one model only"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir.path() / "o"));
  err = runCommand(std::string("'") + TORVEK_CLI + "' deck '" + (dir.path() / "batch/good/case.toml").string() + "' '" +
                       (dir.path() / "batch/wall/case.toml").string() + "' 2>&1",
                   status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("only one input file may be given"), std::string::npos) << err;
}

}  // namespace

namespace {

// The model's records are the catalogue's: the same fields, of the same
// kinds, in the same order, for every record kind the model reads or writes.
TEST(ModelCatalogue, RecordsMatchTheCatalogue) {
  using namespace recs;
  const RecordDef* defs[] = {&Control,
                             &Geometry,
                             &SpecifiedPoint,
                             &WallSection,
                             &CrossA,
                             &CrossB,
                             &CrossC,
                             &CrossD,
                             &CrossE,
                             &CrossF,
                             &CrossG,
                             &CrossH,
                             &N1,
                             &N2,
                             &N3,
                             &N4,
                             &N5,
                             &N6,
                             &Bar,
                             &N7,
                             &Strand,
                             &N8,
                             &N8Value,
                             &N9,
                             &N10,
                             &N10Value,
                             &UserEiHeader,
                             &UserEiThrust,
                             &EiTableHeader,
                             &EiSetThrust,
                             &EiPoint,
                             &LoadCount,
                             &Load,
                             &RestraintCount,
                             &Restraint,
                             &TieBack,
                             &Strut,
                             &WalesCount,
                             &Wales,
                             &RF0,
                             &RFRow,
                             &PressureCount,
                             &PressureRow,
                             &W1,
                             &W2,
                             &W3,
                             &W4,
                             &S0,
                             &S1,
                             &S2,
                             &S3,
                             &PyCurve,
                             &PyPoint,
                             &Continuation};
  for (const RecordDef* def : defs) {
    SCOPED_TRACE(def->group);
    const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(*def));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->fields.size(), def->fields.size());
    for (size_t k = 0; k < c->fields.size(); ++k) {
      const FieldType t = def->fields[k].type;
      const torvek::FieldKind want = t == FieldType::Int    ? torvek::FieldKind::Integer
                                     : t == FieldType::Real ? torvek::FieldKind::Real
                                                            : torvek::FieldKind::Text;
      EXPECT_EQ(c->fields[k].kind, want) << c->fields[k].name;
    }
  }
}

}  // namespace

namespace {

// docs/model-format.md: every complete example is a valid model, and the
// default units its tables give are those the converter uses.
TEST(ModelDocumentation, ExamplesAreValidModels) {
  const std::string doc = readFile(fs::path(TORVEK_SOURCE_DIR) / "docs/model-format.md");
  size_t pos = 0;
  int count = 0;
  while ((pos = doc.find("```toml\n", pos)) != std::string::npos) {
    const size_t begin = pos + 8;
    const size_t end = doc.find("```", begin);
    ASSERT_NE(end, std::string::npos);
    Deck deck;
    Diagnostics diag;
    const std::string name = "example " + std::to_string(++count);
    EXPECT_TRUE(deckFromModel(doc.substr(begin, end - begin), name, deck, diag))
        << (diag.errors.empty() ? "" : diag.errors[0]);
    EXPECT_TRUE(diag.warnings.empty()) << name << ": " << diag.warnings[0];
    pos = end + 3;
  }
  EXPECT_GE(count, 4);
}

TEST(ModelDocumentation, TablesGiveTheConvertersUnits) {
  using namespace recs;
  const RecordDef* defs[] = {&Geometry,  &SpecifiedPoint, &WallSection, &CrossC, &CrossD, &CrossG, &UserEiThrust, &Load,
                             &Restraint, &TieBack,        &Strut,       &RFRow,  &W1,     &W2,     &W4,           &S1,
                             &S2,        &PyPoint};
  std::map<std::string, std::set<std::pair<std::string, std::string>>> units;
  for (const RecordDef* def : defs) {
    Record r(*def);
    for (size_t k = 0; k < def->fields.size(); ++k) {
      if (*def->fields[k].key == '\0') continue;
      units[def->fields[k].key].insert({displayUnit(fieldDeckUnit(r, k, 1)), displayUnit(fieldDeckUnit(r, k, 2))});
    }
  }
  const std::string doc = readFile(fs::path(TORVEK_SOURCE_DIR) / "docs/model-format.md");
  std::istringstream in(doc);
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    // Rows "| `key` | meaning | US | SI | default |" with one unit per column.
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream cs(line.substr(1));
    for (std::string cell; std::getline(cs, cell, '|');) {
      const size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
      cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
    }
    if (cells.size() < 5 || cells[2].empty() || cells[2].find(',') != std::string::npos) continue;
    const std::string key = cells[0].substr(1, cells[0].find('`', 1) - 1);
    auto it = units.find(key);
    if (it == units.end()) continue;  // keys of the model's own (toe, ...) have no deck field
    EXPECT_TRUE(it->second.count({cells[2], cells[3]}) == 1) << key << ": " << cells[2] << " | " << cells[3];
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

}  // namespace

namespace {

// A deck whose run ends after the geometry (a negative iteration limit, or a
// negative count of specified points) round-trips too: the model keeps the
// control record the report echoes, and nothing after the geometry.
TEST(ModelRoundTripEdges, DecksThatStopAfterTheGeometry) {
  const std::string demo = readFile(fs::path(TORVEK_SOURCE_DIR) / "examples/demo.dat");
  const size_t line2 = demo.find('\n') + 1, line3 = demo.find('\n', line2) + 1;
  const size_t line4 = demo.find('\n', line3) + 1;
  const std::string head = demo.substr(0, line2);
  const std::string cases[] = {
      head + demo.substr(line2, line3 - line2) + "60 6.0 12.0 0.0001 180.0 12.0 360.0 -1 0 0 0\n",
      head + "1 -1 1 1 0 0 0 5 0 0 1 0 1 1 0\n" + demo.substr(line3, line4 - line3),
  };
  int k = 0;
  for (const std::string& deckText : cases) {
    SCOPED_TRACE(deckText);
    Deck deck;
    std::string error;
    ASSERT_TRUE(readDeckRecordsText(deckText, "stop.dat", deck, error)) << error;
    Deck rebuilt;
    Diagnostics diag;
    ASSERT_TRUE(deckFromModel(modelFromDeck(deck, "stop.dat"), "stop.toml", rebuilt, diag)) << diag.errors[0];
    ScratchDir dir("stop" + std::to_string(++k));
    runDeck(dir.path() / "deck", "stop", deckText);
    runDeck(dir.path() / "model", "stop", writeDeck(rebuilt));
    for (const char* ext : {".out", ".plt", ".mon"}) {
      EXPECT_EQ(withoutDateLine(readFile(dir.path() / "deck" / (std::string("stop") + ext))),
                withoutDateLine(readFile(dir.path() / "model" / (std::string("stop") + ext))))
          << ext;
    }
  }
}

}  // namespace

namespace {

// A stage removes a section with an empty array or table, and the converter
// writes the removal back the same way.
TEST(ModelStages, AnEmptySectionRemovesWhatTheStageBeforeHad) {
  const std::string model = std::string(kBaseModel) +
                            "[[stage]]\n[[stage.support]]\ntype = \"strut\"\ndepth = \"2 ft\"\narea = \"10 in2\"\n"
                            "E = \"29000 ksi\"\nunbonded_length = \"20 ft\"\nangle = \"0 deg\"\nspacing = \"10 ft\"\n"
                            "[stage.wales]\nsupport = \"continuous\"\n"
                            "[[stage]]\nstage.support = []\n"
                            "[stage.wales]\n";
  // `stage.support = []` inside [[stage]] is a dotted key of the stage table.
  const std::string fixed = std::string(kBaseModel) +
                            "[[stage]]\n[[stage.support]]\ntype = \"strut\"\ndepth = \"2 ft\"\narea = \"10 in2\"\n"
                            "E = \"29000 ksi\"\nunbonded_length = \"20 ft\"\nangle = \"0 deg\"\nspacing = \"10 ft\"\n"
                            "[stage.wales]\nsupport = \"continuous\"\n"
                            "[[stage]]\nsupport = []\n[stage.wales]\n";
  Deck deck;
  Diagnostics diag;
  EXPECT_FALSE(deckFromModel(model, "s.toml", deck, diag));  // a stage holds no stages
  Diagnostics diag2;
  ASSERT_TRUE(deckFromModel(fixed, "s.toml", deck, diag2)) << diag2.errors[0];
  ASSERT_EQ(deck.problems.size(), 3u);
  EXPECT_EQ(deck.problems[0].struts.size(), 0u);
  EXPECT_EQ(deck.problems[1].struts.size(), 1u);
  EXPECT_EQ(deck.problems[1].control.i(cWales), 1);
  EXPECT_EQ(deck.problems[2].struts.size(), 0u);
  EXPECT_EQ(deck.problems[2].control.i(cWales), 0);

  Deck read;
  std::string error;
  ASSERT_TRUE(readDeckRecordsText(writeDeck(deck), "s.dat", read, error)) << error;
  MNode root;
  ASSERT_TRUE(parseModel(modelFromDeck(read, "s.dat"), "m", root, error)) << error;
  const MNode& third = root.find("stage")->elems[1];
  ASSERT_NE(third.find("support"), nullptr);
  EXPECT_TRUE(third.find("support")->isArray() && third.find("support")->elems.empty());
  ASSERT_NE(third.find("wales"), nullptr);
  EXPECT_TRUE(third.find("wales")->isTable() && third.find("wales")->items.empty());
}

}  // namespace
