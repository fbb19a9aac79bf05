/*
 * Converts between a deck's records and the wall model's TOML tree, in both directions.
 * problemModel writes a problem as tables, with code words, units and no documented defaults;
 * modelFromDeck keeps the first problem whole and writes each later one as a [[stage]] of what
 * changed. In the other direction, deckFromModel parses the text and modelProblems lays each stage
 * over the problem before it. ProblemBuilder then reads each result in the engine's record order
 * through TableReader, which reports unknown keys, and Build, which converts values to deck units.
 * Diagnostics collects the messages, and the finished deck is checked against the engine's readers
 * and warnings.
 */
#include "model_toml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <unistd.h>

#include <filesystem>

#include "deck_warnings.h"
#include "torvek/deck.h"
#include "torvek/input_description.h"
#include "units.h"

namespace fs = std::filesystem;

namespace torvek_model {

// Messages read "file:line: where: what". A line of 0 or less leaves out the line number, which
// callers use for messages tied to no single line.
void Diagnostics::error(int line, const std::string& where, const std::string& what) {
  errors.push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + where + ": " + what);
}

void Diagnostics::warning(int line, const std::string& where, const std::string& what) {
  warnings.push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + where + ": " + what);
}

namespace {

// ---------------------------------------------------------------------------
// Names of the codes. A model may give the word or the code; the converter
// writes the word, or the code where the deck holds one without a word.

struct Name {
  int32_t code;
  const char* word;
};
using Names = std::vector<Name>;

const Names kUnits = {{1, "US"}, {2, "SI"}};
const Names kStages = {{0, "single"}, {1, "long_term"}};
const Names kPyCurves = {{0, "none"}, {1, "user"}, {2, "generate"}};
// The iteration of the analysis (a run option beside the deck).
const Names kIterations = {{0, "specified"}, {1, "robust"}};
const Names kEarthPressure = {{0, "none"},          {1, "table"},        {2, "rankine"},      {3, "fhwa"},
                              {4, "soil_movement"}, {5, "uniform_clay"}, {6, "terzaghi_peck"}};
const Names kFix = {{1, "deflection"}, {2, "slope"}, {3, "both"}};
const Names kLoading = {{1, "static"}, {0, "cyclic"}};
const Names kSurchargeKind = {{1, "point"}, {2, "line"}, {3, "strip"}};
const Names kWalesSupport = {{1, "simple"}, {0, "continuous"}};
const Names kElasticType = {{0, "general"},   {1, "circular_pipe"}, {2, "rectangular_pipe"}, {3, "i_section"},
                            {4, "h_section"}, {5, "aisc"},          {6, "sheet_piling"}};
const Names kNonlinearType = {{1, "rectangular_concrete"}, {2, "round_concrete_shaft"},
                              {3, "cased_shaft"},          {4, "round_prestressed"},
                              {5, "square_prestressed"},   {6, "octagonal_prestressed"},
                              {7, "steel_pipe"},           {8, "steel_shape"},
                              {9, "steel_aisc"},           {10, "user_ei"}};
const Names kSoilModel = {
    {1, "soft_clay"}, {2, "stiff_clay_free_water"}, {3, "stiff_clay"}, {4, "sand"}, {5, "silt"}, {6, "rock"},
    {7, "weak_rock"}};

// Quotes each word and joins them with commas and a final "or"; for kUnits this gives "US" or
// "SI".
std::string wordList(const Names& names) {
  std::string out;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k) out += k + 1 == names.size() ? " or " : ", ";
    out += std::string("\"") + names[k].word + "\"";
  }
  return out;
}

// A code without a word is written as a bare integer, which codeValue accepts back as a code, so
// it survives the round trip.
MNode codeNode(int32_t code, const Names& names) {
  for (const Name& n : names)
    if (n.code == code) return MNode::text(n.word);
  return MNode::number(int64_t{code});
}

// 1 is true and 0 false; any other code stays a number.
MNode flagNode(int32_t v) {
  if (v == 1) return MNode::flag(true);
  if (v == 0) return MNode::flag(false);
  return MNode::number(int64_t{v});
}

}  // namespace

// The units as the model writes them: the deck unit (UDUNITS-2's spelling)
// of a kind of quantity, in the model's spelling of that kind.
std::string displayUnit(const std::string& u) {
  // Returns the model's spelling of the first quantity kind whose US or SI UDUNITS spelling
  // matches. The emptiness test keeps "" from matching a kind whose own spelling is empty, and an
  // unmatched unit passes through unchanged.
  for (const torvek::QuantityDescription& q : torvek::quantityDescriptions()) {
    if (!u.empty() && u == q.udunits.us) return std::string(q.model.us);
    if (!u.empty() && u == q.udunits.si) return std::string(q.model.si);
  }
  return u;
}

