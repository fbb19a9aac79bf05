// torvek sections: the completed deck, its refusals, and the generated tables
// run through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "plot_reader.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

struct Result {
  int status = -1;
  std::string out;
};

// Runs the torvek command with `args`, capturing standard output and error.
Result runTorvek(const std::string& args) {
  const std::string cmd = std::string("'") + TORVEK_CLI + "' " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

class SectionsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("torvek_sections_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path example(const char* name) const { return fs::path(TORVEK_SOURCE_DIR) / "examples" / name; }
  fs::path dir;
};

// The per-cross-section table groups of a deck written by the command: the
// set counts and, per set, the thrust and the point count, read back from the
// text after the given line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

TEST_F(SectionsCommand, FillsTheEmptyTablesAndTheEngineRunsTheDeck) {
  const fs::path input = dir / "wall.dat";
  fs::copy_file(example("sections/shafts_and_piles.dat"), input);
  const std::string before = readFile(input);
  const Result r = runTorvek("sections " + q(input));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("4 tables written to"), std::string::npos) << r.out;
  EXPECT_EQ(readFile(input), before);  // never the input
  const fs::path output = dir / "wall_sections.dat";
  ASSERT_TRUE(fs::exists(output));
  // Everything but the four empty table groups ("0 0") is the input line for line.
  const auto in = lines(before), out = lines(readFile(output));
  size_t i = 0, j = 0, groups = 0;
  while (i < in.size() && j < out.size()) {
    if (in[i] == out[j]) {
      ++i, ++j;
      continue;
    }
    ASSERT_EQ(in[i], "0 0") << "input line " << i + 1;
    ASSERT_EQ(out[j], "0 1") << "output line " << j + 1;  // one set
    ++groups;
    // The set: thrust, count, points; then the input resumes.
    ASSERT_EQ(out[j + 1], "0.0 0.0");
    int unused = -1, n = 0;
    ASSERT_EQ(std::sscanf(out[j + 2].c_str(), "%d %d", &unused, &n), 2);
    EXPECT_GT(n, 10);
    EXPECT_LE(n, 200);
    EXPECT_EQ(out[j + 3], "0.0 0.0");  // the origin first
    j += 3 + static_cast<size_t>(n);
    ++i;
  }
  EXPECT_EQ(groups, 4u);
  EXPECT_EQ(i, in.size());
  EXPECT_EQ(j, out.size());

  const Result run = runTorvek("-o " + q(dir / "run") + " " + q(output));
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string report = readFile(dir / "run" / "wall_sections.out");
  EXPECT_NE(report.find("INTERNALLY GENERATED NONLINEAR EI"), std::string::npos);
  EXPECT_NE(report.find("ANALYSIS COMPLETED"), std::string::npos);
}

TEST_F(SectionsCommand, RefusesToReplaceFilesItWasNotToldTo) {
  const fs::path input = dir / "wall.dat";
  fs::copy_file(example("sections/shafts_and_piles.dat"), input);
  const std::string before = readFile(input);
  // The input as the output, even with --force.
  Result r = runTorvek("sections " + q(input) + " -o " + q(input) + " --force");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(readFile(input), before);
  // An existing output: refused, then replaced with --force.
  const fs::path output = dir / "out.dat";
  writeFile(output, "keep me\n");
  r = runTorvek("sections " + q(input) + " -o " + q(output));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("--force"), std::string::npos);
  EXPECT_EQ(readFile(output), "keep me\n");
  r = runTorvek("sections " + q(input) + " -o " + q(output) + " --force");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(readFile(output).find("0 1"), std::string::npos);
  // Nothing but the output was written beside it.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);
}

TEST_F(SectionsCommand, ADeckWhoseTablesAreAllThereIsLeftAlone) {
  const fs::path input = dir / "nl.dat";
  fs::copy_file(example("nonlinear_sections.dat"), input);
  const Result r = runTorvek("sections " + q(input) + " --report");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("already has its table; no deck written"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("table in the deck kept"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "nl_sections.dat"));
}

