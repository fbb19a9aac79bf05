#pragma once
// The records of an input data file (the deck), field by field: what each
// field is called in the wall model, what it holds and in which unit the deck
// carries it in each unit system. The deck reader and writer
// (model_deck.cpp) and the model's TOML side (model_toml.cpp) are both driven
// by these tables, so the three cannot drift apart.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "torvek/input_description.h"

namespace torvek_model {

struct MNode;

// The kind of quantity a field holds, which fixes its deck unit in each
// system (deckUnit) and so what a unit written in the model must measure.
// The input description's kinds, with their one table of unit spellings.
using Dim = torvek::QuantityKind;

// The deck unit of a kind of quantity as UDUNITS-2 reads it: unitsCode 2 is
// SI, any other code US customary (as the engine reads it). "" for a count.
std::string deckUnit(Dim dim, int32_t unitsCode);

enum class FieldType { Int, Real, Text };

// A field of a record as the model sees it: the input description's field
// (input_description.h), which gives the model's key for it and its kind of
// quantity, which places a unit given in the model.
struct FieldDef {
  const char* key;  // name in the model ("" for a count the model derives, or a value the engine never uses)
  FieldType type;
  Dim dim;
};

// A record kind of the model: the input description's record, with its
// fields in the form the model's tables take.
struct RecordDef {
  const char* group;  // the record group, as the readers name it
  std::vector<FieldDef> fields;
  const torvek::CatalogueRecord* described = nullptr;  // the description's record
};

using Value = std::variant<int32_t, double, std::string>;

// One record of the deck: its values in record order.
struct Record {
  const RecordDef* def = nullptr;
  std::vector<Value> values;
  int line = 0;         // line of the deck it was read from (0 when built from a model)
  std::string comment;  // text after the values on its last line, without the comment mark
  // Built from a model: the table it came from and that table's name in
  // messages ("[[soil]] 2"), so that what is said of the record can be said
  // of the model. The table is valid only while the model is being read.
  const MNode* origin = nullptr;
  std::string where;
  int modelLine = 0;  // the model's line it came from (a row's own line), for what is said of it

