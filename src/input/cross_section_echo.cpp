// The report blocks of the cross sections: one block per section in the
// layout of its type, then the table of section properties.
#include <string_view>

#include "input/cross_sections.h"

namespace torvek {

namespace {

// Selects the unit label that closes a value line; None closes it with no label.
enum class Unit { Length, Modulus, Area, Force, None };

// Which steel a concrete shaft shows, and so which width it is measured by.
bool showsCasing(const NonlinearSectionRecords& nl) { return nl.casingDiameter > 0.0 && nl.casingThickness > 0.0; }
// Subtype 12 (PIPE) and any higher code are measured by diameter and thickness; 11 (HSS) and below
// by width and depth.
bool isSteelPipeSubtype(int32_t aiscSubtype) { return aiscSubtype > 11; }

// Holds references to the report channel and the unit labels, so it must not outlive the
// ProblemData they come from; every line writer below goes through it.
struct Echo {
  OutputChannel& rep;
  const UnitLabels& u;

  // A value line: the label line (left open), the value and its unit.
  void value(std::string_view labelLayout, double v, Unit unit) {
    rep.write(labelLayout);
    // Each label layout ends in a backslash, so the value and its unit land on the label's line;
    // the number takes 13 columns with 5 decimals.
    writeNumber(rep, 13, 5, v);
    switch (unit) {
      // The unit layouts have no trailing backslash, so writing the unit also ends the line.
      case Unit::Length: rep.write("(' ',A2)", {u.smallLengthLabel2}); break;
      case Unit::Modulus:
        // A modulus reads as force per length squared, built from five labels.
        rep.write("(' ',A3,A1,A2,A2,A1)", {u.forceLabel3, u.slashLabel, u.lengthLabel2, u.powerLabel, u.twoLabel});
        break;
      case Unit::Area: rep.write("(' ',A2,A2,A1)", {u.lengthLabel2, u.powerLabel, u.twoLabel}); break;
      case Unit::Force: rep.write("(' ',A3)", {u.forceLabel3}); break;
      // With no unit the line must be closed here, or the next label would run into it.
      case Unit::None: endLine(rep); break;
    }
  }
  // A count line: the label line, the count, the end of the line.
  void count(std::string_view labelLayout, long long n) {
    rep.write(labelLayout);
    writeInteger(rep, 13, n);
    // The count takes the same 13 columns as a value, so counts and values line up.
    endLine(rep);
  }
  // A tapered value line: top value, a blank, the length unit, 7 blanks and
  // the bottom value.
  void tapered(std::string_view labelLayout, double top, double bottom) {
    rep.write(labelLayout);
    writeNumber(rep, 13, 5, top);
    writeBlanks(rep, 1);
    writeLabel2(rep, u.smallLengthLabel2);
    writeBlanks(rep, 7);
    // The 1 + 2 + 7 columns between the numbers start the bottom value 23 columns after the top
    // value starts.
    writeNumber(rep, 13, 5, bottom);
    endLine(rep);
  }
};

// ---------------------------------------------------------------------------
// Elastic sections.

void writeSheetPiling(Echo& e, const CrossSection& cs) {
  OutputChannel& rep = e.rep;
  const auto& d = cs.dimTop;
  const int32_t type = cs.sheetPileType;
  // Cleared for the shapes echoed without a flange thickness: every USS section, NUCOR types 3 to
  // 5, and the user-defined flat type 0.
  bool flange = true;
  if (cs.sheetPileSource == 0) {
    rep.write("(5X,' SOURCE              : ','USS')");
    flange = false;
  } else if (cs.sheetPileSource == 1) {
    rep.write("(5X,' SOURCE              : ','NUCOR')");
    switch (type) {
      case 0: rep.write("(5X,' TYPE                : ','NZ')"); break;
      case 1: rep.write("(5X,' TYPE                : ','AZ')"); break;
      case 2: rep.write("(5X,' TYPE                : ','PZ')"); break;
      case 3: rep.write("(5X,' TYPE                : ','SCZ/SKZ')"); break;
      case 4: rep.write("(5X,' TYPE                : ','AS/PS')"); break;
      case 5: rep.write("(5X,' TYPE                : ','SKL/SKS')"); break;
      case 6: rep.write("(5X,' TYPE                : ','U_PILES')"); break;
      // An unknown type code writes no type line; the name and dimensions still follow.
      default: break;
    }
    if (type >= 3 && type <= 5) flange = false;
  } else {
    // Any source code other than 0 and 1 is shown as user defined.
    rep.write("(5X,' SOURCE              : ','USER DEFINED')");
    switch (type) {
      case 0: rep.write("(5X,' TYPE                : ','FLAT')"); break;
      case 1: rep.write("(5X,' TYPE                : ',' Z')"); break;
      case 2: rep.write("(5X,' TYPE                : ','PAN')"); break;
      case 3: rep.write("(5X,' TYPE                : ',' U')"); break;
      default: break;
    }
    if (type == 0) flange = false;
  }
  rep.write("(5X,' SECTION NAME        : ',A32)", {cs.secondName});
  // dimTop holds width at 2, depth at 3, flange thickness at 6 and web thickness at 7, the same
  // slots the other elastic layouts use.
  e.value("(5X,' WIDTH               : ',\\)", d[2], Unit::Length);
  e.value("(5X,' DEPTH               : ',\\)", d[3], Unit::Length);
  e.value("(5X,' WEB THICKNESS       : ',\\)", d[7], Unit::Length);
  if (flange) e.value("(5X,' FLANGE THICKNESS    : ',\\)", d[6], Unit::Length);
}

void writeAiscElastic(Echo& e, const CrossSection& cs) {
  OutputChannel& rep = e.rep;
  const auto& d = cs.dimTop;
  switch (cs.aiscSubtype) {
    case 0: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION (W) ')"); break;
    case 1: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION (M) ')"); break;
    case 2: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION (S) ')"); break;
    case 3: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION (HP)')"); break;
    case 11: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION (HSS) ')"); break;
    case 12: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION (PIPE)')"); break;
    default: rep.write("(5X,' CROSS SECTION TYPE  :',' AISC SECTION       ')"); break;
  }
  rep.write("(5X,' AISC SECTION NAME   : ',A32)", {cs.secondName});
  // Both labels show dimTop[0]; the marker only picks the name it carries.
  if (cs.aiscDiameterMarker == 0) {
    e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d[0], Unit::Length);
  } else {
    e.value("(5X,' EXTERNAL DIAMETER   : ',\\)", d[0], Unit::Length);
  }
  if (isSteelPipeSubtype(cs.aiscSubtype)) {
    e.value("(5X,' INTERNAL DIAMETER   : ',\\)", d[1], Unit::Length);
    // The thickness comes from pipeThickness, not from the dimension array.
    e.value("(5X,' THICKNESS           : ',\\)", cs.pipeThickness, Unit::Length);
  } else {
    e.value("(5X,' EXTERNAL WIDTH      : ',\\)", d[2], Unit::Length);
    e.value("(5X,' EXTERNAL DEPTH      : ',\\)", d[3], Unit::Length);
    e.value("(5X,' FLANGE THICKNESS    : ',\\)", d[6], Unit::Length);
    e.value("(5X,' WEB THICKNESS       : ',\\)", d[7], Unit::Length);
  }
}

void writeElasticConstant(Echo& e, const CrossSection& cs) {
  OutputChannel& rep = e.rep;
  const auto& d = cs.dimTop;
  // Codes 0 to 6 each have a layout; an unknown code prints no type line but still gets the
  // modulus line.
  switch (cs.sectionType) {
    case 0:
      rep.write("(5X,' CROSS SECTION TYPE  :',' GENERAL SECTION  ')");
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d[0], Unit::Length);
      break;
    case 1:
      rep.write("(5X,' CROSS SECTION TYPE  :',' CIRCULAR PIPE    ')");
      e.value("(5X,' EXTERNAL DIAMETER   : ',\\)", d[0], Unit::Length);
      e.value("(5X,' INTERNAL DIAMETER   : ',\\)", d[1], Unit::Length);
      break;
    case 2:
      rep.write("(5X,' CROSS SECTION TYPE  :',' RECTANGULAR PIPE ')");
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d[0], Unit::Length);
      e.value("(5X,' EXTERNAL WIDTH      : ',\\)", d[2], Unit::Length);
      e.value("(5X,' EXTERNAL DEPTH      : ',\\)", d[3], Unit::Length);
      e.value("(5X,' INTERNAL WIDTH      : ',\\)", d[4], Unit::Length);
      e.value("(5X,' INTERNAL DEPTH      : ',\\)", d[5], Unit::Length);
      break;
    case 3:
    case 4:
      if (cs.sectionType == 3) {
        rep.write("(5X,' CROSS SECTION TYPE  :',' I SECTION        ')");
      } else {
        rep.write("(5X,' CROSS SECTION TYPE  :',' H SECTION        ')");
      }
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d[0], Unit::Length);
      e.value("(5X,' EXTERNAL WIDTH      : ',\\)", d[2], Unit::Length);
      e.value("(5X,' EXTERNAL DEPTH      : ',\\)", d[3], Unit::Length);
      e.value("(5X,' FLANGE THICKNESS    : ',\\)", d[6], Unit::Length);
      e.value("(5X,' WEB THICKNESS       : ',\\)", d[7], Unit::Length);
      break;
    case 5: writeAiscElastic(e, cs); break;
    case 6:
      rep.write("(5X,' CROSS SECTION TYPE  :',' SHEET PILING     ')");
      writeSheetPiling(e, cs);
      break;
    default: break;
  }
  // Slot 8 of the top properties is shown as Young's modulus for every elastic layout.
  e.value("(5X,' YOUNG MODULUS       : ',\\)", cs.propTop[8], Unit::Modulus);
}

