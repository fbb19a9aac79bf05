// The wall model's reader against hostile and mistaken models: its limits
// (nesting, key length, array length, file size) refuse a model with its line
// before toml++ could exhaust the stack, and what the engine would refuse in
// the deck of a model is refused in the model, at its line and field.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "model_toml.h"
#include "model_tree.h"
#include "test_files.h"

namespace torvek_model {
namespace {

using torvek::testing_support::readFile;

// The 1-based line of the first line at or after byte `from` that holds `text`.
int lineOf(const std::string& model, const std::string& text, size_t from = 0) {
  const size_t at = model.find(text, from);
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string allOf(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
}

std::string repeated(const std::string& part, size_t n, const std::string& between) {
  std::string out;
  for (size_t k = 0; k < n; ++k) out += (k ? between : "") + part;
  return out;
}

struct LimitCase {
  const char* what;
  std::string text;
  int line;               // where the model goes beyond the limit
  const char* message;    // the start of what is said there
};

TEST(ModelLimits, ModelsBeyondTheLimitsAreRefusedWithTheirLine) {
  const std::vector<LimitCase> cases = {
      // The two models that crashed the reader: a table header 18,700 names
      // deep and a dotted key of 100,000 names.
      {"deep table header", "title = \"t\"\n[" + repeated("a", 18700, ".") + "]\nx = 1\n", 2,
       "the table header nests 18700 levels deep; a model nests at most 32"},
      {"long dotted key", "title = \"t\"\n\n" + repeated("a", 100000, ".") + " = 1\n", 3,
       "the key nests 100000 levels deep"},
      // The names of a key count with the table header it stands under.
      {"dotted key under a deep header", "[" + repeated("a", 20, ".") + "]\n" + repeated("b", 13, ".") + " = 1\n", 2,
       "the key nests 33 levels deep"},
      {"nested arrays", "x = 1\ny = " + repeated("[", 33, "") + repeated("]", 33, "") + "\n", 2,
       "the value nests 33 levels deep"},
      {"inline tables with dotted keys", "a = { b = { " + repeated("c", 31, ".") + " = 1 } }\n", 1,
       "the key nests 33 levels deep"},
      {"long key", "title = \"t\"\n\"" + std::string(257, 'k') + "\" = 1\n", 2,
       "a key of 257 characters; a key of a model has at most 256"},
      {"long name in a header", "['" + std::string(300, 'k') + "']\n", 1, "a key of 300 characters"},
      {"long array", "title = \"t\"\n\nx = [\n" + repeated("1", 10001, ",\n") + "]\n", 3,
       "an array of 10001 values; an array of a model holds at most 10000"},
      // Brackets and dots inside strings and comments are not structure: the
      // limit is met after them, on the line where it is.
      {"brackets in strings and comments",
       "a = \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"  # [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n"
       "b = '''\n" + std::string(40, '[') + "\n'''\nc = " + repeated("[", 33, "") + repeated("]", 33, "") + "\n",
       5, "the value nests 33 levels deep"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    MNode root;
    std::string error;
    EXPECT_FALSE(parseModel(c.text, "wall.toml", root, error));
    const std::string want = "wall.toml:" + std::to_string(c.line) + ": " + c.message;
    EXPECT_EQ(error.rfind(want, 0), 0u) << "want: " << want << "\ngot:  " << error;
  }
}

TEST(ModelLimits, ModelsAtTheLimitsAreRead) {
  // 32 levels, a key of 256 characters, 10,000 values: all read.
  const std::string text = "[" + repeated("a", 20, ".") + "]\n" + repeated("b", 11, ".") + " = 1\n" + "\"" +
                           std::string(256, 'k') + "\" = [" + repeated("1", 10000, ", ") + "]\n" +
                           "s = \"" + std::string(40, '[') + "\"\n";
  MNode root;
  std::string error;
  EXPECT_TRUE(parseModel(text, "wall.toml", root, error)) << error;
  // The file size: one byte over the limit is refused before it is parsed.
  EXPECT_FALSE(parseModel(std::string(kMaxModelBytes + 1, '#'), "wall.toml", root, error));
  EXPECT_NE(error.find("16777216 bytes"), std::string::npos) << error;
}

// A model of examples/models with one text replaced, and what the model
// check must say of it: at the line holding `lineOf` (searched from the
// replacement on), the section and field, and the start of the message.
struct RefusedModel {
  const char* example;
  std::string from, to;
  std::string lineOf;
  std::string where;
  std::string message;
};

TEST(ModelEngineAgreement, WhatTheEngineWouldRefuseIsRefusedAtItsLineAndField) {
  const std::string longName(70000, 'X');
  const std::vector<RefusedModel> cases = {
      // Values that are not finite, in the rows of p-y curves, pressure
      // tables and moment-curvature tables (bare numbers in a column's unit).
      {"cantilever_sand", "[-9.0, 5.0],", "[nan, 5.0],", "nan", "[[py_curve]] 1, points row 1",
       "nan is not a finite number in the deck's unit"},
      {"cantilever_sand", "[-9.0, 5.0],", "[-9.0, inf],", "inf", "[[py_curve]] 1, points row 1",
       "inf is not a finite number in the deck's unit"},
      {"pressure_table_strip", "[120.0, 33.3],", "[120.0, nan],", "nan", "[earth_pressure.table], rows row 2",
       "nan is not a finite number in the deck's unit"},
      {"nonlinear_sections", "[900000.0, 0.00001],", "[inf, 0.00001],", "inf",
       "[[wall.section]] 2, cross_section, moment_curvature 1, points row 3",
       "inf is not a finite number in the deck's unit"},
      {"cantilever_sand", "tolerance = \"0.0001 in\"", "tolerance = \"-1e308 ft\"", "tolerance",
       "[analysis], tolerance", "\"-1e308 ft\" is too large"},
      // -1e308: finite, but a p-y resistance that rises, a moment without a
      // positive stiffness.
      {"cantilever_sand", "[-9.0, 5.0],", "[-9.0, -1e308],", "[-0.3, 5.0]", "[[py_curve]] 1, points row 2",
       "the resistance rises from -1e+308 to 5 where the deflection rises"},
      {"nonlinear_sections", "[900000.0, 0.00001],", "[-1e308, 0.00001],", "-1e308",
       "[[wall.section]] 2, cross_section, moment_curvature 1, points row 3",
       "moment -1e+308 at curvature 0.00001 gives no positive, finite stiffness M/phi"},
      {"nonlinear_sections", "[900000.0, 0.00001],", "[900000.0, 0.000001],", "0.000001",
       "[[wall.section]] 2, cross_section, moment_curvature 1, points row 3",
       "the curvature must increase down the table"},
      // Curves that are not monotone: the resistance rises with the
      // deflection (the multiplier applies first: a negative one turns the
      // curve over).
      {"cantilever_sand", "[0.3, -5.0],", "[0.3, 7.0],", "[0.3, 7.0]", "[[py_curve]] 1, points row 4",
       "the resistance rises from 0 to 7 where the deflection rises"},
      {"cantilever_sand", "station = 20\n", "station = 20\np_multiplier = -1\n", "[0.0, 0.0]",
       "[[py_curve]] 1, points row 3", "the resistance rises from -5 to 0"},
      // Rows outside the wall.
      {"pressure_table_strip", "[360.0, 33.3],", "[360.0, 33.3],\n  [500.0, 0.0],", "[500.0",
       "[earth_pressure.table], rows row 4", "depth 500 lies below the toe of the wall (360)"},
      {"cantilever_sand", "top = \"0 ft\"", "top = \"-5 ft\"", "top", "[[wall.section]] 1, top",
       "depth -5 falls on station -10, outside the wall (stations 0 to 60)"},
      {"cantilever_sand", "bottom = \"30 ft\"", "bottom = \"31 ft\"", "bottom", "[[wall.section]] 1, bottom",
       "depth 31 falls on station 62, outside the wall (stations 0 to 60)"},
      // Values outside the ranges the engine's readers enforce.
      {"cantilever_sand", "phi = \"30 deg\"", "phi = \"100 deg\"", "phi", "[[soil]] 1, phi",
       "friction angle 100 degrees is outside 0 to 90"},
      {"cantilever_sand", "gamma = \"0.0694 pci\"", "gamma = \"-0.0694 pci\"", "gamma", "[[soil]] 1, gamma",
       "unit weight -0.0694 is negative"},
      // What the generators refuse: no free height to lay earth pressure
      // over, no width for the p-y curves.
      {"cantilever_sand", "free_height = \"120 in\"", "free_height = \"0 in\"", "free_height",
       "[wall], free_height", "the free height 0 is not greater than zero"},
      {"sheet_pile_sand_static", "width_passive = \"12 in\"", "width_passive = \"0 in\"", "width_passive",
       "[wall], width_passive", "the width resisting through the soil 0 is not greater than zero"},
      // Weak rock without a strain factor.
      {"shaft_weak_rock", "E50 = 0.0005", "E50 = 0", "E50", "[[soil]] 2, E50",
       "weak rock needs a strain factor krm greater than 0 (0)"},
      // A name that would break the deck's line.
      {"cantilever_sand", "name = \"PZ22 SHEET PILE, PER FOOT OF WALL\"", "name = \"" + longName + "\"", "name",
       "[[wall.section]] 1, cross_section, name", "makes a deck line of 70002 characters; the engine reads at most 65536"},
      {"cantilever_sand", "title = \"CANTILEVERED", "title = \"" + longName + "\"\n#", "title", "model, title",
       "70000 characters; the engine reads lines of at most 65536"},
  };
  for (const RefusedModel& c : cases) {
    SCOPED_TRACE(std::string(c.example) + ": " + c.to.substr(0, 60));
    const std::string original = readFile(std::string(TORVEK_SOURCE_DIR) + "/examples/models/" + c.example + ".toml");
    const size_t at = original.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    std::string model = original;
    model.replace(at, c.from.size(), c.to);
    const int line = lineOf(model, c.lineOf, at);
    ASSERT_GT(line, 0) << c.lineOf;
    Deck deck;
    Diagnostics diag;
    EXPECT_FALSE(deckFromModel(model, "wall.toml", deck, diag));
    const std::string want = "wall.toml:" + std::to_string(line) + ": " + c.where + ": " + c.message;
    const bool found = std::any_of(diag.errors.begin(), diag.errors.end(),
                                   [&](const std::string& e) { return e.rfind(want, 0) == 0; });
    EXPECT_TRUE(found) << "want: " << want << "\ngot:" << allOf(diag.errors);
    // The original is accepted: the error is the edit's.
    Deck ok;
    Diagnostics okDiag;
    EXPECT_TRUE(deckFromModel(original, "wall.toml", ok, okDiag)) << allOf(okDiag.errors);
  }
}

}  // namespace
}  // namespace torvek_model
