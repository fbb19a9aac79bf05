#include "input/stiffness_loads.h"

#include <algorithm>
#include <string>

#include "input/range_spreading.h"
#include "input/supports_input.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

void writeStiffnessHeader(ProblemData& pd) {
  OutputChannel& out = pd.files.report;
  const UnitLabels& L = pd.labels;
  out.write(
      "(///6X,50('*')/6X,'*        STIFFNESS AND LOAD DATA                 *'/6X,50('*')/"
      "/6X,'EI - FLEXURAL RIGIDITY,  Q - TRANSVERSE LOAD,'"
      "/6X,'S - STIFFNESS OF TRANSVERSE RESISTANCE,'"
      "/6X,'T - TORQUE,              P - AXIAL LOAD,'"
      "/6X,'R - STIFFNESS OF TORSIONAL RESISTANCE.'//"
      "/'     FROM TO CONTD     EI         Q        S','        T         R         P')");
  out.write("(18X,A4,A1,A2,A2,A1,4X,A4,4X,A4,A1,A2,3X,A3,A1,A3,2X,A3,A1,A3,4X,A4)",
            {L.forceLabel4, L.dashLabel, L.lengthLabel2, L.powerLabel, L.twoLabel,  // EI
             L.forceLabel4,                                                         // Q
             L.forceLabel4, L.slashLabel, L.lengthLabel2,                           // S
             L.lengthLabel3, L.dashLabel, L.forceLabel3,                            // T
             L.lengthLabel3, L.dashLabel, L.forceLabel3,                            // R
             L.forceLabel4});                                                       // P
}

// EI already built at a station, for the echo (zero off the station arrays).
double builtEI(const ProblemData& pd, int station) {
  return station >= kFirstStation && station <= kLastStation ? pd.EI[station] : 0.0;
}

void checkContinuationCode(int K, const std::string& record) {
  if (K != 1 && K != 2) {
    inputError(record + ": CONTINUATION CODE " + std::to_string(K) + "; IT MUST BE 1 OR 2");
  }
}

// Rigidity from the wall sections: each section is a chain of two range
// records, top (K = 2) to bottom (K = 1), so EI varies linearly down the
// section with half values at its end stations; sections that meet at a
// station together give it full rigidity.
void buildRigidity(ProblemData& pd) {
  const bool us = pd.control.unitsUS();
  const double h = pd.geometry.incrementLength;
  const int numSections = pd.control.numWallSections;
  const int numCross = std::min<int>(pd.control.numCrossSections, kMaxCrossSections);
  if (numSections < 0 || numSections > kMaxWallSections) {
    inputError(
        kControlGroup, pd.run.controlRecordLine,
        std::to_string(numSections) + " WALL SECTIONS GIVEN; THE TABLE HOLDS 0 TO " + std::to_string(kMaxWallSections));
  }
  for (int k = 0; k < numSections; ++k) {
    const WallSection& ws = pd.sections.wallSections[static_cast<size_t>(k)];
    const std::string record = "WALL SECTION " + std::to_string(k + 1) + ", LINE " + std::to_string(ws.line);
    if (ws.crossSectionNumber < 1 || ws.crossSectionNumber > numCross) {
      inputError(record + ": CROSS SECTION " + std::to_string(ws.crossSectionNumber) + " DOES NOT EXIST");
    }
    const CrossSection& cs = pd.sections.crossSections[static_cast<size_t>(ws.crossSectionNumber - 1)];
    // Section depths are in feet in US customary units.
    const int top = stationOfDepth(us ? ws.topDepth * 12.0 : ws.topDepth, h);
    const int bottom = stationOfDepth(us ? ws.bottomDepth * 12.0 : ws.bottomDepth, h);
    RangeValues topValues, bottomValues;
    topValues.EI = cs.modulusTop * cs.inertiaTop;
    bottomValues.EI = cs.modulusBottom * cs.inertiaBottom;

    RangeChain chain;
    writeRangeEcho(pd, chain.lineType(2), top, top, 2, topValues.EI, topValues);
    chain.apply(pd, 2, top, top, topValues, kRangeEI, record);
    writeRangeEcho(pd, chain.lineType(1), bottom, bottom, 1, bottomValues.EI, bottomValues);
    chain.apply(pd, 1, top, bottom, bottomValues, kRangeEI, record);
  }
}

// Load group: transverse load, couple and axial load over station ranges.
int readLoadGroup(ProblemData& pd) {
  LineSource& in = pd.files.input;
  LoadData& loads = pd.loads;
  const double h = pd.geometry.incrementLength;
  int32_t count = 0;
  // Load count: number of load records.
  readFree(in, kLoadCountGroup, {&count});
  if (count < 0) {
    inputError("LOAD COUNT RECORD, LINE " + std::to_string(in.lineNumber()) + ": " + std::to_string(count) +
               " LOAD RECORDS GIVEN");
  }
  loads.couples.clear();
  loads.numLoadRecords = 0;
  RangeChain chain;
  for (int i = 1; i <= count; ++i) {
    int32_t K = 0, from = 0, to = 0;
    double Q = 0.0, T = 0.0, P = 0.0;
    // Load record: K, from-station, to-station, Q, T, P.
    readFree(in, kLoadGroup, {&K, &from, &to, &Q, &T, &P});
    const std::string record = recordAt(pd, kLoadGroup, i);
    checkContinuationCode(K, record);

    // The couple as its equivalent force pair, for the shear and net force
    // of the results.
    loads.couples.push_back(T != 0.0 ? CoupleEntry{from, T / (2.0 * h)} : CoupleEntry{0, 0.0});
    loads.numLoadRecords = static_cast<int32_t>(loads.couples.size());
    if (i == 1 && from == to) loads.firstSupportDepth = from * h;
    if (i == count && from == to) loads.lastSupportDepth = from * h;

    const int type = chain.lineType(K);
    writeRangeEcho(pd, type, from, to, K, builtEI(pd, from), RangeValues{0.0, Q, 0.0, T, 0.0, P});
    // An axial load is read as compression positive; the equations take it
    // tension positive.
    chain.apply(pd, K, from, to, RangeValues{0.0, Q, 0.0, T, 0.0, -P}, kRangeQ | kRangeT | kRangeP, record);
  }
  if (chain.isOpen()) {
    inputError(recordAt(pd, kLoadGroup, count) +
               ": CONTINUATION CODE 2 ON THE LAST LOAD RECORD LEAVES ITS RANGE UNFINISHED");
  }
  return count;
}

