/*
 * Turns tie-back and strut records into horizontal springs and prestress loads at a wall station,
 * echoes them as report tables, and reads the wales group. makeSupport checks a record, maps its
 * depth to a station and scales stiffness and prestress from one support per spacing to the
 * analysis width. writeSupportTables reads pd.loads.supports as tie-backs first, then struts, so
 * whoever fills that array must keep this order. readWalesRecords reads a count, then that many
 * records.
 */
#include "input/supports_input.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "input/constants.h"
#include "input/range_spreading.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

// Zero spacing, unbonded length or width stop the run before any division. SI example: area 0.001,
// modulus 2E8, angle 0, unbonded length 10, spacing 2, width 1 gives stiffness
// 0.001*2E8*1/(10*2/1) = 1E4, and prestress 100 gives load -100*(1/2)*1 = -50.
Support makeSupport(const ProblemData& pd, const SupportRecord& r, const std::string& record) {
  const bool us = pd.control.unitsUS();
  const double h = pd.geometry.incrementLength;
  const double w = pd.geometry.analysisWidth;
  if (r.spacing == 0.0) inputError(record + ": THE SPACING IS ZERO");
  if (r.unbondedLength == 0.0) inputError(record + ": THE UNBONDED LENGTH IS ZERO");
  if (w == 0.0) inputError(record + ": THE ANALYSIS WIDTH OF THE WALL GEOMETRY RECORD IS ZERO");
  // A negative area, modulus, unbonded length or spacing makes a spring of
  // negative stiffness: a support that pushes the wall on.
  const std::pair<double, const char*> positive[] = {
      {r.area, "AREA"}, {r.modulus, "ELASTIC MODULUS"}, {r.unbondedLength, "UNBONDED LENGTH"}, {r.spacing, "SPACING"}};
  for (const auto& [v, name] : positive) {
    if (v < 0.0) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.6G", v);
      inputError(record + ": THE " + name + " " + buf + " IS NEGATIVE");
    }
  }

  Support s;
  s.depth = r.depth;
  // In US units the depth is in feet and is turned into inches, the unit of the increment length
  // h.
  s.station = stationOfDepth(us ? r.depth * 12.0 : r.depth, h);
  s.angle = r.angle;
  s.spacing = r.spacing;
  s.area = r.area;
  s.modulus = r.modulus;
  s.unbondedLength = r.unbondedLength;
  s.prestressForce = r.prestress;
  // Only the horizontal component of the axial stiffness and prestress enters the wall; the angle
  // is in degrees.
  const double c = std::cos(r.angle * kPi / 180.0);
  // Spacing and unbonded length are in feet in US customary units, where the
  // wall quantities are in inches and pounds.
  if (us) {
    // Both feet values are multiplied by 12, so the ratio spacing/width is taken in inches on both
    // sides.
    s.springStiffness = r.area * r.modulus * c / (12.0 * r.unbondedLength * (12.0 * r.spacing / w));
    s.horizontalPrestressLoad = -r.prestress * (w / (12.0 * r.spacing)) * c;
  } else {
    s.springStiffness = r.area * r.modulus * c / (r.unbondedLength * r.spacing / w);
    s.horizontalPrestressLoad = -r.prestress * (w / r.spacing) * c;
  }
  // A strut has no prestress: its load is zero, not a negative zero from
  // the sign of the formula.
  if (r.prestress == 0.0) s.horizontalPrestressLoad = 0.0;
  return s;
}

namespace {

void writeWalesLine(ProblemData& pd) {
  // A walesOption of zero or less writes no line; walesSupport 1 means simply supported, any other
  // value continuous span.
  if (pd.control.walesOption <= 0) return;
  if (pd.control.walesSupport == 1) {
    pd.files.report.write("(/6X,'* CONSIDER WALES AS SIMPLY SUPPORTED')");
  } else {
    pd.files.report.write("(/6X,'* CONSIDER WALES AS CONTINUOUS SPAN ')");
  }
}

}  // namespace

void writeSupportTables(ProblemData& pd) {
  OutputChannel& out = pd.files.report;
  const UnitLabels& L = pd.labels;
  const int numTieBacks = pd.control.numTieBacks;
  const int numStruts = pd.control.numStruts;

  if (numTieBacks > 0) {
    out.write(
        "(///6X,50('*')/6X,'*                  TIE BACK DATA                 *'/6X,50('*')/"
        "/6X,'   DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.  ','  ANCHOR  PRESTRESS.'"
        "/6X,'                      MODULUS    LENGTH    ANGLE   ',' SPACING    FORCE')");
    out.write("(6X,4X,A2,7X,A2,A2,A1,2X,A4,A1,A2,A2,A1,5X,A2,7X,'DEG',7X,A2,6X,A4)",
              {L.depthLabel2, L.lengthLabel2, L.powerLabel, L.twoLabel, L.forceLabel4, L.slashLabel, L.lengthLabel2,
               L.powerLabel, L.twoLabel, L.depthLabel2, L.depthLabel2, L.forceLabel4});
    // Tie-backs fill slots 0 to numTieBacks-1 of the support array.
    for (int i = 0; i < numTieBacks; ++i) {
      const Support& s = pd.loads.supports[static_cast<size_t>(i)];
      out.write("(6X,1P,7E10.3)", {s.depth, s.area, s.modulus, s.unbondedLength, s.angle, s.spacing, s.prestressForce});
    }
    writeWalesLine(pd);
  }

  if (numStruts > 0) {
    out.write(
        "(///6X,50('*')/6X,'*               STRUT/RAKER DATA                 *'/6X,50('*')/"
        "/6X,'   DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.  ','  ANCHOR  '"
        "/6X,'                      MODULUS    LENGTH    ANGLE   ',' SPACING  ')");
    out.write("(6X,4X,A2,7X,A2,A2,A1,2X,A4,A1,A2,A2,A1,5X,A2,7X,'DEG',7X,A2)",
              {L.depthLabel2, L.lengthLabel2, L.powerLabel, L.twoLabel, L.forceLabel4, L.slashLabel, L.lengthLabel2,
               L.powerLabel, L.twoLabel, L.depthLabel2, L.depthLabel2});
    // Struts follow the tie-backs in the same array; their table has no prestress column.
    for (int i = numTieBacks; i < numTieBacks + numStruts; ++i) {
      const Support& s = pd.loads.supports[static_cast<size_t>(i)];
      out.write("(6X,1P,7E10.3)", {s.depth, s.area, s.modulus, s.unbondedLength, s.angle, s.spacing});
    }
    writeWalesLine(pd);
  }
}

void readWalesRecords(ProblemData& pd) {
  LineSource& in = pd.files.input;
  LoadData& loads = pd.loads;
  int32_t count = 0;
  // Wales count: number of wales records.
  readFree(in, kWalesCountGroup, {&count});
  // The count is checked before the loop, so every record index stays inside the wales table.
  if (count < 0 || count > kMaxWales) {
    inputError("WALES COUNT RECORD, LINE " + std::to_string(in.lineNumber()) + ": " + std::to_string(count) +
               " WALES RECORDS GIVEN; THE TABLE HOLDS 0 TO " + std::to_string(kMaxWales));
  }
  for (int i = 0; i < count; ++i) {
    WalesRecord& wr = loads.wales[static_cast<size_t>(i)];
    // Wales record: one integer, three reals (stored; no computation reads them).
    readFree(in, kWalesGroup, {&wr.code, &wr.a, &wr.b, &wr.c});
  }
  // numWales is set only after every record is read; a stop inside the loop leaves the previous
  // value.
  loads.numWales = count;
}

}  // namespace torvek
