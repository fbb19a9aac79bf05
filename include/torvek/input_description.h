#pragma once
// The description of the input data file: every record group of a problem,
// in the order the groups stand in the file, with each field's name, the
// wall model's key for it, its meaning, its kind of quantity (which fixes its
// unit in the US customary and in the SI system), allowed values or codes,
// and whether the engine uses the value or only reads it to find the next
// one (carried); for every record, the condition under which it is in the
// deck and how many of it stand there, both as a sentence for engineers and
// as an expression a program evaluates from the values read before it.
//
// It is the one description of the deck: the readers' group names and
// messages, `torvek check`, the model file's records and keys, `torvek
// fields` and docs/input-reference.md all draw on it, so that none of them
// can drift from what the readers take. The kinds of quantity carry the one
// table of unit spellings: as this description and the results write a unit,
// as UDUNITS-2 reads it, as the model file writes it and as the report labels
// it.
//
// The description describes; it reads nothing. The readers name their
// record groups with its `group` texts (the constants below), so that a read
// can be traced back to its entry (catalogueRecordForGroup).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvek {

enum class FieldKind { Integer, Real, Text };

// ---- Kinds of quantity and their unit spellings -----------------------------

// What a value measures. Two kinds of one dimension are kept apart where
// the deck gives them different units (a wall length in inches, a section
// depth in feet) or where the model offers different units for them (a
// modulus and a stress). The last three are not input values: the results'
// flexural rigidity and wale moments, and a surcharge's load, whose unit
// follows the surcharge's kind.
enum class QuantityKind {
  None,               // a count, a code, a ratio
  WallLength,         // increment length, deflections, wall height
  Depth,              // section and support depths, spacings, unbonded lengths
  SoilLength,         // soil-layer depths, widths and water depths of the wall record
  SurchargeDistance,  // distances of the listed surcharges
  SectionLength,      // cross-section dimensions
  Inertia,
  Modulus,
  Stress,
  Force,
  ForcePerLength,
  Moment,
  Couple,  // an applied couple: a moment, written the other way round
  Curvature,
  Area,         // support areas
  SectionArea,  // bar and strand areas
  UnitWeight,
  Subgrade,  // modulus of subgrade reaction
  Spring,    // transverse restraint
  RotSpring,
  Angle,
  Slope,
  SurchargeLoad,  // a force, a force per length or a pressure by the surcharge's kind
  Rigidity,       // EI of the results
  WaleMoment,     // moments of the wales: force x depth unit
};

// One unit in the two unit systems (unitsCode 1 US customary, 2 SI).
struct UnitSpelling {
  std::string_view us;
  std::string_view si;
  // The spelling in a unit system; "" for a code that names none.
  std::string_view in(int unitsCode) const { return unitsCode == 1 ? us : unitsCode == 2 ? si : std::string_view(); }
};

// The one table of unit spellings: a kind of quantity and how each part of
// the system writes its unit.
struct QuantityDescription {
  QuantityKind kind;
  std::string_view name;  // the kind's name in `torvek fields` (kinds that differ only in `written` share it)
  std::string_view what;  // what it measures, in messages: "a length"
  UnitSpelling written;   // as this description, the input reference, `torvek check` and the results write it
  UnitSpelling udunits;   // as UDUNITS-2 reads it (pound-force is lbf); "" where no one unit fits
  UnitSpelling model;     // as the model file writes it (psi, pci, in4)
  UnitSpelling report;    // as the report and the summaries label it ("" where they do not)
  // The units a front end offers for a value of this kind, in the model's
  // spellings (the model converts each to the deck unit); none for a kind
  // the model takes in its deck unit only.
  std::vector<std::string_view> offered = {};
};

// Every kind of quantity, in the order of QuantityKind.
const std::vector<QuantityDescription>& quantityDescriptions();
const QuantityDescription& quantityDescription(QuantityKind kind);

// ---- Records and fields ------------------------------------------------------