// A tapered section shows top and bottom values: types 0 to 3 in their own
// layout, every other type as an H section.
void writeElasticTapered(Echo& e, const CrossSection& cs) {
  e.rep.write("(5X,' TAPERED SECTION       ','         TOP                  BOTTOM')");
  const auto& t = cs.dimTop;
  const auto& b = cs.dimBottom;
  switch (cs.sectionType) {
    // Types 0 and 2 both open with the equivalent diameter; type 2 adds the outer and inner width
    // and depth.
    case 0: e.tapered("(5X,' EQUIVALENT DIAMETER : ',\\)", t[0], b[0]); break;
    case 1:
      e.tapered("(5X,' EXTERNAL DIAMETER   : ',\\)", t[0], b[0]);
      e.tapered("(5X,' INTERNAL DIAMETER   : ',\\)", t[1], b[1]);
      break;
    case 2:
      e.tapered("(5X,' EQUIVALENT DIAMETER : ',\\)", t[0], b[0]);
      e.tapered("(5X,' EXTERNAL WIDTH      : ',\\)", t[2], b[2]);
      e.tapered("(5X,' EXTERNAL DEPTH      : ',\\)", t[3], b[3]);
      e.tapered("(5X,' INTERNAL WIDTH      : ',\\)", t[4], b[4]);
      e.tapered("(5X,' INTERNAL DEPTH      : ',\\)", t[5], b[5]);
      break;
    // This branch also takes AISC (5) and sheet-piling (6) sections, whose tapered echo shows no
    // name or source.
    default:
      e.tapered("(5X,' EQUIVALENT DIAMETER : ',\\)", t[0], b[0]);
      e.tapered("(5X,' EXTERNAL WIDTH      : ',\\)", t[2], b[2]);
      e.tapered("(5X,' EXTERNAL DEPTH      : ',\\)", t[3], b[3]);
      e.tapered("(5X,' FLANGE THICKNESS    : ',\\)", t[6], b[6]);
      e.tapered("(5X,' WEB THICKNESS       : ',\\)", t[7], b[7]);
      break;
  }
  // The modulus is shown at both ends as well, from slot 8 of each property array.
  e.tapered("(5X,' YOUNG MODULUS       : ',\\)", cs.propTop[8], cs.propBottom[8]);
}

