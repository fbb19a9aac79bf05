#pragma once
// Files for the tests that run whole analyses: reading and writing them
// whole, the example decks, a deck with one line replaced, and the date line
// of a report masked (the only line that differs between two runs).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
