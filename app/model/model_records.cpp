/*
 * Builds the model's record kinds from the input description's catalogue during static
 * initialisation, and answers questions about them. Each `recs` definition is looked up by
 * catalogue id. Its field keys are copied into strings that live for the whole program, and its
 * field kinds are mapped onto the three value types a Record holds. The control record's values
 * reach the catalogue's expression evaluator through a lookup by field name, so whether the wall
 * information or the user p-y curves are read follows the description's own conditions. Deck units
 * are resolved per field, and two fields take their unit from another value of the record.
 */
#include "model_records.h"

#include <cstring>
#include <deque>
#include <stdexcept>

#include "torvek/input_description.h"

namespace torvek_model {

// Any unitsCode but 2 selects index 1, so codes such as 0 or 3 give the US customary spelling;
// fieldDeckUnit filters those codes out before it calls here.
std::string deckUnit(Dim dim, int32_t unitsCode) {
  return std::string(torvek::quantityDescription(dim).udunits.in(unitsCode == 2 ? 2 : 1));
}

// Every value starts as its type's zero (0, 0.0 or empty text), one per field in definition order,
// so the positional accessors work at once. The variant alternative fixed here is the one the
// i/r/s accessors later demand from std::get.
Record::Record(const RecordDef& d) : def(&d) {
  for (const FieldDef& f : d.fields) {
    switch (f.type) {
      case FieldType::Int: values.emplace_back(int32_t{0}); break;
      case FieldType::Real: values.emplace_back(0.0); break;
      case FieldType::Text: values.emplace_back(std::string()); break;
    }
  }
}

// Linear search by strcmp over the definition's keys. An absent key throws logic_error naming the
// group rather than returning an index, so a misspelt key in the code fails at its first use.
size_t Record::at(const char* key) const {
  for (size_t k = 0; k < def->fields.size(); ++k)
    if (std::strcmp(def->fields[k].key, key) == 0) return k;
  throw std::logic_error(std::string("no field ") + key + " in " + def->group);
}

namespace {

// The model's tables hold C strings; the description's texts are views.
// Kept here for the life of the program (a deque never moves what it holds).
const char* keep(std::string_view text) {
  // A function-local static is built on its first call, which matters because the `recs`
  // definitions below call keep during static initialisation.
  static std::deque<std::string> texts;
  return texts.emplace_back(text).c_str();
}

FieldType typeOf(torvek::FieldKind kind) {
  switch (kind) {
    case torvek::FieldKind::Integer: return FieldType::Int;
    case torvek::FieldKind::Real: return FieldType::Real;
    case torvek::FieldKind::Text: return FieldType::Text;
  }
  // Reached only for a value outside the three enumerators; without it the function could end
  // without returning.
  return FieldType::Int;
}

// The description's record `id` as the model's record kind.
RecordDef described(std::string_view id) {
  // A missing id throws during static initialisation, so a catalogue that lacks one of the records
  // below stops the program at start-up.
  const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(id);
  if (c == nullptr) throw std::logic_error("the input description has no record " + std::string(id));
  // `described` keeps the catalogue record itself, which catalogueIdOf, recordGroup, fieldMeaning
  // and controlValues read later.
  RecordDef def{keep(c->group), {}, c};
  for (const torvek::CatalogueField& f : c->fields) def.fields.push_back({keep(f.key), typeOf(f.kind), f.quantity});
  return def;
}

// The values of a control record by the description's field names, for
// the description's conditions.
torvek::CatalogueValues controlValues(const Record& control) {
  // The lambda captures `control` by reference, so the returned lookup must not outlive the
  // record; holds uses it only within one call.
  return [&control](std::string_view record, std::string_view field) -> std::optional<double> {
    // Only fields of the control record resolve; a condition naming any other record gets no
    // value.
    if (record != "control") return std::nullopt;
    const auto& fields = control.def->described->fields;
    for (size_t k = 0; k < fields.size(); ++k)
      if (fields[k].name == field) return control.i(k);
    return std::nullopt;
  };
}

bool holds(std::string_view condition, const Record& control) {
  // A condition the evaluator cannot value counts as false, as does a result of zero.
  return torvek::evaluateCatalogueExpression(condition, controlValues(control)).value_or(0.0) != 0.0;
}

}  // namespace

namespace recs {

// Within this file these are initialised in the order written, each by a catalogue lookup that
// throws if its id is absent.
const RecordDef Control = described("control");
const RecordDef Geometry = described("geometry");
const RecordDef SpecifiedPoint = described("specifiedPoint");
const RecordDef WallSection = described("wallSection");
const RecordDef CrossA = described("crossSectionA");
const RecordDef CrossB = described("crossSectionB");
const RecordDef CrossC = described("elasticC");
const RecordDef CrossD = described("elasticD");
const RecordDef CrossE = described("elasticE");
const RecordDef CrossF = described("elasticF");
const RecordDef CrossG = described("elasticG");
const RecordDef CrossH = described("elasticH");
const RecordDef N1 = described("nonlinearN1");
const RecordDef N2 = described("nonlinearN2");
const RecordDef N3 = described("nonlinearN3");
const RecordDef N4 = described("nonlinearN4");
const RecordDef N5 = described("nonlinearN5");
const RecordDef N6 = described("nonlinearN6");
const RecordDef Bar = described("bar");
const RecordDef N7 = described("nonlinearN7");
const RecordDef Strand = described("strand");
const RecordDef N8 = described("nonlinearN8");
const RecordDef N8Value = described("n8Value");
const RecordDef N9 = described("nonlinearN9");
const RecordDef N10 = described("nonlinearN10");
const RecordDef N10Value = described("n10Value");
const RecordDef UserEiHeader = described("userEiHeader");
const RecordDef UserEiThrust = described("userEiThrust");
// The point count and the points of a set are the same records in the
// user-defined sets and in the cross sections' tables.
const RecordDef EiCount = described("eiCount");
const RecordDef EiTableHeader = described("eiTableHeader");
const RecordDef EiSetThrust = described("eiSet");
const RecordDef EiPoint = described("eiPoint");
const RecordDef LoadCount = described("loadCount");
const RecordDef Load = described("load");
const RecordDef RestraintCount = described("restraintCount");
const RecordDef Restraint = described("restraint");
const RecordDef TieBack = described("tieBack");
const RecordDef Strut = described("strut");
const RecordDef WalesCount = described("walesCount");
const RecordDef Wales = described("wales");
const RecordDef RF0 = described("reductionFactorFlag");
const RecordDef RFRow = described("reductionFactor");
const RecordDef PressureCount = described("pressureCount");
const RecordDef PressureRow = described("pressure");
const RecordDef W1 = described("wall");
const RecordDef W2 = described("surface");
const RecordDef W3 = described("surchargeCount");
const RecordDef W4 = described("surcharge");
const RecordDef S0 = described("soilCount");
const RecordDef S1 = described("soilLayer");
const RecordDef S2 = described("soilTop");
const RecordDef S3 = described("soilBottom");
const RecordDef PyCurve = described("pyCurve");
const RecordDef PyPoint = described("pyPoint");
const RecordDef Continuation = described("continuation");

}  // namespace recs

bool readsWallInformation(const Record& control) {
  // The wall record's placement condition decides. The lookup is not checked for null, but W1
  // above is built from the same id and would already have thrown if it were absent.
  return holds(torvek::findCatalogueRecord("wall")->place.when, control);
}

bool readsUserPyCurves(const Record& control) {
  // The user p-y curves are a repetition of the description, so their condition is that
  // repetition's `when`; without such a repetition they are reported as never read.
  for (const torvek::CatalogueRepetition& r : torvek::catalogueRepetitions())
    if (r.id == "pyCurve") return holds(r.when, control);
  return false;
}

const char* catalogueIdOf(const RecordDef& def) { return def.described->id.data(); }

std::string recordGroup(const RecordDef& def) { return std::string(def.described->group); }

std::string fieldMeaning(const RecordDef& def, size_t k) { return std::string(def.described->fields[k].meaning); }

std::string fieldDeckUnit(const Record& rec, size_t k, int32_t unitsCode, int32_t soilModel) {
  using namespace recs;
  // Without a unit system the report labels no units: values are bare numbers.
  if (unitsCode != 1 && unitsCode != 2) return "";
  // A surcharge's load is a force, a force per length or a pressure by its kind.
  if (rec.def == &W4 && k == 1) {
    // Field 0 of a surcharge is its kind code: 1 gives a force, 2 a force per length, and any
    // other code a stress.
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
  // Otherwise the field's own quantity kind decides; a count gives "".
  return deckUnit(rec.def->fields[k].dim, unitsCode);
}

}  // namespace torvek_model
