// Unit labels and the routines that write one number, integer, label or run
// of blanks into the open report line.
#include "text/unit_labels.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "layout_oracle.h"
#include "text/layout_writer.h"

namespace torvek {
namespace {

std::string number(int width, int digits, double value) {
  OutputChannel ch;
  ch.openInMemory();
  writeNumber(ch, width, digits, value);
  ch.endOpenLine();
  return ch.memory();
}

TEST(UnitLabels, ThreeSetsChosenBySignOfSelector) {
  struct Row {
    int selector;
    const char *length3, *force4, *length2, *force3, *depth, *depth2, *small2, *forceB3;
  };
  const Row rows[] = {
      {1, " IN", " LBS", "IN", "LBS", " FT     ", "FT      ", "IN", "LBS"},
      {7, " IN", " LBS", "IN", "LBS", " FT     ", "FT      ", "IN", "LBS"},
      {-1, "  M", "  KN", " M", " KN", "  M     ", " M      ", "MM", " KN"},
      {-3, "  M", "  KN", " M", " KN", "  M     ", " M      ", "MM", " KN"},
      {0, "  L", "   F", " L", "  F", "  L     ", " L      ", " L", "  F"},
  };
  for (const Row& r : rows) {
    UnitLabels l;
    selectUnitLabels(l, r.selector);
    EXPECT_EQ(l.lengthLabel3, r.length3) << r.selector;
    EXPECT_EQ(l.forceLabel4, r.force4) << r.selector;
    EXPECT_EQ(l.lengthLabel2, r.length2) << r.selector;
    EXPECT_EQ(l.forceLabel3, r.force3) << r.selector;
    EXPECT_EQ(l.depthLabel, r.depth) << r.selector;
    EXPECT_EQ(l.depthLabel2, r.depth2) << r.selector;
    EXPECT_EQ(l.smallLengthLabel2, r.small2) << r.selector;
    EXPECT_EQ(l.forceLabelB3, r.forceB3) << r.selector;
    EXPECT_EQ(l.slashLabel, "/");
    EXPECT_EQ(l.dashLabel, "-");
    EXPECT_EQ(l.powerLabel, "**");
    EXPECT_EQ(l.twoLabel, "2");
    EXPECT_EQ(l.threeLabel, "3");
    EXPECT_EQ(l.blankLabel2, "  ");
    EXPECT_EQ(l.fourLabel, "4");
    EXPECT_EQ(l.radianLabel, "RAD");
  }
}

TEST(UnitLabels, CompositeUnitsPrintedFieldByField) {
  UnitLabels l;
  for (auto [selector, want] : {std::pair{1, "LBS/IN**2 \n"}, std::pair{-1, " KN/ M**2 \n"}}) {
    selectUnitLabels(l, selector);
    OutputChannel ch;
    ch.openInMemory();
    writeLabel3(ch, l.forceLabel3);
    writeLabel1(ch, l.slashLabel);
    writeLabel2(ch, l.lengthLabel2);
    writeLabel2(ch, l.powerLabel);
    writeLabel1(ch, l.twoLabel);
    endLine(ch);
    EXPECT_EQ(ch.memory(), want);
  }
  // the 8-character depth labels show only what their field takes
  selectUnitLabels(l, 1);
  OutputChannel ch;
  ch.openInMemory();
  writeLabel3(ch, l.depthLabel);
  writeLabel2(ch, l.depthLabel2);
  writeLabel1(ch, l.depthLabel2);
  endLine(ch);
  EXPECT_EQ(ch.memory(), " FTFTF \n");
}

TEST(NumberOutput, FixedOrExponentFormAsTheReportShowsThem) {
  struct Row {
    int width, digits;
    double value;
    const char* want;
  };
  const Row rows[] = {
      {13, 5, 123.456, "      123.456"},  {13, 5, 0.05, "    0.0500000"},
      {13, 5, -0.05, "   -0.0500000"},    {13, 5, 0.005, "  5.00000E-03"},
      {13, 5, 0.0, "      0.00000"},      {13, 5, -0.0, "      0.00000"},      // zero never shows a sign
      {13, 5, -1.0e-60, "      0.00000"},                                      // below 1E-50 prints as zero
      {13, 5, 99999.0, "      99999.0"},                                       // fixed with 1 decimal
      {13, 5, 100000.0, "  1.00000E+05"},                                      // from 10**digits on: exponent form
      {13, 5, 123456.0, "  1.23456E+05"}, {14, 5, 1.5e200, "   1.50000+200"},  // three-digit exponent drops the E
      {13, 5, 5.0e-50, "  5.00000E-50"},  {5, 5, 123.456, "*****"},            // too narrow: asterisks across the width
      {13, 5, 0.5, "     0.500000"},  // below 1 the leading digit's exponent is -1
      {13, 5, 0.1, "    0.1000000"},  // log10 exactly -1: truncated -1, less one
  };
  for (const Row& r : rows) {
    EXPECT_EQ(number(r.width, r.digits, r.value), std::string(r.want) + "\n")
        << r.width << "," << r.digits << " of " << r.value;
  }
}

TEST(NumberOutput, IntegersBlanksAndLineEnd) {
  OutputChannel ch;
  ch.openInMemory();
  ch.write("(5X,' - REBAR ',I4,7X,' : ',\\)", {12});
  writeInteger(ch, 5, 42);
  writeBlanks(ch, 0);  // nothing, and the line stays open
  EXPECT_EQ(ch.memory(), "");
  writeBlanks(ch, 3);
  writeInteger(ch, 13, -7);
  writeBlanks(ch, -2);
  writeInteger(ch, 2, 100);
  endLine(ch);
  EXPECT_EQ(ch.memory(), "      - REBAR   12        :    42   " + std::string(11, ' ') + "-7** \n");
  endLine(ch);  // with no line open: a line of one blank
  EXPECT_EQ(ch.memory().substr(ch.memory().size() - 2), " \n");
}

// writeNumber against the same choice of form made in Fortran and printed by
// gfortran (tests/fortran/layout_oracle.f90, cases 3001 to 3005).
TEST(NumberOutput, AgreesWithGfortranOverTheValueSweep) {
  if (!testing::gfortranAvailable()) GTEST_SKIP() << "gfortran is not installed (tools/setup.sh installs it)";
  std::string error;
  auto blocks = testing::layoutOracleBlocks(error);
  ASSERT_FALSE(blocks.empty()) << error;
  const std::vector<double>& values = testing::sweepValues();
  const int widths[] = {13, 14, 10, 8, 16};
  const int digits[] = {5, 5, 3, 0, 7};
  for (int j = 0; j < 5; ++j) {
    ASSERT_TRUE(blocks.count(3001 + j));
    std::istringstream want(blocks[3001 + j]);
    for (double v : values) {
      std::string line;
      std::getline(want, line);
      OutputChannel ch;
      ch.openInMemory();
      writeNumber(ch, widths[j], digits[j], v);
      endLine(ch);
      EXPECT_EQ(ch.memory(), line + "\n") << widths[j] << "," << digits[j] << " of " << v;
    }
  }
}

}  // namespace
}  // namespace torvek
