/*
 * Converts between deck text and the model's Record structures in both directions, driving the
 * engine's problem walk with one set of hooks for reading and one for writing, so both follow the
 * same record order. ReadWalk fills a Deck through a Reader that wraps a DeckRecordReader; a
 * record that fails to read throws UnreadRecord, which readFrom turns into an error message.
 * WriteWalk prints each problem's records back, optionally noting which Record produced each line.
 * Counts held in records already read decide how many later records are read, and the writer
 * repeats the same branch tests so its output follows the order the reader expects.
 */
#include "model_deck.h"

#include <charconv>

#include "torvek/deck.h"
#include "torvek/problem_walk.h"

namespace torvek_model {

namespace {

using Target = torvek::DeckRecordReader::Target;

// Titles are read at this width and cut to it on writing.
constexpr size_t kTitleWidth = 70;

// The text the engine skips after a record's values, without its comment
// mark: "0 30 1   ! upper section" keeps "upper section".
std::string commentOf(const std::string& rest) {
  // Skips leading blanks and commas, then one comment mark and the blanks after it, and trims
  // trailing blanks and carriage returns: "  ,! x " gives "x".
  size_t b = 0;
  while (b < rest.size() && (rest[b] == ' ' || rest[b] == '\t' || rest[b] == ',')) ++b;
  if (b < rest.size() && (rest[b] == '!' || rest[b] == '#' || rest[b] == '/')) {
    ++b;
    while (b < rest.size() && (rest[b] == ' ' || rest[b] == '\t')) ++b;
  }
  size_t e = rest.size();
  while (e > b && (rest[e - 1] == ' ' || rest[e - 1] == '\t' || rest[e - 1] == '\r')) --e;
  return rest.substr(b, e - b);
}

// A record that does not read: the reader's message ends the reading.
struct UnreadRecord {
  std::string message;
};

struct Reader {
  torvek::DeckRecordReader& in;