// ---------------------------------------------------------------------------
// Nonlinear sections: the groups.

void concreteGroup(Echo& e, const NonlinearSectionRecords& nl) {
  e.value("(5X,' CONCRETE FC         : ',\\)", nl.concreteStrength, Unit::Modulus);
}

void modulusGroup(Echo& e, const CrossSection& cs) {
  // Slot 8 of n1, as in the elastic property arrays, holds the modulus echoed here.
  e.value("(5X,' EQ. YOUNG MODULUS   : ',\\)", cs.nl.n1[8], Unit::Modulus);
}

void casingGroup(Echo& e, const NonlinearSectionRecords& nl) {
  // Casing is shown only when both its diameter and thickness are positive: a diameter of 36 with
  // thickness 0 prints NO CASING. referenceDiameterOf uses the same test.
  if (showsCasing(nl)) {
    e.value("(5X,' DIAMETER CASING     : ',\\)", nl.casingDiameter, Unit::Length);
    e.value("(5X,' THICKNESS CASING    : ',\\)", nl.casingThickness, Unit::Length);
    e.value("(5X,' ES CASING           : ',\\)", nl.casingModulus, Unit::Modulus);
    e.value("(5X,' FY CASING           : ',\\)", nl.casingYield, Unit::Modulus);
  } else {
    e.rep.write("(5X,' DIAMETER CASING     : NO CASING')");
  }
}

