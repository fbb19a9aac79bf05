// Stiffness and load data: range spreading with its continuation chains,
// and tie-backs and struts turned into springs and prestress loads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/problem_data.h"
#include "input/range_spreading.h"
#include "input/supports_input.h"
#include "run/run_stop.h"

namespace torvek {
namespace {

std::unique_ptr<ProblemData> makeWall(int n, double h) {
  auto pd = std::make_unique<ProblemData>();
  pd->geometry.numIncrements = n;
  pd->geometry.incrementLength = h;
  pd->geometry.analysisWidth = 1.0;
  pd->control.unitsCode = 2;
  pd->files.report.openInMemory();
  clearStationArrays(*pd);
  return pd;
}

// One record of a chain: continuation code, from, to, the value given.
struct Rec {
  int K, from, to;
  double value;
};

struct SpreadCase {
  const char* name;
  std::vector<Rec> records;
  std::vector<int> lineTypes;        // expected line type of each record
  std::map<int, double> expected;    // station -> value; every other station 0
};

// Hand-worked tables: the edge cases of ranges, chains and meeting ranges.
const std::vector<SpreadCase>& spreadCases() {
  static const std::vector<SpreadCase> cases = {
      {"SingleStationGetsTheFullValue", {{1, 10, 10, 500.0}}, {1}, {{10, 500.0}}},
      {"RangeHalvesItsEnds", {{1, 10, 12, 500.0}}, {1}, {{10, 250.0}, {11, 500.0}, {12, 250.0}}},
      {"LinearChainOfTwo",
       {{2, 0, 0, 0.0}, {1, 0, 10, 100.0}},
       {2, 3},
       {{1, 10.0}, {2, 20.0}, {3, 30.0}, {4, 40.0}, {5, 50.0}, {6, 60.0}, {7, 70.0}, {8, 80.0}, {9, 90.0},
        {10, 50.0}}},
      {"ChainOfThreeMeetsAtFullValue",
       {{2, 0, 0, 0.0}, {2, 99, 10, 100.0}, {1, 99, 20, 0.0}},
       {2, 4, 3},
       {{1, 10.0}, {2, 20.0}, {3, 30.0}, {4, 40.0}, {5, 50.0}, {6, 60.0}, {7, 70.0}, {8, 80.0}, {9, 90.0},
        {10, 100.0}, {11, 90.0}, {12, 80.0}, {13, 70.0}, {14, 60.0}, {15, 50.0}, {16, 40.0}, {17, 30.0},
        {18, 20.0}, {19, 10.0}}},
      {"TwoRangesMeetingGiveFullValueAtTheShared",
       {{1, 0, 2, 4.0}, {1, 2, 4, 6.0}},
       {1, 1},
       {{0, 2.0}, {1, 4.0}, {2, 5.0}, {3, 6.0}, {4, 3.0}}},
      {"ChainStartUsesOnlyItsFromStation",
       // The to-station of a chain start and the from-station of a chain end
       // play no part.
       {{2, 4, 7, 8.0}, {1, 1, 6, 8.0}},
       {2, 3},
       {{4, 4.0}, {5, 8.0}, {6, 4.0}}},
      {"ChainAfterACompleteRangeStartsAfresh",
       {{1, 0, 0, 3.0}, {2, 2, 2, 0.0}, {1, 2, 4, 40.0}, {1, 6, 6, 7.0}},
       {1, 2, 3, 1},
       {{0, 3.0}, {2, 0.0}, {3, 20.0}, {4, 20.0}, {6, 7.0}}},
  };
  return cases;
}

TEST(StiffnessLoadRanges, SpreadingAndLineTypesFollowTheHandTable) {
  for (const SpreadCase& c : spreadCases()) {
    SCOPED_TRACE(c.name);
    auto pd = makeWall(24, 0.5);
    RangeChain chain;
    ASSERT_EQ(c.records.size(), c.lineTypes.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      const Rec& r = c.records[i];
      EXPECT_EQ(chain.lineType(r.K), c.lineTypes[i]) << "record " << i + 1;
      RangeValues v;
      v.Q = r.value;
      chain.apply(*pd, r.K, r.from, r.to, v, kRangeQ, "TEST RECORD");
    }
    EXPECT_FALSE(chain.isOpen());
    for (int s = -3; s <= 27; ++s) {
      auto it = c.expected.find(s);
      double want = it == c.expected.end() ? 0.0 : it->second;
      EXPECT_NEAR(pd->Q[s], want, 1e-12) << "station " << s;
      // Only the arrays the group names are written.
      EXPECT_EQ(pd->S[s], 0.0);
      EXPECT_EQ(pd->EI[s], 0.0);
    }
  }
}

TEST(StiffnessLoadRanges, ChainStaysOpenUntilCompleted) {
  auto pd = makeWall(10, 1.0);
  RangeChain chain;
  chain.apply(*pd, 2, 0, 0, RangeValues{}, kRangeQ, "R");
  EXPECT_TRUE(chain.isOpen());
  chain.apply(*pd, 2, 0, 5, RangeValues{}, kRangeQ, "R");
  EXPECT_TRUE(chain.isOpen());
  chain.apply(*pd, 1, 0, 10, RangeValues{}, kRangeQ, "R");
  EXPECT_FALSE(chain.isOpen());
}

TEST(StiffnessLoadRanges, AllSixArraysSpreadTogether) {
  auto pd = makeWall(10, 1.0);
  RangeChain chain;
  chain.apply(*pd, 1, 2, 4, RangeValues{1, 2, 3, 4, 5, 6}, kRangeEI | kRangeQ | kRangeS | kRangeT | kRangeR | kRangeP,
              "R");
  const StationArray<double>* arrays[] = {&pd->EI, &pd->Q, &pd->S, &pd->T, &pd->R, &pd->P};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ((*arrays[k])[2], 0.5 * (k + 1));
    EXPECT_EQ((*arrays[k])[3], 1.0 * (k + 1));
    EXPECT_EQ((*arrays[k])[4], 0.5 * (k + 1));
  }
}

struct StationErrorCase {
  const char* name;
  std::vector<Rec> records;
  bool outOfOrder;  // the system's error stop; otherwise a station off the wall
};

TEST(StiffnessLoadRanges, BadStationsEndTheRunBeforeAnythingIsSpread) {
  const std::vector<StationErrorCase> cases = {
      {"ToBeforeFrom", {{1, 8, 6, 1.0}}, true},
      {"ChainSegmentGoingUp", {{2, 8, 8, 1.0}, {1, 0, 5, 1.0}}, true},
      {"BelowTheToe", {{1, 8, 11, 1.0}}, false},
      {"AboveTheTop", {{1, -1, 3, 1.0}}, false},
      {"ChainStartOffTheWall", {{2, 12, 12, 1.0}}, false},
      {"ChainEndOffTheWall", {{2, 2, 2, 1.0}, {1, 2, 411, 1.0}}, false},
  };
  for (const StationErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto pd = makeWall(10, 1.0);
    RangeChain chain;
    bool stopped = false;
    try {
      for (const Rec& r : c.records) chain.apply(*pd, r.K, r.from, r.to, RangeValues{0, r.value}, kRangeQ, "LOAD RECORD 1, LINE 9");
    } catch (const RunStop& stop) {
      stopped = true;
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
      if (c.outOfOrder) {
        // The report carries the system's own message; nothing more is said.
        EXPECT_TRUE(stop.message.empty()) << stop.message;
      } else {
        EXPECT_NE(stop.message.find("LOAD RECORD 1, LINE 9"), std::string::npos) << stop.message;
        EXPECT_NE(stop.message.find("OUTSIDE THE WALL"), std::string::npos) << stop.message;
      }
    }
    EXPECT_TRUE(stopped);
    for (int s = -4; s <= kLastStation; ++s) ASSERT_EQ(pd->Q[s], 0.0) << "station " << s;
  }
}

// The tie-back of the worked SI example: depth 3, h = 0.25, area 0.001,
// modulus 2E8, unbonded length 5, angle 0, spacing 2, prestress 100, width 1.
TEST(StiffnessLoadSupports, SiTieBackExample) {
  auto pd = makeWall(40, 0.25);
  SupportRecord r{3.0, 0.001, 2.0e8, 5.0, 0.0, 2.0, 100.0};
  Support s = makeSupport(*pd, r, "TIE BACK RECORD 1");
  EXPECT_EQ(s.station, 12);
  // A E / L per anchor = 40000, one anchor per 2 of wall, width 1: 20000.
  EXPECT_NEAR(s.springStiffness, 20000.0, 1e-9);
  EXPECT_NEAR(s.horizontalPrestressLoad, -50.0, 1e-12);
  EXPECT_EQ(s.depth, 3.0);
  EXPECT_EQ(s.prestressForce, 100.0);
}

TEST(StiffnessLoadSupports, UsCustomaryTieBackWorksInFeetAndInches) {
  // Depth 10 ft on 6 in increments: station 20. A E / L per anchor with the
  // unbonded length 20 ft = 240 in: 2 x 29E6 / 240; the 12 in analysis width
  // takes 12 / 96 of an anchor at 8 ft spacing.
  auto pd = makeWall(60, 6.0);
  pd->control.unitsCode = 1;
  pd->geometry.analysisWidth = 12.0;
  SupportRecord r{10.0, 2.0, 29.0e6, 20.0, 0.0, 8.0, 50000.0};
  Support s = makeSupport(*pd, r, "TIE BACK RECORD 1");
  EXPECT_EQ(s.station, 20);
  EXPECT_NEAR(s.springStiffness, 2.0 * 29.0e6 / 240.0 * (12.0 / 96.0), 1e-6);
  EXPECT_NEAR(s.horizontalPrestressLoad, -50000.0 * 12.0 / 96.0, 1e-9);
}

TEST(StiffnessLoadSupports, AngleUsesTheSinglePrecisionPi) {
  auto pd = makeWall(40, 0.25);
  SupportRecord r{3.0, 0.001, 2.0e8, 5.0, 30.0, 2.0, 100.0};
  Support s = makeSupport(*pd, r, "TIE BACK RECORD 1");
  const double c = std::cos(30.0 * 3.1415998935699463 / 180.0);
  ASSERT_NE(c, std::cos(30.0 * M_PI / 180.0));
  EXPECT_EQ(s.horizontalPrestressLoad, -100.0 * (1.0 / 2.0) * c);
  EXPECT_EQ(s.springStiffness, 0.001 * 2.0e8 * c / (5.0 * 2.0 / 1.0));
}

TEST(StiffnessLoadSupports, DivisionsByZeroNameTheRecord) {
  struct Case {
    const char* name;
    SupportRecord r;
    double width;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"ZeroSpacing", {3.0, 0.001, 2.0e8, 5.0, 0.0, 0.0, 100.0}, 1.0, "SPACING"},
      {"ZeroUnbondedLength", {3.0, 0.001, 2.0e8, 0.0, 0.0, 2.0, 100.0}, 1.0, "UNBONDED LENGTH"},
      {"ZeroAnalysisWidth", {3.0, 0.001, 2.0e8, 5.0, 0.0, 2.0, 100.0}, 0.0, "ANALYSIS WIDTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pd = makeWall(40, 0.25);
    pd->geometry.analysisWidth = c.width;
    try {
      (void)makeSupport(*pd, c.r, "STRUT RECORD 2, LINE 31");
      ADD_FAILURE() << "accepted";
    } catch (const RunStop& stop) {
      EXPECT_NE(stop.message.find("STRUT RECORD 2, LINE 31"), std::string::npos) << stop.message;
      EXPECT_NE(stop.message.find(c.said), std::string::npos) << stop.message;
    }
  }
}

}  // namespace
}  // namespace torvek
