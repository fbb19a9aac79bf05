// The deck read as a run reads it, without analysing it: the listing that
// `torvek check` shows, the cross sections `torvek sections` completes, and
// the record reader the model converter walks the deck with.
#include <fstream>
#include <memory>
#include <sstream>

#include "input/control_records.h"
#include "input/cross_sections.h"
#include "input/problem_data.h"
#include "input/soil_records.h"
#include "input/stiffness_loads.h"
#include "input/user_pycurves.h"
#include "input/wall_sections.h"
#include "run/problem_walk.h"
#include "text/free_format.h"
#include "text/run_stop.h"
#include "text/unit_labels.h"
#include "torvek/deck.h"

namespace torvek {

const DeckValue* DeckRecord::field(std::string_view name) const {
  if (record == nullptr) return nullptr;
  for (size_t i = 0; i < record->fields.size() && i < values.size(); ++i)
    if (record->fields[i].name == name) return &values[i];
  return nullptr;
}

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

std::string trimmedText(std::string_view s) {
  const char* blanks = " \t\r\n";
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

// Problem data of its own for a reading: the echo and plot lines the readers
// write go to memory, their few messages to a string.
struct QuietData {
  std::ostringstream err;
  std::unique_ptr<ProblemData> pd = std::make_unique<ProblemData>();
  QuietData() {
    pd->files.errorStream = &err;
    pd->files.report.openInMemory();
    pd->files.plot.openInMemory();
    pd->files.monitor.openInMemory();
  }
  ~QuietData() {
    if (pd->work.isHeld()) (void)releaseWorkingStorage(*pd);
    pd->files.input.close();
  }
};

// The last non-blank line the readers wrote: the message of a stop whose
// reader put its own text on the report ("ERROR STOP -- STATIONS NOT IN ORDER").
std::string lastReportLine(const ProblemData& pd) {
  std::istringstream in(pd.files.report.memory());
  std::string line, last;
  while (std::getline(in, line))
    if (!trimmedText(line).empty()) last = line;
  return trimmedText(last);
}

// The message of a stop: its own, or the one its reader left on the report.
std::string stopMessage(const ProblemData& pd, const RunStop& stop) {
  return stop.message.empty() ? lastReportLine(pd) : stop.message;
}

// The user-defined EI sets and the per-cross-section tables, in the order and
// shape the run reads them but without refusing a nonlinear section with no
// table; each cross section's group of table records is located by the lines
// it takes.
void readTablesAsGiven(ProblemData& pd, const std::vector<std::string>& lines, DeckProblemSections& prob) {
  LineSource& in = pd.files.input;
  if (pd.control.nonlinearEiCount > 0) {
    int32_t unused = 0;
    readFree(in, "USER-DEFINED NONLINEAR EI HEADER RECORD", {&unused});
    for (int32_t k = 0; k < pd.control.nonlinearEiCount; ++k) {
      double thrust = 0.0;
      int32_t n = 0;
      readFree(in, "USER-DEFINED NONLINEAR EI THRUST RECORD", {&thrust});
      readFree(in, "USER-DEFINED NONLINEAR EI POINT COUNT RECORD", {&unused, &n});
      if (n > kMaxUserEiPoints)
        inputError("USER-DEFINED NONLINEAR EI POINT COUNT RECORD", in.lineNumber(),
                   "TOO MUCH DATA FOR AVAILABLE STORAGE: A USER-DEFINED EI SET OF " + std::to_string(n) + " POINTS");
      for (int32_t j = 0; j < n; ++j) {
        double M = 0.0, phi = 0.0;
        readFree(in, "USER-DEFINED NONLINEAR EI POINT RECORD", {&M, &phi});
      }
    }
  }
  for (int32_t i = 0; i < pd.control.numCrossSections; ++i) {
    const CrossSection& cs = pd.sections.crossSections[i];
    DeckCrossSection dcs;
    dcs.number = i + 1;
    dcs.name = cs.name;
    dcs.sectionType = cs.sectionType;
    dcs.isNonlinear = cs.isNonlinear != 0;
    dcs.nl = cs.nl;
    const std::string group = "NONLINEAR EI TABLE HEADER RECORD";
    const int before = in.lineNumber();
    int32_t setCount = 0;
    readFree(in, group, {&dcs.firstTableInteger, &setCount});
    if (setCount < 0)
      inputError("ERROR -- " + group + " OF CROSS SECTION " + std::to_string(i + 1) + ", LINE " +
                 std::to_string(in.lineNumber()) + ": THE SET COUNT IS NEGATIVE");
    if (setCount > kMaxEiSets)
      inputError(group + " OF CROSS SECTION " + std::to_string(i + 1), in.lineNumber(),
                 "TOO MUCH DATA FOR AVAILABLE STORAGE: " + std::to_string(setCount) + " SETS");
    for (int32_t k = 0; k < setCount; ++k) {
      double thrust = 0.0, second = 0.0;
      int32_t unused = 0, n = 0;
      readFree(in, "NONLINEAR EI SET RECORD", {&thrust, &second});
      readFree(in, "NONLINEAR EI POINT COUNT RECORD", {&unused, &n});
      if (n > kMaxEiPoints)
        inputError("NONLINEAR EI POINT COUNT RECORD OF CROSS SECTION " + std::to_string(i + 1), in.lineNumber(),
                   "TOO MUCH DATA FOR AVAILABLE STORAGE: A SET OF " + std::to_string(n) + " POINTS");
      for (int32_t j = 0; j < n; ++j) {
        double M = 0.0, phi = 0.0;
        readFree(in, "NONLINEAR EI POINT RECORD", {&M, &phi});
      }
    }
    dcs.setCount = setCount;
    dcs.tableLastLine = in.lineNumber();
    // The group starts at the first line after the previous read that holds
    // anything (the reader passes over blank lines).
    int first = before + 1;
    while (first < dcs.tableLastLine && trimmedText(lines[static_cast<size_t>(first - 1)]).empty()) ++first;
    dcs.tableFirstLine = first;
    prob.crossSections.push_back(std::move(dcs));
  }
}

// The walk of a deck without its analysis: the run's readers and checks at
// each record group, the earth pressure, p-y curve generation and solution
// left out. With `sections` set, the cross sections and their tables are
// collected and the tables read as given.
class ReadingWalk : public ProblemWalkHooks {
 public:
  ReadingWalk(ProblemData& pd, DeckListing* listing, DeckSections* sections)
      : pd_(pd), listing_(listing), sections_(sections) {}

  void startProblem() {
    pd_.work.acquiredThisProblem = false;
    if (listing_ == nullptr) return;
    listing_->problems.push_back({});
    listing_->problems.back().number = static_cast<int>(listing_->problems.size());
  }
  void title() {
    readProblemTitle(pd_);
    if (listing_ != nullptr) listing_->problems.back().title = trimmedText(pd_.run.title);
  }
  ProblemShape controlRecord() {
    RunState& run = pd_.run;
    const ProblemControl& ctl = pd_.control;
    readControlRecord(pd_);
    selectProblemUnits(pd_);
    if (ctl.earthPressureOption >= 2) run.EPgenFlag = 1;
    if (ctl.pyCurveOption == 2) run.PYgenFlag = 1;
    // The echo goes to memory; the checks after it stop the reading where
    // they stop the run.
    writeControlEcho(pd_);
    checkControlRecord(pd_);
    if (listing_ != nullptr) {
      DeckProblem& p = listing_->problems.back();
      p.unitsCode = ctl.unitsCode;
      p.unitsSelector = run.unitsSelector == 1 ? 1 : run.unitsSelector == -1 ? 2 : 0;
      p.stageOption = ctl.stageOption;
    }
    return problemShape(ctl);
  }
  bool geometry(const ProblemShape&) { return goesOn(!readGeometryRecord(pd_)); }
  bool specifiedPoints(const ProblemShape&) { return goesOn(!readSpecifiedPoints(pd_)); }
  void wallSections(const ProblemShape&) {
    clearStationArrays(pd_);
    if (sections_ == nullptr) {
      readWallSections(pd_);
      return;
    }
    readWallSectionRecords(pd_);
    readCrossSections(pd_);
    DeckProblemSections prob;
    prob.number = pd_.run.problemCounter;
    prob.title = trimmedText(pd_.run.title);
    prob.unitsCode = pd_.control.unitsSI() ? 2 : 1;
    readTablesAsGiven(pd_, sections_->lines, prob);
    sections_->problems.push_back(std::move(prob));
  }
  void stiffnessAndLoads(const ProblemShape&) { readStiffnessAndLoads(pd_); }
  void reductionFactors(const ProblemShape&) { readReductionFactors(pd_); }
  void pressureTable(const ProblemShape&) { readPressureTableGroup(pd_); }
  void wallInformation(const ProblemShape&) { readWallInformation(pd_); }
  void earthPressure(const ProblemShape&) { startPyCurveStore(pd_); }
  void userPyCurves(const ProblemShape&) { readUserPyCurves(pd_); }
  int32_t continuationCode(const ProblemShape&) {
    const int32_t code = readContinuationCode(pd_);
    if (listing_ != nullptr) {
      listing_->problems.back().continuationCode = code;
      listing_->problems.back().continuationRead = true;
    }
    return code;
  }
  void endProblem(const ProblemShape&, bool last) {
    if (!last) endProblemStorage(pd_);
  }

 private:
  // The run ends here by the deck's own request.
  bool goesOn(bool on) {
    if (!on && listing_ != nullptr) listing_->problems.back().endsAfterEcho = true;
    return on;
  }

  ProblemData& pd_;
  DeckListing* listing_;
  DeckSections* sections_;
};

// Every read of the input file, as a record of the listing.
class ListingRecorder : public FreeReadObserver {
 public:
  explicit ListingRecorder(DeckListing& listing) : listing_(listing) {}

  void onRead(const FreeRead& read) override {
    DeckRecord r;
    r.group = std::string(read.group);
    r.record = catalogueRecordForGroup(read.group, read.targets.size());
    r.problem = static_cast<int>(listing_.problems.size());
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
      v.given = i < read.given.size() ? static_cast<bool>(read.given[i]) : true;
      r.values.push_back(std::move(v));
    }
    if (!listing_.problems.empty()) listing_.problems.back().records.push_back(listing_.records.size());
    listing_.records.push_back(std::move(r));
  }

 private:
  DeckListing& listing_;
};

// Lists the deck the input source of `data` has open.
DeckListing listOpened(QuietData& data) {
  DeckListing listing;
  ProblemData& pd = *data.pd;
  ListingRecorder recorder(listing);
  pd.files.input.setObserver(&recorder);
  ReadingWalk walk(pd, &listing, nullptr);
  try {
    walkProblems(walk);
    listing.readable = true;
  } catch (const RunStop& stop) {
    listing.error = stopMessage(pd, stop);
    if (listing.error.empty()) listing.error = "the run stops here";
    listing.errorLine = pd.files.input.lineNumber();
    // A continuation code that asks for another problem, then the end of the
    // file where its title should be.
    if (listing.problems.size() > 1 && listing.problems.back().title.empty() &&
        listing.error.find("TITLE RECORD") != std::string::npos) {
      listing.missingProblem = true;
      listing.problems.pop_back();
    }
  } catch (const std::exception& e) {
    listing.error = std::string("INTERNAL ERROR -- ") + e.what();
  }
  pd.files.input.setObserver(nullptr);
  if (listing.readable) {
    std::string line;
    while (pd.files.input.nextLine(line)) {
      if (trimmedText(line).empty()) continue;
      if (listing.leftoverLines == 0) listing.firstLeftoverLine = pd.files.input.lineNumber();
      ++listing.leftoverLines;
    }
  }
  return listing;
}

// The cross sections of the deck `text`, whose input source `data` has open.
DeckSections sectionsOfOpened(QuietData& data, const std::string& text) {
  DeckSections deck;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') {
        deck.crlf = true;
        line.pop_back();
      }
      deck.lines.push_back(line);
    }
  }
  ProblemData& pd = *data.pd;
  ReadingWalk walk(pd, nullptr, &deck);
  try {
    walkProblems(walk);
    deck.readable = true;
  } catch (const RunStop& stop) {
    deck.error = stopMessage(pd, stop);
    if (deck.error.empty())
      deck.error = "the run would stop at input line " + std::to_string(pd.files.input.lineNumber());
  } catch (const std::exception& e) {
    deck.error = std::string("INTERNAL ERROR -- ") + e.what();
  }
  return deck;
}

}  // namespace

