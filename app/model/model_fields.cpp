#include "model_fields.h"

#include <nlohmann/json.hpp>
#include <string>

#include "torvek/input_description.h"
#include "model_records.h"
#include "model_toml.h"

namespace torvek_app {

namespace {

using torvek_model::Dim;
using torvek_model::FieldType;
using torvek_model::RecordDef;

const char* dimName(Dim d) {
  switch (d) {
    case Dim::None: return "none";
    case Dim::WallLength: return "wallLength";
    case Dim::Depth: return "depth";
    case Dim::SoilLength: return "soilLength";
    case Dim::SurchargeDistance: return "surchargeDistance";
    case Dim::SectionLength: return "sectionLength";
    case Dim::Inertia: return "inertia";
    case Dim::Modulus: return "modulus";
    case Dim::Stress: return "stress";
    case Dim::Force: return "force";
    case Dim::ForcePerLength: return "forcePerLength";
    case Dim::Moment: return "moment";
    case Dim::Curvature: return "curvature";
    case Dim::Area: return "area";
    case Dim::SectionArea: return "sectionArea";
    case Dim::UnitWeight: return "unitWeight";
    case Dim::Subgrade: return "subgrade";
    case Dim::Spring: return "spring";
    case Dim::RotSpring: return "rotSpring";
    case Dim::Angle: return "angle";
    case Dim::Slope: return "slope";
  }
  return "none";
}

nlohmann::json describe(const RecordDef& def) {
  nlohmann::json rec;
  const std::string id = torvek_model::catalogueIdOf(def);
  const torvek::CatalogueRecord* cat = torvek::findCatalogueRecord(id);
  rec["id"] = id;
  rec["group"] = torvek_model::recordGroup(def);
  rec["title"] = cat != nullptr ? std::string(cat->title) : std::string(def.group);
  nlohmann::json fields = nlohmann::json::array();
  torvek_model::Record blank(def);
  for (size_t k = 0; k < def.fields.size(); ++k) {
    const auto& f = def.fields[k];
    if (f.key[0] == '\0') continue;  // a count the model derives, or a value never used
    nlohmann::json j;
    j["key"] = f.key;
    j["type"] = f.type == FieldType::Int ? "integer" : f.type == FieldType::Real ? "real" : "text";
    j["quantity"] = dimName(f.dim);
    // The units a bare number is taken in, as the model writes them.
    j["unitUS"] = torvek_model::displayUnit(torvek_model::fieldDeckUnit(blank, k, 1));
    j["unitSI"] = torvek_model::displayUnit(torvek_model::fieldDeckUnit(blank, k, 2));
    j["meaning"] = torvek_model::fieldMeaning(def, k);
    // The catalogue's own name of the field, which `torvek check` names in its warnings.
    j["catalogueName"] = (cat != nullptr && k < cat->fields.size()) ? std::string(cat->fields[k].name) : std::string();
    j["allowed"] = (cat != nullptr && k < cat->fields.size()) ? std::string(cat->fields[k].allowed) : std::string();
    fields.push_back(std::move(j));
  }
  rec["fields"] = std::move(fields);
  return rec;
}

}  // namespace

int runFieldsCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      out << "Usage: torvek fields [--json]\n\n"
             "Writes the fields of the wall model as JSON: for every record kind, each\n"
             "field's model key, kind, quantity, default unit (US and SI), meaning and\n"
             "allowed values, from the input record catalogue. Front ends build their\n"
             "forms from it.\n";
      return 0;
    }
    if (a != "--json") {
      err << "torvek fields: unknown option " << a << "\n";
      return 2;
    }
  }
  using namespace torvek_model::recs;
  const RecordDef* defs[] = {&Control, &Geometry, &SpecifiedPoint, &WallSection, &CrossA, &CrossB, &CrossC, &CrossD,
                             &Load, &Restraint, &TieBack, &Strut, &RF0, &RFRow, &PressureRow,
                             // Nonlinear sections, their bars and strands, moment-curvature sets, wales.
                             &N1, &N2, &N3, &N5, &N6, &N7, &N9, &N10, &Bar, &Strand, &EiSetThrust, &EiPoint, &Wales,
                             &W1, &W2, &W4, &S0, &S1, &S2, &PyCurve, &PyPoint, &Continuation};
  nlohmann::json doc;
  doc["format"] = "torvek-model-fields";
  doc["version"] = 1;
  nlohmann::json records = nlohmann::json::object();
  for (const RecordDef* d : defs) {
    nlohmann::json r = describe(*d);
    const std::string id = r["id"].get<std::string>();
    records[id] = std::move(r);
  }
  doc["records"] = std::move(records);
  out << doc.dump(1) << "\n";
  return 0;
}

}  // namespace torvek_app