// Restraint group: springs and rotational restraints over station ranges,
// then the tie-backs and the struts, each a spring and a prestress load at
// its station.
int readRestraintGroup(ProblemData& pd) {
  LineSource& in = pd.files.input;
  LoadData& loads = pd.loads;
  const double h = pd.geometry.incrementLength;
  const int numTieBacks = pd.control.numTieBacks;
  const int numStruts = pd.control.numStruts;
  // Each count is tested alone first: the sum of two wild counts would overflow.
  if (numTieBacks < 0 || numStruts < 0 || numTieBacks > kMaxSupports || numStruts > kMaxSupports - numTieBacks) {
    inputError(kControlGroup, pd.run.controlRecordLine,
               std::to_string(numTieBacks) + " TIE BACKS AND " + std::to_string(numStruts) +
                   " STRUTS GIVEN; THE TABLE HOLDS 0 TO " + std::to_string(kMaxSupports) + " TOGETHER");
  }
  int32_t m = 0;
  // Restraint count: number of restraint records.
  readFree(in, kRestraintCountGroup, {&m});
  if (m < 0 || m > kMaxRestraints) {
    inputError("RESTRAINT COUNT RECORD, LINE " + std::to_string(in.lineNumber()) + ": " + std::to_string(m) +
               " RESTRAINT RECORDS GIVEN; THE TABLE HOLDS 0 TO " + std::to_string(kMaxRestraints));
  }
  const int total = m + numTieBacks + numStruts;
  loads.numRestraints = 0;
  loads.numSupports = 0;
  RangeChain chain;
  for (int i = 1; i <= total; ++i) {
    int32_t K = 1, from = 0, to = 0;
    RangeValues values;
    std::string record;
    if (i <= m) {
      // Restraint record: from-station, to-station, K, S, R.
      readFree(in, kRestraintGroup, {&from, &to, &K, &values.S, &values.R});
      record = recordAt(pd, kRestraintGroup, i);
      checkContinuationCode(K, record);
      loads.restraints[static_cast<size_t>(i - 1)] = Restraint{from, to, values.S, values.R};
      loads.numRestraints = i;
    } else {
      const bool tieBack = i <= m + numTieBacks;
      SupportRecord r;
      if (tieBack) {
        // Tie-back record: depth, area, modulus, unbonded length, angle, spacing, prestress force.
        readFree(in, kTieBackGroup,
                 {&r.depth, &r.area, &r.modulus, &r.unbondedLength, &r.angle, &r.spacing, &r.prestress});
        record = recordAt(pd, kTieBackGroup, i - m);
      } else {
        // Strut record: depth, area, modulus, unbonded length, angle, spacing.
        readFree(in, kStrutGroup, {&r.depth, &r.area, &r.modulus, &r.unbondedLength, &r.angle, &r.spacing});
        record = recordAt(pd, kStrutGroup, i - m - numTieBacks);
      }
      if (chain.isOpen()) {
        // A restraint chain would otherwise be completed by the support's
        // spring, spreading it over the stations in between.
        inputError(record + ": THE LAST RESTRAINT RECORD HAS CONTINUATION CODE 2, SO ITS RANGE IS UNFINISHED");
      }
      const Support s = makeSupport(pd, r, record);
      loads.supports[static_cast<size_t>(loads.numSupports++)] = s;
      from = to = s.station;
      values.Q = s.horizontalPrestressLoad;
      values.S = s.springStiffness;
    }
    if (i == 1 && from == to) loads.firstSupportDepth = from * h;
    if ((i == m || i == total) && from == to) loads.lastSupportDepth = from * h;

    const int type = chain.lineType(K);
    writeRangeEcho(pd, type, from, to, K, builtEI(pd, from), values);
    chain.apply(pd, K, from, to, values, kRangeQ | kRangeS | kRangeT | kRangeR | kRangeP, record);
  }
  if (chain.isOpen()) {
    inputError(recordAt(pd, kRestraintGroup, m) +
               ": CONTINUATION CODE 2 ON THE LAST RESTRAINT RECORD LEAVES ITS RANGE UNFINISHED");
  }
  return total;
}

}  // namespace

void readStiffnessAndLoads(ProblemData& pd) {
  const int n = pd.geometry.numIncrements;
  if (n < 1 || n > kMaxIncrements || !(pd.geometry.incrementLength > 0.0)) {
    inputError(kGeometryGroup, pd.run.geometryRecordLine,
               std::to_string(n) + " INCREMENTS; THE STATION RANGES NEED 1 TO 408 INCREMENTS OF A POSITIVE LENGTH");
  }
  writeStiffnessHeader(pd);
  buildRigidity(pd);
  const int loadRecords = readLoadGroup(pd);
  const int restraintRecords = readRestraintGroup(pd);
  pd.loads.numStiffnessRecords = loadRecords + restraintRecords;
  writeSupportTables(pd);
  if (pd.control.walesOption > 0) readWalesRecords(pd);
}

}  // namespace torvek
