// Every example in examples/ is run as a fresh process and its report,
// monitor and plot files are compared with the golden copies in
// examples/golden/. TORVEK_UPDATE_GOLDEN=1 rewrites the golden copies
// instead (read the diff before committing it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "golden_compare.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(TORVEK_SOURCE_DIR) / "examples"))
    if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, OutputsMatchGoldenCopies) {
  const std::string name = GetParam();
  const fs::path examples = fs::path(TORVEK_SOURCE_DIR) / "examples";
  const fs::path work = fs::temp_directory_path() / ("torvek-golden-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(examples / (name + ".dat"), work / (name + ".dat"));
  {
    // Bare names, so the header's path line is the same on every machine.
    std::ofstream names(work / "NAMES.dat");
    names << "golden\nexample\nexample\n0\n"
          << name << ".dat\n" << name << ".out\n" << name << ".plt\n" << name << ".mon\n"
          << name << ".pyc\n" << name << ".prs\n";
  }
  std::string cmd = "cd '" + work.string() + "' && '" + TORVEK_RUN_HERE + "' 2>stderr.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(work / "stderr.txt");

  const bool update = std::getenv("TORVEK_UPDATE_GOLDEN") != nullptr;
  for (const char* ext : {".out", ".mon", ".plt"}) {
    fs::path got = work / (name + ext);
    fs::path want = examples / "golden" / (name + ext);
    if (update) {
      fs::create_directories(want.parent_path());
      fs::copy_file(got, want, fs::copy_options::overwrite_existing);
      continue;
    }
    ASSERT_TRUE(fs::exists(want)) << "no golden copy " << want << " (make update-golden)";
    auto diff = golden::compareText(readFile(got), readFile(want));
    EXPECT_FALSE(diff.has_value()) << name << ext << ": " << diff.value_or("");
  }
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenTest, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

// The comparator itself: numbers within the last printed digit pass, text
// and larger numeric changes fail, the date line is masked.
TEST(GoldenCompare, TextExactNumbersWithinLastDigit) {
  struct Case {
    const char* got;
    const char* want;
    bool same;
  };
  const Case cases[] = {
      {"  X =   1.234", "  X =   1.234", true},
      {"  X =   1.235", "  X =   1.234", true},    // one unit in the last digit
      {"  X =   1.236", "  X =   1.234", false},
      {"  1.23457E+05", "  1.23456E+05", true},
      {"  1.23466E+05", "  1.23456E+05", false},
      {"  5.001-100", "  5.000-100", true},
      {"  -0.000", "   0.000", true},
      {"  Y =   1.234", "  X =   1.234", false},   // text differs
      {"  E50   2", "  E50   2", true},
      {"  1.0  2.0", "  1.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!golden::compareLine(c.got, c.want).has_value(), c.same) << c.got;
  EXPECT_FALSE(golden::compareText("a\n               Date:  May 05, 2021     Time:  09:07:03\n",
                                   "a\n               Date:  June 01, 2026     Time:  19:00:00\n")
                   .has_value());
  EXPECT_TRUE(golden::compareText("a\n", "a\nb\n").has_value());
}

}  // namespace
