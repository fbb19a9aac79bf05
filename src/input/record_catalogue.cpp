#include "input/record_catalogue.h"

namespace torvek {

namespace {

using K = FieldKind;

CatalogueField integer(std::string_view name, std::string_view meaning, std::string_view allowed = "") {
  return {name, K::Integer, "", "", meaning, allowed, false};
}
CatalogueField real(std::string_view name, std::string_view us, std::string_view si, std::string_view meaning,
                    std::string_view allowed = "") {
  return {name, K::Real, us, si, meaning, allowed, false};
}
CatalogueField text(std::string_view name, std::string_view meaning) {
  return {name, K::Text, "", "", meaning, "", false};
}
CatalogueField carriedInteger(std::string_view name) {
  return {name, K::Integer, "", "", "read and not used", "", true};
}
CatalogueField carriedReal(std::string_view name) { return {name, K::Real, "", "", "read and not used", "", true}; }
CatalogueField carriedReal(std::string_view name, std::string_view us, std::string_view si, std::string_view meaning) {
  return {name, K::Real, us, si, meaning, "", true};
}
CatalogueField carriedInteger(std::string_view name, std::string_view meaning, std::string_view allowed = "") {
  return {name, K::Integer, "", "", meaning, allowed, true};
}

// Units shared by many fields. US customary wall quantities are in inches and
// pounds; the depths of the wall-section and support records are in feet.
// SI is metres and kilonewtons, except the moment of inertia of an elastic
// cross section (mm^4) and the surcharge distances of the surcharge records
// (mm), which the readers convert.
constexpr std::string_view kIn = "in", kM = "m", kFt = "ft", kMm = "mm";
constexpr std::string_view kLb = "lb", kKn = "kN";
constexpr std::string_view kPsi = "lb/in^2", kKpa = "kN/m^2";
constexpr std::string_view kPci = "lb/in^3", kKnm3 = "kN/m^3";
constexpr std::string_view kLbIn = "lb/in", kKnM = "kN/m";
constexpr std::string_view kDeg = "deg";

// The eight dimensions of an elastic cross section (records C and E).
std::vector<CatalogueField> dimensions() {
  return {
      real(
          "d0", kIn, kMm,
          "equivalent (or external) diameter; the width the section scaling divides by for all elastic types but sheet piling"),
      carriedReal("d1", kIn, kMm, "internal diameter (echoed for pipes)"),
      real("d2", kIn, kMm, "external width; for sheet piling the width the section scaling divides by"),
      carriedReal("d3", kIn, kMm, "external depth (echoed)"),
      carriedReal("d4", kIn, kMm, "internal width (echoed)"),
      carriedReal("d5", kIn, kMm, "internal depth (echoed)"),
      carriedReal("d6", kIn, kMm, "flange thickness (echoed)"),
      carriedReal("d7", kIn, kMm, "web thickness (echoed)"),
  };
}

// The ten properties and the further value of an elastic cross section
// (records D and F); D adds isTapered.
std::vector<CatalogueField> properties(bool withTaper) {
  std::vector<CatalogueField> f = {
      carriedReal("p0"),
      carriedReal("p1"),
      carriedReal("p2"),
      real("p3", "in^4", "mm^4",
           "moment of inertia of the wall width one analysis represents (SI: mm^4, divided by 1.0E12 to m^4)"),
      carriedReal("p4"),
      carriedReal("p5"),
      carriedReal("p6"),
      carriedReal("p7"),
      real("p8", kPsi, kKpa, "Young's modulus"),
      carriedReal("p9"),
      carriedReal("further"),
  };
  if (withTaper) {
    f.push_back(integer(
        "isTapered",
        "0 = the same values at the bottom of the wall section; 1 or more = records E and F give the bottom values",
        "0, 1"));
  }
  return f;
}

// A bar or strand record of a nonlinear section.
std::vector<CatalogueField> barFields() {
  return {carriedReal("carried"), carriedReal("diameter", kIn, kMm, "bar diameter"),
          carriedReal("area", "in^2", "m^2", "bar area"), carriedReal("y", kIn, kMm, "y coordinate"),
          carriedReal("z", kIn, kMm, "z coordinate")};
}

std::vector<CatalogueRecord> build() {
  std::vector<CatalogueRecord> c;

  // ---- Problem header --------------------------------------------------
  c.push_back({"title",
               "TITLE RECORD",
               "Title",
               "Problem header",
               "every problem",
               "once",
               {text("title",
                     "the problem's title: the first 70 characters of the line, read as they stand (not free format)")},
               "The only record read by columns; every other record is free format."});

  c.push_back(
      {"control",
       "PROGRAM CONTROL RECORD",
       "Program control record",
       "Problem header",
       "every problem",
       "once",
       {integer("unitsCode", "unit system of the whole problem",
                "1 = US customary (in, lb; section and support depths in ft), 2 = SI (m, kN)"),
        integer("numSpecifiedPoints", "number of points with a specified deflection or slope",
                "0 to 20; negative ends the run"),
        integer("numWallSections", "number of wall sections (depth ranges of one cross section)", "1 to 20"),
        integer("numCrossSections", "number of cross sections", "1 to 20"),
        integer("numPyModFactors", "number of p-y reduction-factor rows", "0 = none"),
        integer(
            "earthPressureOption", "how the active earth pressure is obtained",
            "0 none, 1 specified table, 2 triangular (Rankine), 3 trapezoid for anchored walls (FHWA), 4 soil movement, 5 trapezoid for anchored walls in uniform clay, 6 Terzaghi and Peck"),
        integer("pyCurveOption", "where the p-y curves come from",
                "0 or 1 = user curves only, 2 = generated from the soil layers (user curves added)"),
        integer("numUserPyCurves", "number of user p-y curves", "0 to 200"),
        integer("stageOption", "kind of series of problems and the end-of-run code",
                "0 single problem, 1 short-term and long-term pair, 2 or more = number of construction stages"),
        integer("nonlinearEiCount", "number of user-defined moment-curvature sets", "0 = none"),
        integer("numTieBacks", "number of tie-backs", "0 to 20 with the struts"),
        integer("hingeOption", "zero moment in the wall at every tie-back but the top one", "1 = yes, otherwise no"),
        integer("walesOption", "wales present", "0 = no, 1 or more = yes (a wales group follows the supports)"),
        integer("walesSupport", "wale span model", "1 = simply supported, otherwise continuous"),
        integer("numStruts", "number of struts and rakers", "0 to 20 with the tie-backs")},
       ""});

  c.push_back(
      {"geometry",
       "WALL GEOMETRY RECORD",
       "Wall geometry and solution control",
       "Problem header",
       "every problem",
       "once",
       {integer("numIncrements", "number of increments n the wall is divided into", "1 to 408"),
        real("incrementLength", kIn, kM, "increment length h; the wall is n x h long", "greater than 0"),
        real("maxAllowableDeflection", kIn, kM, "deflection at which the solution stops as failed"),
        real("closureTolerance", kIn, kM, "deflection closure tolerance of the iteration", "0 or more"),
        real(
            "excavationDepth", kIn, kM,
            "depth of the excavation surface below the top of the wall (replaced by the free height of the wall record when p-y curves are generated)"),
        real("analysisWidth", kIn, kM,
             "width of wall one analysis represents; supports are scaled by this width / their spacing"),
        real("wallHeight", kIn, kM, "height of the wall, for the echo only (US: printed in feet)"),
        integer("maxIterations", "iteration limit", "1 to 9999; 0 = no solution-control echo; negative ends the run"),
        carriedInteger("ignored9"), carriedInteger("ignored10"),
        integer("adjustSectionOption", "scale the section for unequal active and passive widths", "1 or more = yes")},
       ""});

  c.push_back({"specifiedPoint",
               "SPECIFIED DEFLECTION AND SLOPE RECORD",
               "Specified deflection and slope",
               "Problem header",
               "numSpecifiedPoints > 0",
               "numSpecifiedPoints",
               {integer("case", "what is prescribed", "1 (or less) deflection, 2 slope, 3 (or more) both"),
                integer("station", "station number (depth / h), in non-decreasing order", "0 to n"),
                real("deflection", kIn, kM, "prescribed deflection"), real("slope", "rad", "rad", "prescribed slope")},
               ""});

  // ---- Sections ----------------------------------------------------------
  c.push_back({"wallSection",
               "WALL SECTION RECORDS",
               "Wall section",
               "Wall and cross sections",
               "every problem",
               "numWallSections",
               {real("topDepth", kFt, kM, "depth of the top of the wall section below the top of the wall"),
                real("bottomDepth", kFt, kM, "depth of its bottom"),
                integer("crossSectionNumber", "the cross section it uses", "1 to numCrossSections")},
               "The sections together should cover the wall from 0 to n x h."});

  c.push_back(
      {"crossSectionA",
       "CROSS SECTION RECORD A",
       "Cross section A: number and type",
       "Wall and cross sections",
       "every problem",
       "numCrossSections (records A to H, or A, B and N1 to N10, per cross section)",
       {carriedInteger("number", "the cross-section number (the next value is the one kept)"),
        integer("recordNumber", "the cross-section number"),
        integer(
            "sectionType", "section type",
            "elastic: 0 general, 1 circular pipe, 2 rectangular pipe, 3 I, 4 H, 5 AISC, 6 sheet piling; nonlinear: the type of record N2 counts"),
        integer("isNonlinear", "elastic or nonlinear",
                "0 = elastic (records C to H follow), otherwise nonlinear (N1 to N10 follow)")},
       ""});
  c.push_back({"crossSectionB",
               "CROSS SECTION RECORD B",
               "Cross section B: name",
               "Wall and cross sections",
               "every cross section",
               "once per cross section",
               {text("name", "section name (quote it when it holds blanks, commas or slashes)")},
               ""});
  c.push_back({"elasticC", "CROSS SECTION RECORD C", "Elastic section C: dimensions (top)", "Wall and cross sections",
               "isNonlinear = 0", "once per elastic cross section", dimensions(),
               "SI dimensions are in metres (the report labels them MM)."});
  c.push_back({"elasticD", "CROSS SECTION RECORD D", "Elastic section D: properties (top)", "Wall and cross sections",
               "isNonlinear = 0", "once per elastic cross section", properties(true),
               "EI = p8 x p3 (SI: p3 / 1.0E12). Only p3 and p8 enter the analysis."});
  c.push_back({"elasticE", "CROSS SECTION RECORD E", "Elastic section E: dimensions (bottom)",
               "Wall and cross sections", "isNonlinear = 0 and isTapered >= 1", "once per tapered cross section",
               dimensions(), ""});
  c.push_back({"elasticF", "CROSS SECTION RECORD F", "Elastic section F: properties (bottom)",
               "Wall and cross sections", "isNonlinear = 0 and isTapered >= 1", "once per tapered cross section",
               properties(false), ""});
  c.push_back(
      {"elasticG",
       "CROSS SECTION RECORD G",
       "Elastic section G: catalogue codes",
       "Wall and cross sections",
       "isNonlinear = 0",
       "once per elastic cross section",
       {integer("aiscSubtype", "AISC shape (type 5)", "0 W, 1 M, 2 S, 3 HP, 11 HSS, 12 pipe"),
        carriedInteger("gCarried2"), real("pipeThickness", kIn, kMm, "wall thickness of an AISC pipe (echo only)"),
        integer("aiscDiameterMarker", "0 = d0 is an equivalent diameter, otherwise an external diameter (echo only)"),
        carriedInteger("gCarried4"), carriedInteger("gCarried5"),
        integer("sheetPileSource", "sheet-pile catalogue (type 6, echo only)", "0 USS, 1 NUCOR, other = user defined"),
        integer("sheetPileType", "sheet-pile shape (echo only)",
                "NUCOR: 0 NZ, 1 AZ, 2 PZ, 3 SCZ/SKZ, 4 AS/PS, 5 SKL/SKS, 6 U; user: 0 flat, 1 Z, 2 pan, 3 U"),
        carriedInteger("gCarried8")},
       "For a plain elastic section enter nine zeros."});
  c.push_back({"elasticH",
               "CROSS SECTION RECORD H",
               "Elastic section H: catalogue name",
               "Wall and cross sections",
               "isNonlinear = 0",
               "once per elastic cross section",
               {text("secondName", "AISC or sheet-pile section name (echo only)")},
               ""});

  c.push_back({"nonlinearN1",
               "CROSS SECTION RECORD N1",
               "Nonlinear section N1",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {real("equivalentDiameter", kIn, kMm,
                     "equivalent diameter (the width the section scaling divides by for types 1, 6, 10)"),
                carriedReal("n1v2"), carriedReal("n1v3"), carriedReal("n1v4"), carriedReal("n1v5"), carriedReal("n1v6"),
                carriedReal("n1v7"), carriedReal("n1v8"),
                real("equivalentModulus", kPsi, kKpa, "equivalent Young's modulus (echo)")},
               "Nonlinear sections take EI from their moment-curvature table (the nonlinear EI records)."});
  c.push_back(
      {"nonlinearN2",
       "CROSS SECTION RECORD N2",
       "Nonlinear section N2: type and shape",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {integer(
            "nonlinearType", "nonlinear section type",
            "1 rectangular concrete, 2 round concrete shaft, 3 shaft with casing, 4 round prestressed, 5 square prestressed, 6 octagonal prestressed, 7 steel pipe, 8 steel I/H, 9 steel AISC, 10 user-defined EI"),
        real("externalWidth", kIn, kMm, "external width"), real("externalDepth", kIn, kMm, "external depth"),
        real("externalDiameter", kIn, kMm, "external or concrete diameter"),
        real("voidDiameter", kIn, kMm, "void diameter"), real("cornerChamfer", kIn, kMm, "corner chamfer"),
        real("webThickness", kIn, kMm, "web thickness"), real("flangeThickness", kIn, kMm, "flange thickness"),
        real("casingDiameter", kIn, kMm, "casing diameter"), real("casingThickness", kIn, kMm, "casing thickness"),
        real("steelDiameter", kIn, kMm, "steel pipe diameter")},
       "Shape values are echoed; the width the section scaling divides by comes from them for types 2 to 9."});
  c.push_back(
      {"nonlinearN3",
       "CROSS SECTION RECORD N3",
       "Nonlinear section N3: materials",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {real("steelThickness", kIn, kMm, "steel pipe wall thickness"),
        real("concreteStrength", kPsi, kKpa, "concrete strength f'c"),
        real("casingModulus", kPsi, kKpa, "casing modulus"), real("casingYield", kPsi, kKpa, "casing yield strength"),
        real("steelModulus", kPsi, kKpa, "steel modulus"), real("steelYield", kPsi, kKpa, "steel yield strength"),
        integer("embeddedSteelType", "embedded steel section", "0 none, 1 pipe, 2 I/H, 3 AISC"),
        integer("ihSelector", "I or H", "0 I, 1 H"), integer("aiscSubtype", "AISC shape", "as record G"),
        carriedInteger("n3Carried")},
       ""});
  c.push_back({"nonlinearN4",
               "CROSS SECTION RECORD N4",
               "Nonlinear section N4: section name",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {text("secondName", "AISC or embedded section name")},
               ""});
  c.push_back(
      {"nonlinearN5",
       "CROSS SECTION RECORD N5",
       "Nonlinear section N5: reinforcement",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {carriedInteger("n5i1"), integer("reinforcementLayout", "bar layout", "0 circular, 1 rectangular, 2 manual"),
        carriedInteger("n5i3"), carriedInteger("n5i4"),
        integer("numBars", "number of bar records that follow N6", "0 or more"),
        real("barArea", "in^2", "m^2", "bar area"), real("barDiameter", kIn, kMm, "bar diameter"),
        real("barCover", kIn, kMm, "cover"), real("barModulus", kPsi, kKpa, "bar modulus"),
        real("barYield", kPsi, kKpa, "bar yield strength"),
        integer("confinementMarker", "confined section", "1 or more = yes")},
       "Reinforcement, strands and confinement are echoed only; the moment-curvature table carries their effect."});
  c.push_back({"nonlinearN6",
               "CROSS SECTION RECORD N6",
               "Nonlinear section N6: transverse reinforcement",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {integer("transverseType", "transverse reinforcement", "0 spiral, 1 hoop"), carriedInteger("n6i2"),
                carriedInteger("n6i3"), integer("numTransverseBars", "number of transverse bars"),
                integer("legsY", "legs in y"), integer("legsZ", "legs in z"),
                real("transverseArea", "in^2", "m^2", "transverse bar area"),
                real("transverseDiameter", kIn, kMm, "transverse bar diameter"),
                real("transverseSpacing", kIn, kMm, "spacing"), real("transverseYield", kPsi, kKpa, "yield strength")},
               ""});
  c.push_back({"bar", "CROSS SECTION RECORD BAR", "Bar record", "Wall and cross sections",
               "isNonlinear != 0 and numBars > 0", "numBars", barFields(), ""});
  c.push_back(
      {"nonlinearN7",
       "CROSS SECTION RECORD N7",
       "Nonlinear section N7: strands",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {carriedInteger("n7i1"), carriedInteger("n7i2"),
        integer("strandLayout", "strand layout", "0 circular, 1 square, 2 manual"), carriedInteger("n7i4"),
        integer("numStrands", "number of strand records that follow", "0 or more"),
        real("strandDiameter", kIn, kMm, "strand diameter"), real("strandArea", "in^2", "m^2", "strand area"),
        real("strandCover", kIn, kMm, "cover"), real("strandUltimate", kPsi, kKpa, "ultimate strength"),
        real("strandInitialForce", kLb, kKn, "initial prestressing force"), carriedReal("n7v6"), carriedReal("n7v7")},
       ""});
  c.push_back({"strand", "CROSS SECTION RECORD STRAND", "Strand record", "Wall and cross sections",
               "isNonlinear != 0 and numStrands > 0", "numStrands", barFields(), ""});
  c.push_back({"nonlinearN8",
               "CROSS SECTION RECORD N8",
               "Nonlinear section N8",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {carriedInteger("n8Count", "number of one-value records that follow"), carriedInteger("n8i2"),
                carriedInteger("n8i3"), carriedReal("n8v1"), carriedReal("n8v2")},
               ""});
  c.push_back({"n8Value",
               "CROSS SECTION RECORD N8 VALUE",
               "N8 value record",
               "Wall and cross sections",
               "isNonlinear != 0 and n8Count > 0",
               "n8Count",
               {carriedReal("value")},
               ""});
  c.push_back(
      {"nonlinearN9",
       "CROSS SECTION RECORD N9",
       "Nonlinear section N9",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {carriedInteger("n9i1"), carriedInteger("n9i2"), carriedInteger("n9i3"),
        integer("nonlinearEiIndex", "type 10: the user-defined EI set the section uses", "1 to nonlinearEiCount"),
        integer("aiscDiameterMarker", "type 9: 0 = print the equivalent diameter"), carriedInteger("n9i6"),
        carriedInteger("n9i7"), carriedReal("n9v1"),
        real("ESH", "", "", "strain at the start of strain hardening (echo)"),
        real("ESU", "", "", "ultimate strain (echo)"), real("fuOverFy", "", "", "ratio FU/FY (echo)")},
       ""});
  c.push_back({"nonlinearN10",
               "CROSS SECTION RECORD N10",
               "Nonlinear section N10",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {integer("strainHardening", "strain-hardening model (echo)", "1 or more = yes"), carriedInteger("n10i2"),
                carriedInteger("n10Count", "number of one-value records that follow (when n10i4 > 0)"),
                carriedInteger("n10i4"), carriedReal("n10v1"), carriedReal("n10v2")},
               ""});
  c.push_back({"n10Value",
               "CROSS SECTION RECORD N10 VALUE",
               "N10 value record",
               "Wall and cross sections",
               "isNonlinear != 0, n10Count > 0 and n10i4 > 0",
               "n10Count",
               {carriedReal("value")},
               ""});

  // ---- Moment-curvature tables -------------------------------------------
  c.push_back({"userEiHeader",
               "USER-DEFINED NONLINEAR EI HEADER RECORD",
               "User-defined EI sets: header",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "once",
               {carriedInteger("unused")},
               ""});
  c.push_back({"userEiThrust",
               "USER-DEFINED NONLINEAR EI THRUST RECORD",
               "User-defined EI set: axial thrust",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "nonlinearEiCount (one set each)",
               {real("axialThrust", kLb, kKn, "axial thrust the set was computed for")},
               ""});
  c.push_back({"userEiCount",
               "USER-DEFINED NONLINEAR EI POINT COUNT RECORD",
               "User-defined EI set: point count",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "once per set",
               {carriedInteger("unused"), integer("pointCount", "number of moment-curvature points", "2 to 100")},
               ""});
  c.push_back({"userEiPoint",
               "USER-DEFINED NONLINEAR EI POINT RECORD",
               "User-defined EI set: point",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "pointCount",
               {real("M", "lb-in", "kN-m", "moment"), real("phi", "rad/in", "rad/m", "curvature, increasing")},
               ""});
  c.push_back(
      {"eiTableHeader",
       "NONLINEAR EI TABLE HEADER RECORD",
       "Moment-curvature table: header",
       "Moment-curvature tables",
       "every cross section, elastic ones included",
       "numCrossSections",
       {carriedInteger("unused"), integer("setCount", "number of sets of the cross section",
                                          "0 for an elastic section; 1 or more for a nonlinear one not of type 10")},
       "An elastic cross section still has its header record (0 0); leaving it out shifts every later record."});
  c.push_back({"eiSet",
               "NONLINEAR EI SET RECORD",
               "Moment-curvature table: set",
               "Moment-curvature tables",
               "setCount > 0",
               "setCount",
               {real("axialThrust", kLb, kKn, "axial thrust the set was computed for (only set 1 is used)"),
                carriedReal("secondValue")},
               ""});
  c.push_back({"eiCount",
               "NONLINEAR EI POINT COUNT RECORD",
               "Moment-curvature table: point count",
               "Moment-curvature tables",
               "setCount > 0",
               "once per set",
               {carriedInteger("unused"), integer("pointCount", "number of points", "2 to 200")},
               ""});
  c.push_back({"eiPoint",
               "NONLINEAR EI POINT RECORD",
               "Moment-curvature table: point",
               "Moment-curvature tables",
               "setCount > 0",
               "pointCount",
               {real("M", "lb-in", "kN-m", "moment"), real("phi", "rad/in", "rad/m", "curvature, increasing")},
               ""});

  // ---- Stiffness and loads -------------------------------------------------
  c.push_back({"loadCount",
               "LOAD COUNT RECORD",
               "Load count",
               "Loads and supports",
               "every problem",
               "once",
               {integer("count", "number of load records", "0 or more")},
               ""});
  c.push_back({"load",
               "LOAD RECORD",
               "Load record",
               "Loads and supports",
               "count > 0",
               "count",
               {integer("K", "continuation code",
                        "1 = complete range, 2 = starts a linear variation the next record completes"),
                integer("fromStation", "first station of the range", "0 to n"),
                integer("toStation", "last station", "fromStation to n"),
                real("Q", kLb, kKn, "transverse load per station (positive in the direction of positive deflection)"),
                real("T", "in-lb", "kN-m", "applied couple"), real("P", kLb, kKn, "axial load, compression positive")},
               "A range adds its values at every station with half values at its two end stations."});
  c.push_back({"restraintCount",
               "RESTRAINT COUNT RECORD",
               "Restraint count",
               "Loads and supports",
               "every problem",
               "once",
               {integer("count", "number of restraint records", "0 to 20")},
               ""});
  c.push_back(
      {"restraint",
       "RESTRAINT RECORD",
       "Restraint record",
       "Loads and supports",
       "count > 0",
       "count",
       {integer("fromStation", "first station", "0 to n"), integer("toStation", "last station", "fromStation to n"),
        integer("K", "continuation code", "1 or 2, as for load records"),
        real("S", kLbIn, kKnM, "spring stiffness per station"),
        real("R", "in-lb/rad", "kN-m/rad", "rotational stiffness per station")},
       ""});
  c.push_back(
      {"tieBack",
       "TIE BACK RECORD",
       "Tie-back",
       "Loads and supports",
       "numTieBacks > 0",
       "numTieBacks",
       {real("depth", kFt, kM, "depth of the tie-back below the top of the wall"),
        real("area", "in^2", "m^2", "tendon area"), real("modulus", kPsi, kKpa, "tendon modulus"),
        real("unbondedLength", kFt, kM, "unbonded (free) length"),
        real("angle", kDeg, kDeg, "angle below the horizontal"), real("spacing", kFt, kM, "horizontal spacing"),
        real("prestress", kLb, kKn, "prestress (lock-off) force per tie-back, along the tendon")},
       "Enters the wall as a spring area x modulus x cos(angle) / unbonded length and a load -prestress x cos(angle), both scaled by analysisWidth / spacing."});
  c.push_back(
      {"strut",
       "STRUT RECORD",
       "Strut or raker",
       "Loads and supports",
       "numStruts > 0",
       "numStruts",
       {real("depth", kFt, kM, "depth of the strut below the top of the wall"),
        real("area", "in^2", "m^2", "strut area"), real("modulus", kPsi, kKpa, "strut modulus"),
        real("unbondedLength", kFt, kM, "strut length"), real("angle", kDeg, kDeg, "angle below the horizontal"),
        real("spacing", kFt, kM, "horizontal spacing")},
       ""});
  c.push_back({"walesCount",
               "WALES COUNT RECORD",
               "Wales count",
               "Loads and supports",
               "walesOption > 0",
               "once",
               {integer("count", "number of wales records", "0 to 20")},
               ""});
  c.push_back({"wales",
               "WALES RECORD",
               "Wales record",
               "Loads and supports",
               "walesOption > 0 and count > 0",
               "count",
               {carriedInteger("code"), carriedReal("a"), carriedReal("b"), carriedReal("c")},
               "Stored and not used by any computation."});

  // ---- Earth pressure and soil ---------------------------------------------
  c.push_back({"reductionFactorFlag",
               "P-Y REDUCTION FACTOR RECORD RF0",
               "p-y reduction factors: rule",
               "Earth pressure and soil",
               "numPyModFactors > 0",
               "once",
               {integer("spacingRuleFlag", "close-spacing rule",
                        "1 = applied together with the table, otherwise the table alone")},
               ""});
  c.push_back({"reductionFactor",
               "P-Y REDUCTION FACTOR RECORD",
               "p-y reduction factor row",
               "Earth pressure and soil",
               "numPyModFactors > 0",
               "numPyModFactors",
               {real("depth", kIn, kM, "depth below the top of the wall, increasing down the table"),
                real("pFactor", "", "", "multiplier on p"), real("yFactor", "", "", "multiplier on y")},
               ""});
  c.push_back({"pressureCount",
               "SPECIFIED EARTH PRESSURE COUNT RECORD",
               "Specified pressure table: count",
               "Earth pressure and soil",
               "earthPressureOption = 1",
               "once",
               {integer("count", "number of rows", "0 to 2000")},
               ""});
  c.push_back(
      {"pressure",
       "SPECIFIED EARTH PRESSURE RECORD",
       "Specified pressure table row",
       "Earth pressure and soil",
       "earthPressureOption = 1",
       "count",
       {real("depth", kIn, kM, "depth below the top of the wall, increasing"),
        real("loadIntensity", kLbIn, kKnM, "pressure x wall width: load per unit length of wall per unit depth")},
       "Surcharges of the wall record are added to this table. US depths are in inches, like the increment "
       "length, although the report's heading over them says FT."});
  c.push_back(
      {"wall",
       "WALL INFORMATION RECORD",
       "Wall record (W1)",
       "Earth pressure and soil",
       "earthPressureOption >= 2 or pyCurveOption = 2",
       "once",
       {real("freeHeight", kIn, kM,
             "free height H: depth of the excavation below the top of the wall (should equal excavationDepth)"),
        real("widthActive", kIn, kM, "width WA loaded by the earth pressure"),
        real("widthPassive", kIn, kM, "width WP resisting through the soil (diameter b of the p-y models)"),
        real("waterDepthBackfill", kIn, kM, "depth of the water table behind the wall"),
        real("waterDepthExcavation", kIn, kM, "depth of the water table on the excavation side"),
        real("activeModifier", "", "", "factor on every active resultant (1 = none)"),
        integer(
            "waterPressureMode",
            "water pressure on drained layers behind the wall; the engine sets 1 itself when the backfill water table lies above the excavation",
            "0 or 1 = counted"),
        real("backfillSlope", kDeg, kDeg, "slope of the backfill"),
        real("excavationSlope", kDeg, kDeg, "slope of the excavation ground")},
       ""});
  c.push_back({"surface",
               "SURFACE PRESSURE RECORD",
               "Surface pressure (W2)",
               "Earth pressure and soil",
               "earthPressureOption >= 2 or pyCurveOption = 2",
               "once",
               {real("uniformSurfacePressure", kPsi, kKpa, "uniform pressure q on the backfill surface"),
                real("x", kIn, kM, "distance of the single surcharge from the wall"),
                real("pointLoad", kLb, kKn, "point load"), real("lineLoad", kLbIn, kKnM, "line load"),
                real("stripPressure", kPsi, kKpa, "strip pressure"), real("stripWidth", kIn, kM, "strip width")},
               "Give surcharges with the surcharge records; leave the last five values 0."});
  c.push_back({"surchargeCount",
               "SURCHARGE COUNT RECORD",
               "Surcharge count (W3)",
               "Earth pressure and soil",
               "earthPressureOption >= 2 or pyCurveOption = 2",
               "once",
               {integer("count", "number of surcharge records", "0 to 20")},
               ""});
  c.push_back(
      {"surcharge",
       "SURCHARGE RECORD",
       "Surcharge (W4)",
       "Earth pressure and soil",
       "count > 0",
       "count",
       {integer("kind", "kind of surcharge", "1 point load, 2 line load, 3 strip load"),
        real("load", "lb | lb/in | lb/in^2", "kN | kN/m | kN/m^2", "load: force, force per length or pressure by kind"),
        real("x", kIn, kMm, "horizontal distance from the wall (strip: to its middle)"),
        real("width", kIn, kMm, "strip width bs"),
        real("zv", kIn, kMm, "height of the loaded surface above the top of the wall"),
        real("factor", "", "", "factor on the load")},
       "SI distances are entered in millimetres."});
  c.push_back({"soilCount",
               "SOIL LAYER COUNT RECORD",
               "Soil layer count (S0)",
               "Earth pressure and soil",
               "earthPressureOption >= 2 or pyCurveOption = 2",
               "once",
               {integer("count", "number of soil layers", "0 to 20"),
                integer("loadingType", "loading of the p-y curves", "1 static, 0 cyclic"),
                real("cycleCount", "", "", "number of load cycles (cyclic; 0 gives 100)")},
               ""});
  c.push_back(
      {"soilLayer",
       "SOIL LAYER RECORD",
       "Soil layer (S1)",
       "Earth pressure and soil",
       "count > 0",
       "count (with S2 and S3 each)",
       {integer(
            "soilType", "soil type",
            "1 soft clay, 2 stiff clay with free water, 3 stiff clay without free water, 4 sand, 5 silt, 6 strong rock, 7 weak rock"),
        real("xTop", kIn, kM, "depth of the top of the layer below the top of the wall"),
        real("xBottom", kIn, kM, "depth of its bottom; the next layer starts here")},
       "Layers run from the top down without gaps and should reach the toe."});
  std::vector<CatalogueField> soilValues = {
      real("gamma", kPci, kKnm3, "total unit weight"),
      real("C", kPsi, kKpa, "cohesion or undrained shear strength; rock: uniaxial compressive strength"),
      real("PHI", kDeg, kDeg, "angle of internal friction"),
      real("E50", "", "", "strain at half the maximum stress; weak rock: strain factor"),
      real("KPY", kPci, kKnm3,
           "modulus of subgrade reaction; weak rock: initial modulus of the rock (lb/in^2, kN/m^2)"),
      real("RQD", "", "",
           "rock types: RQD in percent; soil types 1 to 5: optional active earth-pressure coefficient (0 = Rankine)")};
  c.push_back({"soilTop", "SOIL PROPERTIES AT LAYER TOP", "Soil values at layer top (S2)", "Earth pressure and soil",
               "count > 0", "once per layer", soilValues, "Values a soil type does not use are set to zero."});
  c.push_back({"soilBottom", "SOIL PROPERTIES AT LAYER BOTTOM", "Soil values at layer bottom (S3)",
               "Earth pressure and soil", "count > 0", "once per layer", soilValues, ""});

  // ---- p-y curves and continuation -------------------------------------------
  c.push_back({"pyCurve",
               "USER P-Y CURVE RECORD",
               "User p-y curve",
               "p-y curves",
               "numUserPyCurves > 0, pyCurveOption <= 2, and not (pyCurveOption = 2 with earthPressureOption = 4)",
               "numUserPyCurves",
               {integer("station", "station of the curve", "0 to n, increasing"),
                integer("pointCount", "number of points", "2 to 34"), real("pMultiplier", "", "", "multiplier on p"),
                real("yMultiplier", "", "", "multiplier on y")},
               "A curve at or below the excavation is interpolated towards the next curve."});
  c.push_back({"pyPoint",
               "USER P-Y CURVE POINT RECORD",
               "User p-y curve point",
               "p-y curves",
               "numUserPyCurves > 0",
               "pointCount",
               {real("y", kIn, kM, "deflection, increasing"),
                real("p", kLbIn, kKnM, "soil resistance per unit length of wall")},
               ""});

  c.push_back(
      {"continuation",
       "CONTINUATION CODE",
       "Continuation code",
       "End of problem",
       "every problem",
       "once",
       {integer(
           "continuationCode", "what follows the problem",
           "0 or equal to stageOption = end of the run; any other value = another problem follows (9: results block marked 2)")},
       ""});
  return c;
}

bool isNumberToken(std::string_view t) {
  if (t.empty()) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  return true;
}

}  // namespace

const std::vector<CatalogueRecord>& recordCatalogue() {
  static const std::vector<CatalogueRecord> catalogue = build();
  return catalogue;
}

const CatalogueRecord* findCatalogueRecord(std::string_view id) {
  for (const CatalogueRecord& r : recordCatalogue())
    if (r.id == id) return &r;
  return nullptr;
}

std::string normalisedGroupName(std::string_view group) {
  std::string out;
  size_t i = 0;
  while (i < group.size()) {
    while (i < group.size() && group[i] == ' ') ++i;
    size_t j = i;
    while (j < group.size() && group[j] != ' ') ++j;
    std::string_view token = group.substr(i, j - i);
    if (!token.empty() && !isNumberToken(token)) {
      if (!out.empty()) out += ' ';
      out += token;
    }
    i = j;
  }
  return out;
}

const CatalogueRecord* catalogueRecordForGroup(std::string_view group, size_t valueCount) {
  const std::string name = normalisedGroupName(group);
  const CatalogueRecord* byName = nullptr;
  for (const CatalogueRecord& r : recordCatalogue()) {
    if (r.group != name) continue;
    if (r.fields.size() == valueCount) return &r;
    if (byName == nullptr) byName = &r;
  }
  return byName;
}

std::string_view fieldUnit(const CatalogueField& field, int unitsCode) {
  if (unitsCode == 1) return field.unitUS;
  if (unitsCode == 2) return field.unitSI;
  return "";
}

}  // namespace torvek