namespace {

// ---------------------------------------------------------------------------
// deck -> model

MNode quantityNode(double v, const std::string& unit) {
  // No unit (no unit system, or a count) gives a bare number; otherwise the value's deck text, a
  // space and the model's unit spelling, which quantityOf splits apart again when the model is
  // read.
  if (unit.empty()) return MNode::number(v);
  return MNode::text(deckNumber(v) + " " + displayUnit(unit));
}

// Integers and texts are written as they stand, and only reals carry a unit, so `soil` matters
// only where fieldDeckUnit makes the unit depend on the soil model.
MNode fieldNode(const Record& r, size_t k, int32_t units, int32_t soil = 0) {
  const Value& v = r.values[k];
  if (auto* ip = std::get_if<int32_t>(&v)) return MNode::number(int64_t{*ip});
  if (auto* sp = std::get_if<std::string>(&v)) return MNode::text(*sp);
  return quantityNode(std::get<double>(v), fieldDeckUnit(r, k, units, soil));
}

// Puts the named fields of `r` (all of them when `only` is empty) into `t`;
// the record's comment goes with the first.
void putFields(MNode& t, const Record& r, int32_t units, std::initializer_list<const char*> only = {},
               std::initializer_list<const char*> skip = {}, bool withComment = true) {
  // With withComment false, the caller has already put the record's comment on a key it set
  // itself, such as a code word, so the comment is not repeated here.
  bool first = withComment;
  for (size_t k = 0; k < r.def->fields.size(); ++k) {
    const char* key = r.def->fields[k].key;
    // A field with an empty key is a derived count or an unused value and never appears in the
    // model.
    if (*key == '\0') continue;
    bool wanted = only.size() == 0;
    for (const char* o : only) wanted = wanted || std::strcmp(o, key) == 0;
    // `skip` overrides `only`: a key named in both is left out.
    for (const char* s : skip) wanted = wanted && std::strcmp(s, key) != 0;
    if (!wanted) continue;
    MNode& n = t.set(key, fieldNode(r, k, units));
    if (first && !r.comment.empty()) n.comment = r.comment;
    first = false;
  }
}

// Leaves out of `t` the fields of `r` that hold their default (0, an empty
// text, or `one` for the keys listed there), where the model documents that
// default: a converted model then shows what the deck says, not every zero.
// A value carrying a comment, or a negative zero, stays.
void dropDefaults(MNode& t, const Record& r, std::initializer_list<const char*> keys,
                  std::initializer_list<const char*> one = {}) {
  auto drop = [&](const char* key, double def) {
    const MNode* n = t.find(key);
    // An absent key stays absent, and a key with a comment is kept so that the comment is not
    // lost.
    if (n == nullptr || !n->comment.empty()) return;
    const size_t k = r.at(key);
    const Value& v = r.values[k];
    bool isDefault = false;
    if (auto* ip = std::get_if<int32_t>(&v))
      isDefault = *ip == def;
    else if (auto* dp = std::get_if<double>(&v))
      isDefault = *dp == def && !std::signbit(*dp);
    else
      isDefault = std::get<std::string>(v).empty();
    if (isDefault) t.erase(key);
  };
  for (const char* k : keys) drop(k, 0.0);
  for (const char* k : one) drop(k, 1.0);
}

// Every named field of `r` that defaults to 0.
std::vector<const char*> keysOf(const Record& r, std::initializer_list<const char*> except = {}) {
  std::vector<const char*> out;
  for (const FieldDef& f : r.def->fields) {
    if (*f.key == '\0') continue;
    bool skip = false;
    for (const char* e : except) skip = skip || std::strcmp(e, f.key) == 0;
    if (!skip) out.push_back(f.key);
  }
  return out;
}

void dropZeros(MNode& t, const Record& r, const std::vector<const char*>& keys) {
  // Each key goes through dropDefaults on its own because dropDefaults takes an initializer_list,
  // which cannot be built from a vector at run time.
  for (const char* k : keys) dropDefaults(t, r, {k});
}

// A table of rows (points, pressures): a unit per column, bare numbers.
MNode rowsNode(const std::vector<Record>& rows, std::initializer_list<size_t> cols) {
  // Each row is an array of bare numbers in the deck's units. Callers write the column units once
  // as unit keys, and rows() reads those keys back as the columns' units.
  MNode out = MNode::array();
  for (const Record& r : rows) {
    MNode row = MNode::array();
    for (size_t c : cols) {
      const Value& v = r.values[c];
      if (auto* ip = std::get_if<int32_t>(&v))
        row.elems.push_back(MNode::number(int64_t{*ip}));
      else
        row.elems.push_back(MNode::number(std::get<double>(v)));
    }
    // The record's comment is kept on the row node rather than on a single value.
    row.comment = r.comment;
    out.elems.push_back(std::move(row));
  }
  return out;
}

MNode unitNode(const Record& sample, size_t k, int32_t units) {
  return MNode::text(displayUnit(fieldDeckUnit(sample, k, units)));
}

MNode momentCurvatureNode(const MomentCurvatureSet& set, int32_t units) {
  MNode t;
  putFields(t, set.thrust, units, {"axial_thrust"});
  // A blank EiPoint is enough to look up the columns' deck units, which for this record depend on
  // no value.
  Record pt(recs::EiPoint);
  // Unit keys are written only under US or SI; under any other code rows() refuses a unit key,
  // because the deck has no units.
  if (units == 1 || units == 2) {
    t.set("moment_unit", unitNode(pt, 0, units));
    t.set("curvature_unit", unitNode(pt, 1, units));
  }
  t.set("points", rowsNode(set.points, {0, 1}));
  return t;
}

// Soil properties that a model does not use; the engine sets them to zero.
std::vector<const char*> zeroedBy(int32_t model) {
  // Silt (5) and any unknown code zero nothing; the other models list the values their curves
  // ignore.
  switch (model) {
    case 1: return {"phi", "k"};
    case 2: return {"phi"};
    case 3: return {"phi", "k"};
    case 4: return {"c", "E50"};
    case 6: return {"phi", "E50", "k"};
    case 7: return {"phi"};
    default: return {};
  }
}

// The sixth soil value: RQD for rock, the optional active coefficient for soils.
const char* sixthKey(int32_t model) { return model == 6 || model == 7 ? "RQD" : "Ka"; }

MNode crossSectionNode(const CrossSectionRecords& cs, const SectionTable* table, int32_t units) {
  MNode t;
  // The B record's comment goes on the name, the first key of the table.
  t.set("name", MNode::text(cs.B.s(0))).comment = cs.B.comment;
  if (!cs.nonlinear()) {
    t.set("type", codeNode(cs.A.i(2), kElasticType));
    putFields(t, cs.D, units, {"E", "I"});
    putFields(t, cs.C, units);
    putFields(t, cs.G, units);
    putFields(t, cs.H, units);
    dropZeros(t, cs.C, keysOf(cs.C));
    dropZeros(t, cs.G, keysOf(cs.G));
    dropZeros(t, cs.H, keysOf(cs.H));
    // Field 11 of D is the taper flag; at 1 or more the section's bottom values are in E and F and
    // are written as a `bottom` sub-table.
    if (cs.D.i(11) >= 1) {
      MNode b;
      putFields(b, cs.F, units, {"E", "I"});
      putFields(b, cs.E, units);
      // The bottom values default to the top ones.
      for (size_t k = 0; k < cs.E.values.size(); ++k) {
        const char* key = cs.E.def->fields[k].key;
        const MNode* n = b.find(key);
        // A bottom value equal to the top one in C is left out. readCrossSection copies C into E
        // before it reads the bottom table, so the value comes back the same.
        if (*key != '\0' && n != nullptr && n->comment.empty() && cs.E.values[k] == cs.C.values[k]) b.erase(key);
      }
      // Positions 3 and 8 of F are compared with the same positions of D, which readCrossSection
      // seeds into F before it reads the bottom table.
      for (size_t k : {size_t{3}, size_t{8}}) {
        const char* key = cs.F.def->fields[k].key;
        const MNode* n = b.find(key);
        if (n != nullptr && n->comment.empty() && cs.F.r(k) == cs.D.r(k)) b.erase(key);
      }
      t.set("bottom", std::move(b));
    }
  } else {
    // The nonlinear flag comes from the A record (true for 1), and the type word from N2.
    t.set("nonlinear", flagNode(cs.A.i(3)));
    t.set("type", codeNode(cs.N2.i(0), kNonlinearType));
    putFields(t, cs.N1, units);
    // N2's type field is skipped because it was written as a word just above.
    putFields(t, cs.N2, units, {}, {"type"});
    putFields(t, cs.N3, units);
    putFields(t, cs.N4, units);
    putFields(t, cs.N5, units);
    putFields(t, cs.N6, units);
    putFields(t, cs.N7, units);
    putFields(t, cs.N9, units);
    putFields(t, cs.N10, units);
    // E is required when the model is read back, so it must stay even at zero; type is already
    // written as a word. Every other zero of these records is dropped.
    for (const Record* r : {&cs.N1, &cs.N2, &cs.N3, &cs.N4, &cs.N5, &cs.N6, &cs.N7, &cs.N9, &cs.N10})
      dropZeros(t, *r, keysOf(*r, {"E", "type"}));
    // Each rebar or strand record becomes one table of an array, which readCrossSection's `bars`
    // lambda reads back.
    auto bars = [&](const std::vector<Record>& rs) {
      MNode a = MNode::array();
      for (const Record& r : rs) {
        MNode b;
        putFields(b, r, units);
        a.elems.push_back(std::move(b));
      }
      return a;
    };
    if (!cs.bars.empty()) t.set("rebar", bars(cs.bars));
    if (!cs.strands.empty()) t.set("strand", bars(cs.strands));
  }
  // Only tables that hold sets are written; a section without one gets no moment_curvature key.
  if (table != nullptr && !table->sets.empty()) {
    MNode sets = MNode::array();
    for (const MomentCurvatureSet& s : table->sets) sets.elems.push_back(momentCurvatureNode(s, units));
    t.set("moment_curvature", std::move(sets));
  }
  return t;
}

// The last problem defaults to 0. With stage option 1, every earlier problem defaults to 2.
// Otherwise problem index k defaults to k+1, and `possible` is cleared when that equals the stage
// option, a code that ends the run. Example: three problems with stage option 2 give index 0 the
// code 1, index 1 the code 2 (impossible, since 2 would end the run there) and index 2 the code 0.
int32_t defaultContinuation(int index, int count, int32_t stageOption, bool& possible) {
  possible = true;
  if (index + 1 == count) return 0;
  if (stageOption == 1) return 2;
  const int32_t k = index + 1;
  if (k == stageOption) possible = false;
  return k;
}

// The [analysis] table: units, stages, solution control and loading.
MNode analysisTable(const ProblemRecords& p, int count, bool stopsAfterGeometry) {
  const Record& c = p.control;
  const Record& g = p.geometry;
  const int32_t units = c.i(cUnits);
  MNode analysis;
  analysis.set("units", codeNode(units, kUnits)).comment = c.comment;
  MNode stages = codeNode(c.i(cStage), kStages);
  // A stage option equal to the problem count is written as "construction", and its negative as
  // "carried"; analysis() maps these words back to count_ and -count_.
  if (c.i(cStage) >= 2 && c.i(cStage) == count) stages = MNode::text("construction");
  if (c.i(cStage) <= -2 && c.i(cStage) == -count) stages = MNode::text("carried");
  analysis.set("stages", std::move(stages));
  putFields(analysis, g, units, {"increments", "increment_length", "max_deflection", "tolerance", "max_iterations"});
  // A non-negative iteration limit with a negative specified-point count is the geometry stop that
  // the model spells as a flag. endsAfterGeometry() turns the flag back into that count of -1.
  if (g.i(gMaxIterations) >= 0 && c.i(cSpecified) < 0) analysis.set("stop_after_geometry", MNode::flag(true));
  if (stopsAfterGeometry) {
    // Nothing after the geometry is read, but the report echoes the control
    // record's counts: they are kept as they stand.
    MNode record = MNode::array();
    // Every control value is written as an integer, in order; endsAfterGeometry() reads the array
    // back by position and requires the same length.
    for (size_t k = 0; k < c.values.size(); ++k) record.elems.push_back(MNode::number(int64_t{c.i(k)}));
    analysis.set("control_record", std::move(record));
  }
  analysis.set("py_curves", codeNode(c.i(cPyOption), kPyCurves));
  analysis.set("hinges_at_tie_backs", flagNode(c.i(cHinge)));
  // withComment is false because the control record's comment already sits on `units`.
  putFields(analysis, g, units, {"adjust_sections"}, {}, false);
  if (p.hasWallInformation) {
    // Loading and cycles live in the soil-count record, which exists only with the wall
    // information.
    analysis.set("loading", codeNode(p.s0.i(1), kLoading)).comment = p.s0.comment;
    putFields(analysis, p.s0, units, {"cycles"}, {}, false);
  }
  return analysis;
}

// True when every wall section has a cross section of its own, in order:
// the model then writes each inside its [[wall.section]].
bool crossSectionsInline(const ProblemRecords& p) {
  // Inline needs equal counts and wall section k naming cross section k+1. For example, sections
  // naming 1, 2, 2 with two cross sections fail on the count, and sections naming 2, 1 fail on the
  // order.
  bool inlineSections = p.wallSections.size() == p.crossSections.size();
  for (size_t k = 0; k < p.wallSections.size() && inlineSections; ++k)
    inlineSections = p.wallSections[k].i(2) == static_cast<int32_t>(k + 1);
  return inlineSections;
}

// The [wall] table with its [[wall.section]]s.
MNode wallTable(const ProblemRecords& p, bool inlineSections) {
  const int32_t units = p.control.i(cUnits);
  MNode wall;
  // Height, excavation and width come from the geometry record; free height and the two widths
  // come from the wall record, and only when that record exists.
  putFields(wall, p.geometry, units, {"height", "excavation", "width"}, {}, false);
  if (p.hasWallInformation) putFields(wall, p.w1, units, {"free_height", "width_active", "width_passive"});
  MNode sections = MNode::array();
  for (size_t k = 0; k < p.wallSections.size(); ++k) {
    const Record& ws = p.wallSections[k];
    MNode s;
    putFields(s, ws, units, {"top", "bottom"});
    if (inlineSections) {
      // An inline cross section takes its table from sectionTables at the same index.
      s.set("cross_section", crossSectionNode(p.crossSections[k], &p.sectionTables[k], units));
    } else {
      // Otherwise the wall section keeps the 1-based number of its shared cross section.
      s.set("cross_section", MNode::number(int64_t{ws.i(2)}));
    }
    sections.elems.push_back(std::move(s));
  }
  wall.set("section", std::move(sections));
  return wall;
}

// [[cross_section]]: the cross sections when the wall sections share them.
MNode crossSectionTables(const ProblemRecords& p, bool inlineSections) {
  MNode cross = MNode::array();
  if (!inlineSections) {
    for (size_t k = 0; k < p.crossSections.size(); ++k)
      cross.elems.push_back(crossSectionNode(p.crossSections[k], &p.sectionTables[k], p.control.i(cUnits)));
  }
  return cross;
}

// [[nonlinear_ei]]
MNode userEiTables(const ProblemRecords& p) {
  MNode userEi = MNode::array();
  for (const MomentCurvatureSet& s : p.userEiSets) userEi.elems.push_back(momentCurvatureNode(s, p.control.i(cUnits)));
  return userEi;
}

// [[boundary]]: the specified deflections and slopes.
MNode boundaryTables(const ProblemRecords& p) {
  MNode boundary = MNode::array();
  for (const Record& r : p.points) {
    MNode b;
    // The fix code's word leads the table and carries the record's comment.
    b.set("fix", codeNode(r.i(0), kFix)).comment = r.comment;
    putFields(b, r, p.control.i(cUnits), {"station", "deflection", "slope"}, {}, false);
    boundary.elems.push_back(std::move(b));
  }
  return boundary;
}

// [[load]]
MNode loadTables(const ProblemRecords& p) {
  const int32_t units = p.control.i(cUnits);
  MNode loads = MNode::array();
  for (const Record& r : p.loads) {
    MNode l;
    putFields(l, r, units, {"from_station", "to_station"});
    // Field 0 of a load is 1 or 2. Subtracting one gives the 0/1 that flagNode writes as
    // false/true, and loads() adds the one back.
    l.set("continues", flagNode(r.i(0) - 1));
    putFields(l, r, units, {"Q", "T", "P"}, {}, false);
    // T and P are left out at zero; Q, and the two stations, stay.
    dropDefaults(l, r, {"T", "P"});
    loads.elems.push_back(std::move(l));
  }
  return loads;
}

// [[support]]: the restraints, then the tie-backs, then the struts.
MNode supportTables(const ProblemRecords& p) {
  const int32_t units = p.control.i(cUnits);
  MNode supports = MNode::array();
  for (const Record& r : p.restraints) {
    MNode s;
    s.set("type", MNode::text("restraint")).comment = r.comment;
    putFields(s, r, units, {"from_station", "to_station"}, {}, false);
    // Field 2 of a restraint is its continuation code, 1 or 2, written as a flag in the same way
    // as a load's.
    s.set("continues", flagNode(r.i(2) - 1));
    putFields(s, r, units, {"S", "R"}, {}, false);
    dropDefaults(s, r, {"R"});
    supports.elems.push_back(std::move(s));
  }
  for (const Record& r : p.tieBacks) {
    // Tie-backs and struts are written whole, with every named field kept even at zero.
    MNode s;
    s.set("type", MNode::text("tie_back")).comment = r.comment;
    putFields(s, r, units, {}, {}, false);
    supports.elems.push_back(std::move(s));
  }
  for (const Record& r : p.struts) {
    MNode s;
    s.set("type", MNode::text("strut")).comment = r.comment;
    putFields(s, r, units, {}, {}, false);
    supports.elems.push_back(std::move(s));
  }
  return supports;
}

// [wales]
MNode walesTable(const ProblemRecords& p) {
  const Record& c = p.control;
  MNode wales;
  if (c.i(cWales) > 0) {
    // Any support code but 1 is written as continuous (0).
    wales.set("support", codeNode(c.i(cWalesSupport) == 1 ? 1 : 0, kWalesSupport));
    // Wales rows are written with no unit keys, so rows() reads them back as bare numbers in the
    // deck's units.
    wales.set("records", rowsNode(p.wales, {0, 1, 2, 3}));
  }
  return wales;
}

// [py_reduction]
MNode pyReductionTable(const ProblemRecords& p) {
  const Record& c = p.control;
  const int32_t units = c.i(cUnits);
  MNode reduction;
  // The table is written only for a positive p-y modification count; pyReduction() sets that count
  // from the number of rows.
  if (c.i(cPyMod) > 0) {
    reduction.set("close_spacing_rule", flagNode(p.rf0.i(0))).comment = p.rf0.comment;
    // A blank RFRow is enough to look up the depth column's deck unit.
    if (units == 1 || units == 2) reduction.set("depth_unit", unitNode(Record(recs::RFRow), 0, units));
    reduction.set("rows", rowsNode(p.rfRows, {0, 1, 2}));
  }
  return reduction;
}

// [earth_pressure]: the option, the surface values and the pressure table.
MNode earthPressureTable(const ProblemRecords& p) {
  const Record& c = p.control;
  const int32_t units = c.i(cUnits);
  MNode ep;
  ep.set("option", codeNode(c.i(cEarthPressure), kEarthPressure));
  if (p.hasWallInformation) {
    putFields(ep, p.w1, units, {"active_modifier", "backfill_slope", "excavation_slope"}, {}, false);
    putFields(ep, p.w2, units);
    // The active modifier is left out at 1, the value wallAndWaterRecords() seeds before reading;
    // the two slopes are left out at 0.
    dropDefaults(ep, p.w1, {"backfill_slope", "excavation_slope"}, {"active_modifier"});
    dropZeros(ep, p.w2, keysOf(p.w2));
  }
  // Only option 1 ("table") carries a pressure table.
  if (c.i(cEarthPressure) == 1) {
    MNode table;
    if (units == 1 || units == 2) {
      table.set("depth_unit", unitNode(Record(recs::PressureRow), 0, units));
      table.set("pressure_unit", unitNode(Record(recs::PressureRow), 1, units));
    }
    table.set("rows", rowsNode(p.pressureRows, {0, 1}));
    // The pressure-count record's comment goes on the table as a whole.
    table.comment = p.pressureCount.comment;
    ep.set("table", std::move(table));
  }
  return ep;
}

// [[surcharge]]
MNode surchargeTables(const ProblemRecords& p) {
  MNode surcharges = MNode::array();
  for (const Record& r : p.surcharges) {
    MNode s;
    s.set("kind", codeNode(r.i(0), kSurchargeKind)).comment = r.comment;
    putFields(s, r, p.control.i(cUnits), {}, {"kind"}, false);
    // The factor is left out at 1, and width and above_top at 0.
    dropDefaults(s, r, {"width", "above_top"}, {"factor"});
    surcharges.elems.push_back(std::move(s));
  }
  return surcharges;
}

// [[soil]]: each layer's model and depths, and its values at the top and,
// where they differ, at the bottom ("_bottom"); the values its model does
// not use are left out.
MNode soilTables(const ProblemRecords& p) {
  const int32_t units = p.control.i(cUnits);
  MNode soils = MNode::array();
  for (size_t k = 0; k < p.layers.size(); ++k) {
    const SoilLayerRecords& l = p.layers[k];
    // The model code decides which of the six values appear and whether the sixth is called RQD or
    // Ka.
    const int32_t model = l.S1.i(0);
    MNode s;
    s.set("model", codeNode(model, kSoilModel)).comment = l.S1.comment;
    putFields(s, l.S1, units, {"top"}, {}, false);
    const bool lastLayer = k + 1 == p.layers.size();
    // bottom is written for the last layer, or where the next layer's top differs. soilLayer()
    // otherwise takes the bottom from the next layer's top, so the value returns unchanged.
    if (lastLayer || p.layers[k + 1].S1.r(1) != l.S1.r(2)) putFields(s, l.S1, units, {"bottom"}, {}, false);
    const std::vector<const char*> zeroed = zeroedBy(model);
    for (size_t f = 0; f < 6; ++f) {
      // The first five keys come from the S2 definition; the sixth is named by the model code.
      std::string key = f == 5 ? sixthKey(model) : recs::S2.fields[f].key;
      bool unused = false;
      for (const char* z : zeroed) unused = unused || key == z;
      if (unused) continue;
      // No optional active coefficient: the default, left out.
      if (key == "Ka" && l.S2.r(5) == 0 && l.S3.r(5) == 0 && !std::signbit(l.S2.r(5)) && !std::signbit(l.S3.r(5)) &&
          l.S3.comment.empty()) {
        continue;
      }
      // Only the first value written carries the S2 record's comment.
      MNode& top = s.set(key, fieldNode(l.S2, f, units, model));
      if (f == 0 && !l.S2.comment.empty()) top.comment = l.S2.comment;
      // A _bottom key is written where S3 differs from S2 or has its own comment. Reading copies
      // S2 into S3 first, so an absent _bottom key gives equal values back.
      if (l.S3.r(f) != l.S2.r(f) || !l.S3.comment.empty()) {
        s.set(key + "_bottom", fieldNode(l.S3, f, units, model)).comment = l.S3.comment;
      }
    }
    soils.elems.push_back(std::move(s));
  }
  return soils;
}

// [water]
MNode waterTable(const ProblemRecords& p) {
  MNode water;
  if (p.hasWallInformation) {
    putFields(water, p.w1, p.control.i(cUnits), {"depth_behind", "depth_in_front", "pressure_mode"}, {}, false);
    // The pressure mode is left out at 0.
    dropDefaults(water, p.w1, {"pressure_mode"});
  }
  return water;
}

// [[py_curve]]: the user p-y curves.
MNode pyCurveTables(const ProblemRecords& p) {
  const int32_t units = p.control.i(cUnits);
  MNode curves = MNode::array();
  for (const PyCurveRecords& curve : p.pyCurves) {
    MNode cn;
    putFields(cn, curve.header, units);
    // Both multipliers are left out at 1, the value userPyCurves() seeds before reading.
    dropDefaults(cn, curve.header, {}, {"p_multiplier", "y_multiplier"});
    if (units == 1 || units == 2) {
      cn.set("y_unit", unitNode(Record(recs::PyPoint), 0, units));
      cn.set("p_unit", unitNode(Record(recs::PyPoint), 1, units));
    }
    cn.set("points", rowsNode(curve.points, {0, 1}));
    curves.elems.push_back(std::move(cn));
  }
  return curves;
}

}  // namespace

