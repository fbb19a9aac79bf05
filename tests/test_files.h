#pragma once
// Files for the tests that run whole analyses: reading and writing them
// whole, the example decks and their names, a deck with one line replaced,
// the control file of an example run, and the date line of a report masked
// (the only line that differs between two runs).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace torvek::testing_support {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The text of examples/NAME.dat.
inline std::string example(const std::string& name) {
  return readFile(std::filesystem::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat"));
}

// The names (without extension) of the files in DIR below the source folder
// that end in EXT, in order.
inline std::vector<std::string> exampleNames(const char* dir = "examples", const char* ext = ".dat") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(TORVEK_SOURCE_DIR) / dir))
    if (e.path().extension() == ext) names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// NAMES.dat for a run of NAME.dat with bare file names, so that the report's
// path line is the same on every machine.
inline std::string bareNamesFor(const std::string& name) {
  std::string text = "golden\nexample\nexample\n0\n";
  for (const char* ext : {".dat", ".out", ".plt", ".mon", ".pyc", ".prs"}) text += name + ext + "\n";
  return text;
}

// The text with its line `line` (1-based) replaced.
inline std::string withLine(const std::string& text, size_t line, const std::string& replacement) {
  std::istringstream in(text);
  std::string out, l;
  for (size_t n = 1; std::getline(in, l); ++n) out += (n == line ? replacement : l) + "\n";
  return out;
}

inline std::string maskDate(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) out += (line.rfind("               Date:  ", 0) == 0 ? "<date>" : line) + "\n";
  return out;
}

}  // namespace torvek::testing_support
