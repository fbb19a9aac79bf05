/*
 * Lays out the records of the wall deck: each RecordDef in recs names its group and lists its
 * fields in deck order, each with a model key, a value type, a dimension and a description. A
 * Record is built from one definition with a zeroed value per field and looks fields up by key.
 * deckUnit picks a unit spelling for a dimension and a units system. fieldDeckUnit resolves the
 * unit of one field of one record: first two cases that hang on other values, then the catalogue's
 * unit through catalogueIdOf and udunitsSpelling, and last the field's dimension.
 * readsWallInformation and readsUserPyCurves test the control record for which optional parts of a
 * deck are read.
 */
#include "model_records.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

#include "input/record_catalogue.h"

namespace torvek_model {

namespace {
// One-letter aliases of the field types keep each field of the tables below on one line.
constexpr FieldType I = FieldType::Int;
constexpr FieldType R = FieldType::Real;
constexpr FieldType S = FieldType::Text;
}  // namespace

// Spellings are written for UDUNITS-2 as units.cpp reads them: "mm4" is mm^4 and "pci" is one of
// the extra units defined there. Any units code other than 2 (1, 0 or a stray value alike) gets
// the US customary spelling, so a caller that must tell those apart checks the code first, as
// fieldDeckUnit does.
const char* deckUnit(Dim dim, int32_t unitsCode) {
  const bool si = unitsCode == 2;
  switch (dim) {
    case Dim::None: return "";
    // Wall, depth and soil lengths share "m" in SI but differ in US units (in, ft, in), which is
    // why they are separate dimensions.
    case Dim::WallLength: return si ? "m" : "in";
    case Dim::Depth: return si ? "m" : "ft";
    case Dim::SoilLength: return si ? "m" : "in";
    case Dim::SurchargeDistance: return si ? "mm" : "in";
    case Dim::SectionLength: return si ? "mm" : "in";
    case Dim::Inertia: return si ? "mm4" : "in4";
    case Dim::Modulus: return si ? "kPa" : "psi";
    case Dim::Stress: return si ? "kPa" : "psi";
    case Dim::Force: return si ? "kN" : "lbf";
    case Dim::ForcePerLength: return si ? "kN/m" : "lbf/in";
    case Dim::Moment: return si ? "kN*m" : "lbf*in";
    case Dim::Curvature: return si ? "1/m" : "1/in";
    case Dim::Area: return si ? "m2" : "in2";
    case Dim::SectionArea: return si ? "mm2" : "in2";
    case Dim::UnitWeight: return si ? "kN/m3" : "pci";
    case Dim::Subgrade: return si ? "kN/m3" : "pci";
    case Dim::Spring: return si ? "kN/m" : "lbf/in";
    case Dim::RotSpring: return si ? "kN*m" : "lbf*in";
    // Angle and Slope ignore the units code. convertUnit treats exactly these two targets as angle
    // fields and refuses a plain ratio for them, since UDUNITS-2 holds angles dimensionless.
    case Dim::Angle: return "deg";
    case Dim::Slope: return "rad";
  }
  // Reached only for a Dim value outside its enumerators; it then has no unit.
  return "";
}

// Values are pushed in field order, so values[k] always belongs to def->fields[k]. Each starts as
// zero or an empty string of the field's own type; int32_t{0} rather than a bare literal keeps an
// Int field's stored value 32-bit.
Record::Record(const RecordDef& d) : def(&d) {
  for (const FieldDef& f : d.fields) {
    switch (f.type) {
      case FieldType::Int: values.emplace_back(int32_t{0}); break;
      case FieldType::Real: values.emplace_back(0.0); break;
      case FieldType::Text: values.emplace_back(std::string()); break;
    }
  }
}

// A linear search over the field keys, first match first. Many fields have the empty key, so
// at("") yields only the first of them; such fields are reached by position instead. A key the
// record lacks is a program error, reported as a logic_error naming the field and the group, not
// as a data error.
size_t Record::at(const char* key) const {
  for (size_t k = 0; k < def->fields.size(); ++k)
    if (std::strcmp(def->fields[k].key, key) == 0) return k;
  throw std::logic_error(std::string("no field ") + key + " in " + def->group);
}

namespace recs {

// Fields keyed "" have no model key of their own and are read or set by position. The position of
// every field matches its column in the deck record, so entries must not be reordered or removed.
const RecordDef Control{"PROGRAM CONTROL RECORD",
                        {{"units", I, Dim::None, "units system: 1 US customary, 2 SI"},
                         {"", I, Dim::None, "number of specified deflection and slope points"},
                         {"", I, Dim::None, "number of wall sections"},
                         {"", I, Dim::None, "number of cross sections"},
                         {"", I, Dim::None, "number of p-y modification factor rows"},
                         {"earth_pressure", I, Dim::None, "earth-pressure option"},
                         {"py_curves", I, Dim::None, "p-y curve option: 2 generates curves from the soil layers"},
                         {"", I, Dim::None, "number of user p-y curves"},
                         {"stages", I, Dim::None, "heading style and end-of-run test"},
                         {"", I, Dim::None, "number of user-defined nonlinear EI sets"},
                         {"", I, Dim::None, "number of tie-backs"},
                         {"hinges_at_tie_backs", I, Dim::None, "1: zero moment at the tie-backs except the top one"},
                         {"", I, Dim::None, "wales present"},
                         {"", I, Dim::None, "1: wales simply supported"},
                         {"", I, Dim::None, "number of struts and rakers"}}};

// The two fields read and ignored are kept only so that adjust_sections stays at its column.
const RecordDef Geometry{"WALL GEOMETRY RECORD",
                         {{"increments", I, Dim::None, "number of increments of the wall"},
                          {"increment_length", R, Dim::WallLength, "increment length"},
                          {"max_deflection", R, Dim::WallLength, "maximum allowable deflection"},
                          {"tolerance", R, Dim::WallLength, "deflection closure tolerance"},
                          {"excavation", R, Dim::WallLength, "depth of the excavation below the top of the wall"},
                          {"width", R, Dim::WallLength, "width of wall one analysis represents"},
                          {"height", R, Dim::WallLength, "height of the wall (for the report)"},
                          {"max_iterations", I, Dim::None, "iteration limit"},
                          {"", I, Dim::None, "read and ignored"},
                          {"", I, Dim::None, "read and ignored"},
                          {"adjust_sections", I, Dim::None, "adjust sections for unequal active and passive widths"}}};

// fix selects which of deflection and slope apply; slope takes Dim::Slope, so it converts to
// radians in either system.
const RecordDef SpecifiedPoint{"SPECIFIED DEFLECTION RECORD",
                               {{"fix", I, Dim::None, "1 deflection, 2 slope, 3 both"},
                                {"station", I, Dim::None, "station"},
                                {"deflection", R, Dim::WallLength, "prescribed deflection"},
                                {"slope", R, Dim::Slope, "prescribed slope"}}};

const RecordDef WallSection{"WALL SECTION RECORD",
                            {{"top", R, Dim::Depth, "top depth of the wall section"},
                             {"bottom", R, Dim::Depth, "bottom depth of the wall section"},
                             {"cross_section", I, Dim::None, "number of its cross section"}}};

// Records A and B open every cross section; which of the records below follow depends on its type
// and nonlinear flag.
const RecordDef CrossA{"CROSS SECTION RECORD A",
                       {{"", I, Dim::None, "number (not used)"},
                        {"number", I, Dim::None, "number"},
                        {"type", I, Dim::None, "elastic section type 0 to 6"},
                        {"nonlinear", I, Dim::None, "0 elastic, otherwise nonlinear"}}};
const RecordDef CrossB{"CROSS SECTION RECORD B", {{"name", S, Dim::None, "section name"}}};

// Records C and E expand to the same eight keyed fields, so the top and the bottom of a tapered
// section are read with the same keys.
#define TORVEK_DIMS(prefix)                                                             \
  {{"equivalent_diameter", R, Dim::SectionLength, "equivalent (or external) diameter"}, \
   {"internal_diameter", R, Dim::SectionLength, "internal diameter"},                  \
   {"width", R, Dim::SectionLength, "external width"},                                \
   {"depth", R, Dim::SectionLength, "external depth"},                                \
   {"internal_width", R, Dim::SectionLength, "internal width"},                       \
   {"internal_depth", R, Dim::SectionLength, "internal depth"},                       \
   {"flange_thickness", R, Dim::SectionLength, "flange thickness"},                   \
   {"web_thickness", R, Dim::SectionLength, "web thickness"}}
const RecordDef CrossC{"CROSS SECTION RECORD C", TORVEK_DIMS(top)};
const RecordDef CrossE{"CROSS SECTION RECORD E", TORVEK_DIMS(bottom)};
#undef TORVEK_DIMS

const RecordDef CrossD{"CROSS SECTION RECORD D",
                       {{"", R, Dim::None, "property 0 (not used)"},
                        {"", R, Dim::None, "property 1 (not used)"},
                        {"", R, Dim::None, "property 2 (not used)"},
                        {"I", R, Dim::Inertia, "moment of inertia"},
                        {"", R, Dim::None, "property 4 (not used)"},
                        {"", R, Dim::None, "property 5 (not used)"},
                        {"", R, Dim::None, "property 6 (not used)"},
                        {"", R, Dim::None, "property 7 (not used)"},
                        {"E", R, Dim::Modulus, "Young's modulus"},
                        {"", R, Dim::None, "property 9 (not used)"},
                        {"", R, Dim::None, "further value (not used)"},
                        {"", I, Dim::None, "1: tapered, a bottom record follows"}}};
// Laid out as record D at the bottom of a tapered section, without the taper flag.
const RecordDef CrossF{"CROSS SECTION RECORD F",
                       {{"", R, Dim::None, "property 0 (not used)"},
                        {"", R, Dim::None, "property 1 (not used)"},
                        {"", R, Dim::None, "property 2 (not used)"},
                        {"I", R, Dim::Inertia, "moment of inertia at the bottom"},
                        {"", R, Dim::None, "property 4 (not used)"},
                        {"", R, Dim::None, "property 5 (not used)"},
                        {"", R, Dim::None, "property 6 (not used)"},
                        {"", R, Dim::None, "property 7 (not used)"},
                        {"E", R, Dim::Modulus, "Young's modulus at the bottom"},
                        {"", R, Dim::None, "property 9 (not used)"},
                        {"", R, Dim::None, "further value (not used)"}}};
// Integer and real fields mix here; pipe_thickness is the only one with a unit.
const RecordDef CrossG{"CROSS SECTION RECORD G",
                       {{"aisc_subtype", I, Dim::None, "AISC subtype: 0 W, 1 M, 2 S, 3 HP, 11 HSS, 12 pipe"},
                        {"", I, Dim::None, "not used"},
                        {"pipe_thickness", R, Dim::SectionLength, "wall thickness of an AISC pipe"},
                        {"aisc_external_diameter", I, Dim::None, "1: the AISC diameter is the external one"},
                        {"", I, Dim::None, "not used"},
                        {"", I, Dim::None, "not used"},
                        {"sheet_pile_source", I, Dim::None, "sheet-pile source: 0 USS, 1 NUCOR, other user defined"},
                        {"sheet_pile_type", I, Dim::None, "sheet-pile type within its source"},
                        {"", I, Dim::None, "not used"}}};
const RecordDef CrossH{"CROSS SECTION RECORD H", {{"shape", S, Dim::None, "AISC or sheet-pile section name"}}};

// N1 carries only the equivalent diameter and modulus, at the same columns as in record D's layout
// widths (0 and 8).
const RecordDef N1{"CROSS SECTION RECORD N1",
                   {{"equivalent_diameter", R, Dim::SectionLength, "equivalent diameter"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"E", R, Dim::Modulus, "equivalent Young's modulus"}}};
// Every dimension of a nonlinear section is a SectionLength: mm in SI, in in US units.
const RecordDef N2{"CROSS SECTION RECORD N2",
                   {{"type", I, Dim::None, "nonlinear section type 1 to 10"},
                    {"width", R, Dim::SectionLength, "external width"},
                    {"depth", R, Dim::SectionLength, "external depth"},
                    {"diameter", R, Dim::SectionLength, "external (or concrete) diameter"},
                    {"void_diameter", R, Dim::SectionLength, "void diameter"},
                    {"corner_chamfer", R, Dim::SectionLength, "corner chamfer"},
                    {"web_thickness", R, Dim::SectionLength, "web thickness"},
                    {"flange_thickness", R, Dim::SectionLength, "flange thickness"},
                    {"casing_diameter", R, Dim::SectionLength, "casing diameter"},
                    {"casing_thickness", R, Dim::SectionLength, "casing thickness"},
                    {"steel_diameter", R, Dim::SectionLength, "steel diameter"}}};
const RecordDef N3{"CROSS SECTION RECORD N3",
                   {{"steel_thickness", R, Dim::SectionLength, "steel pipe wall thickness"},
                    {"fc", R, Dim::Stress, "concrete strength"},
                    {"casing_E", R, Dim::Modulus, "casing modulus"},
                    {"casing_fy", R, Dim::Stress, "casing yield strength"},
                    {"steel_E", R, Dim::Modulus, "steel modulus"},
                    {"steel_fy", R, Dim::Stress, "steel yield strength"},
                    {"embedded_steel", I, Dim::None, "embedded steel: 0 none, 1 pipe, 2 I or H shape, 3 AISC"},
                    {"h_shape", I, Dim::None, "0 I shape, 1 H shape"},
                    {"aisc_subtype", I, Dim::None, "AISC subtype"},
                    {"", I, Dim::None, "not used"}}};
const RecordDef N4{"CROSS SECTION RECORD N4", {{"shape", S, Dim::None, "AISC or embedded section name"}}};
// The bar count is unkeyed; bar_area is a SectionArea (mm2 or in2), not the m2 of a tie-back's
// area.
const RecordDef N5{"CROSS SECTION RECORD N5",
                   {{"", I, Dim::None, "not used"},
                    {"rebar_layout", I, Dim::None, "0 circular, 1 rectangular, 2 manual"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "number of bars"},
                    {"rebar_area", R, Dim::SectionArea, "bar area"},
                    {"rebar_diameter", R, Dim::SectionLength, "bar diameter"},
                    {"cover", R, Dim::SectionLength, "cover"},
                    {"rebar_E", R, Dim::Modulus, "bar modulus"},
                    {"rebar_fy", R, Dim::Stress, "bar yield strength"},
                    {"confined", I, Dim::None, "1: confined section"}}};
const RecordDef N6{"CROSS SECTION RECORD N6",
                   {{"transverse_type", I, Dim::None, "0 spiral, 1 hoop"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"transverse_bars", I, Dim::None, "number of transverse bars"},
                    {"legs_y", I, Dim::None, "legs in y"},
                    {"legs_z", I, Dim::None, "legs in z"},
                    {"transverse_area", R, Dim::SectionArea, "transverse bar area"},
                    {"transverse_diameter", R, Dim::SectionLength, "transverse bar diameter"},
                    {"transverse_spacing", R, Dim::SectionLength, "transverse bar spacing"},
                    {"transverse_fy", R, Dim::Stress, "transverse bar yield strength"}}};
// Bar and Strand share one layout but stay separate definitions, so catalogueIdOf gives them
// different ids.
const RecordDef Bar{"CROSS SECTION BAR RECORD",
                    {{"", R, Dim::None, "not used"},
                     {"diameter", R, Dim::SectionLength, "bar diameter"},
                     {"area", R, Dim::SectionArea, "bar area"},
                     {"y", R, Dim::SectionLength, "y coordinate"},
                     {"z", R, Dim::SectionLength, "z coordinate"}}};
const RecordDef Strand{"CROSS SECTION STRAND RECORD",
                       {{"", R, Dim::None, "not used"},
                        {"diameter", R, Dim::SectionLength, "strand diameter"},
                        {"area", R, Dim::SectionArea, "strand area"},
                        {"y", R, Dim::SectionLength, "y coordinate"},
                        {"z", R, Dim::SectionLength, "z coordinate"}}};
const RecordDef N7{"CROSS SECTION RECORD N7",
                   {{"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"strand_layout", I, Dim::None, "0 circular, 1 square, 2 manual"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "number of strands"},
                    {"strand_diameter", R, Dim::SectionLength, "strand diameter"},
                    {"strand_area", R, Dim::SectionArea, "strand area"},
                    {"strand_cover", R, Dim::SectionLength, "strand cover"},
                    {"strand_fu", R, Dim::Stress, "strand ultimate strength"},
                    {"prestress_force", R, Dim::Force, "initial prestressing force"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"}}};
// N8 and N10 give counts of value records that follow, but every field of them and of their value
// records is unused and unkeyed.
const RecordDef N8{"CROSS SECTION RECORD N8",
                   {{"", I, Dim::None, "number of value records that follow (not used)"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"}}};
const RecordDef N8Value{"CROSS SECTION N8 VALUE RECORD", {{"", R, Dim::None, "not used"}}};
const RecordDef N9{"CROSS SECTION RECORD N9",
                   {{"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"nonlinear_ei", I, Dim::None, "user-defined nonlinear EI set"},
                    {"aisc_external_diameter", I, Dim::None, "0: print the AISC equivalent diameter"},
                    {"", I, Dim::None, "not used"},
                    {"", I, Dim::None, "not used"},
                    {"", R, Dim::None, "not used"},
                    {"esh", R, Dim::None, "strain at the onset of strain hardening"},
                    {"esu", R, Dim::None, "ultimate strain"},
                    {"fu_fy", R, Dim::None, "ratio FU/FY"}}};
const RecordDef N10{"CROSS SECTION RECORD N10",
                    {{"strain_hardening", I, Dim::None, "1: use the strain-hardening model"},
                     {"", I, Dim::None, "not used"},
                     {"", I, Dim::None, "number of value records that follow (not used)"},
                     {"", I, Dim::None, "not used"},
                     {"", R, Dim::None, "not used"},
                     {"", R, Dim::None, "not used"}}};
const RecordDef N10Value{"CROSS SECTION N10 VALUE RECORD", {{"", R, Dim::None, "not used"}}};

// UserEiHeader and UserEiThrust share one group name, as do EiTableHeader and EiSetThrust below;
// messages from Record::at cannot tell such pairs apart, while catalogueIdOf does, by address.
const RecordDef UserEiHeader{"USER DEFINED NONLINEAR EI RECORD", {{"", I, Dim::None, "not used"}}};
const RecordDef UserEiThrust{"USER DEFINED NONLINEAR EI RECORD", {{"axial_thrust", R, Dim::Force, "axial thrust"}}};
// EiCount serves both the user sets and the tables, so it has no catalogue id.
const RecordDef EiCount{"NONLINEAR EI RECORD", {{"", I, Dim::None, "not used"}, {"", I, Dim::None, "number of points"}}};
const RecordDef EiTableHeader{"NONLINEAR EI TABLE RECORD",
                              {{"", I, Dim::None, "not used"}, {"", I, Dim::None, "number of sets"}}};
const RecordDef EiSetThrust{"NONLINEAR EI TABLE RECORD",
                            {{"axial_thrust", R, Dim::Force, "axial thrust"}, {"", R, Dim::None, "not used"}}};
const RecordDef EiPoint{"NONLINEAR EI POINT RECORD",
                        {{"M", R, Dim::Moment, "moment"}, {"phi", R, Dim::Curvature, "curvature"}}};

const RecordDef LoadCount{"LOAD COUNT RECORD", {{"", I, Dim::None, "number of load records"}}};
// A continues value of 2 joins this record with the next one linearly. Load puts continues first;
// Restraint puts it after the stations, each matching its deck columns.
const RecordDef Load{"LOAD RECORD",
                     {{"continues", I, Dim::None, "1 complete, 2 varies linearly to the next record"},
                      {"from_station", I, Dim::None, "first station"},
                      {"to_station", I, Dim::None, "last station"},
                      {"Q", R, Dim::Force, "transverse load"},
                      {"T", R, Dim::Moment, "applied couple"},
                      {"P", R, Dim::Force, "axial load"}}};
const RecordDef RestraintCount{"RESTRAINT COUNT RECORD", {{"", I, Dim::None, "number of restraint records"}}};
const RecordDef Restraint{"RESTRAINT RECORD",
                          {{"from_station", I, Dim::None, "first station"},
                           {"to_station", I, Dim::None, "last station"},
                           {"continues", I, Dim::None, "1 complete, 2 varies linearly to the next record"},
                           {"S", R, Dim::Spring, "stiffness of transverse resistance"},
                           {"R", R, Dim::RotSpring, "stiffness of rotational resistance"}}};
// Strut has the same first six fields as TieBack but no prestress; its unbonded_length field holds
// the strut length.
const RecordDef TieBack{"TIE BACK RECORD",
                        {{"depth", R, Dim::Depth, "depth"},
                         {"area", R, Dim::Area, "cross-section area"},
                         {"E", R, Dim::Modulus, "elastic modulus"},
                         {"unbonded_length", R, Dim::Depth, "unbonded length"},
                         {"angle", R, Dim::Angle, "angle below the horizontal"},
                         {"spacing", R, Dim::Depth, "spacing along the wall"},
                         {"prestress", R, Dim::Force, "prestress force"}}};
const RecordDef Strut{"STRUT RECORD",
                      {{"depth", R, Dim::Depth, "depth"},
                       {"area", R, Dim::Area, "cross-section area"},
                       {"E", R, Dim::Modulus, "elastic modulus"},
                       {"unbonded_length", R, Dim::Depth, "length"},
                       {"angle", R, Dim::Angle, "angle to the horizontal"},
                       {"spacing", R, Dim::Depth, "spacing along the wall"}}};
const RecordDef WalesCount{"WALES COUNT RECORD", {{"", I, Dim::None, "number of wales records"}}};
// The three values are dimensionless, so no unit conversion applies to them.
const RecordDef Wales{"WALES RECORD",
                      {{"code", I, Dim::None, "code"},
                       {"a", R, Dim::None, "first value"},
                       {"b", R, Dim::None, "second value"},
                       {"c", R, Dim::None, "third value"}}};

const RecordDef RF0{"P-Y REDUCTION FACTOR RECORD RF0",
                    {{"close_spacing_rule", I, Dim::None, "1: apply the close-spacing rule with the table"}}};
// depth is a SoilLength; both factors are plain multipliers.
const RecordDef RFRow{"P-Y REDUCTION FACTOR RECORD",
                      {{"depth", R, Dim::SoilLength, "depth"},
                       {"p_factor", R, Dim::None, "p multiplier"},
                       {"y_factor", R, Dim::None, "y multiplier"}}};
const RecordDef PressureCount{"SPECIFIED EARTH PRESSURE COUNT RECORD", {{"", I, Dim::None, "number of rows"}}};
// pressure is a ForcePerLength: a load intensity per unit depth, not a stress.
const RecordDef PressureRow{"SPECIFIED EARTH PRESSURE RECORD",
                            {{"depth", R, Dim::WallLength, "depth"},
                             {"pressure", R, Dim::ForcePerLength, "load intensity per unit depth"}}};

// Read only when readsWallInformation holds. Lengths here are SoilLength (m or in), while
// free_height describes the same kind of depth as the geometry's excavation, a WallLength.
const RecordDef W1{"WALL INFORMATION RECORD",
                   {{"free_height", R, Dim::SoilLength, "depth of the excavation for the soil computations"},
                    {"width_active", R, Dim::SoilLength, "width of wall loaded by earth pressure"},
                    {"width_passive", R, Dim::SoilLength, "width of wall resisting through the soil"},
                    {"depth_behind", R, Dim::SoilLength, "depth of the water table behind the wall"},
                    {"depth_in_front", R, Dim::SoilLength, "depth of the water table on the excavation side"},
                    {"active_modifier", R, Dim::None, "factor on every active resultant"},
                    {"pressure_mode", I, Dim::None, "water pressure mode"},
                    {"backfill_slope", R, Dim::Angle, "slope of the backfill"},
                    {"excavation_slope", R, Dim::Angle, "slope of the excavation side"}}};
// A single surcharge at load_distance; the list of surcharges in records W3 and W4 is separate.
const RecordDef W2{"SURFACE PRESSURE RECORD",
                   {{"surface_pressure", R, Dim::Stress, "uniform surface pressure"},
                    {"load_distance", R, Dim::SoilLength, "horizontal distance of the single surcharge"},
                    {"point_load", R, Dim::Force, "point load"},
                    {"line_load", R, Dim::ForcePerLength, "line load"},
                    {"strip_pressure", R, Dim::Stress, "strip pressure"},
                    {"strip_width", R, Dim::SoilLength, "strip width"}}};
const RecordDef W3{"SURCHARGE COUNT RECORD", {{"", I, Dim::None, "number of surcharges"}}};
// The load field is Dim::None because its unit hangs on kind; fieldDeckUnit gives it a force, a
// force per length or a stress. Distances here are SurchargeDistance, so mm in SI rather than m.
const RecordDef W4{"SURCHARGE RECORD",
                   {{"kind", I, Dim::None, "1 point load, 2 line load, 3 strip load"},
                    {"load", R, Dim::None, "point load, line load or strip pressure"},
                    {"x", R, Dim::SurchargeDistance, "horizontal distance from the wall (strip: to its middle)"},
                    {"width", R, Dim::SurchargeDistance, "strip width"},
                    {"above_top", R, Dim::SurchargeDistance, "height of the loaded surface above the top of the wall"},
                    {"factor", R, Dim::None, "factor"}}};
// loading uses 1 for static and 0 for cyclic; cycles is a real count without unit.
const RecordDef S0{"SOIL LAYER COUNT RECORD",
                   {{"", I, Dim::None, "number of soil layers"},
                    {"loading", I, Dim::None, "1 static, 0 cyclic"},
                    {"cycles", R, Dim::None, "number of load cycles"}}};
const RecordDef S1{"SOIL LAYER RECORD",
                   {{"model", I, Dim::None, "soil model"},
                    {"top", R, Dim::SoilLength, "depth of the top of the layer"},
                    {"bottom", R, Dim::SoilLength, "depth of the bottom of the layer"}}};
// The where argument is concatenated as a string literal into each description. E50 and RQD carry
// no unit; k is a subgrade modulus except for the weak-rock model, handled in fieldDeckUnit.
#define TORVEK_SOIL_VALUES(where)                                                            \
  {{"gamma", R, Dim::UnitWeight, "total unit weight at the " where},                        \
   {"c", R, Dim::Stress, "cohesion or undrained strength (rock: compressive strength) at the " where}, \
   {"phi", R, Dim::Angle, "friction angle at the " where},                                  \
   {"E50", R, Dim::None, "strain at half the maximum stress (weak rock: krm) at the " where}, \
   {"k", R, Dim::Subgrade, "modulus of subgrade reaction (weak rock: initial modulus) at the " where}, \
   {"RQD", R, Dim::None, "rock: RQD in percent; soils: optional active coefficient, at the " where}}
const RecordDef S2{"SOIL LAYER RECORD (TOP VALUES)", TORVEK_SOIL_VALUES("top")};
const RecordDef S3{"SOIL LAYER RECORD (BOTTOM VALUES)", TORVEK_SOIL_VALUES("bottom")};
#undef TORVEK_SOIL_VALUES

// The point count is unkeyed; the points follow as PyPoint records, y as a WallLength and p as a
// ForcePerLength.
const RecordDef PyCurve{"USER P-Y CURVE RECORD",
                        {{"station", I, Dim::None, "station"},
                         {"", I, Dim::None, "number of points"},
                         {"p_multiplier", R, Dim::None, "p multiplier"},
                         {"y_multiplier", R, Dim::None, "y multiplier"}}};
const RecordDef PyPoint{"USER P-Y CURVE POINT RECORD",
                        {{"y", R, Dim::WallLength, "deflection"}, {"p", R, Dim::ForcePerLength, "soil resistance"}}};
const RecordDef Continuation{"CONTINUATION CODE", {{"continuation", I, Dim::None, "continuation code"}}};

}  // namespace recs

// True for an earth-pressure option of 2 or more, or for generated p-y curves (option 2). For
// example, earth_pressure 1 with py_curves 2 is true, and earth_pressure 0 with py_curves 1 is
// false.
bool readsWallInformation(const Record& control) {
  return control.i(cEarthPressure) >= 2 || control.i(cPyOption) == 2;
}

// Matches by address, not by group name, so definitions that share a name keep different ids. Only
// the objects in recs are listed: a copy of one of them at another address, or EiCount, gets the
// empty string. The table is built once, on the first call, and searched linearly.
const char* catalogueIdOf(const RecordDef& def) {
  using namespace recs;
  struct Link {
    const RecordDef* def;
    const char* id;
  };
  static const Link links[] = {
      {&Control, "control"},          {&Geometry, "geometry"},       {&SpecifiedPoint, "specifiedPoint"},
      {&WallSection, "wallSection"},  {&CrossA, "crossSectionA"},    {&CrossB, "crossSectionB"},
      {&CrossC, "elasticC"},          {&CrossD, "elasticD"},         {&CrossE, "elasticE"},
      {&CrossF, "elasticF"},          {&CrossG, "elasticG"},         {&CrossH, "elasticH"},
      {&N1, "nonlinearN1"},           {&N2, "nonlinearN2"},          {&N3, "nonlinearN3"},
      {&N4, "nonlinearN4"},           {&N5, "nonlinearN5"},          {&N6, "nonlinearN6"},
      {&Bar, "bar"},                  {&N7, "nonlinearN7"},          {&Strand, "strand"},
      {&N8, "nonlinearN8"},           {&N8Value, "n8Value"},         {&N9, "nonlinearN9"},
      {&N10, "nonlinearN10"},         {&N10Value, "n10Value"},       {&UserEiHeader, "userEiHeader"},
      {&UserEiThrust, "userEiThrust"}, {&EiTableHeader, "eiTableHeader"}, {&EiSetThrust, "eiSet"},
      {&EiPoint, "eiPoint"},          {&LoadCount, "loadCount"},     {&Load, "load"},
      {&RestraintCount, "restraintCount"}, {&Restraint, "restraint"}, {&TieBack, "tieBack"},
      {&Strut, "strut"},              {&WalesCount, "walesCount"},   {&Wales, "wales"},
      {&RF0, "reductionFactorFlag"},  {&RFRow, "reductionFactor"},   {&PressureCount, "pressureCount"},
      {&PressureRow, "pressure"},     {&W1, "wall"},                 {&W2, "surface"},
      {&W3, "surchargeCount"},        {&W4, "surcharge"},            {&S0, "soilCount"},
      {&S1, "soilLayer"},             {&S2, "soilTop"},              {&S3, "soilBottom"},
      {&PyCurve, "pyCurve"},          {&PyPoint, "pyPoint"},         {&Continuation, "continuation"},
  };
  for (const Link& l : links)
    if (l.def == &def) return l.id;
  return "";  // EiCount serves the user sets and the tables alike; its fields have no unit
}

namespace {
// The catalogue writes pound-force as "lb"; UDUNITS-2 reads "lb" as the
// pound mass, so the deck unit says lbf.
std::string udunitsSpelling(std::string_view u) {
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    // Replaces "lb" with "lbf" only where it is not already followed by 'f' and not preceded by a
    // letter. "lb/in" becomes "lbf/in" and "ft-lb" becomes "ft-lbf", while "lbf*in" stays as it
    // is; after writing "lbf" the loop skips the 'b'.
    if (u.compare(i, 2, "lb") == 0 && (i + 2 >= u.size() || u[i + 2] != 'f') && (i == 0 || !std::isalpha(static_cast<unsigned char>(u[i - 1])))) {
      out += "lbf";
      ++i;
    } else {
      out += u[i];
    }
  }
  return out;
}
}  // namespace

// Resolution runs in a fixed order: the two value-dependent cases first, then a units code other
// than 1 or 2 gives no unit, then the catalogue's unit for the field, and last the unit of the
// field's dimension. k must index rec.def->fields; the catalogue check bounds it only against the
// catalogue's own list.
std::string fieldDeckUnit(const Record& rec, size_t k, int32_t unitsCode, int32_t soilModel) {
  using namespace recs;
  const bool si = unitsCode == 2;
  // A surcharge's load is a force, a force per length or a pressure by its kind.
  if (rec.def == &W4 && k == 1) {
    // Field 0 of a surcharge is its kind: 1 gives a force (kN or lbf), 2 a force per length (kN/m
    // or lbf/in), and any other value a stress (kPa or psi).
    switch (rec.i(0)) {
      case 1: return deckUnit(Dim::Force, unitsCode);
      case 2: return deckUnit(Dim::ForcePerLength, unitsCode);
      default: return deckUnit(Dim::Stress, unitsCode);
    }
  }
  // A weak rock's KPY is the initial modulus of the rock, a stress.
  if ((rec.def == &S2 || rec.def == &S3) && k == 4 && soilModel == 7) {
    return deckUnit(Dim::Stress, unitsCode);
  }
  // Past this point an invalid units code gives no unit, so the value is taken as written.
  if (unitsCode != 1 && unitsCode != 2) return "";
  if (const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(*rec.def));
      c != nullptr && k < c->fields.size()) {
    // The catalogue is asked for units system 2 in SI and 1 otherwise. A unit holding '|' is not
    // taken, nor an empty one; both fall through to the field's dimension.
    std::string_view u = torvek::fieldUnit(c->fields[k], si ? 2 : 1);
    if (!u.empty() && u.find('|') == std::string_view::npos) return udunitsSpelling(u);
  }
  // For example, the geometry's increment_length in SI without a catalogue unit comes out "m", and
  // a Dim::None field comes out "".
  return deckUnit(rec.def->fields[k].dim, unitsCode);
}

// User p-y curves are read when their count is positive and the p-y option is at most 2, except
// option 2 with earth-pressure option 4. For example, a count of 3 with option 1 reads them, while
// a count of 3 with option 2 and earth pressure 4, a count of 3 with option 3, or a count of 0
// does not.
bool readsUserPyCurves(const Record& control) {
  const int32_t py = control.i(cPyOption), nu = control.i(cUserPy);
  if (nu <= 0 || py > 2) return false;
  return !(py == 2 && control.i(cEarthPressure) == 4);
}

}  // namespace torvek_model