  // Reads one record of `def`, starting from the values of `start` (the
  // engine keeps a field's earlier value for a null value or after a slash).
  Record read(const RecordDef& def, const Record* start = nullptr) {
    // The earlier values are copied only when `start` was read with the same definition; otherwise
    // a fresh Record(def) is used. The comment is cleared so an earlier record's comment never
    // carries over.
    Record rec = start != nullptr && start->def == &def ? *start : Record(def);
    rec.comment.clear();
    // Each target points into rec.values, so the reader writes straight into the record; the
    // values vector must not be resized after this.
    std::vector<Target> targets;
    for (Value& v : rec.values) {
      if (auto* ip = std::get_if<int32_t>(&v))
        targets.emplace_back(ip);
      else if (auto* dp = std::get_if<double>(&v))
        targets.emplace_back(dp);
      else
        targets.emplace_back(std::get_if<std::string>(&v));
    }
    std::string rest;
    const std::string group = recordGroup(def);
    // On success the reader leaves the text after the values in `rest`; on failure the throw
    // carries the reader's message and stops the whole walk.
    if (!in.read(group, std::span<const Target>(targets.data(), targets.size()), &rest)) throw UnreadRecord{in.error()};
    rec.line = in.lineNumber();
    rec.comment = commentOf(rest);
    return rec;
  }
  std::vector<Record> readMany(const RecordDef& def, int32_t count) {
    std::vector<Record> out;
    for (int32_t k = 0; k < count; ++k) out.push_back(read(def));
    return out;
  }
  std::string readTitle() {
    std::string title;
    if (!in.readText("TITLE RECORD", kTitleWidth, title)) throw UnreadRecord{in.error()};
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
  }
};

void readCrossSection(Reader& r, CrossSectionRecords& cs) {
  cs.A = r.read(recs::CrossA);
  cs.B = r.read(recs::CrossB);
  // The linear layout reads E and F only when field 11 of D is at least 1; the nonlinear layout
  // reads N1 to N10 with their repeated records.
  if (!cs.nonlinear()) {
    cs.C = r.read(recs::CrossC);
    cs.D = r.read(recs::CrossD);
    if (cs.D.i(11) >= 1) {
      cs.E = r.read(recs::CrossE);
      cs.F = r.read(recs::CrossF);
    }
    cs.G = r.read(recs::CrossG);
    cs.H = r.read(recs::CrossH);
    return;
  }
  cs.N1 = r.read(recs::N1);
  cs.N2 = r.read(recs::N2);
  cs.N3 = r.read(recs::N3);
  cs.N4 = r.read(recs::N4);
  cs.N5 = r.read(recs::N5);
  cs.N6 = r.read(recs::N6);
  // Counts come from records already read: field 4 of N5 for bars, field 4 of N7 for strands,
  // field 0 of N8 for its values; a zero or negative count reads nothing.
  cs.bars = r.readMany(recs::Bar, cs.N5.i(4));
  cs.N7 = r.read(recs::N7);
  cs.strands = r.readMany(recs::Strand, cs.N7.i(4));
  cs.N8 = r.read(recs::N8);
  cs.n8Values = r.readMany(recs::N8Value, cs.N8.i(0));
  cs.N9 = r.read(recs::N9);
  cs.N10 = r.read(recs::N10);
  // N10's values are read only when its fields 2 and 3 are both positive, field 2 giving their
  // number.
  if (cs.N10.i(2) > 0 && cs.N10.i(3) > 0) cs.n10Values = r.readMany(recs::N10Value, cs.N10.i(2));
}

MomentCurvatureSet readSet(Reader& r, const RecordDef& thrustDef) {
  MomentCurvatureSet set;
  set.thrust = r.read(thrustDef);
  set.count = r.read(recs::EiCount);
  // Field 1 of the count record gives the number of points that follow.
  set.points = r.readMany(recs::EiPoint, set.count.i(1));
  return set;
}

// What decides the record groups that follow a control record.
torvek::ProblemShape shapeOf(const Record& c) {
  // The walk uses these control fields to choose which groups follow and how many rows some of
  // them have.
  torvek::ProblemShape s;
  s.numPyModFactors = c.i(cPyMod);
  s.earthPressureOption = c.i(cEarthPressure);
  s.pyCurveOption = c.i(cPyOption);
  s.numUserPyCurves = c.i(cUserPy);
  s.stageOption = c.i(cStage);
  return s;
}

// Reads a deck into the model's records, group by group in the run's record
// order. Control and geometry records start from the values of the problem
// before, as the engine carries them.
class ReadWalk : public torvek::ProblemWalkHooks {
 public:
  ReadWalk(Reader& r, Deck& deck) : r_(r), deck_(deck) {}

