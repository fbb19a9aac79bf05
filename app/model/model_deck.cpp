#include "model_deck.h"

#include <charconv>
#include <functional>

#include "text/free_format.h"
#include "text/run_stop.h"

namespace torvek_model {

namespace {

using torvek::FreeTarget;
using torvek::LineSource;

constexpr size_t kTitleWidth = 70;

// The text the engine skips after a record's values, without its comment
// mark: "0 30 1   ! upper section" keeps "upper section".
std::string commentOf(const std::string& rest) {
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

struct Reader {
  LineSource& in;

  // Reads one record of `def`, starting from the values of `start` (the
  // engine keeps a field's earlier value for a null value or after a slash).
  Record read(const RecordDef& def, const Record* start = nullptr) {
    Record rec = start != nullptr && start->def == &def ? *start : Record(def);
    rec.comment.clear();
    std::vector<FreeTarget> targets;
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
    torvek::readFree(in, group, std::span<const FreeTarget>(targets.data(), targets.size()), &rest);
    rec.line = in.lineNumber();
    rec.comment = commentOf(rest);
    return rec;
  }
  std::vector<Record> readMany(const RecordDef& def, int32_t count) {
    std::vector<Record> out;
    for (int32_t k = 0; k < count; ++k) out.push_back(read(def));
    return out;
  }
};

void readCrossSection(Reader& r, CrossSectionRecords& cs) {
  cs.A = r.read(recs::CrossA);
  cs.B = r.read(recs::CrossB);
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
  cs.bars = r.readMany(recs::Bar, cs.N5.i(4));
  cs.N7 = r.read(recs::N7);
  cs.strands = r.readMany(recs::Strand, cs.N7.i(4));
  cs.N8 = r.read(recs::N8);
  cs.n8Values = r.readMany(recs::N8Value, cs.N8.i(0));
  cs.N9 = r.read(recs::N9);
  cs.N10 = r.read(recs::N10);
  if (cs.N10.i(2) > 0 && cs.N10.i(3) > 0) cs.n10Values = r.readMany(recs::N10Value, cs.N10.i(2));
}

MomentCurvatureSet readSet(Reader& r, const RecordDef& thrustDef) {
  MomentCurvatureSet set;
  set.thrust = r.read(thrustDef);
  set.count = r.read(recs::EiCount);
  set.points = r.readMany(recs::EiPoint, set.count.i(1));
  return set;
}

// One problem; returns with p.endsRun telling whether the run goes on.
void readProblem(Reader& r, ProblemRecords& p, const ProblemRecords* previous) {
  std::string title = torvek::readFixedText(r.in, "TITLE RECORD", kTitleWidth);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  p.title = title;
  p.titleLine = r.in.lineNumber();
  p.control = r.read(recs::Control, previous ? &previous->control : nullptr);
  p.geometry = r.read(recs::Geometry, previous ? &previous->geometry : nullptr);
  const Record& c = p.control;
  p.endsRun = true;
  if (p.geometry.i(gMaxIterations) < 0) return;
  if (c.i(cSpecified) < 0) return;
  p.points = r.readMany(recs::SpecifiedPoint, c.i(cSpecified));
  p.wallSections = r.readMany(recs::WallSection, c.i(cWallSections));
  for (int32_t k = 0; k < c.i(cCrossSections); ++k) {
    p.crossSections.emplace_back();
    readCrossSection(r, p.crossSections.back());
  }
  if (c.i(cNonlinearEi) > 0) {
    p.userEiHeader = r.read(recs::UserEiHeader);
    for (int32_t k = 0; k < c.i(cNonlinearEi); ++k) p.userEiSets.push_back(readSet(r, recs::UserEiThrust));
  }
  for (int32_t k = 0; k < c.i(cCrossSections); ++k) {
    SectionTable t;
    t.header = r.read(recs::EiTableHeader);
    for (int32_t s = 0; s < t.header.i(1); ++s) t.sets.push_back(readSet(r, recs::EiSetThrust));
    p.sectionTables.push_back(std::move(t));
  }
  p.loadCount = r.read(recs::LoadCount);
  p.loads = r.readMany(recs::Load, p.loadCount.i(0));
  p.restraintCount = r.read(recs::RestraintCount);
  p.restraints = r.readMany(recs::Restraint, p.restraintCount.i(0));
  p.tieBacks = r.readMany(recs::TieBack, c.i(cTieBacks));
  p.struts = r.readMany(recs::Strut, c.i(cStruts));
  if (c.i(cWales) > 0) {
    p.walesCount = r.read(recs::WalesCount);
    p.wales = r.readMany(recs::Wales, p.walesCount.i(0));
  }
  if (c.i(cPyMod) > 0) {
    p.rf0 = r.read(recs::RF0);
    p.rfRows = r.readMany(recs::RFRow, c.i(cPyMod));
  }
  if (c.i(cEarthPressure) == 1) {
    p.pressureCount = r.read(recs::PressureCount);
    p.pressureRows = r.readMany(recs::PressureRow, p.pressureCount.i(0));
  }
  if (readsWallInformation(c)) {
    p.hasWallInformation = true;
    p.w1 = r.read(recs::W1);
    p.w2 = r.read(recs::W2);
    p.w3 = r.read(recs::W3);
    p.surcharges = r.readMany(recs::W4, p.w3.i(0));
    p.s0 = r.read(recs::S0);
    for (int32_t k = 0; k < p.s0.i(0); ++k) {
      SoilLayerRecords l;
      l.S1 = r.read(recs::S1);
      l.S2 = r.read(recs::S2);
      l.S3 = r.read(recs::S3);
      p.layers.push_back(std::move(l));
    }
  }
  if (readsUserPyCurves(c)) {
    for (int32_t k = 0; k < c.i(cUserPy); ++k) {
      PyCurveRecords curve;
      curve.header = r.read(recs::PyCurve);
      curve.points = r.readMany(recs::PyPoint, curve.header.i(1));
      p.pyCurves.push_back(std::move(curve));
    }
  }
  p.continuation = r.read(recs::Continuation);
  const int32_t code = p.continuation.i(0);
  p.endsRun = code == c.i(cStage) || code == 0;
}

bool readFrom(LineSource& in, const std::string& name, Deck& deck, std::string& error) {
  Reader r{in};
  deck.problems.clear();
  try {
    for (;;) {
      ProblemRecords p;
      readProblem(r, p, deck.problems.empty() ? nullptr : &deck.problems.back());
      deck.problems.push_back(std::move(p));
      if (deck.problems.back().endsRun) break;
    }
  } catch (const torvek::RunStop& stop) {
    std::string m = stop.message;
    error = name + ": " + (m.rfind("ERROR -- ", 0) == 0 ? m.substr(9) : m);
    return false;
  }
  return true;
}

// Limits of the engine's records that the counts must respect to be written.
void appendValue(std::string& out, const Value& v) {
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

// Which record stands on each line written so far (when asked for).
thread_local std::vector<const Record*>* lineRecords = nullptr;

void writeRecord(std::string& out, const Record& rec) {
  if (lineRecords != nullptr) lineRecords->push_back(&rec);
  for (size_t k = 0; k < rec.values.size(); ++k) {
    if (k > 0) out += ' ';
    appendValue(out, rec.values[k]);
  }
  // The engine skips what follows the last value of a record.
  if (!rec.comment.empty()) out += "   ! " + rec.comment;
  out += '\n';
}

void writeAll(std::string& out, const std::vector<Record>& rs) {
  for (const Record& r : rs) writeRecord(out, r);
}

void writeSet(std::string& out, const MomentCurvatureSet& set) {
  writeRecord(out, set.thrust);
  writeRecord(out, set.count);
  writeAll(out, set.points);
}

void writeProblem(std::string& out, const ProblemRecords& p) {
  out += p.title.substr(0, kTitleWidth) + '\n';
  if (lineRecords != nullptr) lineRecords->push_back(nullptr);
  writeRecord(out, p.control);
  writeRecord(out, p.geometry);
  const Record& c = p.control;
  if (p.geometry.i(gMaxIterations) < 0 || c.i(cSpecified) < 0) return;
  writeAll(out, p.points);
  writeAll(out, p.wallSections);
  for (const CrossSectionRecords& cs : p.crossSections) {
    writeRecord(out, cs.A);
    writeRecord(out, cs.B);
    if (!cs.nonlinear()) {
      writeRecord(out, cs.C);
      writeRecord(out, cs.D);
      if (cs.D.i(11) >= 1) {
        writeRecord(out, cs.E);
        writeRecord(out, cs.F);
      }
      writeRecord(out, cs.G);
      writeRecord(out, cs.H);
    } else {
      for (const Record* r : {&cs.N1, &cs.N2, &cs.N3, &cs.N4, &cs.N5, &cs.N6}) writeRecord(out, *r);
      writeAll(out, cs.bars);
      writeRecord(out, cs.N7);
      writeAll(out, cs.strands);
      writeRecord(out, cs.N8);
      writeAll(out, cs.n8Values);
      writeRecord(out, cs.N9);
      writeRecord(out, cs.N10);
      writeAll(out, cs.n10Values);
    }
  }
  if (c.i(cNonlinearEi) > 0) {
    writeRecord(out, p.userEiHeader);
    for (const MomentCurvatureSet& s : p.userEiSets) writeSet(out, s);
  }
  for (const SectionTable& t : p.sectionTables) {
    writeRecord(out, t.header);
    for (const MomentCurvatureSet& s : t.sets) writeSet(out, s);
  }
  writeRecord(out, p.loadCount);
  writeAll(out, p.loads);
  writeRecord(out, p.restraintCount);
  writeAll(out, p.restraints);
  writeAll(out, p.tieBacks);
  writeAll(out, p.struts);
  if (c.i(cWales) > 0) {
    writeRecord(out, p.walesCount);
    writeAll(out, p.wales);
  }
  if (c.i(cPyMod) > 0) {
    writeRecord(out, p.rf0);
    writeAll(out, p.rfRows);
  }
  if (c.i(cEarthPressure) == 1) {
    writeRecord(out, p.pressureCount);
    writeAll(out, p.pressureRows);
  }
  if (readsWallInformation(c)) {
    writeRecord(out, p.w1);
    writeRecord(out, p.w2);
    writeRecord(out, p.w3);
    writeAll(out, p.surcharges);
    writeRecord(out, p.s0);
    for (const SoilLayerRecords& l : p.layers) {
      writeRecord(out, l.S1);
      writeRecord(out, l.S2);
      writeRecord(out, l.S3);
    }
  }
  if (readsUserPyCurves(c)) {
    for (const PyCurveRecords& curve : p.pyCurves) {
      writeRecord(out, curve.header);
      writeAll(out, curve.points);
    }
  }
  writeRecord(out, p.continuation);
}

}  // namespace

std::string deckNumber(double v) {
  // The shortest text that reads back to the same double; plain decimals
  // (29000000, 0.0001) where they are short, the exponent form otherwise.
  char buf[400];
  auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (fixed.ec == std::errc() && fixed.ptr - buf <= 12) return std::string(buf, fixed.ptr);
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

bool readDeck(const std::string& path, Deck& deck, std::string& error) {
  LineSource in;
  if (!in.open(path)) {
    error = path + ": cannot be read";
    return false;
  }
  return readFrom(in, path, deck, error);
}

bool readDeckText(const std::string& text, const std::string& name, Deck& deck, std::string& error) {
  LineSource in;
  in.openText(text);
  return readFrom(in, name, deck, error);
}

std::string writeDeck(const Deck& deck) {
  std::string out;
  for (const ProblemRecords& p : deck.problems) writeProblem(out, p);
  return out;
}

std::string writeDeck(const Deck& deck, std::vector<const Record*>& lines) {
  lines.clear();
  lineRecords = &lines;
  std::string out = writeDeck(deck);
  lineRecords = nullptr;
  return out;
}

}  // namespace torvek_model