TEST_F(SectionsCommand, ErrorsNameTheDeckTheSectionAndTheField) {
  const fs::path input = dir / "bad.dat";
  std::string text = readFile(example("sections/shafts_and_piles.dat"));
  // Cross section 2 without its concrete strength.
  const std::string n3 = "0 4000 0 0 29000000 60000 0 0 0 0";
  ASSERT_NE(text.find(n3), std::string::npos);
  text.replace(text.find(n3), n3.size(), "0 0 0 0 29000000 60000 0 0 0 0");
  writeFile(input, text);
  Result r = runTorvek("sections " + q(input));
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("cross section 2 'SHAFT 30 IN, 8 BARS'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the concrete strength (record N3)"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "bad_sections.dat"));

  // A deck cut short: the engine reader's message with its line.
  const std::string all = readFile(example("sections/shafts_and_piles.dat"));
  writeFile(input, all.substr(0, all.find("'PRESTRESSED 24 IN'")));
  r = runTorvek("sections " + q(input));
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("LINE"), std::string::npos) << r.out;

  // A thrust no section can carry.
  r = runTorvek("sections " + q(example("sections/shafts_and_piles.dat")) + " --no-deck --thrust 1E9");
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("cannot carry the axial thrust"), std::string::npos) << r.out;

  r = runTorvek("sections " + q(example("sections/shafts_and_piles.dat")) + " --no-deck --thrust nan");
  EXPECT_EQ(r.status, 2) << r.out;
  r = runTorvek("sections");
  EXPECT_EQ(r.status, 2);
  r = runTorvek("sections " + q(dir / "missing.dat"));
  EXPECT_EQ(r.status, 2);
}

TEST_F(SectionsCommand, JsonGivesTheKeyPointsAndCurvesPerSectionAndThrust) {
  const fs::path input = dir / "wall.dat";
  fs::copy_file(example("sections/shafts_and_piles.dat"), input);
  const Result r = runTorvek("sections " + q(input) + " --json --thrust 0 --thrust 100000 -o " + q(dir / "two.dat"));
  ASSERT_EQ(r.status, 0) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["sections"].size(), 4u);
  EXPECT_EQ(j["output"], (dir / "two.dat").string());
  for (const auto& s : j["sections"]) {
    EXPECT_TRUE(s["tableWritten"].get<bool>());
    ASSERT_EQ(s["thrusts"].size(), 2u);
    EXPECT_EQ(s["thrusts"][1]["thrust"], 100000.0);
    for (const auto& t : s["thrusts"]) {
      EXPECT_FALSE(t["ultimate"].is_null());
      EXPECT_FALSE(t["firstYield"].is_null());
      EXPECT_GE(t["points"].size(), 3u);
      EXPECT_EQ(t["points"].back()[0], t["ultimate"]["curvature"]);
    }
  }
  // The steel pipe has nothing to crack; the concrete sections do.
  EXPECT_TRUE(j["sections"][3]["thrusts"][0]["cracking"].is_null());
  EXPECT_FALSE(j["sections"][0]["thrusts"][0]["cracking"].is_null());
  // Two sets per section, and the engine reads them (it analyses with set 1).
  const Result run = runTorvek("-o " + q(dir / "run") + " " + q(dir / "two.dat"));
  EXPECT_EQ(run.status, 0) << run.out;
}

// ---------------------------------------------------------------------------
// A 30 in shaft, 20 ft long, fixed at the top and loaded at its free end so
// that its moment passes cracking over most of its length. The engine, given
// the generated table, must deflect as the table says: the tip deflection of
// a cantilever is the moment of the curvatures about the tip,
// delta = integral of phi(P s) s ds over the length (s from the tip), with
// phi(M) read back from the table. With the gross EI alone it deflects less.