// Converts one problem to a full model table; index and count place it in the run so that its
// default continuation can be computed.
MNode problemModel(const ProblemRecords& p, int index, int count) {
  const Record& c = p.control;
  MNode root;
  root.set("title", MNode::text(p.title));
  // Either form of the stop means nothing after the geometry was read, so no continuation is
  // written.
  const bool stopsAfterGeometry = p.geometry.i(gMaxIterations) < 0 || c.i(cSpecified) < 0;
  if (!stopsAfterGeometry) {
    bool possible = true;
    const int32_t def = defaultContinuation(index, count, c.i(cStage), possible);
    // The code is written only when it differs from the default, when the default is impossible,
    // or when a comment needs a place to go.
    if (!possible || def != p.continuation.i(0) || !p.continuation.comment.empty()) {
      root.set("continuation", MNode::number(int64_t{p.continuation.i(0)})).comment = p.continuation.comment;
    }
  }
  // This choice decides both the wall's sections and the [[cross_section]] array, which are
  // written in complementary forms.
  const bool inlineSections = crossSectionsInline(p);
  root.set("analysis", analysisTable(p, count, stopsAfterGeometry));
  root.set("wall", wallTable(p, inlineSections));
  root.set("cross_section", crossSectionTables(p, inlineSections));
  root.set("nonlinear_ei", userEiTables(p));
  root.set("boundary", boundaryTables(p));
  root.set("load", loadTables(p));
  root.set("support", supportTables(p));
  root.set("wales", walesTable(p));
  root.set("py_reduction", pyReductionTable(p));
  root.set("earth_pressure", earthPressureTable(p));
  root.set("surcharge", surchargeTables(p));
  root.set("soil", soilTables(p));
  root.set("water", waterTable(p));
  root.set("py_curve", pyCurveTables(p));
  return root;
}

namespace {

// An array with no elements or a table with no items; scalars are never empty.
bool isEmptySection(const MNode& n) { return n.isArray() ? n.elems.empty() : n.isTable() && n.items.empty(); }

// The sections whose keys a stage may change one by one; every other
// section a stage gives replaces the one before as a whole.
bool mergesByKey(const std::string& key) { return key == "analysis" || key == "wall"; }

// Keeps the keys of `current` that differ from `previous`: for analysis and wall only the sub-keys
// that changed, for any other section the whole section when it differs at all. A section present
// only in `current` is kept unless it is empty. Only current's keys are walked.
MNode stageDiff(const MNode& previous, const MNode& current) {
  MNode stage;
  for (const auto& [key, value] : current.items) {
    const MNode* before = previous.find(key);
    // The continuation is not diffed; modelFromDeck puts each problem's own code at the head of
    // its stage.
    if (key == "continuation") continue;
    if (mergesByKey(key) && before != nullptr && before->isTable() && value.isTable()) {
      MNode changed;
      for (const auto& [k, v] : value.items) {
        const MNode* b = before->find(k);
        if (b == nullptr || !sameValue(*b, v)) changed.set(k, v);
      }
      if (!changed.items.empty()) stage.set(key, std::move(changed));
      continue;
    }
    if (before == nullptr ? !isEmptySection(value) : !sameValue(*before, value)) stage.set(key, value);
  }
  return stage;
}

// Keys are collected first and erased afterwards, so the loop never erases from the table it is
// walking.
void dropEmptySections(MNode& t) {
  std::vector<std::string> empty;
  for (const auto& [k, v] : t.items)
    if ((v.isArray() || v.isTable()) && isEmptySection(v)) empty.push_back(k);
  for (const std::string& k : empty) t.erase(k);
}

}  // namespace

// Each later problem is diffed against the one just before it, not against the first, which
// matches modelProblems laying each stage over the previous problem. An empty deck writes an empty
// root.
std::string modelFromDeck(const Deck& deck, const std::string& source) {
  std::vector<MNode> problems;
  const int count = static_cast<int>(deck.problems.size());
  for (int k = 0; k < count; ++k) problems.push_back(problemModel(deck.problems[k], k, count));
  // Empty sections are dropped from the base table only; stageDiff already leaves out new sections
  // that are empty.
  MNode root = problems.empty() ? MNode{} : problems[0];
  dropEmptySections(root);
  if (count > 1) {
    MNode stages = MNode::array();
    for (int k = 1; k < count; ++k) {
      MNode s = stageDiff(problems[k - 1], problems[k]);
      if (const MNode* c = problems[k].find("continuation")) s.items.insert(s.items.begin(), {"continuation", *c});
      stages.elems.push_back(std::move(s));
    }
    root.set("stage", std::move(stages));
  }
  std::string header = "Wall model converted from " + source +
                       ".\nDepths are below the top of the wall; every value carries its unit "
                       "(docs/model-format.md).";
  return writeModel(root, header);
}

// ---------------------------------------------------------------------------
// model -> deck

namespace {

// Reads the keys of one table of the model, remembering which it used so
// that a misspelt key is reported rather than silently ignored.
class TableReader {
 public:
  TableReader(const MNode& t, std::string where, Diagnostics& d) : t_(t), where_(std::move(where)), d_(d) {}
  // A section the model leaves out: its own absence is the one error.
  void markAbsent() { absent_ = true; }
  ~TableReader() = default;

  const MNode& table() const { return t_; }
  const std::string& where() const { return where_; }
  std::string at(const std::string& key) const { return where_ + ", " + key; }

  // A get marks the key as read even when it is absent, so finish() never reports a key that was
  // looked for.
  const MNode* get(const std::string& key) {
    seen_.insert(key);
    return t_.find(key);
  }
  // Marks a key as read without reading it: for keys another reader handles, keys for the design
  // checks, or keys the engine does not read on this path.
  void accept(const std::string& key) { seen_.insert(key); }

  void error(const std::string& key, const std::string& what) {
    // After markAbsent, errors about keys of the missing section are dropped, so a missing section
    // gives one error rather than one per field; warnings still pass.
    if (absent_) return;
    const MNode* n = t_.find(key);
    // The message goes on the key's own line when the key is present, else on the table's line.
    d_.error(n != nullptr ? n->line : t_.line, at(key), what);
  }
  void warning(const std::string& key, const std::string& what) {
    const MNode* n = t_.find(key);
    d_.warning(n != nullptr ? n->line : t_.line, at(key), what);
  }

  // Every key not read is unknown here.
  void finish(const char* hint = nullptr) {
    // Every item whose key was neither got nor accepted is an error, reported on the item's own
    // line.
    for (const auto& [k, v] : t_.items) {
      if (seen_.count(k) == 0) {
        d_.error(v.line, at(k), std::string("unknown field") + (hint ? std::string("; ") + hint : std::string()));
      }
    }
  }

 private:
  const MNode& t_;
  std::string where_;
  Diagnostics& d_;
  std::set<std::string> seen_;
  bool absent_ = false;
};

// How a value is named in messages: texts quoted, floats in TOML spelling, arrays and tables by
// their kind only.
std::string describe(const MNode& n) {
  switch (n.kind) {
    case MNode::Kind::String: return "\"" + n.str + "\"";
    case MNode::Kind::Integer: return std::to_string(n.integer);
    case MNode::Kind::Float: return tomlFloat(n.real);
    case MNode::Kind::Boolean: return n.boolean ? "true" : "false";
    case MNode::Kind::Array: return "an array";
    case MNode::Kind::Table: return "a table";
  }
  return "";
}

// A word of `names` or its code.
std::optional<int32_t> codeValue(TableReader& tr, const std::string& key, const Names& names, bool required,
                                 int32_t fallback) {
  // A missing optional key yields `fallback`; a missing required key gives an error and nullopt. A
  // text must be one of the words. Any integer within int32 is accepted as a code without checking
  // it against `names`, so callers range-check the codes they accept.
  const MNode* n = tr.get(key);
  if (n == nullptr) {
    if (required) tr.error(key, "missing; give " + wordList(names));
    return required ? std::nullopt : std::optional<int32_t>(fallback);
  }
  if (n->kind == MNode::Kind::String) {
    for (const Name& nm : names)
      if (n->str == nm.word) return nm.code;
    tr.error(key, "\"" + n->str + "\" is not one of " + wordList(names));
    return std::nullopt;
  }
  if (n->kind == MNode::Kind::Integer && n->integer >= std::numeric_limits<int32_t>::min() &&
      n->integer <= std::numeric_limits<int32_t>::max()) {
    return static_cast<int32_t>(n->integer);
  }
  tr.error(key, describe(*n) + " is not one of " + wordList(names) + " (or its code)");
  return std::nullopt;
}

// true/false or a code.
std::optional<int32_t> flagValue(TableReader& tr, const std::string& key, int32_t fallback) {
  // true and false map to 1 and 0, and any integer within int32 passes through unchanged, so
  // callers such as loads() check the range themselves.
  const MNode* n = tr.get(key);
  if (n == nullptr) return fallback;
  if (n->kind == MNode::Kind::Boolean) return n->boolean ? 1 : 0;
  if (n->kind == MNode::Kind::Integer && n->integer >= std::numeric_limits<int32_t>::min() &&
      n->integer <= std::numeric_limits<int32_t>::max()) {
    return static_cast<int32_t>(n->integer);
  }
  tr.error(key, describe(*n) + " is not true or false");
  return std::nullopt;
}

// Unlike codeValue and flagValue, a missing key yields nullopt with no error; continuation()
// relies on this to fall back to the default.
std::optional<int64_t> integerValue(TableReader& tr, const std::string& key) {
  const MNode* n = tr.get(key);
  if (n == nullptr) return std::nullopt;
  if (n->kind == MNode::Kind::Integer) {
    if (n->integer < std::numeric_limits<int32_t>::min() || n->integer > std::numeric_limits<int32_t>::max()) {
      tr.error(key, std::to_string(n->integer) + " is too large");
      return std::nullopt;
    }
    return n->integer;
  }
  tr.error(key, describe(*n) + " is not a whole number");
  return std::nullopt;
}

// A value in `unit` (the deck's unit of the field; "" for a number without
// unit). `perWidth` converts an inertia per unit width of wall (cm4/m,
// in4/ft) with the analysis width, in metres.
std::optional<double> quantityOf(const MNode& n, const std::string& unit, std::string& error,
                                 double widthMetres = 0.0) {
  // A bare number is taken as already in the deck unit and is not converted; NaN and infinities
  // are refused.
  if (n.isNumber()) {
    if (!std::isfinite(n.asDouble())) {
      error = describe(n) + " is not a finite number";
      return std::nullopt;
    }
    return n.asDouble();
  }
  if (n.kind != MNode::Kind::String) {
    error = describe(n) + " is not a number" + (unit.empty() ? std::string() : " or a number with its unit");
    return std::nullopt;
  }
  Quantity q;
  if (!splitQuantity(n.str, q, error)) return std::nullopt;
  // A text with no unit part is its bare value, the same as a number.
  if (q.unit.empty()) return q.value;
  if (unit.empty()) {
    error = "\"" + n.str + "\" has a unit, but this value is a pure number";
    return std::nullopt;
  }
  std::string e;
  // A converted value that overflows to infinity is reported as too large rather than stored.
  if (auto v = convertUnit(q.value, q.unit, unit, e)) {
    if (std::isfinite(*v)) return v;
    error = "\"" + n.str + "\" is too large";
    return std::nullopt;
  }
  // Tried only when direct conversion fails: an inertia given per width is converted to the deck
  // unit per metre and multiplied by the wall width in metres. For example, a value in cm4/m on a
  // 2 m wide SI wall converts to mm^4/m and is then doubled.
  if ((unit == "in^4" || unit == "mm^4") && widthMetres > 0.0) {
    std::string e2;
    if (auto perMetre = convertUnit(q.value, q.unit, unit + "/m", e2)) {
      if (std::isfinite(*perMetre * widthMetres)) return *perMetre * widthMetres;
      error = "\"" + n.str + "\" is too large";
      return std::nullopt;
    }
  }
  // The message gives the first conversion's error, not the per-width one.
  error = "\"" + n.str + "\": " + e;
  return std::nullopt;
}

// The comments of a model text by line: toml++ drops them, and a comment
// written beside a value goes into the deck beside the record it belongs to.
std::map<int, std::string> commentsByLine(const std::string& text) {
  // Scans each line while tracking quotes, so a '#' inside a string is not taken for a comment; a
  // backslash escapes the next character only inside double quotes, as in TOML's basic strings.
  std::map<int, std::string> out;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    // Multi-line strings are left alone: a '#' in them is text.
    if (line.find("\"\"\"") != std::string::npos || line.find("'''") != std::string::npos) continue;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const char ch = line[i];
      if (quote != 0) {
        if (quote == '"' && ch == '\\')
          ++i;
        else if (ch == quote)
          quote = 0;
      } else if (ch == '"' || ch == '\'') {
        quote = ch;
      } else if (ch == '#') {
        // The spaces after '#' and any trailing spaces or carriage return are trimmed, so a bare
        // '#' stores nothing.
        size_t b = i + 1;
        while (b < line.size() && line[b] == ' ') ++b;
        size_t e = line.size();
        while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\r')) --e;
        // Only a comment after a value on the same line; a line that is all
        // comment describes what follows.
        const size_t first = line.find_first_not_of(" \t");
        if (e > b && first != i) out[lineNo] = line.substr(b, e - b);
        break;
      }
    }
  }
  return out;
}

// Where a record of the deck comes from in the model.
void tag(Record& r, const MNode& table, const std::string& where) {
  // modelLine is kept when already set, so a row's own line (set by rows()) wins over its table's
  // line.
  r.origin = &table;
  r.where = where;
  if (r.modelLine == 0) r.modelLine = table.line;
}

void addComment(Record& r, const std::string& c) {
  // Empty text, or text the comment already contains, is skipped; other comments are joined with
  // "; ".
  if (c.empty() || r.comment.find(c) != std::string::npos) return;
  r.comment += (r.comment.empty() ? "" : "; ") + c;
}

// Carries the unit system and the wall width that conversions need. units is 1 until analysis()
// sets it; widthMetres is 0 until wall() converts the width, and at 0 quantityOf refuses inertias
// given per width.
struct Build {
  Diagnostics& d;
  int32_t units = 1;
  double widthMetres = 0.0;
  const std::map<int, std::string>* comments = nullptr;

  std::string commentAt(int line) const {
    if (comments == nullptr) return {};
    auto it = comments->find(line);
    return it == comments->end() ? std::string() : it->second;
  }
  // The comments beside the plain keys of a table, for the record it stands for.
  void tableComments(const MNode& t, Record& r) const {
    for (const auto& [k, v] : t.items)
      if (!v.isTable() && !v.isArray()) addComment(r, commentAt(v.line));
  }

  // Reads field k of `r` from key `key` (default: the field's own key).
  void field(TableReader& tr, Record& r, size_t k, bool required, const char* key = nullptr, int32_t soil = 0) {
    // `key` lets a caller read a field under another name, such as the soil's sixth value or a
    // _bottom key.
    const std::string name = key ? key : r.def->fields[k].key;
    const MNode* n = tr.get(name);
    if (n == nullptr) {
      if (required) tr.error(name, "missing (" + fieldMeaning(*r.def, k) + ")");
      return;
    }
    Value& v = r.values[k];
    // The comment beside the key joins the record even when the value then fails to read.
    addComment(r, commentAt(n->line));
    // The Value alternative fixed by the Record constructor decides how the node is read.
    if (std::holds_alternative<std::string>(v)) {
      if (n->kind != MNode::Kind::String)
        tr.error(name, describe(*n) + " is not a text");
      else if (n->str.find_first_of("\r\n") != std::string::npos)
        tr.error(name, "must be one line");
      else
        std::get<std::string>(v) = n->str;
      return;
    }
    if (std::holds_alternative<int32_t>(v)) {
      // integerValue looks the key up again by name, so its range errors are reported under the
      // same key.
      if (auto i = integerValue(tr, name)) std::get<int32_t>(v) = static_cast<int32_t>(*i);
      return;
    }
    std::string error;
    // The unit can depend on values already in `r`, so a surcharge's kind, and a layer's soil
    // model, must be set before the dependent field is read.
    const std::string unit = fieldDeckUnit(r, k, units, soil);
    if (auto x = quantityOf(*n, unit, error, widthMetres)) {
      std::get<double>(v) = *x;
    } else {
      tr.error(name, error);
    }
  }