struct CatalogueField {
  std::string_view name;  // the engine's name for the value (lowerCamel)
  FieldKind kind;
  std::string_view unitUS;  // the quantity's written unit ("" for a count, code or pure number)
  std::string_view unitSI;
  std::string_view meaning;  // one sentence for an engineer
  std::string_view allowed;  // allowed values or codes; "" when any value of its kind
  bool carried = false;      // read in place and not used by the analysis
  std::string_view key;      // the wall model's key ("" for a count the model derives, or a value it never uses)
  QuantityKind quantity = QuantityKind::None;
};

// Where a record stands in a problem, as data. Conditions and counts are
// expressions over values read before the record, each named
// "recordId.fieldName" (the latest read of it): numbers, the comparisons
// = != < <= > >=, `and`, `or`, `not` and parentheses.
struct CataloguePlace {
  std::string_view within;  // the repetition the record belongs to ("" for none): catalogueRepetitions()
  std::string_view when;    // the condition for the record to stand there ("" for always)
  std::string_view count;   // how many of it stand there ("" for one)
};

struct CatalogueRecord {
  std::string_view id;       // stable key (used by the model file and the tests)
  std::string_view group;    // the record group name the readers give in messages
  std::string_view title;    // the record's name for an engineer
  std::string_view block;    // the block of the deck the record belongs to
  std::string_view appears;  // when the record is in the deck, for an engineer
  std::string_view repeats;  // how many of it: "once", or the count that sets it
  std::vector<CatalogueField> fields;
  std::string_view notes;  // more for the reference ("" for none)
  CataloguePlace place;    // `appears` and `repeats` as expressions
};

// A run of consecutive records that stands in the deck several times (the
// records of one cross section, one soil layer, one moment-curvature set).
struct CatalogueRepetition {
  std::string_view id;
  std::string_view within;  // the repetition it stands in ("" for none)
  std::string_view when;    // the condition for the run to stand there at all ("" for always)
  std::string_view count;   // how many times the run stands there
};

// Every record of a problem, in input order.
const std::vector<CatalogueRecord>& recordCatalogue();

// Every repetition, outer ones before the ones they hold.
const std::vector<CatalogueRepetition>& catalogueRepetitions();

// The record with this id, or nullptr.
const CatalogueRecord* findCatalogueRecord(std::string_view id);

// The record a reader's group name stands for. Group names carry the number
// of the section or point they read ("CROSS SECTION 2 RECORD D",
// "SPECIFIED DEFLECTION AND SLOPE RECORD 3"); numbers are ignored. When
// several records share a group name, `valueCount` (the number of values of
// the read) picks among them. nullptr when none fits.
const CatalogueRecord* catalogueRecordForGroup(std::string_view group, size_t valueCount);

// The group name without its numbers, as catalogueRecordForGroup compares it.
std::string normalisedGroupName(std::string_view group);

// The unit of a field in a unit system (unitsCode 1 US customary, 2 SI;
// any other code has no unit).
std::string_view fieldUnit(const CatalogueField& field, int unitsCode);

// ---- Evaluating the places ---------------------------------------------------

// The latest value read for a field of a record; nullopt when none was read.
using CatalogueValues = std::function<std::optional<double>(std::string_view recordId, std::string_view field)>;

// The value of a condition (1 true, 0 false) or a count. nullopt, with the
// reason in `error`, when the text is not an expression or names a value not
// read. `and` and `or` look at their right side only when they need it.
std::optional<double> evaluateCatalogueExpression(std::string_view expression, const CatalogueValues& values,
                                                  std::string* error = nullptr);

// Whether another problem follows the one whose continuation code was read.
inline constexpr std::string_view kAnotherProblemFollows =
    "continuation.continuationCode != 0 and continuation.continuationCode != control.stageOption";

// Steps through one problem's records in the order and number the
// description gives, from the values the records hold. `next` is told the
// record that stands next and puts the values read for it into `values`
// (text as 0); it returns false to stop the walk there.
struct DescribedWalk {
  bool completed = false;       // every record of the problem, the continuation code included, was read
  bool anotherProblem = false;  // kAnotherProblemFollows, when completed
  std::string error;            // an expression that could not be evaluated
};
DescribedWalk walkDescribedProblem(
    const std::function<bool(const CatalogueRecord&, std::vector<double>& values)>& next);

