// Wall sections, cross sections and the nonlinear flexural rigidity tables:
// the record readers, their echo, the derived values and the EI lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "input/nonlinear_ei.h"
#include "input/problem_data.h"
#include "input/wall_sections.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

// ---------------------------------------------------------------------------
// EI = M / phi from a moment-curvature set.

MomentCurvatureSet makeSet(std::vector<double> phi, std::vector<double> M) {
  // Builds a set straight from the two vectors, with point k being (phi[k], M[k]). Short and
  // degenerate tables are built the same way, so the lookup's own handling of them can be checked.
  MomentCurvatureSet s;
  s.phi = std::move(phi);
  s.M = std::move(M);
  return s;
}

// Traces the lookup's rule on one three-point set. When |phi| is at or below kSmallCurvature, it
// returns the second point's moment over its curvature: 100 / 1.0E-5 = 1.0E7. Above that, it
// interpolates the moment on the segment holding |phi| and divides by |phi|. At double 1.0E-8 this
// gives (10 + 1.0E-8 * 90 / 1.0E-5) / 1.0E-8 = 1.009E9, a hundred times the rule's value. Past the
// last point the last moment is held: 150 / 4.0E-5 = 3.75E6.
TEST(SectionsEiLookup, RuleAtAndAroundItsLimits) {
  // The first point is off the origin so that the small-curvature rule
  // (M2/phi2) and the interpolation give different answers near 1.0E-8.
  const MomentCurvatureSet set = makeSet({0.0, 1.0e-5, 2.0e-5}, {10.0, 100.0, 150.0});
  // Interpolates the moment linearly between (p0, m0) and (p1, m1) and divides by phi. For
  // example, phi = 1.5E-5 on the second segment gives (100 + 0.5E-5 * 50 / 1.0E-5) / 1.5E-5 = 125
  // / 1.5E-5, about 8.33E6.
  auto interp = [](double phi, double p0, double m0, double p1, double m1) {
    return (m0 + (phi - p0) * (m1 - m0) / (p1 - p0)) / phi;
  };
  struct Case {
    double phi;
    double expected;
    const char* what;
  };
  // The limit as the library holds it: 1.0E-8 rounded to float and widened back. The case for
  // double 1.0E-8 expects interpolation, so this widened value must lie below the double 1.0E-8.
  const double small = static_cast<double>(1.0e-8f);
  // Each case pairs a curvature with an EI worked out by hand. The text is printed on failure so
  // the broken case can be told apart.
  const Case cases[] = {
      {0.0, 100.0 / 1.0e-5, "zero curvature"},
      {small, 100.0 / 1.0e-5, "at the single-precision 1.0E-8"},
      {-small, 100.0 / 1.0e-5, "negative at the limit"},
      {1.0e-8, interp(1.0e-8, 0.0, 10.0, 1.0e-5, 100.0), "double 1.0E-8 is above the limit"},
      {std::nextafter(small, 1.0), interp(std::nextafter(small, 1.0), 0.0, 10.0, 1.0e-5, 100.0), "just above"},
      {1.0e-5, 100.0 / 1.0e-5, "at an interior point"},
      {1.5e-5, interp(1.5e-5, 1.0e-5, 100.0, 2.0e-5, 150.0), "second segment"},
      {-1.5e-5, interp(1.5e-5, 1.0e-5, 100.0, 2.0e-5, 150.0), "negative curvature uses its magnitude"},
      {2.0e-5, 150.0 / 2.0e-5, "at the last point"},
      {4.0e-5, 150.0 / 4.0e-5, "beyond the last point"},
  };
  // Pins the constant to the float-widened value, so the boundary cases sit exactly at the
  // library's limit and one ulp above it.
  EXPECT_EQ(kSmallCurvature, small);
  // EXPECT_DOUBLE_EQ allows a few ulps of slack. That is enough for the interpolated values but
  // far too little to confuse 1.0E7 with 1.009E9 at the limit.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(eiFromMomentCurvature(set, c.phi), c.expected) << c.what;
  }
}

// Tables the lookup cannot use give NaN rather than a number, so callers can test the result with
// std::isnan.
TEST(SectionsEiLookup, UnusableTablesGiveNaN) {
  // An empty set and a one-point set both give NaN here.
  EXPECT_TRUE(std::isnan(eiFromMomentCurvature(makeSet({}, {}), 1.0e-5)));
  EXPECT_TRUE(std::isnan(eiFromMomentCurvature(makeSet({1.0e-5}, {100.0}), 1.0e-5)));
  // Two points, both at zero curvature, looked up at zero. The small-curvature rule would divide
  // the second moment by a zero curvature; the test requires NaN, not an infinity.
  EXPECT_TRUE(std::isnan(eiFromMomentCurvature(makeSet({0.0, 0.0}, {0.0, 1.0}), 0.0)));
  // First two points at one curvature, looked up below them: no division by
  // the zero span; the moment of the second point is used.
  const MomentCurvatureSet step = makeSet({1.0e-5, 1.0e-5, 2.0e-5}, {80.0, 100.0, 150.0});
  // Below the two points at the same curvature, the second point's moment is used unchanged: 100 /
  // 5.0E-6 = 2.0E7. The first point's 80 is not used, and no slope is taken across the zero span.
  EXPECT_DOUBLE_EQ(eiFromMomentCurvature(step, 5.0e-6), 100.0 / 5.0e-6);
  // Between the repeated curvature and the third point, the segment starts from the second point:
  // 100 + 0.5 * (150 - 100) = 125 at 1.5E-5.
  EXPECT_DOUBLE_EQ(eiFromMomentCurvature(step, 1.5e-5), 125.0 / 1.5e-5);
}

// Section 2 reads the table stored at eiTables[1], so the section number is 1-based. Only that
// table's first set is used: the second set's 999 never shows in any result.
TEST(SectionsEiLookup, NonlinearEiAtUsesSetOneOfTheNamedSection) {
  auto pd = std::make_unique<ProblemData>();
  // Set one runs through curvatures 0, 2.0E-5 and 4.0E-5 with moments 0, 200 and 300. The second
  // set would give 999 / 1.0E-5 at zero curvature if it were the one picked.
  pd->sections.eiTables[1].sets = {makeSet({0.0, 2.0e-5, 4.0e-5}, {0.0, 200.0, 300.0}),
                                   makeSet({0.0, 1.0e-5}, {0.0, 999.0})};
  // Zero curvature takes the small-curvature rule: 200 / 2.0E-5 = 1.0E7.
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*pd, 2, 0.0), 200.0 / 2.0e-5);
  // 3.0E-5 lies halfway along the second segment, so the moment is 250 and the EI is 250 / 3.0E-5,
  // about 8.33E6.
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*pd, 2, 3.0e-5), 250.0 / 3.0e-5);
  EXPECT_TRUE(std::isnan(nonlinearEiAt(*pd, 1, 3.0e-5)));  // no set
  // Section number 0 lies below the 1-based range and gives NaN. So does one past
  // kMaxCrossSections on the next line.
  EXPECT_TRUE(std::isnan(nonlinearEiAt(*pd, 0, 3.0e-5)));
  EXPECT_TRUE(std::isnan(nonlinearEiAt(*pd, kMaxCrossSections + 1, 3.0e-5)));
}

// ---------------------------------------------------------------------------
// Reading and echo of the section records. Each problem fragment below is the
// input from the wall-section records on; the expected report lines are
// written out from the layouts (numbers in the form writeNumber gives them
// with 5 significant digits: 24 -> 24.0000, 2.9E7 ->
// 2.90000E+07, 0.5 -> 0.500000).

