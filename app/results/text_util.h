#pragma once
// Small text helpers the front ends' readers share.
#include <string>
#include <string_view>

namespace torvek_app {

// `s` without the characters of `blanks` at either end.
inline std::string trimmed(std::string_view s, std::string_view blanks = " ") {
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

// Trimmed of blanks, with each run of blanks inside made one, so that
// "AT ***  12  *** STATIONS" reads as one phrase.
inline std::string squeezed(std::string_view s) {
  std::string out;
  for (char c : trimmed(s)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace torvek_app