  void startProblem() { deck_.problems.emplace_back(); }
  void title() {
    ProblemRecords& p = problem();
    p.title = r_.readTitle();
    p.titleLine = r_.in.lineNumber();
  }
  torvek::ProblemShape controlRecord() {
    const ProblemRecords* before = previous();
    // The previous problem's control record supplies the values a null field keeps; the first
    // problem has none and starts from a fresh record.
    problem().control = r_.read(recs::Control, before ? &before->control : nullptr);
    return shapeOf(problem().control);
  }
  bool geometry(const torvek::ProblemShape&) {
    const ProblemRecords* before = previous();
    ProblemRecords& p = problem();
    p.geometry = r_.read(recs::Geometry, before ? &before->geometry : nullptr);
    // endsRun stays true unless endProblem later sets it; the returned test on gMaxIterations
    // tells the walk whether the problem goes on.
    p.endsRun = true;
    return p.geometry.i(gMaxIterations) >= 0;
  }
  bool specifiedPoints(const torvek::ProblemShape&) {
    ProblemRecords& p = problem();
    // A negative count means the group is absent and false goes back to the walk; zero reads no
    // records but returns true.
    if (p.control.i(cSpecified) < 0) return false;
    p.points = r_.readMany(recs::SpecifiedPoint, p.control.i(cSpecified));
    return true;
  }
  void wallSections(const torvek::ProblemShape&) {
    ProblemRecords& p = problem();
    const Record& c = p.control;
    p.wallSections = r_.readMany(recs::WallSection, c.i(cWallSections));
    // Cross sections come first, then the optional user EI sets, then one section table per cross
    // section, so the cross-section count drives two loops.
    for (int32_t k = 0; k < c.i(cCrossSections); ++k) {
      p.crossSections.emplace_back();
      readCrossSection(r_, p.crossSections.back());
    }
    if (c.i(cNonlinearEi) > 0) {
      p.userEiHeader = r_.read(recs::UserEiHeader);
      for (int32_t k = 0; k < c.i(cNonlinearEi); ++k) p.userEiSets.push_back(readSet(r_, recs::UserEiThrust));
    }
    for (int32_t k = 0; k < c.i(cCrossSections); ++k) {
      SectionTable t;
      t.header = r_.read(recs::EiTableHeader);
      // Field 1 of each table header gives its number of moment-curvature sets.
      for (int32_t s = 0; s < t.header.i(1); ++s) t.sets.push_back(readSet(r_, recs::EiSetThrust));
      p.sectionTables.push_back(std::move(t));
    }
  }
  void stiffnessAndLoads(const torvek::ProblemShape&) {
    ProblemRecords& p = problem();
    const Record& c = p.control;
    p.loadCount = r_.read(recs::LoadCount);
    p.loads = r_.readMany(recs::Load, p.loadCount.i(0));
    p.restraintCount = r_.read(recs::RestraintCount);
    p.restraints = r_.readMany(recs::Restraint, p.restraintCount.i(0));
    p.tieBacks = r_.readMany(recs::TieBack, c.i(cTieBacks));
    p.struts = r_.readMany(recs::Strut, c.i(cStruts));
    if (c.i(cWales) > 0) {
      p.walesCount = r_.read(recs::WalesCount);
      p.wales = r_.readMany(recs::Wales, p.walesCount.i(0));
    }
  }
  void reductionFactors(const torvek::ProblemShape& s) {
    ProblemRecords& p = problem();
    p.rf0 = r_.read(recs::RF0);
    // The number of rows comes from the shape's numPyModFactors, not from a count record of this
    // group.
    p.rfRows = r_.readMany(recs::RFRow, s.numPyModFactors);
  }
  void pressureTable(const torvek::ProblemShape&) {
    ProblemRecords& p = problem();
    p.pressureCount = r_.read(recs::PressureCount);
    p.pressureRows = r_.readMany(recs::PressureRow, p.pressureCount.i(0));
  }
  void wallInformation(const torvek::ProblemShape&) {
    ProblemRecords& p = problem();
    p.hasWallInformation = true;
    p.w1 = r_.read(recs::W1);
    p.w2 = r_.read(recs::W2);
    p.w3 = r_.read(recs::W3);
    p.surcharges = r_.readMany(recs::W4, p.w3.i(0));
    p.s0 = r_.read(recs::S0);
    // Each soil layer is three records, S1 to S3; field 0 of S0 gives the number of layers.
    for (int32_t k = 0; k < p.s0.i(0); ++k) {
      SoilLayerRecords l;
      l.S1 = r_.read(recs::S1);
      l.S2 = r_.read(recs::S2);
      l.S3 = r_.read(recs::S3);
      p.layers.push_back(std::move(l));
    }
  }
  void userPyCurves(const torvek::ProblemShape& s) {
    ProblemRecords& p = problem();
    for (int32_t k = 0; k < s.numUserPyCurves; ++k) {
      PyCurveRecords curve;
      curve.header = r_.read(recs::PyCurve);
      curve.points = r_.readMany(recs::PyPoint, curve.header.i(1));
      p.pyCurves.push_back(std::move(curve));
    }
  }
  int32_t continuationCode(const torvek::ProblemShape&) {
    problem().continuation = r_.read(recs::Continuation);
    // Field 0 of the continuation record goes back to the walk, which decides from it whether
    // another problem follows.
    return problem().continuation.i(0);
  }
  void endProblem(const torvek::ProblemShape&, bool last) { problem().endsRun = last; }