struct SectionRun {
  // The run owns the problem data, so tests can read the parsed sections and tables after the
  // reader returns or stops. The data persists across repeated run calls on one SectionRun.
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  std::string stopMessage;
  bool stopped = false;
  // Set when the storage message appears anywhere in the report. The cases with too-large counts
  // check only this flag, not stopMessage.
  bool tooMuch = false;
  // The report split at each '\n'. A final newline adds no empty last entry, while consecutive
  // newlines give the empty strings the expected blocks list as "". run appends and never clears,
  // so a second run adds its lines after the first run's.
  std::vector<std::string> lines;

  // Runs the wall-section reader on `input` with the given counts.
  void run(const std::string& input, int numWall, int numCross, int units = 1, int userSets = 0) {
    // The counts go straight into the control data, as if the earlier control records had been
    // read.
    pd->control.unitsCode = units;
    pd->control.numWallSections = numWall;
    pd->control.numCrossSections = numCross;
    pd->control.nonlinearEiCount = userSets;
    // Units code 2 passes -1 to the label selection and any other code passes 1; the SI test then
    // expects M where the US cases show IN.
    selectUnitLabels(pd->labels, units == 2 ? -1 : 1);
    // The input text holds only the records from the wall sections on; each test writes them out
    // in full.
    pd->files.input.openText(input);
    pd->files.report.openInMemory();
    // The reader ends a run on bad input by throwing RunStop. Catching it keeps the partial report
    // available, and stopped and stopMessage let each test check whether the run finished or
    // failed with the expected text.
    try {
      readWallSections(*pd);
    } catch (const RunStop& stop) {
      stopped = true;
      stopMessage = stop.message;
    }
    pd->files.report.endOpenLine();
    const std::string& text = pd->files.report.memory();
    // Searched in the whole report text rather than line by line, so the flag is set wherever the
    // message was written.
    tooMuch = text.find("TOO MUCH DATA FOR AVAILABLE STORAGE") != std::string::npos;
    size_t start = 0;
    // Each pass takes the text up to the next newline, or to the end when none is left, and
    // resumes one character past it.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  // Index of the first line that starts with `prefix`, or -1.
  int find(const std::string& prefix, int from = 0) const {
    // rfind starting at position 0 can only match at the front, so this is a starts-with test.
    // from lets a caller resume after an earlier hit.
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return i;
    return -1;
  }
};

// Right-justifies s in a field of width w by padding on the left. A longer s is returned whole,
// not cut.
std::string rjust(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

const std::string kIn = " IN";
const std::string kPsi = " LBS/IN**2";
const std::string kSqIn = " IN**2";
const std::string kLbs = " LBS";
const std::string kNoUnit = " ";

// A value line, a count line, a tapered line, a plain text line.
std::string V(const std::string& label, const std::string& number, const std::string& unit) {
  // Value line: a five-blank margin, the label, the number right-justified in 13 columns, then the
  // unit text exactly as passed. Each unit constant carries its own leading blank.
  return "     " + label + rjust(number, 13) + unit;
}
// Count line: like V, but with a single trailing blank in place of a unit.
std::string C(const std::string& label, const std::string& count) { return "     " + label + rjust(count, 13) + " "; }
// Tapered line: the top value is always followed by " IN", whatever the label. Then come seven
// blanks, the bottom value and one blank. The expected tapered modulus lines use this builder too.
std::string T(const std::string& label, const std::string& top, const std::string& bottom) {
  return "     " + label + rjust(top, 13) + " IN" + std::string(7, ' ') + rjust(bottom, 13) + " ";
}
std::string L(const std::string& text) { return "     " + text; }
// Cross-section type line: six blanks, then the text. Callers pass the padded type name, so its
// trailing blanks take part in the comparison.
std::string typeLine(const std::string& text) { return "      CROSS SECTION TYPE  :" + text; }

// Nonlinear records with every carried value set to 7, so a value read out
// of place shows in the echo. Fields named in braces are filled per case.
struct NonlinearInput {
  // The defaults give a type-1 section, and each case overrides only the fields it exercises. type
  // appears twice in text(): in the header record and as the first value of the dimensions line.
  std::string type = "1";
  std::string embedded = "0 0 0";     // embedded steel type, I/H selector, AISC subtype
  std::string casing = "32 0.5";      // casing diameter, thickness
  std::string reinforcement = "0 0";  // layout, number of bars
  std::string confinement = "0";
  std::string transverse = "0";  // transverse type
  std::string bars;              // bar records
  std::string strands = "0 0";   // layout, number of strands
  std::string strandRecords;
  // The first value is the user set a type-10 section names; 2 names user set 2 in the tests
  // below. The second value is set to 1 only in the AISC pipe case.
  std::string eiIndexAndMarker = "0 0";
  std::string strainHardening = "0";

  // Writes the header '1 1 <type> 1', where the last 1 marks the section as nonlinear (the elastic
  // builder writes 0). Then come the name and the records in reading order. Each pair field is
  // split at its first blank, so the layout and the count land in separate slots with two carried
  // 7s between them. For example, reinforcement "1 2" yields "7 1 7 7 2 0.79 ...".
  std::string text() const {
    return "1 1 " + type +
           " 1\n'NONLINEAR ONE'\n"
           "30 7 7 7 7 7 7 7 4000000\n" +
           type + " 24 36 28 6 2 0.5 0.75 " + casing +
           " 12\n"
           "0.5 4000 29000000 36000 29000000 50000 " +
           embedded +
           " 7\n"
           "'W12X50'\n"
           "7 " +
           reinforcement.substr(0, reinforcement.find(' ')) + " 7 7" + reinforcement.substr(reinforcement.find(' ')) +
           " 0.79 1 3 29000000 60000 " + confinement + "\n" + transverse + " 7 7 4 2 3 0.2 0.5 6 60000\n" + bars +
           "7 7 " + strands.substr(0, strands.find(' ')) + " 7" + strands.substr(strands.find(' ')) +
           " 0.5 0.153 2 270000 31000 7 7\n" + strandRecords +
           "0 7 7 7 7\n"
           "7 7 7 " +
           eiIndexAndMarker + " 7 7 7 0.02 0.12 1.5\n" + strainHardening + " 7 0 0 7 7\n";
  }
};

// Column heading of every EI table block, reproduced blank for blank.
const std::string kEiHeading = L("   N  " + std::string(9, ' ') + " CURVATURE " + std::string(7, ' ') + " MOMENT " +
                                 std::string(7, ' ') + "   EI   ");
// US units line under the heading; only US units are exercised for EI blocks.
const std::string kEiUnitsUs =
    std::string(22, ' ') + "RAD/IN" + std::string(9, ' ') + " LBS-IN" + std::string(9, ' ') + " LBS-IN**2";

// One set: the set count is 1 on the first line, and the block echoes an axial thrust of 0 for the
// line of zeros. Then a point count of 3 and three points, moment first: (0, 0), (1000, 1.0E-5)
// and (1500, 3.0E-5). The echoed EIs are 1000 / 1.0E-5 = 1.0E8 and 1500 / 3.0E-5 = 5.0E7.
const char* kUsableTable = "0 1\n0.0 0.0\n0 3\n0 0\n1000 1.0E-5\n1500 3.0E-5\n";

// One cross section to echo. It holds the section's records and the table group that follows them;
// elastic sections get the empty group "0 0". It also holds the expected lines after the SECTION
// NAME line and the reference diameter the reader must store.
struct EchoCase {
  const char* what;
  std::string records;                // the cross-section records (A onwards)
  std::string table;                  // its nonlinear EI record group
  std::vector<std::string> expected;  // from the TYPE line on
  // Not always the echoed equivalent diameter. Sheet piling stores 16, the echoed width, and
  // several nonlinear cases that echo 30 store 24 or 28.
  double referenceDiameter;
};

// Builds an elastic section, with 0 as the header's last value. The dimensions line is "24 23 16
// 18 15 17 0.75 0.5". The next record carries the inertia 1000 fourth, the modulus 2.9E7 ninth and
// the taper code twelfth. Bottom records follow when the section is tapered, then g and the second
// name "PZ22".
std::string elastic(const std::string& type, const std::string& g, const std::string& tapered = "0",
                    const std::string& bottom = "") {
  return "1 1 " + type +
         " 0\n'ELASTIC ONE'\n"
         "24 23 16 18 15 17 0.75 0.5\n"
         "7 7 7 1000 7 7 7 7 29000000 7 7 " +
         tapered + "\n" + bottom + g + "\n'PZ22'\n";
}

// Every expected list is assembled from shared groups with cat, so the order of the groups is the
// order the report must print them.
std::vector<EchoCase> echoCases() {
  const std::string eqd = " EQUIVALENT DIAMETER : ";
  const std::string youngs = " YOUNG MODULUS       : ";
  const std::string plainG = "0 7 0.375 0 7 7 0 0 7";
  std::vector<std::string> shapeLines = {
      V(" EXTERNAL WIDTH      : ", "16.0000", kIn), V(" EXTERNAL DEPTH      : ", "18.0000", kIn),
      V(" FLANGE THICKNESS    : ", "0.750000", kIn), V(" WEB THICKNESS       : ", "0.500000", kIn)};
  // Appends b to a copy of a and returns it; nested calls build a block group by group.
  auto cat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::string elasticLine = "      TYPE                :  ELASTIC";
  const std::string nonlinearLine = "      TYPE                :  NONLINEAR";
  const std::string modulus = V(youngs, "2.90000E+07", kPsi);
  // Sheet piling: width, depth, web and (by source and type) flange.
  auto sheet = [&](std::vector<std::string> head, bool flange) {
    std::vector<std::string> v = {elasticLine, typeLine(" SHEET PILING     ")};
    v.insert(v.end(), head.begin(), head.end());
    v.push_back(L(" SECTION NAME        : PZ22                            "));
    v.push_back(V(" WIDTH               : ", "16.0000", kIn));
    v.push_back(V(" DEPTH               : ", "18.0000", kIn));
    v.push_back(V(" WEB THICKNESS       : ", "0.500000", kIn));
    // Per the cases below, NUCOR AZ, NUCOR U and the user Z type echo a flange line; USS, NUCOR
    // AS/PS and the user FLAT type do not.
    if (flange) v.push_back(V(" FLANGE THICKNESS    : ", "0.750000", kIn));
    v.push_back(modulus);
    return v;
  };
  const std::string src = " SOURCE              : ";
  const std::string typ = " TYPE                : ";

  // Nonlinear groups shared by several types.
  const std::vector<std::string> concrete = {V(" CONCRETE FC         : ", "4000.00", kPsi)};
  const std::vector<std::string> eqModulus = {V(" EQ. YOUNG MODULUS   : ", "4.00000E+06", kPsi)};
  const std::vector<std::string> steel = {V(" ES STEEL            : ", "2.90000E+07", kPsi),
                                          V(" FY STEEL            : ", "50000.0", kPsi)};
  const std::vector<std::string> pipe = {V(" DIAMETER STEEL      : ", "12.0000", kIn),
                                         V(" THICKNESS STEEL     : ", "0.500000", kIn)};
  const std::vector<std::string> shape = {
      V(" EXTERNAL WIDTH      : ", "24.0000", kIn), V(" EXTERNAL DEPTH      : ", "36.0000", kIn),
      V(" FLANGE THICKNESS    : ", "0.750000", kIn), V(" WEB THICKNESS       : ", "0.500000", kIn)};
  const std::vector<std::string> casing = {
      V(" DIAMETER CASING     : ", "32.0000", kIn), V(" THICKNESS CASING    : ", "0.500000", kIn),
      V(" ES CASING           : ", "2.90000E+07", kPsi), V(" FY CASING           : ", "36000.0", kPsi)};
  const std::string rebarCoords =
      "      REINF. COORDS       : " + std::string(7, ' ') + " IN" + std::string(13, ' ') + " IN ";
  // Rebar coordinate line: the index in 4 columns, then y and z, each right-justified in 13
  // columns with three blanks between.
  auto rebar = [](int n, const std::string& y, const std::string& z) {
    return "      - REBAR " + rjust(std::to_string(n), 4) + "       " + " : " + rjust(y, 13) + "   " + rjust(z, 13) +
           " ";
  };
  // Same layout as rebar, with one fewer blank after the longer word, so the colon stays in the
  // same column.
  auto strand = [](int n, const std::string& y, const std::string& z) {
    return "      - STRAND " + rjust(std::to_string(n), 4) + "      " + " : " + rjust(y, 13) + "   " + rjust(z, 13) +
           " ";
  };
  // Row of a manual-layout table: the index in 5 columns, then the diameter, area, y and z, each
  // in 13 columns separated by three blanks.
  auto tableRow = [](int n, const std::string& d, const std::string& a, const std::string& y, const std::string& z) {
    return "     " + rjust(std::to_string(n), 5) + "   " + rjust(d, 13) + "   " + rjust(a, 13) + "   " + rjust(y, 13) +
           "   " + rjust(z, 13) + " ";
  };
  // The manual-layout heading spans two report lines. Each case prefixes the first half with REBAR
  // or STRAND.
  const std::vector<std::string> tableHead = {"     DIAM IN      AREA IN**2", "      COORDYIN      COORDZIN "};

  // Bar and strand records hold five values: the diameter and area second and third, and y and z
  // last. These are the values the rebar and table rows echo, e.g. "7 1.128 1 9 -6" shows diameter
  // 1.128 and area 1.
  NonlinearInput rect;  // type 1: rectangular bars, confinement with legs, strain hardening
  rect.reinforcement = "1 2";
  rect.bars = "7 1 0.79 -9 6\n7 1 0.79 9 6\n";
  rect.confinement = "1";
  rect.strainHardening = "1";
  NonlinearInput round;  // type 2: manual bars, spiral confinement
  round.type = "2";
  round.reinforcement = "2 2";
  round.bars = "7 1 0.79 -9 6\n7 1.128 1 9 -6\n";
  round.confinement = "1";
  // A copy of round, so it keeps type 2 and the confinement flag. It switches to one circular bar
  // and transverse type 1, which echoes HOOP.
  NonlinearInput hoop = round;  // type 2: circular bars, hoops
  hoop.reinforcement = "0 1";
  hoop.bars = "7 1 0.79 12 0\n";
  hoop.transverse = "1";
  NonlinearInput casedH;  // type 3: casing and embedded H
  casedH.type = "3";
  // Per the embedded cases: steel type 2 with selector 1 echoes H, type 1 echoes PIPE, and type 3
  // echoes AISC with the W12X50 name.
  casedH.embedded = "2 1 0";
  NonlinearInput uncasedPipe;  // type 3: no casing, embedded pipe
  uncasedPipe.type = "3";
  // A casing thickness of zero here, and a casing diameter of zero in aiscWShaft, both echo NO
  // CASING.
  uncasedPipe.casing = "32 0";
  uncasedPipe.embedded = "1 0 0";
  NonlinearInput aiscPipeShaft;  // type 3: casing, embedded AISC pipe
  aiscPipeShaft.type = "3";
  aiscPipeShaft.embedded = "3 0 12";
  NonlinearInput aiscWShaft;  // type 3: no casing, embedded AISC W
  aiscWShaft.type = "3";
  aiscWShaft.casing = "0 0.5";
  aiscWShaft.embedded = "3 0 0";
  NonlinearInput prestressed;  // type 4: circular strands
  prestressed.type = "4";
  prestressed.strands = "0 2";
  prestressed.strandRecords = "7 0.5 0.153 10 0\n7 0.5 0.153 -10 0\n";
  NonlinearInput square;  // type 5: no strands
  square.type = "5";
  NonlinearInput octagonal;  // type 6: manual strands
  octagonal.type = "6";
  octagonal.strands = "2 1";
  octagonal.strandRecords = "7 0.6 0.217 0 8\n";
  NonlinearInput steelPipe;
  steelPipe.type = "7";
  NonlinearInput steelI;
  steelI.type = "8";
  NonlinearInput steelH = steelI;
  steelH.embedded = "0 1 0";
  NonlinearInput aiscW;
  aiscW.type = "9";
  NonlinearInput aiscPipe;
  aiscPipe.type = "9";
  aiscPipe.embedded = "0 0 12";
  // Differs from aiscW in the AISC subtype and the marker. Together these give the pipe group with
  // no equivalent-diameter line.
  aiscPipe.eiIndexAndMarker = "0 1";

  // Elastic cases take "0 0", an empty EI group. Nonlinear cases take kUsableTable, because a
  // nonlinear section with fewer than two points ends the run.
  std::vector<EchoCase> cases = {
      {"general",
       elastic("0", plainG),
       "0 0\n",
       {elasticLine, typeLine(" GENERAL SECTION  "), V(eqd, "24.0000", kIn), modulus},
       24.0},
      {"circular pipe",
       elastic("1", plainG),
       "0 0\n",
       {elasticLine, typeLine(" CIRCULAR PIPE    "), V(" EXTERNAL DIAMETER   : ", "24.0000", kIn),
        V(" INTERNAL DIAMETER   : ", "23.0000", kIn), modulus},
       24.0},
      {"rectangular pipe",
       elastic("2", plainG),
       "0 0\n",
       {elasticLine, typeLine(" RECTANGULAR PIPE "), V(eqd, "24.0000", kIn),
        V(" EXTERNAL WIDTH      : ", "16.0000", kIn), V(" EXTERNAL DEPTH      : ", "18.0000", kIn),
        V(" INTERNAL WIDTH      : ", "15.0000", kIn), V(" INTERNAL DEPTH      : ", "17.0000", kIn), modulus},
       24.0},
      {"I section", elastic("3", plainG), "0 0\n",
       cat(cat({elasticLine, typeLine(" I SECTION        "), V(eqd, "24.0000", kIn)}, shapeLines), {modulus}), 24.0},
      {"H section", elastic("4", plainG), "0 0\n",
       cat(cat({elasticLine, typeLine(" H SECTION        "), V(eqd, "24.0000", kIn)}, shapeLines), {modulus}), 24.0},
      {"AISC W, equivalent diameter", elastic("5", "0 7 0.375 0 7 7 0 0 7"), "0 0\n",
       cat(cat({elasticLine, typeLine(" AISC SECTION (W) "),
                L(" AISC SECTION NAME   : PZ22                            "), V(eqd, "24.0000", kIn)},
               shapeLines),
           {modulus}),
       24.0},
      {"AISC HP", elastic("5", "3 7 0.375 0 7 7 0 0 7"), "0 0\n",
       cat(cat({elasticLine, typeLine(" AISC SECTION (HP)"),
                L(" AISC SECTION NAME   : PZ22                            "), V(eqd, "24.0000", kIn)},
               shapeLines),
           {modulus}),
       24.0},
      {"AISC pipe, external diameter (G's third integer)",
       elastic("5", "12 7 0.375 1 7 7 0 0 7"),
       "0 0\n",
       {elasticLine, typeLine(" AISC SECTION (PIPE)"), L(" AISC SECTION NAME   : PZ22                            "),
        V(" EXTERNAL DIAMETER   : ", "24.0000", kIn), V(" INTERNAL DIAMETER   : ", "23.0000", kIn),
        V(" THICKNESS           : ", "0.375000", kIn), modulus},
       24.0},
      {"sheet piling USS", elastic("6", "0 7 0.375 0 7 7 0 1 7"), "0 0\n", sheet({L(src + "USS")}, false), 16.0},
      {"sheet piling NUCOR AZ", elastic("6", "0 7 0.375 0 7 7 1 1 7"), "0 0\n",
       sheet({L(src + "NUCOR"), L(typ + "AZ")}, true), 16.0},
      {"sheet piling NUCOR AS/PS", elastic("6", "0 7 0.375 0 7 7 1 4 7"), "0 0\n",
       sheet({L(src + "NUCOR"), L(typ + "AS/PS")}, false), 16.0},
      {"sheet piling NUCOR U", elastic("6", "0 7 0.375 0 7 7 1 6 7"), "0 0\n",
       sheet({L(src + "NUCOR"), L(typ + "U_PILES")}, true), 16.0},
      {"sheet piling user FLAT", elastic("6", "0 7 0.375 0 7 7 2 0 7"), "0 0\n",
       sheet({L(src + "USER DEFINED"), L(typ + "FLAT")}, false), 16.0},
      {"sheet piling user Z", elastic("6", "0 7 0.375 0 7 7 5 1 7"), "0 0\n",
       sheet({L(src + "USER DEFINED"), L(typ + " Z")}, true), 16.0},
      {"tapered pipe",
       elastic("1", plainG, "1", "20 19 7 7 7 7 7 7\n7 7 7 800 7 7 7 7 30000000 7 7\n"),
       "0 0\n",
       {elasticLine,
        L(" TAPERED SECTION       "
          "         TOP                  BOTTOM"),
        T(" EXTERNAL DIAMETER   : ", "24.0000", "20.0000"), T(" INTERNAL DIAMETER   : ", "23.0000", "19.0000"),
        T(youngs, "2.90000E+07", "3.00000E+07")},
       24.0},
      {"tapered sheet piling shows as H",
       elastic("6", plainG, "2", "20 7 12 14 7 7 0.5 0.25\n7 7 7 800 7 7 7 7 30000000 7 7\n"),
       "0 0\n",
       {elasticLine,
        L(" TAPERED SECTION       "
          "         TOP                  BOTTOM"),
        T(eqd, "24.0000", "20.0000"), T(" EXTERNAL WIDTH      : ", "16.0000", "12.0000"),
        T(" EXTERNAL DEPTH      : ", "18.0000", "14.0000"), T(" FLANGE THICKNESS    : ", "0.750000", "0.500000"),
        T(" WEB THICKNESS       : ", "0.500000", "0.250000"), T(youngs, "2.90000E+07", "3.00000E+07")},
       16.0},

      {"rectangular concrete, rectangular bars, confined, strain hardening", rect.text(), kUsableTable,
       cat(cat(cat({nonlinearLine, typeLine(" RECTANGULAR CONCRETE PILE  "), V(eqd, "30.0000", kIn),
                    V(" EXTERNAL WIDTH      : ", "24.0000", kIn), V(" EXTERNAL DEPTH      : ", "36.0000", kIn)},
                   concrete),
               {C(" NUMBER REBARS       : ", "2"), V(" DIAMETER REINF.     : ", "1.00000", kIn),
                V(" AREA REINFORCEMENT  : ", "0.790000", kSqIn), V(" ES REINFORCEMENT    : ", "2.90000E+07", kPsi),
                V(" FY REINFORCEMENT    : ", "60000.0", kPsi), "      REINF. LAYOUT       :       RECTANGULAR ",
                V(" COVER               : ", "3.00000", kIn), rebarCoords, rebar(1, "-9.00000", "6.00000"),
                rebar(2, "9.00000", "6.00000")}),
           cat(eqModulus,
               {L(" CONFINED SECTION      "), C(" NUMBER TR. REBARS   : ", "4"), C(" NUMBER LEGS Y       : ", "2"),
                C(" NUMBER LEGS Z       : ", "3"), V(" DIAMETER TR. REINF. : ", "0.500000", kIn),
                V(" AREA TRANSV. REINF. : ", "0.200000", kSqIn), V(" SPACING TR. REINF.  : ", "6.00000", kIn),
                V(" FY TRANSV. REINF.   : ", "60000.0", kPsi), L(" USE STRAIN HARDENING MODEL "),
                V(" ESH                 : ", "0.0200000", kNoUnit), V(" ESU                 : ", "0.120000", kNoUnit),
                V(" FU/FY               : ", "1.50000", kNoUnit)})),
       30.0},
      {"round shaft, manual bars, spiral", round.text(), kUsableTable,
       cat(cat(cat({nonlinearLine, typeLine(" ROUND CONCRETE SHAFT       "),
                    V(" EXTERNAL DIAMETER   : ", "28.0000", kIn)},
                   concrete),
               cat({C(" NUMBER REBARS       : ", "2"), V(" ES REINFORCEMENT    : ", "2.90000E+07", kPsi),
                    V(" FY REINFORCEMENT    : ", "60000.0", kPsi), "      REINF. LAYOUT       :       MANUAL      ",
                    "       REBAR   " + tableHead[0]},
                   {tableHead[1], tableRow(1, "1.00000", "0.790000", "-9.00000", "6.00000"),
                    tableRow(2, "1.12800", "1.00000", "9.00000", "-6.00000")})),
           cat(eqModulus,
               {L(" CONFINED SECTION      "), "      TRANSV. REINF. TYPE :       SPIRAL      ",
                C(" NUMBER TR. REBARS   : ", "4"), V(" DIAMETER TR. REINF. : ", "0.500000", kIn),
                V(" AREA TRANSV. REINF. : ", "0.200000", kSqIn), V(" SPACING TR. REINF.  : ", "6.00000", kIn),
                V(" FY TRANSV. REINF.   : ", "60000.0", kPsi)})),
       28.0},
      {"round shaft, circular bars, hoops", hoop.text(), kUsableTable,
       cat(cat(cat({nonlinearLine, typeLine(" ROUND CONCRETE SHAFT       "),
                    V(" EXTERNAL DIAMETER   : ", "28.0000", kIn)},
                   concrete),
               {C(" NUMBER REBARS       : ", "1"), V(" DIAMETER REINF.     : ", "1.00000", kIn),
                V(" AREA REINFORCEMENT  : ", "0.790000", kSqIn), V(" ES REINFORCEMENT    : ", "2.90000E+07", kPsi),
                V(" FY REINFORCEMENT    : ", "60000.0", kPsi), "      REINF. LAYOUT       :       CIRCULAR    ",
                V(" COVER               : ", "3.00000", kIn), rebarCoords, rebar(1, "12.0000", "0.00000")}),
           cat(eqModulus,
               {L(" CONFINED SECTION      "), "      TRANSV. REINF. TYPE :       HOOP        ",
                C(" NUMBER TR. REBARS   : ", "4"), V(" DIAMETER TR. REINF. : ", "0.500000", kIn),
                V(" AREA TRANSV. REINF. : ", "0.200000", kSqIn), V(" SPACING TR. REINF.  : ", "6.00000", kIn),
                V(" FY TRANSV. REINF.   : ", "60000.0", kPsi)})),
       28.0},
      {"shaft with casing and embedded H", casedH.text(), kUsableTable,
       cat(cat(cat(cat({nonlinearLine, typeLine(" ROUND CONC. SHAFT, CASING (AND STEEL SECTION)"),
                        V(" CONCRETE DIAMETER   : ", "28.0000", kIn)},
                       concrete),
                   casing),
               cat(cat({L(" EMBEDDED STEEL SECT : H   ")}, shape), steel)),
           eqModulus),
       24.0},
      {"shaft, no casing, embedded pipe", uncasedPipe.text(), kUsableTable,
       cat(cat(cat(cat({nonlinearLine, typeLine(" ROUND CONC. SHAFT, CASING (AND STEEL SECTION)"),
                        V(" CONCRETE DIAMETER   : ", "28.0000", kIn)},
                       concrete),
                   {L(" DIAMETER CASING     : NO CASING")}),
               cat(cat({L(" EMBEDDED STEEL SECT : PIPE")}, pipe), steel)),
           eqModulus),
       28.0},
      {"shaft with casing, embedded AISC pipe", aiscPipeShaft.text(), kUsableTable,
       cat(cat(cat(cat({nonlinearLine, typeLine(" ROUND CONC. SHAFT, CASING (AND STEEL SECTION)"),
                        V(" CONCRETE DIAMETER   : ", "28.0000", kIn)},
                       concrete),
                   casing),
               cat(cat({L(" EMBEDDED STEEL SECT : AISC"), L(" AISC SECTION NAME   : W12X50                          ")},
                       pipe),
                   steel)),
           eqModulus),
       12.0},
      {"shaft, casing of zero diameter, embedded AISC W", aiscWShaft.text(), kUsableTable,
       cat(cat(cat(cat({nonlinearLine, typeLine(" ROUND CONC. SHAFT, CASING (AND STEEL SECTION)"),
                        V(" CONCRETE DIAMETER   : ", "28.0000", kIn)},
                       concrete),
                   {L(" DIAMETER CASING     : NO CASING")}),
               cat(cat({L(" EMBEDDED STEEL SECT : AISC"), L(" AISC SECTION NAME   : W12X50                          ")},
                       shape),
                   steel)),
           eqModulus),
       24.0},
      {"round prestressed, circular strands", prestressed.text(), kUsableTable,
       cat(cat(cat({nonlinearLine, typeLine(" ROUND PRESTRESSED PILE     "),
                    V(" EXTERNAL DIAMETER   : ", "28.0000", kIn), V(" VOID DIAMETER       : ", "6.00000", kIn)},
                   concrete),
               {C(" NUMBER STRANDS      : ", "2"), V(" DIAMETER STRAND     : ", "0.500000", kIn),
                V(" AREA STRAND         : ", "0.153000", kSqIn), V(" FU STRAND           : ", "2.70000E+05", kPsi),
                V(" INITIAL PRESS. FORCE: ", "31000.0", kLbs), "      STRAND LAYOUT       :       CIRCULAR    ",
                V(" COVER               : ", "2.00000", kIn),
                "      STRAND COORDS       : " + std::string(7, ' ') + " IN" + std::string(13, ' ') + " IN ",
                strand(1, "10.0000", "0.00000"), strand(2, "-10.0000", "0.00000")}),
           eqModulus),
       28.0},
      {"square prestressed, no strands", square.text(), kUsableTable,
       cat(cat({nonlinearLine, typeLine(" SQUARE PRESTRESSED PILE    "), V(eqd, "30.0000", kIn),
                V(" EXTERNAL WIDTH      : ", "24.0000", kIn), V(" CORNER CHAMFER      : ", "2.00000", kIn),
                V(" VOID DIAMETER       : ", "6.00000", kIn)},
               concrete),
           eqModulus),
       28.0},
      {"octagonal prestressed, manual strands", octagonal.text(), kUsableTable,
       cat(cat(cat({nonlinearLine, typeLine(" OCTOGONAL PRESTRESSED PILE "), V(eqd, "30.0000", kIn),
                    V(" EXTERNAL WIDTH      : ", "24.0000", kIn), V(" VOID DIAMETER       : ", "6.00000", kIn)},
                   concrete),
               {C(" NUMBER STRANDS      : ", "1"), V(" FU STRAND           : ", "2.70000E+05", kPsi),
                V(" INITIAL PRESS. FORCE: ", "31000.0", kLbs), "      STRAND LAYOUT       :       MANUAL      ",
                "       STRAND  " + tableHead[0], tableHead[1],
                tableRow(1, "0.600000", "0.217000", "0.00000", "8.00000")}),
           eqModulus),
       30.0},
      {"steel pipe", steelPipe.text(), kUsableTable,
       cat(cat({nonlinearLine, typeLine(" STEEL PIPE PILE            ")}, pipe), steel), 12.0},
      {"steel I", steelI.text(), kUsableTable,
       cat(cat({nonlinearLine, typeLine(" STEEL I SECTION PILE       "), V(eqd, "30.0000", kIn)}, shape), steel), 24.0},
      {"steel H", steelH.text(), kUsableTable,
       cat(cat({nonlinearLine, typeLine(" STEEL H SECTION PILE       "), V(eqd, "30.0000", kIn)}, shape), steel), 24.0},
      {"steel AISC W", aiscW.text(), kUsableTable,
       cat(cat({nonlinearLine, typeLine(" STEEL AISC SECTION PILE    "),
                L(" AISC SECTION NAME   : W12X50                          "), V(eqd, "30.0000", kIn)},
               shape),
           steel),
       24.0},
      {"steel AISC pipe, no equivalent diameter", aiscPipe.text(), kUsableTable,
       cat(cat({nonlinearLine, typeLine(" STEEL AISC SECTION PILE    "),
                L(" AISC SECTION NAME   : W12X50                          ")},
               pipe),
           steel),
       12.0},
  };
  return cases;
}

// Each case is read as a whole problem: one wall section from 0 to 20 using cross section 1. The
// expected lines must follow the SECTION NAME line exactly.
TEST(SectionsEcho, EveryTypeAndVariantPrintsItsBlock) {
  for (const EchoCase& c : echoCases()) {
    SCOPED_TRACE(c.what);
    SectionRun r;
    r.run("0 20 1\n" + c.records + c.table, 1, 1);
    ASSERT_FALSE(r.stopped) << r.stopMessage;
    const int nameLine = r.find("      SECTION NAME        : ");
    ASSERT_GE(nameLine, 0);
    // Guards the indexed loop, so a short report fails here instead of reading past the end of
    // lines.
    ASSERT_LE(nameLine + 1 + c.expected.size(), r.lines.size());
    for (size_t k = 0; k < c.expected.size(); ++k) {
      EXPECT_EQ(r.lines[nameLine + 1 + k], c.expected[k]) << "line " << k;
    }
    // Nothing more in the block: the properties table follows.
    ASSERT_LT(nameLine + 3 + c.expected.size(), r.lines.size());
    EXPECT_EQ(r.lines[nameLine + 1 + c.expected.size()], "");
    EXPECT_EQ(r.lines[nameLine + 2 + c.expected.size()], "");
    EXPECT_EQ(r.lines[nameLine + 3 + c.expected.size()], "     * CROSS SECTIONS PROPERTIES *");
    // Checked alongside the echo, since the stored reference diameter is not always the value the
    // block prints.
    EXPECT_DOUBLE_EQ(r.pd->sections.crossSections[0].referenceDiameter, c.referenceDiameter);
  }
}

TEST(SectionsEcho, WallSectionTableAndSiPropertiesTable) {
  // SI: two elastic sections (the second tapered) and a nonlinear one.
  const std::string input =
      "0 4.5 1\n4.5 9 2\n"
      "1 1 0 0\n'PLAIN'\n600 0 0 0 0 0 0 0\n0 0 0 1.0E12 0 0 0 0 2.0E8 0 0 0\n0 0 0 0 0 0 0 0 0\n'X'\n"
      "2 2 0 0\n'TAPER'\n500 0 0 0 0 0 0 0\n0 0 0 999999995904.0 0 0 0 0 2.0E8 0 0 1\n"
      "400 0 0 0 0 0 0 0\n0 0 0 5.0E11 0 0 0 0 2.5E8 0 0\n0 0 0 0 0 0 0 0 0\n'X'\n" +
      NonlinearInput{}.text() + "0 0\n0 0\n" + kUsableTable;
  // Two wall sections and three cross sections in SI. The table groups follow: "0 0" for each
  // elastic section and kUsableTable for the nonlinear third.
  SectionRun r;
  r.run(input, 2, 3, /*units=*/2);
  ASSERT_FALSE(r.stopped) << r.stopMessage;

  const CrossSection& plain = r.pd->sections.crossSections[0];
  const CrossSection& taper = r.pd->sections.crossSections[1];
  // In this run each stored inertia is the input divided by 999999995904.0, so 1.0E12 becomes just
  // above 1.
  EXPECT_DOUBLE_EQ(plain.inertiaTop, 1.0e12 / 999999995904.0);
  // An untapered section carries its top values to the bottom.
  EXPECT_DOUBLE_EQ(plain.inertiaBottom, plain.inertiaTop);
  EXPECT_DOUBLE_EQ(plain.modulusTop, 2.0e8);
  EXPECT_DOUBLE_EQ(plain.modulusBottom, 2.0e8);
  // The tapered top input equals the divisor, so the stored value is exactly 1.0 and EXPECT_EQ
  // holds.
  EXPECT_EQ(taper.inertiaTop, 1.0);  // the divisor itself
  EXPECT_DOUBLE_EQ(taper.inertiaBottom, 5.0e11 / 999999995904.0);
  EXPECT_DOUBLE_EQ(taper.modulusBottom, 2.5e8);

  // Requires at least one report line before the heading.
  const int wall = r.find("     * WALL SECTIONS *");
  ASSERT_GE(wall, 1);
  // Each row: the wall section number, the top and bottom depths in 14 columns, then the cross
  // section it uses.
  const std::vector<std::string> wallLines = {
      "     * WALL SECTIONS *",
      "",
      "       SECT          TOP        BOTTOM     SECTION",
      std::string(21, ' ') + " M" + std::string(12, ' ') + " M",
      "         1 " + rjust("0.00000", 14) + rjust("4.50000", 14) + "       1 ",
      "         2 " + rjust("4.50000", 14) + rjust("9.00000", 14) + "       2 ",
  };
  for (size_t k = 0; k < wallLines.size(); ++k) EXPECT_EQ(r.lines[wall + k], wallLines[k]) << k;

  const int props = r.find("     * CROSS SECTIONS PROPERTIES *");
  ASSERT_GE(props, 0);
  // Elastic sections list diameter and inertia, with a tapered one on TOP and BOT rows. Nonlinear
  // sections list the diameter only. Diameters print as read (600, 500, 400), while inertias print
  // the divided values.
  const std::vector<std::string> propLines = {
      "     * CROSS SECTIONS PROPERTIES *",
      "",
      L("         ELASTIC SECTIONS         "),
      "",
      L("  SECT" + std::string(11, ' ') + "DIAM, M" + std::string(5, ' ') + "  I, M**4"),
      "         1      " + rjust("600.000", 14) + rjust("1.00000", 14) + " ",
      "         2  TOP " + rjust("500.000", 14) + rjust("1.00000", 14) + " ",
      "            BOT " + rjust("400.000", 14) + rjust("0.500000", 14) + " ",
      "",
      L("         NONLINEAR SECTIONS       "),
      "",
      L("  SECT" + std::string(11, ' ') + "DIAM, M"),  // a trailing 5X writes nothing
      "         3      " + rjust("30.0000", 14) + " ",
  };
  // Guards the loop against a report that ends inside the table.
  ASSERT_LE(props + propLines.size(), r.lines.size());
  for (size_t k = 0; k < propLines.size(); ++k) EXPECT_EQ(r.lines[props + k], propLines[k]) << k;
}

// A nonlinear section with every optional record group (bars spread over
// lines, strands, the carried N8 and N10 value records) followed by an
// elastic one whose record D is spread over two lines: dropping or adding a
// single value anywhere shifts the elastic section's values.
TEST(SectionsRecords, CarriedValuesAreReadInPlace) {
  // The first bar record is split after its third value. bars[0].y comes out as 12 only if the
  // reader takes y from the continuation line.
  NonlinearInput nl;
  nl.reinforcement = "0 2";
  nl.bars = "7 1 0.79\n 12 0\n7 1 0.79 -12 0\n";
  nl.strands = "0 1";
  nl.strandRecords = "7 0.5 0.153 10 0\n";
  std::string records = nl.text();
  // N8 with two carried value records, N10 with three.
  const std::string n8 = "0 7 7 7 7\n";
  // N8's leading 0 becomes 2, and two one-value records follow. The elastic section's values stay
  // in place only if exactly two are consumed.
  records.replace(records.find(n8), n8.size(), "2 7 7 7 7\n0.1\n0.2\n");
  const std::string n10 = "0 7 0 0 7 7\n";
  // N10's third value becomes 3 and its fourth becomes 1, and three one-value records follow.
  records.replace(records.find(n10), n10.size(), "0 7 3 1 7 7\n0.3\n0.4\n0.5\n");
  // Wall sections 1 and 2 use cross sections 2 and 1. Next come the nonlinear section and an
  // elastic type-6 section whose stiffness record spans two lines. The tables then follow in
  // section order: kUsableTable, then "0 0".
  const std::string input = "0 10 2\n10 20 1\n" + records +
                            "5 2 6 0\n'SHEET'\n24 0 18 12 0 0 0.5 0.4\n"
                            "0 0 0 300 0 0\n0 0 30000000 0 9 0\n"
                            "0 0 0.25 0 0 0 1 2 0\n'AZ 18'\n" +
                            std::string(kUsableTable) + "0 0\n";
  SectionRun r;
  r.run(input, 2, 2);
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  const CrossSection& a = r.pd->sections.crossSections[0];
  const CrossSection& b = r.pd->sections.crossSections[1];
  ASSERT_EQ(a.nl.bars.size(), 2u);
  EXPECT_DOUBLE_EQ(a.nl.bars[0].y, 12.0);
  EXPECT_DOUBLE_EQ(a.nl.bars[1].y, -12.0);
  ASSERT_EQ(a.nl.strands.size(), 1u);
  EXPECT_DOUBLE_EQ(a.nl.strands[0].y, 10.0);
  // The last value on the N9 line (1.5) lands in its slot, so nothing earlier in the records was
  // dropped or doubled.
  EXPECT_DOUBLE_EQ(a.nl.n9Values[3], 1.5);
  // The header "5 2 6 0" gives record number 2, type 6 and the elastic flag 0.
  EXPECT_EQ(b.recordNumber, 2);  // the second of the two numbers
  EXPECT_EQ(b.sectionType, 6);
  EXPECT_EQ(b.isNonlinear, 0);
  EXPECT_EQ(b.isTapered, 0);
  EXPECT_DOUBLE_EQ(b.inertiaTop, 300.0);
  EXPECT_DOUBLE_EQ(b.modulusTop, 3.0e7);
  EXPECT_DOUBLE_EQ(b.furtherTop, 9.0);
  EXPECT_EQ(b.sheetPileSource, 1);
  EXPECT_EQ(b.sheetPileType, 2);
  EXPECT_DOUBLE_EQ(b.pipeThickness, 0.25);
  EXPECT_EQ(b.secondName, "AZ 18");
  // For sheet piling the reference diameter is the third value of the dimensions line: 18 here, 16
  // in the echo cases.
  EXPECT_DOUBLE_EQ(b.referenceDiameter, 18.0);
  // The generated set stays with cross section 1, and the elastic section gets an empty table.
  ASSERT_EQ(r.pd->sections.eiTables[0].setCount(), 1);
  EXPECT_EQ(r.pd->sections.eiTables[0].sets[0].pointCount(), 3);
  EXPECT_EQ(r.pd->sections.eiTables[1].setCount(), 0);
  // Zero curvature takes the small-curvature rule: 1000 / 1.0E-5 = 1.0E8.
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*r.pd, 1, 0.0), 1000.0 / 1.0e-5);