void pipeGroup(Echo& e, const NonlinearSectionRecords& nl) {
  e.value("(5X,' DIAMETER STEEL      : ',\\)", nl.steelDiameter, Unit::Length);
  e.value("(5X,' THICKNESS STEEL     : ',\\)", nl.steelThickness, Unit::Length);
}

void shapeGroup(Echo& e, const NonlinearSectionRecords& nl) {
  e.value("(5X,' EXTERNAL WIDTH      : ',\\)", nl.externalWidth, Unit::Length);
  e.value("(5X,' EXTERNAL DEPTH      : ',\\)", nl.externalDepth, Unit::Length);
  e.value("(5X,' FLANGE THICKNESS    : ',\\)", nl.flangeThickness, Unit::Length);
  e.value("(5X,' WEB THICKNESS       : ',\\)", nl.webThickness, Unit::Length);
}

void steelGroup(Echo& e, const NonlinearSectionRecords& nl) {
  e.value("(5X,' ES STEEL            : ',\\)", nl.steelModulus, Unit::Modulus);
  e.value("(5X,' FY STEEL            : ',\\)", nl.steelYield, Unit::Modulus);
}

void aiscGroup(Echo& e, const CrossSection& cs, bool withEquivalentDiameter) {
  e.rep.write("(5X,' AISC SECTION NAME   : ',A32)", {cs.secondName});
  // Only the standalone AISC pile (type 9) passes true, so steel embedded in a shaft never shows
  // an equivalent diameter; a nonzero marker writes no diameter line here.
  if (withEquivalentDiameter && cs.nl.aiscDiameterMarker() == 0) {
    e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", cs.nl.n1[0], Unit::Length);
  }
  // Pipe subtypes echo diameter and thickness; the others echo width, depth and both thicknesses.
  if (isSteelPipeSubtype(cs.nl.aiscSubtype)) {
    pipeGroup(e, cs.nl);
  } else {
    shapeGroup(e, cs.nl);
  }
}

void embeddedSteelGroup(Echo& e, const CrossSection& cs) {
  const NonlinearSectionRecords& nl = cs.nl;
  switch (nl.embeddedSteelType) {
    case 0: e.rep.write("(5X,' EMBEDDED STEEL SECT : NONE')"); break;
    case 1:
      e.rep.write("(5X,' EMBEDDED STEEL SECT : PIPE')");
      pipeGroup(e, nl);
      break;
    case 2:
      // ihSelector values other than 0 and 1 write no type line, but the dimensions still follow.
      if (nl.ihSelector == 0) e.rep.write("(5X,' EMBEDDED STEEL SECT : I   ')");
      if (nl.ihSelector == 1) e.rep.write("(5X,' EMBEDDED STEEL SECT : H   ')");
      shapeGroup(e, nl);
      break;
    case 3:
      e.rep.write("(5X,' EMBEDDED STEEL SECT : AISC')");
      aiscGroup(e, cs, false);
      break;
    default: break;
  }
  // Any positive type, including codes above 3 that print nothing else, is followed by the steel
  // modulus and yield.
  if (nl.embeddedSteelType > 0) steelGroup(e, nl);
}

// The layout line after a "LAYOUT :" label continues that label's line. A
// layout code without a text would leave the label open for the next value
// line to run into, so its line is ended instead.
void layoutText(Echo& e, int32_t layout, bool strands) {
  switch (layout) {
    case 0: e.rep.write("(5X,' CIRCULAR    ')"); break;
    case 1:
      if (strands) {
        e.rep.write("(5X,' SQUARE      ')");
      } else {
        e.rep.write("(5X,' RECTANGULAR ')");
      }
      break;
    case 2: e.rep.write("(5X,' MANUAL      ')"); break;
    default: endLine(e.rep); break;
  }
}

// The bar or strand positions of a circular or rectangular layout.
void coordinateList(Echo& e, std::string_view headLayout, std::string_view rowLayout,
                    const std::vector<BarRecord>& bars) {
  OutputChannel& rep = e.rep;
  // The heading carries the length unit over the y and z columns, with 7 blanks before the first
  // and 13 before the second.
  rep.write(headLayout);
  writeBlanks(rep, 7);
  rep.write("(' ',A2,\\)", {e.u.smallLengthLabel2});
  writeBlanks(rep, 13);
  rep.write("(' ',A2,\\)", {e.u.smallLengthLabel2});
  endLine(rep);
  for (size_t b = 0; b < bars.size(); ++b) {
    // Rows are numbered from 1 in vector order; each row holds y and then z, 3 blanks apart.
    rep.write(rowLayout, {static_cast<int>(b + 1)});
    writeNumber(rep, 13, 5, bars[b].y);
    writeBlanks(rep, 3);
    writeNumber(rep, 13, 5, bars[b].z);
    endLine(rep);
  }
}

