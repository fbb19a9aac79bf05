// The layout writer against gfortran: every case below is also written by
// tests/fortran/layout_oracle.f90 under the same id, and the lines must agree
// character for character.
#include "text/layout_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "layout_oracle.h"

namespace torvek {
namespace {

struct Write {
  std::string_view layout;
  std::vector<FieldValue> values;
};

struct Case {
  int id;
  std::vector<Write> writes;
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The same cases as the oracle program, in the engine's notation: '\' where
// the oracle has '$', and short texts passed at their own length.
std::vector<Case> oracleCases() {
  return {
      // integers
      {1, {{"(I5)", {42}}}},
      {2, {{"(I5)", {-42}}}},
      {3, {{"(I3)", {12345}}}},
      {4, {{"(I3)", {-99}}}},
      {5, {{"(I3)", {-100}}}},
      {6, {{"(I5.3)", {7}}}},
      {7, {{"(I5.3)", {-7}}}},
      {8, {{"(I5.0,\"|\")", {0}}}},
      {9, {{"(I2.2,':',I2.2)", {5, 0}}}},
      {10, {{"(I0,'|',I0)", {-42, 7}}}},
      {11, {{"(SP,I5,SS,I5,SP,I5,S,I5)", {3, 3, 3, 3}}}},
      // fixed point
      {20, {{"(F10.3)", {0.0}}}},
      {21, {{"(F10.3)", {-0.0001}}}},
      {22, {{"(F10.3)", {-0.0}}}},
      {23, {{"(F5.2)", {0.125}}}},
      {24, {{"(F5.2)", {0.375}}}},
      {25, {{"(F3.0)", {2.5}}}},
      {26, {{"(F3.0)", {3.5}}}},
      {27, {{"(F5.2)", {1.005}}}},
      {28, {{"(F4.3)", {0.5}}, {"(F5.3)", {0.5}}, {"(F5.3)", {-0.5}}, {"(F4.3)", {-0.5}}}},
      {29, {{"(F10.3)", {1.0e300}}}},
      {30, {{"(F10.2,'|',F11.2)", {12345678.9, 12345678.9}}}},
      {31, {{"(F8.0,F8.0)", {0.3, -0.3}}}},
      {32, {{"(F2.0)", {0.6}}}},
      {33, {{"(F0.3,'|',F0.3,'|',F0.1)", {1.5, 0.5, -0.04}}}},
      {34, {{"(F5.1,'|',F4.1)", {9.96, 99.96}}}},
      {35, {{"(F12.5,F12.5)", {1.0e-100, -1.0e-100}}}},
      {36, {{"(SP,F8.2,SS,F8.2)", {1.5, 1.5}}}},
      {37, {{"(F3.1,'|',F4.1)", {-0.04, -0.04}}}},
      {38, {{"(F20.0)", {123456789012345678.0}}}},
      // exponent forms
      {50, {{"(E10.3)", {1234.5}}}},
      {51, {{"(E10.3)", {0.0}}}},
      {52, {{"(E10.3)", {-0.0}}}},
      {53, {{"(1P,E10.3)", {5.0e-100}}}},
      {54, {{"(E10.3)", {1.2345e200}}}},
      {55, {{"(E10.3)", {1.0e-100}}}},
      {56, {{"(1P,E10.3)", {1.0e100}}}},
      {57, {{"(E9.3)", {0.5}}, {"(E8.3)", {0.5}}, {"(E9.3)", {-0.5}}, {"(E6.3)", {1.5}}}},
      {58, {{"(E10.3)", {9.9996}}, {"(1P,E10.3)", {9.9996e99}}}},
      {59, {{"(E10.2,1P,E10.2)", {0.125, 0.125}}}},
      {60, {{"(1P,E12.4)", {-123456.789}}}},
      {61, {{"(E10.3E3)", {1.5e10}}}},
      {62, {{"(D12.4,D10.3)", {1.5e10, 5.0e-100}}}},
      {63, {{"(1P,D12.4)", {1.5e-10}}}},
      {64, {{"(-1P,E12.3,2P,E12.3)", {1234.5, 1234.5}}}},
      {65, {{"(1P,E10.3,F8.3)", {1.5, 1.5}}}},
      {66, {{"(1P,E10.3,0P,F8.3)", {1.5, 1.5}}}},
      {67, {{"(1P,F10.2)", {0.0125}}}},
      {68, {{"(-1P,F8.0,-1P,F8.0)", {1234.5, 1235.0}}}},
      {69, {{"(1P,3E10.2)", {1.0, 2.0}}}},
      {70, {{"(E10.3)", {1.0e-310}}}},
      {71, {{"(E10.3)", {std::numeric_limits<double>::max()}}}},
      {72, {{"(1P,E10.3,2P,E10.3)", {0.0, 0.0}}}},
      {73, {{"(E15.7)", {-1.0 / 3.0}}}},
      {74, {{"(SP,1P,E12.4)", {1.0}}}},
      {75, {{"(1PE10.3,2X,0PF8.3)", {1.5, 2.5}}}},
      {76, {{"(F10.3,F10.3,E10.3)", {kInf, -kInf, kNaN}}}},
      {77, {{"(F2.0,'|',F4.0,'|',E4.1)", {kInf, -kInf, kNaN}}}},
      // texts and logical values
      {90, {{"(5X,73('='))", {}}}},
      {91, {{"('It''s',1X,\"say \"\"hi\"\"\")", {}}}},
      {92, {{"(A3)", {"abcdef"}}}},
      {93, {{"(A5,'|')", {"ab"}}}},
      {94, {{"(A,'|')", {"ab"}}}},
      {95, {{"(L3,L1)", {Logical{true}, Logical{false}}}}},
      {96, {{"('x',T10,'y',TL3,'z',TR2,'w')", {}}}},
      {97, {{"(A3,'|',A2,'|',A1)", {"FT", "FT", "FT"}}}},
      // records, groups, reversion, early end
      {110, {{"()", {}}}},
      {111, {{"(/)", {}}}},
      {112, {{"(//'     END OF ANALYSIS')", {}}}},
      {113, {{"(I5/)", {1}}}},
      {114, {{"(3/,'x')", {}}}},
      {115, {{"('a',I3,'b',I3,'c')", {1}}}},
      {116, {{"('a',I3,:,'b',I3,'c')", {1}}}},
      {117, {{"(I3)", {}}}},
      {118, {{"('x',I3)", {}}}},
      {119, {{"(A,5X)", {"ab"}}}},
      {120, {{"(2(I3,1X),'x')", {1, 2, 3, 4, 5}}}},
      {121, {{"(1P,E10.3,2(I3,1X))", {1.5, 1, 2, 3, 4, 5}}}},
      {122, {{"(I3,2(I3,1X,2(I2)),'x')", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}},
      {123, {{"(2I4)", {1, 2, 3, 4, 5}}}},
      {124, {{"(1P,E10.3,2(F6.2))", {1.5, 1.5, 2.5, 3.5, 4.5}}}},
      {125, {{"(2(/,I3))", {1, 2}}}},
      {126, {{"(BN,BZ,I4)", {12}}}},
      {127, {{"(' N',2(I3,'/',I2),'=')", {1, 2, 3, 4, 5, 6, 7}}}},
      {128, {{"(5X,2('ab',1X))", {}}}},
      {129, {{"(I3,3X,'|',2X)", {4}}}},
      // open lines continued by the next write
      {140, {{"(5X,'A',\\)", {}}, {"(I3)", {7}}}},
      {141, {{"(A,5X,\\)", {"ab"}}, {"(A)", {"cd"}}}},
      {142, {{"(3X,'abc',\\)", {}}, {"(T2,'Q')", {}}}},
      {143, {{"(F8.2,\\)", {1.5}}, {"(/,'x')", {}}}},
      {144, {{"('x',I3,\\)", {}}, {"(A)", {"y"}}}},
      {145,
       {{"(5X,' - REBAR ',I4,7X,' : ',\\)", {3}},
        {"(F13.5,\\)", {1.25}},
        {"(A,\\)", {"   "}},
        {"(1P,E13.5,\\)", {123456.0}},
        {"(' ')", {}}}},
      {146, {{"('a',\\)", {}}, {"('b',\\)", {}}}},
      {147, {{"(2I3,\\)", {1, 2, 3}}}},
      // report layouts that no example reaches: the listed surcharges, the
      // section adjustment, two warnings and the silt parameter block
      {150, {{"(6X,'* ADJUST SECTION PROPERTIES BASED ON WA=WP')", {}}}},
      {151,
       {{"(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'POINT LOAD                   = ',E10.3,A4/6X,'HO"
         "RIZONTAL DISTANCE BETWEEN  = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'VERTICAL DISTA"
         "NCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD "
         "   = ',E10.3/)",
         {1, 2500.0, "LBS ", 4.5, "FT ", -0.25, "FT ", 1.0}}}},
      {152,
       {{"(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'LINE LOAD                    = ',E10.3,A4,A1,A2/"
         "6X,'HORIZONTAL DISTANCE BETWEEN  = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'VERTICAL"
         " DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'FACTOR FOR SURCHARGE"
         " LOAD    = ',E10.3/)",
         {2, 14.59, "kN  ", "/", "M ", 1.25, "M  ", 0.0, "M  ", 0.75}}}},
      {153,
       {{"(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'STRIP LOAD                   = ',E10.3,A4,A1,A2,"
         "A2,A1/6X,'WIDTH OF THE STRIP LOAD      = ',E10.3,A3/6X,'HORIZONTAL DISTANCE BETWEEN  = ',E10.3,"
         "A3/6X,'WALL AND MIDDLE OF STRIP WIDTH          '/6X,'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3/"
         "6X,'THE WALL AND SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E10.3/)",
         {12345, 250.0, "LBS ", "/", "FT", "**", "2", 10.0, "FT ", 12.5, "FT ", 3.0, "FT ", 0.5}}}},
      {154,
       {{"(/29X,'**** WARNING ****'/5X,'THE VALUE OF X =',E9.2,'IS BEYOND THE EXTENT OF THE'/5X,'INPUT CU"
         "RVE FOR STRENGTH')",
         {612.5}}}},
      {155,
       {{"(/29X,'**** WARNING ****'/5X,'DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM'/5X,'USED A SOIL MO"
         "DULUS OF ',D12.4)",
         {123456.789}}}},
      {156,
       {{"(//3X,'DEPTH B GS',3X,'DIAM',6X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,8X,'A',9X,'B',5X,'Puc',7X,'Pu"
         "\xED',/7X,A2,8X,A2,12X,A3,A1,A2,A2,A1,2X,A3,A1,A2,A2,A1,23X,A3,A1,A2,4X,A3,A1,A2,/2F10.2,F10.1,"
         "1P,E10.3,1X,1P,E10.3,0P,2F10.2,1P,2E10.3,//37X,'Y',19X,'P',/37X,A2,16X,A3,A1,A2)",
         {"IN", "IN", "LBS", "/",  "IN", "**",      "3",  "LBS", "/",  "IN",   "**",    "3",  "LBS", "/", "IN", "LBS",
          "/",  "IN", 120.0, 24.0, 32.5, 6.9444e-2, 90.0, 2.4,   1.45, 1234.5, 98765.4, "IN", "LBS", "/", "IN"}}}},
  };
}

// Layouts swept against the oracle's values (its `realLayouts`, `ints` and
// `intLayouts`, in the same order); the values are sweepValues().
const std::vector<std::string_view> kRealLayouts = {
    "(F13.5)",    "(F10.3)",    "(F7.0)",  "(F6.1)", "(F4.2)",      "(E12.4)",    "(E10.3)",      "(1P,E13.5)",
    "(1P,E10.3)", "(1P,F12.3)", "(D14.6)", "(E9.2)", "(-1P,E12.4)", "(2P,E12.4)", "(1P,E11.3E3)", "(SP,F9.2)"};
const std::vector<long long> kInts = {0,   1,    -1,    7,      -7,      99,         -99,
                                      999, 1000, -1000, 123456, -123456, 2147483647, -2147483647};
const std::vector<std::string_view> kIntLayouts = {"(I6)", "(I6.4)", "(I3)", "(SP,I4)", "(I1)", "(I5.0)"};

// The text a sequence of writes leaves on a channel that is then closed.
std::string written(const std::vector<Write>& writes) {
  OutputChannel ch;
  ch.openInMemory();
  for (const Write& w : writes) ch.write(w.layout, std::span<const FieldValue>(w.values));
  ch.close();
  return ch.memory();
}

class LayoutWriterOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::gfortranAvailable()) return;
    blocks_ = new std::map<int, std::string>(testing::layoutOracleBlocks(error_));
  }
  static void TearDownTestSuite() {
    delete blocks_;
    blocks_ = nullptr;
  }
  void SetUp() override {
    if (blocks_ == nullptr) GTEST_SKIP() << "gfortran is not installed (tools/setup.sh installs it)";
    ASSERT_FALSE(blocks_->empty()) << error_;
    ASSERT_TRUE(blocks_->count(9999)) << "the oracle's output is cut short";
  }
  static const std::string& expected(int id) {
    auto it = blocks_->find(id);
    if (it == blocks_->end()) throw std::runtime_error("oracle has no case " + std::to_string(id));
    return it->second;
  }
  static std::map<int, std::string>* blocks_;
  static std::string error_;
};
std::map<int, std::string>* LayoutWriterOracle::blocks_ = nullptr;
std::string LayoutWriterOracle::error_;

TEST_F(LayoutWriterOracle, EveryCaseWritesWhatGfortranWrites) {
  for (const Case& c : oracleCases()) {
    std::string got;
    try {
      got = written(c.writes);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "case " << c.id << " threw: " << e.what();
      continue;
    }
    EXPECT_EQ(got, expected(c.id)) << "case " << c.id << " layout " << c.writes.front().layout;
  }
}

TEST_F(LayoutWriterOracle, ValueSweepThroughRealLayouts) {
  for (size_t j = 0; j < kRealLayouts.size(); ++j) {
    std::istringstream want(expected(1001 + static_cast<int>(j)));
    for (double v : testing::sweepValues()) {
      std::string line;
      std::getline(want, line);
      EXPECT_EQ(formatLayout(kRealLayouts[j], {v}).text, line + "\n") << kRealLayouts[j] << " of " << v;
    }
  }
}

TEST_F(LayoutWriterOracle, ValueSweepThroughIntegerLayouts) {
  for (size_t j = 0; j < kIntLayouts.size(); ++j) {
    std::istringstream want(expected(2001 + static_cast<int>(j)));
    for (long long v : kInts) {
      std::string line;
      std::getline(want, line);
      EXPECT_EQ(formatLayout(kIntLayouts[j], {v}).text, line + "\n") << kIntLayouts[j] << " of " << v;
    }
  }
}

// ---------------------------------------------------------------------------
// Behaviour of the writer that gfortran cannot show.

TEST(LayoutWriter, OuterParenthesesAreOptional) {
  EXPECT_EQ(formatLayout("5X,3('=')").text, "     ===\n");
  EXPECT_EQ(formatLayout(" ( 5X , 3('=') ) ").text, "     ===\n");
  // two top-level groups side by side are not an outer pair
  EXPECT_EQ(formatLayout("(I2),(I3)", {1, 2}).text, " 1  2\n");
}

TEST(LayoutWriter, ShortTextIsPaddedOnTheRight) {
  // A title shorter than its A70 field keeps its place at the left, as the
  // fixed-length title of the report always has.
  std::string title = "SHEET PILE";
  std::string line = formatLayout("(/6X,'Stage No :',I2,2X,A70)", {3, title}).text;
  EXPECT_EQ(line, "\n      Stage No : 3  SHEET PILE" + std::string(60, ' ') + "\n");
  EXPECT_EQ(formatLayout("(I2)", {100}).text, "**\n");
}

TEST(LayoutWriter, TrailingBackslashLeavesTheLineOpen) {
  FormattedText t = formatLayout("(5X,'  STRAND  ',\\)");
  EXPECT_TRUE(t.leftOpen);
  EXPECT_EQ(t.text, "       STRAND  ");
  // not reached when the layout ends early at a field without a value
  t = formatLayout("('x',I3,\\)");
  EXPECT_FALSE(t.leftOpen);
  EXPECT_EQ(t.text, "x\n");
}

TEST(LayoutWriter, WrongValueKindIsAProgrammingError) {
  EXPECT_THROW(formatLayout("(F10.3)", {3}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(E10.3)", {3}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(I5)", {3.0}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(A5)", {3}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(I5)", {"3"}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(L2)", {1}), std::invalid_argument);
}

TEST(LayoutWriter, MalformedLayoutsAreProgrammingErrors) {
  for (std::string_view bad :
       {"(I5", "(I5))", "('abc)", "(F10)", "(E10)", "(Q5)", "(-2X)", "(P)", "(5)", "(A0)", "(0I3)", "(T0)"}) {
    EXPECT_THROW(formatLayout(bad, {1}), std::invalid_argument) << bad;
  }
  // values but no field to take them: would never end
  EXPECT_THROW(formatLayout("('x')", {1}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(I3,2('x'))", {1, 2}), std::invalid_argument);
  // a scale factor an exponent field cannot show
  EXPECT_THROW(formatLayout("(3P,E10.1)", {1.0}), std::invalid_argument);
  EXPECT_THROW(formatLayout("(-3P,E10.3)", {1.0}), std::invalid_argument);
}

TEST(LayoutWriter, WidestFieldsStayInBounds) {
  // the largest widths and decimals a layout may hold, with the largest double
  for (std::string_view layout : {"(F999.999)", "(E999.998)", "(999P,F999.999)", "(-998P,E999.999)"}) {
    for (double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(), 1.0}) {
      EXPECT_EQ(formatLayout(layout, {v}).text.size(), 1000u) << layout << " of " << v;
    }
  }
  EXPECT_THROW(formatLayout("(F1000.3)", {1.0}), std::invalid_argument);
}

TEST(LayoutWriter, HollerithAndLowerCaseDescriptors) {
  EXPECT_EQ(formatLayout("(3Habc,i3,1x,f5.1)", {4, 2.5}).text, "abc  4   2.5\n");
}

TEST(OutputChannel, OpenLineIsContinuedAndEndedByClose) {
  OutputChannel ch;
  ch.openInMemory();
  ch.write("(5X,'A',\\)");
  EXPECT_EQ(ch.memory(), "");  // an open line is not in memory yet
  ch.append("xy");
  ch.write("(I3,\\)", {7});
  ch.endOpenLine();
  ch.endOpenLine();  // nothing open: nothing written
  ch.write("('B',\\)");
  ch.close();
  EXPECT_EQ(ch.memory(), "     Axy  7\nB\n");
  ch.write("('after close')");
  EXPECT_EQ(ch.memory(), "     Axy  7\nB\n");
}

TEST(OutputChannel, WriteToAChannelThatIsNotOpenDoesNothing) {
  OutputChannel ch;
  EXPECT_FALSE(ch.isOpen());
  ch.write("(I5)", {1});
  ch.append("x");
  ch.endOpenLine();
  ch.close();
  EXPECT_EQ(ch.memory(), "");
  EXPECT_FALSE(ch.open("/nonexistent-directory/x/report.out"));
  ch.write("(I5)", {1});
  ch.close();
}

TEST(OutputChannel, FileGetsCompleteLinesAndTheOpenLineOnClose) {
  namespace fs = std::filesystem;
  fs::path path = fs::current_path() / ("layout_channel_" + std::to_string(::getpid()) + ".txt");
  OutputChannel ch;
  ASSERT_TRUE(ch.open(path.string()));
  ch.write("(//'     END OF ANALYSIS')");
  ch.write("(1P,E10.3,\\)", {5.0e-100});
  ch.close();
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "\n\n     END OF ANALYSIS\n 5.000-100\n");
  fs::remove(path);
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// The digits of exponent fields come from exact 128-bit integer rounding
// where the operands fit and from std::to_chars otherwise; both must give
// what to_chars gives for every value. 1P,Ew.d (d > 0, two-digit exponent)
// is to_chars' scientific form with d decimals, so the library is the
// oracle, and its digits with the exponent one up for 0P,Ew.d. Random bit
// patterns over the whole range; random values of the
// range results take (|exponent| < 30), where the integer rounding works;
// decimal halves (ties in decimal, near-ties in binary); and short binary
// fractions, which are exact decimal ties the integer rounding hands on.
TEST(LayoutWriter, ExponentDigitsAgreeWithToCharsOverRandomValues) {
  std::mt19937_64 rng(20261214);
  std::uniform_int_distribution<uint64_t> bits;
  std::uniform_int_distribution<int> decimals(1, 16), power(-40, 40), moderate(-30, 30), binary(-20, 20);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  for (int i = 0; i < 200000; ++i) {
    const int d = decimals(rng);
    double v;
    if (i % 4 == 0) {
      const uint64_t b = bits(rng);
      std::memcpy(&v, &b, sizeof v);
      if (!std::isfinite(v)) continue;
    } else if (i % 4 == 2) {
      v = unit(rng) * std::pow(10.0, moderate(rng));
      if (i % 8 == 2) v = -v;
    } else if (i % 8 == 3) {
      // an odd integer over a power of two: 0.125, 2.5, 1.375e-3 ...
      v = std::ldexp(static_cast<double>(bits(rng) % 100000 | 1), binary(rng));
    } else {
      // d + 2 significant digits ending in 5: a half in the last digit shown
      uint64_t n = bits(rng) % 100000000000000000ULL;
      std::string digits = std::to_string(n);
      digits.resize(static_cast<size_t>(std::min(d + 1, 17)), '0');
      digits += '5';
      v = std::stod(digits + "e" + std::to_string(power(rng)));
      if (i % 8 == 1) v = -v;
    }
    char ref[64];
    auto r = std::to_chars(ref, ref + sizeof ref, v, std::chars_format::scientific, d);
    std::string want(ref, r.ptr);
    const size_t e = want.find('e');
    if (want.size() - e - 2 != 2) continue;  // three-digit exponents drop the letter
    want[e] = 'E';
    const int w = static_cast<int>(want.size()) + 1;
    const std::string layout = "(1P,E" + std::to_string(w) + "." + std::to_string(d) + ")";
    ASSERT_EQ(formatLayout(layout, {v}).text, " " + want + "\n") << layout << " of " << v;

    // The same d + 1 digits as 0P,Ew.(d+1): [-][0].ddddE+xx, the exponent one
    // up; the zero shown when the field has a column for it.
    const bool negative = want[0] == '-';
    const size_t first = negative ? 1 : 0;
    std::string digits = want.substr(first, 1) + want.substr(first + 2, e - first - 2);
    const int shown = std::stoi(want.substr(e + 1)) + 1;
    if (shown > 99 || shown < -99) continue;
    char expo[8];
    std::snprintf(expo, sizeof expo, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
    const std::string body = std::string(negative ? "-" : "") + "." + digits + expo;
    const bool room = i % 3 != 0;
    const std::string zeroP = "(E" + std::to_string(body.size() + (room ? 1 : 0)) + "." + std::to_string(d + 1) + ")";
    const std::string wantZeroP = room ? std::string(negative ? "-0" : "0") + body.substr(negative ? 1 : 0) : body;
    ASSERT_EQ(formatLayout(zeroP, {v}).text, wantZeroP + "\n") << zeroP << " of " << v;
  }
}

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// A file that does not take what is written (a full disk: /dev/full) marks
// the channel failed and names the file; a channel that takes everything
// stays sound.
TEST(OutputChannel, AFileThatRefusesItsBlocksMarksTheChannelFailed) {
  OutputChannel full;
  ASSERT_TRUE(full.open("/dev/full"));
  EXPECT_FALSE(full.failed());
  for (int i = 0; i < 3000; ++i) full.write("(1P,8E15.6)", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0});
  full.close();
  EXPECT_TRUE(full.failed());
  EXPECT_EQ(full.path(), "/dev/full");

  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("torvek_channel_ok_" + std::to_string(::getpid()) + ".txt");
  OutputChannel ok;
  ASSERT_TRUE(ok.open(path.string()));
  for (int i = 0; i < 3000; ++i) ok.write("(1P,8E15.6)", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0});
  ok.close();
  EXPECT_FALSE(ok.failed());
  EXPECT_EQ(fs::file_size(path), 3000u * 121u);
  fs::remove(path);
}

}  // namespace
}  // namespace torvek
