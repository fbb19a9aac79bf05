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
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

using torvek::testing_support::bareNamesFor;
using torvek::testing_support::exampleNames;
using torvek::testing_support::readFile;

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, OutputsMatchGoldenCopies) {
  const std::string name = GetParam();
  const fs::path examples = fs::path(TORVEK_SOURCE_DIR) / "examples";
  const fs::path work = fs::temp_directory_path() / ("torvek-golden-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(examples / (name + ".dat"), work / (name + ".dat"));
  std::ofstream(work / "NAMES.dat") << bareNamesFor(name);
  std::string cmd = "cd '" + work.string() + "' && '" + TORVEK_RUN_HERE + "' 2>stderr.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(work / "stderr.txt");

  const bool update = std::getenv("TORVEK_UPDATE_GOLDEN") != nullptr;
  for (const char* ext : {".out", ".mon", ".plt"}) {
    fs::path got = work / (name + ext);
    fs::path want = examples / "golden" / (name + ext);
    if (update) {
      // A copy that differs only on its date line is left alone, so the
      // update's diff shows only what changed.
      if (fs::exists(want) && !golden::compareText(readFile(got), readFile(want)).has_value()) continue;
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

// The comparator itself: every byte counts except on the date-and-time line.
// Each row is a change the writer could make without changing a value.
TEST(GoldenCompare, EveryByteOfEveryLineCounts) {
  struct Case {
    const char* got;
    const char* want;
    bool same;
    size_t column;  // first differing column when they differ
  };
  const Case cases[] = {
      {"  X =   1.234", "  X =   1.234", true, 0},
      {"  X =   1.235", "  X =   1.234", false, 13},  // last digit
      {"  X =  1.234", "  X =   1.234", false, 8},    // a column shifted by one
      {"  X =  1.2340", "  X =   1.234", false, 8},   // F10.3 printed as F11.4
      {"        17", "      17", false, 7},           // I10 printed as I8
      {"  1.23456E+05", "  1.23456E+05", true, 0},
      {"  5.000E-100", "  5.000-100", false, 8},  // a three-digit exponent keeps its letter
      {"  -0.000", "   0.000", false, 3},         // the sign of a value rounding to zero
      {"  X  =  1", "  X = 1", false, 5},         // runs of blanks are not collapsed
      {"  1.0  2.0", "  1.0", false, 6},
      {"  1.0 ", "  1.0", false, 6},  // a trailing blank
  };
  for (const auto& c : cases) {
    auto diff = golden::compareLine(c.got, c.want);
    EXPECT_EQ(!diff.has_value(), c.same) << c.got;
    if (diff) {
      EXPECT_NE(diff->find("column " + std::to_string(c.column) + "\n"), std::string::npos) << *diff;
    }
  }
  // the date-and-time line alone is masked
  EXPECT_FALSE(golden::compareText("a\n               Date:  May 05, 2021     Time:  09:07:03\n",
                                   "a\n               Date:  June 01, 2026     Time:  19:00:00\n")
                   .has_value());
  const auto shorter = golden::compareText("a\n", "a\nb\n");
  ASSERT_TRUE(shorter.has_value());
  EXPECT_EQ(shorter->rfind("line 2: output ends early", 0), 0u) << *shorter;
  EXPECT_TRUE(golden::compareText("a\nb\n", "a\n").has_value());
  EXPECT_TRUE(golden::compareText("a\nb", "a\nb\n").has_value());  // the last end-of-line
  EXPECT_TRUE(golden::compareText("a\r\nb\n", "a\nb\n").has_value());
}

}  // namespace
