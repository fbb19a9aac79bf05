#include "results/results_collector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "input/nonlinear_ei.h"
#include "pycurves/pygen.h"
#include "pycurves/soil_model.h"
#include "text/free_format.h"
#include "text/run_stop.h"

namespace torvek {

namespace {

using api::AnchorResult;
using api::Extreme;
using api::MomentCurvatureResult;
using api::PressureRow;
using api::ProblemResults;
using api::ProfileFileRow;
using api::PyCurveResult;
using api::PyLayerInfo;
using api::SoilLayerInfo;
using StationRow = api::StationResult;

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Trimmed, each run of blanks inside made one: the report's words as a phrase.
std::string squeezed(std::string_view s) {
  std::string out;
  for (char c : trimmed(s)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// The report's message lines the collector keeps. A write is formatted for
// the collector only when its layout or one of its texts holds one of these.
constexpr std::string_view kWatched[] = {"WARNING",
                                         "ERROR",
                                         "TOO MUCH DATA",
                                         "RUN STOPPED",
                                         "END OF ANALYSIS",
                                         "ANALYSIS COMPLETED",
                                         "DEFLECTION EXCEEDED",
                                         "MAXIMUM NUMBER OF ITERATIONS",
                                         "SOLUTION NOT CLOSED"};

bool holdsWatched(std::string_view text) {
  for (std::string_view w : kWatched)
    if (contains(text, w)) return true;
  return false;
}

double valueOf(const FieldValue& v) {
  return v.kind() == FieldValue::Kind::Real ? v.real() : static_cast<double>(v.integer());
}

// Station depths of the plot records are in the increment-length unit
// (inches in US customary units); the results give feet there.
double depthDivisor(int unitsCode) { return unitsCode == 1 ? 12.0 : 1.0; }

// ---------------------------------------------------------------------------
// The plot-data records of the run, problem by problem: an earth-pressure
// block ("0", or "n 1" and n rows of nine values), an optional p-y block
// ("unitsCode K", per curve "position n" and n points "y p"), and a results
// block led by a record of three values. Every kind of record has its own
// number of values, so a run that stopped in the middle of a problem still
// parses: a record of three values always opens a results block.

struct PlotCurve {
  double position = 0.0;
  std::vector<double> y, p;
};
using Record = std::span<const double>;
struct PlotSupportGroup {
  std::vector<Record> rows, wales;
};
struct PlotProblem {
  bool pressureGenerated = false;
  std::vector<Record> pressureRows;
  bool hasPyBlock = false;
  std::vector<PlotCurve> curves;
  int plotIndicator = 0, unitsCode = 0, pyUnitsCode = 0;
  bool hasResults = false;
  std::vector<Record> stations;
  PlotSupportGroup tieBacks, struts;
};

class RecordCursor {
 public:
  explicit RecordCursor(const PlotRecords& r) : r_(r) {}
  bool atEnd() const { return k_ >= r_.ends.size(); }
  size_t peekCount() const { return atEnd() ? 0 : r_.ends[k_] - start(k_); }
  Record next() {
    if (atEnd()) return {};
    const Record r(r_.values.data() + start(k_), r_.ends[k_] - start(k_));
    ++k_;
    return r;
  }

 private:
  size_t start(size_t k) const { return k == 0 ? 0 : r_.ends[k - 1]; }
  const PlotRecords& r_;
  size_t k_ = 0;
};

double at(Record r, size_t i) { return i < r.size() ? r[i] : 0.0; }

void parseSupportGroup(RecordCursor& c, PlotSupportGroup& g) {
  const int count = static_cast<int>(at(c.next(), 0));
  if (count <= 0) return;
  g.rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count && !c.atEnd(); ++i) g.rows.push_back(c.next());
  const int walesOption = static_cast<int>(at(c.next(), 0));
  if (walesOption <= 0) return;
  g.wales.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count && !c.atEnd(); ++i) g.wales.push_back(c.next());
}

std::vector<PlotProblem> parsePlotRecords(const PlotRecords& records) {
  std::vector<PlotProblem> out;
  RecordCursor c(records);
  while (!c.atEnd()) {
    PlotProblem pb;
    if (c.peekCount() != 3) {
      // Earth pressure: "0", or "n 1" and n rows.
      if (c.peekCount() == 1) {
        c.next();
      } else {
        const int n = static_cast<int>(at(c.next(), 0));
        pb.pressureGenerated = true;
        if (n > 0) pb.pressureRows.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n && !c.atEnd() && c.peekCount() == 9; ++i) pb.pressureRows.push_back(c.next());
      }
      if (c.peekCount() == 2) {
        pb.hasPyBlock = true;
        const Record head = c.next();
        pb.pyUnitsCode = static_cast<int>(at(head, 0));
        const int count = static_cast<int>(at(head, 1));
        if (count > 0) pb.curves.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count && !c.atEnd() && c.peekCount() != 3; ++k) {
          const Record h = c.next();
          PlotCurve curve;
          curve.position = at(h, 0);
          const int points = static_cast<int>(at(h, 1));
          if (points > 0) {
            curve.y.reserve(static_cast<size_t>(points));
            curve.p.reserve(static_cast<size_t>(points));
          }
          for (int j = 0; j < points && !c.atEnd() && c.peekCount() != 3; ++j) {
            const Record pt = c.next();
            curve.y.push_back(at(pt, 0));
            curve.p.push_back(at(pt, 1));
          }
          pb.curves.push_back(std::move(curve));
        }
      }
    }
    if (c.atEnd() || c.peekCount() != 3) {
      // Not a record this parse knows: what follows cannot be placed.
      if (!c.atEnd()) break;
      out.push_back(std::move(pb));
      break;
    }
    const Record head = c.next();
    pb.plotIndicator = static_cast<int>(at(head, 0));
    const int count = static_cast<int>(at(head, 1));
    pb.unitsCode = static_cast<int>(at(head, 2));
    // A leading 0 is the failure record, unless station rows follow (a
    // closed problem of stage option 0 also leads with 0).
    pb.hasResults = pb.plotIndicator != 0 || (count > 0 && c.peekCount() == 7);
    if (pb.hasResults) {
      if (count > 0) pb.stations.reserve(static_cast<size_t>(count));
      for (int s = 0; s < count && !c.atEnd(); ++s) pb.stations.push_back(c.next());
      parseSupportGroup(c, pb.tieBacks);
      parseSupportGroup(c, pb.struts);
    }
    out.push_back(std::move(pb));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Putting a problem together from what the report shows and its plot block.

std::vector<AnchorResult> anchorsOf(const PlotSupportGroup& g) {
  std::vector<AnchorResult> out;
  out.reserve(g.rows.size());
  for (const auto& r : g.rows) {
    AnchorResult a;
    a.number = static_cast<int>(at(r, 0)), a.station = static_cast<int>(at(r, 1));
    a.depth = at(r, 2), a.spacing = at(r, 3), a.area = at(r, 4), a.angle = at(r, 5);
    a.HF = at(r, 6), a.FS = at(r, 7), a.FA = at(r, 8), a.prestress = at(r, 9);
    out.push_back(a);
  }
  for (const auto& w : g.wales) {
    for (auto& a : out) {
      if (a.number != static_cast<int>(at(w, 0))) continue;
      a.wale.present = true;
      a.wale.walesSupport = static_cast<int>(at(w, 1));
      a.wale.HR = at(w, 2), a.wale.q = at(w, 3), a.wale.maxMoment = at(w, 4);
    }
  }
  return out;
}

// The plot problem is used up: its curves move into the results.
void mergePlot(ProblemResults& p, PlotProblem& pp, const std::vector<std::optional<double>>& slopes) {
  if (p.unitsCode == 0) p.unitsCode = pp.unitsCode != 0 ? pp.unitsCode : pp.pyUnitsCode;
  const double div = depthDivisor(p.unitsCode);

  if (pp.pressureGenerated) {
    p.pressure.reserve(p.pressure.size() + pp.pressureRows.size());
    for (const auto& r : pp.pressureRows) {
      PressureRow row;
      row.depth = r[0] / div;
      row.load = r[1], row.net = r[2], row.soil = r[3], row.surface = r[4], row.apparent = r[5];
      row.surcharge = r[6], row.water = r[7], row.cohesion = r[8];
      p.pressure.push_back(row);
    }
  }

  // p-y curves: user curves first, then the generated ones, five to a p-y
  // layer (their header holds the depth X).
  if (pp.hasPyBlock) {
    const double h = p.incrementLength.value_or(0.0);
    const int count = static_cast<int>(pp.curves.size());
    int index = 0;
    p.pyCurves.reserve(p.pyCurves.size() + pp.curves.size());
    for (auto& c : pp.curves) {
      PyCurveResult r;
      identifyPyCurve(p, ++index, count, c.position, h, div, r);
      r.y = std::move(c.y), r.p = std::move(c.p);
      p.pyCurves.push_back(std::move(r));
    }
  }

  p.stations.clear();
  if (pp.hasResults && !pp.stations.empty()) {
    int s = 0;
    p.stations.reserve(pp.stations.size());
    for (const auto& row : pp.stations) {
      StationRow r;
      r.station = s;
      r.depth = at(row, 0) / div;
      r.deflection = at(row, 1), r.moment = at(row, 2), r.shear = at(row, 3);
      r.netForce = at(row, 4), r.EI = at(row, 5), r.soilReaction = at(row, 6);
      if (static_cast<size_t>(s) < slopes.size() && slopes[static_cast<size_t>(s)])
        r.slope = *slopes[static_cast<size_t>(s)], r.hasSlope = true;
      p.stations.push_back(r);
      ++s;
    }
    // What the solution kept of a carried stage's supports stays with them.
    auto withInstallation = [](std::vector<AnchorResult> fresh, const std::vector<AnchorResult>& kept) {
      for (size_t i = 0; i < fresh.size() && i < kept.size(); ++i) {
        fresh[i].installDeflection = kept[i].installDeflection;
        fresh[i].installedInStage = kept[i].installedInStage;
      }
      return fresh;
    };
    p.tieBacks = withInstallation(anchorsOf(pp.tieBacks), p.tieBacks);
    p.struts = withInstallation(anchorsOf(pp.struts), p.struts);
    p.plotIndicator = pp.plotIndicator;
  }
}

// Reads the first record of an intermediate file (and with `rows`, the
// pressure profile's rows of 13 values). False when the file is not there
// or cannot be read.
bool readIntermediate(ProblemData& pd, IntermediateFile which, int32_t& count,
                      std::vector<std::array<double, 13>>* rows) {
  // A file no problem wrote: not there on disk, empty in memory.
  if (pd.files.writesNoFiles && pd.files.intermediateText[static_cast<size_t>(which)].empty()) return false;
  LineSource source;
  if (!openIntermediateForReading(pd, source, which)) return false;
  try {
    readFree(source, "INTERMEDIATE FILE COUNT", {&count});
    if (!rows) return true;
    for (int32_t k = 0; k < count; ++k) {
      std::array<double, 13> v{};
      readFree(source, "INTERMEDIATE FILE ROW",
               {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12]});
      rows->push_back(v);
    }
  } catch (const RunStop&) {
    // What was read is kept: the file ended early.
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

ResultsCollector::ResultsCollector(ProblemData& pd, api::RunResults& out) : pd_(pd), out_(out) {
  // Room for the plot records of a long wall on many curves, so that the
  // tap seldom grows its arrays while the run goes.
  plotRecords_.values.reserve(size_t{1} << 13);
  plotRecords_.ends.reserve(size_t{1} << 12);
  pd.collector = this;
  pd.files.plot.setTap(this);
  pd.files.report.setWatch(this);
}

ResultsCollector::~ResultsCollector() {
  pd_.collector = nullptr;
  pd_.files.plot.setTap(nullptr);
  pd_.files.report.setWatch(nullptr);
}

api::ProblemResults& ResultsCollector::problem() {
  if (reported_.empty()) reported_.emplace_back();
  return reported_.back();
}

void ResultsCollector::onRecord(std::span<const FieldValue> values) {
  for (const FieldValue& v : values) {
    if (v.kind() != FieldValue::Kind::Text) plotRecords_.values.push_back(valueOf(v));
  }
  plotRecords_.ends.push_back(static_cast<uint32_t>(plotRecords_.values.size()));
}

// The headings that open the blocks of a problem's echo.
constexpr std::pair<std::string_view, unsigned> kEchoHeadings[] = {
    {"6X,'HEIGHT OF WALL", 1u << 0},
    {"WALL INFORMATION", 1u << 1},
    {"LAYER  THICKNESS STRENGTH", 1u << 2},
    {"ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT", 1u << 3},
    {"ACTIVE EARTH PRESSURE OF EACH LAYER", 1u << 4},
    {"ACTIVE WATER PRESSURE OF EACH LAYER", 1u << 5},
    {"NONLINEAR EI *", 1u << 6},
    {"SOIL LAYERS AND STRENGTH DATA", 1u << 7},
    {"BASED ON SOIL MOVEMENT", 1u << 8},
};

namespace {

// What a layout tells the collector: the echo blocks it opens, whether it is
// the heading of a user p-y curve, whether its lines are watched.
struct LayoutVerdict {
  bool known = false;
  const char* data = nullptr;
  std::string text;
  unsigned blocks = 0;
  bool userCurve = false, watched = false;
};

// The report's layouts are a few hundred literals at fixed addresses: each is
// looked at once per thread (the table outlives the analyses, as the layout
// writer's cache of parsed layouts does). A layout built in a reused buffer
// shares its address with others, so the text is checked as well.
const LayoutVerdict& verdictOf(std::string_view layout) {
  constexpr size_t kSlots = 1024;
  thread_local std::vector<LayoutVerdict> verdicts(kSlots);
  const size_t slot = (reinterpret_cast<uintptr_t>(layout.data()) >> 3 ^ layout.size()) % kSlots;
  LayoutVerdict& v = verdicts[slot];
  if (v.known && v.data == layout.data() && v.text == layout) return v;
  v = LayoutVerdict{};
  v.known = true;
  v.data = layout.data();
  v.text.assign(layout);
  for (const auto& [heading, block] : kEchoHeadings)
    if (contains(layout, heading)) v.blocks |= block;
  v.userCurve = contains(layout, "FROM TO CONTD      P-MULTIPLIER");
  v.watched = holdsWatched(layout);
  return v;
}

}  // namespace

bool ResultsCollector::wants(std::string_view layout, std::span<const FieldValue> values) {
  const LayoutVerdict& verdict = verdictOf(layout);
  echoBegun_ |= verdict.blocks;
  if (verdict.userCurve) ++userCurvesEchoed_;
  if (verdict.watched) return true;
  for (const FieldValue& v : values) {
    if (v.kind() == FieldValue::Kind::Text && holdsWatched(v.text())) return true;
  }
  return false;
}

void ResultsCollector::onLine(std::string_view line) {
  const std::string t = trimmed(line);
  if (t == "END OF ANALYSIS") out_.endedNormally = true;
  if (startsWith(t, "*****") &&
      (contains(t, "ANALYSIS COMPLETED") || contains(t, "MAX ALLOWABLE DEFLECTION EXCEEDED") ||
       contains(t, "MAXIMUM NUMBER OF ITERATIONS") || contains(t, "SOLUTION NOT CLOSED"))) {
    std::string s = squeezed(t);
    while (startsWith(s, "*")) s = trimmed(s.substr(1));
    while (!s.empty() && s.back() == '*') s = trimmed(s.substr(0, s.size() - 1));
    ProblemResults& p = problem();
    p.outcomeMessages.push_back(s);
    if (contains(s, "ANALYSIS COMPLETED"))
      p.outcome = "completed";
    else if (contains(s, "DEFLECTION EXCEEDED"))
      p.outcome = "deflectionExceeded";
    else if (p.outcome.empty())
      p.outcome = "notClosed";
    return;
  }
  if (startsWith(t, "ERROR") || startsWith(t, "TOO MUCH DATA") || startsWith(t, "RUN STOPPED") ||
      startsWith(t, "INTERNAL ERROR")) {
    out_.stops.push_back(squeezed(t));
  }
  if (contains(t, "WARNING")) out_.warnings.push_back(squeezed(t));
}

// The problem's heading as the report prints it, and what it tells.
void ResultsCollector::afterControlEcho(const ProblemData& pd) {
  ProblemResults p;
  p.index = static_cast<int>(reported_.size()) + 1;
  const RunState& run = pd.run;
  std::string line;
  if (pd.control.constructionStages()) {
    line = formatLayout("(6X,'Stage No :',I2,2X,A70)", {run.problemCounter, run.firstTitle}).text;
  } else if (run.problemCounter <= 1) {
    line = formatLayout("(6X,A70)", {run.title}).text;
  } else {
    line = formatLayout("(6X,'Long Term :',2X,A70)", {run.firstTitle}).text;
  }
  if (!line.empty() && line.back() == '\n') line.pop_back();
  p.heading = squeezed(line);
  p.title = p.heading;
  p.kind = "single";
  if (startsWith(p.heading, "Stage No :")) {
    p.kind = "stage";
    const std::string rest = trimmed(p.heading.substr(10));
    const size_t end = rest.find(' ');
    const std::string number = rest.substr(0, end);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
      p.stage = std::stoi(number);
      p.title = end == std::string::npos ? std::string() : trimmed(rest.substr(end));
    }
  } else if (startsWith(p.heading, "Long Term :")) {
    p.kind = "longTerm";
    p.title = trimmed(p.heading.substr(11));
  }
  p.generatesPyCurves = run.PYgenFlag > 0;
  p.numUserPyCurves = pd.control.numUserPyCurves;
  if (pd.control.carriedStages()) out_.stagesCarried = true;
  reported_.push_back(std::move(p));
  echoBegun_ = echoTaken_ = 0;
  userCurvesEchoed_ = 0;
}

void ResultsCollector::afterEarthPressure(const ProblemData& pd) { collectEcho(pd); }

// The wall, its sections, and the generated earth pressure, block by block
// as far as the report shows them.
void ResultsCollector::collectEcho(const ProblemData& pd) {
  const unsigned blocks = echoBegun_ & ~echoTaken_;
  echoTaken_ |= blocks;
  auto has = [&](unsigned b) { return (blocks & b) != 0; };
  ProblemResults& p = problem();
  const WallGeometry& g = pd.geometry;
  const bool us = pd.control.unitsUS();
  const double ds = us ? 12.0 : 1.0;
  if (has(Geometry)) {
    p.wallHeight = us ? g.wallHeight / 12.0 : g.wallHeight;
    p.numIncrements = g.numIncrements;
    p.incrementLength = g.incrementLength;
  }

  // The moment-curvature tables, as the echo of the nonlinear sections
  // shows them: a user set k when cross section k is itself a user-defined
  // section, and set 1 of every generated table.
  const int32_t numCross = std::clamp<int32_t>(pd.control.numCrossSections, 0, kMaxCrossSections);
  auto userDefined = [](const CrossSection& cs) { return cs.isNonlinear != 0 && cs.sectionType == 10; };
  auto table = [](std::string source, int set, const MomentCurvatureSet& s) {
    return MomentCurvatureResult{std::move(source), set, s.axialThrust, s.phi, s.M};
  };
  for (int32_t k = 1; has(MomentCurvature) && k <= pd.control.nonlinearEiCount && k <= kMaxUserEiSets; ++k) {
    if (k > numCross || !userDefined(pd.sections.crossSections[k - 1])) continue;
    p.momentCurvature.push_back(table("user", k, pd.sections.userEiSets[k - 1]));
  }
  for (int32_t i = 0; has(MomentCurvature) && i < numCross; ++i) {
    const CrossSection& cs = pd.sections.crossSections[i];
    if (cs.isNonlinear == 0 || userDefined(cs) || pd.sections.eiTables[i].sets.empty()) continue;
    p.momentCurvature.push_back(table("section", i + 1, pd.sections.eiTables[i].sets[0]));
  }

  if (has(SoilMovement)) p.soilMovement = true;
  const torvek::WallInformation& w = pd.soil.wall;
  const EarthPressureData& ep = pd.earthPressure;
  if (has(WallInformation)) {
    p.excavationDepth = w.freeHeight / ds;
    p.widthActive = w.widthActive;
    p.widthResistance = w.widthPassive;
    p.waterBackfill = w.waterDepthBackfill / ds;
    p.waterExcavation = w.waterDepthExcavation / ds;
    p.backfillSlope = w.backfillSlope;
    p.excavationSlope = w.excavationSlope;
    p.uniformSurcharge = w.uniformSurfacePressure;
  }
  for (int i = 0; has(WallInformation) && i < std::clamp<int32_t>(pd.soil.numSurcharges, 0, kMaxSurcharges); ++i) {
    const torvek::Surcharge& s = pd.soil.surcharges[static_cast<size_t>(i)];
    if (s.kind < 1 || s.kind > 3) continue;
    api::Surcharge r;
    r.kind = s.kind == 1 ? "point" : s.kind == 2 ? "line" : "strip";
    r.load = s.load, r.horizontalDistance = s.x, r.verticalDistance = s.zv, r.factor = s.factor;
    if (s.kind == 3) r.stripWidth = s.width;
    p.surcharges.push_back(r);
  }
  const int n = std::clamp<int32_t>(ep.numLayers, 0, kMaxEarthPressureLayers);
  auto layer = [&](int i) -> const EarthPressureLayer& { return ep.layers[static_cast<size_t>(i)]; };
  if (has(SoilLayers)) {
    for (int i = 1; i <= n; ++i) {
      const EarthPressureLayer& l = layer(i);
      SoilLayerInfo s;
      s.number = i;
      s.thickness = l.thickness / ds, s.cohesion = l.c, s.phi = l.phi, s.unitWeight = l.gamma;
      s.drained = l.drained, s.top = l.top / ds;
      p.soilLayers.push_back(s);
    }
  }
  for (int i = 1; has(Coefficients) && i <= n; ++i)
    p.coefficients.push_back({i, layer(i).KaShown, layer(i).Kp, layer(i).Kopt});
  const int i0 = ep.excavationLayer;
  for (int i = 1; has(EarthResultants) && i <= std::min(i0 - 1, n); ++i) {
    const EarthPressureLayer& l = layer(i);
    p.earthResultants.push_back({i, l.PA1, l.Z1 / ds, l.PA2, l.Z2 / ds, l.PA3, l.Z3 / ds, l.PA4});
  }
  const int iw = ep.waterLayer;
  if (has(WaterResultants) && iw >= 1 && iw < i0) {
    for (int j = iw; j <= std::min(i0 - 1, n); ++j) {
      const EarthPressureLayer& l = layer(j);
      if (!l.drained || l.top < ep.zw) continue;
      p.waterResultants.push_back({j, -l.PW1, l.Z1 / ds, -l.PW2, l.Z2 / ds});
    }
  }
}

void ResultsCollector::afterPyCurves(const ProblemData& pd) { collectPyEcho(pd); }

// The user curves' stations and the p-y layers with their models, as far
// as the report echoes them.
void ResultsCollector::collectPyEcho(const ProblemData& pd) {
  ProblemResults& p = problem();
  const int echoed = std::clamp(userCurvesEchoed_, 0, static_cast<int>(pd.pyGen.userCurves.size()));
  for (int i = static_cast<int>(p.userCurveStations.size()); i < echoed; ++i)
    p.userCurveStations.push_back(pd.pyGen.userCurves[static_cast<size_t>(i)].station);
  if ((echoBegun_ & ~echoTaken_ & PyLayers) == 0) return;
  echoTaken_ |= PyLayers;
  const PyGenData& g = pd.pyGen;
  for (int v = 1; v <= std::clamp<int32_t>(g.numPyLayers, 0, kMaxPyLayers); ++v) {
    const int type = g.layers[static_cast<size_t>(v - 1)].soilType;
    std::string_view line = soilTypeLine(type);
    if (line.empty()) continue;
    PyLayerInfo l;
    l.number = v;
    line.remove_prefix(startsWith(line, "THE SOIL IS A ") ? 14 : startsWith(line, "THE LAYER IS ") ? 13 : 0);
    l.model = squeezed(line);
    if (pd.soil.loadingType == 0 && type >= SoftClay && type <= Silt) l.model += ", cyclic";
    const size_t k = static_cast<size_t>(2 * (v - 1));
    if (static_cast<int>(k) + 1 < g.C.count) {
      l.top = reportDepth(pd, pd.soil.wall.freeHeight + g.C.z[k]);
      l.bottom = reportDepth(pd, pd.soil.wall.freeHeight + g.C.z[k + 1]);
    }
    p.pyLayers.push_back(l);
  }
}

// The slopes of the results table, the restraint results and the node
// reactions of a problem that closed.
void ResultsCollector::afterSolution(const ProblemData& pd) {
  ProblemResults& p = problem();
  p.iterations = pd.solution.iterationsUsed;
  if (pd.solution.robust.used) {
    const RobustIterationSteps& r = pd.solution.robust;
    p.robustIteration = api::RobustIterationResult{r.solves, r.shortenedSolves, r.cyclesFound, r.longestPeriod};
  } else {
    p.robustIteration.reset();
  }
  if (pd.run.failureFlag != 0) return;
  const int N = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  const bool feet = pd.control.unitsUS();
  auto depthOf = [&](int s) { return feet ? s * h / 12.0 : s * h; };
  p.stations.clear();
  p.stations.reserve(static_cast<size_t>(std::max(0, std::min(N, kStationSlots - 1) + 1)));
  for (int s = 0; s <= std::min(N, kStationSlots - 1); ++s) {
    StationRow r;
    r.station = s;
    r.slope = pd.results.stations[static_cast<size_t>(s)].slope;
    r.hasSlope = true;
    p.stations.push_back(r);
  }
  const StationArray<double>& w = pd.solution.deflection;
  const int nr = std::clamp<int>(pd.loads.numRestraints, 0, kMaxRestraints);
  size_t rows = 0;
  for (int i = 0; i < nr; ++i) {
    const Restraint& r = pd.loads.restraints[i];
    rows += static_cast<size_t>(std::max(0, std::min(r.toStation, N + 1) - std::max(r.fromStation, -1) + 1));
  }
  p.restraints.reserve(p.restraints.size() + rows);
  for (int i = 0; i < nr; ++i) {
    const Restraint& r = pd.loads.restraints[i];
    for (int s = std::max(r.fromStation, -1); s <= std::min(r.toStation, N + 1); ++s) {
      const double slope = (w[s + 1] - w[s - 1]) / (2.0 * h);
      p.restraints.push_back({s, depthOf(s), r.S * w[s], r.R * slope});
    }
  }
  const int np = std::clamp<int>(pd.control.numSpecifiedPoints, 0, kMaxSpecifiedPoints);
  for (int k = 0; k < np; ++k) {
    const int s = pd.specifiedPoints[static_cast<size_t>(k)].station;
    const double reaction = s >= 0 && s <= N + 1 ? pd.results.stations[static_cast<size_t>(s)].netForce : 0.0;
    p.nodeReactions.push_back({k + 1, s, depthOf(s), reaction});
  }
  // A carried stage's supports: where each was installed. The rest of each
  // support's results comes with the plot block.
  if (pd.control.carriedStages()) {
    const CarriedStages& c = pd.carried;
    p.tieBacks.clear();
    p.struts.clear();
    for (int e = 0; e < c.count; ++e) {
      const CarriedSupport& cs = c.current[static_cast<size_t>(e)];
      AnchorResult a;
      a.installDeflection = cs.installDeflection;
      a.installedInStage = cs.installedInStage;
      (cs.strut ? p.struts : p.tieBacks).push_back(a);
    }
  }
}

void ResultsCollector::atStop(const ProblemData& pd) {
  if (reported_.empty()) return;
  collectEcho(pd);
  collectPyEcho(pd);
}

void ResultsCollector::atEchoOnlyEnd(const ProblemData& pd) {
  if (reported_.empty()) return;
  atStop(pd);
  reported_.back().outcome = "echoOnly";
}

void ResultsCollector::atRunEnd(ProblemData& pd) {
  // A soil layer takes the model of the p-y layer it shares most depth with.
  for (auto& p : reported_) {
    for (auto& s : p.soilLayers) {
      double best = 0.0;
      for (const auto& l : p.pyLayers) {
        const double shared = std::min(s.top + s.thickness, l.bottom) - std::max(s.top, l.top);
        if (shared > best) best = shared, s.model = l.model;
      }
    }
  }
  std::vector<PlotProblem> plot = parsePlotRecords(plotRecords_);
  const size_t n = std::max(reported_.size(), plot.size());
  for (size_t k = 0; k < n; ++k) {
    ProblemResults p = k < reported_.size() ? std::move(reported_[k]) : ProblemResults{};
    p.index = static_cast<int>(k + 1);
    if (p.outcome.empty()) p.outcome = "stopped";
    std::vector<std::optional<double>> slopes;
    slopes.reserve(p.stations.size());
    for (const auto& s : p.stations) {
      if (!s.hasSlope || s.station < 0) continue;
      if (static_cast<size_t>(s.station) >= slopes.size()) slopes.resize(static_cast<size_t>(s.station) + 1);
      slopes[static_cast<size_t>(s.station)] = s.slope;
    }
    if (k < plot.size())
      mergePlot(p, plot[k], slopes);
    else
      p.stations.clear();
    p.hasResults = !p.stations.empty() && p.outcome == "completed";
    deriveFromStations(p);
    out_.problems.push_back(std::move(p));
  }
  reported_.clear();
  deriveEnvelope(out_);

  // The intermediate files hold the last problem that wrote them.
  const int units = out_.problems.empty() ? 1 : out_.problems.back().unitsCode;
  int32_t count = 0;
  std::vector<std::array<double, 13>> rows;
  if (readIntermediate(pd, IntermediateFile::PressureProfile, count, &rows)) {
    for (const auto& r : rows) {
      ProfileFileRow row;
      row.depth = r[0] / depthDivisor(units);
      row.columns.assign(r.begin() + 1, r.end());
      out_.pressureProfileFile.push_back(std::move(row));
    }
  }
  count = 0;
  if (readIntermediate(pd, IntermediateFile::PyCurves, count, nullptr)) out_.pyCurveFileCount = count;
}

void collectAfterControlEcho(ProblemData& pd) {
  if (pd.collector) pd.collector->afterControlEcho(pd);
}
void collectAfterEarthPressure(ProblemData& pd) {
  if (pd.collector) pd.collector->afterEarthPressure(pd);
}
void collectAfterPyCurves(ProblemData& pd) {
  if (pd.collector) pd.collector->afterPyCurves(pd);
}
void collectAfterSolution(ProblemData& pd) {
  if (pd.collector) pd.collector->afterSolution(pd);
}
void collectAtStop(ProblemData& pd) {
  if (pd.collector) pd.collector->atStop(pd);
}
void collectAtEchoOnlyEnd(ProblemData& pd) {
  if (pd.collector) pd.collector->atEchoOnlyEnd(pd);
}

}  // namespace torvek
