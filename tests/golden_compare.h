#pragma once
// Compares an output file with its golden copy byte for byte, line by line:
// a column shifted by one, a field one character wider or a digit more or
// less is a difference. The date-and-time line of the report header is the
// only line masked. The first difference is described with its line and
// column.
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

inline bool isDateLine(std::string_view line) {
  return line.find("Date:  ") != std::string_view::npos && line.find("Time:  ") != std::string_view::npos;
}

// Returns a description of the first difference, or nothing when they agree.
inline std::optional<std::string> compareLine(std::string_view got, std::string_view want) {
  if (got == want) return std::nullopt;
  size_t col = 0;
  while (col < got.size() && col < want.size() && got[col] == want[col]) ++col;
  std::ostringstream os;
  os << "column " << col + 1 << "\n  got:  [" << got << "]\n  want: [" << want << "]";
  return os.str();
}

// The lines of a text; a last line without its end-of-line is kept as it is
// and marked, so that a missing or extra final newline is a difference too.
struct Lines {
  std::vector<std::string_view> lines;
  bool lastOpen = false;
};

inline Lines splitLines(std::string_view text) {
  Lines out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      out.lines.push_back(text.substr(pos));
      out.lastOpen = true;
      break;
    }
    out.lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

inline std::optional<std::string> compareText(std::string_view got, std::string_view want) {
  const Lines g = splitLines(got), w = splitLines(want);
  const size_t n = std::max(g.lines.size(), w.lines.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string at = "line " + std::to_string(i + 1);
    if (i >= g.lines.size()) return at + ": output ends early; want [" + std::string(w.lines[i]) + "]";
    if (i >= w.lines.size()) return at + ": extra output [" + std::string(g.lines[i]) + "]";
    if (isDateLine(w.lines[i]) && isDateLine(g.lines[i])) continue;
    if (auto d = compareLine(g.lines[i], w.lines[i])) return at + ", " + *d;
  }
  if (g.lastOpen != w.lastOpen)
    return "line " + std::to_string(n) + ": " + (g.lastOpen ? "output lacks" : "output has") +
           " the end-of-line after the last line";
  return std::nullopt;
}

}  // namespace golden
