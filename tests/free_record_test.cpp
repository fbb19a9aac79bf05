// Free-format records carry reals in the C library's %.16E form (17
// significant digits, so the reader gets back the very same double). The
// record writer renders them without printf; the C library in the C locale
// is the oracle, over values that reach every corner of the form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "text/free_record.h"

namespace {

using namespace torvek;

std::string printfRecord(long long i, double v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " %lld  %.16E", i, v);
  return buf;
}

TEST(FreeRecord, RealsAreTheCLibrarysSixteenDigitExponentForm) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1.0 / 3.0,
                                2.0 / 3.0,
                                9.9999999999999995e-1,
                                9.99999999999999999e22,
                                1e23,
                                5e-324,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                1.0000000116860974e-07,
                                123456789012345678.0,
                                0.5,
                                0.25e-99,
                                1e100,
                                1e-100,
                                inf,
                                -inf,
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 rng(17);
  std::uniform_int_distribution<uint64_t> bits;
  for (int k = 0; k < 20000; ++k) {
    uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, sizeof v);
    if (!std::isnan(v)) values.push_back(v);
  }
  for (double v : values) EXPECT_EQ(freeRecordText({-42, v}), printfRecord(-42, v)) << v;
}

TEST(FreeRecord, IntegersTextsAndLogicals) {
  EXPECT_EQ(freeRecordText({0, -2147483647 - 1, 2147483647}), " 0 -2147483648 2147483647");
  EXPECT_EQ(freeRecordText({"PZ 27", Logical{true}, Logical{false}}), " 'PZ 27' T F");
}

}  // namespace