  // Every named field of `r`; those in `required` must be given.
  void fields(TableReader& tr, Record& r, std::initializer_list<const char*> required = {},
              std::initializer_list<const char*> skip = {}) {
    // Fields are read in definition order; a key listed in both `required` and `skip` is skipped.
    for (size_t k = 0; k < r.def->fields.size(); ++k) {
      const char* key = r.def->fields[k].key;
      if (*key == '\0') continue;
      bool skipped = false;
      for (const char* s : skip) skipped = skipped || std::strcmp(s, key) == 0;
      if (skipped) continue;
      bool req = false;
      for (const char* q : required) req = req || std::strcmp(q, key) == 0;
      field(tr, r, k, req);
    }
  }

  // A table of rows: `unitKeys` name the unit of each column (nullptr for a
  // column without one); returns the records.
  std::vector<Record> rows(TableReader& tr, const RecordDef& def, const char* key, std::vector<const char*> unitKeys,
                           bool required) {
    std::vector<Record> out;
    Record sample(def);
    std::vector<std::string> units_(def.fields.size());
    for (size_t c = 0; c < def.fields.size(); ++c) {
      // Each column starts with its deck unit. A valid unit key replaces it with "@" followed by
      // the key's unit, which marks that bare numbers in the column are in that unit.
      units_[c] = fieldDeckUnit(sample, c, units);
      if (c < unitKeys.size() && unitKeys[c] != nullptr) {
        const MNode* u = tr.get(unitKeys[c]);
        if (u == nullptr) continue;
        if (u->kind != MNode::Kind::String) {
          tr.error(unitKeys[c], describe(*u) + " is not a unit");
          continue;
        }
        std::string e;
        // No deck unit means no unit system, or a count column, so a unit key is refused there.
        if (units_[c].empty()) {
          tr.error(unitKeys[c], "the units system has no units; give bare numbers");
        } else if (!convertUnit(1.0, u->str, units_[c], e)) {
          tr.error(unitKeys[c], e);
        } else {
          units_[c] = "@" + u->str;  // the column's own unit
        }
      }
    }
    const MNode* n = tr.get(key);
    if (n == nullptr) {
      if (required) tr.error(key, "missing");
      return out;
    }
    if (!n->isArray()) {
      tr.error(key, "is not an array of rows");
      return out;
    }
    for (size_t i = 0; i < n->elems.size(); ++i) {
      const MNode& row = n->elems[i];
      const std::string where = tr.at(key) + " row " + std::to_string(i + 1);
      // A row of the wrong shape is reported and skipped, so the result can be shorter than the
      // array; callers take their counts from the result's size.
      if (!row.isArray() || row.elems.size() != def.fields.size()) {
        d.error(row.line, where, "needs " + std::to_string(def.fields.size()) + " values");
        continue;
      }
      Record r(def);
      r.modelLine = row.line;
      // tag keeps the row's own line, set just above.
      tag(r, tr.table(), tr.where());
      addComment(r, commentAt(row.line));
      for (size_t c = 0; c < def.fields.size(); ++c) {
        Value& v = r.values[c];
        const MNode& e = row.elems[c];
        if (std::holds_alternative<int32_t>(v)) {
          if (e.kind != MNode::Kind::Integer)
            d.error(e.line, where, describe(e) + " is not a whole number");
          else
            std::get<int32_t>(v) = static_cast<int32_t>(e.integer);
          continue;
        }
        std::string error;
        std::optional<double> x;
        if (units_[c].rfind("@", 0) == 0) {
          // Bare numbers are in the column's unit.
          const std::string colUnit = units_[c].substr(1);
          const std::string deck = fieldDeckUnit(sample, c, units);
          if (e.isNumber()) {
            // A bare number is converted from the column's unit; for example, a bare 10 in a
            // column whose unit key is "ft", against a deck unit of "in", becomes 120.
            x = convertUnit(e.asDouble(), colUnit, deck, error);
          } else {
            // A text in such a column carries its own unit and is converted directly to the deck
            // unit.
            x = quantityOf(e, deck, error);
          }
        } else {
          x = quantityOf(e, units_[c], error);
        }
        if (x && !std::isfinite(*x)) {
          // A bare number in the column's unit may overflow in the deck's.
          error = describe(e) + " is not a finite number in the deck's unit";
          x.reset();
        }
        if (x)
          std::get<double>(v) = *x;
        else
          d.error(e.line, where, error);
      }
      out.push_back(std::move(r));
    }
    return out;
  }
};

// Sub-tables of `tr` given as an array of tables.
std::vector<const MNode*> tablesOf(TableReader& tr, const std::string& key) {
  // A missing key gives an empty list without error; an element that is not a table is reported
  // and left out.
  std::vector<const MNode*> out;
  const MNode* n = tr.get(key);
  if (n == nullptr) return out;
  if (!n->isArray()) {
    tr.error(key, "is not an array of tables ([[" + key + "]])");
    return out;
  }
  for (const MNode& e : n->elems) {
    if (!e.isTable()) {
      tr.error(key, "holds " + describe(e) + " where a table belongs");
      continue;
    }
    out.push_back(&e);
  }
  return out;
}

const MNode* subTable(TableReader& tr, const std::string& key) {
  // A missing key gives null without error; a key that is not a table is reported and also gives
  // null.
  const MNode* n = tr.get(key);
  if (n == nullptr) return nullptr;
  if (!n->isTable()) {
    tr.error(key, "is not a table ([" + key + "])");
    return nullptr;
  }
  return n;
}

MomentCurvatureSet readSet(Build& b, const MNode& t, const std::string& where, bool userSet) {
  TableReader tr(t, where, b.d);
  MomentCurvatureSet set;
  // User sets take the UserEiThrust record and allow 100 points; section tables take EiSetThrust
  // and allow 200.
  set.thrust = Record(userSet ? recs::UserEiThrust : recs::EiSetThrust);
  b.field(tr, set.thrust, 0, true);
  set.points = b.rows(tr, recs::EiPoint, "points", {"moment_unit", "curvature_unit"}, true);
  set.count = Record(recs::EiCount);
  tag(set.thrust, t, where);
  tag(set.count, t, where);
  // The count record's point count comes from the rows actually read, not from the model.
  set.count.i(1) = static_cast<int32_t>(set.points.size());
  if (set.points.size() > (userSet ? 100u : 200u)) {
    tr.error("points",
             std::to_string(set.points.size()) + " points; a set holds at most " + std::to_string(userSet ? 100 : 200));
  }
  // The section's stiffness is read off the table: along rising curvature,
  // every point must give a positive, finite secant stiffness M/phi.
  for (size_t j = 0; j < set.points.size(); ++j) {
    const Record& pt = set.points[j];
    const std::string row = tr.at("points") + " row " + std::to_string(j + 1);
    // Curvatures must rise strictly, so equal neighbours are refused too.
    if (j > 0 && !(pt.r(1) > set.points[j - 1].r(1))) {
      b.d.error(pt.modelLine, row, "the curvature must increase down the table");
    } else if (pt.r(1) != 0.0 && !(pt.r(0) / pt.r(1) > 0.0 && std::isfinite(pt.r(0) / pt.r(1)))) {
      b.d.error(pt.modelLine, row,
                "moment " + deckNumber(pt.r(0)) + " at curvature " + deckNumber(pt.r(1)) +
                    " gives no positive, finite stiffness M/phi");
    }
  }
  tr.finish();
  return set;
}

void readCrossSection(Build& b, const MNode& t, const std::string& where, int32_t number, CrossSectionRecords& cs,
                      SectionTable& table) {
  TableReader tr(t, where, b.d);
  cs.A = Record(recs::CrossA);
  // The cross section's number goes into both of A's first two fields.
  cs.A.i(0) = cs.A.i(1) = number;
  cs.B = Record(recs::CrossB);
  b.field(tr, cs.B, 0, true);
  if (cs.B.s(0).size() > 80) tr.warning("name", "longer than the 80 characters the engine keeps");
  // A value that is neither a boolean nor an int32 integer is reported, and the section is then
  // read as elastic.
  const std::optional<int32_t> nl = flagValue(tr, "nonlinear", 0);
  cs.A.i(3) = nl.value_or(0);
  if (cs.A.i(3) == 0) {
    const std::optional<int32_t> type = codeValue(tr, "type", kElasticType, true, 0);
    if (type && (*type < 0 || *type > 6))
      tr.error("type", "elastic section type " + std::to_string(*type) + " is not 0 to 6");
    cs.A.i(2) = type.value_or(0);
    cs.C = Record(recs::CrossC);
    cs.D = Record(recs::CrossD);
    cs.G = Record(recs::CrossG);
    cs.H = Record(recs::CrossH);
    b.fields(tr, cs.D, {"E", "I"});
    b.fields(tr, cs.C);
    b.fields(tr, cs.G);
    b.fields(tr, cs.H);
    // A bottom table sets the taper flag. E starts as a copy of C, and F takes two positions from
    // D, so any bottom key not given keeps the top value; crossSectionNode leaves out exactly such
    // equal values.
    if (const MNode* bottom = subTable(tr, "bottom")) {
      TableReader br(*bottom, where + ", bottom", b.d);
      cs.D.i(11) = 1;
      cs.E = cs.C;
      cs.F = Record(recs::CrossF);
      cs.F.r(3) = cs.D.r(3);
      cs.F.r(8) = cs.D.r(8);
      b.fields(br, cs.F);
      b.fields(br, cs.E);
      br.finish();
    }
  } else {
    const std::optional<int32_t> type = codeValue(tr, "type", kNonlinearType, true, 1);
    cs.N1 = Record(recs::N1);
    cs.N2 = Record(recs::N2);
    cs.N3 = Record(recs::N3);
    cs.N4 = Record(recs::N4);
    cs.N5 = Record(recs::N5);
    cs.N6 = Record(recs::N6);
    cs.N7 = Record(recs::N7);
    cs.N8 = Record(recs::N8);
    cs.N9 = Record(recs::N9);
    cs.N10 = Record(recs::N10);
    // codeValue accepts any int32 code, so the range is checked here; an out-of-range type is
    // still stored after the error.
    if (type && (*type < 1 || *type > 10))
      tr.error("type", "nonlinear section type " + std::to_string(*type) + " is not 1 to 10");
    cs.N2.i(0) = type.value_or(1);
    // A's type field repeats N2's for a nonlinear section.
    cs.A.i(2) = cs.N2.i(0);
    b.fields(tr, cs.N1, {"E"});
    b.fields(tr, cs.N2, {}, {"type"});
    b.fields(tr, cs.N3);
    b.fields(tr, cs.N4);
    b.fields(tr, cs.N5);
    b.fields(tr, cs.N6);
    b.fields(tr, cs.N7);
    b.fields(tr, cs.N9);
    b.fields(tr, cs.N10);
    auto bars = [&](const char* key, const RecordDef& def) {
      std::vector<Record> out;
      const std::vector<const MNode*> ts = tablesOf(tr, key);
      for (size_t k = 0; k < ts.size(); ++k) {
        TableReader r(*ts[k], where + ", " + key + " " + std::to_string(k + 1), b.d);
        Record rec(def);
        // Each bar or strand needs its diameter, area, y and z; its other named fields are
        // optional.
        b.fields(r, rec, {"diameter", "area", "y", "z"});
        r.finish();
        out.push_back(std::move(rec));
      }
      return out;
    };
    cs.bars = bars("rebar", recs::Bar);
    cs.strands = bars("strand", recs::Strand);
    // Field 4 of N5 and of N7 holds the number of bars and strands read.
    cs.N5.i(4) = static_cast<int32_t>(cs.bars.size());
    cs.N7.i(4) = static_cast<int32_t>(cs.strands.size());
  }
  table.header = Record(recs::EiTableHeader);
  const std::vector<const MNode*> sets = tablesOf(tr, "moment_curvature");
  for (size_t k = 0; k < sets.size(); ++k)
    table.sets.push_back(readSet(b, *sets[k], where + ", moment_curvature " + std::to_string(k + 1), false));
  table.header.i(1) = static_cast<int32_t>(table.sets.size());
  // A section given by its geometry alone gets its table computed from that
  // geometry when the deck is built, at the thrusts of `axial_thrusts`.
  if (const MNode* th = tr.get("axial_thrusts"); th != nullptr) {
    // Refused for elastic sections, for type 10 (which names a user set instead) and for sections
    // that give their own table.
    if (cs.A.i(3) == 0 || cs.N2.i(0) == 10 || !table.sets.empty()) {
      tr.error("axial_thrusts",
               "belongs to a nonlinear section whose table is computed from its geometry (no moment_curvature)");
    } else if (!th->isArray() || th->elems.empty() || th->elems.size() > 100) {
      tr.error("axial_thrusts", "must be a list of 1 to 100 forces");
    } else {
      for (const MNode& e : th->elems) {
        std::string err;
        // Each thrust is converted to the deck's force unit for the current unit system.
        if (auto v = quantityOf(e, deckUnit(Dim::Force, b.units), err))
          cs.tableThrusts.push_back(*v);
        else
          tr.error("axial_thrusts", err);
      }
    }
  }

  if (table.sets.size() > 100) tr.error("moment_curvature", "more than 100 sets");
  for (Record* r : {&cs.A, &cs.B, &cs.C, &cs.D, &cs.G, &cs.H, &cs.N1, &cs.N2, &cs.N3, &cs.N4, &cs.N5, &cs.N6, &cs.N7,
                    &cs.N8, &cs.N9, &cs.N10, &table.header})
    tag(*r, t, where);
  // E and F are tagged only where a bottom table built them; otherwise they are still default
  // records.
  if (const MNode* bottom = t.find("bottom"); bottom != nullptr && cs.D.i(11) >= 1) {
    tag(cs.E, *bottom, where + ", bottom");
    tag(cs.F, *bottom, where + ", bottom");
  }
  for (size_t k = 0; k < cs.bars.size(); ++k) tag(cs.bars[k], t, where);
  for (size_t k = 0; k < cs.strands.size(); ++k) tag(cs.strands[k], t, where);
  tr.accept("strength");  // for the design checks (model_design), not the deck
  tr.finish();
}