std::string cantileverDeck(double load, const std::string& section) {
  return "CANTILEVER SHAFT, LOAD AT THE FREE END\n"
         "1 1 1 1 0 0 0 0 0 0 0 0 0 0 0\n"
         "100 2.4 100.0 0.000001 0.0 30.0 240.0 200 0 0 0\n"
         "3 0 0.0 0.0\n"
         "0 20 1\n" +
         section + "1\n1 100 100 " + std::to_string(load) + " 0 0\n0\n0\n";
}

const char* kShaft =
    "1 1 2 1\n"
    "'SHAFT 30 IN, 8 BARS'\n"
    "30 0 0 0 0 0 0 0 3604997\n"
    "2 0 0 30 0 0 0 0 0 0 0\n"
    "0 4000 0 0 29000000 60000 0 0 0 0\n"
    "'NONE'\n"
    "0 0 0 0 8 0.79 1.0 3.0 29000000 60000 0\n"
    "0 0 0 0 0 0 0 0 0 0\n"
    "0 1.0 0.79 11.5 0\n0 1.0 0.79 8.1317 8.1317\n0 1.0 0.79 0 11.5\n0 1.0 0.79 -8.1317 8.1317\n"
    "0 1.0 0.79 -11.5 0\n0 1.0 0.79 -8.1317 -8.1317\n0 1.0 0.79 0 -11.5\n0 1.0 0.79 8.1317 -8.1317\n"
    "0 0 0 0 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0\n"
    "0 0 0 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0\n"
    "0 0\n";

std::string elasticSection(double EI) {
  std::ostringstream os;
  os.precision(17);
  os << "1 1 0 0\n'GROSS EI'\n0 0 0 0 0 0 0 0\n0 0 0 " << EI << " 0 0 0 0 1.0 0 0 0\n0 0 0 0 0 0 0 0 0\n'BEAM'\n0 0\n";
  return os.str();
}

double tipDeflection(const fs::path& plot) {
  std::ifstream in(plot);
  const auto contents = torvek_app::readPlotFile(in);
  if (contents.problems.empty() || !contents.problems[0].results.hasResults) return NAN;
  return std::fabs(contents.problems[0].results.stations.back().deflection);
}

TEST_F(SectionsCommand, GeneratedTableRunThroughTheEngineDeflectsAsTheTableSays) {
  const double P = 10000.0, L = 240.0;  // 2.4E6 lb-in at the top, about 1.8 times cracking
  writeFile(dir / "shaft.dat", cantileverDeck(P, kShaft));
  Result r = runTorvek("sections " + q(dir / "shaft.dat") + " -o " + q(dir / "shaft_nl.dat"));
  ASSERT_EQ(r.status, 0) << r.out;

  // The set the command wrote, read back from the deck.
  std::vector<double> M, phi;
  {
    const auto deck = lines(readFile(dir / "shaft_nl.dat"));
    size_t k = 0;
    while (k < deck.size() && deck[k] != "0 1") ++k;
    ASSERT_LT(k + 3, deck.size());
    int unused = 0, n = 0;
    std::sscanf(deck[k + 2].c_str(), "%d %d", &unused, &n);
    for (int j = 0; j < n; ++j) {
      double m = 0, f = 0;
      std::sscanf(deck[k + 3 + static_cast<size_t>(j)].c_str(), "%lf %lf", &m, &f);
      M.push_back(m);
      phi.push_back(f);
    }
  }
  ASSERT_GT(M.size(), 10u);
  ASSERT_GT(M.back(), P * L);  // the shaft carries the load
  auto curvatureAt = [&](double m) {
    for (size_t j = 1; j < M.size(); ++j)
      if (m <= M[j]) return phi[j - 1] + (m - M[j - 1]) * (phi[j] - phi[j - 1]) / (M[j] - M[j - 1]);
    return phi.back();
  };
  // Under a growing moment the table never falls before its peak, so each
  // moment has one curvature (a held moment is a step in curvature).
  for (size_t j = 1; j < M.size() && M[j] < P * L; ++j) ASSERT_GE(M[j], M[j - 1]) << j;
  const int n = 20000;
  double integral = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double s = L * i / n;
    integral += curvatureAt(P * s) * s * (i == 0 || i == n ? 1.0 : (i % 2 ? 4.0 : 2.0));
  }
  const double expected = integral * (L / n) / 3.0;

  r = runTorvek("-o " + q(dir / "nl") + " " + q(dir / "shaft_nl.dat"));
  ASSERT_EQ(r.status, 0) << r.out;
  const double nonlinear = tipDeflection(dir / "nl" / "shaft_nl.plt");

  const double grossEI = M[1] / phi[1];
  writeFile(dir / "shaft_el.dat", cantileverDeck(P, elasticSection(grossEI)));
  r = runTorvek("-o " + q(dir / "el") + " " + q(dir / "shaft_el.dat"));
  ASSERT_EQ(r.status, 0) << r.out;
  const double elastic = tipDeflection(dir / "el" / "shaft_el.plt");

  EXPECT_NEAR(elastic, P * L * L * L / (3.0 * grossEI), 0.01 * elastic);
  EXPECT_GT(nonlinear, 1.5 * elastic);
  EXPECT_NEAR(nonlinear, expected, 0.02 * expected);
}

}  // namespace