// The bar or strand table of a manual layout.
void barTable(Echo& e, std::string_view headLayout, const std::vector<BarRecord>& bars) {
  OutputChannel& rep = e.rep;
  const UnitLabels& u = e.u;
  // Headings for diameter, area, y and z in that order, matching the four values of each row.
  rep.write(headLayout);
  writeBlanks(rep, 5);
  rep.write("('DIAM ',A2,\\)", {u.smallLengthLabel2});
  writeBlanks(rep, 6);
  rep.write("('AREA ',A2,A2,A1)", {u.lengthLabel2, u.powerLabel, u.twoLabel});
  writeBlanks(rep, 6);
  rep.write("('COORDY',A2,\\)", {u.smallLengthLabel2});
  writeBlanks(rep, 6);
  rep.write("('COORDZ',A2,\\)", {u.smallLengthLabel2});
  endLine(rep);
  for (size_t b = 0; b < bars.size(); ++b) {
    writeBlanks(rep, 5);
    writeInteger(rep, 5, static_cast<long long>(b + 1));
    // Each row is a 5-column index counted from 1, then diameter, area, y and z, each 13 columns
    // wide after 3 blanks.
    for (double v : {bars[b].diameter, bars[b].area, bars[b].y, bars[b].z}) {
      writeBlanks(rep, 3);
      writeNumber(rep, 13, 5, v);
    }
    endLine(rep);
  }
}

void reinforcementGroup(Echo& e, const NonlinearSectionRecords& nl) {
  // With no bars nothing is written, not even the count.
  if (nl.numBars() <= 0) return;
  const int32_t layout = nl.reinforcementLayout();
  e.count("(5X,' NUMBER REBARS       : ',\\)", nl.numBars());
  // Codes below 2 share one bar diameter and area; a manual layout lists them per bar in its table
  // instead.
  if (layout < 2) {
    e.value("(5X,' DIAMETER REINF.     : ',\\)", nl.barDiameter, Unit::Length);
    e.value("(5X,' AREA REINFORCEMENT  : ',\\)", nl.barArea, Unit::Area);
  }
  e.value("(5X,' ES REINFORCEMENT    : ',\\)", nl.barModulus, Unit::Modulus);
  e.value("(5X,' FY REINFORCEMENT    : ',\\)", nl.barYield, Unit::Modulus);
  e.rep.write("(5X,' REINF. LAYOUT       : ',\\)");
  layoutText(e, layout, false);
  // Only codes 0 to 2 list positions. Any other code ends with the closed layout label, and a
  // negative code still shows the shared diameter and area above.
  if (layout == 0 || layout == 1) {
    e.value("(5X,' COVER               : ',\\)", nl.barCover, Unit::Length);
    coordinateList(e, "(5X,' REINF. COORDS       : ',\\)", "(5X,' - REBAR ',I4,7X,' : ',\\)", nl.bars);
  } else if (layout == 2) {
    barTable(e, "(5X,'  REBAR   ',\\)", nl.bars);
  }
}

void strandGroup(Echo& e, const NonlinearSectionRecords& nl) {
  // Mirrors reinforcementGroup with the strand fields, showing ultimate strength and initial
  // prestressing force where bars show modulus and yield.
  if (nl.numStrands() <= 0) return;
  const int32_t layout = nl.strandLayout();
  e.count("(5X,' NUMBER STRANDS      : ',\\)", nl.numStrands());
  if (layout < 2) {
    e.value("(5X,' DIAMETER STRAND     : ',\\)", nl.strandDiameter, Unit::Length);
    e.value("(5X,' AREA STRAND         : ',\\)", nl.strandArea, Unit::Area);
  }
  e.value("(5X,' FU STRAND           : ',\\)", nl.strandUltimate, Unit::Modulus);
  e.value("(5X,' INITIAL PRESS. FORCE: ',\\)", nl.strandInitialForce, Unit::Force);
  e.rep.write("(5X,' STRAND LAYOUT       : ',\\)");
  layoutText(e, layout, true);
  if (layout == 0 || layout == 1) {
    e.value("(5X,' COVER               : ',\\)", nl.strandCover, Unit::Length);
    coordinateList(e, "(5X,' STRAND COORDS       : ',\\)", "(5X,' - STRAND ',I4,6X,' : ',\\)", nl.strands);
  } else if (layout == 2) {
    barTable(e, "(5X,'  STRAND  ',\\)", nl.strands);
  }
}