// Limits of the engine's tables that the model is held to before a deck is
// written (beyond them the engine has nowhere to keep the data).
constexpr size_t kMaxIncrements = 408;
constexpr size_t kMaxDeckLine = 65536;  // the longest line the engine reads
// The limit shared by wall sections, cross sections, user sets, boundaries, supports, wales rows,
// reduction rows, surcharges and soil layers.
constexpr size_t kMaxTable = 20;

// Builds the deck records of one problem from its model (its stages laid
// over), one model table after another in the order the engine reads the
// records they become, so that the errors come in the order of the deck.
class ProblemBuilder {
 public:
  // top_ names its messages "model" for the first problem and "[[stage]] k" for later ones,
  // although each problem's model is already the merged whole.
  ProblemBuilder(const MNode& model, int index, int count, Diagnostics& d, const std::map<int, std::string>& comments,
                 bool& robustIteration)
      : robustIteration_(robustIteration),
        model_(model),
        index_(index),
        count_(count),
        d_(d),
        top_(model, index == 0 ? "model" : "[[stage]] " + std::to_string(index), d),
        b_{d} {
    // The comments map is held by pointer, so it must outlive the builder.
    b_.comments = &comments;
  }
  ProblemBuilder(const ProblemBuilder&) = delete;
  ProblemBuilder& operator=(const ProblemBuilder&) = delete;

  // The steps depend on their order. analysis() sets the unit system Build converts with, wall()
  // the width in metres, and increments() n_ and h_, which the station checks and the last layer's
  // bottom use. findSoilLayers() settles the p-y option before wallInformation() tests it.
  ProblemRecords build() {
    title();
    p_.control = Record(recs::Control);
    p_.geometry = Record(recs::Geometry);
    analysis();
    wall();
    increments();
    // A problem that stops after its geometry returns only its title, control, geometry and a
    // blank continuation.
    if (endsAfterGeometry()) return std::move(p_);
    n_ = p_.geometry.i(gIncrements);
    h_ = p_.geometry.r(gLength);
    wallSections();
    userEiSets();
    boundaryConditions();
    loads();
    supports();
    wales();
    pyReduction();
    earthPressureOption();
    findSoilLayers();
    pressureTable();
    wallInformation();
    userPyCurves();
    controlCounts();
    continuation();
    finish();
    return std::move(p_);
  }

 private:
  bool& robustIteration_;  // of the whole run: set by the first problem, checked by the stages
  Record& control() { return p_.control; }
  Record& geometry() { return p_.geometry; }

  // The reader of a section of the model: its table, or an empty one where
  // the model has none.
  TableReader& section(std::optional<TableReader>& reader, const MNode* node, const char* where) {
    // The optional holds the reader past this step. A section the model leaves out is read from
    // empty_, so lookups in it find nothing.
    reader.emplace(node ? *node : empty_, where, d_);
    return *reader;
  }

  void title() {
    if (const MNode* t = top_.get("title")) {
      if (t->kind != MNode::Kind::String)
        top_.error("title", "is not a text");
      else
        p_.title = t->str;
      // Over 70 characters is only a warning; a line of more than kMaxDeckLine is an error.
      if (p_.title.size() > 70)
        top_.warning("title", "longer than the 70 characters the engine reads; the rest is cut");
      if (p_.title.find('\n') != std::string::npos) top_.error("title", "must be one line");
      if (p_.title.size() > kMaxDeckLine)
        top_.error("title", std::to_string(p_.title.size()) + " characters; the engine reads lines of at most " +
                                std::to_string(kMaxDeckLine));
    }
  }

  // [analysis]: the units system, the stages and the solution control.
  void analysis() {
    Record& c = control();
    Record& g = geometry();
    const MNode* an = subTable(top_, "analysis");
    TableReader& ar = section(ar_, an, "[analysis]");
    if (!an) {
      top_.error("analysis", "missing: the units system and the solution control are set there");
      ar.markAbsent();
    }
    // A missing units key is an error, and reading goes on in US (1) so that later fields still
    // convert.
    const std::optional<int32_t> units = codeValue(ar, "units", kUnits, true, 1);
    c.i(cUnits) = units.value_or(1);
    if (const MNode* u = ar.table().find("units")) addComment(c, b_.commentAt(u->line));
    // From here on every field conversion uses this code.
    b_.units = c.i(cUnits);
    if (units && *units != 1 && *units != 2) {
      ar.warning("units", "code " + std::to_string(*units) +
                              " is neither US nor SI: the report labels no units and values must be bare numbers");
    }
    const MNode* st = ar.get("stages");
    // "construction" and "carried" stand for the stage count, which codeValue's fixed word list
    // cannot express, so they are handled first.
    if (st != nullptr && st->kind == MNode::Kind::String && st->str == "construction") {
      c.i(cStage) = count_;
      if (count_ < 2) ar.error("stages", "\"construction\" needs at least one [[stage]]");
    } else if (st != nullptr && st->kind == MNode::Kind::String && st->str == "carried") {
      // Carried construction stages: the negative stage option.
      c.i(cStage) = -count_;
      if (count_ < 2) ar.error("stages", "\"carried\" needs at least one [[stage]]");
    } else {
      ar.accept("stages");
      const Names withConstruction = {{0, "single"}, {1, "long_term"}, {-1, "construction"}, {-2, "carried"}};
      // A missing stages key defaults to the problem count for a staged run, else to 0 (single).
      c.i(cStage) = codeValue(ar, "stages", withConstruction, false, count_ > 1 ? count_ : 0).value_or(0);
    }
    b_.field(ar, g, gIncrements, false);
    b_.field(ar, g, gLength, false);
    b_.field(ar, g, gMaxDeflection, true);
    b_.field(ar, g, gTolerance, true);
    b_.field(ar, g, gMaxIterations, true);
    b_.field(ar, g, gAdjust, false);
    // -1 marks py_curves as not given; findSoilLayers() settles it from the [[soil]] and
    // [[py_curve]] tables present.
    c.i(cPyOption) = codeValue(ar, "py_curves", kPyCurves, false, -1).value_or(0);
    c.i(cHinge) = flagValue(ar, "hinges_at_tie_backs", 0).value_or(0);
    ar.accept("stop_after_geometry");
    // One iteration for the whole run: a stage that names another is refused.
    const int32_t iteration = codeValue(ar, "iteration", kIterations, false, 0).value_or(0);
    // The first problem fixes the run's iteration. Each stage inherits [analysis] keys from the
    // problem before it, so the check fails only where a stage sets a different iteration.
    if (index_ == 0) {
      robustIteration_ = iteration == 1;
    } else if ((iteration == 1) != robustIteration_) {
      ar.error("iteration", "is one for the whole run: set it in [analysis] only");
    }
  }

  // [wall]: height, excavation and width of the geometry record.
  void wall() {
    Record& g = geometry();
    const MNode* wn = subTable(top_, "wall");
    TableReader& wr = section(wr_, wn, "[wall]");
    if (!wn) {
      top_.error("wall", "missing: the wall's height, excavation, width and sections are set there");
      wr.markAbsent();
    }
    b_.field(wr, g, gHeight, true);
    b_.field(wr, g, gExcavation, true);
    b_.field(wr, g, gWidth, true);
    std::string e;
    // If the width does not convert to metres, widthMetres stays 0 and inertias given per width
    // are refused.
    if (auto w = convertUnit(g.r(gWidth), fieldDeckUnit(g, gWidth, b_.units), "m", e)) b_.widthMetres = *w;
  }

  // Increments and increment length: either, with the toe depth.
  void increments() {
    Record& g = geometry();
    TableReader& ar = *ar_;
    TableReader& wr = *wr_;
    // Presence is tested with find, not get: analysis() has already read these keys through
    // field().
    const bool haveN = ar.table().find("increments") != nullptr;
    const bool haveH = ar.table().find("increment_length") != nullptr;
    const MNode* toeNode = wr.get("toe");
    std::optional<double> toe;
    if (toeNode != nullptr) {
      std::string e;
      toe = quantityOf(*toeNode, fieldDeckUnit(g, gLength, b_.units), e);
      if (!toe) wr.error("toe", e);
    }
    if (!haveN && !haveH) {
      ar.error("increments", "missing: give increments, increment_length, or one of them with [wall] toe");
    } else if (!haveN) {
      if (!toe)
        ar.error("increments", "missing: give it, or [wall] toe with increment_length");
      else if (g.r(gLength) > 0)
        g.i(gIncrements) = static_cast<int32_t>(std::lround(*toe / g.r(gLength)));
    } else if (!haveH) {
      if (!toe)
        ar.error("increment_length", "missing: give it, or [wall] toe with increments");
      else if (g.i(gIncrements) > 0)
        g.r(gLength) = *toe / g.i(gIncrements);
    } else if (toe && std::fabs(*toe - g.i(gIncrements) * g.r(gLength)) > 1e-9 * std::fabs(*toe)) {
      wr.error("toe", "the toe lies at increments x increment_length = " + deckNumber(g.i(gIncrements) * g.r(gLength)) +
                          " " + displayUnit(fieldDeckUnit(g, gLength, b_.units)));
    }
    if (haveN && (g.i(gIncrements) < 1 || g.i(gIncrements) > static_cast<int32_t>(kMaxIncrements))) {
      ar.error("increments", std::to_string(g.i(gIncrements)) + " is outside 1 to 408");
    }
    if (!(g.r(gLength) > 0)) ar.error("increment_length", "must be greater than zero");
  }

  // The engine ends the run after the geometry when the iteration limit or
  // the count of specified points is negative; nothing after it is read.
  // True (with the problem finished) when this problem does so.
  bool endsAfterGeometry() {
    Record& c = control();
    Record& g = geometry();
    TableReader& ar = *ar_;
    TableReader& wr = *wr_;
    const std::optional<int32_t> stopFlag = flagValue(ar, "stop_after_geometry", 0);
    // A non-negative iteration limit without the flag means the problem goes on past the geometry.
    if (g.i(gMaxIterations) >= 0 && stopFlag.value_or(0) == 0) return false;
    // The flag reaches the deck as a specified-point count of -1, the form the engine reads.
    if (g.i(gMaxIterations) >= 0) c.i(cSpecified) = -1;
    if (index_ + 1 < count_) {
      top_.error("stage", "the run ends after the geometry of this problem; the stages after it are never read");
    }
    p_.continuation = Record(recs::Continuation);
    if (const MNode* cr = ar.get("control_record")) {
      // A given control record replaces the derived values position by position. The units and the
      // stop are then set again from the model, so the two cannot disagree.
      if (!cr->isArray() || cr->elems.size() != c.values.size()) {
        ar.error("control_record", "needs the 15 integers of the program control record");
      } else {
        for (size_t k = 0; k < c.values.size(); ++k) {
          if (cr->elems[k].kind != MNode::Kind::Integer)
            ar.error("control_record", "holds a value that is not a whole number");
          else
            c.i(k) = static_cast<int32_t>(cr->elems[k].integer);
        }
        // What the model says of the units and the stop holds.
        c.i(cUnits) = b_.units;
        if (g.i(gMaxIterations) >= 0) c.i(cSpecified) = -1;
      }
    }
    // Every top-level key is accepted, because none of the later sections are read.
    for (const auto& [key, value] : model_.items) top_.accept(key);
    ar.accept("py_curves");
    ar.accept("hinges_at_tie_backs");
    ar.accept("loading");
    ar.accept("cycles");
    ar.accept("stages");
    for (const char* k : {"free_height", "width_active", "width_passive", "section", "toe"}) wr.accept(k);
    ar.finish();
    wr.finish();
    return true;
  }

  // [[wall.section]] and the cross sections, inside them or as [[cross_section]].
  void wallSections() {
    TableReader& wr = *wr_;
    const std::vector<const MNode*> crossTables = tablesOf(top_, "cross_section");
    // Every [[cross_section]] table is collected up front, so a numbered reference can be checked
    // against their count.
    const std::vector<const MNode*> sections = tablesOf(wr, "section");
    if (sections.empty() && geometry().i(gMaxIterations) >= 0)
      wr.error("section", "the wall needs at least one [[wall.section]]");
    if (sections.size() > kMaxTable)
      wr.error("section", std::to_string(sections.size()) + " wall sections; at most 20");
    bool inlineForm = false;
    for (size_t k = 0; k < sections.size(); ++k) {
      TableReader sr(*sections[k], "[[wall.section]] " + std::to_string(k + 1), d_);
      Record ws(recs::WallSection);
      b_.field(sr, ws, 0, true);
      b_.field(sr, ws, 1, true);
      // Only the order of the two depths is checked here; their stations are checked below.
      if (ws.r(1) < ws.r(0)) sr.error("bottom", "lies above the section's top");
      // Its depths (feet in US units) fall on stations of the wall, nearest
      // station, halves away from zero, as the engine places them.
      const double toLength = control().i(cUnits) == 2 ? 1.0 : 12.0;
      // Skipped when h_ is not positive, which increments() has already reported.
      for (size_t f = 0; f < 2 && h_ > 0; ++f) {
        const double station = std::round(ws.r(f) * toLength / h_);
        if (station < 0 || station > n_)
          sr.error(f == 0 ? "top" : "bottom", "depth " + deckNumber(ws.r(f)) + " falls on station " +
                                                  deckNumber(station) + ", outside the wall (stations 0 to " +
                                                  std::to_string(n_) + ")");
      }
      const MNode* cref = sr.get("cross_section");
      if (cref == nullptr) {
        sr.error("cross_section", "missing: give the section's cross section, or the number of a [[cross_section]]");
      } else if (cref->isTable()) {
        // A table makes the inline form. Its cross section is numbered by order of appearance and
        // pushed together with its table, so the two lists stay aligned.
        inlineForm = true;
        CrossSectionRecords cs;
        SectionTable table;
        const int32_t number = static_cast<int32_t>(p_.crossSections.size() + 1);
        readCrossSection(b_, *cref, "[[wall.section]] " + std::to_string(k + 1) + ", cross_section", number, cs, table);
        p_.crossSections.push_back(std::move(cs));
        p_.sectionTables.push_back(std::move(table));
        ws.i(2) = number;
      } else if (cref->kind == MNode::Kind::Integer) {
        // A number must name one of the [[cross_section]] tables, counting from 1.
        if (cref->integer < 1 || cref->integer > static_cast<int64_t>(crossTables.size())) {
          sr.error("cross_section", "there is no [[cross_section]] " + std::to_string(cref->integer));
        }
        ws.i(2) = static_cast<int32_t>(cref->integer);
      } else {
        sr.error("cross_section", describe(*cref) + " is neither a cross section nor the number of one");
      }
      sr.finish();
      b_.tableComments(*sections[k], ws);
      tag(ws, *sections[k], sr.where());
      p_.wallSections.push_back(std::move(ws));
    }
    if (inlineForm && !crossTables.empty()) {
      top_.error("cross_section",
                 "give the cross sections either inside [[wall.section]] or as [[cross_section]], not both");
    }
    // Shared cross sections are read only when no wall section held one inline; a model that mixes
    // the two forms is reported above.
    if (!inlineForm) {
      for (size_t k = 0; k < crossTables.size(); ++k) {
        CrossSectionRecords cs;
        SectionTable table;
        readCrossSection(b_, *crossTables[k], "[[cross_section]] " + std::to_string(k + 1), static_cast<int32_t>(k + 1),
                         cs, table);
        p_.crossSections.push_back(std::move(cs));
        p_.sectionTables.push_back(std::move(table));
      }
    }
    if (p_.crossSections.size() > kMaxTable) top_.error("cross_section", "more than 20 cross sections");
  }