// ---------------------------------------------------------------------------
// Bad numbers in a section's records, and the fuzz corpus of whole runs: the
// reading and the analysis always end, with a message or with tables a run
// can use (finite, rising in curvature, at most 200 points).

#include "sections_command.h"

namespace {

void expectUsableOrRefused(const fs::path& deckPath, const std::string& label) {
  const torvek_app::DeckSections deck = torvek_app::readDeckSections(deckPath.string());
  if (!deck.readable) {
    EXPECT_FALSE(deck.error.empty()) << label;
    return;
  }
  std::vector<torvek_app::SectionTables> tables;
  std::string error;
  if (!torvek_app::analyseDeck(deck, {0.0}, tables, error)) {
    EXPECT_FALSE(error.empty()) << label;
    return;
  }
  for (const auto& t : tables) {
    for (const auto& c : t.curves) {
      ASSERT_GE(c.points.size(), 3u) << label;
      ASSERT_LE(c.points.size(), 200u) << label;
      for (size_t k = 1; k < c.points.size(); ++k) {
        ASSERT_TRUE(std::isfinite(c.points[k].M) && std::isfinite(c.points[k].phi)) << label;
        ASSERT_GT(c.points[k].phi, c.points[k - 1].phi) << label;
      }
    }
  }
  // The completed deck has as many lines as the input plus the tables.
  const auto completed = torvek_app::completedDeck(deck, tables);
  EXPECT_GE(completed.size(), deck.lines.size()) << label;
}

TEST_F(SectionsCommand, BadNumbersInTheSectionRecordsEndInAMessageOrAUsableTable) {
  const auto deck = lines(readFile(example("sections/shafts_and_piles.dat")));
  // The records of cross sections 2 (shaft with confined core) and 3
  // (prestressed pile); each value in turn made negative, zero or huge.
  size_t first = 0, last = 0;
  for (size_t k = 0; k < deck.size(); ++k) {
    if (deck[k] == "2 2 2 1") first = k + 2;
    if (deck[k] == "4 4 3 1") last = k;
  }
  const char* bads[] = {"-1", "0", "1E30"};
  ASSERT_LT(first, last);
  int cases = 0;
  for (size_t k = first; k < last; ++k) {
    std::istringstream in(deck[k]);
    std::vector<std::string> tokens;
    std::string t;
    while (in >> t) tokens.push_back(t);
    if (tokens.size() == 1 && tokens[0][0] == '\'') continue;  // a name
    for (size_t i = 0; i < tokens.size(); ++i) {
      for (const char* bad : {bads[(k + i) % 3]}) {
        std::vector<std::string> changed = deck;
        std::string line;
        for (size_t m = 0; m < tokens.size(); ++m) line += (m ? " " : "") + (m == i ? std::string(bad) : tokens[m]);
        changed[k] = line;
        std::string text;
        for (const auto& l : changed) text += l + "\n";
        const fs::path p = dir / "mutated.dat";
        writeFile(p, text);
        expectUsableOrRefused(p, "line " + std::to_string(k + 1) + " value " + std::to_string(i + 1) + " = " + bad);
        ++cases;
      }
    }
  }
  EXPECT_GT(cases, 150);
}

TEST_F(SectionsCommand, TheWholeRunFuzzCorpusNeverCrashesTheReading) {
  int decks = 0;
  for (const auto& e : fs::directory_iterator(fs::path(TORVEK_SOURCE_DIR) / "fuzz" / "corpus" / "whole_run")) {
    expectUsableOrRefused(e.path(), e.path().filename().string());
    ++decks;
  }
  EXPECT_GT(decks, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The wall model: a nonlinear section given by its geometry and materials
// with units gets its tables when the deck is built.

namespace {

// The table record groups of a deck written by torvek: from each "0 K" header
// line, K sets of thrust, count and points, as text.
std::vector<std::vector<std::string>> tableGroups(const std::string& text) {
  const auto ls = lines(text);
  std::vector<std::vector<std::string>> groups;
  for (size_t k = 0; k + 1 < ls.size(); ++k) {
    int a = -1, sets = 0;
    char extra = 0;
    if (std::sscanf(ls[k].c_str(), "%d %d %c", &a, &sets, &extra) != 2 || sets < 1) continue;
    // A header is followed by a thrust record (with a decimal point) and a
    // count record of two integers.
    if (k + 2 >= ls.size() || ls[k + 1].find('.') == std::string::npos) continue;
    int u0 = 0, n0 = 0;
    char x0 = 0;
    if (std::sscanf(ls[k + 2].c_str(), "%d %d %c", &u0, &n0, &x0) != 2) continue;
    std::vector<std::string> g = {ls[k]};
    size_t j = k + 1;
    for (int s = 0; s < sets && j + 1 < ls.size(); ++s) {
      int u = 0, n = 0;
      std::sscanf(ls[j + 1].c_str(), "%d %d", &u, &n);
      for (size_t m = 0; m < 2 + static_cast<size_t>(n) && j < ls.size(); ++m) g.push_back(ls[j++]);
    }
    groups.push_back(g);
    k = j - 1;
  }
  return groups;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

}  // namespace

TEST_F(SectionsCommand, AModelSectionWithoutItsTableGetsTheTablesOfItsGeometry) {
  fs::copy_file(example("sections/shafts_and_piles.dat"), dir / "wall.dat");
  Result r = runTorvek("sections " + q(dir / "wall.dat"));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto expected = tableGroups(readFile(dir / "wall_sections.dat"));
  ASSERT_EQ(expected.size(), 4u);

  r = runTorvek("model " + q(dir / "wall.dat") + " -o " + q(dir / "wall.toml"));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string model = readFile(dir / "wall.toml");
  EXPECT_EQ(model.find("moment_curvature"), std::string::npos);  // the sections carry their geometry only
  fs::create_directories(dir / "us");
  writeFile(dir / "us" / "wall.toml", model);
  r = runTorvek("deck " + q(dir / "us" / "wall.toml"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(tableGroups(readFile(dir / "us" / "wall.dat")), expected);

  // The shaft's geometry and materials in SI units (the deck stays in US
  // units): the same section, so the same table within the rounding of the
  // conversions; and two thrusts, given in kN.
  replaceAll(model, "diameter = \"30 in\"", "diameter = \"762 mm\"");
  replaceAll(model, "fc = \"4000 psi\"", "fc = \"27.579029 MPa\"");
  replaceAll(model, "area = \"0.79 in2\"", "area = \"509.6764 mm2\"");
  replaceAll(model, "name = \"SHAFT 30 IN, 8 BARS\"",
             "name = \"SHAFT 30 IN, 8 BARS\"\naxial_thrusts = [\"0 kN\", \"444.82216 kN\"]");
  fs::create_directories(dir / "si");
  writeFile(dir / "si" / "wall.toml", model);
  r = runTorvek("deck " + q(dir / "si" / "wall.toml"));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto si = tableGroups(readFile(dir / "si" / "wall.dat"));
  ASSERT_EQ(si.size(), 4u);
  const auto& shaft = si[0];
  EXPECT_EQ(shaft[0], "0 2");
  EXPECT_EQ(shaft[1], "0.0 0.0");
  int u = 0, n = 0;
  std::sscanf(shaft[2].c_str(), "%d %d", &u, &n);
  double thrust = 0.0;
  std::sscanf(shaft[3 + static_cast<size_t>(n)].c_str(), "%lf", &thrust);
  EXPECT_NEAR(thrust, 100000.0, 0.01);  // 444.82216 kN is 100 kips
  // Set 1 against the US table: same points, moments within 1E-5.
  ASSERT_GE(expected[0].size(), 3u + static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    double m1 = 0, f1 = 0, m2 = 0, f2 = 0;
    std::sscanf(expected[0][3 + static_cast<size_t>(j)].c_str(), "%lf %lf", &m1, &f1);
    std::sscanf(shaft[3 + static_cast<size_t>(j)].c_str(), "%lf %lf", &m2, &f2);
    EXPECT_NEAR(m2, m1, 1e-5 * std::fabs(m1) + 1e-6) << j;
    EXPECT_NEAR(f2, f1, 1e-5 * std::fabs(f1) + 1e-12) << j;
  }
  // The deck runs.
  r = runTorvek("run " + q(dir / "si" / "wall.toml"));
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(SectionsCommand, AModelWhoseSectionCannotBeAnalysedWritesNoDeck) {
  fs::copy_file(example("sections/shafts_and_piles.dat"), dir / "wall.dat");
  ASSERT_EQ(runTorvek("model " + q(dir / "wall.dat") + " -o " + q(dir / "wall.toml")).status, 0);
  std::string model = readFile(dir / "wall.toml");
  replaceAll(model, "fc = \"4000 psi\"", "fc = \"0 psi\"");
  fs::create_directories(dir / "bad");
  writeFile(dir / "bad" / "wall.toml", model);
  Result r = runTorvek("deck " + q(dir / "bad" / "wall.toml"));
  EXPECT_EQ(r.status, 3) << r.out;  // an input error
  EXPECT_NE(r.out.find("cross section 2 'SHAFT 30 IN, 8 BARS': the concrete strength"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "bad" / "wall.dat"));

  // Thrusts belong to a section whose table is computed.
  model = readFile(dir / "wall.toml");
  replaceAll(model, "name = \"USER DEFINED EI\"", "name = \"USER DEFINED EI\"\naxial_thrusts = [\"0 lbf\"]");
  writeFile(dir / "bad" / "wall.toml", model);
  r = runTorvek("deck " + q(dir / "bad" / "wall.toml"));
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("axial_thrusts"), std::string::npos) << r.out;
}

TEST_F(SectionsCommand, EveryProblemOfADeckAndItsLineEndsAreKept) {
  // Two problems (a continuation code of 1, then 0), each with the shaft
  // without its table, in a deck whose lines end in CR LF.
  std::string first = cantileverDeck(10000.0, kShaft), second = cantileverDeck(5000.0, kShaft);
  first.replace(first.rfind("0\n"), 2, "1\n");
  std::string text;
  for (char c : first + second) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeFile(dir / "two.dat", text);
  Result r = runTorvek("sections " + q(dir / "two.dat"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 tables written"), std::string::npos) << r.out;
  const std::string out = readFile(dir / "two_sections.dat");
  size_t bare = 0;
  for (size_t k = 0; k < out.size(); ++k) bare += out[k] == '\n' && (k == 0 || out[k - 1] != '\r') ? 1 : 0;
  EXPECT_EQ(bare, 0u) << "every line ends in CR LF";
  EXPECT_EQ(tableGroups(out).size(), 2u);
  r = runTorvek("-o " + q(dir / "run") + " " + q(dir / "two_sections.dat"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Problem 2"), std::string::npos) << r.out;
}

#include "model_deck.h"
#include "model_toml.h"

namespace {

// One section value of the unit-pair test: its US number and what it is.
enum class Kind { Length, Area, Stress, Pure };

struct Value {
  const char* key;
  double us;
  Kind kind;
};

// The value in the model's words: "<number> <unit>" in US or SI units, the SI
// number converted exactly (1 in = 25.4 mm, 1 psi = 6.894757293168361 kPa).
std::string modelValue(const Value& v, bool si) {
  double x = v.us;
  const char* unit = "";
  switch (v.kind) {
    case Kind::Length: x = si ? v.us * 25.4 : v.us, unit = si ? "mm" : "in"; break;
    case Kind::Area: x = si ? v.us * 0.00064516 : v.us, unit = si ? "m2" : "in2"; break;
    case Kind::Stress: x = si ? v.us * 6.894757293168361 : v.us, unit = si ? "kPa" : "psi"; break;
    case Kind::Pure: break;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return v.kind == Kind::Pure ? std::string(buf) : "\"" + std::string(buf) + " " + unit + "\"";
}

std::string sectionTable(const char* name, const char* type, const std::vector<Value>& values,
                         const std::vector<std::pair<double, double>>& bars, double barArea, bool si) {
  std::string t = "[[wall.section]]\ntop = \"" + std::string(si ? "0 m" : "0 ft") + "\"\nbottom = \"" +
                  (si ? "3.048 m" : "10 ft") + "\"\n\n[wall.section.cross_section]\nname = \"" + name +
                  "\"\nnonlinear = true\ntype = \"" + type + "\"\n";
  for (const Value& v : values) t += std::string(v.key) + " = " + modelValue(v, si) + "\n";
  for (const auto& [y, z] : bars) {
    t += "\n[[wall.section.cross_section.rebar]]\n";
    for (const Value& v : {Value{"diameter", 1.0, Kind::Length}, Value{"area", barArea, Kind::Area},
                           Value{"y", y, Kind::Length}, Value{"z", z, Kind::Length}})
      t += std::string(v.key) + " = " + modelValue(v, si) + "\n";
  }
  return t + "\n";
}

}  // namespace

// SI section areas are in m^2 beside lengths in mm and strengths in kN/m^2,
// as the report's echo labels them, in the model, the deck it writes and the
// section analysis alike: one rectangular pile and one confined round shaft
// with bars, written as a US model and as an SI model of the same values,
// give the same moment-curvature tables after conversion (kN-m = lb-in x
// 4.4482216152605E-3 x 0.0254; 1/m = 1/in / 0.0254) to 1E-6 of the peak.
TEST(SectionUnits, AUsModelAndItsSiTwinGiveTheSameTables) {
  const std::vector<Value> rectangle = {{"equivalent_diameter", 18, Kind::Length},
                                        {"E", 3604997, Kind::Stress},
                                        {"width", 18, Kind::Length},
                                        {"depth", 24, Kind::Length},
                                        {"fc", 5000, Kind::Stress},
                                        {"rebar_area", 1.0, Kind::Area},
                                        {"rebar_diameter", 1.128, Kind::Length},
                                        {"cover", 2.5, Kind::Length},
                                        {"rebar_E", 29e6, Kind::Stress},
                                        {"rebar_fy", 60000, Kind::Stress},
                                        {"rebar_layout", 2, Kind::Pure}};
  const std::vector<Value> shaft = {{"equivalent_diameter", 30, Kind::Length},
                                    {"E", 3604997, Kind::Stress},
                                    {"diameter", 30, Kind::Length},
                                    {"fc", 4000, Kind::Stress},
                                    {"rebar_area", 0.79, Kind::Area},
                                    {"rebar_diameter", 1, Kind::Length},
                                    {"cover", 3, Kind::Length},
                                    {"rebar_E", 29e6, Kind::Stress},
                                    {"rebar_fy", 60000, Kind::Stress},
                                    {"confined", 1, Kind::Pure},
                                    {"transverse_bars", 1, Kind::Pure},
                                    {"transverse_area", 0.2, Kind::Area},
                                    {"transverse_spacing", 4, Kind::Length},
                                    {"transverse_fy", 60000, Kind::Stress}};
  const std::vector<std::pair<double, double>> corners = {{9, 6}, {9, -6}, {-9, 6}, {-9, -6}};
  std::vector<std::pair<double, double>> ring;
  for (int k = 0; k < 8; ++k) ring.push_back({11.5 * std::cos(k * M_PI / 4), 11.5 * std::sin(k * M_PI / 4)});

  auto tablesOf = [&](bool si) {
    std::string model = std::string("title = \"SECTION UNITS\"\n\n[analysis]\nunits = \"") + (si ? "SI" : "US") +
                        "\"\nincrements = 20\nincrement_length = \"" + (si ? "0.3048 m" : "12 in") +
                        "\"\nmax_deflection = \"" + (si ? "0.3 m" : "12 in") + "\"\ntolerance = \"" +
                        (si ? "0.00001 m" : "0.0001 in") + "\"\nmax_iterations = 10\n\n[wall]\nexcavation = \"" +
                        (si ? "1.524 m" : "60 in") + "\"\nwidth = \"" + (si ? "0.3048 m" : "12 in") +
                        "\"\nheight = \"" + (si ? "6.096 m" : "240 in") + "\"\n\n" +
                        sectionTable("RECTANGULAR PILE", "rectangular_concrete", rectangle, corners, 1.0, si) +
                        sectionTable("ROUND SHAFT", "round_concrete_shaft", shaft, ring, 0.79, si);
    torvek_model::Deck deck;
    torvek_model::Diagnostics diag;
    EXPECT_TRUE(torvek_model::deckFromModel(model, si ? "si.toml" : "us.toml", deck, diag))
        << (diag.errors.empty() ? model : diag.errors[0]);
    const torvek_app::DeckSections sections = torvek_app::readDeckSectionsText(torvek_model::writeDeck(deck));
    EXPECT_TRUE(sections.readable) << sections.error;
    std::vector<torvek_app::SectionTables> tables;
    std::string error;
    EXPECT_TRUE(torvek_app::analyseDeck(sections, {0.0}, tables, error)) << error;
    return tables;
  };
  const auto us = tablesOf(false), si = tablesOf(true);
  ASSERT_EQ(us.size(), 2u);
  ASSERT_EQ(si.size(), 2u);
  const double momentFactor = 4.4482216152605e-3 * 0.0254, curvatureFactor = 1.0 / 0.0254;
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(us[k].summary);
    EXPECT_EQ(si[k].unitsCode, 2);
    const auto& a = us[k].curves.at(0).points;
    const auto& b = si[k].curves.at(0).points;
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 10u);
    double peak = 0.0;
    for (const auto& p : a) peak = std::max(peak, std::fabs(p.M));
    ASSERT_GT(peak, 0.0);
    for (size_t j = 0; j < a.size(); ++j) {
      EXPECT_NEAR(b[j].M, a[j].M * momentFactor, 1e-6 * peak * momentFactor) << j;
      EXPECT_NEAR(b[j].phi, a[j].phi * curvatureFactor, 1e-6 * std::fabs(a.back().phi) * curvatureFactor) << j;
    }
  }
}
