#include "model_fields.h"

#include <nlohmann/json.hpp>
#include <string>

#include "model_records.h"
#include "model_toml.h"
#include "torvek/input_description.h"

namespace torvek_app {

namespace {

using torvek_model::RecordDef;

// A record kind of the model as the input description gives it: each field
// the model names, with its kind, kind of quantity, default units, meaning
// and allowed values.
nlohmann::json describe(const RecordDef& def) {
  const torvek::CatalogueRecord& cat = *def.described;
  nlohmann::json rec;
  rec["id"] = std::string(cat.id);
  rec["group"] = std::string(cat.group);
  rec["title"] = std::string(cat.title);
  // Where the record stands: for an engineer, and as the description's
  // expressions over the values read before it.
  rec["appears"] = std::string(cat.appears);
  rec["repeats"] = std::string(cat.repeats);
  rec["within"] = std::string(cat.place.within);
  rec["when"] = std::string(cat.place.when);
  rec["count"] = std::string(cat.place.count);
  nlohmann::json fields = nlohmann::json::array();
  torvek_model::Record blank(def);
  for (size_t k = 0; k < cat.fields.size(); ++k) {
    const torvek::CatalogueField& f = cat.fields[k];
    if (f.key.empty()) continue;  // a count the model derives, or a value never used
    nlohmann::json j;
    j["key"] = std::string(f.key);
    j["type"] = f.kind == torvek::FieldKind::Integer ? "integer" : f.kind == torvek::FieldKind::Real ? "real" : "text";
    j["quantity"] = std::string(torvek::quantityDescription(f.quantity).name);
    // The units a bare number is taken in, as the model writes them.
    j["unitUS"] = torvek_model::displayUnit(torvek_model::fieldDeckUnit(blank, k, 1));
    j["unitSI"] = torvek_model::displayUnit(torvek_model::fieldDeckUnit(blank, k, 2));
    j["meaning"] = std::string(f.meaning);
    // The description's own name of the field, which `torvek check` names in its warnings.
    j["catalogueName"] = std::string(f.name);
    j["allowed"] = std::string(f.allowed);
    j["carried"] = f.carried;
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
             "allowed values, and per kind of quantity the units a form offers, from\n"
             "the input description. Front ends build their forms from it.\n";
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
  // Per kind of quantity (a field's "quantity"): what it measures and the
  // units a form offers for it, the deck's unit among them.
  nlohmann::json quantities = nlohmann::json::object();
  for (const torvek::QuantityDescription& q : torvek::quantityDescriptions()) {
    const std::string name(q.name);
    if (q.offered.empty() || quantities.contains(name)) continue;
    nlohmann::json offered = nlohmann::json::array();
    for (std::string_view u : q.offered) offered.push_back(std::string(u));
    quantities[name] = {{"what", std::string(q.what)}, {"offered", std::move(offered)}};
  }
  doc["quantities"] = std::move(quantities);
  out << doc.dump(1) << "\n";
  return 0;
}

}  // namespace torvek_app