  // [[nonlinear_ei]]: the user-defined moment-curvature sets.
  void userEiSets() {
    const std::vector<const MNode*> sets = tablesOf(top_, "nonlinear_ei");
    for (size_t k = 0; k < sets.size(); ++k)
      p_.userEiSets.push_back(readSet(b_, *sets[k], "[[nonlinear_ei]] " + std::to_string(k + 1), true));
    if (sets.size() > kMaxTable) top_.error("nonlinear_ei", "more than 20 sets");
    p_.userEiHeader = Record(recs::UserEiHeader);
    // A nonlinear type-10 section names its user set in field 3 of N9; the number must lie between
    // 1 and the number of [[nonlinear_ei]] sets.
    for (size_t k = 0; k < p_.crossSections.size(); ++k) {
      const CrossSectionRecords& cs = p_.crossSections[k];
      if (cs.nonlinear() && cs.N2.i(0) == 10) {
        const int32_t ref = cs.N9.i(3);
        if (ref < 1 || ref > static_cast<int32_t>(sets.size())) {
          d_.error(0, "cross section " + std::to_string(k + 1) + ", nonlinear_ei",
                   "names set " + std::to_string(ref) + " but the model has " + std::to_string(sets.size()) +
                       " [[nonlinear_ei]] sets");
        }
      }
    }
  }

  void checkStation(TableReader& tr, const char* key, int32_t s) const {
    // Stations run from 0 to n_ inclusive, n_ being the increments of the wall.
    if (s < 0 || s > n_)
      tr.error(key, "station " + std::to_string(s) + " is outside the wall (0 to " + std::to_string(n_) + ")");
  }

  // [[boundary]]: specified deflections and slopes.
  void boundaryConditions() {
    const std::vector<const MNode*> bs = tablesOf(top_, "boundary");
    int32_t last = -1;
    for (size_t k = 0; k < bs.size(); ++k) {
      TableReader br(*bs[k], "[[boundary]] " + std::to_string(k + 1), d_);
      Record r(recs::SpecifiedPoint);
      // The fix code decides what is required: field 2 unless fix is 2, and field 3 when fix is 2
      // or 3.
      r.i(0) = codeValue(br, "fix", kFix, true, 1).value_or(1);
      b_.field(br, r, 1, true);
      b_.field(br, r, 2, r.i(0) != 2);
      b_.field(br, r, 3, r.i(0) >= 2);
      checkStation(br, "station", r.i(1));
      // Stations must not decrease; two conditions at the same station pass.
      if (r.i(1) < last) br.error("station", "boundary conditions must be given in order of station");
      last = r.i(1);
      br.finish();
      b_.tableComments(*bs[k], r);
      tag(r, *bs[k], br.where());
      p_.points.push_back(std::move(r));
    }
    if (bs.size() > kMaxTable) top_.error("boundary", "more than 20 boundary conditions");
  }

  // [[load]]: distributed loads and their stiffness between stations.
  void loads() {
    const std::vector<const MNode*> ls = tablesOf(top_, "load");
    p_.loadCount = Record(recs::LoadCount);
    for (size_t k = 0; k < ls.size(); ++k) {
      TableReader lr(*ls[k], "[[load]] " + std::to_string(k + 1), d_);
      Record r(recs::Load);
      b_.field(lr, r, 1, true);
      b_.field(lr, r, 2, true);
      // continues maps false and true to 1 and 2; any other integer is reported.
      r.i(0) = flagValue(lr, "continues", 0).value_or(0) + 1;
      if (r.i(0) != 1 && r.i(0) != 2) lr.error("continues", "is true or false");
      b_.fields(lr, r, {}, {"from_station", "to_station", "continues"});
      checkStation(lr, "from_station", r.i(1));
      checkStation(lr, "to_station", r.i(2));
      if (r.i(2) < r.i(1)) lr.error("to_station", "lies above from_station");
      lr.finish();
      b_.tableComments(*ls[k], r);
      tag(r, *ls[k], lr.where());
      p_.loads.push_back(std::move(r));
    }
    // The last load cannot continue, because no load follows it.
    if (!p_.loads.empty() && p_.loads.back().i(0) == 2) {
      d_.error(ls.back()->line, "[[load]] " + std::to_string(ls.size()) + ", continues",
               "the last load record has nothing to continue to");
    }
    p_.loadCount.i(0) = static_cast<int32_t>(p_.loads.size());
  }

  // [[support]]: restraints, tie-backs and struts.
  void supports() {
    const std::vector<const MNode*> ss = tablesOf(top_, "support");
    p_.restraintCount = Record(recs::RestraintCount);
    // "raker" (3) is read as a strut.
    const Names kinds = {{0, "restraint"}, {1, "tie_back"}, {2, "strut"}, {3, "raker"}};
    for (size_t k = 0; k < ss.size(); ++k) {
      TableReader sr(*ss[k], "[[support]] " + std::to_string(k + 1), d_);
      const std::optional<int32_t> kind = codeValue(sr, "type", kinds, true, 0);
      // A support without a valid type is skipped whole, finish() included.
      if (!kind) continue;
      if (*kind == 0) {
        Record r(recs::Restraint);
        b_.field(sr, r, 0, true);
        b_.field(sr, r, 1, true);
        r.i(2) = flagValue(sr, "continues", 0).value_or(0) + 1;
        b_.fields(sr, r, {}, {"from_station", "to_station", "continues"});
        checkStation(sr, "from_station", r.i(0));
        checkStation(sr, "to_station", r.i(1));
        if (r.i(1) < r.i(0)) sr.error("to_station", "lies above from_station");
        b_.tableComments(*ss[k], r);
        tag(r, *ss[k], sr.where());
        p_.restraints.push_back(std::move(r));
      } else if (*kind == 1) {
        Record r(recs::TieBack);
        b_.fields(sr, r, {"depth", "area", "E", "unbonded_length", "angle", "spacing", "prestress"});
        if (!(r.r(5) > 0)) sr.error("spacing", "must be greater than zero");
        if (!(r.r(3) > 0)) sr.error("unbonded_length", "must be greater than zero");
        b_.tableComments(*ss[k], r);
        tag(r, *ss[k], sr.where());
        p_.tieBacks.push_back(std::move(r));
      } else if (*kind == 2 || *kind == 3) {
        Record r(recs::Strut);
        b_.fields(sr, r, {"depth", "area", "E", "unbonded_length", "angle", "spacing"});
        if (!(r.r(5) > 0)) sr.error("spacing", "must be greater than zero");
        if (!(r.r(3) > 0)) sr.error("unbonded_length", "must be greater than zero");
        b_.tableComments(*ss[k], r);
        tag(r, *ss[k], sr.where());
        p_.struts.push_back(std::move(r));
      } else {
        sr.error("type", "is \"restraint\", \"tie_back\" or \"strut\"");
      }
      if (*kind != 0) sr.accept("strength");  // for the design checks (model_design), not the deck
      sr.finish();
    }
    // Only restraints have a count record; the tie-back and strut counts go into the control
    // record in controlCounts().
    p_.restraintCount.i(0) = static_cast<int32_t>(p_.restraints.size());
    if (p_.restraints.size() > kMaxTable) top_.error("support", "more than 20 restraints");
    if (p_.tieBacks.size() + p_.struts.size() > kMaxTable)
      top_.error("support", "more than 20 tie-backs and struts together");
  }

  // [wales]
  void wales() {
    const MNode* wt = subTable(top_, "wales");
    // An absent or empty [wales] leaves the wales flag at 0 and writes no wales records.
    if (wt == nullptr || wt->items.empty()) return;
    TableReader wl(*wt, "[wales]", d_);
    control().i(cWales) = 1;
    control().i(cWalesSupport) = codeValue(wl, "support", kWalesSupport, true, 0).value_or(0);
    p_.walesCount = Record(recs::WalesCount);
    // Wales rows take no unit keys, so bare numbers are in the deck's units.
    p_.wales = b_.rows(wl, recs::Wales, "records", {}, false);
    p_.walesCount.i(0) = static_cast<int32_t>(p_.wales.size());
    if (p_.wales.size() > kMaxTable) wl.error("records", "more than 20 wales records");
    wl.finish();
  }

  // [py_reduction]: the p-y reduction factors.
  void pyReduction() {
    const MNode* rt = subTable(top_, "py_reduction");
    if (rt == nullptr || rt->items.empty()) return;
    TableReader rr(*rt, "[py_reduction]", d_);
    p_.rf0 = Record(recs::RF0);
    p_.rf0.i(0) = flagValue(rr, "close_spacing_rule", 0).value_or(0);
    if (const MNode* f = rt->find("close_spacing_rule")) addComment(p_.rf0, b_.commentAt(f->line));
    p_.rfRows = b_.rows(rr, recs::RFRow, "rows", {"depth_unit"}, true);
    for (size_t k = 1; k < p_.rfRows.size(); ++k)
      if (p_.rfRows[k].r(0) < p_.rfRows[k - 1].r(0)) rr.error("rows", "depths must increase down the table");
    if (p_.rfRows.empty()) rr.error("rows", "needs at least one row");
    if (p_.rfRows.size() > kMaxTable) rr.error("rows", "more than 20 rows");
    // The p-y modification count in the control record is the number of rows read.
    control().i(cPyMod) = static_cast<int32_t>(p_.rfRows.size());
    rr.finish();
  }

  // [earth_pressure] option
  void earthPressureOption() {
    // The reader is kept in er_ for the pressure table and the wall information read in later
    // steps.
    TableReader& er = section(er_, subTable(top_, "earth_pressure"), "[earth_pressure]");
    control().i(cEarthPressure) = codeValue(er, "option", kEarthPressure, false, 0).value_or(0);
  }

  // [[soil]]: the layers, and the p-y curves they imply where [analysis]
  // leaves them open (generated from soil, else the user's curves).
  void findSoilLayers() {
    soils_ = tablesOf(top_, "soil");
    Record& c = control();
    // Settling a py_curves key that was not given: any [[soil]] gives 2 (generate); otherwise a
    // [[py_curve]] key gives 1 (user); otherwise 0.
    if (c.i(cPyOption) == -1) c.i(cPyOption) = soils_.empty() ? (top_.table().find("py_curve") ? 1 : 0) : 2;
  }

  // [earth_pressure.table]: the pressure table of the "table" option.
  void pressureTable() {
    TableReader& er = *er_;
    if (control().i(cEarthPressure) == 1) {
      const MNode* tt = subTable(er, "table");
      if (tt == nullptr) {
        er.error("table", "the \"table\" option needs [earth_pressure.table] with its rows");
      } else {
        TableReader tr(*tt, "[earth_pressure.table]", d_);
        p_.pressureCount = Record(recs::PressureCount);
        p_.pressureRows = b_.rows(tr, recs::PressureRow, "rows", {"depth_unit", "pressure_unit"}, true);
        for (size_t k = 1; k < p_.pressureRows.size(); ++k)
          if (p_.pressureRows[k].r(0) < p_.pressureRows[k - 1].r(0))
            tr.error("rows", "depths must increase down the table");
        // The engine loads the stations of the wall from the table; a row
        // below the toe would load stations the wall does not have.
        const double toe = n_ * h_;
        for (size_t k = 0; k < p_.pressureRows.size(); ++k) {
          const Record& row = p_.pressureRows[k];
          if (row.r(0) > toe * (1 + 1e-9))
            d_.error(row.modelLine, tr.at("rows") + " row " + std::to_string(k + 1),
                     "depth " + deckNumber(row.r(0)) + " lies below the toe of the wall (" + deckNumber(toe) + ")");
        }
        p_.pressureCount.i(0) = static_cast<int32_t>(p_.pressureRows.size());
        tr.finish();
      }
    } else if (er.table().find("table") != nullptr) {
      er.accept("table");
      er.warning("table", "a pressure table is only read with option = \"table\"");
    }
  }

  // The wall information the engine reads when it generates earth pressure
  // or p-y curves: the wall, water and surface records, the surcharges and
  // the soil layers. Otherwise those keys are left unread, and said so.
  void wallInformation() {
    // The description's condition on the control record decides, and it depends on the
    // earth-pressure and p-y options set in earlier steps.
    p_.hasWallInformation = readsWallInformation(control());
    waterNode_ = subTable(top_, "water");
    TableReader& water = section(water_, waterNode_, "[water]");
    if (p_.hasWallInformation) {
      wallAndWaterRecords();
      surcharges();
      soilLayers();
    } else {
      unreadWallInformation();
    }
    // The water keys are accepted in both branches: with the wall information they are read only
    // when [water] exists, and without it they are not read at all.
    water.accept("depth_behind");
    water.accept("depth_in_front");
    water.accept("pressure_mode");
  }

  // The wall record (W1) from [wall], [water] and [earth_pressure], and the
  // surface record (W2) from [earth_pressure].
  void wallAndWaterRecords() {
    TableReader& wr = *wr_;
    TableReader& er = *er_;
    TableReader& water = *water_;
    p_.w1 = Record(recs::W1);
    p_.w2 = Record(recs::W2);
    p_.w3 = Record(recs::W3);
    p_.s0 = Record(recs::S0);
    p_.w1.r(0) = geometry().r(gExcavation);  // free height: the excavation unless given
    p_.w1.r(5) = 1.0;                        // active modifier
    // The wall record measures the free height in the soil length unit; the
    // geometry record the excavation in the wall length unit. Both are in
    // inches (US) or metres (SI), so the excavation carries over unchanged.
    b_.field(wr, p_.w1, 0, false);
    b_.field(wr, p_.w1, 1, true);
    b_.field(wr, p_.w1, 2, true);
    // Without [water], the two depths stay 0, and the missing section is reported below.
    if (waterNode_) {
      b_.field(water, p_.w1, 3, true);
      b_.field(water, p_.w1, 4, true);
      b_.field(water, p_.w1, 6, false);
    }
    b_.field(er, p_.w1, 5, false);
    b_.field(er, p_.w1, 7, false);
    b_.field(er, p_.w1, 8, false);
    b_.fields(er, p_.w2);
    if (!waterNode_)
      top_.error("water", "missing: the water table depths behind and in front of the wall are set there");
    // Backfill slopes of 90 degrees or more either way are refused.
    if (std::fabs(p_.w1.r(7)) >= 90) er.error("backfill_slope", deckNumber(p_.w1.r(7)) + " deg is outside -90 to 90");
    // What the generators refuse: earth pressure is laid over the free
    // height and the surcharges scaled by it; every soil model's p-y curve
    // takes the resisting width as its pile width.
    if (control().i(cEarthPressure) >= 2 && !(p_.w1.r(0) > 0)) {
      wr.error(wr.table().find("free_height") != nullptr ? "free_height" : "excavation",
               "the free height " + deckNumber(p_.w1.r(0)) + " is not greater than zero: earth pressure is generated "
               "over it");
    }
    if (control().i(cPyOption) == 2 && !(p_.w1.r(2) > 0)) {
      wr.error("width_passive", "the width resisting through the soil " + deckNumber(p_.w1.r(2)) +
                                    " is not greater than zero: p-y curves are generated for it");
    }
  }