  // The generated table's block.
  const int block = r.find("     * INTERNALLY GENERATED NONLINEAR EI *");
  ASSERT_GE(block, 0);
  // The point at zero curvature prints no EI column; the other points show M / phi.
  const std::vector<std::string> expected = {
      "     * INTERNALLY GENERATED NONLINEAR EI *",
      "",
      "        SET          =      1",
      "",
      "        AXIAL THRUST =      0.0000   LBS",
      "",
      kEiHeading,
      kEiUnitsUs,
      "         1    " + rjust("0.00000", 14) + "    " + rjust("0.00000", 14) + " ",
      "         2    " + rjust("1.00000E-05", 14) + "    " + rjust("1000.00", 14) + "    " + rjust("1.00000E+08", 14) +
          " ",
      "         3    " + rjust("3.00000E-05", 14) + "    " + rjust("1500.00", 14) + "    " + rjust("5.00000E+07", 14) +
          " ",
      "",
  };
  ASSERT_LE(block + expected.size(), r.lines.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(r.lines[block + k], expected[k]) << k;
}

// User set 2 (thrust 250, three points) is copied whole into the type-10 section's table as its
// only set.
TEST(SectionsRecords, UserDefinedSetIsCopiedIntoTypeTenSections) {
  // Cross section 1 (type 10) names user set 2; cross section 2 is elastic.
  // The echo shows set k only when cross section k is itself of type 10, so
  // set 1 is shown (cross section 1) and set 2, the one used, is not.
  NonlinearInput user;
  user.type = "10";
  user.eiIndexAndMarker = "2 0";
  // After the sections come the single line that precedes user sets and user set 1 (thrust 100,
  // two points). Then user set 2 (thrust 250, three points) and an empty "0 0" group for each
  // cross section.
  const std::string input = "0 20 1\n" + user.text() + elastic("0", "0 0 0 0 0 0 0 0 0") +
                            "0\n"
                            "100\n0 2\n0 0\n2000 2.0E-5\n"
                            "250\n0 3\n0 0\n3000 1.0E-5\n3500 4.0E-5\n"
                            "0 0\n0 0\n";
  SectionRun r;
  r.run(input, 1, 2, 1, /*userSets=*/2);
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  const NonlinearEiTable& t = r.pd->sections.eiTables[0];
  ASSERT_EQ(t.setCount(), 1);
  EXPECT_DOUBLE_EQ(t.sets[0].axialThrust, 250.0);
  EXPECT_EQ(t.sets[0].pointCount(), 3);
  // Zero curvature on the copied set: 3000 / 1.0E-5 = 3.0E8.
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*r.pd, 1, 0.0), 3000.0 / 1.0e-5);
  // 30 is the first value of the line after the name that NonlinearInput::text writes.
  EXPECT_DOUBLE_EQ(r.pd->sections.crossSections[0].referenceDiameter, 30.0);

  EXPECT_GE(r.find("      NONLINEAR EI INDEX  :     2"), 0);
  const int block = r.find("     * USER DEFINED NONLINEAR EI *");
  ASSERT_GE(block, 0);
  const std::vector<std::string> expected = {
      "     * USER DEFINED NONLINEAR EI *",
      "",
      "        SET          =      1",
      "",
      "        AXIAL THRUST =    100.0000   LBS",
      "",
      kEiHeading,
      kEiUnitsUs,
      "         1    " + rjust("0.00000", 14) + "    " + rjust("0.00000", 14) + " ",
      "         2    " + rjust("2.00000E-05", 14) + "    " + rjust("2000.00", 14) + "    " + rjust("1.00000E+08", 14) +
          " ",
      "",
  };
  ASSERT_LE(block + expected.size(), r.lines.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(r.lines[block + k], expected[k]) << k;
  // No internally generated block appears: the only nonlinear section takes a user set.
  EXPECT_LT(r.find("     * INTERNALLY GENERATED NONLINEAR EI *"), 0);
}

