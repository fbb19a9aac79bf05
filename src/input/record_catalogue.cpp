/*
 * Describes the input deck as data. It holds a table of quantity kinds with their unit spellings,
 * and a catalogue of records in deck order, each with its fields, its units and a place saying
 * when and how often it is read. It also holds the repetitions that group consecutive records. A
 * small expression language over `record.field` names states those conditions and counts, and the
 * parser evaluates it against the values read so far. DescribedWalker walks a problem record by
 * record through a callback, storing each value under its `record.field` name so that later places
 * can use it. All tables are built once, on first use.
 */
#include "input/record_catalogue.h"

#include <map>

namespace torvek {

namespace {

using K = FieldKind;
using Q = QuantityKind;

// The one table of unit spellings. US customary wall quantities are in
// inches and pounds; the depths of the wall-section and support records are
// in feet. SI is metres and kilonewtons, except the moment of inertia and the
// dimensions of a cross section and the surcharge distances of the surcharge
// records (mm), which the readers convert. UDUNITS-2 reads "lb" as the pound
// mass: its spellings say lbf. The model file writes the short names of
// practice (psi, pci, in4), and a front end offers the units of practice of
// each kind (a moment of inertia per unit width of wall among them, which the
// model multiplies by the analysis width).
std::vector<QuantityDescription> buildQuantities() {
  // Row order matters: quantityDescription indexes this vector by the numeric value of the
  // QuantityKind. Each row must therefore stand at its enumerator's position, and a row inserted
  // elsewhere shifts every later lookup. Each spelling pair holds a US and an SI spelling, and
  // field() copies the pair named `written` into each field. Couple reuses the name of Moment, and
  // SurchargeLoad the name of None, so a name alone does not identify a row. Some rows end before
  // the list of offered units and leave it at its default.
  return {
      {Q::None, "none", "a pure number", {"", ""}, {"", ""}, {"", ""}, {"", ""}},
      {Q::WallLength,
       "wallLength",
       "a length",
       {"in", "m"},
       {"in", "m"},
       {"in", "m"},
       {"IN", "M"},
       {"in", "ft", "mm", "cm", "m"}},
      {Q::Depth, "depth", "a length", {"ft", "m"}, {"ft", "m"}, {"ft", "m"}, {"FT", "M"}, {"ft", "in", "m", "mm"}},
      {Q::SoilLength,
       "soilLength",
       "a length",
       {"in", "m"},
       {"in", "m"},
       {"in", "m"},
       {"", ""},
       {"in", "ft", "m", "mm"}},
      {Q::SurchargeDistance,
       "surchargeDistance",
       "a length",
       {"in", "mm"},
       {"in", "mm"},
       {"in", "mm"},
       {"", ""},
       {"in", "ft", "mm", "m"}},
      {Q::SectionLength,
       "sectionLength",
       "a length",
       {"in", "mm"},
       {"in", "mm"},
       {"in", "mm"},
       {"", ""},
       {"in", "mm", "cm", "m"}},
      {Q::Inertia,
       "inertia",
       "a moment of inertia",
       {"in^4", "mm^4"},
       {"in^4", "mm^4"},
       {"in4", "mm4"},
       {"", ""},
       {"in4", "in4/ft", "mm4", "cm4", "cm4/m", "m4"}},
      {Q::Modulus,
       "modulus",
       "a pressure or stress",
       {"lb/in^2", "kN/m^2"},
       {"lbf/in^2", "kN/m^2"},
       {"psi", "kPa"},
       {"", ""},
       {"psi", "ksi", "kPa", "MPa", "GPa"}},
      {Q::Stress,
       "stress",
       "a pressure or stress",
       {"lb/in^2", "kN/m^2"},
       {"lbf/in^2", "kN/m^2"},
       {"psi", "kPa"},
       {"", ""},
       {"psi", "psf", "ksf", "kPa", "MPa"}},
      {Q::Force, "force", "a force", {"lb", "kN"}, {"lbf", "kN"}, {"lbf", "kN"}, {"LBS", "KN"}, {"lbf", "kips", "kN"}},
      {Q::ForcePerLength,
       "forcePerLength",
       "a force per length",
       {"lb/in", "kN/m"},
       {"lbf/in", "kN/m"},
       {"lbf/in", "kN/m"},
       {"", ""},
       {"lbf/in", "plf", "klf", "kN/m"}},
      {Q::Moment,
       "moment",
       "a moment",
       {"lb-in", "kN-m"},
       {"lbf-in", "kN-m"},
       {"lbf*in", "kN*m"},
       {"LBS-IN", "KN-M"},
       {"lbf*in", "lbf*ft", "kN*m"}},
      {Q::Couple,
       "moment",
       "a moment",
       {"in-lb", "kN-m"},
       {"in-lbf", "kN-m"},
       {"lbf*in", "kN*m"},
       {"", ""},
       {"lbf*in", "lbf*ft", "kN*m"}},
      {Q::Curvature,
       "curvature",
       "a curvature",
       {"rad/in", "rad/m"},
       {"rad/in", "rad/m"},
       {"rad/in", "rad/m"},
       {"1/IN", "1/M"}},
      {Q::Area,
       "area",
       "an area",
       {"in^2", "m^2"},
       {"in^2", "m^2"},
       {"in2", "m2"},
       {"", ""},
       {"in2", "ft2", "mm2", "cm2", "m2"}},
      {Q::SectionArea,
       "sectionArea",
       "an area",
       {"in^2", "m^2"},
       {"in^2", "m^2"},
       {"in2", "m2"},
       {"", ""},
       {"in2", "mm2", "cm2"}},
      {Q::UnitWeight,
       "unitWeight",
       "a unit weight",
       {"lb/in^3", "kN/m^3"},
       {"lbf/in^3", "kN/m^3"},
       {"pci", "kN/m3"},
       {"", ""},
       {"pci", "pcf", "kN/m3"}},
      {Q::Subgrade,
       "subgrade",
       "a unit weight",
       {"lb/in^3", "kN/m^3"},
       {"lbf/in^3", "kN/m^3"},
       {"pci", "kN/m3"},
       {"", ""},
       {"pci", "pcf", "kN/m3", "MN/m3"}},
      {Q::Spring,
       "spring",
       "a force per length",
       {"lb/in", "kN/m"},
       {"lbf/in", "kN/m"},
       {"lbf/in", "kN/m"},
       {"", ""},
       {"lbf/in", "kips/in", "kN/m"}},
      {Q::RotSpring,
       "rotSpring",
       "a moment",
       {"in-lb/rad", "kN-m/rad"},
       {"in-lbf/rad", "kN-m/rad"},
       {"lbf*in/rad", "kN*m/rad"},
       {"", ""},
       {"lbf*in/rad", "kN*m/rad"}},
      {Q::Angle, "angle", "an angle", {"deg", "deg"}, {"deg", "deg"}, {"deg", "deg"}, {"", ""}, {"deg"}},
      {Q::Slope, "slope", "an angle", {"rad", "rad"}, {"rad", "rad"}, {"rad", "rad"}, {"RAD", "RAD"}, {"rad"}},
      {Q::SurchargeLoad,
       "none",
       "a force, a force per length or a pressure",
       {"lb | lb/in | lb/in^2", "kN | kN/m | kN/m^2"},
       {"", ""},
       {"", ""},
       {"", ""}},
      {Q::Rigidity,
       "rigidity",
       "a flexural rigidity",
       {"lb-in^2", "kN-m^2"},
       {"lbf-in^2", "kN-m^2"},
       {"lbf*in2", "kN*m2"},
       {"LBS-IN**2", "KN-M**2"}},
      {Q::WaleMoment,
       "waleMoment",
       "a moment",
       {"lb-ft", "kN-m"},
       {"lbf-ft", "kN-m"},
       {"lbf*ft", "kN*m"},
       {"LBS-FT", "KN-M"}},
  };
}

// A field's units are those of its kind of quantity, as this description writes them.
CatalogueField field(std::string_view name, FieldKind kind, std::string_view key, QuantityKind q,
                     std::string_view meaning, std::string_view allowed, bool carried) {
  // The units are copied from the quantity's row while the catalogue is built, so a field follows
  // its QuantityKind. Q::None gives empty units, since every spelling pair of that row is empty.
  // This aggregate must follow CatalogueField's member order: name, kind, US unit, SI unit,
  // meaning, allowed, carried, key, quantity.
  const UnitSpelling& u = quantityDescription(q).written;
  return {name, kind, u.us, u.si, meaning, allowed, carried, key, q};
}

// Integers are pure numbers, so they get Q::None and no units. The helpers set the `carried` flag
// themselves: false here and in real() and text(), true in the carried* ones.
CatalogueField integer(std::string_view name, std::string_view key, std::string_view meaning,
                       std::string_view allowed = "") {
  return field(name, K::Integer, key, Q::None, meaning, allowed, false);
}
CatalogueField real(std::string_view name, std::string_view key, QuantityKind q, std::string_view meaning,
                    std::string_view allowed = "") {
  return field(name, K::Real, key, q, meaning, allowed, false);
}
CatalogueField text(std::string_view name, std::string_view key, std::string_view meaning) {
  return field(name, K::Text, key, Q::None, meaning, "", false);
}
// A carried value with no key only holds a position in its record. Values are matched to fields by
// position, so this keeps the fields after it in their places.
CatalogueField carriedInteger(std::string_view name) {
  return field(name, K::Integer, "", Q::None, "read and not used", "", true);
}
CatalogueField carriedReal(std::string_view name) {
  return field(name, K::Real, "", Q::None, "read and not used", "", true);
}
// A carried real that still has a key, a quantity and a meaning. It is therefore described and
// given units even though it is flagged as carried.
CatalogueField carriedReal(std::string_view name, std::string_view key, QuantityKind q, std::string_view meaning) {
  return field(name, K::Real, key, q, meaning, "", true);
}
CatalogueField carriedInteger(std::string_view name, std::string_view meaning, std::string_view allowed = "") {
  return field(name, K::Integer, "", Q::None, meaning, allowed, true);
}
// A carried value the model still keeps, so that a deck comes back whole.
CatalogueField withKey(CatalogueField f, std::string_view key) {
  // Takes the field by value and returns the changed copy. That lets a helper's result get a key
  // inline, as the wales record does.
  f.key = key;
  return f;
}

// The eight dimensions of an elastic cross section (records C and E).
std::vector<CatalogueField> dimensions() {
  // Records C and E both use this list, so the top and bottom of a tapered section read the same
  // eight values in the same order. Only d0 and d2 are plain reals; all eight are SectionLength
  // quantities.
  return {
      real(
          "d0", "equivalent_diameter", Q::SectionLength,
          "equivalent (or external) diameter; the width the section scaling divides by for all elastic types but sheet piling"),
      carriedReal("d1", "internal_diameter", Q::SectionLength, "internal diameter (echoed for pipes)"),
      real("d2", "width", Q::SectionLength,
           "external width; for sheet piling the width the section scaling divides by"),
      carriedReal("d3", "depth", Q::SectionLength, "external depth (echoed)"),
      carriedReal("d4", "internal_width", Q::SectionLength, "internal width (echoed)"),
      carriedReal("d5", "internal_depth", Q::SectionLength, "internal depth (echoed)"),
      carriedReal("d6", "flange_thickness", Q::SectionLength, "flange thickness (echoed)"),
      carriedReal("d7", "web_thickness", Q::SectionLength, "web thickness (echoed)"),
  };
}

// The ten properties and the further value of an elastic cross section
// (records D and F); D adds isTapered.
std::vector<CatalogueField> properties(bool withTaper) {
  // p3 and p8 are the only plain reals here; the carried ones hold positions. Record D passes true
  // and so has twelve fields, while record F has eleven. Values are matched by position, so
  // isTapered must stay last.
  std::vector<CatalogueField> f = {
      carriedReal("p0"),
      carriedReal("p1"),
      carriedReal("p2"),
      real("p3", "I", Q::Inertia,
           "moment of inertia of the wall width one analysis represents (SI: mm^4, divided by 1.0E12 to m^4)"),
      carriedReal("p4"),
      carriedReal("p5"),
      carriedReal("p6"),
      carriedReal("p7"),
      real("p8", "E", Q::Modulus, "Young's modulus"),
      carriedReal("p9"),
      carriedReal("further"),
  };
  if (withTaper) {
    f.push_back(integer(
        "isTapered", "",
        "0 = the same values at the bottom of the wall section; 1 or more = records E and F give the bottom values",
        "0, 1"));
  }
  return f;
}

// A bar or strand record of a nonlinear section.
std::vector<CatalogueField> barFields() {
  // The bar and strand records both use this list: five carried fields, four of them keyed with
  // section quantities and the first only holding a position.
  return {carriedReal("carried"), carriedReal("diameter", "diameter", Q::SectionLength, "bar diameter"),
          carriedReal("area", "area", Q::SectionArea, "bar area"),
          carriedReal("y", "y", Q::SectionLength, "y coordinate"),
          carriedReal("z", "z", Q::SectionLength, "z coordinate")};
}

// Pushes the records in deck order, and the walker reads them in exactly this order. Each record
// ends with its place: the repetition it lies in (empty for the top level), the condition for
// reading it, and the count expression. An empty condition means always and an empty count means
// once. Conditions and counts name values as `record.field`, using the ids and field names given
// here, so renaming either breaks every expression that names it. The records of one repetition
// must stay consecutive.
std::vector<CatalogueRecord> build() {
  std::vector<CatalogueRecord> c;

  // ---- Problem header --------------------------------------------------
  c.push_back({"title",
               kTitleGroup,
               "Title",
               "Problem header",
               "every problem",
               "once",
               {text("title", "title",
                     "the problem's title: the first 70 characters of the line, read as they stand (not free format)")},
               "The only record read by columns; every other record is free format.",
               {"", "", ""}});

  // The counts and options read here drive most later places. Names such as
  // control.numSpecifiedPoints, control.numTieBacks and control.numCrossSections are looked up in
  // the conditions and counts below, so these field names must not change.
  c.push_back(
      {"control",
       kControlGroup,
       "Program control record",
       "Problem header",
       "every problem",
       "once",
       {integer("unitsCode", "units", "unit system of the whole problem",
                "1 = US customary (in, lb; section and support depths in ft), 2 = SI (m, kN)"),
        integer("numSpecifiedPoints", "", "number of points with a specified deflection or slope",
                "0 to 20; negative: the run echoes the input up to the wall geometry and ends, quietly, without "
                "analysis"),
        integer("numWallSections", "", "number of wall sections (depth ranges of one cross section)", "1 to 20"),
        integer("numCrossSections", "", "number of cross sections", "1 to 20"),
        integer("numPyModFactors", "", "number of p-y reduction-factor rows", "0 = none"),
        integer(
            "earthPressureOption", "earth_pressure", "how the active earth pressure is obtained",
            "0 none, 1 specified table, 2 triangular (Rankine), 3 trapezoid for anchored walls (FHWA), 4 soil movement, 5 trapezoid for anchored walls in uniform clay, 6 Terzaghi and Peck"),
        integer("pyCurveOption", "py_curves", "where the p-y curves come from",
                "0 or 1 = user curves only, 2 = generated from the soil layers (user curves added)"),
        integer("numUserPyCurves", "", "number of user p-y curves", "0 to 200"),
        integer("stageOption", "stages", "kind of series of problems and the end-of-run code",
                "0 single problem, 1 short-term and long-term pair, 2 or more = number of construction stages, "
                "negative = carried construction stages (-N for N stages: each stage starts from the wall the stage "
                "before left, and its tie-backs and struts act from their installation)"),
        integer("nonlinearEiCount", "", "number of user-defined moment-curvature sets", "0 = none"),
        integer("numTieBacks", "", "number of tie-backs", "0 to 20 with the struts"),
        integer("hingeOption", "hinges_at_tie_backs", "zero moment in the wall at every tie-back but the top one",
                "1 = yes, otherwise no"),
        integer("walesOption", "", "wales present", "0 = no, 1 or more = yes (a wales group follows the supports)"),
        integer("walesSupport", "", "wale span model", "1 = simply supported, otherwise continuous"),
        integer("numStruts", "", "number of struts and rakers", "0 to 20 with the tie-backs")},
       "",
       {"", "", ""}});

  // The two carried integers keep adjustSectionOption in eleventh place, since values are matched
  // to fields by position.
  c.push_back(
      {"geometry",
       kGeometryGroup,
       "Wall geometry and solution control",
       "Problem header",
       "every problem",
       "once",
       {integer("numIncrements", "increments", "number of increments n the wall is divided into", "1 to 408"),
        real("incrementLength", "increment_length", Q::WallLength, "increment length h; the wall is n x h long",
             "greater than 0"),
        real("maxAllowableDeflection", "max_deflection", Q::WallLength,
             "deflection at which the solution stops as failed"),
        real("closureTolerance", "tolerance", Q::WallLength, "deflection closure tolerance of the iteration",
             "0 or more"),
        real(
            "excavationDepth", "excavation", Q::WallLength,
            "depth of the excavation surface below the top of the wall (replaced by the free height of the wall record when p-y curves are generated)"),
        real("analysisWidth", "width", Q::WallLength,
             "width of wall one analysis represents; supports are scaled by this width / their spacing"),
        real("wallHeight", "height", Q::WallLength, "height of the wall, for the echo only (US: printed in feet)"),
        integer("maxIterations", "max_iterations", "iteration limit",
                "1 to 9999; 0 = no solution-control echo; negative: the run echoes the input up to here and ends, "
                "quietly, without analysis"),
        carriedInteger("ignored9"), carriedInteger("ignored10"),
        integer("adjustSectionOption", "adjust_sections", "scale the section for unequal active and passive widths",
                "1 or more = yes")},
       "",
       {"", "", ""}});

  // Read control.numSpecifiedPoints times. A count of zero or below reads no records, because the
  // walker turns any count that is not positive into 0.
  c.push_back({"specifiedPoint",
               kSpecifiedPointGroup,
               "Specified deflection and slope",
               "Problem header",
               "numSpecifiedPoints > 0",
               "numSpecifiedPoints",
               {integer("case", "fix", "what is prescribed", "1 (or less) deflection, 2 slope, 3 (or more) both"),
                integer("station", "station", "station number (depth / h), in non-decreasing order", "0 to n"),
                real("deflection", "deflection", Q::WallLength, "prescribed deflection"),
                real("slope", "slope", Q::Slope, "prescribed slope")},
               "",
               {"", "", "control.numSpecifiedPoints"}});

  // ---- Sections ----------------------------------------------------------
  c.push_back({"wallSection",
               kWallSectionGroup,
               "Wall section",
               "Wall and cross sections",
               "every problem",
               "numWallSections",
               {real("topDepth", "top", Q::Depth, "depth of the top of the wall section below the top of the wall"),
                real("bottomDepth", "bottom", Q::Depth, "depth of its bottom"),
                integer("crossSectionNumber", "cross_section", "the cross section it uses", "1 to numCrossSections")},
               "The sections together should cover the wall from 0 to n x h.",
               {"", "", "control.numWallSections"}});

  // First record of the crossSection repetition, which runs from here to n10Value and is walked
  // control.numCrossSections times. It is read again at each cross section, so
  // crossSectionA.isNonlinear is overwritten each time. The conditions of the records after it
  // therefore see the value of the section being read.
  c.push_back(
      {"crossSectionA",
       "CROSS SECTION RECORD A",
       "Cross section A: number and type",
       "Wall and cross sections",
       "every problem",
       "numCrossSections (records A to H, or A, B and N1 to N10, per cross section)",
       {carriedInteger("number", "the cross-section number (the next value is the one kept)"),
        integer("recordNumber", "number", "the cross-section number"),
        integer(
            "sectionType", "type", "section type",
            "elastic: 0 general, 1 circular pipe, 2 rectangular pipe, 3 I, 4 H, 5 AISC, 6 sheet piling; nonlinear: the type of record N2 counts"),
        integer("isNonlinear", "nonlinear", "elastic or nonlinear",
                "0 = elastic (records C to H follow), otherwise nonlinear (N1 to N10 follow)")},
       "",
       {"crossSection", "", ""}});
  c.push_back({"crossSectionB",
               "CROSS SECTION RECORD B",
               "Cross section B: name",
               "Wall and cross sections",
               "every cross section",
               "once per cross section",
               {text("name", "name", "section name (quote it when it holds blanks, commas or slashes)")},
               "",
               {"crossSection", "", ""}});
  // When the condition gives 0, the elastic records C to H are skipped and not read. A nonlinear
  // section therefore has no lines for them in the deck.
  c.push_back({"elasticC",
               "CROSS SECTION RECORD C",
               "Elastic section C: dimensions (top)",
               "Wall and cross sections",
               "isNonlinear = 0",
               "once per elastic cross section",
               dimensions(),
               "SI dimensions are in metres (the report labels them MM).",
               {"crossSection", "crossSectionA.isNonlinear = 0", ""}});
  c.push_back({"elasticD",
               "CROSS SECTION RECORD D",
               "Elastic section D: properties (top)",
               "Wall and cross sections",
               "isNonlinear = 0",
               "once per elastic cross section",
               properties(true),
               "EI = p8 x p3 (SI: p3 / 1.0E12). Only p3 and p8 enter the analysis.",
               {"crossSection", "crossSectionA.isNonlinear = 0", ""}});
  // The `and` looks up elasticD.isTapered only when the section is elastic. If the first section
  // of a deck is nonlinear, elasticD has never been read, and looking it up would fail with 'has
  // not been read'.
  c.push_back({"elasticE",
               "CROSS SECTION RECORD E",
               "Elastic section E: dimensions (bottom)",
               "Wall and cross sections",
               "isNonlinear = 0 and isTapered >= 1",
               "once per tapered cross section",
               dimensions(),
               "",
               {"crossSection", "crossSectionA.isNonlinear = 0 and elasticD.isTapered >= 1", ""}});
  c.push_back({"elasticF",
               "CROSS SECTION RECORD F",
               "Elastic section F: properties (bottom)",
               "Wall and cross sections",
               "isNonlinear = 0 and isTapered >= 1",
               "once per tapered cross section",
               properties(false),
               "",
               {"crossSection", "crossSectionA.isNonlinear = 0 and elasticD.isTapered >= 1", ""}});
  // Nine fields, carried ones among them, so that the nine zeros of a plain elastic section fill
  // every position.
  c.push_back({"elasticG",
               "CROSS SECTION RECORD G",
               "Elastic section G: catalogue codes",
               "Wall and cross sections",
               "isNonlinear = 0",
               "once per elastic cross section",
               {integer("aiscSubtype", "aisc_subtype", "AISC shape (type 5)", "0 W, 1 M, 2 S, 3 HP, 11 HSS, 12 pipe"),
                carriedInteger("gCarried2"),
                real("pipeThickness", "pipe_thickness", Q::SectionLength, "wall thickness of an AISC pipe (echo only)"),
                integer("aiscDiameterMarker", "aisc_external_diameter",
                        "0 = d0 is an equivalent diameter, otherwise an external diameter (echo only)"),
                carriedInteger("gCarried4"), carriedInteger("gCarried5"),
                integer("sheetPileSource", "sheet_pile_source", "sheet-pile catalogue (type 6, echo only)",
                        "0 USS, 1 NUCOR, other = user defined"),
                integer("sheetPileType", "sheet_pile_type", "sheet-pile shape (echo only)",
                        "NUCOR: 0 NZ, 1 AZ, 2 PZ, 3 SCZ/SKZ, 4 AS/PS, 5 SKL/SKS, 6 U; user: 0 flat, 1 Z, 2 pan, 3 U"),
                carriedInteger("gCarried8")},
               "For a plain elastic section enter nine zeros.",
               {"crossSection", "crossSectionA.isNonlinear = 0", ""}});
  c.push_back({"elasticH",
               "CROSS SECTION RECORD H",
               "Elastic section H: catalogue name",
               "Wall and cross sections",
               "isNonlinear = 0",
               "once per elastic cross section",
               {text("secondName", "shape", "AISC or sheet-pile section name (echo only)")},
               "",
               {"crossSection", "crossSectionA.isNonlinear = 0", ""}});

  c.push_back({"nonlinearN1",
               "CROSS SECTION RECORD N1",
               "Nonlinear section N1",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {real("equivalentDiameter", "equivalent_diameter", Q::SectionLength,
                     "equivalent diameter (the width the section scaling divides by for types 1, 6, 10)"),
                carriedReal("n1v2"), carriedReal("n1v3"), carriedReal("n1v4"), carriedReal("n1v5"), carriedReal("n1v6"),
                carriedReal("n1v7"), carriedReal("n1v8"),
                real("equivalentModulus", "E", Q::Modulus, "equivalent Young's modulus (echo)")},
               "Nonlinear sections take EI from their moment-curvature table (the nonlinear EI records).",
               {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  // The type and ten shape values are all keyed fields, and each shape value gets section-length
  // units whatever the type uses.
  c.push_back(
      {"nonlinearN2",
       "CROSS SECTION RECORD N2",
       "Nonlinear section N2: type and shape",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {integer(
            "nonlinearType", "type", "nonlinear section type",
            "1 rectangular concrete, 2 round concrete shaft, 3 shaft with casing, 4 round prestressed, 5 square prestressed, 6 octagonal prestressed, 7 steel pipe, 8 steel I/H, 9 steel AISC, 10 user-defined EI"),
        real("externalWidth", "width", Q::SectionLength, "external width"),
        real("externalDepth", "depth", Q::SectionLength, "external depth"),
        real("externalDiameter", "diameter", Q::SectionLength, "external or concrete diameter"),
        real("voidDiameter", "void_diameter", Q::SectionLength, "void diameter"),
        real("cornerChamfer", "corner_chamfer", Q::SectionLength, "corner chamfer"),
        real("webThickness", "web_thickness", Q::SectionLength, "web thickness"),
        real("flangeThickness", "flange_thickness", Q::SectionLength, "flange thickness"),
        real("casingDiameter", "casing_diameter", Q::SectionLength, "casing diameter"),
        real("casingThickness", "casing_thickness", Q::SectionLength, "casing thickness"),
        real("steelDiameter", "steel_diameter", Q::SectionLength, "steel pipe diameter")},
       "Shape values are echoed; the width the section scaling divides by comes from them for types 2 to 9.",
       {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  c.push_back(
      {"nonlinearN3",
       "CROSS SECTION RECORD N3",
       "Nonlinear section N3: materials",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {real("steelThickness", "steel_thickness", Q::SectionLength, "steel pipe wall thickness"),
        real("concreteStrength", "fc", Q::Stress, "concrete strength f'c"),
        real("casingModulus", "casing_E", Q::Modulus, "casing modulus"),
        real("casingYield", "casing_fy", Q::Stress, "casing yield strength"),
        real("steelModulus", "steel_E", Q::Modulus, "steel modulus"),
        real("steelYield", "steel_fy", Q::Stress, "steel yield strength"),
        integer("embeddedSteelType", "embedded_steel", "embedded steel section", "0 none, 1 pipe, 2 I/H, 3 AISC"),
        integer("ihSelector", "h_shape", "I or H", "0 I, 1 H"),
        integer("aiscSubtype", "aisc_subtype", "AISC shape", "as record G"), carriedInteger("n3Carried")},
       "",
       {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  c.push_back({"nonlinearN4",
               "CROSS SECTION RECORD N4",
               "Nonlinear section N4: section name",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {text("secondName", "shape", "AISC or embedded section name")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  // numBars is named by the count of the bar record, so the bar record must come after N5 within
  // the same run of the repetition.
  c.push_back(
      {"nonlinearN5",
       "CROSS SECTION RECORD N5",
       "Nonlinear section N5: reinforcement",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {carriedInteger("n5i1"),
        integer("reinforcementLayout", "rebar_layout", "bar layout", "0 circular, 1 rectangular, 2 manual"),
        carriedInteger("n5i3"), carriedInteger("n5i4"),
        integer("numBars", "", "number of bar records that follow N6", "0 or more"),
        real("barArea", "rebar_area", Q::SectionArea, "bar area"),
        real("barDiameter", "rebar_diameter", Q::SectionLength, "bar diameter"),
        real("barCover", "cover", Q::SectionLength, "cover"), real("barModulus", "rebar_E", Q::Modulus, "bar modulus"),
        real("barYield", "rebar_fy", Q::Stress, "bar yield strength"),
        integer("confinementMarker", "confined", "confined section", "1 or more = yes")},
       "Reinforcement, strands and confinement are echoed only; the moment-curvature table carries their effect.",
       {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  c.push_back({"nonlinearN6",
               "CROSS SECTION RECORD N6",
               "Nonlinear section N6: transverse reinforcement",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {integer("transverseType", "transverse_type", "transverse reinforcement", "0 spiral, 1 hoop"),
                carriedInteger("n6i2"), carriedInteger("n6i3"),
                integer("numTransverseBars", "transverse_bars", "number of transverse bars"),
                integer("legsY", "legs_y", "legs in y"), integer("legsZ", "legs_z", "legs in z"),
                real("transverseArea", "transverse_area", Q::SectionArea, "transverse bar area"),
                real("transverseDiameter", "transverse_diameter", Q::SectionLength, "transverse bar diameter"),
                real("transverseSpacing", "transverse_spacing", Q::SectionLength, "spacing"),
                real("transverseYield", "transverse_fy", Q::Stress, "yield strength")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  // The count is evaluated only after the condition holds. nonlinearN5.numBars is therefore looked
  // up only for a nonlinear section, where this section's N5 was read just before.
  c.push_back({"bar",
               "CROSS SECTION RECORD BAR",
               "Bar record",
               "Wall and cross sections",
               "isNonlinear != 0 and numBars > 0",
               "numBars",
               barFields(),
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", "nonlinearN5.numBars"}});
  c.push_back({"nonlinearN7",
               "CROSS SECTION RECORD N7",
               "Nonlinear section N7: strands",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {carriedInteger("n7i1"), carriedInteger("n7i2"),
                integer("strandLayout", "strand_layout", "strand layout", "0 circular, 1 square, 2 manual"),
                carriedInteger("n7i4"), integer("numStrands", "", "number of strand records that follow", "0 or more"),
                real("strandDiameter", "strand_diameter", Q::SectionLength, "strand diameter"),
                real("strandArea", "strand_area", Q::SectionArea, "strand area"),
                real("strandCover", "strand_cover", Q::SectionLength, "cover"),
                real("strandUltimate", "strand_fu", Q::Stress, "ultimate strength"),
                real("strandInitialForce", "prestress_force", Q::Force, "initial prestressing force"),
                carriedReal("n7v6"), carriedReal("n7v7")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  c.push_back({"strand",
               "CROSS SECTION RECORD STRAND",
               "Strand record",
               "Wall and cross sections",
               "isNonlinear != 0 and numStrands > 0",
               "numStrands",
               barFields(),
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", "nonlinearN7.numStrands"}});
  // n8Count is carried, but readRecord stores carried values too. It is therefore available as
  // nonlinearN8.n8Count for the count of n8Value.
  c.push_back({"nonlinearN8",
               "CROSS SECTION RECORD N8",
               "Nonlinear section N8",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {carriedInteger("n8Count", "number of one-value records that follow"), carriedInteger("n8i2"),
                carriedInteger("n8i3"), carriedReal("n8v1"), carriedReal("n8v2")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  c.push_back({"n8Value",
               "CROSS SECTION RECORD N8 VALUE",
               "N8 value record",
               "Wall and cross sections",
               "isNonlinear != 0 and n8Count > 0",
               "n8Count",
               {carriedReal("value")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", "nonlinearN8.n8Count"}});
  c.push_back({"nonlinearN9",
               "CROSS SECTION RECORD N9",
               "Nonlinear section N9",
               "Wall and cross sections",
               "isNonlinear != 0",
               "once per nonlinear cross section",
               {carriedInteger("n9i1"), carriedInteger("n9i2"), carriedInteger("n9i3"),
                integer("nonlinearEiIndex", "nonlinear_ei", "type 10: the user-defined EI set the section uses",
                        "1 to nonlinearEiCount"),
                integer("aiscDiameterMarker", "aisc_external_diameter", "type 9: 0 = print the equivalent diameter"),
                carriedInteger("n9i6"), carriedInteger("n9i7"), carriedReal("n9v1"),
                real("ESH", "esh", Q::None, "strain at the start of strain hardening (echo)"),
                real("ESU", "esu", Q::None, "ultimate strain (echo)"),
                real("fuOverFy", "fu_fy", Q::None, "ratio FU/FY (echo)")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  c.push_back(
      {"nonlinearN10",
       "CROSS SECTION RECORD N10",
       "Nonlinear section N10",
       "Wall and cross sections",
       "isNonlinear != 0",
       "once per nonlinear cross section",
       {integer("strainHardening", "strain_hardening", "strain-hardening model (echo)", "1 or more = yes"),
        carriedInteger("n10i2"), carriedInteger("n10Count", "number of one-value records that follow (when n10i4 > 0)"),
        carriedInteger("n10i4"), carriedReal("n10v1"), carriedReal("n10v2")},
       "",
       {"crossSection", "crossSectionA.isNonlinear != 0", ""}});
  // Both parts of the condition must hold. With n10i4 at 0 or below, no value records are read,
  // whatever n10Count says.
  c.push_back({"n10Value",
               "CROSS SECTION RECORD N10 VALUE",
               "N10 value record",
               "Wall and cross sections",
               "isNonlinear != 0, n10Count > 0 and n10i4 > 0",
               "n10Count",
               {carriedReal("value")},
               "",
               {"crossSection", "crossSectionA.isNonlinear != 0 and nonlinearN10.n10i4 > 0", "nonlinearN10.n10Count"}});

  // ---- Moment-curvature tables -------------------------------------------
  c.push_back({"userEiHeader",
               kUserEiHeaderGroup,
               "User-defined EI sets: header",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "once",
               {carriedInteger("unused")},
               "",
               {"", "control.nonlinearEiCount > 0", ""}});
  // First record of the userEiSet repetition. The repetition carries the condition and the count,
  // so its records have empty ones and are read once per set, except userEiPoint, which is read
  // pointCount times.
  c.push_back({"userEiThrust",
               kUserEiThrustGroup,
               "User-defined EI set: axial thrust",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "nonlinearEiCount (one set each)",
               {real("axialThrust", "axial_thrust", Q::Force, "axial thrust the set was computed for")},
               "",
               {"userEiSet", "", ""}});
  // The pointCount read here is the count of the userEiPoint records that follow in the same set.
  // The carried first value keeps it in second place.
  c.push_back({"userEiCount",
               kUserEiCountGroup,
               "User-defined EI set: point count",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "once per set",
               {carriedInteger("unused"), integer("pointCount", "", "number of moment-curvature points", "2 to 100")},
               "",
               {"userEiSet", "", ""}});
  c.push_back({"userEiPoint",
               kUserEiPointGroup,
               "User-defined EI set: point",
               "Moment-curvature tables",
               "nonlinearEiCount > 0",
               "pointCount",
               {real("M", "M", Q::Moment, "moment"), real("phi", "phi", Q::Curvature, "curvature, increasing")},
               "",
               {"userEiSet", "", "userEiCount.pointCount"}});
  // The walk reads one header per cross section and then repeats the eiSet run
  // eiTableHeader.setCount times. With 0 the run is read zero times, so an elastic section takes
  // exactly one line here.
  c.push_back(
      {"eiTableHeader",
       kEiTableHeaderGroup,
       "Moment-curvature table: header",
       "Moment-curvature tables",
       "every cross section, elastic ones included",
       "numCrossSections",
       {carriedInteger("unused"), integer("setCount", "", "number of sets of the cross section",
                                          "0 for an elastic section; 1 or more for a nonlinear one not of type 10")},
       "An elastic cross section still has its header record (0 0); leaving it out shifts every later record.",
       {"eiTable", "", ""}});
  // The record and the repetition that holds it share the id eiSet. Records and repetitions are
  // searched in separate lists, so the two do not clash. The repetition lies within eiTable, so
  // the walk nests it inside each cross section's table.
  c.push_back(
      {"eiSet",
       kEiSetGroup,
       "Moment-curvature table: set",
       "Moment-curvature tables",
       "setCount > 0",
       "setCount",
       {real("axialThrust", "axial_thrust", Q::Force, "axial thrust the set was computed for (only set 1 is used)"),
        carriedReal("secondValue")},
       "",
       {"eiSet", "", ""}});
  c.push_back({"eiCount",
               kEiCountGroup,
               "Moment-curvature table: point count",
               "Moment-curvature tables",
               "setCount > 0",
               "once per set",
               {carriedInteger("unused"), integer("pointCount", "", "number of points", "2 to 200")},
               "",
               {"eiSet", "", ""}});
  c.push_back({"eiPoint",
               kEiPointGroup,
               "Moment-curvature table: point",
               "Moment-curvature tables",
               "setCount > 0",
               "pointCount",
               {real("M", "M", Q::Moment, "moment"), real("phi", "phi", Q::Curvature, "curvature, increasing")},
               "",
               {"eiSet", "", "eiCount.pointCount"}});

  // ---- Stiffness and loads -------------------------------------------------
  c.push_back({"loadCount",
               kLoadCountGroup,
               "Load count",
               "Loads and supports",
               "every problem",
               "once",
               {integer("count", "", "number of load records", "0 or more")},
               "",
               {"", "", ""}});
  // Load records list K before the stations, while restraint records list the stations first.
  // Values are matched to fields by position, so each record keeps its own order.
  c.push_back(
      {"load",
       kLoadGroup,
       "Load record",
       "Loads and supports",
       "count > 0",
       "count",
       {integer("K", "continues", "continuation code",
                "1 = complete range, 2 = starts a linear variation the next record completes"),
        integer("fromStation", "from_station", "first station of the range", "0 to n"),
        integer("toStation", "to_station", "last station", "fromStation to n"),
        real("Q", "Q", Q::Force, "transverse load per station (positive in the direction of positive deflection)"),
        real("T", "T", Q::Couple, "applied couple"), real("P", "P", Q::Force, "axial load, compression positive")},
       "A range adds its values at every station with half values at its two end stations.",
       {"", "", "loadCount.count"}});
  c.push_back({"restraintCount",
               kRestraintCountGroup,
               "Restraint count",
               "Loads and supports",
               "every problem",
               "once",
               {integer("count", "", "number of restraint records", "0 to 20")},
               "",
               {"", "", ""}});
  c.push_back({"restraint",
               kRestraintGroup,
               "Restraint record",
               "Loads and supports",
               "count > 0",
               "count",
               {integer("fromStation", "from_station", "first station", "0 to n"),
                integer("toStation", "to_station", "last station", "fromStation to n"),
                integer("K", "continues", "continuation code", "1 or 2, as for load records"),
                real("S", "S", Q::Spring, "spring stiffness per station"),
                real("R", "R", Q::RotSpring, "rotational stiffness per station")},
               "",
               {"", "", "restraintCount.count"}});
  // Q::Depth gives unbondedLength and spacing depth units (ft in US), not wall lengths.
  c.push_back(
      {"tieBack",
       kTieBackGroup,
       "Tie-back",
       "Loads and supports",
       "numTieBacks > 0",
       "numTieBacks",
       {real("depth", "depth", Q::Depth, "depth of the tie-back below the top of the wall"),
        real("area", "area", Q::Area, "tendon area"), real("modulus", "E", Q::Modulus, "tendon modulus"),
        real("unbondedLength", "unbonded_length", Q::Depth, "unbonded (free) length"),
        real("angle", "angle", Q::Angle, "angle below the horizontal"),
        real("spacing", "spacing", Q::Depth, "horizontal spacing"),
        real("prestress", "prestress", Q::Force, "prestress (lock-off) force per tie-back, along the tendon")},
       "Enters the wall as a spring area x modulus x cos(angle) / unbonded length and a load -prestress x cos(angle), both scaled by analysisWidth / spacing.",
       {"", "", "control.numTieBacks"}});
  c.push_back({"strut",
               kStrutGroup,
               "Strut or raker",
               "Loads and supports",
               "numStruts > 0",
               "numStruts",
               {real("depth", "depth", Q::Depth, "depth of the strut below the top of the wall"),
                real("area", "area", Q::Area, "strut area"), real("modulus", "E", Q::Modulus, "strut modulus"),
                real("unbondedLength", "unbonded_length", Q::Depth, "strut length"),
                real("angle", "angle", Q::Angle, "angle below the horizontal"),
                real("spacing", "spacing", Q::Depth, "horizontal spacing")},
               "",
               {"", "", "control.numStruts"}});
  // The wales record takes its count from walesCount.count and repeats the condition
  // control.walesOption > 0.
  c.push_back({"walesCount",
               kWalesCountGroup,
               "Wales count",
               "Loads and supports",
               "walesOption > 0",
               "once",
               {integer("count", "", "number of wales records", "0 to 20")},
               "",
               {"", "control.walesOption > 0", ""}});
  // withKey gives each carried value a key, so a model keeps the values even though nothing
  // computes with them.
  c.push_back({"wales",
               kWalesGroup,
               "Wales record",
               "Loads and supports",
               "walesOption > 0 and count > 0",
               "count",
               {withKey(carriedInteger("code"), "code"), withKey(carriedReal("a"), "a"), withKey(carriedReal("b"), "b"),
                withKey(carriedReal("c"), "c")},
               "Stored and not used by any computation.",
               {"", "control.walesOption > 0", "walesCount.count"}});

  // ---- Earth pressure and soil ---------------------------------------------
  c.push_back({"reductionFactorFlag",
               kReductionFactorFlagGroup,
               "p-y reduction factors: rule",
               "Earth pressure and soil",
               "numPyModFactors > 0",
               "once",
               {integer("spacingRuleFlag", "close_spacing_rule", "close-spacing rule",
                        "1 = applied together with the table, otherwise the table alone")},
               "",
               {"", "control.numPyModFactors > 0", ""}});
  c.push_back({"reductionFactor",
               kReductionFactorGroup,
               "p-y reduction factor row",
               "Earth pressure and soil",
               "numPyModFactors > 0",
               "numPyModFactors",
               {real("depth", "depth", Q::SoilLength, "depth below the top of the wall, increasing down the table"),
                real("pFactor", "p_factor", Q::None, "multiplier on p"),
                real("yFactor", "y_factor", Q::None, "multiplier on y")},
               "",
               {"", "control.numPyModFactors > 0", "control.numPyModFactors"}});
  // Read only when earthPressureOption is exactly 1. The rows below share that condition and take
  // their count from here.
  c.push_back({"pressureCount",
               kPressureCountGroup,
               "Specified pressure table: count",
               "Earth pressure and soil",
               "earthPressureOption = 1",
               "once",
               {integer("count", "", "number of rows", "0 to 2000")},
               "",
               {"", "control.earthPressureOption = 1", ""}});
  c.push_back({"pressure",
               kPressureGroup,
               "Specified pressure table row",
               "Earth pressure and soil",
               "earthPressureOption = 1",
               "count",
               {real("depth", "depth", Q::WallLength, "depth below the top of the wall, increasing"),
                real("loadIntensity", "pressure", Q::ForcePerLength,
                     "pressure x wall width: load per unit length of wall per unit depth")},
               "Surcharges of the wall record are added to this table. US depths are in inches, like the increment "
               "length, although the report's heading over them says FT.",
               {"", "control.earthPressureOption = 1", "pressureCount.count"}});
  // Its condition is the same text as wallInformation in buildRepetitions, which gates the
  // soil-layer repetition. Records W1 to S0 and the layers are thus read under one rule, and the
  // two strings must change together.
  c.push_back(
      {"wall",
       kWallInformationGroup,
       "Wall record (W1)",
       "Earth pressure and soil",
       "earthPressureOption >= 2 or pyCurveOption = 2",
       "once",
       {real("freeHeight", "free_height", Q::SoilLength,
             "free height H: depth of the excavation below the top of the wall (should equal excavationDepth)"),
        real("widthActive", "width_active", Q::SoilLength, "width WA loaded by the earth pressure"),
        real("widthPassive", "width_passive", Q::SoilLength,
             "width WP resisting through the soil (diameter b of the p-y models)"),
        real("waterDepthBackfill", "depth_behind", Q::SoilLength, "depth of the water table behind the wall"),
        real("waterDepthExcavation", "depth_in_front", Q::SoilLength,
             "depth of the water table on the excavation side"),
        real("activeModifier", "active_modifier", Q::None, "factor on every active resultant (1 = none)"),
        integer(
            "waterPressureMode", "pressure_mode",
            "water pressure on drained layers behind the wall; the engine sets 1 itself when the backfill water table lies above the excavation",
            "0 or 1 = counted"),
        real("backfillSlope", "backfill_slope", Q::Angle, "slope of the backfill"),
        real("excavationSlope", "excavation_slope", Q::Angle, "slope of the excavation ground")},
       "",
       {"", "control.earthPressureOption >= 2 or control.pyCurveOption = 2", ""}});
  c.push_back(
      {"surface",
       kSurfaceGroup,
       "Surface pressure (W2)",
       "Earth pressure and soil",
       "earthPressureOption >= 2 or pyCurveOption = 2",
       "once",
       {real("uniformSurfacePressure", "surface_pressure", Q::Stress, "uniform pressure q on the backfill surface"),
        real("x", "load_distance", Q::SoilLength, "distance of the single surcharge from the wall"),
        real("pointLoad", "point_load", Q::Force, "point load"),
        real("lineLoad", "line_load", Q::ForcePerLength, "line load"),
        real("stripPressure", "strip_pressure", Q::Stress, "strip pressure"),
        real("stripWidth", "strip_width", Q::SoilLength, "strip width")},
       "Give surcharges with the surcharge records; leave the last five values 0.",
       {"", "control.earthPressureOption >= 2 or control.pyCurveOption = 2", ""}});
  c.push_back({"surchargeCount",
               kSurchargeCountGroup,
               "Surcharge count (W3)",
               "Earth pressure and soil",
               "earthPressureOption >= 2 or pyCurveOption = 2",
               "once",
               {integer("count", "", "number of surcharge records", "0 to 20")},
               "",
               {"", "control.earthPressureOption >= 2 or control.pyCurveOption = 2", ""}});
  c.push_back({"surcharge",
               kSurchargeGroup,
               "Surcharge (W4)",
               "Earth pressure and soil",
               "count > 0",
               "count",
               {integer("kind", "kind", "kind of surcharge", "1 point load, 2 line load, 3 strip load"),
                real("load", "load", Q::SurchargeLoad, "load: force, force per length or pressure by kind"),
                real("x", "x", Q::SurchargeDistance, "horizontal distance from the wall (strip: to its middle)"),
                real("width", "width", Q::SurchargeDistance, "strip width bs"),
                real("zv", "above_top", Q::SurchargeDistance, "height of the loaded surface above the top of the wall"),
                real("factor", "factor", Q::None, "factor on the load")},
               "SI distances are entered in millimetres.",
               {"", "control.earthPressureOption >= 2 or control.pyCurveOption = 2", "surchargeCount.count"}});
  // count here sets how many times the soilLayer repetition runs.
  c.push_back({"soilCount",
               kSoilCountGroup,
               "Soil layer count (S0)",
               "Earth pressure and soil",
               "earthPressureOption >= 2 or pyCurveOption = 2",
               "once",
               {integer("count", "", "number of soil layers", "0 to 20"),
                integer("loadingType", "loading", "loading of the p-y curves", "1 static, 0 cyclic"),
                real("cycleCount", "cycles", Q::None, "number of load cycles (cyclic; 0 gives 100)")},
               "",
               {"", "control.earthPressureOption >= 2 or control.pyCurveOption = 2", ""}});
  // First record of the soilLayer repetition. Records S1, S2 and S3 are read in that order once
  // per layer, soilCount.count times, and only under the wall-information condition.
  c.push_back(
      {"soilLayer",
       kSoilLayerGroup,
       "Soil layer (S1)",
       "Earth pressure and soil",
       "count > 0",
       "count (with S2 and S3 each)",
       {integer(
            "soilType", "model", "soil type",
            "1 soft clay, 2 stiff clay with free water, 3 stiff clay without free water, 4 sand, 5 silt, 6 strong rock, 7 weak rock"),
        real("xTop", "top", Q::SoilLength, "depth of the top of the layer below the top of the wall"),
        real("xBottom", "bottom", Q::SoilLength, "depth of its bottom; the next layer starts here")},
       "Layers run from the top down without gaps and should reach the toe.",
       {"soilLayer", "", ""}});
  // One field list is copied into both S2 and S3, so the top and bottom rows keep identical field
  // names and order. Their values are stored as soilTop.* and soilBottom.*.
  std::vector<CatalogueField> soilValues = {
      real("gamma", "gamma", Q::UnitWeight, "total unit weight"),
      real("C", "c", Q::Stress,
           "cohesion or undrained shear strength; rock: uniaxial compressive strength qu (weak rock: its p-y curves "
           "take the mean strength qur from the top of the rock layer, or from the excavation in the layer it cuts, "
           "down to each depth; the report prints the local qu)"),
      real("PHI", "phi", Q::Angle, "angle of internal friction"),
      real("E50", "E50", Q::None, "strain at half the maximum stress; weak rock: strain factor"),
      real("KPY", "k", Q::Subgrade,
           "modulus of subgrade reaction; weak rock: initial modulus of the rock (lb/in^2, kN/m^2)"),
      real("RQD", "RQD", Q::None,
           "rock types: RQD in percent; soil types 1 to 5: optional active earth-pressure coefficient (0 = Rankine)")};
  c.push_back({"soilTop",
               kSoilTopGroup,
               "Soil values at layer top (S2)",
               "Earth pressure and soil",
               "count > 0",
               "once per layer",
               soilValues,
               "Values a soil type does not use are set to zero. In the layer the excavation cuts, the p-y curves "
               "take these top values at the excavation level, as they stand: the part of the layer above the "
               "excavation is cut off without interpolating the values to the excavation depth (torvek check and the "
               "model warn when they vary down the layer; split the layer at the excavation to have the values "
               "there). KPY is taken at its top value down the whole layer for the p-y curves; its bottom value is "
               "used only where a layer reaching more than two increments below the toe is cut there.",
               {"soilLayer", "", ""}});
  c.push_back({"soilBottom",
               kSoilBottomGroup,
               "Soil values at layer bottom (S3)",
               "Earth pressure and soil",
               "count > 0",
               "once per layer",
               soilValues,
               "",
               {"soilLayer", "", ""}});

  // ---- p-y curves and continuation -------------------------------------------
  c.push_back({"pyCurve",
               kPyCurveGroup,
               "User p-y curve",
               "p-y curves",
               "numUserPyCurves > 0, pyCurveOption <= 2, and not (pyCurveOption = 2 with earthPressureOption = 4)",
               "numUserPyCurves",
               {integer("station", "station", "station of the curve", "0 to n, increasing"),
                integer("pointCount", "", "number of points", "2 to 34"),
                real("pMultiplier", "p_multiplier", Q::None, "multiplier on p"),
                real("yMultiplier", "y_multiplier", Q::None, "multiplier on y")},
               "A curve at or below the excavation is interpolated towards the next curve.",
               {"pyCurve", "", ""}});
  // Read pyCurve.pointCount times per curve, using the pointCount just read in this curve's own
  // pyCurve record.
  c.push_back({"pyPoint",
               kPyPointGroup,
               "User p-y curve point",
               "p-y curves",
               "numUserPyCurves > 0",
               "pointCount",
               {real("y", "y", Q::WallLength, "deflection, increasing"),
                real("p", "p", Q::ForcePerLength, "soil resistance per unit length of wall")},
               "",
               {"pyCurve", "", "pyCurve.pointCount"}});

  // The last record of a problem. After it, run() evaluates kAnotherProblemFollows on the values
  // read so far.
  c.push_back(
      {"continuation",
       kContinuationGroup,
       "Continuation code",
       "End of problem",
       "every problem",
       "once",
       {integer(
           "continuationCode", "continuation", "what follows the problem",
           "0 or equal to stageOption = end of the run; any other value = another problem follows (9: results block marked 2)")},
       "",
       {"", "", ""}});
  return c;
}

// The runs of records that stand in the deck more than once, outer ones
// first. The records of a run are consecutive in recordCatalogue().
std::vector<CatalogueRepetition> buildRepetitions() {
  // The same text as the places of the wall-information records, so the soil layers are read under
  // that condition.
  constexpr std::string_view wallInformation = "control.earthPressureOption >= 2 or control.pyCurveOption = 2";
  // Each entry gives the id, the enclosing repetition (empty for the top level), the condition and
  // the count. eiSet names eiTable as its enclosing repetition, so childOf finds it inside eiTable
  // and the walk nests it. repetition() returns the first entry with an id, so ids must not
  // repeat.
  return {
      {"crossSection", "", "", "control.numCrossSections"},
      {"userEiSet", "", "control.nonlinearEiCount > 0", "control.nonlinearEiCount"},
      {"eiTable", "", "", "control.numCrossSections"},
      {"eiSet", "eiTable", "", "eiTableHeader.setCount"},
      {"soilLayer", "", wallInformation, "soilCount.count"},
      // The user curves are not read when the soil-movement springs and the
      // generator both take the place of input curves.
      {"pyCurve", "",
       "control.numUserPyCurves > 0 and control.pyCurveOption <= 2 and "
       "not (control.pyCurveOption = 2 and control.earthPressureOption = 4)",
       "control.numUserPyCurves"},
  };
}

// True only for a non-empty run of the digits 0 to 9. '-3' and '1.5' are not numbers here, so
// normalisedGroupName keeps them.
bool isNumberToken(std::string_view t) {
  if (t.empty()) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// ---- Expressions of the places -------------------------------------------------
//
//   or-expr  := and-expr { "or" and-expr }
//   and-expr := not-expr { "and" not-expr }
//   not-expr := "not" not-expr | compare
//   compare  := operand [ ("=" | "!=" | "<" | "<=" | ">" | ">=") operand ]
//   operand  := number | record.field | "(" or-expr ")"
//
// The right side of `and` and `or` is parsed always and evaluated only when
// it decides the value (`live`), so that a condition may name a record that
// stands in the deck only when its left side holds.
class ExpressionParser {
 public:
  // Keeps views of the text and the lookup, so both must outlive the parser.
  // evaluateCatalogueExpression meets this by using the parser within one call.
  ExpressionParser(std::string_view text, const CatalogueValues& values) : text_(text), values_(values) {}

  // Evaluates in the same single pass that parses. Any text left after a whole or-expression is an
  // error. Example: 'a.b < 1 < 2' stops after the first comparison and fails on '< 2'. On an error
  // it returns nullopt and, when asked, gives the first error with the expression quoted.
  std::optional<double> parse(std::string* error) {
    const double v = orExpr(true);
    skipBlanks();
    if (error_.empty() && pos_ != text_.size()) fail("unexpected '" + std::string(text_.substr(pos_)) + "'");
    if (!error_.empty()) {
      if (error != nullptr) *error = "in '" + std::string(text_) + "': " + error_;
      return std::nullopt;
    }
    return v;
  }

 private:
  // Keeps the first error and ignores later ones. The and/or loops also stop once error_ is set.
  void fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }
  // Only spaces count as blanks. A tab stays in place and ends up reported as unexpected.
  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // The dot counts as a name character, so 'control.numStruts' is one word. Digits count too, so a
  // number is first read as a word.
  static bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  }
  // Moves pos_ only past the blanks before the word, not past the word itself.
  std::string_view peekWord() {
    skipBlanks();
    size_t e = pos_;
    while (e < text_.size() && isNameChar(text_[e])) ++e;
    return text_.substr(pos_, e - pos_);
  }
  // Matches whole words only. 'order.x' is peeked as one word, so it is not taken as 'or'.
  bool takeWord(std::string_view w) {
    if (peekWord() != w) return false;
    pos_ += w.size();
    return true;
  }
  bool takeChar(char c) {
    skipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  // Compares raw characters, unlike takeWord, so '<=' can be matched right after a name.
  bool takeSymbol(std::string_view sym) {
    skipBlanks();
    if (text_.substr(pos_, sym.size()) != sym) return false;
    pos_ += sym.size();
    return true;
  }

  // The right side is live only when the left is 0, since a true left already decides the result.
  // The result is normalised to 1 or 0. Example: in 'x.a = 1 or y.b = 2' with x.a equal to 1, y.b
  // is never looked up and may be unread.
  double orExpr(bool live) {
    double v = andExpr(live);
    while (error_.empty() && takeWord("or")) {
      const double right = andExpr(live && v == 0.0);
      v = (v != 0.0 || right != 0.0) ? 1.0 : 0.0;
    }
    return v;
  }
  // Mirrors orExpr: the right side is live only when the left is non-zero. `and` binds tighter
  // than `or`, because the operands of orExpr are and-expressions.
  double andExpr(bool live) {
    double v = notExpr(live);
    while (error_.empty() && takeWord("and")) {
      const double right = notExpr(live && v != 0.0);
      v = (v != 0.0 && right != 0.0) ? 1.0 : 0.0;
    }
    return v;
  }
  // `not` applies to a whole comparison: 'not a.b = 1' means not (a.b = 1). A word that only
  // starts with 'not', such as 'notes.x', is not taken, because takeWord matches whole words.
  double notExpr(bool live) {
    if (takeWord("not")) return notExpr(live) == 0.0 ? 1.0 : 0.0;
    return compare(live);
  }
  // At most one comparison at each level. Without an operator the operand's own value is returned,
  // so a bare field counts as true when it is non-zero.
  double compare(bool live) {
    const double left = operand(live);
    // Two-character operators first.
    static constexpr std::string_view ops[] = {"!=", "<=", ">=", "=", "<", ">"};
    // Order matters. If '<' were tried before '<=', it would take the '<' and leave '=' as a stray
    // operand that fails.
    for (std::string_view op : ops) {
      if (!takeSymbol(op)) continue;
      const double right = operand(live);
      bool r = false;
      if (op == "!=") r = left != right;
      if (op == "<=") r = left <= right;
      if (op == ">=") r = left >= right;
      // Equality is written with a single '='. With '==', the first '=' is taken and the second
      // fails as an unexpected operand.
      if (op == "=") r = left == right;
      if (op == "<") r = left < right;
      if (op == ">") r = left > right;
      return r ? 1.0 : 0.0;
    }
    return left;
  }
  // Syntax is checked even when the branch is not live, so a malformed name fails in a
  // short-circuited branch too; only the lookup is skipped.
  double operand(bool live) {
    if (takeChar('(')) {
      const double v = orExpr(live);
      if (!takeChar(')')) fail("')' missing");
      return v;
    }
    const std::string_view word = peekWord();
    if (word.empty()) {
      fail(pos_ < text_.size() ? "unexpected '" + std::string(text_.substr(pos_)) + "'" : "an operand missing");
      return 0.0;
    }
    pos_ += word.size();
    // Only unsigned whole numbers are accepted, built digit by digit, so '20' gives 2 and then 20.
    // A minus sign is not a name character, so '-1' fails as unexpected, and '1.5' fails as not a
    // whole number.
    if (word.front() >= '0' && word.front() <= '9') {
      double v = 0.0;
      for (char c : word) {
        if (c < '0' || c > '9') {
          fail("'" + std::string(word) + "' is not a whole number");
          return 0.0;
        }
        v = v * 10.0 + (c - '0');
      }
      return v;
    }
    // The first dot splits the record from the field, so 'a.b.c' gives record 'a' and field 'b.c'.
    // A word with no dot, or with a dot at either end, is rejected.
    const size_t dot = word.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == word.size()) {
      fail("'" + std::string(word) + "' is not record.field");
      return 0.0;
    }
    // A branch that is not live returns 0 without asking the lookup. This is what lets a condition
    // name a record the deck may not hold.
    if (!live) return 0.0;
    const std::optional<double> v = values_(word.substr(0, dot), word.substr(dot + 1));
    // An unread name is an error rather than 0. A place that names a record read later therefore
    // fails instead of counting as zero.
    if (!v) fail(std::string(word) + " has not been read");
    return v.value_or(0.0);
  }

  std::string_view text_;
  const CatalogueValues& values_;
  // Index of the next unread character of text_.
  size_t pos_ = 0;
  // Empty while parsing succeeds. Otherwise its first message decides the result.
  std::string error_;
};

// ---- Walking a problem as described ------------------------------------------------

class DescribedWalker {
 public:
  // next_ keeps a reference to the callback, so the walker must not outlive it;
  // walkDescribedProblem builds and runs the walker in one expression. The lookup reads values_
  // through `this`, so the walker is used where it was built and not copied.
  explicit DescribedWalker(const std::function<bool(const CatalogueRecord&, std::vector<double>&)>& next)
      : next_(next) {
    // Answers 'record.field' names from the values read so far. nullopt marks a name never read,
    // which the parser turns into an error.
    lookup_ = [this](std::string_view record, std::string_view field) -> std::optional<double> {
      auto it = values_.find(std::string(record) + "." + std::string(field));
      if (it == values_.end()) return std::nullopt;
      return it->second;
    };
  }

  // Walks the whole catalogue at the top level. When the callback returns false, the walk ends
  // with completed false and error empty, which tells that case apart from an expression or
  // placement error. kAnotherProblemFollows is evaluated only after a complete walk, and a failure
  // there also leaves completed false.
  DescribedWalk run() {
    DescribedWalk out;
    const bool whole = walk(0, recordCatalogue().size(), "");
    out.error = error_;
    out.completed = whole && error_.empty();
    if (out.completed) {
      const std::optional<double> more = evaluateCatalogueExpression(kAnotherProblemFollows, lookup_, &out.error);
      out.anotherProblem = more.value_or(0.0) != 0.0;
      out.completed = more.has_value();
    }
    return out;
  }

 private:
  // Linear search; the first entry with the id is returned.
  static const CatalogueRepetition* repetition(std::string_view id) {
    for (const CatalogueRepetition& r : catalogueRepetitions())
      if (r.id == id) return &r;
    return nullptr;
  }
  // The repetition directly inside `outer` that holds a record placed in
  // `within`; nullptr when `within` does not lie inside `outer`.
  static const CatalogueRepetition* childOf(std::string_view outer, std::string_view within) {
    // Climbs the enclosing chain from `within`. Example: childOf("", "eiSet") goes from eiSet to
    // eiTable, whose enclosing id is empty, and returns eiTable; childOf("eiTable", "eiSet")
    // returns eiSet at once. A chain that reaches the top without meeting `outer` ends at
    // repetition(""), which finds nothing, and so gives nullptr.
    const CatalogueRepetition* r = repetition(within);
    while (r != nullptr && r->within != outer) r = repetition(r->within);
    return r;
  }
  // An empty condition holds. A failing expression leaves its message in error_ and returns false,
  // which the walk passes up to stop; the value of `holds` then does not matter.
  bool condition(std::string_view when, bool& holds) {
    if (when.empty()) {
      holds = true;
      return true;
    }
    const std::optional<double> v = evaluateCatalogueExpression(when, lookup_, &error_);
    holds = v.value_or(0.0) != 0.0;
    return v.has_value();
  }
  // An empty count means once. A count of zero or below gives 0, and a fraction is cut towards
  // zero, so 2.7 reads two records.
  bool count(std::string_view expression, long& n) {
    if (expression.empty()) {
      n = 1;
      return true;
    }
    const std::optional<double> v = evaluateCatalogueExpression(expression, lookup_, &error_);
    n = v && *v > 0.0 ? static_cast<long>(*v) : 0;
    return v.has_value();
  }
  // Values are matched to fields by position, and extra values are dropped. When fewer values come
  // than there are fields, the fields without a value keep what an earlier read of the record
  // stored, or stay unread.
  bool readRecord(const CatalogueRecord& r) {
    std::vector<double> read;
    if (!next_(r, read)) return false;
    for (size_t k = 0; k < r.fields.size() && k < read.size(); ++k)
      values_[std::string(r.id) + "." + std::string(r.fields[k].name)] = read[k];
    return true;
  }
  // The records [begin, end) of the catalogue, all placed in `within` or in
  // repetitions inside it. False when the walk stops or an expression fails.
  bool walk(size_t begin, size_t end, std::string_view within) {
    const auto& records = recordCatalogue();
    size_t i = begin;
    while (i < end) {
      const CatalogueRecord& r = records[i];
      // A record placed directly at this level is read in place. Its condition is evaluated just
      // before it from the values read so far, and its count is evaluated only when the condition
      // holds.
      if (r.place.within == within) {
        bool holds = false;
        long n = 0;
        if (!condition(r.place.when, holds)) return false;
        if (holds) {
          if (!count(r.place.count, n)) return false;
          for (long k = 0; k < n; ++k)
            if (!readRecord(r)) return false;
        }
        ++i;
        continue;
      }
      // Any other record opens the run of the repetition, directly inside `within`, that holds it.
      // The result is nullptr when the record's place names a repetition outside `within`, or
      // none.
      const CatalogueRepetition* rep = childOf(within, r.place.within);
      if (rep == nullptr) {
        error_ = std::string(r.id) + " is placed in " + std::string(r.place.within) + ", which does not lie in '" +
                 std::string(within) + "'";
        return false;
      }
      // Extends the run over records placed in the repetition or in repetitions nested in it.
      // Example at the top level: starting at eiTableHeader, j passes eiSet, eiCount and eiPoint,
      // since childOf finds eiSet inside eiTable. It stops at loadCount, which is placed at the
      // top and for which childOf gives nullptr.
      size_t j = i;
      while (j < end && (records[j].place.within == rep->id || childOf(rep->id, records[j].place.within) != nullptr))
        ++j;
      bool holds = false;
      long n = 0;
      // The repetition's condition and count are evaluated once, before its first pass. With a
      // count of 0 the whole run is skipped and i jumps past it.
      if (!condition(rep->when, holds)) return false;
      if (holds) {
        if (!count(rep->count, n)) return false;
        // Each pass walks the same records again with the repetition as the level. Values stored
        // under record.field are overwritten in each pass, so the conditions inside see the
        // current pass.
        for (long k = 0; k < n; ++k)
          if (!walk(i, j, rep->id)) return false;
      }
      i = j;
    }
    return true;
  }

  const std::function<bool(const CatalogueRecord&, std::vector<double>&)>& next_;
  // Every value read, keyed 'record.field'. A later read of the same record overwrites its
  // entries.
  std::map<std::string, double> values_;
  CatalogueValues lookup_;
  // The first expression or placement error. It stays empty when the walk stopped only because the
  // callback returned false.
  std::string error_;
};

}  // namespace

// Built on the first call and kept for the run. C++ initialises a function-local static once, even
// when first calls overlap.
const std::vector<QuantityDescription>& quantityDescriptions() {
  static const std::vector<QuantityDescription> table = buildQuantities();
  return table;
}

// Indexes by the enum's numeric value with no bounds check, so `kind` must have its row in
// buildQuantities.
const QuantityDescription& quantityDescription(QuantityKind kind) {
  return quantityDescriptions()[static_cast<size_t>(kind)];
}

// Built on the first call. Building calls field(), which reads the quantity table, so that table
// is built first if it is not yet.
const std::vector<CatalogueRecord>& recordCatalogue() {
  static const std::vector<CatalogueRecord> catalogue = build();
  return catalogue;
}

// Built once on the first call, like the catalogue.
const std::vector<CatalogueRepetition>& catalogueRepetitions() {
  static const std::vector<CatalogueRepetition> repetitions = buildRepetitions();
  return repetitions;
}

// Returns the value of a condition or count, with comparisons and logic giving 1 or 0. It returns
// nullopt on a syntax error or a live name the lookup does not know, and sets *error when error is
// not null.
std::optional<double> evaluateCatalogueExpression(std::string_view expression, const CatalogueValues& values,
                                                  std::string* error) {
  return ExpressionParser(expression, values).parse(error);
}

// The callback receives each record to read and fills the vector with its values in field order.
// Returning false stops the walk where it stands.
DescribedWalk walkDescribedProblem(const std::function<bool(const CatalogueRecord&, std::vector<double>&)>& next) {
  return DescribedWalker(next).run();
}

// Returns the first record with the id, or nullptr, by linear search over the catalogue.
const CatalogueRecord* findCatalogueRecord(std::string_view id) {
  for (const CatalogueRecord& r : recordCatalogue())
    if (r.id == id) return &r;
  return nullptr;
}

// Splits on spaces, drops empty and all-digit tokens, and joins the rest with single spaces.
// Example: ' LOAD  12 RECORD' gives 'LOAD RECORD'. 'N8' stays, since it is not all digits.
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

// Among records whose group equals the normalised name, the first with exactly valueCount fields
// is returned. Failing that, the first record with the name at all is returned, and nullptr when
// none has it. Example: for two records of one group with 8 and 12 fields, 12 values pick the
// second and 5 values pick the first.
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

// unitsCode follows the control record: 1 is US customary and 2 is SI. Any other code gives an
// empty unit.
std::string_view fieldUnit(const CatalogueField& field, int unitsCode) {
  if (unitsCode == 1) return field.unitUS;
  if (unitsCode == 2) return field.unitSI;
  return "";
}

}  // namespace torvek
