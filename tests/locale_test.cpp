// No host locale changes what the engine reads or writes. The engine is a
// library inside someone else's program; a host that sets a comma-decimal
// locale (LC_NUMERIC=de_DE.UTF-8) must still get "4.5" read as 4.5, its
// numbers written with a point, and its own intermediate files read back.
// Each case sets the locale in this test process, as such a host would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "golden_compare.h"
#include "plot_reader.h"
#include "run/run_driver.h"
#include "test_files.h"
#include "text/free_format.h"
#include "text/free_record.h"
#include "text/layout_writer.h"
#include "text/number_text.h"

namespace fs = std::filesystem;

namespace {

using namespace torvek;

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (tools/setup.sh generates it)";
    // The locale is in force: the C library now stops "4.5" at the point.
    ASSERT_EQ(std::strtod("4.5", nullptr), 4.0);
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, FreeFormatReaderReadsPointDecimals) {
  LineSource src;
  src.openText("4.5 0.0001 1d2 0.6+1 -2.5E-3,,2*7.25\n");
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = -1, g = 0, h = 0;
  readFree(src, "TEST RECORD", {&a, &b, &c, &d, &e, &f, &g, &h});
  EXPECT_EQ(a, 4.5);
  EXPECT_EQ(b, 0.0001);
  EXPECT_EQ(c, 100.0);
  EXPECT_EQ(d, 6.0);
  EXPECT_EQ(e, -2.5e-3);
  EXPECT_EQ(f, -1.0);  // the null value leaves the target
  EXPECT_EQ(g, 7.25);
  EXPECT_EQ(h, 7.25);
}

TEST_F(CommaLocale, WritersUseThePoint) {
  EXPECT_EQ(formatLayout("(F10.3,1P,E12.4)", {4.5, 0.0001}).text, "     4.500  1.0000E-04\n");
  EXPECT_EQ(freeRecordText({1, 4.5}), " 1  4.5000000000000000E+00");
  EXPECT_EQ(fixedText(4.5, 2), "4.50");
  EXPECT_EQ(generalText(0.0001, 6), "0.0001");
  EXPECT_EQ(generalText(1.5e-7, 6), "1.5E-07");
}

TEST_F(CommaLocale, PlotReaderReadsPointDecimals) {
  double v = 0;
  ASSERT_TRUE(torvek_app::parseNumber("4.5", v));
  EXPECT_EQ(v, 4.5);
  ASSERT_TRUE(torvek_app::parseNumber("1.2345-100", v));
  EXPECT_EQ(v, 1.2345e-100);
}

// A whole run of the generated-curve sand wall, which writes its
// pressure-profile and p-y curve files and reads them back, gives the golden
// report, monitor and plot file byte for byte under the comma locale.
TEST_F(CommaLocale, WholeRunMatchesTheGoldenFiles) {
  const std::string name = "sheet_pile_sand_static";
  const fs::path examples = fs::path(TORVEK_SOURCE_DIR) / "examples";
  const fs::path dir = fs::temp_directory_path() / ("torvek-locale-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(examples / (name + ".dat"), dir / (name + ".dat"));
  std::ofstream(dir / "NAMES.dat") << testing_support::bareNamesFor(name);
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(runEntry(kGuardFirst, kGuardSecond), 0);
  fs::current_path(back);
  auto read = [](const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p, std::ios::binary).rdbuf();
    return ss.str();
  };
  for (const char* ext : {".out", ".mon", ".plt"}) {
    auto diff = golden::compareText(read(dir / (name + ext)), read(examples / "golden" / (name + ext)));
    EXPECT_FALSE(diff.has_value()) << name << ext << ": " << diff.value_or("");
  }
  fs::remove_all(dir);
}

}  // namespace