// The carry-over is held in pd, which the one SectionRun keeps across both runs.
TEST(SectionsRecords, UserSetsCarryOverToALaterProblem) {
  // Problem 1 reads two user sets; problem 2 reads none, and its type-10
  // section still finds set 2 where problem 1 left it.
  NonlinearInput user;
  user.type = "10";
  user.eiIndexAndMarker = "2 0";
  SectionRun r;
  // Problem 1 holds one type-10 section, the user-set line, set 1, then set 2 with 3000 at 1.0E-5,
  // and an empty table group.
  r.run("0 20 1\n" + user.text() + "0\n100\n0 2\n0 0\n2000 2.0E-5\n250\n0 2\n0 0\n3000 1.0E-5\n0 0\n", 1, 1, 1, 2);
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  // Problem 2 asks for no user sets, so its input has no user-set lines at all.
  r.run("0 20 1\n" + user.text() + "0 0\n", 1, 1, 1, 0);
  ASSERT_FALSE(r.stopped) << r.stopMessage;
  // 3000 / 1.0E-5 = 3.0E8 and the thrust of 250 both come from problem 1's set 2.
  EXPECT_DOUBLE_EQ(nonlinearEiAt(*r.pd, 1, 0.0), 3000.0 / 1.0e-5);
  EXPECT_DOUBLE_EQ(r.pd->sections.eiTables[0].sets[0].axialThrust, 250.0);
}

