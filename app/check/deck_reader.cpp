/*
 * Builds a DeckListing by running the engine's own record readers on a deck. A Recorder observer
 * copies every free-format read into a DeckRecord. readDeck sets up in-memory output files and
 * then calls readProblem for each problem in turn. readProblem follows the run's order: title,
 * control, geometry, specified points, sections, and the records after them up to the continuation
 * code. A RunStop thrown by any reader ends the loop and becomes the listing's error; after a
 * normal end, the non-blank lines still left are counted.
 */
#include "deck_reader.h"

#include <memory>
#include <sstream>

#include "input/control_records.h"
#include "input/problem_data.h"
#include "input/soil_records.h"
#include "input/stiffness_loads.h"
#include "input/user_pycurves.h"
#include "input/wall_sections.h"
#include "pressure/pressure_table.h"
#include "text/free_format.h"
#include "text/run_stop.h"
#include "text/unit_labels.h"

namespace torvek_app {
using namespace torvek;

// Values match fields by position: the i-th value belongs to the i-th catalogue field, as far as
// both lists reach.
const DeckValue* DeckRecord::field(std::string_view name) const {
  if (record == nullptr) return nullptr;
  for (size_t i = 0; i < record->fields.size() && i < values.size(); ++i)
    if (record->fields[i].name == name) return &values[i];
  return nullptr;
}

// A missing record or field reads as 0.0, so the checks see zero rather than failing. A text field
// gives its real member, 0.0 unless set.
double DeckRecord::number(std::string_view name) const {
  const DeckValue* v = field(name);
  if (v == nullptr) return 0.0;
  return v->kind == FieldKind::Integer ? static_cast<double>(v->integer) : v->real;
}

std::vector<const DeckRecord*> DeckListing::find(int problem, std::string_view id) const {
  std::vector<const DeckRecord*> out;
  for (const DeckRecord& r : records)
    if (r.problem == problem && r.record != nullptr && r.record->id == id) out.push_back(&r);
  return out;
}

const DeckRecord* DeckListing::first(int problem, std::string_view id) const {
  for (const DeckRecord& r : records)
    if (r.problem == problem && r.record != nullptr && r.record->id == id) return &r;
  return nullptr;
}

namespace {

// The observer is called after a read has filled its targets, so dereferencing them gives the
// values the run will use. readProblem sets problem before the problem's first read; records read
// while it is 0 still enter records, but no problem's index list.
class Recorder : public FreeReadObserver {
 public:
  explicit Recorder(DeckListing& listing) : listing_(listing) {}
  int problem = 0;

  void onRead(const FreeRead& read) override {
    DeckRecord r;
    r.group = std::string(read.group);
    // The catalogue record is chosen from the group name together with the number of values read.
    r.record = catalogueRecordForGroup(read.group, read.targets.size());
    r.problem = problem;
    r.firstLine = read.firstLine;
    r.lastLine = read.lastLine;
    r.slash = read.slash;
    r.rest = std::string(read.rest);
    for (size_t i = 0; i < read.targets.size(); ++i) {
      DeckValue v;
      const FreeTarget& t = read.targets[i];
      if (auto* ip = std::get_if<int32_t*>(&t)) {
        v.kind = FieldKind::Integer;
        v.integer = **ip;
      } else if (auto* dp = std::get_if<double*>(&t)) {
        v.kind = FieldKind::Real;
        v.real = **dp;
      } else {
        v.kind = FieldKind::Text;
        v.text = **std::get_if<std::string*>(&t);
      }
      // A read that reports fewer given flags than targets counts the rest as given.
      v.given = i < read.given.size() ? static_cast<bool>(read.given[i]) : true;
      r.values.push_back(std::move(v));
    }
    // The index is taken before the push, so it equals the new record's position in
    // listing_.records.
    if (problem >= 1 && problem <= static_cast<int>(listing_.problems.size()))
      listing_.problems[static_cast<size_t>(problem - 1)].records.push_back(listing_.records.size());
    listing_.records.push_back(std::move(r));
  }