 private:
  ProblemRecords& problem() { return deck_.problems.back(); }
  // startProblem has already pushed the current problem, so the one before it sits at n - 2 and
  // needs at least two entries.
  const ProblemRecords* previous() const {
    const size_t n = deck_.problems.size();
    return n >= 2 ? &deck_.problems[n - 2] : nullptr;
  }
  Reader& r_;
  Deck& deck_;
};

bool readFrom(torvek::DeckRecordReader& in, const std::string& name, Deck& deck, std::string& error) {
  Reader r{in};
  // On failure the deck keeps the problems read up to the failing record.
  deck.problems.clear();
  ReadWalk walk(r, deck);
  try {
    torvek::walkProblems(walk);
  } catch (const UnreadRecord& stop) {
    const std::string& m = stop.message;
    // A leading "ERROR -- " (9 characters) is dropped and the source name put first: "ERROR -- bad
    // value" in a.dat becomes "a.dat: bad value".
    error = name + ": " + (m.rfind("ERROR -- ", 0) == 0 ? m.substr(9) : m);
    return false;
  }
  return true;
}

// Limits of the engine's records that the counts must respect to be written.
void appendValue(std::string& out, const Value& v) {
  // Strings are quoted with each inner quote doubled: it's becomes 'it''s'.
  if (auto* ip = std::get_if<int32_t>(&v)) {
    out += std::to_string(*ip);
  } else if (auto* dp = std::get_if<double>(&v)) {
    out += deckNumber(*dp);
  } else {
    const std::string& s = std::get<std::string>(v);
    out += '\'';
    for (char ch : s) {
      if (ch == '\'') out += '\'';
      out += ch;
    }
    out += '\'';
  }
}

// Writes the records of a deck's problems back as deck text, group by group
// in the run's record order, noting when asked which record stands on each
// line (nullptr for a title line).
class WriteWalk : public torvek::ProblemWalkHooks {
 public:
  WriteWalk(std::string& out, std::vector<const Record*>* lines) : out_(out), lines_(lines) {}

  // The problem the next walk writes.
  void use(const ProblemRecords& p) { p_ = &p; }

  void title() {
    // A nullptr entry in lines marks a title line, which has no Record.
    out_ += p_->title.substr(0, kTitleWidth) + '\n';
    if (lines_ != nullptr) lines_->push_back(nullptr);
  }
  torvek::ProblemShape controlRecord() {
    record(p_->control);
    return shapeOf(p_->control);
  }
  bool geometry(const torvek::ProblemShape&) {
    record(p_->geometry);
    return p_->geometry.i(gMaxIterations) >= 0;
  }
  bool specifiedPoints(const torvek::ProblemShape&) {
    // The same test as the reader's, so a negative count writes no records.
    if (p_->control.i(cSpecified) < 0) return false;
    all(p_->points);
    return true;
  }
  void wallSections(const torvek::ProblemShape&) {
    const ProblemRecords& p = *p_;
    all(p.wallSections);
    for (const CrossSectionRecords& cs : p.crossSections) crossSection(cs);
    // The records written follow the vectors, not the counts in the header records, so a caller
    // that changes one must keep the other in step for the text to read back.
    if (p.control.i(cNonlinearEi) > 0) {
      record(p.userEiHeader);
      for (const MomentCurvatureSet& s : p.userEiSets) set(s);
    }
    for (const SectionTable& t : p.sectionTables) {
      record(t.header);
      for (const MomentCurvatureSet& s : t.sets) set(s);
    }
  }
  void stiffnessAndLoads(const torvek::ProblemShape&) {
    const ProblemRecords& p = *p_;
    record(p.loadCount);
    all(p.loads);
    record(p.restraintCount);
    all(p.restraints);
    all(p.tieBacks);
    all(p.struts);
    if (p.control.i(cWales) > 0) {
      record(p.walesCount);
      all(p.wales);
    }
  }
  void reductionFactors(const torvek::ProblemShape&) {
    record(p_->rf0);
    all(p_->rfRows);
  }
  void pressureTable(const torvek::ProblemShape&) {
    record(p_->pressureCount);
    all(p_->pressureRows);
  }
  void wallInformation(const torvek::ProblemShape&) {
    const ProblemRecords& p = *p_;
    record(p.w1);
    record(p.w2);
    record(p.w3);
    all(p.surcharges);
    record(p.s0);
    for (const SoilLayerRecords& l : p.layers) {
      record(l.S1);
      record(l.S2);
      record(l.S3);
    }
  }
  void userPyCurves(const torvek::ProblemShape&) {
    for (const PyCurveRecords& curve : p_->pyCurves) {
      record(curve.header);
      all(curve.points);
    }
  }
  int32_t continuationCode(const torvek::ProblemShape&) {
    record(p_->continuation);
    return p_->continuation.i(0);
  }

