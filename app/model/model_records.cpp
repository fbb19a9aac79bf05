#include "model_records.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

#include "torvek/input_description.h"

namespace torvek_model {

namespace {
constexpr FieldType I = FieldType::Int;
constexpr FieldType R = FieldType::Real;
constexpr FieldType S = FieldType::Text;
}  // namespace

const char* deckUnit(Dim dim, int32_t unitsCode) {
  const bool si = unitsCode == 2;
  switch (dim) {
    case Dim::None: return "";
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
    case Dim::Angle: return "deg";
    case Dim::Slope: return "rad";
  }
  return "";
}

Record::Record(const RecordDef& d) : def(&d) {
  for (const FieldDef& f : d.fields) {
    switch (f.type) {
      case FieldType::Int: values.emplace_back(int32_t{0}); break;
      case FieldType::Real: values.emplace_back(0.0); break;
      case FieldType::Text: values.emplace_back(std::string()); break;
    }
  }
}

size_t Record::at(const char* key) const {
  for (size_t k = 0; k < def->fields.size(); ++k)
    if (std::strcmp(def->fields[k].key, key) == 0) return k;
  throw std::logic_error(std::string("no field ") + key + " in " + def->group);
}

namespace recs {

const RecordDef Control{"PROGRAM CONTROL RECORD",
                        {{"units", I, Dim::None},
                         {"", I, Dim::None},
                         {"", I, Dim::None},
                         {"", I, Dim::None},
                         {"", I, Dim::None},
                         {"earth_pressure", I, Dim::None},
                         {"py_curves", I, Dim::None},
                         {"", I, Dim::None},
                         {"stages", I, Dim::None},
                         {"", I, Dim::None},
                         {"", I, Dim::None},
                         {"hinges_at_tie_backs", I, Dim::None},
                         {"", I, Dim::None},
                         {"", I, Dim::None},
                         {"", I, Dim::None}}};

const RecordDef Geometry{"WALL GEOMETRY RECORD",
                         {{"increments", I, Dim::None},
                          {"increment_length", R, Dim::WallLength},
                          {"max_deflection", R, Dim::WallLength},
                          {"tolerance", R, Dim::WallLength},
                          {"excavation", R, Dim::WallLength},
                          {"width", R, Dim::WallLength},
                          {"height", R, Dim::WallLength},
                          {"max_iterations", I, Dim::None},
                          {"", I, Dim::None},
                          {"", I, Dim::None},
                          {"adjust_sections", I, Dim::None}}};

const RecordDef SpecifiedPoint{
    "SPECIFIED DEFLECTION RECORD",
    {{"fix", I, Dim::None}, {"station", I, Dim::None}, {"deflection", R, Dim::WallLength}, {"slope", R, Dim::Slope}}};

const RecordDef WallSection{"WALL SECTION RECORD",
                            {{"top", R, Dim::Depth}, {"bottom", R, Dim::Depth}, {"cross_section", I, Dim::None}}};

const RecordDef CrossA{
    "CROSS SECTION RECORD A",
    {{"", I, Dim::None}, {"number", I, Dim::None}, {"type", I, Dim::None}, {"nonlinear", I, Dim::None}}};
const RecordDef CrossB{"CROSS SECTION RECORD B", {{"name", S, Dim::None}}};

#define TORVEK_DIMS                                                                                                    \
  {                                                                                                                    \
    {"equivalent_diameter", R, Dim::SectionLength}, {"internal_diameter", R, Dim::SectionLength},                      \
        {"width", R, Dim::SectionLength}, {"depth", R, Dim::SectionLength}, {"internal_width", R, Dim::SectionLength}, \
        {"internal_depth", R, Dim::SectionLength}, {"flange_thickness", R, Dim::SectionLength}, {                      \
      "web_thickness", R, Dim::SectionLength                                                                           \
    }                                                                                                                  \
  }
const RecordDef CrossC{"CROSS SECTION RECORD C", TORVEK_DIMS};
const RecordDef CrossE{"CROSS SECTION RECORD E", TORVEK_DIMS};
#undef TORVEK_DIMS

const RecordDef CrossD{"CROSS SECTION RECORD D",
                       {{"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"I", R, Dim::Inertia},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"E", R, Dim::Modulus},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", I, Dim::None}}};
const RecordDef CrossF{"CROSS SECTION RECORD F",
                       {{"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"I", R, Dim::Inertia},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"", R, Dim::None},
                        {"E", R, Dim::Modulus},
                        {"", R, Dim::None},
                        {"", R, Dim::None}}};
const RecordDef CrossG{"CROSS SECTION RECORD G",
                       {{"aisc_subtype", I, Dim::None},
                        {"", I, Dim::None},
                        {"pipe_thickness", R, Dim::SectionLength},
                        {"aisc_external_diameter", I, Dim::None},
                        {"", I, Dim::None},
                        {"", I, Dim::None},
                        {"sheet_pile_source", I, Dim::None},
                        {"sheet_pile_type", I, Dim::None},
                        {"", I, Dim::None}}};
const RecordDef CrossH{"CROSS SECTION RECORD H", {{"shape", S, Dim::None}}};

const RecordDef N1{"CROSS SECTION RECORD N1",
                   {{"equivalent_diameter", R, Dim::SectionLength},
                    {"", R, Dim::None},
                    {"", R, Dim::None},
                    {"", R, Dim::None},
                    {"", R, Dim::None},
                    {"", R, Dim::None},
                    {"", R, Dim::None},
                    {"", R, Dim::None},
                    {"E", R, Dim::Modulus}}};
const RecordDef N2{"CROSS SECTION RECORD N2",
                   {{"type", I, Dim::None},
                    {"width", R, Dim::SectionLength},
                    {"depth", R, Dim::SectionLength},
                    {"diameter", R, Dim::SectionLength},
                    {"void_diameter", R, Dim::SectionLength},
                    {"corner_chamfer", R, Dim::SectionLength},
                    {"web_thickness", R, Dim::SectionLength},
                    {"flange_thickness", R, Dim::SectionLength},
                    {"casing_diameter", R, Dim::SectionLength},
                    {"casing_thickness", R, Dim::SectionLength},
                    {"steel_diameter", R, Dim::SectionLength}}};
const RecordDef N3{"CROSS SECTION RECORD N3",
                   {{"steel_thickness", R, Dim::SectionLength},
                    {"fc", R, Dim::Stress},
                    {"casing_E", R, Dim::Modulus},
                    {"casing_fy", R, Dim::Stress},
                    {"steel_E", R, Dim::Modulus},
                    {"steel_fy", R, Dim::Stress},
                    {"embedded_steel", I, Dim::None},
                    {"h_shape", I, Dim::None},
                    {"aisc_subtype", I, Dim::None},
                    {"", I, Dim::None}}};
const RecordDef N4{"CROSS SECTION RECORD N4", {{"shape", S, Dim::None}}};
const RecordDef N5{"CROSS SECTION RECORD N5",
                   {{"", I, Dim::None},
                    {"rebar_layout", I, Dim::None},
                    {"", I, Dim::None},
                    {"", I, Dim::None},
                    {"", I, Dim::None},
                    {"rebar_area", R, Dim::SectionArea},
                    {"rebar_diameter", R, Dim::SectionLength},
                    {"cover", R, Dim::SectionLength},
                    {"rebar_E", R, Dim::Modulus},
                    {"rebar_fy", R, Dim::Stress},
                    {"confined", I, Dim::None}}};
const RecordDef N6{"CROSS SECTION RECORD N6",
                   {{"transverse_type", I, Dim::None},
                    {"", I, Dim::None},
                    {"", I, Dim::None},
                    {"transverse_bars", I, Dim::None},
                    {"legs_y", I, Dim::None},
                    {"legs_z", I, Dim::None},
                    {"transverse_area", R, Dim::SectionArea},
                    {"transverse_diameter", R, Dim::SectionLength},
                    {"transverse_spacing", R, Dim::SectionLength},
                    {"transverse_fy", R, Dim::Stress}}};
const RecordDef Bar{"CROSS SECTION BAR RECORD",
                    {{"", R, Dim::None},
                     {"diameter", R, Dim::SectionLength},
                     {"area", R, Dim::SectionArea},
                     {"y", R, Dim::SectionLength},
                     {"z", R, Dim::SectionLength}}};
const RecordDef Strand{"CROSS SECTION STRAND RECORD",
                       {{"", R, Dim::None},
                        {"diameter", R, Dim::SectionLength},
                        {"area", R, Dim::SectionArea},
                        {"y", R, Dim::SectionLength},
                        {"z", R, Dim::SectionLength}}};
const RecordDef N7{"CROSS SECTION RECORD N7",
                   {{"", I, Dim::None},
                    {"", I, Dim::None},
                    {"strand_layout", I, Dim::None},
                    {"", I, Dim::None},
                    {"", I, Dim::None},
                    {"strand_diameter", R, Dim::SectionLength},
                    {"strand_area", R, Dim::SectionArea},
                    {"strand_cover", R, Dim::SectionLength},
                    {"strand_fu", R, Dim::Stress},
                    {"prestress_force", R, Dim::Force},
                    {"", R, Dim::None},
                    {"", R, Dim::None}}};
const RecordDef N8{
    "CROSS SECTION RECORD N8",
    {{"", I, Dim::None}, {"", I, Dim::None}, {"", I, Dim::None}, {"", R, Dim::None}, {"", R, Dim::None}}};
const RecordDef N8Value{"CROSS SECTION N8 VALUE RECORD", {{"", R, Dim::None}}};
const RecordDef N9{"CROSS SECTION RECORD N9",
                   {{"", I, Dim::None},
                    {"", I, Dim::None},
                    {"", I, Dim::None},
                    {"nonlinear_ei", I, Dim::None},
                    {"aisc_external_diameter", I, Dim::None},
                    {"", I, Dim::None},
                    {"", I, Dim::None},
                    {"", R, Dim::None},
                    {"esh", R, Dim::None},
                    {"esu", R, Dim::None},
                    {"fu_fy", R, Dim::None}}};
const RecordDef N10{"CROSS SECTION RECORD N10",
                    {{"strain_hardening", I, Dim::None},
                     {"", I, Dim::None},
                     {"", I, Dim::None},
                     {"", I, Dim::None},
                     {"", R, Dim::None},
                     {"", R, Dim::None}}};
const RecordDef N10Value{"CROSS SECTION N10 VALUE RECORD", {{"", R, Dim::None}}};

const RecordDef UserEiHeader{"USER DEFINED NONLINEAR EI RECORD", {{"", I, Dim::None}}};
const RecordDef UserEiThrust{"USER DEFINED NONLINEAR EI RECORD", {{"axial_thrust", R, Dim::Force}}};
const RecordDef EiCount{"NONLINEAR EI RECORD", {{"", I, Dim::None}, {"", I, Dim::None}}};
const RecordDef EiTableHeader{"NONLINEAR EI TABLE RECORD", {{"", I, Dim::None}, {"", I, Dim::None}}};
const RecordDef EiSetThrust{"NONLINEAR EI TABLE RECORD", {{"axial_thrust", R, Dim::Force}, {"", R, Dim::None}}};
const RecordDef EiPoint{"NONLINEAR EI POINT RECORD", {{"M", R, Dim::Moment}, {"phi", R, Dim::Curvature}}};

const RecordDef LoadCount{"LOAD COUNT RECORD", {{"", I, Dim::None}}};
const RecordDef Load{"LOAD RECORD",
                     {{"continues", I, Dim::None},
                      {"from_station", I, Dim::None},
                      {"to_station", I, Dim::None},
                      {"Q", R, Dim::Force},
                      {"T", R, Dim::Moment},
                      {"P", R, Dim::Force}}};
const RecordDef RestraintCount{"RESTRAINT COUNT RECORD", {{"", I, Dim::None}}};
const RecordDef Restraint{"RESTRAINT RECORD",
                          {{"from_station", I, Dim::None},
                           {"to_station", I, Dim::None},
                           {"continues", I, Dim::None},
                           {"S", R, Dim::Spring},
                           {"R", R, Dim::RotSpring}}};
const RecordDef TieBack{"TIE BACK RECORD",
                        {{"depth", R, Dim::Depth},
                         {"area", R, Dim::Area},
                         {"E", R, Dim::Modulus},
                         {"unbonded_length", R, Dim::Depth},
                         {"angle", R, Dim::Angle},
                         {"spacing", R, Dim::Depth},
                         {"prestress", R, Dim::Force}}};
const RecordDef Strut{"STRUT RECORD",
                      {{"depth", R, Dim::Depth},
                       {"area", R, Dim::Area},
                       {"E", R, Dim::Modulus},
                       {"unbonded_length", R, Dim::Depth},
                       {"angle", R, Dim::Angle},
                       {"spacing", R, Dim::Depth}}};
const RecordDef WalesCount{"WALES COUNT RECORD", {{"", I, Dim::None}}};
const RecordDef Wales{"WALES RECORD",
                      {{"code", I, Dim::None}, {"a", R, Dim::None}, {"b", R, Dim::None}, {"c", R, Dim::None}}};

const RecordDef RF0{"P-Y REDUCTION FACTOR RECORD RF0", {{"close_spacing_rule", I, Dim::None}}};
const RecordDef RFRow{"P-Y REDUCTION FACTOR RECORD",
                      {{"depth", R, Dim::SoilLength}, {"p_factor", R, Dim::None}, {"y_factor", R, Dim::None}}};
const RecordDef PressureCount{"SPECIFIED EARTH PRESSURE COUNT RECORD", {{"", I, Dim::None}}};
const RecordDef PressureRow{"SPECIFIED EARTH PRESSURE RECORD",
                            {{"depth", R, Dim::WallLength}, {"pressure", R, Dim::ForcePerLength}}};

const RecordDef W1{"WALL INFORMATION RECORD",
                   {{"free_height", R, Dim::SoilLength},
                    {"width_active", R, Dim::SoilLength},
                    {"width_passive", R, Dim::SoilLength},
                    {"depth_behind", R, Dim::SoilLength},
                    {"depth_in_front", R, Dim::SoilLength},
                    {"active_modifier", R, Dim::None},
                    {"pressure_mode", I, Dim::None},
                    {"backfill_slope", R, Dim::Angle},
                    {"excavation_slope", R, Dim::Angle}}};
const RecordDef W2{"SURFACE PRESSURE RECORD",
                   {{"surface_pressure", R, Dim::Stress},
                    {"load_distance", R, Dim::SoilLength},
                    {"point_load", R, Dim::Force},
                    {"line_load", R, Dim::ForcePerLength},
                    {"strip_pressure", R, Dim::Stress},
                    {"strip_width", R, Dim::SoilLength}}};
const RecordDef W3{"SURCHARGE COUNT RECORD", {{"", I, Dim::None}}};
const RecordDef W4{"SURCHARGE RECORD",
                   {{"kind", I, Dim::None},
                    {"load", R, Dim::None},
                    {"x", R, Dim::SurchargeDistance},
                    {"width", R, Dim::SurchargeDistance},
                    {"above_top", R, Dim::SurchargeDistance},
                    {"factor", R, Dim::None}}};
const RecordDef S0{"SOIL LAYER COUNT RECORD",
                   {{"", I, Dim::None}, {"loading", I, Dim::None}, {"cycles", R, Dim::None}}};
const RecordDef S1{"SOIL LAYER RECORD",
                   {{"model", I, Dim::None}, {"top", R, Dim::SoilLength}, {"bottom", R, Dim::SoilLength}}};
#define TORVEK_SOIL_VALUES                                                                               \
  {                                                                                                      \
    {"gamma", R, Dim::UnitWeight}, {"c", R, Dim::Stress}, {"phi", R, Dim::Angle}, {"E50", R, Dim::None}, \
        {"k", R, Dim::Subgrade}, {                                                                       \
      "RQD", R, Dim::None                                                                                \
    }                                                                                                    \
  }
const RecordDef S2{"SOIL LAYER RECORD (TOP VALUES)", TORVEK_SOIL_VALUES};
const RecordDef S3{"SOIL LAYER RECORD (BOTTOM VALUES)", TORVEK_SOIL_VALUES};
#undef TORVEK_SOIL_VALUES

const RecordDef PyCurve{
    "USER P-Y CURVE RECORD",
    {{"station", I, Dim::None}, {"", I, Dim::None}, {"p_multiplier", R, Dim::None}, {"y_multiplier", R, Dim::None}}};
const RecordDef PyPoint{"USER P-Y CURVE POINT RECORD", {{"y", R, Dim::WallLength}, {"p", R, Dim::ForcePerLength}}};
const RecordDef Continuation{"CONTINUATION CODE", {{"continuation", I, Dim::None}}};

}  // namespace recs

bool readsWallInformation(const Record& control) { return control.i(cEarthPressure) >= 2 || control.i(cPyOption) == 2; }

const char* catalogueIdOf(const RecordDef& def) {
  using namespace recs;
  struct Link {
    const RecordDef* def;
    const char* id;
  };
  static const Link links[] = {
      {&Control, "control"},
      {&Geometry, "geometry"},
      {&SpecifiedPoint, "specifiedPoint"},
      {&WallSection, "wallSection"},
      {&CrossA, "crossSectionA"},
      {&CrossB, "crossSectionB"},
      {&CrossC, "elasticC"},
      {&CrossD, "elasticD"},
      {&CrossE, "elasticE"},
      {&CrossF, "elasticF"},
      {&CrossG, "elasticG"},
      {&CrossH, "elasticH"},
      {&N1, "nonlinearN1"},
      {&N2, "nonlinearN2"},
      {&N3, "nonlinearN3"},
      {&N4, "nonlinearN4"},
      {&N5, "nonlinearN5"},
      {&N6, "nonlinearN6"},
      {&Bar, "bar"},
      {&N7, "nonlinearN7"},
      {&Strand, "strand"},
      {&N8, "nonlinearN8"},
      {&N8Value, "n8Value"},
      {&N9, "nonlinearN9"},
      {&N10, "nonlinearN10"},
      {&N10Value, "n10Value"},
      {&UserEiHeader, "userEiHeader"},
      {&UserEiThrust, "userEiThrust"},
      {&EiTableHeader, "eiTableHeader"},
      {&EiSetThrust, "eiSet"},
      {&EiPoint, "eiPoint"},
      {&LoadCount, "loadCount"},
      {&Load, "load"},
      {&RestraintCount, "restraintCount"},
      {&Restraint, "restraint"},
      {&TieBack, "tieBack"},
      {&Strut, "strut"},
      {&WalesCount, "walesCount"},
      {&Wales, "wales"},
      {&RF0, "reductionFactorFlag"},
      {&RFRow, "reductionFactor"},
      {&PressureCount, "pressureCount"},
      {&PressureRow, "pressure"},
      {&W1, "wall"},
      {&W2, "surface"},
      {&W3, "surchargeCount"},
      {&W4, "surcharge"},
      {&S0, "soilCount"},
      {&S1, "soilLayer"},
      {&S2, "soilTop"},
      {&S3, "soilBottom"},
      {&PyCurve, "pyCurve"},
      {&PyPoint, "pyPoint"},
      {&Continuation, "continuation"},
  };
  for (const Link& l : links)
    if (l.def == &def) return l.id;
  // The point-count record is the same in the user sets and the tables.
  if (&def == &EiCount) return "eiCount";
  return "";
}

std::string recordGroup(const RecordDef& def) {
  const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(def));
  return c != nullptr ? std::string(c->group) : std::string(def.group);
}

std::string fieldMeaning(const RecordDef& def, size_t k) {
  const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(def));
  if (c == nullptr || k >= c->fields.size()) return def.fields[k].key;
  return std::string(c->fields[k].meaning);
}

