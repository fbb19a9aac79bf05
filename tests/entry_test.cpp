// The entry point's guard values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/run_driver.h"
#include "torvek.h"

namespace torvek {
namespace {

TEST(EntryPoint, WrongGuardValuesReturnOneAndRunNothing) {
  struct Case {
    int32_t first, second;
  };
  for (Case c : {Case{0, 0}, Case{5173, 0}, Case{0, 9281}, Case{9281, 5173}, Case{5174, 9281}}) {
    static_assert(TORVEK_GUARD_FIRST == 5173 && TORVEK_GUARD_SECOND == 9281);
    EXPECT_EQ(runEntry(c.first, c.second), TORVEK_NOT_RUN) << c.first << "," << c.second;
  }
}

// The shared library is the engine's only face to a front end: it exports
// ITORVEK and nothing else (weak and undefined symbols aside).
TEST(EntryPoint, LibraryExportsOnlyItorvek) {
  std::string cmd = std::string("nm -D --defined-only '") + TORVEK_LIB + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  std::string exported;
  while (fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    // "<address> <type> <name>": strong global symbols have an upper-case type other than W, V.
    if (line.size() > 19) {
      char type = line[17];
      if (type >= 'A' && type <= 'Z' && type != 'W' && type != 'V') exported += line.substr(19);
    }
  }
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(exported, "ITORVEK\n");
}

}  // namespace
}  // namespace torvek