 private:
  DeckListing& listing_;
};

}  // namespace

// The last non-blank line the readers wrote: the message of a stop whose
// reader put its own text on the report ("ERROR STOP -- STATIONS NOT IN ORDER").
std::string lastReportLine(const ProblemData& pd) {
  std::istringstream in(pd.files.report.memory());
  std::string line, last;
  while (std::getline(in, line))
    if (!trimmed(line).empty()) last = line;
  return trimmed(last);
}

// The order of these calls must match the run exactly: each reader takes the next lines of the
// input, so a reader left out or moved would shift every later value.
void readRecordsAfterSections(ProblemData& pd) {
  const ProblemControl& ctl = pd.control;
  readStiffnessAndLoads(pd);
  if (ctl.numPyModFactors > 0) readReductionFactors(pd);
  if (ctl.earthPressureOption == 1) {
    // A failure to get the 2000-unit storage stops at once. The flag set after a success is what
    // lets readProblem release the storage before the next problem.
    if (acquireWorkingStorage(pd, 2000) != 0) returnAtOnce();
    pd.work.acquiredThisProblem = true;
    readSpecifiedPressureTable(pd);
  }
  if (ctl.earthPressureOption >= 2 || ctl.pyCurveOption == 2) readWallInformation(pd);

  if (ctl.pyCurveOption == 2) {
    if (ctl.numUserPyCurves < 0)
      inputError("ERROR -- PROGRAM CONTROL RECORD: THE NUMBER OF USER P-Y CURVES IS NEGATIVE");
    // With the soil-movement option the run hands the generator its own
    // springs instead of the input's curves.
    if (ctl.numUserPyCurves > 0 && ctl.earthPressureOption != 4) readUserCurvesForGenerator(pd);
  } else if (ctl.pyCurveOption < 2 && ctl.numUserPyCurves > 0) {
    // The curves count as user curves here only when the p-y option is below 2.
    readPyCurves(pd);  // without the generator this only reads, checks and stores the curves
  }

  // Read for every problem, whichever optional records came before it.
  readFree(pd.files.input, "CONTINUATION CODE", {&pd.run.continuationCode});
}

namespace {

// One problem, in the run's order. Returns false when the run ends here.
bool readProblem(ProblemData& pd, DeckListing& listing, Recorder& rec) {
  RunState& run = pd.run;
  ProblemControl& ctl = pd.control;
  pd.work.acquiredThisProblem = false;

  // The problem entry is added before its title is read, so a stop on the title leaves an entry
  // with an empty title; readDeck looks for exactly that.
  listing.problems.push_back({});
  DeckProblem& prob = listing.problems.back();
  prob.number = static_cast<int>(listing.problems.size());
  rec.problem = prob.number;
  readTitle(pd);
  run.problemCounter += 1;
  if (run.problemCounter == 1) run.firstTitle = run.title;
  DeckProblem* p = &listing.problems.back();
  p->title = trimmed(run.title);
  readControlRecord(pd);
  selectProblemUnits(pd);
  p->unitsCode = ctl.unitsCode;
  // A run selector of 1 maps to 1 (US), -1 maps to 2 (SI), and anything else maps to 0.
  p->unitsSelector = run.unitsSelector == 1 ? 1 : run.unitsSelector == -1 ? 2 : 0;
  p->stageOption = ctl.stageOption;
  if (ctl.earthPressureOption >= 2) run.EPgenFlag = 1;
  if (ctl.pyCurveOption == 2) run.PYgenFlag = 1;

  // A true result from either reader means the deck asked to end after the echo: the problem stays
  // in the listing without a continuation code, and the loop ends.
  if (readGeometryRecord(pd)) {
    listing.endsEarly = true;
    listing.endsEarlyWhy = "the maximum number of iterations is negative: the run ends after the geometry record";
    return false;
  }
  if (readSpecifiedPoints(pd)) {
    listing.endsEarly = true;
    listing.endsEarlyWhy = "the number of specified points is negative: the run ends after the geometry record";
    return false;
  }
  clearStationArrays(pd);
  readWallSections(pd);
  readRecordsAfterSections(pd);
  p = &listing.problems.back();
  p->continuationCode = run.continuationCode;
  p->continuationRead = true;
  // Ending here keeps the storage held; readDeck releases it once reading is over.
  if (run.continuationCode == ctl.stageOption || run.continuationCode == 0) return false;
  if (pd.work.acquiredThisProblem) {
    if (releaseWorkingStorage(pd) != 0) returnAtOnce();
    pd.work.acquiredThisProblem = false;
  }
  return true;
}

}  // namespace

DeckListing readDeck(const std::string& path) {
  DeckListing listing;
  // The readers' messages go to err and their echo to in-memory files; none of this reaches the
  // listing except through a RunStop.
  auto pd = std::make_unique<ProblemData>();
  std::ostringstream err;
  pd->files.errorStream = &err;
  pd->files.report.openInMemory();
  pd->files.plot.openInMemory();
  pd->files.monitor.openInMemory();
  Recorder rec(listing);
  pd->files.input.setObserver(&rec);
  if (!pd->files.input.open(path)) {
    listing.error = "cannot open the input data file " + path;
    return listing;
  }
  pd->run.problemCounter = 0;
  pd->run.EPgenFlag = pd->run.PYgenFlag = pd->run.failureFlag = 0;
  try {
    while (readProblem(*pd, listing, rec)) {}
    listing.readable = true;
  } catch (const RunStop& stop) {
    listing.readable = false;
    // A stop with an empty message uses the last report line the readers wrote, and failing that a
    // generic text.
    listing.error = stop.message.empty() ? lastReportLine(*pd) : stop.message;
    if (listing.error.empty()) listing.error = "the run stops here";
    listing.errorLine = pd->files.input.lineNumber();
    // A continuation code that asks for another problem, then the end of the
    // file where its title should be.
    if (!listing.problems.empty() && listing.problems.back().title.empty() && listing.problems.size() > 1 &&
        listing.error.find("TITLE RECORD") != std::string::npos) {
      listing.missingProblem = true;
      listing.problems.pop_back();
    }
  }
  if (listing.readable) {
    // The observer is detached so that lines after the end are counted but not listed.
    pd->files.input.setObserver(nullptr);
    std::string line;
    while (pd->files.input.nextLine(line)) {
      if (trimmed(line).empty()) continue;
      // The line number of the first non-blank leftover line is kept; later ones only add to the
      // count.
      if (listing.leftoverLines == 0) listing.firstLeftoverLine = pd->files.input.lineNumber();
      ++listing.leftoverLines;
    }
  }
  // Storage can still be held after a stop or after a final problem that acquired it.
  if (pd->work.isHeld()) (void)releaseWorkingStorage(*pd);
  pd->files.input.close();
  return listing;
}

}  // namespace torvek_app