  Record() = default;
  explicit Record(const RecordDef& d);
  int32_t i(size_t k) const { return std::get<int32_t>(values[k]); }
  double r(size_t k) const { return std::get<double>(values[k]); }
  const std::string& s(size_t k) const { return std::get<std::string>(values[k]); }
  int32_t& i(size_t k) { return std::get<int32_t>(values[k]); }
  double& r(size_t k) { return std::get<double>(values[k]); }
  std::string& s(size_t k) { return std::get<std::string>(values[k]); }
  // Index of the field named `key`; the key must exist.
  size_t at(const char* key) const;
};

// Every record kind of the deck, each the description's record of that id.
namespace recs {
extern const RecordDef Control, Geometry, SpecifiedPoint, WallSection;
extern const RecordDef CrossA, CrossB, CrossC, CrossD, CrossE, CrossF, CrossG, CrossH;
extern const RecordDef N1, N2, N3, N4, N5, N6, Bar, N7, Strand, N8, N8Value, N9, N10, N10Value;
extern const RecordDef UserEiHeader, UserEiThrust, EiCount, EiTableHeader, EiSetThrust, EiPoint;
extern const RecordDef LoadCount, Load, RestraintCount, Restraint, TieBack, Strut, WalesCount, Wales;
extern const RecordDef RF0, RFRow, PressureCount, PressureRow;
extern const RecordDef W1, W2, W3, W4, S0, S1, S2, S3;
extern const RecordDef PyCurve, PyPoint, Continuation;
}  // namespace recs

struct CrossSectionRecords {
  Record A, B;
  bool nonlinear() const { return A.i(3) != 0; }
  // Elastic
  Record C, D, E, F, G, H;  // E, F only when tapered (D's last value >= 1)
  // Nonlinear
  Record N1, N2, N3, N4, N5, N6, N7, N8, N9, N10;
  std::vector<Record> bars, strands, n8Values, n10Values;
  // A nonlinear section given without its moment-curvature table: the axial
  // thrusts (deck force unit) of the table computed from its geometry when
  // the deck is built (empty: one set at zero thrust).
  std::vector<double> tableThrusts;
};

struct MomentCurvatureSet {
  Record thrust;  // user sets: UserEiThrust; section tables: EiSetThrust
  Record count;   // EiCount: (unused integer, point count)
  std::vector<Record> points;
};

struct SectionTable {
  Record header;  // EiTableHeader: (unused integer, set count)
  std::vector<MomentCurvatureSet> sets;
};

struct SoilLayerRecords {
  Record S1, S2, S3;
};

struct PyCurveRecords {
  Record header;
  std::vector<Record> points;
};

// One problem of the deck, record group by record group, in deck order. The
// counts of the control record and of the count records agree with the
// lengths of the lists; the writer relies on it.
struct ProblemRecords {
  std::string title;
  int titleLine = 0;
  Record control, geometry;
  std::vector<Record> points;
  std::vector<Record> wallSections;
  std::vector<CrossSectionRecords> crossSections;
  Record userEiHeader;
  std::vector<MomentCurvatureSet> userEiSets;
  std::vector<SectionTable> sectionTables;
  Record loadCount;
  std::vector<Record> loads;
  Record restraintCount;
  std::vector<Record> restraints, tieBacks, struts;
  Record walesCount;
  std::vector<Record> wales;
  Record rf0;
  std::vector<Record> rfRows;
  Record pressureCount;
  std::vector<Record> pressureRows;
  bool hasWallInformation = false;
  Record w1, w2, w3;
  std::vector<Record> surcharges;
  Record s0;
  std::vector<SoilLayerRecords> layers;
  std::vector<PyCurveRecords> pyCurves;
  Record continuation;
  bool endsRun = true;  // the continuation code ends the run (or the deck ended early)
};

// Calls `fn` on every record of a problem, in deck order.
template <typename Fn>
void forEachRecord(ProblemRecords& p, Fn&& fn) {
  fn(p.control);
  fn(p.geometry);
  for (Record& r : p.points) fn(r);
  for (Record& r : p.wallSections) fn(r);
  for (CrossSectionRecords& cs : p.crossSections) {
    for (Record* r : {&cs.A, &cs.B, &cs.C, &cs.D, &cs.E, &cs.F, &cs.G, &cs.H, &cs.N1, &cs.N2, &cs.N3, &cs.N4, &cs.N5,
                      &cs.N6, &cs.N7, &cs.N8, &cs.N9, &cs.N10})
      fn(*r);
    for (auto* list : {&cs.bars, &cs.strands, &cs.n8Values, &cs.n10Values})
      for (Record& r : *list) fn(r);
  }
  auto set = [&](MomentCurvatureSet& s) {
    fn(s.thrust);
    fn(s.count);
    for (Record& r : s.points) fn(r);
  };
  fn(p.userEiHeader);
  for (MomentCurvatureSet& s : p.userEiSets) set(s);
  for (SectionTable& t : p.sectionTables) {
    fn(t.header);
    for (MomentCurvatureSet& s : t.sets) set(s);
  }
  for (Record* r : {&p.loadCount, &p.restraintCount, &p.walesCount, &p.rf0, &p.pressureCount, &p.w1, &p.w2, &p.w3,
                    &p.s0, &p.continuation})
    fn(*r);
  for (auto* list :
       {&p.loads, &p.restraints, &p.tieBacks, &p.struts, &p.wales, &p.rfRows, &p.pressureRows, &p.surcharges})
    for (Record& r : *list) fn(r);
  for (SoilLayerRecords& l : p.layers) {
    fn(l.S1);
    fn(l.S2);
    fn(l.S3);
  }
  for (PyCurveRecords& c : p.pyCurves) {
    fn(c.header);
    for (Record& r : c.points) fn(r);
  }
}

// The control record's fields, by position.
enum ControlField : size_t {
  cUnits,
  cSpecified,
  cWallSections,
  cCrossSections,
  cPyMod,
  cEarthPressure,
  cPyOption,
  cUserPy,
  cStage,
  cNonlinearEi,
  cTieBacks,
  cHinge,
  cWales,
  cWalesSupport,
  cStruts
};
enum GeometryField : size_t {
  gIncrements,
  gLength,
  gMaxDeflection,
  gTolerance,
  gExcavation,
  gWidth,
  gHeight,
  gMaxIterations,
  gIgnored1,
  gIgnored2,
  gAdjust
};

// Which record groups a problem carries, from its control record: the input
// description's conditions for the wall records and the user p-y curves.
bool readsWallInformation(const Record& control);

// The unit the deck carries field k of `rec` in (UDUNITS-2 spelling, "" for
// none): the deck unit of the field's kind of quantity; where the unit
// depends on another value of the deck (the load of a surcharge by its kind,
// the modulus of a weak rock) the record decides.
std::string fieldDeckUnit(const Record& rec, size_t k, int32_t unitsCode, int32_t soilModel = 0);

// The input description's id for a record kind.
const char* catalogueIdOf(const RecordDef& def);

// The description's name of a record group, as the engine's messages give it.
std::string recordGroup(const RecordDef& def);

// The description's meaning of field k of a record kind.
std::string fieldMeaning(const RecordDef& def, size_t k);
bool readsUserPyCurves(const Record& control);

}  // namespace torvek_model
