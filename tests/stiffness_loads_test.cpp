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
#include "input/stiffness_loads.h"
#include "input/supports_input.h"
#include "text/run_stop.h"
#include "text/unit_labels.h"

namespace torvek {
namespace {

// Builds a wall of n increments of length h, with an analysis width of 1 and units code 2. The
// report goes to memory so that tests can read its text back. The station arrays are cleared, so
// every value a test reads was written by the code under test.
std::unique_ptr<ProblemData> makeWall(int n, double h) {
  auto pd = std::make_unique<ProblemData>();
  pd->geometry.numIncrements = n;
  pd->geometry.incrementLength = h;
  pd->geometry.analysisWidth = 1.0;
  pd->control.unitsCode = 2;
  // Error stops and echoes are read back from here through report.memory().
  pd->files.report.openInMemory();
  clearStationArrays(*pd);
  return pd;
}

// One record of a chain: continuation code, from, to, the value given.
struct Rec {
  // K is the continuation code. The table shows that 1 stands alone or closes a chain, and 2
  // starts a chain or continues one.
  int K, from, to;
  double value;
};

struct SpreadCase {
  const char* name;
  std::vector<Rec> records;
  // 1 is a closed range, 2 a chain start, 4 a middle link, and 3 the link that closes the chain.
  std::vector<int> lineTypes;      // expected line type of each record
  std::map<int, double> expected;  // station -> value; every other station 0
};

// Hand-worked tables: the edge cases of ranges, chains and meeting ranges.
const std::vector<SpreadCase>& spreadCases() {
  // The table is built once and shared. In ChainOfThreeMeetsAtFullValue each link puts half of 100
  // on the shared station 10, and 50 + 50 gives the full 100; the from-station 99 of each later
  // link is ignored. In ChainAfterACompleteRangeStartsAfresh the lone record puts 3 on station 0.
  // The chain then runs from 0 at station 2 to 40 at station 4, so station 3 gets 20 and the
  // halved end at station 4 gets 20.
  static const std::vector<SpreadCase> cases = {
      {"SingleStationGetsTheFullValue", {{1, 10, 10, 500.0}}, {1}, {{10, 500.0}}},
      {"RangeHalvesItsEnds", {{1, 10, 12, 500.0}}, {1}, {{10, 250.0}, {11, 500.0}, {12, 250.0}}},
      {"LinearChainOfTwo",
       {{2, 0, 0, 0.0}, {1, 0, 10, 100.0}},
       {2, 3},
       {{1, 10.0}, {2, 20.0}, {3, 30.0}, {4, 40.0}, {5, 50.0}, {6, 60.0}, {7, 70.0}, {8, 80.0}, {9, 90.0}, {10, 50.0}}},
      {"ChainOfThreeMeetsAtFullValue",
       {{2, 0, 0, 0.0}, {2, 99, 10, 100.0}, {1, 99, 20, 0.0}},
       {2, 4, 3},
       {{1, 10.0},
        {2, 20.0},
        {3, 30.0},
        {4, 40.0},
        {5, 50.0},
        {6, 60.0},
        {7, 70.0},
        {8, 80.0},
        {9, 90.0},
        {10, 100.0},
        {11, 90.0},
        {12, 80.0},
        {13, 70.0},
        {14, 60.0},
        {15, 50.0},
        {16, 40.0},
        {17, 30.0},
        {18, 20.0},
        {19, 10.0}}},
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

// The wall has 24 increments of 0.5, and stations -3 to 27 are checked, so any value spilled past
// either end of the wall would show.
TEST(StiffnessLoadRanges, SpreadingAndLineTypesFollowTheHandTable) {
  for (const SpreadCase& c : spreadCases()) {
    SCOPED_TRACE(c.name);
    auto pd = makeWall(24, 0.5);
    RangeChain chain;
    ASSERT_EQ(c.records.size(), c.lineTypes.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      const Rec& r = c.records[i];
      // lineType is asked before apply, so the answer depends on whether the records before it
      // left a chain open.
      EXPECT_EQ(chain.lineType(r.K), c.lineTypes[i]) << "record " << i + 1;
      RangeValues v;
      v.Q = r.value;
      // kRangeQ limits writing to Q. The label is the record name used in messages.
      chain.apply(*pd, r.K, r.from, r.to, v, kRangeQ, "TEST RECORD");
    }
    // Every table ends its chain, so a chain still open here means a closing record was not
    // recognised.
    EXPECT_FALSE(chain.isOpen());
    for (int s = -3; s <= 27; ++s) {
      auto it = c.expected.find(s);
      double want = it == c.expected.end() ? 0.0 : it->second;
      // The tolerance covers interpolated fractions such as 0.9 × 100 at station 9.
      EXPECT_NEAR(pd->Q[s], want, 1e-12) << "station " << s;
      // Only the arrays the group names are written.
      EXPECT_EQ(pd->S[s], 0.0);
      EXPECT_EQ(pd->EI[s], 0.0);
    }
  }
}

// Any number of K = 2 records keep the chain open; only K = 1 closes it.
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

// The range runs from station 2 to 4 with values 1 to 6, in the order EI, Q, S, T, R, P. Array k
// therefore holds 0.5(k+1) at both ends and k+1 at station 3.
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
  // ChainSegmentGoingUp starts at 8 and ends at 5, so it is out of order; the end record's own
  // from-station 0 plays no part.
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
      for (const Rec& r : c.records)
        chain.apply(*pd, r.K, r.from, r.to, RangeValues{0, r.value}, kRangeQ, "LOAD RECORD 1, LINE 9");
    } catch (const RunStop& stop) {
      stopped = true;
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
      if (c.outOfOrder) {
        // The system's own message on the report, with the record and the
        // two stations on the next line.
        EXPECT_TRUE(stop.onReport);
        // rfind(prefix, 0) == 0 tests whether the message starts with the prefix.
        EXPECT_EQ(stop.message.rfind("ERROR -- LOAD RECORD 1, LINE 9: THE RANGE ENDS AT STATION ", 0), 0u)
            << stop.message;
        EXPECT_NE(
            pd->files.report.memory().find("     ERROR STOP -- STATIONS NOT IN ORDER\n     " + stop.message + "\n"),
            std::string::npos);
      } else {
        EXPECT_NE(stop.message.find("LOAD RECORD 1, LINE 9"), std::string::npos) << stop.message;
        EXPECT_NE(stop.message.find("OUTSIDE THE WALL"), std::string::npos) << stop.message;
      }
    }
    EXPECT_TRUE(stopped);
    // The whole array is checked, so nothing may have been spread before the stop, even from an
    // earlier accepted record of the chain.
    for (int s = -4; s <= kLastStation; ++s) ASSERT_EQ(pd->Q[s], 0.0) << "station " << s;
  }
}

// The tie-back of the worked SI example: depth 3, h = 0.25, area 0.001,
// modulus 2E8, unbonded length 5, angle 0, spacing 2, prestress 100, width 1.
TEST(StiffnessLoadSupports, SiTieBackExample) {
  // Depth 3 on increments of 0.25 is station 3 / 0.25 = 12.
  auto pd = makeWall(40, 0.25);
  SupportRecord r{3.0, 0.001, 2.0e8, 5.0, 0.0, 2.0, 100.0};
  Support s = makeSupport(*pd, r, "TIE BACK RECORD 1");
  EXPECT_EQ(s.station, 12);
  // A E / L per anchor = 40000, one anchor per 2 of wall, width 1: 20000.
  EXPECT_NEAR(s.springStiffness, 20000.0, 1e-9);
  // The prestress becomes a negative horizontal load: -100 / spacing 2 × width 1 = -50.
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
  // 10 ft is 120 in, and 120 / 6 in gives station 20.
  EXPECT_EQ(s.station, 20);
  EXPECT_NEAR(s.springStiffness, 2.0 * 29.0e6 / 240.0 * (12.0 / 96.0), 1e-6);
  EXPECT_NEAR(s.horizontalPrestressLoad, -50000.0 * 12.0 / 96.0, 1e-9);
}

TEST(StiffnessLoadSupports, AngleUsesTheSinglePrecisionPi) {
  auto pd = makeWall(40, 0.25);
  SupportRecord r{3.0, 0.001, 2.0e8, 5.0, 30.0, 2.0, 100.0};
  Support s = makeSupport(*pd, r, "TIE BACK RECORD 1");
  // The test name calls this pi single precision. The ASSERT_NE below proves that its cosine
  // differs from the one M_PI gives, so the test can tell the two apart.
  const double c = std::cos(30.0 * 3.1415998935699463 / 180.0);
  ASSERT_NE(c, std::cos(30.0 * M_PI / 180.0));
  EXPECT_EQ(s.horizontalPrestressLoad, -100.0 * (1.0 / 2.0) * c);
  // The comparison is exact, so the result must come from the same steps: A E cos / (L × spacing /
  // width), here 0.001 × 2E8 × c / 10.
  EXPECT_EQ(s.springStiffness, 0.001 * 2.0e8 * c / (5.0 * 2.0 / 1.0));
}

TEST(StiffnessLoadSupports, DivisionsByZeroNameTheRecord) {
  struct Case {
    const char* name;
    SupportRecord r;
    double width;
    const char* said;
  };
  // Each zero divisor must stop the run with a message that names both the record label and the
  // quantity.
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

namespace torvek {
namespace {

// A US customary wall of 60 increments of 6 in with one elastic section, two
// load records, a restraint, a tie-back and a strut, and one wales record.
std::unique_ptr<ProblemData> usWall(const std::string& input) {
  // 60 increments of 6 in make 30 ft. The single wall section covers 0 to 30 ft with cross section
  // 1, whose 29E6 × 100 gives an EI of 2.9E9, halved to 1.45E9 at the two end stations.
  auto pd = makeWall(60, 6.0);
  pd->control.unitsCode = 1;
  selectUnitLabels(pd->labels, 1);
  pd->control.numWallSections = 1;
  pd->control.numCrossSections = 1;
  pd->sections.wallSections[0] = {0.0, 30.0, 1};
  CrossSection& cs = pd->sections.crossSections[0];
  cs.modulusTop = cs.modulusBottom = 29.0e6;
  cs.inertiaTop = cs.inertiaBottom = 100.0;
  pd->control.numTieBacks = 1;
  pd->control.numStruts = 1;
  pd->control.walesOption = 1;
  pd->control.walesSupport = 1;
  pd->geometry.analysisWidth = 12.0;
  pd->files.input.openText(input);
  return pd;
}

// The records are read in this order: a load count of 2 and two load records (code, from, to, Q,
// T, P); a restraint count of 1 and one restraint (from, to, code, S, R); the tie-back (depth,
// area, modulus, unbonded length, angle, spacing, prestress); the strut, which has no prestress;
// and a wales count of 1 with one wales record.
const char* kUsInput =
    "2\n"
    "1 0 0 1000. 0. 0.\n"
    "1 10 12 500 2.5E4 1000\n"
    "1\n"
    "5 5 1 200. 0.\n"
    "10 2 29E6 20 15 8 50000\n"
    "5 3 29E6 25 0 10\n"
    "1\n"
    "1 2 3 4\n";

TEST(StiffnessLoadReader, UsWallFillsTheStationArraysAndTables) {
  auto pd = usWall(kUsInput);
  readStiffnessAndLoads(*pd);

  // Tie-back at 10 ft = station 20: 2 x 29E6 / 240 in per anchor, 12 in of
  // wall per 96 in of anchor spacing, times cos 15 deg; prestress likewise.
  const double c = std::cos(15.0 * 3.1415998935699463 / 180.0);
  // 2 × 29E6 / 240 × 0.125 × cos 15° ≈ 2.918E4, and -50000 × 0.125 × cos 15° ≈ -6.037E3. Both
  // match the echo test.
  const double tieS = 2.0 * 29.0e6 / 240.0 * (12.0 / 96.0) * c;
  const double tieQ = -50000.0 * (12.0 / 96.0) * c;
  // Strut at 5 ft = station 10: 3 x 29E6 / 300 in, 12 in of 120 in.
  const double strutS = 3.0 * 29.0e6 / 300.0 * (12.0 / 120.0);

  std::map<int, double> EI, Q, S, T, P;
  for (int s = 0; s <= 60; ++s) EI[s] = 2.9e9;
  EI[0] = EI[60] = 1.45e9;
  // The lone station 0 takes the full 1000, and the range 10 to 12 spreads 500 as 250, 500, 250.
  Q = {{0, 1000.0}, {10, 250.0}, {11, 500.0}, {12, 250.0}, {20, tieQ}};
  S = {{5, 200.0}, {10, strutS}, {20, tieS}};
  // A T of 2.5E4 is spread with halved ends, like Q.
  T = {{10, 12500.0}, {11, 25000.0}, {12, 12500.0}};
  P = {{10, -500.0}, {11, -1000.0}, {12, -500.0}};  // axial load read compression positive
  auto at = [](const std::map<int, double>& m, int s) {
    auto it = m.find(s);
    return it == m.end() ? 0.0 : it->second;
  };
  for (int s = -3; s <= 63; ++s) {
    EXPECT_NEAR(pd->EI[s], at(EI, s), 1e-3) << "EI at " << s;
    EXPECT_NEAR(pd->Q[s], at(Q, s), 1e-9) << "Q at " << s;
    EXPECT_NEAR(pd->S[s], at(S, s), 1e-9) << "S at " << s;
    EXPECT_NEAR(pd->T[s], at(T, s), 1e-9) << "T at " << s;
    EXPECT_EQ(pd->R[s], 0.0) << "R at " << s;
    EXPECT_NEAR(pd->P[s], at(P, s), 1e-9) << "P at " << s;
  }

  const LoadData& L = pd->loads;
  EXPECT_EQ(L.numLoadRecords, 2);
  ASSERT_EQ(L.couples.size(), 2u);
  EXPECT_EQ(L.couples[0].station, 0);
  EXPECT_EQ(L.couples[0].force, 0.0);
  EXPECT_EQ(L.couples[1].station, 10);
  // The couple force is the record's T divided by 12: 25000 / 12 here, and 0 for the first record,
  // whose T is 0.
  EXPECT_EQ(L.couples[1].force, 25000.0 / 12.0);
  EXPECT_EQ(L.numRestraints, 1);
  EXPECT_EQ(L.restraints[0].fromStation, 5);
  EXPECT_EQ(L.restraints[0].S, 200.0);
  ASSERT_EQ(L.numSupports, 2);
  EXPECT_EQ(L.supports[0].station, 20);
  EXPECT_EQ(L.supports[0].prestressForce, 50000.0);
  EXPECT_EQ(L.supports[1].station, 10);
  EXPECT_EQ(L.supports[1].prestressForce, 0.0);
  // Load, restraint and support records are counted, but wall sections are not: 2 + 1 + 2 = 5.
  EXPECT_EQ(L.numStiffnessRecords, 5);
  // First single-station record: the restraint at station 5 (it replaces the
  // load at station 0); last: the strut at station 10, the group's last record.
  EXPECT_EQ(L.firstSupportDepth, 30.0);
  // Depths are station × 6 in: station 5 gives 30, and station 10 gives 60.
  EXPECT_EQ(L.lastSupportDepth, 60.0);
  ASSERT_EQ(L.numWales, 1);
  EXPECT_EQ(L.wales[0].code, 1);
  // The fourth value of the wales record "1 2 3 4" is read into c.
  EXPECT_EQ(L.wales[0].c, 4.0);
}

TEST(StiffnessLoadReader, UsWallEchoLines) {
  auto pd = usWall(kUsInput);
  readStiffnessAndLoads(*pd);
  // The whole report text is compared, so headings, units, column widths and E formats must all
  // match to the character.
  const std::string stars = "      " + std::string(50, '*') + "\n";
  const std::string zeros5 = " 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00";
  const std::string expected =
      "\n\n\n" + stars + "      *        STIFFNESS AND LOAD DATA                 *\n" + stars +
      "\n"
      "      EI - FLEXURAL RIGIDITY,  Q - TRANSVERSE LOAD,\n"
      "      S - STIFFNESS OF TRANSVERSE RESISTANCE,\n"
      "      T - TORQUE,              P - AXIAL LOAD,\n"
      "      R - STIFFNESS OF TORSIONAL RESISTANCE.\n"
      "\n\n"
      "     FROM TO CONTD     EI         Q        S        T         R         P\n" +
      std::string(18, ' ') + " LBS-IN**2" + "    " + " LBS" + "    " + " LBS/IN" + "   " + " IN-LBS" + "  " +
      " IN-LBS" + "    " + " LBS\n" +
      // the wall section: from-line at station 0, to-line at station 60
      "     " + "   0" + "    " + "  1" + " " + " 2.900E+09" + zeros5 + "\n" + "         " + "  60" + "  0" + " " +
      " 2.900E+09" + zeros5 + "\n" +
      // load records: EI as built at the from-station
      "     " + "   0" + "   0" + "  0" + " " + " 1.450E+09" + " 1.000E+03" +
      " 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n" + "     " + "  10" + "  12" + "  0" + " " + " 2.900E+09" +
      " 5.000E+02" + " 0.000E+00" + " 2.500E+04" + " 0.000E+00" + " 1.000E+03\n" +
      // restraint, tie-back (Q -6.037E+03, S 2.918E+04), strut (S 2.900E+04)
      "     " + "   5" + "   5" + "  0" + " " + " 2.900E+09" + " 0.000E+00" + " 2.000E+02" +
      " 0.000E+00 0.000E+00 0.000E+00\n" + "     " + "  20" + "  20" + "  0" + " " + " 2.900E+09" + "-6.037E+03" +
      " 2.918E+04" + " 0.000E+00 0.000E+00 0.000E+00\n" + "     " + "  10" + "  10" + "  0" + " " + " 2.900E+09" +
      " 0.000E+00" + " 2.900E+04" + " 0.000E+00 0.000E+00 0.000E+00\n" + "\n\n\n" + stars +
      "      *                  TIE BACK DATA                 *\n" + stars + "\n" +
      "         DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.    ANCHOR  PRESTRESS.\n"
      "                            MODULUS    LENGTH    ANGLE    SPACING    FORCE\n"
      "          FT       IN**2   LBS/IN**2     FT       DEG       FT       LBS\n"
      "       1.000E+01 2.000E+00 2.900E+07 2.000E+01 1.500E+01 8.000E+00 5.000E+04\n"
      "\n"
      "      * CONSIDER WALES AS SIMPLY SUPPORTED\n"
      "\n\n\n" +
      stars + "      *               STRUT/RAKER DATA                 *\n" + stars + "\n" +
      "         DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.    ANCHOR  \n"
      "                            MODULUS    LENGTH    ANGLE    SPACING  \n"
      "          FT       IN**2   LBS/IN**2     FT       DEG       FT\n"
      "       5.000E+00 3.000E+00 2.900E+07 2.500E+01 0.000E+00 1.000E+01\n"
      "\n"
      "      * CONSIDER WALES AS SIMPLY SUPPORTED\n";
  EXPECT_EQ(pd->files.report.memory(), expected);
}

TEST(StiffnessLoadReader, SiSectionsMeetAndChainsSpreadLinearly) {
  // Two sections meeting at 5 m = station 20: the shared station takes half
  // of each; the second section tapers 3000 to 1000.
  auto pd = makeWall(40, 0.25);
  selectUnitLabels(pd->labels, -1);
  pd->control.numWallSections = 2;
  pd->control.numCrossSections = 2;
  pd->sections.wallSections[0] = {0.0, 5.0, 1};
  pd->sections.wallSections[1] = {5.0, 10.0, 2};
  CrossSection& a = pd->sections.crossSections[0];
  a.modulusTop = a.modulusBottom = 1.0e6;
  a.inertiaTop = a.inertiaBottom = 1.0e-3;
  CrossSection& b = pd->sections.crossSections[1];
  b.modulusTop = b.modulusBottom = 1.0e6;
  b.inertiaTop = 3.0e-3;
  b.inertiaBottom = 1.0e-3;
  // A load chain 0 -> 100 over stations 0..10 then back to 0 at 20.
  // The worked SI tie-back: depth 3 on h = 0.25 is station 12, where it adds
  // S = 20000 and Q = -50 per unit width.
  pd->control.numTieBacks = 1;
  // A load count of 3 makes one chain: 0 at station 0, 100 at station 10, 0 at station 20. Then a
  // restraint count of 0 and the tie-back.
  pd->files.input.openText("3\n2 0 0 0 0 0\n2 0 10 100 0 0\n1 0 20 0 0 0\n0\n3 0.001 2E8 5 0 2 100\n");
  readStiffnessAndLoads(*pd);
  // Section 1 has an EI of 1E6 × 1E-3 = 1000, halved to 500 at station 0. Station 20 gets 500 from
  // section 1 plus half of section 2's 3000. Section 2 falls by 100 per station: 2900 at station
  // 21, 2000 at station 30, and 1000 halved to 500 at station 40.
  EXPECT_NEAR(pd->EI[0], 500.0, 1e-9);
  EXPECT_NEAR(pd->EI[19], 1000.0, 1e-9);
  EXPECT_NEAR(pd->EI[20], 500.0 + 1500.0, 1e-9);
  EXPECT_NEAR(pd->EI[21], 2900.0, 1e-9);
  EXPECT_NEAR(pd->EI[30], 2000.0, 1e-9);
  EXPECT_NEAR(pd->EI[40], 500.0, 1e-9);
  EXPECT_EQ(pd->EI[41], 0.0);
  EXPECT_NEAR(pd->Q[10], 100.0, 1e-12);
  EXPECT_NEAR(pd->Q[15], 50.0, 1e-12);
  EXPECT_EQ(pd->Q[20], 0.0);
  // The chain gives 80 at station 12, and the tie-back adds -50.
  EXPECT_NEAR(pd->Q[12], 80.0 - 50.0, 1e-12);
  EXPECT_NEAR(pd->S[12], 20000.0, 1e-9);
  EXPECT_EQ(pd->S[11], 0.0);
  EXPECT_EQ(pd->S[13], 0.0);
  // The tie-back is the only single-station record: first and last depth.
  EXPECT_EQ(pd->loads.firstSupportDepth, 3.0);
  EXPECT_EQ(pd->loads.lastSupportDepth, 3.0);
  // Three load records plus one tie-back make 4.
  EXPECT_EQ(pd->loads.numStiffnessRecords, 4);
}

struct ReaderErrorCase {
  const char* name;
  const char* input;
  int tieBacks, struts;
  const char* said;  // in the stop message, or on the report when it is the system's own
};

TEST(StiffnessLoadReader, BadInputEndsTheRunWithAMessageNamingTheRecord) {
  // TieBackBelowTheToe uses 31 ft = 372 in, and 372 / 6 gives station 62, past the toe at 60.
  // RestraintChainRunsIntoATieBack is reported against the tie-back record that follows the open
  // chain.
  const std::vector<ReaderErrorCase> cases = {
      {"ContinuationCodeThree", "1\n3 0 0 1. 0. 0.\n0\n", 0, 0, "LOAD RECORD 1, LINE 2: CONTINUATION CODE 3"},
      {"ContinuationCodeZeroInRestraint", "0\n1\n0 5 0 1. 0.\n", 0, 0,
       "RESTRAINT RECORD 1, LINE 3: CONTINUATION CODE 0"},
      {"LoadChainLeftOpen", "2\n1 0 0 1. 0. 0.\n2 3 3 1. 0. 0.\n0\n", 0, 0,
       "LOAD RECORD 2, LINE 3: CONTINUATION CODE 2 ON THE LAST"},
      {"RestraintChainLeftOpen", "0\n1\n0 0 2 1. 0.\n", 0, 0,
       "RESTRAINT RECORD 1, LINE 3: CONTINUATION CODE 2 ON THE LAST"},
      {"RestraintChainRunsIntoATieBack", "0\n1\n0 0 2 1. 0.\n10 2 29E6 20 0 8 100\n", 1, 0,
       "TIE BACK RECORD 1, LINE 4: THE LAST RESTRAINT RECORD HAS CONTINUATION CODE 2"},
      {"LoadStationBelowTheToe", "1\n1 58 61 1. 0. 0.\n0\n", 0, 0,
       "LOAD RECORD 1, LINE 2: STATION 61 IS OUTSIDE THE WALL"},
      {"TieBackBelowTheToe", "0\n0\n31 2 29E6 20 0 8 100\n", 1, 0,
       "TIE BACK RECORD 1, LINE 3: STATION 62 IS OUTSIDE THE WALL"},
      {"StationsOutOfOrder", "1\n1 12 10 1. 0. 0.\n0\n", 0, 0,
       "     ERROR STOP -- STATIONS NOT IN ORDER\n     ERROR -- LOAD RECORD 1, LINE 2: THE RANGE ENDS AT STATION 10, ABOVE "
       "ITS START AT STATION 12\n"},
      {"TooManyRestraints", "0\n21\n", 0, 0, "RESTRAINT COUNT RECORD, LINE 2: 21 RESTRAINT RECORDS"},
      {"TooManySupports", "0\n0\n", 12, 9, "12 TIE BACKS AND 9 STRUTS GIVEN"},
      {"TooManyWales", "0\n0\n10 2 29E6 20 0 8 100\n21\n", 1, 0, "WALES COUNT RECORD, LINE 4: 21 WALES RECORDS"},
      {"ZeroSpacing", "0\n0\n5 3 29E6 25 0 0\n", 0, 1, "STRUT RECORD 1, LINE 3: THE SPACING IS ZERO"},
      {"ZeroUnbondedLength", "0\n0\n5 3 29E6 0 0 10\n", 0, 1, "STRUT RECORD 1, LINE 3: THE UNBONDED LENGTH IS ZERO"},
      {"InputEndsInsideTheGroup", "2\n1 0 0 1. 0. 0.\n", 0, 0, "LOAD RECORD"},
  };
  for (const ReaderErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto pd = usWall(c.input);
    // These replace usWall's one tie-back and one strut, because the counts decide how many
    // support records are read after the restraints.
    pd->control.numTieBacks = c.tieBacks;
    pd->control.numStruts = c.struts;
    try {
      readStiffnessAndLoads(*pd);
      ADD_FAILURE() << "accepted";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
      // A stop the system reports itself writes its text to the report, so that text is searched
      // when onReport is set or the message is empty.
      const std::string said = stop.onReport || stop.message.empty() ? pd->files.report.memory() : stop.message;
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
}

TEST(StiffnessLoadReader, ZeroAnalysisWidthIsRejected) {
  // The input holds only a tie-back, and the width is zero, so the stiffness division fails at
  // that record.
  auto pd = usWall("0\n0\n10 2 29E6 20 0 8 100\n");
  pd->control.numStruts = 0;
  pd->geometry.analysisWidth = 0.0;
  try {
    readStiffnessAndLoads(*pd);
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_NE(stop.message.find("TIE BACK RECORD 1, LINE 3: THE ANALYSIS WIDTH"), std::string::npos) << stop.message;
  }
}

TEST(StiffnessLoadReader, SectionEndingAboveItsTopIsAnErrorStop) {
  // The input "0\n0\n" holds no loads or restraints, and both support counts are zeroed, so only
  // the wall section is left to be processed.
  auto pd = usWall("0\n0\n");
  pd->control.numTieBacks = pd->control.numStruts = 0;
  // This section starts at 20 ft and ends at 10 ft, above its start.
  pd->sections.wallSections[0] = {20.0, 10.0, 1};
  EXPECT_THROW(readStiffnessAndLoads(*pd), RunStop);
  EXPECT_NE(pd->files.report.memory().find("     ERROR STOP -- STATIONS NOT IN ORDER"), std::string::npos);
  // The stop comes before any EI is spread, so every station stays zero.
  for (int s = -4; s <= kLastStation; ++s) ASSERT_EQ(pd->EI[s], 0.0);
}

}  // namespace
}  // namespace torvek