void confinementGroup(Echo& e, const CrossSection& cs) {
  const NonlinearSectionRecords& nl = cs.nl;
  // Written only for a positive confinement marker; the section type decides which of the lines
  // below appear.
  if (nl.confinementMarker <= 0) return;
  e.rep.write("(5X,' CONFINED SECTION      ')");
  // Spiral or hoop is shown only for the round shaft; the rectangular pile (type 1) shows its leg
  // counts instead.
  if (cs.sectionType == 2) {
    e.rep.write("(5X,' TRANSV. REINF. TYPE : ',\\)");
    switch (nl.transverseType()) {
      case 0: e.rep.write("(5X,' SPIRAL      ')"); break;
      case 1: e.rep.write("(5X,' HOOP        ')"); break;
      default: endLine(e.rep); break;  // no text: do not leave the label open
    }
  }
  e.count("(5X,' NUMBER TR. REBARS   : ',\\)", nl.numTransverseBars());
  if (cs.sectionType == 1) {
    e.count("(5X,' NUMBER LEGS Y       : ',\\)", nl.legsY());
    e.count("(5X,' NUMBER LEGS Z       : ',\\)", nl.legsZ());
  }
  e.value("(5X,' DIAMETER TR. REINF. : ',\\)", nl.transverseDiameter, Unit::Length);
  e.value("(5X,' AREA TRANSV. REINF. : ',\\)", nl.transverseArea, Unit::Area);
  e.value("(5X,' SPACING TR. REINF.  : ',\\)", nl.transverseSpacing, Unit::Length);
  e.value("(5X,' FY TRANSV. REINF.   : ',\\)", nl.transverseYield, Unit::Modulus);
  // The three strain-hardening values, slots 1 to 3 of n9Values, are written with no unit label.
  if (nl.strainHardeningMarker() > 0) {
    e.rep.write("(5X,' USE STRAIN HARDENING MODEL ')");
    e.value("(5X,' ESH                 : ',\\)", nl.n9Values[1], Unit::None);
    e.value("(5X,' ESU                 : ',\\)", nl.n9Values[2], Unit::None);
    e.value("(5X,' FU/FY               : ',\\)", nl.n9Values[3], Unit::None);
  }
}

