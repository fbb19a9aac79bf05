// The design checks: each check against a hand calculation written here;
// the strength data of a wall model, read with their units and refused with
// the file, line and field when wrong; a whole anchored wall checked from
// the analysis in memory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "design_checks.h"
#include "design_formulas.h"
#include "model_deck.h"
#include "model_design.h"
#include "model_toml.h"
#include "results_json.h"
#include "torvek/analysis.h"

namespace {

using torvek::api::CheckResult;
using torvek::api::DesignChecks;
using torvek::api::ProblemResults;
using torvek::api::RunResults;
using torvek_design::DesignInput;

constexpr double kPi = 3.14159265358979323846;

const CheckResult* find(const DesignChecks& d, const std::string& id) {
  for (const CheckResult& c : d.checks)
    if (c.id == id) return &c;
  return nullptr;
}

// A problem with results: one station per (depth, moment, shear).
ProblemResults wallWith(int unitsCode, const std::vector<std::array<double, 3>>& stations) {
  ProblemResults p;
  p.index = 1;
  p.unitsCode = unitsCode;
  p.outcome = "completed";
  p.hasResults = true;
  p.excavationDepth = 10.0;
  int k = 0;
  for (const auto& s : stations) {
    torvek::api::StationResult r;
    r.station = k++;
    r.depth = s[0];
    r.moment = s[1];
    r.shear = s[2];
    p.stations.push_back(r);
  }
  torvek::api::deriveFromStations(p);
  return p;
}

// A steel sheet pile: the largest |M| against fy S and fy Z, the largest |V|
// against 0.6 fy Av, at the station where each is largest; where two wall
// sections meet, the weaker one governs.
TEST(DesignChecks, SheetPileBendingAndShearAgainstHandCalculation) {
  struct Case {
    const char* name;
    double fy, S, Z, Av;  // psi, in3, in3, in2
    double M, V;          // lb-in, lb at the governing station
  };
  const Case cases[] = {
      {"PZ22 per foot, 50 ksi", 50000.0, 30.2, 36.5, 4.0, -71504.0, 2944.0},
      {"AZ18-like, 39 ksi, yields", 39000.0, 20.0, 24.0, 3.0, 900000.0, 30000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResults run;
    run.problems.push_back(
        wallWith(1, {{0.0, 0.0, 10.0}, {5.0, c.M / 2, c.V}, {10.0, c.M, -c.V / 3}, {15.0, 0.0, 0.0}}));
    DesignInput in;
    in.unitsCode = 1;
    torvek_design::SectionStrength s;
    s.top = 0.0, s.bottom = 20.0;
    s.yieldMoment = c.fy * c.S;
    s.plasticMoment = c.fy * c.Z;
    s.shearCapacity = torvek_design::steelShearCapacity(c.fy, c.Av);
    in.problems.push_back({{s}, {}, {}});
    const DesignChecks d = torvek_design::checkRun(run, in);
    const CheckResult* y = find(d, "bending_yield");
    const CheckResult* p = find(d, "bending_plastic");
    const CheckResult* v = find(d, "shear");
    ASSERT_TRUE(y && p && v);
    EXPECT_DOUBLE_EQ(y->utilisation, std::fabs(c.M) / (c.fy * c.S));
    EXPECT_DOUBLE_EQ(p->utilisation, std::fabs(c.M) / (c.fy * c.Z));
    EXPECT_DOUBLE_EQ(v->utilisation, c.V / (0.6 * c.fy * c.Av));
    EXPECT_EQ(y->station, 2);
    EXPECT_EQ(v->station, 1);
    EXPECT_EQ(y->pass, std::fabs(c.M) <= c.fy * c.S);
    ASSERT_EQ(d.bending.size(), 4u);
    EXPECT_DOUBLE_EQ(d.bending[1].bendingYield, std::fabs(c.M) / 2 / (c.fy * c.S));
  }
  // Two sections meeting at 10 ft: the weaker one governs at the joint.
  RunResults run;
  run.problems.push_back(wallWith(1, {{0.0, 0.0, 0.0}, {10.0, 1000.0, 0.0}, {20.0, 0.0, 0.0}}));
  DesignInput in;
  in.unitsCode = 1;
  torvek_design::SectionStrength upper, lower;
  upper.top = 0, upper.bottom = 10, upper.yieldMoment = 4000.0;
  lower.top = 10, lower.bottom = 20, lower.yieldMoment = 2000.0;
  in.problems.push_back({{upper, lower}, {}, {}});
  EXPECT_DOUBLE_EQ(find(torvek_design::checkRun(run, in), "bending_yield")->utilisation, 0.5);
}

// The section moduli of shapes, against the textbook closed forms.
TEST(DesignChecks, SteelShapeModuli) {
  const auto pipe = torvek_design::pipeModuli(24.0, 23.0);
  EXPECT_NEAR(pipe.S, kPi / 32.0 * (std::pow(24.0, 4) - std::pow(23.0, 4)) / 24.0, 1e-9);
  EXPECT_NEAR(pipe.Z, (24.0 * 24.0 * 24.0 - 23.0 * 23.0 * 23.0) / 6.0, 1e-9);
  // W14x90-like: bf 14.5, d 14.0, tf 0.71, tw 0.44. Z by the flanges' and
  // the web's first moments of area, summed by hand.
  const auto w = torvek_design::iShapeModuli(14.5, 14.0, 0.71, 0.44);
  const double flanges = 2.0 * 14.5 * 0.71 * (7.0 - 0.355);
  const double web = 2.0 * 0.44 * (7.0 - 0.71) * (7.0 - 0.71) / 2.0;
  EXPECT_NEAR(w.Z, flanges + web, 1e-9);
  const double I = 14.5 * std::pow(14.0, 3) / 12.0 - (14.5 - 0.44) * std::pow(14.0 - 1.42, 3) / 12.0;
  EXPECT_NEAR(w.S, I / 7.0, 1e-9);
  EXPECT_DOUBLE_EQ(w.shearArea, 14.0 * 0.44);
}

// A strut's column capacity at three slendernesses: on the inelastic
// branch, at the switch Fe = 0.44 Fy, and on the elastic branch.
TEST(DesignChecks, StrutColumnCapacityOnBothBranchesAndAtTheSwitch) {
  const double E = 29.0e6, Fy = 50000.0, A = 10.0, r = 2.0;  // psi, in2, in
  const double switchSlenderness = kPi * std::sqrt(E / (0.44 * Fy));
  struct Case {
    const char* name;
    double KLr;
    bool elastic;
  };
  const Case cases[] = {{"stocky", 50.0, false}, {"at the switch", switchSlenderness, false}, {"slender", 200.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double Fe = kPi * kPi * E / (c.KLr * c.KLr);
    const double Fcr = c.elastic ? 0.877 * Fe : std::pow(0.658, Fy / Fe) * Fy;
    RunResults run;
    run.problems.push_back(wallWith(1, {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}}));
    torvek::api::AnchorResult strut;
    strut.number = 1;
    strut.FA = -150000.0;
    run.problems[0].struts.push_back(strut);
    DesignInput in;
    in.unitsCode = 1;
    torvek_design::StrutStrength s;
    s.given = true, s.fy = Fy, s.E = E, s.area = A, s.radius = r, s.K = 0.8;
    s.length = c.KLr * r / s.K;
    in.problems.push_back({{}, {}, {s}});
    const DesignChecks d = torvek_design::checkRun(run, in);
    const CheckResult* k = find(d, "strut_buckling");
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->capacity, Fcr * A, 1e-9 * Fcr * A);
    EXPECT_NEAR(k->utilisation, 150000.0 / (Fcr * A), 1e-12);
  }
  // The two branches meet (almost) at the switch: 0.658^(1/0.44) against 0.877 x 0.44.
  EXPECT_NEAR(torvek_design::columnStress(Fy, 0.44 * Fy) / (0.877 * 0.44 * Fy), 1.0, 1e-3);
}

// The wedge's face rises from the excavation base at 45 + phi/2 degrees; the
// anchor meets it where the two lines cross. Worked here as the crossing of
// two lines in the plane (x out from the wall, z down), and in SI the margin
// is 1.5 m until H/5 is longer.
TEST(DesignChecks, WedgeGeometryUsAndSi) {
  struct Case {
    const char* name;
    double H, z, angle, phi, minimum, margin;
  };
  const Case cases[] = {
      {"US, 15 ft cut, 32 degrees", 15.0, 5.0, 15.0, 32.0, 1.5 / 0.3048, 1.5 / 0.3048},
      {"SI, 6 m cut, 30 degrees", 6.0, 1.5, 20.0, 30.0, 1.5, 1.5},
      {"SI, 12 m cut: H/5 governs", 12.0, 2.0, 10.0, 0.0, 1.5, 2.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Face: points (x, z) with x = (H - z) / tan(45 + phi/2). Anchor: (s cos a, z0 + s sin a).
    const double face = std::tan((45.0 + c.phi / 2.0) * kPi / 180.0);
    const double a = c.angle * kPi / 180.0;
    // s cos a = (H - z0 - s sin a) / face  ->  s (cos a face + sin a) = H - z0
    const double s = (c.H - c.z) / (std::cos(a) * face + std::sin(a));
    const auto w = torvek_design::wedgeReach(c.H, c.z, c.angle, c.phi, c.minimum);
    EXPECT_NEAR(w.toWedge, s, 1e-12 * c.H);
    EXPECT_DOUBLE_EQ(w.margin, c.margin);
    EXPECT_NEAR(w.required, s + c.margin, 1e-12 * c.H);
  }
}

const char* kAnchoredModel = R"(title = "ANCHORED WALL"
[analysis]
units = "US"
increments = 70
increment_length = "6 in"
max_deflection = "12 in"
tolerance = "0.0001 in"
max_iterations = 100
[wall]
height = "35 ft"
excavation = "15 ft"
width = "1 ft"
width_active = "1 ft"
width_passive = "1 ft"
[[wall.section]]
top = "0 ft"
bottom = "35 ft"
[wall.section.cross_section]
name = "PZ22"
type = "sheet_piling"
I = "84.4 in4/ft"
E = "29000 ksi"
[wall.section.cross_section.strength]
fy = "50 ksi"
S = "30.2 in3/ft"
Z = "36.5 in3/ft"
shear_area = "4 in2"
[[support]]
type = "tie_back"
depth = "5 ft"
area = "1.5 in2"
E = "29000 ksi"
unbonded_length = "20 ft"
angle = "15 deg"
spacing = "8 ft"
prestress = "20 kips"
[support.strength]
tendon_strength = "270 ksi"
tendon_area = "0.651 in2"
bond_length = "15 ft"
bond_stress = "25 psi"
bond_diameter = "6 in"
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
k = "90 pci"
[design]
max_deflection = "1 in"
top_deflection_ratio = 0.005
)";

std::string deckOf(const std::string& model) {
  torvek_model::Deck deck;
  torvek_model::Diagnostics diag;
  EXPECT_TRUE(torvek_model::deckFromModel(model, "wall.toml", deck, diag))
      << (diag.errors.empty() ? "" : diag.errors[0]);
  return torvek_model::writeDeck(deck);
}

// A whole anchored wall: the strength data read with their units, the
// analysis run in memory, and each check against the hand calculation on
// the analysis's own forces.
TEST(DesignChecks, AnchoredWallFromTheModel) {
  const std::string deck = deckOf(kAnchoredModel);
  std::optional<DesignInput> in;
  torvek_model::Diagnostics diag;
  ASSERT_TRUE(torvek_model::designFromModel(kAnchoredModel, "wall.toml", deck, in, diag))
      << (diag.errors.empty() ? "" : diag.errors[0]);
  ASSERT_TRUE(in.has_value());
  torvek::api::AnalysisOptions options;
  options.files = torvek::api::RunFiles::None;
  const torvek::api::Analysis a = torvek::api::analyseText(deck, options);
  ASSERT_EQ(a.results.problems.size(), 1u);
  const ProblemResults& p = a.results.problems[0];
  ASSERT_TRUE(p.hasResults);
  const DesignChecks d = torvek_design::checkRun(a.results, *in);
  const double F = std::fabs(p.tieBacks.at(0).FA);

  // Bending: S per foot for the 12 in width the analysis stands for.
  EXPECT_NEAR(find(d, "bending_yield")->utilisation, std::fabs(p.maxMoment.value) / (50000.0 * 30.2), 1e-12);
  EXPECT_NEAR(find(d, "bending_plastic")->utilisation, std::fabs(p.maxMoment.value) / (50000.0 * 36.5), 1e-12);
  // Tendon: 0.6 fpu A.
  EXPECT_NEAR(find(d, "tendon")->capacity, 0.6 * 270000.0 * 0.651, 1e-6);
  // Bond: F / (tau pi d), in feet.
  const CheckResult* bond = find(d, "bond_length");
  EXPECT_NEAR(bond->demand, F / (25.0 * kPi * 6.0) / 12.0, 1e-9);
  EXPECT_NEAR(bond->utilisation, F / (25.0 * kPi * 6.0) / 12.0 / 15.0, 1e-9);
  // Free length: the wedge face from 15 ft at 61 degrees; the anchor at 5 ft, 15 degrees down; 1.5 m past it.
  const double face = std::tan(61.0 * kPi / 180.0), a15 = 15.0 * kPi / 180.0;
  const double s = 10.0 / (std::cos(a15) * face + std::sin(a15));
  EXPECT_NEAR(find(d, "free_length")->demand, s + 1.5 / 0.3048, 1e-9);
  // Deflections: an absolute limit, and H/200 at the top (15 ft in inches).
  EXPECT_NEAR(find(d, "deflection_max")->utilisation, std::fabs(p.maxDeflection.value) / 1.0, 1e-12);
  EXPECT_NEAR(find(d, "deflection_top")->capacity, 0.005 * 180.0, 1e-12);
  // Passive: generated curves below the excavation.
  const CheckResult* passive = find(d, "passive_total");
  ASSERT_NE(passive, nullptr);
  EXPECT_GT(passive->utilisation, 0.0);
  EXPECT_LT(passive->utilisation, 1.0);
  EXPECT_TRUE(d.missing.empty()) << d.missing.front();

  // Shown in BASE.json only when made.
  RunResults withChecks = a.results;
  withChecks.checks = d;
  EXPECT_NE(torvek_app::resultsJsonText(withChecks).find("\"checks\":{\"bending\":["), std::string::npos);
  EXPECT_EQ(torvek_app::resultsJsonText(a.results).find("\"checks\""), std::string::npos);
}

// A model without strength data asks for no check; wrong strength data are
// refused with the line, the table and the field.
TEST(DesignChecks, ModelStrengthDataErrors) {
  {
    std::string plainModel = kAnchoredModel;
    for (const char* cut : {"[wall.section.cross_section.strength]", "[support.strength]", "[design]"}) {
      const size_t at = plainModel.find(cut);
      plainModel.erase(at, plainModel.find("\n[", at + 1) == std::string::npos
                               ? std::string::npos
                               : plainModel.find("\n[", at + 1) + 1 - at);
    }
    std::optional<DesignInput> in;
    torvek_model::Diagnostics diag;
    EXPECT_TRUE(torvek_model::designFromModel(plainModel, "wall.toml", deckOf(plainModel), in, diag));
    EXPECT_FALSE(in.has_value());
  }
  struct Case {
    const char* from;
    const char* to;
    const char* expected;
  };
  const Case cases[] = {
      {"fy = \"50 ksi\"", "fy = \"50 kN\"",
       "wall.toml:24: [[wall.section]] 1, cross_section, strength, fy: \"50 kN\": 'kN' is not a pressure"},
      {"shear_area = \"4 in2\"", "shear_area = \"4 in2\"\nweight = 3",
       "[[wall.section]] 1, cross_section, strength, weight: unknown field"},
      {"fy = \"50 ksi\"\n", "", "strength: give fy with S, Z or shear_area"},
      {"bond_diameter = \"6 in\"", "", "[[support]] 1, strength, bond_diameter: missing"},
      {"tendon_area = \"0.651 in2\"", "tendon_area = \"0.651 in2\"\nallowable_load = \"50 kips\"",
       "allowable_load: give either tendon_strength or allowable_load"},
      {"top_deflection_ratio = 0.005", "top_deflection_ratio = -1",
       "[design], top_deflection_ratio: must be greater than zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string model = kAnchoredModel;
    const size_t at = model.find(c.from);
    ASSERT_NE(at, std::string::npos);
    model.replace(at, std::string(c.from).size(), c.to);
    std::optional<DesignInput> in;
    torvek_model::Diagnostics diag;
    EXPECT_FALSE(torvek_model::designFromModel(model, "wall.toml", deckOf(model), in, diag));
    ASSERT_FALSE(diag.errors.empty());
    EXPECT_NE(diag.errors[0].find(c.expected), std::string::npos) << diag.errors[0];
  }
}

// The command: `torvek check MODEL.toml` lists the checks a run will make
// and the data missing for the others; `torvek run` shows the checks in its
// summary and BASE.json, and keeps the analysis's exit status.
TEST(DesignChecks, CommandListsAndShowsTheChecks) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("torvek-design-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string model = kAnchoredModel;
  model.erase(model.find("Z = "), model.find('\n', model.find("Z = ")) + 1 - model.find("Z = "));
  std::ofstream(dir / "wall.toml") << model;
  auto torvek = [&](const std::string& args, int& status) {
    const std::string cmd = std::string(TORVEK_CLI) + " " + args + " >" + (dir / "out.txt").string() + " 2>&1";
    status = WEXITSTATUS(std::system(cmd.c_str()));
    std::ifstream in(dir / "out.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  int status = -1;
  const std::string listed = torvek("check " + (dir / "wall.toml").string(), status);
  EXPECT_EQ(status, 0) << listed;
  EXPECT_NE(listed.find("Design checks a run will make:\n  wall bending, first yield\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("wall bending, plastic moment: give fy and Z"), std::string::npos) << listed;
  EXPECT_NE(listed.find("tie-back 1: bond length"), std::string::npos) << listed;
  EXPECT_FALSE(fs::exists(dir / "wall.dat"));

  const std::string ran = torvek("run " + (dir / "wall.toml").string(), status);
  EXPECT_EQ(status, 0) << ran;
  EXPECT_NE(ran.find("Design checks: 9 made, 0 fail"), std::string::npos) << ran;
  EXPECT_NE(ran.find("not checked: bending at the plastic or nominal moment"), std::string::npos) << ran;
  std::ifstream json(dir / "wall.json");
  std::stringstream js;
  js << json.rdbuf();
  EXPECT_NE(js.str().find("\"id\":\"free_length\""), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