DeckListing listDeck(const std::string& path) {
  try {
    QuietData data;
    if (!data.pd->files.input.open(path)) {
      DeckListing listing;
      listing.error = "cannot open the input data file " + path;
      return listing;
    }
    return listOpened(data);
  } catch (...) {
    DeckListing listing;
    listing.error = "INTERNAL ERROR -- the deck could not be listed";
    return listing;
  }
}

DeckListing listDeckText(const std::string& text) {
  try {
    QuietData data;
    data.pd->files.input.openText(text);
    return listOpened(data);
  } catch (...) {
    DeckListing listing;
    listing.error = "INTERNAL ERROR -- the deck could not be listed";
    return listing;
  }
}

DeckSections readDeckSections(const std::string& path) {
  try {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream os;
    if (f) os << f.rdbuf();
    QuietData data;
    if (!f || !data.pd->files.input.open(path)) {
      DeckSections deck;
      deck.error = "cannot open the input data file " + path;
      return deck;
    }
    return sectionsOfOpened(data, os.str());
  } catch (...) {
    DeckSections deck;
    deck.error = "INTERNAL ERROR -- the deck's sections could not be read";
    return deck;
  }
}

DeckSections readDeckSectionsText(const std::string& text) {
  try {
    QuietData data;
    data.pd->files.input.openText(text);
    return sectionsOfOpened(data, text);
  } catch (...) {
    DeckSections deck;
    deck.error = "INTERNAL ERROR -- the deck's sections could not be read";
    return deck;
  }
}