namespace {
// The catalogue writes pound-force as "lb"; UDUNITS-2 reads "lb" as the
// pound mass, so the deck unit says lbf.
std::string udunitsSpelling(std::string_view u) {
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u.compare(i, 2, "lb") == 0 && (i + 2 >= u.size() || u[i + 2] != 'f') &&
        (i == 0 || !std::isalpha(static_cast<unsigned char>(u[i - 1])))) {
      out += "lbf";
      ++i;
    } else {
      out += u[i];
    }
  }
  return out;
}
}  // namespace

std::string fieldDeckUnit(const Record& rec, size_t k, int32_t unitsCode, int32_t soilModel) {
  using namespace recs;
  const bool si = unitsCode == 2;
  // Without a unit system the report labels no units: values are bare numbers.
  if (unitsCode != 1 && unitsCode != 2) return "";
  // A surcharge's load is a force, a force per length or a pressure by its kind.
  if (rec.def == &W4 && k == 1) {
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
  if (const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(*rec.def));
      c != nullptr && k < c->fields.size()) {
    std::string_view u = torvek::fieldUnit(c->fields[k], si ? 2 : 1);
    if (!u.empty() && u.find('|') == std::string_view::npos) return udunitsSpelling(u);
  }
  return deckUnit(rec.def->fields[k].dim, unitsCode);
}

bool readsUserPyCurves(const Record& control) {
  const int32_t py = control.i(cPyOption), nu = control.i(cUserPy);
  if (nu <= 0 || py > 2) return false;
  return !(py == 2 && control.i(cEarthPressure) == 4);
}

}  // namespace torvek_model
