// User p-y curves, and the reading back of the p-y curve file.
//
// The p-y curve file (written by the generator, read back here) holds
// free-format records, from its beginning:
//   count record:        K                     total number of curves (user curves + generated)
//   per user curve i = 1 .. NU (first):
//     header record:     station  m            the curve's station and its number of points
//     m point records:   index  p  y           p and y already multiplied by the curve's
//                                              p- and y-multipliers (p per unit length)
//   per generated curve (after the user curves):
//     header record:     X  34                 depth of the generation depth below the top of
//                                              the wall (increment-length unit) and the count 34
//     34 point records:  index  p  y           records 1-17 the excavation side, 18-34 the
//                                              backfill side, each half in increasing deflection
// The index field is not used when reading (records are counted). A generated
// curve becomes 33 points from the most negative deflection to the most
// positive: the backfill records 34 down to 18 with y negated, then the
// excavation records 2 to 17 with p negated (record 1, the origin, is dropped).
#include "input/user_pycurves.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "torvek/input_description.h"
#include "text/free_record.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

// A value for a message line, in its shortest plain form (never through the
// host's locale).
std::string shortValue(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  std::string text(buf, r.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';  // as the report writes exponents
  return text;
}

// Names a curve for a message: its number, station and the line of its
// record. The text is built only when a message needs it.
struct CurveName {
  const char* kind;
  int32_t i;
  int32_t station;
  const std::string& source;  // the file's name
  int line;
  std::string text() const {
    return std::string(kind) + " " + std::to_string(i) + " AT STATION " + std::to_string(station) + " (" +
           (source.empty() ? std::string("INPUT") : source) + ", LINE " + std::to_string(line) + ")";
  }
};

CurveName curveName(const char* kind, int32_t i, int32_t station, const LineSource& source) {
  return CurveName{kind, i, station, source.name(), source.lineNumber()};
}

// Rejects a curve whose point count does not fit the store or cannot form a
// segment. `what` names the curve for the message.
void checkPointCount(ProblemData& pd, int32_t n, const CurveName& what) {
  if (n > kMaxPyPoints) {
    tooMuchData(pd, what.text(), 0, std::to_string(n) + " POINTS GIVEN; A CURVE HOLDS " + std::to_string(kMaxPyPoints));
  }
  if (n < 2) {
    inputError("ERROR -- " + what.text() + " HAS " + std::to_string(n) +
               " POINTS -- A P-Y CURVE NEEDS AT LEAST 2 POINTS");
  }
}

// The curve count must fit the test the system makes (400) and the store (200).
void checkCurveCount(ProblemData& pd, int32_t count, std::string_view record, int line) {
  if (count > kPyCurveCountLimit || count > kMaxPyCurves) {
    tooMuchData(pd, record, line,
                std::to_string(count) + " P-Y CURVES; THE CURVE STORE HOLDS " + std::to_string(kMaxPyCurves));
  }
}

// A curve above the top of the wall would put its springs outside the station
// arrays. The order of the stations is left to the iteration: curves that act
// at their own station only may come in any order, and a continued curve
// followed by one above it stops the problem there with "ERROR STOP --
// STATIONS NOT IN ORDER", once the whole input has been echoed.
void checkStation(int32_t station, const CurveName& what) {
  if (station < 0) {
    inputError("ERROR -- " + what.text() + ": STATION " + std::to_string(station) + " LIES ABOVE THE TOP OF THE WALL");
  }
}

// Deflections must increase (equal neighbours give a segment without spring).
void checkDeflectionsIncrease(const PyCurve& c, const CurveName& what) {
  for (int j = 1; j < c.pointCount; ++j) {
    if (!(c.y[j] >= c.y[j - 1])) {
      inputError("ERROR -- " + what.text() + ": DEFLECTIONS DECREASE FROM POINT " + std::to_string(j) + " TO POINT " +
                 std::to_string(j + 1));
    }
  }
}

// The soil resists the deflection: along increasing deflection the
// resistance never rises (a rise is a spring of negative stiffness, which
// pushes the wall on instead of holding it).
void checkResistanceOpposes(const PyCurve& c, double h, const CurveName& what) {
  for (int j = 1; j < c.pointCount; ++j) {
    if (c.y[j] > c.y[j - 1] && c.p[j] > c.p[j - 1]) {
      inputError("ERROR -- " + what.text() + ": THE RESISTANCE RISES FROM " + shortValue(c.p[j - 1] / h) +
                 " AT POINT " + std::to_string(j) + " TO " + shortValue(c.p[j] / h) + " AT POINT " +
                 std::to_string(j + 1) + " -- IT MUST OPPOSE THE DEFLECTION (P FALLING AS Y RISES)");
    }
  }
}

// One user curve as the input gives it: its points unmultiplied, and the
// curve's multipliers (p per unit length).
struct UserCurve {
  int32_t station = 0;
  int32_t pointCount = 0;
  int32_t continued = 0;
  int line = 0;            // of the curve record
  bool accepted = false;   // the curve record read and passed its checks
  int32_t pointsRead = 0;  // point records read so far
  double pMult = 0.0, yMult = 0.0;
  std::array<double, kMaxPyPoints> y{};
  std::array<double, kMaxPyPoints> p{};
};

// Reads user curve i (0-based) of the input into `c`: its curve record,
// checked, and its point records, each echoed as it is read. `previousFlag`
// is the continuation flag of the curve before (the echo's layout follows
// it). A stop inside the curve leaves in `c` what was read.
void readUserCurve(ProblemData& pd, int32_t i, bool withGenerator, int32_t previousFlag, UserCurve& c) {
  OutputChannel& rep = pd.files.report;
  const UnitLabels& L = pd.labels;
  // Curve record: station, number of points, p-multiplier, y-multiplier.
  int32_t station = 0, n = 0;
  double pMult = 0.0, yMult = 0.0;
  readFree(pd.files.input, kPyCurveGroup, {&station, &n, &pMult, &yMult});
  const CurveName what = curveName("USER P-Y CURVE", i + 1, station, pd.files.input);
  checkPointCount(pd, n, what);
  checkStation(station, what);
  if (!(pMult > 0.0) || !(yMult > 0.0)) {
    inputError("ERROR -- " + what.text() + ": THE P-MULTIPLIER " + shortValue(pMult) + " AND THE Y-MULTIPLIER " +
               shortValue(yMult) + " MUST BE GREATER THAN ZERO");
  }
  c.accepted = true;
  c.station = station;
  c.line = what.line;
  c.pointCount = n;
  c.pMult = pMult;
  c.yMult = yMult;
  // Curves at or below the excavation act over the range down to the next curve.
  c.continued = withGenerator ? 1 : (station * pd.geometry.incrementLength >= pd.geometry.excavationDepth ? 1 : 0);

  rep.write("(//'     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER','      POINTS     ')");
  if (withGenerator || previousFlag != 0) {
    rep.write("(9X,I4,I3,5X,1P,2E14.3,(10X,I3))", {station, c.continued, pMult, yMult, n});
  } else if (c.continued == 0) {
    rep.write("(5X,2I4,I3,5X,2E14.3,(8X,I4))", {station, station, c.continued, pMult, yMult, n});
  } else {
    rep.write("(5X,I4,4X,I3,5X,1P,2E14.3,(10X,I3))", {station, c.continued, pMult, yMult, n});
  }
  rep.write("(/18X,'    Y    ',12X,'   P    '/18X,2X,A3,16X,A4,A1,A2/18X,'---------',12X,'--------')",
            {L.lengthLabel3, L.forceLabel4, L.slashLabel, L.lengthLabel2});
  for (int32_t j = 0; j < n; ++j) {
    // Point record: y, p (unmultiplied).
    double y = 0.0, p = 0.0;
    readFree(pd.files.input, kPyPointGroup, {&y, &p});
    rep.write("(17X,1P,E10.3,10X,1P,E10.3)", {y * yMult, p * pMult});
    c.y[j] = y;
    c.p[j] = p;
    c.pointsRead = j + 1;
  }
}

// The curve in the store at `slot` (p times h, force per station), and in
// the plot-data file's p-y block (the points read, when the input broke off
// inside the curve).
void storeUserCurve(ProblemData& pd, int32_t slot, const UserCurve& u) {
  if (!u.accepted) return;
  const double h = pd.geometry.incrementLength;
  PyCurve& c = pd.pyCurves.curves[slot];
  c.pointCount = u.pointCount;
  c.fromStation = c.toStation = u.station;
  c.continued = u.continued;
  c.line = u.line;
  writeFreeRecord(pd.files.plot, {u.station, u.pointCount});
  for (int32_t j = 0; j < u.pointsRead; ++j) {
    writeFreeRecord(pd.files.plot, {u.y[j] * u.yMult, u.p[j] * u.pMult});
    c.y[j] = u.yMult * u.y[j];
    c.p[j] = h * u.pMult * u.p[j];
  }
}

// The generator's copy of user curve i (multiplied, per unit length). It is
// kept whether or not the generator runs: the results name each user
// curve's station from it.
void keepGeneratorCopy(ProblemData& pd, int32_t i, const UserCurve& u) {
  GeneratorUserCurve& g = pd.pyGen.userCurves[i];
  g.station = u.station;
  g.pointCount = u.pointCount;
  for (int32_t j = 0; j < u.pointCount; ++j) {
    g.y[j] = u.y[j] * u.yMult;
    g.p[j] = u.p[j] * u.pMult;
  }
}

// The curve handed to the generator as its user curve i; the store's slot i
// holds it too, for the checks.
void handToGenerator(ProblemData& pd, int32_t i, const UserCurve& u) {
  const double h = pd.geometry.incrementLength;
  PyCurve& c = pd.pyCurves.curves[i];
  c.pointCount = u.pointCount;
  c.fromStation = c.toStation = u.station;
  c.continued = u.continued;
  c.line = u.line;  // kept when the curve is read back from the p-y curve file
  for (int32_t j = 0; j < u.pointCount; ++j) {
    c.y[j] = u.yMult * u.y[j];
    c.p[j] = h * u.pMult * u.p[j];
  }
}

// Reads the user curves of the input file, echoing them. Without the
// generator each curve goes to the store and to the plot-data file; with it
// each curve is handed to the generator.
void readAndStoreUserCurves(ProblemData& pd, bool withGenerator) {
  const int32_t NU = pd.control.numUserPyCurves;
  const double h = pd.geometry.incrementLength;
  pd.files.report.write(
      "(//6X,'**************************************************'/6X,'*     INPUTTED  SOIL "
      "RESISTANCE (P-Y) CURVES     *'/6X,'**************************************************'/)");
  checkCurveCount(pd, NU, kControlGroup, pd.run.controlRecordLine);
  // Soil-movement springs (earth-pressure option 4) already hold the first
  // places of the store; the input curves follow them.
  const int32_t first = withGenerator ? 0 : pd.pyCurves.soilMovementCount;
  checkCurveCount(pd, first + NU, kControlGroup, pd.run.controlRecordLine);
  if (!withGenerator) writeFreeRecord(pd.files.plot, {pd.control.unitsCode, NU});

  int32_t previousFlag = 0;
  for (int32_t i = 0; i < NU; ++i) {
    UserCurve u;
    try {
      readUserCurve(pd, i, withGenerator, previousFlag, u);
    } catch (const RunStop&) {
      // The plot-data file keeps what was read of a curve the input broke
      // off in, as it stood when the run stopped.
      if (!withGenerator) storeUserCurve(pd, first + i, u);
      throw;
    }
    const CurveName what{"USER P-Y CURVE", i + 1, u.station, pd.files.input.name(), u.line};
    previousFlag = u.continued;
    keepGeneratorCopy(pd, i, u);
    if (withGenerator) {
      handToGenerator(pd, i, u);
    } else {
      storeUserCurve(pd, first + i, u);
    }
    const PyCurve& c = pd.pyCurves.curves[first + i];
    checkDeflectionsIncrease(c, what);
    if (h > 0.0) checkResistanceOpposes(c, h, what);
  }
  if (!withGenerator) pd.pyCurves.count = first + NU;
}

}  // namespace