// ---- Group names the readers give ----------------------------------------------
// (the cross-section records, "CROSS SECTION n RECORD X", and the numbered
// specified points carry their number in the name)

inline constexpr std::string_view kTitleGroup = "TITLE RECORD";
inline constexpr std::string_view kControlGroup = "PROGRAM CONTROL RECORD";
inline constexpr std::string_view kGeometryGroup = "WALL GEOMETRY RECORD";
inline constexpr std::string_view kSpecifiedPointGroup = "SPECIFIED DEFLECTION AND SLOPE RECORD";
inline constexpr std::string_view kWallSectionGroup = "WALL SECTION RECORDS";
inline constexpr std::string_view kUserEiHeaderGroup = "USER-DEFINED NONLINEAR EI HEADER RECORD";
inline constexpr std::string_view kUserEiThrustGroup = "USER-DEFINED NONLINEAR EI THRUST RECORD";
inline constexpr std::string_view kUserEiCountGroup = "USER-DEFINED NONLINEAR EI POINT COUNT RECORD";
inline constexpr std::string_view kUserEiPointGroup = "USER-DEFINED NONLINEAR EI POINT RECORD";
inline constexpr std::string_view kEiTableHeaderGroup = "NONLINEAR EI TABLE HEADER RECORD";
inline constexpr std::string_view kEiSetGroup = "NONLINEAR EI SET RECORD";
inline constexpr std::string_view kEiCountGroup = "NONLINEAR EI POINT COUNT RECORD";
inline constexpr std::string_view kEiPointGroup = "NONLINEAR EI POINT RECORD";
inline constexpr std::string_view kLoadCountGroup = "LOAD COUNT RECORD";
inline constexpr std::string_view kLoadGroup = "LOAD RECORD";
inline constexpr std::string_view kRestraintCountGroup = "RESTRAINT COUNT RECORD";
inline constexpr std::string_view kRestraintGroup = "RESTRAINT RECORD";
inline constexpr std::string_view kTieBackGroup = "TIE BACK RECORD";
inline constexpr std::string_view kStrutGroup = "STRUT RECORD";
inline constexpr std::string_view kWalesCountGroup = "WALES COUNT RECORD";
inline constexpr std::string_view kWalesGroup = "WALES RECORD";
inline constexpr std::string_view kReductionFactorFlagGroup = "P-Y REDUCTION FACTOR RECORD RF0";
inline constexpr std::string_view kReductionFactorGroup = "P-Y REDUCTION FACTOR RECORD";
inline constexpr std::string_view kPressureCountGroup = "SPECIFIED EARTH PRESSURE COUNT RECORD";
inline constexpr std::string_view kPressureGroup = "SPECIFIED EARTH PRESSURE RECORD";
inline constexpr std::string_view kWallInformationGroup = "WALL INFORMATION RECORD";
inline constexpr std::string_view kSurfaceGroup = "SURFACE PRESSURE RECORD";
inline constexpr std::string_view kSurchargeCountGroup = "SURCHARGE COUNT RECORD";
inline constexpr std::string_view kSurchargeGroup = "SURCHARGE RECORD";
inline constexpr std::string_view kSoilCountGroup = "SOIL LAYER COUNT RECORD";
inline constexpr std::string_view kSoilLayerGroup = "SOIL LAYER RECORD";
inline constexpr std::string_view kSoilTopGroup = "SOIL PROPERTIES AT LAYER TOP";
inline constexpr std::string_view kSoilBottomGroup = "SOIL PROPERTIES AT LAYER BOTTOM";
inline constexpr std::string_view kPyCurveGroup = "USER P-Y CURVE RECORD";
inline constexpr std::string_view kPyPointGroup = "USER P-Y CURVE POINT RECORD";
inline constexpr std::string_view kContinuationGroup = "CONTINUATION CODE";

}  // namespace torvek