// Every case must end the run. Too-large counts are recognised by the storage message, and each
// other case by a part of the RunStop text naming the record or value involved.
TEST(SectionsRecords, BadInputEndsTheRunWithAMessage) {
  NonlinearInput user;
  user.type = "10";
  user.eiIndexAndMarker = "3 0";
  const std::string plain = elastic("0", "0 0 0 0 0 0 0 0 0");
  struct Case {
    const char* what;
    std::string input;
    int numWall, numCross, userSets;
    bool tooMuch;  // the storage message, else a message naming:
    const char* messagePart;
  };
  // The count cases supply little or no input for what they declare, so the storage message
  // follows from the counts themselves. These are 21 wall or cross sections, 101 sets, 201 points,
  // 21 user sets and 101 user points.
  const Case cases[] = {
      {"21 wall sections", "0 20 1\n", 21, 1, 0, true, ""},
      {"21 cross sections", "0 20 1\n", 1, 21, 0, true, ""},
      {"wall section names cross section 2 of 1", "0 20 2\n" + plain + "0 0\n", 1, 1, 0, false, "WALL SECTION 1"},
      {"wall section names cross section 0", "0 20 0\n" + plain + "0 0\n", 1, 1, 0, false, "CROSS SECTION 0"},
      {"wall section of no length", "20 20 1\n" + plain + "0 0\n", 1, 1, 0, false, "BOTTOM DEPTH"},
      {"elastic type 7", "0 20 1\n" + elastic("7", "0 0 0 0 0 0 0 0 0") + "0 0\n", 1, 1, 0, false, "RECORD A"},
      {"nonlinear type 11",
       "0 20 1\n" +
           [] {
             NonlinearInput n;
             n.type = "11";
             return n.text();
           }() +
           kUsableTable,
       1, 1, 0, false, "RECORD N2"},
      {"101 sets", "0 20 1\n" + plain + "0 101\n", 1, 1, 0, true, ""},
      {"201 points", "0 20 1\n" + NonlinearInput{}.text() + "0 1\n0 0\n0 201\n", 1, 1, 0, true, ""},
      {"21 user sets", "0 20 1\n" + plain + "0\n", 1, 1, 21, true, ""},
      {"101 user points", "0 20 1\n" + plain + "0\n0\n0 101\n", 1, 1, 1, true, ""},
      {"nonlinear table with one point", "0 20 1\n" + NonlinearInput{}.text() + "0 1\n0 0\n0 1\n5 1.0E-5\n", 1, 1, 0,
       false, "FEWER THAN 2 POINTS"},
      {"nonlinear section with no set", "0 20 1\n" + NonlinearInput{}.text() + "0 0\n", 1, 1, 0, false,
       "FEWER THAN 2 POINTS"},
      {"zero second curvature", "0 20 1\n" + NonlinearInput{}.text() + "0 1\n0 0\n0 2\n0 0\n0 0\n", 1, 1, 0, false,
       "CURVATURE OF POINT 2"},
      {"type 10 names set 3 of 1", "0 20 1\n" + user.text() + "0\n0\n0 2\n0 0\n1 1.0E-5\n0 0\n", 1, 1, 1, false,
       "NONLINEAR EI INDEX 3"},
      {"file ends inside record D", "0 20 1\n1 1 0 0\n'CUT'\n1 2 3 4 5 6 7 8\n1 2 3\n", 1, 1, 0, false, "RECORD D"},
      {"file ends inside the bar records",
       "0 20 1\n" +
           [] {
             NonlinearInput n;
             n.reinforcement = "0 3";
             n.bars = "7 1 0.79 1 1\n";
             std::string t = n.text();
             // Keeps the text up to the end of the first bar record; 13 is that record's length
             // with its newline. The input therefore ends with two of the three bars unread.
             return t.substr(0, t.find("7 1 0.79 1 1\n") + 13);
           }(),
       1, 1, 0, false, "BAR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionRun r;
    // Units code 1 throughout; only the counts and the user sets vary.
    r.run(c.input, c.numWall, c.numCross, 1, c.userSets);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.tooMuch, c.tooMuch);
    // messagePart is empty for the storage cases and is checked only for the others.
    if (!c.tooMuch) {
      EXPECT_NE(r.stopMessage.find(c.messagePart), std::string::npos) << r.stopMessage;
    }
  }
}
}  // namespace
}  // namespace torvek