void readPyCurveFile(ProblemData& pd, int32_t numUser) {
  const double h = pd.geometry.incrementLength;
  const bool movementInput = pd.control.earthPressureOption == 4;
  const bool withUser = numUser > 0;
  OutputChannel& plot = pd.files.plot;

  LineSource file;
  if (!openIntermediateForReading(pd, file, IntermediateFile::PyCurves)) {
    fileFailure("P-Y CURVE FILE", pd.files.pyCurveFileName(), "THE FILE CANNOT BE OPENED FOR READING");
  }
  int32_t K = 0;
  readFree(file, "P-Y CURVE FILE COUNT RECORD", {&K});
  pd.files.err() << freeRecordText({K}) << '\n';
  writeFreeRecord(plot, {pd.control.unitsCode, withUser && movementInput ? K - numUser : K});

  if (K < 0) endRun();
  checkCurveCount(pd, K, "P-Y CURVE FILE COUNT RECORD", file.lineNumber());
  if (K == 0) pd.files.report.write("(/'                    ')");

  for (int32_t k = 0; k < K; ++k) {
    PyCurve& c = pd.pyCurves.curves[k];
    c.continued = 1;
    if (k < numUser) {
      // User curve: header (station, m), m records (index, p, y), multiplied already.
      int32_t station = 0, m = 0;
      readFree(file, "P-Y CURVE FILE USER CURVE HEADER", {&station, &m});
      const CurveName what = curveName("USER P-Y CURVE", k + 1, station, file);
      checkPointCount(pd, m, what);
      checkStation(station, what);
      c.pointCount = m;
      c.fromStation = c.toStation = station;
      const bool plotted = !movementInput;
      // The header carries no depth; the depth of the curve's station stands in.
      if (plotted) writeFreeRecord(plot, {station * h, m});
      for (int32_t j = 0; j < m; ++j) {
        int32_t index = 0;
        double p = 0.0, y = 0.0;
        readFree(file, "P-Y CURVE FILE POINT RECORD", {&index, &p, &y});
        c.y[j] = y;
        c.p[j] = p;
        if (plotted) writeFreeRecord(plot, {c.y[j], c.p[j]});
        c.p[j] *= h;
      }
      checkDeflectionsIncrease(c, what);
    } else {
      // Generated curve: header (X, 34), 34 records (index, p, y).
      double X = 0.0;
      int32_t count = 0;
      readFree(file, "P-Y CURVE FILE GENERATED CURVE HEADER", {&X, &count});
      const int32_t station = stationOfDepth(X, h);
      const CurveName what = curveName("GENERATED P-Y CURVE", k + 1 - numUser, station, file);
      checkStation(station, what);
      std::array<double, 35> a{}, b{};  // a(i) = p, b(i) = y of record i = 1 .. 34
      for (int i = 1; i <= 34; ++i) {
        int32_t index = 0;
        readFree(file, "P-Y CURVE FILE POINT RECORD", {&index, &a[i], &b[i]});
      }
      c.pointCount = 33;
      c.fromStation = c.toStation = station;
      c.line = 0;
      // Backfill half (records 34 down to 18), then the excavation half (2 to 17).
      for (int j = 1; j <= 17; ++j) {
        c.y[j - 1] = -b[35 - j];
        c.p[j - 1] = a[35 - j];
      }
      for (int j = 18; j <= 33; ++j) {
        c.y[j - 1] = b[j - 16];
        c.p[j - 1] = -a[j - 16];
      }
      if (withUser) {
        writeFreeRecord(plot, {X, 33});
      } else {
        plot.write("(1X,F10.2,1X,I5)", {X, 33});
      }
      for (int j = 0; j < 33; ++j) {
        writeFreeRecord(plot, {c.y[j], c.p[j]});
        c.p[j] *= h;
      }
      checkDeflectionsIncrease(c, what);
    }
    pd.pyCurves.count = k + 1;
  }
  file.close();
}

void startPyCurveStore(ProblemData& pd) {
  const ProblemControl& ctl = pd.control;
  pd.pyCurves.count = pd.pyCurves.soilMovementCount;
  // A problem without curves of its own still gives the plot-data file its
  // (empty) p-y block.
  if (ctl.pyCurveOption == 0 && ctl.numUserPyCurves == 0) writeFreeRecord(pd.files.plot, {ctl.unitsCode, 0});
}

void readUserPyCurves(ProblemData& pd) {
  const ProblemControl& ctl = pd.control;
  if (ctl.numUserPyCurves <= 0 || ctl.pyCurveOption > 2) return;
  readAndStoreUserCurves(pd, ctl.pyCurveOption == 2);
}

}  // namespace torvek
