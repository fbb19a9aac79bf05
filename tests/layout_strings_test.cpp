// Every layout written in the engine's code parses: the string literals of
// src/ that open with a parenthesis are collected from the sources (adjacent
// literals joined, as the compiler joins them) and handed to the layout
// parser, so a layout on a path that no example reaches cannot hide a typing
// error until an engineer's run meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text/layout_writer.h"

namespace fs = std::filesystem;

namespace {

struct Literal {
  std::string text;
  std::string where;  // file:line
};

// The string literals of one C++ source, with adjacent literals joined.
// Comments, character literals and escapes are understood; raw strings are
// not used by the engine and are not collected.
std::vector<Literal> literalsOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string src = ss.str();
  std::vector<Literal> out;
  bool joining = false;  // only blanks and comments since the last literal
  int line = 1;
  for (size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') ++i;
      ++line;
      continue;
    }
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      for (i += 2; i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/'); ++i)
        if (src[i] == '\n') ++line;
      ++i;
      continue;
    }
    if (c == '\'') {
      for (++i; i < src.size() && src[i] != '\''; ++i)
        if (src[i] == '\\') ++i;
      joining = false;
      continue;
    }
    if (c == '"') {
      std::string text;
      for (++i; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] == '\\' && i + 1 < src.size()) {
          char e = src[++i];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          text += src[i];
        }
      }
      if (joining && !out.empty())
        out.back().text += text;
      else
        out.push_back({text, file.filename().string() + ":" + std::to_string(line)});
      joining = true;
      continue;
    }
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') joining = false;
  }
  return out;
}

// Literals that open with a parenthesis but are not layouts.
const std::set<std::string> kNotLayouts = {
    "(text)",  // the name a line source gives text read from memory
};

TEST(LayoutStrings, EveryLayoutInTheCodeParses) {
  size_t layouts = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(TORVEK_SOURCE_DIR) / "src")) {
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    for (const Literal& lit : literalsOf(e.path())) {
      if (lit.text.empty() || lit.text[0] != '(') continue;
      // printf templates that build a layout from a width and decimals
      if (lit.text.find('%') != std::string::npos) continue;
      if (kNotLayouts.count(lit.text)) continue;
      ++layouts;
      EXPECT_NO_THROW(torvek::checkLayout(lit.text)) << lit.where << ": " << lit.text;
    }
  }
  // The engine writes some hundreds of layouts; finding few means the
  // collector missed them, not that they are all right.
  EXPECT_GT(layouts, 300u);
}

// The collector itself: joined literals, escapes, comments and character
// literals, and a layout that does not parse is caught.
TEST(LayoutStrings, CollectorJoinsLiteralsAndSkipsComments) {
  const fs::path f = fs::temp_directory_path() /
                     ("torvek_literals_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".cpp");
  std::ofstream(f) << "// \"(not this)\"\nauto a = \"(1X,\"\n   /* c */ \"I5)\";\nchar q = '\"';\n"
                      "auto b = \"(A,\\\"x\\\")\";\n";
  auto lits = literalsOf(f);
  fs::remove(f);
  ASSERT_EQ(lits.size(), 2u);
  EXPECT_EQ(lits[0].text, "(1X,I5)");
  EXPECT_EQ(lits[0].where, f.filename().string() + ":2");
  EXPECT_EQ(lits[1].text, "(A,\"x\")");
  EXPECT_THROW(torvek::checkLayout("(1X,I5"), std::invalid_argument);
  EXPECT_THROW(torvek::checkLayout("(1X,Q5)"), std::invalid_argument);
}

}  // namespace
