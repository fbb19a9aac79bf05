// The entry point's guard values.
#include <gtest/gtest.h>

#include "run/run_driver.h"

namespace torvek {
namespace {

TEST(EntryPoint, WrongGuardValuesReturnOneAndRunNothing) {
  struct Case { int32_t first, second; };
  for (Case c : {Case{0, 0}, Case{5173, 0}, Case{0, 9281}, Case{9281, 5173}, Case{5174, 9281}}) {
    EXPECT_EQ(runEntry(c.first, c.second), 1) << c.first << "," << c.second;
  }
}

}  // namespace
}  // namespace torvek
