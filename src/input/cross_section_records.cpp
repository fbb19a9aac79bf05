// The cross-section records: A and B for every section, then C to H for an
// elastic section or N1 to N10 (with the bar, strand and carried value
// records they announce) for a nonlinear one. Every record is read in full,
// carried values included, so the records after it are found where they are.
#include <algorithm>
#include <cstdio>
#include <string>

#include "input/cross_sections.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

constexpr size_t kNameLength = 80;

struct Reader {
  ProblemData& pd;
  int32_t section;  // 1-based

  std::string group(const char* record) const {
    return "CROSS SECTION " + std::to_string(section) + " RECORD " + record;
  }
  void read(const char* record, std::initializer_list<FreeTarget> targets) {
    readFree(pd.files.input, group(record), targets);
  }
  void readName(const char* record, std::string& name) {
    read(record, {&name});
    if (name.size() > kNameLength) name.resize(kNameLength);
  }
  [[noreturn]] void bad(const char* record, const std::string& what) {
    inputError(group(record), pd.files.input.lineNumber(), what);
  }
  // The modulus and the moment of inertia of an elastic section that a wall
  // section uses (the wall sections come first in the input): EI of zero or
  // below leaves the wall without bending stiffness. A section no wall
  // section uses is only echoed and may hold anything.
  bool usedByAWallSection() const {
    const int32_t n = std::min<int32_t>(pd.control.numWallSections, kMaxWallSections);
    for (int32_t k = 0; k < n; ++k)
      if (pd.sections.wallSections[k].crossSectionNumber == section) return true;
    return false;
  }
  void requirePositive(const char* record, const char* name, double v) {
    if (!(v > 0.0) && usedByAWallSection()) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.6G", v);
      bad(record, std::string(name) + " " + buf + " MUST BE GREATER THAN ZERO");
    }
  }
  // `count` records of 5 values each (a carried value, diameter, area, y, z).
  void readBars(const char* record, int32_t count, std::vector<BarRecord>& bars) {
    bars.clear();
    for (int32_t b = 0; b < count; ++b) {
      BarRecord bar;
      read(record, {&bar.carried, &bar.diameter, &bar.area, &bar.y, &bar.z});
      bars.push_back(bar);
    }
  }
  // `count` records of one carried value each.
  void skipValues(const char* record, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      double carried = 0.0;
      read(record, {&carried});
    }
  }
};

// C: d0..d7. D: p0..p9, one further value, isTapered (one read). When
// tapered, E: d0..d7 and F: p0..p9 and one further value, for the bottom.
// G: AISC subtype, one carried integer, the AISC pipe wall thickness (real),
// then six integers: the AISC diameter marker, two carried, the sheet-pile
// source, the sheet-pile type, one carried. Counting the record's eight
// integers together, the marker is the third, the source the sixth and the
// type the seventh. H: the second name.
void readElastic(Reader& r, CrossSection& cs) {
  auto& d = cs.dimTop;
  auto& p = cs.propTop;
  r.read("C", {&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]});
  r.read("D", {&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], &p[9], &cs.furtherTop, &cs.isTapered});
  r.requirePositive("D", "MOMENT OF INERTIA", p[3]);
  r.requirePositive("D", "YOUNG MODULUS", p[8]);
  if (cs.isTapered >= 1) {
    auto& db = cs.dimBottom;
    auto& pb = cs.propBottom;
    r.read("E", {&db[0], &db[1], &db[2], &db[3], &db[4], &db[5], &db[6], &db[7]});
    r.read("F", {&pb[0], &pb[1], &pb[2], &pb[3], &pb[4], &pb[5], &pb[6], &pb[7], &pb[8], &pb[9], &cs.furtherBottom});
    r.requirePositive("F", "MOMENT OF INERTIA", pb[3]);
    r.requirePositive("F", "YOUNG MODULUS", pb[8]);
  } else {
    cs.dimBottom = cs.dimTop;
    cs.propBottom = cs.propTop;
    cs.furtherBottom = cs.furtherTop;
  }
  r.read("G", {&cs.aiscSubtype, &cs.gCarried2, &cs.pipeThickness, &cs.aiscDiameterMarker, &cs.gCarried4, &cs.gCarried5,
               &cs.sheetPileSource, &cs.sheetPileType, &cs.gCarried8});
  r.readName("H", cs.secondName);

  cs.sectionType = cs.recordTypeCode;
  if (cs.sectionType < 0 || cs.sectionType > 6) {
    r.bad("A", "ELASTIC SECTION TYPE " + std::to_string(cs.sectionType) + " IS NOT 0 TO 6");
  }
  const double divisor = r.pd.control.unitsSI() ? kSiInertiaDivisor : 1.0;
  cs.inertiaTop = cs.propTop[3] / divisor;
  cs.modulusTop = cs.propTop[8];
  cs.inertiaBottom = cs.propBottom[3] / divisor;
  cs.modulusBottom = cs.propBottom[8];
}