  // [[surcharge]]
  void surcharges() {
    const std::vector<const MNode*> ss = tablesOf(top_, "surcharge");
    for (size_t k = 0; k < ss.size(); ++k) {
      TableReader sr(*ss[k], "[[surcharge]] " + std::to_string(k + 1), d_);
      Record r(recs::W4);
      // The kind is set before the other fields, so that fieldDeckUnit chooses the load's unit
      // from it.
      r.i(0) = codeValue(sr, "kind", kSurchargeKind, true, 1).value_or(1);
      // Field 5 is seeded to 1 before reading, so it stays 1 when not given.
      r.r(5) = 1.0;
      b_.fields(sr, r, {"load", "x"}, {"kind"});
      if (r.i(0) == 3 && !(r.r(3) > 0)) sr.error("width", "a strip load needs its width");
      sr.finish();
      b_.tableComments(*ss[k], r);
      tag(r, *ss[k], sr.where());
      p_.surcharges.push_back(std::move(r));
    }
    if (ss.size() > kMaxTable) top_.error("surcharge", "more than 20 surcharges");
    p_.w3.i(0) = static_cast<int32_t>(p_.surcharges.size());
  }

  // The soil-count record (S0, with the loading from [analysis]) and the
  // [[soil]] layers.
  void soilLayers() {
    TableReader& ar = *ar_;
    // Loading and cycles are read from [analysis] into the soil-count record; loading defaults to
    // 1 (static).
    p_.s0.i(1) = codeValue(ar, "loading", kLoading, false, 1).value_or(1);
    if (const MNode* l = ar.table().find("loading")) addComment(p_.s0, b_.commentAt(l->line));
    b_.field(ar, p_.s0, 2, false);
    if (soils_.empty())
      top_.error("soil", "earth pressure and p-y curves are generated from [[soil]] layers; there are none");
    if (soils_.size() > kMaxTable) top_.error("soil", std::to_string(soils_.size()) + " layers; at most 20");
    for (size_t k = 0; k < soils_.size(); ++k) p_.layers.push_back(soilLayer(k));
    p_.s0.i(0) = static_cast<int32_t>(p_.layers.size());
  }

  // [[soil]] k: its model, its depths and its values at the top and the bottom.
  SoilLayerRecords soilLayer(size_t k) {
    const MNode& soil = *soils_[k];
    TableReader sr(soil, "[[soil]] " + std::to_string(k + 1), d_);
    SoilLayerRecords l;
    l.S1 = Record(recs::S1);
    l.S2 = Record(recs::S2);
    l.S3 = Record(recs::S3);
    const int32_t model = codeValue(sr, "model", kSoilModel, true, 1).value_or(1);
    l.S1.i(0) = model;
    if (const MNode* m = soil.find("model")) addComment(l.S1, b_.commentAt(m->line));
    // Out-of-range codes are reported but kept, and zeroedBy and the required list give such a
    // code no entries.
    if (model < 1 || model > 7)
      sr.error("model", "code " + std::to_string(model) +
                            " is none of the soil models (1 to 7); the engine would generate the layer as soft clay");
    b_.field(sr, l.S1, 1, true);
    const bool haveBottom = soil.find("bottom") != nullptr;
    if (haveBottom) {
      b_.field(sr, l.S1, 2, true);
    } else if (k + 1 < soils_.size()) {
      TableReader next(*soils_[k + 1], "[[soil]] " + std::to_string(k + 2), d_);
      Record probe(recs::S1);
      Diagnostics quiet;
      Build qb{quiet, b_.units, b_.widthMetres};
      qb.field(next, probe, 1, false);
      l.S1.r(2) = probe.r(1);
    } else {
      l.S1.r(2) = n_ * h_;  // the last layer reaches the toe (soil depths share the wall length unit)
    }
    sr.accept("bottom");
    soilValues(sr, soil, model, l);
    if (l.S1.r(2) < l.S1.r(1)) sr.error("bottom", "lies above the layer's top");
    // Layers must join exactly; for example, a layer that starts at 118 below one ending at 120 is
    // refused.
    if (k > 0 && l.S1.r(1) != p_.layers.back().S1.r(2)) {
      sr.error("top", "layers must follow one another without gap or overlap: the layer above ends at " +
                          deckNumber(p_.layers.back().S1.r(2)) + " " + displayUnit(fieldDeckUnit(l.S1, 1, b_.units)));
    }
    sr.finish();
    tag(l.S1, soil, sr.where());
    tag(l.S2, soil, sr.where());
    tag(l.S3, soil, sr.where());
    return l;
  }

  // The six values of a layer at its top (S2) and bottom (S3, "_bottom"
  // keys, the top value unless given): those its model needs are required,
  // those it does not use are zero.
  void soilValues(TableReader& sr, const MNode& soil, int32_t model, SoilLayerRecords& l) {
    const std::vector<const char*> zeroed = zeroedBy(model);
    auto isZeroed = [&](const std::string& key) {
      for (const char* z : zeroed)
        if (key == z) return true;
      return false;
    };
    static const std::map<int32_t, std::vector<std::string>> required = {{1, {"gamma", "c", "E50"}},
                                                                         {2, {"gamma", "c", "E50", "k"}},
                                                                         {3, {"gamma", "c", "E50"}},
                                                                         {4, {"gamma", "phi", "k"}},
                                                                         {5, {"gamma", "c", "phi", "E50", "k"}},
                                                                         {6, {"gamma", "c", "RQD"}},
                                                                         {7, {"gamma", "c", "E50", "k", "RQD"}}};
    const auto req = required.find(model);
    for (size_t f = 0; f < 6; ++f) {
      const std::string key = f == 5 ? sixthKey(model) : recs::S2.fields[f].key;
      // The sixth key this model does not use (RQD for soils, Ka for rock) is refused if given,
      // and accepted so that finish() does not also report it as unknown.
      const std::string other = f == 5 ? (std::string(sixthKey(model)) == "RQD" ? "Ka" : "RQD") : "";
      if (!other.empty() && soil.find(other)) sr.error(other, std::string("is not a value of this model; use ") + key);
      if (!other.empty()) sr.accept(other);
      bool isRequired = false;
      if (req != required.end())
        for (const std::string& r : req->second) isRequired = isRequired || r == key;
      // Values the model zeroes are not read into the records; a given value that is nonzero, or
      // does not parse, only draws a warning.
      if (isZeroed(key)) {
        const MNode* given = sr.get(key);
        sr.accept(key + "_bottom");
        if (given != nullptr) {
          std::string e;
          auto v = quantityOf(*given, fieldDeckUnit(l.S2, f, b_.units, model), e);
          if (!v || *v != 0.0)
            sr.warning(key, "the " + std::string(kSoilModel[static_cast<size_t>(model - 1)].word) +
                                " model does not use it; the engine sets it to zero");
        }
        continue;
      }
      b_.field(sr, l.S2, f, isRequired, key.c_str(), model);
      // S3 starts as a copy of S2, so an absent _bottom key keeps the top value.
      l.S3.values[f] = l.S2.values[f];
      b_.field(sr, l.S3, f, false, (key + "_bottom").c_str(), model);
    }
    // Weak rock: the strain factor divides the p-y curve's deflections.
    if (model == 7) {
      if (!(l.S2.r(3) > 0))
        sr.error("E50", "weak rock needs a strain factor krm greater than 0 (" + deckNumber(l.S2.r(3)) + ")");
      if (sr.table().find("E50_bottom") != nullptr && !(l.S3.r(3) > 0))
        sr.error("E50_bottom", "weak rock needs a strain factor krm greater than 0 (" + deckNumber(l.S3.r(3)) + ")");
    }
    // Plausibility, in the model's own terms.
    for (Record* rec : {&l.S2, &l.S3}) {
      const char* suffix = rec == &l.S2 ? "" : "_bottom";
      // The engine refuses a friction angle outside 0 to 90 degrees and a
      // negative unit weight; a unit weight of zero it takes.
      if (!isZeroed("phi") && !(rec->r(2) >= 0 && rec->r(2) <= 90))
        sr.error(std::string("phi") + suffix,
                 "friction angle " + deckNumber(rec->r(2)) + " degrees is outside 0 to 90");
      if (rec->r(0) < 0)
        sr.error(std::string("gamma") + suffix, "unit weight " + deckNumber(rec->r(0)) + " is negative");
      else if (rec->r(0) == 0)
        sr.warning(std::string("gamma") + suffix, "unit weight " + deckNumber(rec->r(0)) + " is not positive");
      if (rec->r(1) < 0 && !isZeroed("c")) sr.warning(std::string("c") + suffix, "negative strength");
    }
  }

  // Without the wall information the engine reads none of these keys.
  void unreadWallInformation() {
    for (const char* k : {"free_height", "width_active", "width_passive"}) wr_->accept(k);
    for (const char* k : {"active_modifier", "backfill_slope", "excavation_slope", "surface_pressure", "load_distance",
                          "point_load", "line_load", "strip_pressure", "strip_width"})
      er_->accept(k);
    for (const char* k : {"loading", "cycles"}) ar_->accept(k);
    top_.accept("surcharge");
    // Only the first problem warns: each stage inherits the [[soil]] tables of the problem before
    // it.
    if (!soils_.empty() && index_ == 0) {
      top_.warning("soil", "the soil layers are only read when earth pressure or p-y curves are generated");
    }
  }

  // [[py_curve]]: the user p-y curves.
  void userPyCurves() {
    const std::vector<const MNode*> cs = tablesOf(top_, "py_curve");
    int32_t lastStation = std::numeric_limits<int32_t>::min();
    for (size_t k = 0; k < cs.size(); ++k) {
      TableReader cr(*cs[k], "[[py_curve]] " + std::to_string(k + 1), d_);
      PyCurveRecords curve;
      curve.header = Record(recs::PyCurve);
      // Both multipliers, fields 2 and 3, start at 1.
      curve.header.r(2) = curve.header.r(3) = 1.0;
      b_.fields(cr, curve.header, {"station"});
      curve.points = b_.rows(cr, recs::PyPoint, "points", {"y_unit", "p_unit"}, true);
      curve.header.i(1) = static_cast<int32_t>(curve.points.size());
      if (curve.points.size() > 34)
        cr.error("points", std::to_string(curve.points.size()) + " points; a curve holds at most 34");
      // With the multipliers applied (a negative one turns the curve over),
      // the deflections increase, and the soil resists the deflection: the
      // resistance never rises where the deflection does (a rise would be a
      // spring that pushes the wall on).
      const double pm = curve.header.r(2), ym = curve.header.r(3);
      // Deflections are compared after scaling by ym, and equal neighbours pass. For example, with
      // ym = -1, deflections 0, -0.1 and -0.2 compare as 0, 0.1 and 0.2 and pass.
      for (size_t j = 1; j < curve.points.size(); ++j)
        if (!(curve.points[j].r(0) * ym >= curve.points[j - 1].r(0) * ym))
          cr.error("points", "deflections must increase down the curve");
      for (size_t j = 1; j < curve.points.size(); ++j) {
        const Record &a = curve.points[j - 1], &b = curve.points[j];
        // Only steps where the scaled y strictly rises are checked, and only the first offending
        // step is reported.
        if (b.r(0) * ym > a.r(0) * ym && b.r(1) * pm > a.r(1) * pm) {
          d_.error(b.modelLine, cr.at("points") + " row " + std::to_string(j + 1),
                   "the resistance rises from " + deckNumber(a.r(1) * pm + 0.0) + " to " + deckNumber(b.r(1) * pm + 0.0) +
                       " where the deflection rises; p must fall as y rises");
          break;
        }
      }
      if (curve.header.i(0) < lastStation) cr.error("station", "curves must be given in order of station");
      lastStation = curve.header.i(0);
      cr.finish();
      tag(curve.header, *cs[k], cr.where());
      p_.pyCurves.push_back(std::move(curve));
    }
    if (cs.size() > 200) top_.error("py_curve", "more than 200 curves");
  }

  // The counts of the control record, and what they tell of curves that are
  // never read. (What the deck tells, a wall without support among it, the
  // warnings of the deck say: checkWarnings.)
  void controlCounts() {
    Record& c = control();
    // Every count comes from the lists just built, which is the agreement between counts and lists
    // that the writer relies on.
    c.i(cSpecified) = static_cast<int32_t>(p_.points.size());
    c.i(cWallSections) = static_cast<int32_t>(p_.wallSections.size());
    c.i(cCrossSections) = static_cast<int32_t>(p_.crossSections.size());
    c.i(cUserPy) = static_cast<int32_t>(p_.pyCurves.size());
    c.i(cNonlinearEi) = static_cast<int32_t>(p_.userEiSets.size());
    c.i(cTieBacks) = static_cast<int32_t>(p_.tieBacks.size());
    c.i(cStruts) = static_cast<int32_t>(p_.struts.size());
    // Curves that the control record's options would leave unread draw a warning, not an error.
    if (!p_.pyCurves.empty() && !readsUserPyCurves(c)) {
      top_.warning("py_curve",
                   "these curves are not read with py_curves = " + describe(codeNode(c.i(cPyOption), kPyCurves)) +
                       " and earth pressure option " + describe(codeNode(c.i(cEarthPressure), kEarthPressure)));
    }
  }

  // The continuation code: given, or the default of the problem's place in the run.
  void continuation() {
    const int32_t stageOption = control().i(cStage);
    p_.continuation = Record(recs::Continuation);
    bool possible = true;
    const int32_t def = defaultContinuation(index_, count_, stageOption, possible);
    // A given integer is used as it stands; a value integerValue refuses leaves the code at 0.
    if (auto v = integerValue(top_, "continuation")) {
      p_.continuation.i(0) = static_cast<int32_t>(*v);
      // find cannot return null here, because integerValue just found the key.
      addComment(p_.continuation, b_.commentAt(top_.table().find("continuation")->line));
    } else if (top_.table().find("continuation") == nullptr) {
      if (!possible)
        top_.error("continuation", "give the continuation code of this problem: the default would end the run here");
      p_.continuation.i(0) = def;
    }
    const int32_t code = p_.continuation.i(0);
    // A code ends the run when it is 0 or equals the stage option; for example, with stage option
    // 3 in a three-problem run, code 3 on the second problem ends the run early.
    const bool ends = code == stageOption || code == 0;
    if (ends && index_ + 1 < count_)
      top_.error("continuation", "code " + std::to_string(code) + " ends the run before the stages that follow");
    if (!ends && index_ + 1 == count_)
      top_.error("continuation", "code " + std::to_string(code) + " does not end the run after the last stage");
  }

