// Golden examples: every examples/NAME.dat with a golden report is run
// through the command-line front end and its report, monitor and plot-data
// files are compared with examples/golden/NAME.out, .mon, .plt.
//
// Text must match exactly; numbers may differ by atol + rtol * |golden|. Two
// lines are not compared as written: the date-and-time line (masked) and the
// path of the input directory, which is replaced by <EXAMPLES>/ in both the
// output and the golden file so that the goldens do not depend on where the
// source tree lives.
//
// An example without golden files is skipped. TORVEK_UPDATE_GOLDEN=1 writes
// the golden files of every example from the current build; read the diff
// before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kAbsTol = 1.0e-12;
constexpr double kRelTol = 1.0e-4;

fs::path examplesDir() { return fs::path(TORVEK_SOURCE_DIR) / "examples"; }
bool updating() {
  const char* v = std::getenv("TORVEK_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(examplesDir(), ec)) {
    if (entry.path().extension() != ".dat") continue;
    names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> readLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Replaces the input directory by a placeholder.
std::string normalise(std::string line, const std::string& dir) {
  for (size_t at = line.find(dir); !dir.empty() && at != std::string::npos; at = line.find(dir, at)) {
    line.replace(at, dir.size(), "<EXAMPLES>/");
  }
  return line;
}

bool isDateLine(const std::string& line) {
  return line.find("Date:") != std::string::npos && line.find("Time:") != std::string::npos;
}

// A number as the report prints it, including the exponent forms without the
// letter (1.500-100) that three-digit exponents take.
bool parseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  std::string t = s;
  std::replace(t.begin(), t.end(), 'D', 'E');
  if (t.find('E') == std::string::npos) {
    const size_t sign = t.find_last_of("+-");
    if (sign != std::string::npos && sign > 0 && std::isdigit(static_cast<unsigned char>(t[sign - 1]))) {
      t = t.substr(0, sign) + "E" + t.substr(sign);
    }
  }
  errno = 0;
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && errno == 0 && std::isfinite(v);
}

struct Token {
  size_t column;
  std::string text;
};
std::vector<Token> tokens(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    out.push_back({i, line.substr(i, j - i)});
    i = j;
  }
  return out;
}

// Empty when the lines agree; otherwise where and how they differ.
std::string compareLine(const std::string& got, const std::string& want) {
  if (got == want) return {};
  const std::vector<Token> a = tokens(got), b = tokens(want);
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    if (k >= a.size() || k >= b.size()) {
      const size_t col = k < b.size() ? b[k].column : a[k].column;
      return "column " + std::to_string(col + 1) + ": token count differs";
    }
    if (a[k].text == b[k].text && a[k].column == b[k].column) continue;
    double x = 0.0, y = 0.0;
    const bool numbers = parseNumber(a[k].text, x) && parseNumber(b[k].text, y);
    // A number may move within its field only by a change of its own length.
    const bool sameEnd = a[k].column + a[k].text.size() == b[k].column + b[k].text.size();
    if (numbers && sameEnd && std::fabs(x - y) <= kAbsTol + kRelTol * std::fabs(y)) continue;
    return "column " + std::to_string(b[k].column + 1) + ": got '" + a[k].text + "', expected '" + b[k].text + "'";
  }
  return "blank spacing differs";
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsMatch) {
  const std::string name = GetParam();
  const fs::path outDir = fs::current_path() / "golden_runs" / name;
  std::error_code ec;
  fs::remove_all(outDir, ec);
  fs::create_directories(outDir);
  const fs::path input = examplesDir() / (name + ".dat");
  const std::string command = std::string("\"") + TORVEK_CLI + "\" -o \"" + outDir.string() + "\" \"" +
                              input.string() + "\" > \"" + (outDir / "console.txt").string() + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const std::string dir = fs::weakly_canonical(examplesDir()).string() + "/";
  for (const char* ext : {".out", ".mon", ".plt"}) {
    SCOPED_TRACE(name + ext);
    const fs::path produced = outDir / (name + ext);
    const fs::path golden = examplesDir() / "golden" / (name + ext);
    std::vector<std::string> got = readLines(produced);
    for (std::string& line : got) line = normalise(line, dir);
    if (updating()) {
      fs::create_directories(golden.parent_path());
      std::ofstream out(golden, std::ios::trunc);
      for (const std::string& line : got) out << line << '\n';
      continue;
    }
    if (!fs::exists(golden)) GTEST_SKIP() << "no golden file yet (make update-golden): " << golden;
    std::vector<std::string> want = readLines(golden);
    for (std::string& line : want) line = normalise(line, dir);
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
      if (i >= got.size() || i >= want.size()) {
        FAIL() << "line " << i + 1 << ": " << (i >= got.size() ? "output ends early" : "output has extra lines");
      }
      if (isDateLine(want[i]) && isDateLine(got[i])) continue;
      const std::string diff = compareLine(got[i], want[i]);
      if (!diff.empty()) {
        FAIL() << "line " << i + 1 << ", " << diff << "\n  got:      " << got[i] << "\n  expected: " << want[i];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Golden, ::testing::ValuesIn(exampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