 private:
  void record(const Record& rec) {
    // The entry is pushed before the line is written, so entry k of lines matches line k of the
    // text; the pointers stay valid only while the deck is unchanged.
    if (lines_ != nullptr) lines_->push_back(&rec);
    for (size_t k = 0; k < rec.values.size(); ++k) {
      if (k > 0) out_ += ' ';
      appendValue(out_, rec.values[k]);
    }
    // The engine skips what follows the last value of a record.
    if (!rec.comment.empty()) out_ += "   ! " + rec.comment;
    out_ += '\n';
  }
  void all(const std::vector<Record>& rs) {
    for (const Record& r : rs) record(r);
  }
  void set(const MomentCurvatureSet& s) {
    record(s.thrust);
    record(s.count);
    all(s.points);
  }
  void crossSection(const CrossSectionRecords& cs) {
    record(cs.A);
    record(cs.B);
    if (!cs.nonlinear()) {
      record(cs.C);
      record(cs.D);
      // Mirrors the reader's branch, so E and F are written only where they would be read.
      if (cs.D.i(11) >= 1) {
        record(cs.E);
        record(cs.F);
      }
      record(cs.G);
      record(cs.H);
      return;
    }
    for (const Record* r : {&cs.N1, &cs.N2, &cs.N3, &cs.N4, &cs.N5, &cs.N6}) record(*r);
    all(cs.bars);
    record(cs.N7);
    all(cs.strands);
    record(cs.N8);
    all(cs.n8Values);
    record(cs.N9);
    record(cs.N10);
    // All n10Values are written, whereas the reader takes them only when N10's fields 2 and 3 are
    // positive.
    all(cs.n10Values);
  }

  std::string& out_;
  std::vector<const Record*>* lines_;
  const ProblemRecords* p_ = nullptr;
};

// One WriteWalk serves every problem, pointed at each in turn by use() before walkProblem runs on
// it.
std::string writeProblems(const Deck& deck, std::vector<const Record*>* lines) {
  std::string out;
  WriteWalk walk(out, lines);
  for (const ProblemRecords& p : deck.problems) {
    walk.use(p);
    torvek::walkProblem(walk);
  }
  return out;
}

}  // namespace

std::string deckNumber(double v) {
  // The shortest text that reads back to the same double; plain decimals
  // (29000000, 0.0001) where they are short, the exponent form otherwise.
  char buf[400];
  // The fixed form is kept when it is at most 12 characters: 29000000 stays "29000000", while 1e20
  // (21 characters fixed) becomes "1e+20". The buffer is large enough for the fixed form of any
  // double.
  auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (fixed.ec == std::errc() && fixed.ptr - buf <= 12) return std::string(buf, fixed.ptr);
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

bool readDeckRecords(const std::string& path, Deck& deck, std::string& error) {
  torvek::DeckRecordReader in;
  // An open failure yields this message; nothing is read and the deck is left as it was.
  if (!in.open(path)) {
    error = path + ": cannot be read";
    return false;
  }
  return readFrom(in, path, deck, error);
}

bool readDeckRecordsText(const std::string& text, const std::string& name, Deck& deck, std::string& error) {
  torvek::DeckRecordReader in;
  in.openText(text);
  return readFrom(in, name, deck, error);
}

std::string writeDeck(const Deck& deck) { return writeProblems(deck, nullptr); }

std::string writeDeck(const Deck& deck, std::vector<const Record*>& lines) {
  // The vector is cleared so its entries line up with the lines of the returned text.
  lines.clear();
  return writeProblems(deck, &lines);
}

}  // namespace torvek_model