  // The excavation within the wall, and every key of the model's tables read.
  void finish() {
    ar_->finish();
    // The hint lists the keys [wall] holds, to help with a misspelt key.
    wr_->finish("[wall] holds height, excavation, width, toe, free_height, width_active, width_passive and section");
    er_->finish();
    if (waterNode_) water_->finish();
    // Keys read or owned by the other steps are accepted before the top-level check of unknown
    // keys.
    top_.accept("title");
    top_.accept("analysis");
    top_.accept("wall");
    top_.accept("stage");
    top_.accept("earth_pressure");
    top_.accept("water");
    top_.accept("soil");
    top_.accept("design");  // the design checks' limits (model_design), not the deck
    top_.finish();
  }

  // The merged model of this problem; every reader refers into it, so it must outlive build().
  const MNode& model_;
  const int index_, count_;
  Diagnostics& d_;
  const MNode empty_;  // a section the model leaves out
  TableReader top_;
  Build b_;
  ProblemRecords p_;
  // The sections that several records share, read over several steps.
  std::optional<TableReader> ar_;     // [analysis]
  std::optional<TableReader> wr_;     // [wall]
  std::optional<TableReader> er_;     // [earth_pressure]
  std::optional<TableReader> water_;  // [water]
  const MNode* waterNode_ = nullptr;
  std::vector<const MNode*> soils_;  // the [[soil]] tables
  int32_t n_ = 0;                    // increments of the wall
  double h_ = 0.0;                   // increment length
};

ProblemRecords buildProblem(const MNode& model, int index, int count, Diagnostics& d,
                            const std::map<int, std::string>& comments, bool& robustIteration) {
  // A temporary builder per problem; its readers refer into `model`, which outlives the call.
  return ProblemBuilder(model, index, count, d, comments, robustIteration).build();
}

}  // namespace

bool modelProblems(const MNode& root, std::vector<MNode>& problems, Diagnostics& diag) {
  // Problem 0 is the root without [[stage]]. Stage k is laid over problem k, so settings carry
  // forward to later stages, and the previous continuation is erased because each problem's code
  // is its own.
  problems.clear();
  MNode base = root;
  base.erase("stage");
  problems.push_back(base);
  const MNode* stages = root.find("stage");
  if (stages == nullptr) return true;
  if (!stages->isArray()) {
    diag.error(stages->line, "stage", "is not an array of tables ([[stage]])");
    return false;
  }
  for (size_t k = 0; k < stages->elems.size(); ++k) {
    const MNode& s = stages->elems[k];
    if (!s.isTable()) {
      diag.error(s.line, "[[stage]] " + std::to_string(k + 1), "is not a table");
      return false;
    }
    MNode next = problems.back();
    next.erase("continuation");
    for (const auto& [key, value] : s.items) {
      if (key == "stage") {
        diag.error(value.line, "[[stage]] " + std::to_string(k + 1), "a stage cannot hold stages");
        continue;
      }
      MNode* before = next.find(key);
      if (mergesByKey(key) && before != nullptr && before->isTable() && value.isTable()) {
        // analysis and wall merge key by key; any other section a stage gives replaces the earlier
        // one whole.
        for (const auto& [k2, v2] : value.items) before->set(k2, v2);
      } else {
        next.set(key, value);
      }
    }
    problems.push_back(std::move(next));
  }
  // A stage that is not a table stops at once; nested stages are reported and skipped, and the
  // result is false when any error has been recorded.
  return diag.errors.empty();
}

namespace {

// The model section that holds a field of a record the model spreads over
// several sections (the control, geometry, wall, surface and soil-count
// records).
const char* sectionOf(const RecordDef& def, const std::string& key) {
  // The geometry record's height, excavation and width sit in [wall]; its other fields sit in
  // [analysis].
  if (&def == &recs::Geometry) {
    return key == "excavation" || key == "width" || key == "height" ? "wall" : "analysis";
  }
  if (&def == &recs::W1) {
    if (key == "free_height" || key == "width_active" || key == "width_passive") return "wall";
    if (key == "depth_behind" || key == "depth_in_front" || key == "pressure_mode") return "water";
    return "earth_pressure";
  }
  if (&def == &recs::W2) return "earth_pressure";
  return "analysis";  // control and soil-count records
}

// The catalogue's field names in a message, replaced by the model's keys.
std::string modelTerms(std::string message) {
  using namespace recs;
  // Only these record kinds have their catalogue field names rewritten into model keys.
  static const RecordDef* defs[] = {
      &Control,   &Geometry, &SpecifiedPoint, &WallSection, &CrossC, &CrossD, &CrossG, &Load,
      &Restraint, &TieBack,  &Strut,          &W1,          &W2,     &W4,     &S0,     &S1,
      &S2,        &PyCurve};
  auto replaceWord = [&](const std::string& from, const std::string& to) {
    size_t at = 0;
    while ((at = message.find(from, at)) != std::string::npos) {
      const size_t end = at + from.size();
      // Whole-word match: a name found inside a longer identifier is left alone.
      const bool whole = (at == 0 || !std::isalnum(static_cast<unsigned char>(message[at - 1]))) &&
                         (end >= message.size() || !std::isalnum(static_cast<unsigned char>(message[end])));
      if (whole) {
        message.replace(at, from.size(), to);
        // Continuing past the replacement keeps a key that contains the name from being replaced
        // again.
        at += to.size();
      } else {
        at = end;
      }
    }
  };
  replaceWord("earthPressureOption", "[earth_pressure] option");
  replaceWord("pyCurveOption", "[analysis] py_curves");
  for (const RecordDef* def : defs) {
    const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(*def));
    if (c == nullptr) continue;
    for (size_t k = 0; k < c->fields.size() && k < def->fields.size(); ++k) {
      const std::string name(c->fields[k].name);
      // One-letter and two-letter names (E, C, Q) are words of the text too.
      if (name.size() < 3 || *def->fields[k].key == '\0' || name == def->fields[k].key) continue;
      replaceWord(name, def->fields[k].key);
    }
  }
  return message;
}

// The warnings `torvek check` gives for the deck of the model, said of the
// model: its line, section and field instead of the deck's record and line.
void checkWarnings(const Deck& deck, const std::vector<MNode>& problems, Diagnostics& diag) {
  std::vector<const Record*> lines;
  // writeDeck fills `lines` with the record behind each deck line, which maps a warning's line
  // back to its record and from there to the model.
  const std::string text = writeDeck(deck, lines);
  std::string path = (fs::temp_directory_path() / "torvek-model-XXXXXX").string();
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  // mkstemp fills in the XXXXXX and creates the file, because listDeck reads a path, not text.
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return;  // advice only: no temporary file, no advice
  path = buf.data();
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  torvek_app::DeckListing listing;
  if (written) listing = torvek_app::listDeck(path);
  std::error_code ec;
  fs::remove(path, ec);
  if (!written || !listing.readable) return;
  for (const torvek_app::DeckWarning& w : torvek_app::deckWarnings(listing)) {
    // Every warning's code is recorded, including the ones reworded or skipped below.
    diag.deckWarningCodes.push_back(w.code);
    // Said already, in the model's words.
    if (w.code == "units-code") continue;
    const Record* r = w.line >= 1 && static_cast<size_t>(w.line) <= lines.size() ? lines[w.line - 1] : nullptr;
    if (r == nullptr || r->def == nullptr) {
      diag.warning(0, "model", w.message);
      continue;
    }
    std::string key;
    if (const torvek::CatalogueRecord* c = torvek::findCatalogueRecord(catalogueIdOf(*r->def))) {
      for (size_t k = 0; k < c->fields.size() && k < r->def->fields.size(); ++k) {
        if (c->fields[k].name != w.field) continue;
        key = r->def->fields[k].key;
        // The sixth soil value is named RQD or Ka by whichever of the two the layer's table gives.
        if ((r->def == &recs::S2 || r->def == &recs::S3) && k == 5) {
          key = r->origin != nullptr && r->origin->find("RQD") != nullptr ? "RQD" : "Ka";
        }
        if (r->def == &recs::S3 && !key.empty()) key += "_bottom";
      }
    }
    const MNode* table = r->origin;
    std::string where = r->where;
    // The earth-pressure option is stored in the control record but appears in the model as
    // [earth_pressure] option.
    if (r->def == &recs::Control && key == "earth_pressure") {
      key = "option";
      const size_t problem = w.problem >= 1 ? static_cast<size_t>(w.problem - 1) : 0;
      table = problem < problems.size() ? problems[problem].find("earth_pressure") : nullptr;
      where = "[earth_pressure]";
    } else if (table == nullptr) {
      const char* section = sectionOf(*r->def, key);
      const size_t problem = w.problem >= 1 ? static_cast<size_t>(w.problem - 1) : 0;
      table = problem < problems.size() ? problems[problem].find(section) : nullptr;
      where = "[" + std::string(section) + "]";
    }
    const MNode* node = table != nullptr && !key.empty() ? table->find(key) : nullptr;
    if (node == nullptr && r->def == &recs::S3 && table != nullptr) {
      node = table->find(key.substr(0, key.size() - 7));  // the bottom value defaults to the top one
    }
    std::string message = modelTerms(w.message);
    // A bare number takes the field's default unit: say so, since that is
    // what the advice is about.
    if (node != nullptr && node->isNumber()) {
      for (size_t k = 0; k < r->def->fields.size(); ++k) {
        // A prefix match, so a _bottom key still finds its field.
        if (key.rfind(r->def->fields[k].key, 0) == 0 && *r->def->fields[k].key != '\0') {
          // The unit system of the first problem is used.
          const std::string unit = fieldDeckUnit(*r, k, deck.problems.front().control.i(cUnits));
          if (!unit.empty()) {
            message += " (the bare number " + describe(*node) + " is read as " + describe(*node) + " " +
                       displayUnit(unit) + "; write the value with its unit)";
          }
          break;
        }
      }
    }
    const int line = node != nullptr ? node->line : table != nullptr ? table->line : 0;
    diag.warning(line, where.empty() ? "model" : where + (key.empty() ? "" : ", " + key), message);
  }
}

// The deck of a model must read in the engine. A deck line longer than the
// engine reads (a long name), or anything else the engine's own readers
// refuse in the deck, is an error of the model, said of the section and line
// its record came from. A section whose moment-curvature table is computed
// when the deck is written gets a stand-in table of two points here, so that
// the readers see a deck of the same shape.
void checkEngineReads(const Deck& deck, Diagnostics& diag) {
  Deck probe = deck;
  for (ProblemRecords& p : probe.problems) {
    for (size_t i = 0; i < p.crossSections.size() && i < p.sectionTables.size(); ++i) {
      const CrossSectionRecords& cs = p.crossSections[i];
      const int32_t type = cs.nonlinear() ? cs.N2.i(0) : 0;
      SectionTable& table = p.sectionTables[i];
      if (type < 1 || type > 9 || !table.sets.empty() || table.header.def == nullptr) continue;
      MomentCurvatureSet set;
      set.thrust = Record(recs::EiSetThrust);
      set.count = Record(recs::EiCount);
      for (double phi : {0.0, 1e-3}) {
        Record point(recs::EiPoint);
        point.r(0) = phi * 1e9;
        point.r(1) = phi;
        set.points.push_back(std::move(point));
      }
      set.count.i(1) = 2;
      table.sets.push_back(std::move(set));
      table.header.i(1) = 1;
    }
  }
  std::vector<const Record*> lines;
  const std::string text = writeDeck(probe, lines);
  bool tooLong = false;
  size_t start = 0;
  // start may equal text.size() to cover a final line without a newline; the loop ends once start
  // passes it.
  for (size_t line = 1; start <= text.size(); ++line) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const Record* r = line <= lines.size() ? lines[line - 1] : nullptr;
    if (end - start > kMaxDeckLine && r != nullptr && r->def != nullptr) {
      // Said of the record's longest text, which is what makes the line long.
      std::string key;
      size_t longest = 0;
      for (size_t k = 0; k < r->values.size() && k < r->def->fields.size(); ++k) {
        // With >=, the last of equally long texts is the one named.
        if (const auto* t = std::get_if<std::string>(&r->values[k]); t && t->size() >= longest) {
          longest = t->size();
          key = r->def->fields[k].key;
        }
      }
      const MNode* node = r->origin != nullptr && !key.empty() ? r->origin->find(key) : nullptr;
      diag.error(node != nullptr ? node->line : r->modelLine, r->where + (key.empty() ? std::string() : ", " + key),
                 "makes a deck line of " + std::to_string(end - start) + " characters; the engine reads at most " +
                     std::to_string(kMaxDeckLine));
      tooLong = true;
    }
    start = end + 1;
  }
  // When a line is already too long, the listing is not attempted.
  if (tooLong) return;
  const torvek::DeckListing listing = torvek::listDeckText(text);
  if (listing.readable) return;
  // The listing's error line is mapped back through `lines`; a line outside them leaves no record
  // to name.
  const Record* r = listing.errorLine >= 1 && static_cast<size_t>(listing.errorLine) <= lines.size()
                        ? lines[static_cast<size_t>(listing.errorLine) - 1]
                        : nullptr;
  // A problem the model ends after its geometry stops the listing there by
  // design.
  for (const ProblemRecords& p : probe.problems) {
    const bool endsAfterGeometry = p.geometry.i(gMaxIterations) < 0 || p.control.i(cSpecified) < 0;
    if (endsAfterGeometry && (r == &p.control || r == &p.geometry)) return;
  }
  // Without a record that knows its place in the model, the error is said of the model as a whole.
  const bool known = r != nullptr && !r->where.empty();
  diag.error(known ? r->modelLine : 0, known ? r->where : "model",
             "the engine would refuse the deck of this model: " + modelTerms(listing.error));
}

}  // namespace

bool deckFromModel(const std::string& text, const std::string& name, Deck& deck, Diagnostics& diag) {
  // The steps run in order: parse, merge the stages, build each problem, then check the engine's
  // reading only if no errors so far, and the warnings only if that passes too.
  diag.file = name;
  MNode root;
  std::string error;
  if (!parseModel(text, name, root, error)) {
    diag.errors.push_back(error);
    return false;
  }
  std::vector<MNode> problems;
  if (!modelProblems(root, problems, diag)) return false;
  deck.problems.clear();
  const int count = static_cast<int>(problems.size());
  // The comments are taken from the raw text, because the parser drops them.
  const std::map<int, std::string> comments = commentsByLine(text);
  // Reset before building: the first problem sets it, and the stages are compared against it.
  deck.robustIteration = false;
  for (int k = 0; k < count; ++k)
    deck.problems.push_back(buildProblem(problems[k], k, count, diag, comments, deck.robustIteration));
  if (diag.errors.empty()) checkEngineReads(deck, diag);
  const bool ok = diag.errors.empty();
  if (ok) checkWarnings(deck, problems, diag);
  // The records' tables belong to the model read here, which ends with this call.
  for (ProblemRecords& p : deck.problems) forEachRecord(p, [](Record& r) { r.origin = nullptr; });
  return ok;
}

}  // namespace torvek_model