void writeNonlinear(Echo& e, const CrossSection& cs) {
  OutputChannel& rep = e.rep;
  const NonlinearSectionRecords& nl = cs.nl;
  // n1[0] is the equivalent diameter shown by the types that have no outer diameter of their own.
  const double d0 = nl.n1[0];
  // Each type echoes its geometry and then its material groups in a fixed order; of the concrete
  // types only 1 and 2 add confinement.
  switch (cs.sectionType) {
    case 1:
      rep.write("(5X,' CROSS SECTION TYPE  :',' RECTANGULAR CONCRETE PILE  ')");
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d0, Unit::Length);
      e.value("(5X,' EXTERNAL WIDTH      : ',\\)", nl.externalWidth, Unit::Length);
      e.value("(5X,' EXTERNAL DEPTH      : ',\\)", nl.externalDepth, Unit::Length);
      concreteGroup(e, nl);
      reinforcementGroup(e, nl);
      modulusGroup(e, cs);
      confinementGroup(e, cs);
      break;
    case 2:
      rep.write("(5X,' CROSS SECTION TYPE  :',' ROUND CONCRETE SHAFT       ')");
      e.value("(5X,' EXTERNAL DIAMETER   : ',\\)", nl.externalDiameter, Unit::Length);
      concreteGroup(e, nl);
      reinforcementGroup(e, nl);
      modulusGroup(e, cs);
      confinementGroup(e, cs);
      break;
    case 3:
      rep.write("(5X,' CROSS SECTION TYPE  :',' ROUND CONC. SHAFT, CASING (AND STEEL SECTION)')");
      e.value("(5X,' CONCRETE DIAMETER   : ',\\)", nl.externalDiameter, Unit::Length);
      concreteGroup(e, nl);
      // Type 3 is the only type with casing and embedded steel; its bars are echoed after the
      // steel.
      casingGroup(e, nl);
      embeddedSteelGroup(e, cs);
      reinforcementGroup(e, nl);
      modulusGroup(e, cs);
      break;
    case 4:
      rep.write("(5X,' CROSS SECTION TYPE  :',' ROUND PRESTRESSED PILE     ')");
      e.value("(5X,' EXTERNAL DIAMETER   : ',\\)", nl.externalDiameter, Unit::Length);
      e.value("(5X,' VOID DIAMETER       : ',\\)", nl.voidDiameter, Unit::Length);
      concreteGroup(e, nl);
      strandGroup(e, nl);
      modulusGroup(e, cs);
      break;
    case 5:
      rep.write("(5X,' CROSS SECTION TYPE  :',' SQUARE PRESTRESSED PILE    ')");
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d0, Unit::Length);
      e.value("(5X,' EXTERNAL WIDTH      : ',\\)", nl.externalWidth, Unit::Length);
      e.value("(5X,' CORNER CHAMFER      : ',\\)", nl.cornerChamfer, Unit::Length);
      e.value("(5X,' VOID DIAMETER       : ',\\)", nl.voidDiameter, Unit::Length);
      concreteGroup(e, nl);
      strandGroup(e, nl);
      modulusGroup(e, cs);
      break;
    case 6:
      rep.write("(5X,' CROSS SECTION TYPE  :',' OCTOGONAL PRESTRESSED PILE ')");
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d0, Unit::Length);
      e.value("(5X,' EXTERNAL WIDTH      : ',\\)", nl.externalWidth, Unit::Length);
      e.value("(5X,' VOID DIAMETER       : ',\\)", nl.voidDiameter, Unit::Length);
      concreteGroup(e, nl);
      strandGroup(e, nl);
      modulusGroup(e, cs);
      break;
    case 7:
      rep.write("(5X,' CROSS SECTION TYPE  :',' STEEL PIPE PILE            ')");
      // The pipe pile has no separate diameter line: the steel diameter from pipeGroup stands for
      // it.
      pipeGroup(e, nl);
      steelGroup(e, nl);
      break;
    case 8:
      // Any nonzero selector is shown as an H section.
      if (nl.ihSelector == 0) {
        rep.write("(5X,' CROSS SECTION TYPE  :',' STEEL I SECTION PILE       ')");
      } else {
        rep.write("(5X,' CROSS SECTION TYPE  :',' STEEL H SECTION PILE       ')");
      }
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d0, Unit::Length);
      // The I/H pile always shows its equivalent diameter before the shape, while the AISC pile's
      // diameter line depends on its marker.
      shapeGroup(e, nl);
      steelGroup(e, nl);
      break;
    case 9:
      rep.write("(5X,' CROSS SECTION TYPE  :',' STEEL AISC SECTION PILE    ')");
      aiscGroup(e, cs, true);
      steelGroup(e, nl);
      break;
    case 10:
      // User-defined EI shows only its equivalent diameter and the index of its nonlinear EI set,
      // as a 5-column integer.
      rep.write("(5X,' CROSS SECTION TYPE  :',' USER DEFINED EI            ')");
      e.value("(5X,' EQUIVALENT DIAMETER : ',\\)", d0, Unit::Length);
      rep.write("(5X,' NONLINEAR EI INDEX  : ',\\)");
      rep.write("(I5)", {cs.nonlinearEiIndex});
      break;
    // An unknown type leaves only the header lines written by writeCrossSections.
    default: break;
  }
}

}  // namespace

// The width the section is measured by. Elastic sections use dimTop[0], except sheet piling (type
// 6), which uses its width dimTop[2].
double referenceDiameterOf(const CrossSection& cs) {
  if (cs.isNonlinear == 0) return cs.sectionType == 6 ? cs.dimTop[2] : cs.dimTop[0];
  const NonlinearSectionRecords& nl = cs.nl;
  switch (cs.sectionType) {
    case 2:
    case 4:
    case 5: return nl.externalDiameter;
    case 3: {
      // Each later test overrides the earlier: concrete diameter, then casing, then an embedded
      // I/H width or AISC size. Example: concrete 48, casing 50 with thickness 0.5 and an embedded
      // W shape 12 wide give 12.
      double width = nl.externalDiameter;
      if (showsCasing(nl)) width = nl.casingDiameter;
      if (nl.embeddedSteelType == 2) width = nl.externalWidth;
      if (nl.embeddedSteelType == 3) width = isSteelPipeSubtype(nl.aiscSubtype) ? nl.steelDiameter : nl.externalWidth;
      return width;
    }
    case 7: return nl.steelDiameter;
    case 8: return nl.externalWidth;
    case 9: return isSteelPipeSubtype(nl.aiscSubtype) ? nl.steelDiameter : nl.externalWidth;
    // Types 1, 6 and 10, and any unknown code, use the equivalent diameter n1[0].
    default:  // 1, 6, 10
      return nl.n1[0];
  }
}

