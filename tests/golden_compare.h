#pragma once
// Compares an output file with its golden copy: text exactly, numbers within
// one unit of the last printed digit of the golden value (or a relative
// 1e-5, whichever is larger). The date-and-time line of the report header
// is the only line masked.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

struct Token {
  bool number = false;
  std::string text;
  double value = 0.0;
  double unit = 0.0;  // one unit in the last printed digit
};

// Numbers as the layouts print them: 12, -3.5, .25, 1.5E+03, 1.5D-03,
// 5.000-100 (three-digit exponent without its letter).
inline std::vector<Token> tokenize(const std::string& line) {
  static const std::regex num(R"([-+]?(\d+\.?\d*|\.\d+)([EeDd][-+]?\d+|[-+]\d{3})?)");
  std::vector<Token> out;
  size_t pos = 0;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), num); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    size_t start = static_cast<size_t>(m.position());
    // A number glued to a letter is part of a word (e.g. "E50", "PA1").
    if (start > 0 && std::isalpha(static_cast<unsigned char>(line[start - 1]))) continue;
    if (start > pos) out.push_back({false, line.substr(pos, start - pos)});
    std::string s = m.str();
    std::string mant = m[1].str();
    std::string expo = m[2].str();
    int e = 0;
    if (!expo.empty()) {
      size_t k = (expo[0] == 'E' || expo[0] == 'e' || expo[0] == 'D' || expo[0] == 'd') ? 1 : 0;
      e = std::atoi(expo.c_str() + k);
    }
    double mv = std::strtod(mant.c_str(), nullptr);
    if (s[0] == '-') mv = -mv;
    size_t dot = mant.find('.');
    int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
    Token t{true, s, mv * std::pow(10.0, e), std::pow(10.0, e - decimals)};
    out.push_back(t);
    pos = start + s.size();
  }
  if (pos < line.size()) out.push_back({false, line.substr(pos)});
  return out;
}

inline std::string collapse(const std::string& s) {
  std::string r;
  bool space = false;
  for (char c : s) {
    if (c == ' ') {
      space = true;
      continue;
    }
    if (space && !r.empty()) r += ' ';
    space = false;
    r += c;
  }
  return r;
}

inline bool isDateLine(const std::string& line) {
  return line.find("Date:  ") != std::string::npos && line.find("Time:  ") != std::string::npos;
}

// Returns a description of the first difference, or nothing when they agree.
inline std::optional<std::string> compareLine(const std::string& got, const std::string& want) {
  if (got == want) return std::nullopt;
  auto a = tokenize(got), b = tokenize(want);
  bool ok = a.size() == b.size();
  for (size_t i = 0; ok && i < a.size(); ++i) {
    if (a[i].number != b[i].number) ok = false;
    else if (!a[i].number) ok = collapse(a[i].text) == collapse(b[i].text);
    else {
      double tol = std::max(b[i].unit, 1e-5 * std::fabs(b[i].value));
      ok = std::fabs(a[i].value - b[i].value) <= tol * (1 + 1e-9);
    }
  }
  if (ok) return std::nullopt;
  size_t col = 0;
  while (col < got.size() && col < want.size() && got[col] == want[col]) ++col;
  std::ostringstream os;
  os << "column " << col + 1 << "\n  got:  [" << got << "]\n  want: [" << want << "]";
  return os.str();
}

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::optional<std::string> compareText(const std::string& got, const std::string& want) {
  auto g = splitLines(got), w = splitLines(want);
  size_t n = std::max(g.size(), w.size());
  for (size_t i = 0; i < n; ++i) {
    if (i >= g.size()) return "line " + std::to_string(i + 1) + ": output ends early; want [" + w[i] + "]";
    if (i >= w.size()) return "line " + std::to_string(i + 1) + ": extra output [" + g[i] + "]";
    if (isDateLine(w[i]) && isDateLine(g[i])) continue;
    if (auto d = compareLine(g[i], w[i])) return "line " + std::to_string(i + 1) + ", " + *d;
  }
  return std::nullopt;
}

}  // namespace golden