void readNonlinear(Reader& r, CrossSection& cs) {
  NonlinearSectionRecords& nl = cs.nl;
  auto& n1 = nl.n1;
  // N1: equivalent diameter, seven carried values, equivalent modulus.
  r.read("N1", {&n1[0], &n1[1], &n1[2], &n1[3], &n1[4], &n1[5], &n1[6], &n1[7], &n1[8]});
  // N2: nonlinear type; external width, external depth, external (concrete)
  // diameter, void diameter, corner chamfer, web thickness, flange thickness,
  // casing diameter, casing thickness, steel diameter.
  int32_t type = cs.recordTypeCode;
  r.read("N2", {&type, &nl.externalWidth, &nl.externalDepth, &nl.externalDiameter, &nl.voidDiameter, &nl.cornerChamfer,
                &nl.webThickness, &nl.flangeThickness, &nl.casingDiameter, &nl.casingThickness, &nl.steelDiameter});
  if (type < 1 || type > 10) r.bad("N2", "NONLINEAR SECTION TYPE " + std::to_string(type) + " IS NOT 1 TO 10");
  cs.sectionType = type;
  // N3: steel pipe wall thickness, concrete strength, casing modulus, casing
  // yield strength, steel modulus, steel yield strength; embedded steel
  // section type, I/H selector, AISC subtype, one carried integer.
  r.read("N3", {&nl.steelThickness, &nl.concreteStrength, &nl.casingModulus, &nl.casingYield, &nl.steelModulus,
                &nl.steelYield, &nl.embeddedSteelType, &nl.ihSelector, &nl.aiscSubtype, &nl.n3Carried});
  // N4: the section name of an AISC or embedded section.
  r.readName("N4", cs.secondName);
  // N5: five integers (the second the reinforcement layout, the fifth the
  // number of bars), bar area, bar diameter, cover, bar modulus, bar yield
  // strength, the confinement marker.
  auto& i5 = nl.n5Ints;
  r.read("N5", {&i5[0], &i5[1], &i5[2], &i5[3], &i5[4], &nl.barArea, &nl.barDiameter, &nl.barCover, &nl.barModulus,
                &nl.barYield, &nl.confinementMarker});
  // N6: transverse type, two carried, number of transverse bars, legs in y,
  // legs in z; transverse bar area, diameter, spacing, yield strength.
  auto& i6 = nl.n6Ints;
  r.read("N6", {&i6[0], &i6[1], &i6[2], &i6[3], &i6[4], &i6[5], &nl.transverseArea, &nl.transverseDiameter,
                &nl.transverseSpacing, &nl.transverseYield});
  r.readBars("BAR", nl.numBars(), nl.bars);
  // N7: five integers (the third the strand layout, the fifth the number of
  // strands), strand diameter, area, cover, ultimate strength, initial
  // prestressing force, two further values.
  auto& i7 = nl.n7Ints;
  r.read("N7", {&i7[0], &i7[1], &i7[2], &i7[3], &i7[4], &nl.strandDiameter, &nl.strandArea, &nl.strandCover,
                &nl.strandUltimate, &nl.strandInitialForce, &nl.n7Further[0], &nl.n7Further[1]});
  r.readBars("STRAND", nl.numStrands(), nl.strands);
  // N8: three integers, two values; the first integer counts the one-value
  // records that follow. All carried.
  auto& i8 = nl.n8Ints;
  r.read("N8", {&i8[0], &i8[1], &i8[2], &nl.n8Values[0], &nl.n8Values[1]});
  r.skipValues("N8 VALUE", i8[0]);
  // N9: seven integers (the fourth the nonlinear EI index, the fifth the
  // AISC diameter marker), four values (the second to fourth ESH, ESU, FU/FY).
  auto& i9 = nl.n9Ints;
  auto& v9 = nl.n9Values;
  r.read("N9", {&i9[0], &i9[1], &i9[2], &i9[3], &i9[4], &i9[5], &i9[6], &v9[0], &v9[1], &v9[2], &v9[3]});
  cs.nonlinearEiIndex = i9[3];
  cs.n9Line = r.pd.files.input.lineNumber();
  // N10: four integers (the first the strain-hardening marker), two values;
  // when the third and fourth integers are both positive, one record of one
  // value per count of the third (carried).
  auto& i10 = nl.n10Ints;
  r.read("N10", {&i10[0], &i10[1], &i10[2], &i10[3], &nl.n10Values[0], &nl.n10Values[1]});
  if (i10[2] > 0 && i10[3] > 0) r.skipValues("N10 VALUE", i10[2]);

  cs.isTapered = 0;
  cs.dimTop[0] = cs.dimBottom[0] = n1[0];
  cs.propTop[8] = cs.propBottom[8] = n1[8];
  cs.modulusTop = cs.modulusBottom = n1[8];
  cs.inertiaTop = cs.inertiaBottom = 0.0;
}

}  // namespace

void readCrossSections(ProblemData& pd) {
  for (int32_t i = 1; i <= pd.control.numCrossSections; ++i) {
    CrossSection& cs = pd.sections.crossSections[i - 1];
    Reader r{pd, i};
    // A: number, number (the second is kept), type code, nonlinear marker.
    int32_t firstNumber = 0;
    r.read("A", {&firstNumber, &cs.recordNumber, &cs.recordTypeCode, &cs.isNonlinear});
    cs.line = pd.files.input.lineNumber();
    // B: the name.
    r.readName("B", cs.name);
    if (cs.isNonlinear == 0) {
      readElastic(r, cs);
    } else {
      readNonlinear(r, cs);
    }
  }
}

}  // namespace torvek