// ---------------------------------------------------------------------------

struct DeckRecordReader::Source {
  LineSource in;
};

DeckRecordReader::DeckRecordReader() : source_(std::make_unique<Source>()) {}
DeckRecordReader::~DeckRecordReader() = default;

bool DeckRecordReader::open(const std::string& path) {
  error_.clear();
  try {
    return source_->in.open(path);
  } catch (...) {
    return false;
  }
}

void DeckRecordReader::openText(std::string text) {
  error_.clear();
  try {
    source_->in.openText(std::move(text));
  } catch (...) {
    error_ = "the deck could not be held in memory";
  }
}

bool DeckRecordReader::read(std::string_view group, std::span<const Target> targets, std::string* rest) {
  try {
    readFree(source_->in, group, targets, rest);
    return true;
  } catch (const RunStop& stop) {
    error_ = stop.message;
  } catch (const std::exception& e) {
    error_ = std::string("INTERNAL ERROR -- ") + e.what();
  }
  return false;
}

bool DeckRecordReader::readText(std::string_view group, size_t width, std::string& text) {
  try {
    text = readFixedText(source_->in, group, width);
    return true;
  } catch (const RunStop& stop) {
    error_ = stop.message;
  } catch (const std::exception& e) {
    error_ = std::string("INTERNAL ERROR -- ") + e.what();
  }
  return false;
}

int DeckRecordReader::lineNumber() const { return source_->in.lineNumber(); }
const std::string& DeckRecordReader::error() const { return error_; }

}  // namespace torvek