// Writes one block per cross section, numbered from 1, and as it goes stores each section's
// reference diameter, so that value is set only once this has run.
void writeCrossSections(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  Echo e{rep, pd.labels};
  rep.write("(/5X,'* CROSS SECTIONS *')");
  for (int32_t i = 1; i <= pd.control.numCrossSections; ++i) {
    // Sections are numbered from 1 in the report and indexed from 0 in the array.
    CrossSection& cs = pd.sections.crossSections[i - 1];
    rep.write("(/5X,' CROSS SECTION       : ',I5/5X,' SECTION NAME        : ',A32)", {i, cs.name});
    if (cs.isNonlinear == 0) {
      rep.write("(5X,' TYPE                : ',' ELASTIC')");
      // Any isTapered of 1 or more counts as tapered, here and in the properties table.
      if (cs.isTapered >= 1) {
        writeElasticTapered(e, cs);
      } else {
        writeElasticConstant(e, cs);
      }
    } else {
      rep.write("(5X,' TYPE                : ',' NONLINEAR')");
      writeNonlinear(e, cs);
    }
    // Computed after the echo from the same fields the echo shows.
    cs.referenceDiameter = referenceDiameterOf(cs);
  }
}

// Lists the elastic sections first, then, only if some section is nonlinear, a second table of the
// nonlinear ones; each pass skips the other kind.
void writeSectionProperties(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  const UnitLabels& u = pd.labels;
  const int32_t numCross = pd.control.numCrossSections;
  rep.write("(//5X,'* CROSS SECTIONS PROPERTIES *')");
  rep.write("(/5X,'         ELASTIC SECTIONS         ')");
  rep.write("(/5X,'  SECT',11X,'DIAM,',A2,5X,'  I,',A2,A2,A1)",
            {u.lengthLabel2, u.lengthLabel2, u.powerLabel, u.fourLabel});
  bool anyNonlinear = false;
  for (int32_t i = 1; i <= numCross; ++i) {
    const CrossSection& cs = pd.sections.crossSections[i - 1];
    if (cs.isNonlinear != 0) {
      anyNonlinear = true;
      continue;
    }
    writeBlanks(rep, 5);
    writeInteger(rep, 5, i);
    if (cs.isTapered >= 1) {
      // A tapered row gets a TOP tag; its 2 + 3 + 1 = 6 columns match the 6 blanks of an untapered
      // row, so the diameters line up.
      writeBlanks(rep, 2);
      writeLabel3(rep, "TOP");
      writeBlanks(rep, 1);
    } else {
      writeBlanks(rep, 6);
    }
    writeNumber(rep, 14, 5, cs.dimTop[0]);
    writeNumber(rep, 14, 5, cs.inertiaTop);
    endLine(rep);
    if (cs.isTapered >= 1) {
      // 12 blanks match the 5 blanks, the 5-digit section number and the 2 blanks before TOP, so
      // BOT sits under TOP.
      writeBlanks(rep, 12);
      writeLabel3(rep, "BOT");
      writeBlanks(rep, 1);
      writeNumber(rep, 14, 5, cs.dimBottom[0]);
      writeNumber(rep, 14, 5, cs.inertiaBottom);
      endLine(rep);
    }
  }
  // With no nonlinear sections the table ends after the elastic rows, with no empty second header.
  if (!anyNonlinear) return;
  rep.write("(/5X,'         NONLINEAR SECTIONS       ')");
  rep.write("(/5X,'  SECT',11X,'DIAM,',A2,5X)", {u.lengthLabel2});
  for (int32_t i = 1; i <= numCross; ++i) {
    const CrossSection& cs = pd.sections.crossSections[i - 1];
    if (cs.isNonlinear == 0) continue;
    writeBlanks(rep, 5);
    writeInteger(rep, 5, i);
    writeBlanks(rep, 6);
    // Nonlinear rows show only the n1[0] diameter; this table has no inertia column.
    writeNumber(rep, 14, 5, cs.nl.n1[0]);
    endLine(rep);
  }
}

}  // namespace torvek
