// The analysis API: results from memory against the readers of the same
// run's files (to the printed precision), a run without files against one
// with them (bit for bit), and two analyses at once on two threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "results_builder.h"
#include "test_files.h"
#include "torvek/analysis.h"

namespace {

namespace fs = std::filesystem;
using namespace torvek::api;
using torvek::testing_support::exampleNames;

// Builds the path of an example deck by its bare name, so "demo" becomes
// <TORVEK_SOURCE_DIR>/examples/demo.dat.
fs::path examplePath(const std::string& name) { return fs::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat"); }

// A scratch folder for one test, named from the tag and the process id so that two test processes
// running at once never share one; it exists and is empty from construction until destruction.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const std::string& tag)
      : path(fs::temp_directory_path() / ("torvek-api-" + tag + "-" + std::to_string(::getpid()))) {
    // Clears whatever an earlier process with the same id and tag left behind, so the later
    // fs::is_empty checks see only what this run wrote.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // Runs even when an ASSERT leaves the test early, so no folder outlives its test.
  ~ScratchDir() { fs::remove_all(path); }
};

// ---------------------------------------------------------------------------
// Every value of a results structure as text, doubles in hexadecimal: two
// dumps are equal exactly when the structures are equal bit for bit.

struct Dump {
  // The accumulated text; dump returns it whole once every field has been written.
  std::ostringstream os;
  // Hexadecimal floats print every bit of the mantissa (0.1 prints as 0x1.999999999999ap-4), so
  // two doubles print alike exactly when they are equal; this is what makes the dump comparison
  // bit for bit.
  Dump() { os << std::hexfloat; }
  // Each overload writes "name=value " and returns *this through the comma operator, so calls
  // chain as d("a", x)("b", y); ints and bools without an overload of their own convert to double
  // and print in hexadecimal too.
  Dump& operator()(const char* name, double v) { return os << name << '=' << v << ' ', *this; }
  Dump& operator()(const char* name, const std::string& v) { return os << name << "='" << v << "' ", *this; }
  // An absent optional prints "=none", which keeps absent apart from any present value; a present
  // one goes through the double overload.
  Dump& operator()(const char* name, const std::optional<double>& v) {
    return v ? (*this)(name, *v) : (os << name << "=none ", *this);
  }
  Dump& operator()(const char* name, const std::optional<int>& v) {
    // An int is widened to double and printed in hexadecimal, so 60 prints as 0x1.ep+5.
    return v ? (*this)(name, static_cast<double>(*v)) : (os << name << "=none ", *this);
  }
  // Each element is followed by a comma inside brackets; an empty vector prints "=[]", which
  // differs from any vector with elements.
  Dump& operator()(const char* name, const std::vector<double>& v) {
    os << name << "=[";
    for (double x : v) os << x << ',';
    return os << "] ", *this;
  }
};

// Writes the run-level fields first, then each problem on its own line in a fixed field order;
// only the fields named here take part in a dump comparison, so a field left out is never compared
// by the tests that use it.
std::string dump(const RunResults& r) {
  Dump d;
  d("input", r.input)("base", r.base)("ended", r.endedNormally)("fileCurves", r.pyCurveFileCount);
  for (const auto& s : r.stops) d("stop", s);
  for (const auto& s : r.warnings) d("warning", s);
  // Each profile row prints its depth, then its columns as one bracketed vector.
  for (const auto& row : r.pressureProfileFile) d("profileDepth", row.depth)("profile", row.columns);
  for (const auto& p : r.problems) {
    d.os << "\nproblem ";
    d("index", p.index)("heading", p.heading)("title", p.title)("kind", p.kind)("stage", p.stage);
    d("units", p.unitsCode)("outcome", p.outcome)("iterations", p.iterations)("plot", p.plotIndicator);
    for (const auto& m : p.outcomeMessages) d("message", m);
    d("H", p.wallHeight)("h", p.incrementLength)("exc", p.excavationDepth)("zw", p.waterBackfill);
    d("zwe", p.waterExcavation)("WA", p.widthActive)("WP", p.widthResistance)("q", p.uniformSurcharge);
    d("beta", p.backfillSlope)("betaE", p.excavationSlope)("n", p.numIncrements)("gen", p.generatesPyCurves);
    d("move", p.soilMovement)("users", p.numUserPyCurves)("hasResults", p.hasResults);
    for (int s : p.userCurveStations) d("userStation", s);
    for (const auto& s : p.soilLayers)
      d("layer", s.number)("top", s.top)("t", s.thickness)("c", s.cohesion)("phi", s.phi)("g", s.unitWeight)(
          "drained", s.drained)("model", s.model);
    for (const auto& l : p.pyLayers) d("pyLayer", l.number)("top", l.top)("bottom", l.bottom)("model", l.model);
    for (const auto& s : p.surcharges)
      d("surcharge", s.kind)("load", s.load)("x", s.horizontalDistance)("zv", s.verticalDistance)("b", s.stripWidth)(
          "f", s.factor);
    for (const auto& c : p.coefficients) d("coef", c.layer)("Ka", c.Ka)("Kp", c.Kp)("Ko", c.Kopt);
    for (const auto& e : p.earthResultants)
      d("PA", e.layer)("1", e.PA1)("z1", e.Z1)("2", e.PA2)("z2", e.Z2)("3", e.PA3)("z3", e.Z3)("4", e.PA4);
    for (const auto& w : p.waterResultants) d("PW", w.layer)("1", w.PW1)("z1", w.Z1)("2", w.PW2)("z2", w.Z2);
    for (const auto& x : p.pressure)
      d("pressure", x.depth)("load", x.load)("net", x.net)("soil", x.soil)("surface", x.surface)(
          "apparent", x.apparent)("surcharge", x.surcharge)("water", x.water)("cohesion", x.cohesion);
    for (const auto& c : p.pyCurves)
      d("curve", c.index)("station", c.station)("depth", c.depth)("source", c.source)("model", c.model)(
          "layer", c.layer)("y", c.y)("p", c.p);
    for (const auto& m : p.momentCurvature)
      d("mc", m.source)("set", m.set)("N", m.axialThrust)("phi", m.curvature)("M", m.moment);
    for (const auto& s : p.stations)
      d("sta", s.station)("x", s.depth)("w", s.deflection)("slope", s.slope)("hasSlope", s.hasSlope)("M", s.moment)(
          "V", s.shear)("p", s.soilReaction)("F", s.netForce)("EI", s.EI)("applied", s.appliedPressure)("netp",
                                                                                                        s.netPressure);
    for (const auto& s : p.restraints) d("restraint", s.station)("x", s.depth)("F", s.force)("M", s.moment);
    for (const auto& s : p.nodeReactions) d("node", s.number)("sta", s.station)("x", s.depth)("F", s.force);
    // Tie-backs and struts share one record type, so a loop over pointers to the two lists prints
    // them with the same labels, tie-backs first.
    for (const auto* group : {&p.tieBacks, &p.struts}) {
      for (const auto& a : *group)
        d("anchor", a.number)("sta", a.station)("x", a.depth)("s", a.spacing)("A", a.area)("angle", a.angle)(
            "HF", a.HF)("FS", a.FS)("FA", a.FA)("pre", a.prestress)("wale", a.wale.present)("ws", a.wale.walesSupport)(
            "HR", a.wale.HR)("q", a.wale.q)("Mw", a.wale.maxMoment);
    }
    // The four extremes share one record type: presence flag, value, depth and station.
    for (const auto* e : {&p.maxDeflection, &p.maxMoment, &p.maxShear, &p.maxSoilReaction})
      d("extreme", e->present)("v", e->value)("x", e->depth)("sta", e->station);
  }
  return d.os.str();
}

// ---------------------------------------------------------------------------
// Memory against files, to the precision the files print.

class Compare {
 public:
  // The deck name is prefixed to every failure message, so a failure names the example that caused
  // it.
  explicit Compare(std::string deck) : deck_(std::move(deck)) {}
  const std::string& deck() const { return deck_; }

  // `decimals`: the decimals of a fixed-point field (its half unit is within
  // reach), or -1 for an exponent field (4 significant digits at the least).
  // `scale`: the largest magnitude of the column, for the absolute floor.
  void num(const std::string& what, double memory, double file, double scale = 0.0, int decimals = -1) {
    // The tolerance adds 5e-4 of the file value, 1e-3 of the column scale and a tiny positive
    // floor; for a file value of 12.34 printed with 2 decimals and scale 0 it is 0.00617 +
    // 0.0050005 = 0.0112, so a memory value of 12.3449 passes.
    double tol = 5e-4 * std::fabs(file) + 1e-3 * std::fabs(scale) + 1e-300;
    // Half a unit of the last printed decimal is what rounding can take away; the factor 1.0001
    // keeps a difference of exactly half a unit from failing through floating-point error.
    if (decimals >= 0) tol += 0.5 * std::pow(10.0, -decimals) * 1.0001;
    // NaN on both sides counts as agreement; NaN on one side only fails, because any comparison
    // with NaN is false.
    if (std::isnan(memory) && std::isnan(file)) return;
    EXPECT_LE(std::fabs(memory - file), tol) << deck_ << ": " << what << " memory " << memory << " file " << file;
  }
  void opt(const std::string& what, const std::optional<double>& m, const std::optional<double>& f, int decimals) {
    // An ASSERT inside a helper returns from the helper only: the test goes on, and only the
    // dereference below is skipped.
    ASSERT_EQ(m.has_value(), f.has_value()) << deck_ << ": " << what;
    if (m) num(what, *m, *f, 0.0, decimals);
  }
  template <class T>
  void same(const std::string& what, const T& m, const T& f) {
    // Exact equality, used for strings, counts, flags and whole vectors.
    EXPECT_EQ(m, f) << deck_ << ": " << what;
  }
  template <class Row>
  bool sizes(const std::string& what, const std::vector<Row>& m, const std::vector<Row>& f) {
    // Records a size mismatch and tells the caller whether the two vectors may be indexed
    // pairwise; callers loop by the file's size, so comparing rows after a mismatch would read
    // past the end of the memory vector.
    EXPECT_EQ(m.size(), f.size()) << deck_ << ": " << what;
    return m.size() == f.size();
  }
  template <class Row>
  static double largest(const std::vector<Row>& rows, const std::function<double(const Row&)>& f) {
    // The largest absolute value of the chosen quantity, 0 for no rows; for a column holding 1500
    // and 0.3 the floor becomes 1.5, so values near zero are judged against the size of their
    // column.
    double m = 0.0;
    for (const auto& r : rows) m = std::max(m, std::fabs(f(r)));
    return m;
  }

 private:
  // The deck name used in messages.
  std::string deck_;
};

void compareProblem(Compare& c, const ProblemResults& m, const ProblemResults& f) {
  // Every label starts from the file side's problem index, so a message points at the problem as
  // the file numbers it.
  const std::string at = "problem " + std::to_string(f.index) + " ";
  c.same(at + "heading", m.heading, f.heading);
  c.same(at + "title", m.title, f.title);
  c.same(at + "kind", m.kind, f.kind);
  c.same(at + "stage", m.stage, f.stage);
  c.same(at + "units", m.unitsCode, f.unitsCode);
  c.same(at + "outcome", m.outcome, f.outcome);
  c.same(at + "outcome messages", m.outcomeMessages, f.outcomeMessages);
  c.same(at + "iterations", m.iterations, f.iterations);
  c.same(at + "plot indicator", m.plotIndicator, f.plotIndicator);
  c.same(at + "increments", m.numIncrements, f.numIncrements);
  c.same(at + "generates", m.generatesPyCurves, f.generatesPyCurves);
  c.same(at + "soil movement", m.soilMovement, f.soilMovement);
  c.same(at + "user curves", m.numUserPyCurves, f.numUserPyCurves);
  c.same(at + "user curve stations", m.userCurveStations, f.userCurveStations);
  c.same(at + "has results", m.hasResults, f.hasResults);
  // Wall height and increment length are fixed-point fields with 3 decimals.
  c.opt(at + "wall height", m.wallHeight, f.wallHeight, 3);
  c.opt(at + "increment length", m.incrementLength, f.incrementLength, 3);
  // The remaining optional geometry fields are exponent fields (-1); each tuple holds copies of
  // the two optionals.
  for (auto [name, mv, fv] : {std::tuple{"excavation", m.excavationDepth, f.excavationDepth},
                              {"water backfill", m.waterBackfill, f.waterBackfill},
                              {"water excavation", m.waterExcavation, f.waterExcavation},
                              {"WA", m.widthActive, f.widthActive},
                              {"WP", m.widthResistance, f.widthResistance},
                              {"surcharge", m.uniformSurcharge, f.uniformSurcharge},
                              {"backfill slope", m.backfillSlope, f.backfillSlope},
                              {"excavation slope", m.excavationSlope, f.excavationSlope}})
    c.opt(at + name, mv, fv, -1);

  // Soil layers use a fixed number of decimals per field, so each value is judged against half a
  // unit of its last printed decimal, with no column scale.
  if (c.sizes(at + "soil layers", m.soilLayers, f.soilLayers)) {
    for (size_t k = 0; k < f.soilLayers.size(); ++k) {
      const auto &a = m.soilLayers[k], &b = f.soilLayers[k];
      const std::string w = at + "soil layer " + std::to_string(b.number) + " ";
      c.same(w + "number", a.number, b.number);
      c.num(w + "top", a.top, b.top, 0, 2);
      c.num(w + "thickness", a.thickness, b.thickness, 0, 1);
      c.num(w + "cohesion", a.cohesion, b.cohesion, 0, 1);
      c.num(w + "phi", a.phi, b.phi, 0, 1);
      c.num(w + "unit weight", a.unitWeight, b.unitWeight, 0, 3);
      c.same(w + "drained", a.drained, b.drained);
      c.same(w + "model", a.model, b.model);
    }
  }
  if (c.sizes(at + "p-y layers", m.pyLayers, f.pyLayers)) {
    for (size_t k = 0; k < f.pyLayers.size(); ++k) {
      // P-y layers are labelled by their position from 1, while number and model are compared
      // exactly.
      const std::string w = at + "p-y layer " + std::to_string(k + 1) + " ";
      c.same(w + "number", m.pyLayers[k].number, f.pyLayers[k].number);
      c.same(w + "model", m.pyLayers[k].model, f.pyLayers[k].model);
      c.num(w + "top", m.pyLayers[k].top, f.pyLayers[k].top, 0, 2);
      c.num(w + "bottom", m.pyLayers[k].bottom, f.pyLayers[k].bottom, 0, 2);
    }
  }
  if (c.sizes(at + "surcharges", m.surcharges, f.surcharges)) {
    for (size_t k = 0; k < f.surcharges.size(); ++k) {
      const auto &a = m.surcharges[k], &b = f.surcharges[k];
      const std::string w = at + "surcharge " + std::to_string(k + 1) + " ";
      c.same(w + "kind", a.kind, b.kind);
      // Surcharge values use the exponent tolerance only: 5e-4 relative, no scale.
      c.num(w + "load", a.load, b.load);
      c.num(w + "x", a.horizontalDistance, b.horizontalDistance);
      c.num(w + "zv", a.verticalDistance, b.verticalDistance);
      c.num(w + "width", a.stripWidth, b.stripWidth);
      c.num(w + "factor", a.factor, b.factor);
    }
  }
  if (c.sizes(at + "coefficients", m.coefficients, f.coefficients)) {
    for (size_t k = 0; k < f.coefficients.size(); ++k) {
      const auto &a = m.coefficients[k], &b = f.coefficients[k];
      const std::string w = at + "coefficients " + std::to_string(b.layer) + " ";
      c.same(w + "layer", a.layer, b.layer);
      c.num(w + "Ka", a.Ka, b.Ka);
      c.num(w + "Kp", a.Kp, b.Kp);
      c.num(w + "Kopt", a.Kopt, b.Kopt);
    }
  }
  if (c.sizes(at + "earth resultants", m.earthResultants, f.earthResultants)) {
    for (size_t k = 0; k < f.earthResultants.size(); ++k) {
      const auto &a = m.earthResultants[k], &b = f.earthResultants[k];
      const std::string w = at + "earth resultant " + std::to_string(b.layer) + " ";
      c.same(w + "layer", a.layer, b.layer);
      // All seven earth-resultant values use 2 decimals; PA4 has no depth of its own.
      for (auto [n, x, y] : {std::tuple{"PA1", a.PA1, b.PA1},
                             {"PA2", a.PA2, b.PA2},
                             {"PA3", a.PA3, b.PA3},
                             {"PA4", a.PA4, b.PA4},
                             {"Z1", a.Z1, b.Z1},
                             {"Z2", a.Z2, b.Z2},
                             {"Z3", a.Z3, b.Z3}})
        c.num(w + n, x, y, 0, 2);
    }
  }
  if (c.sizes(at + "water resultants", m.waterResultants, f.waterResultants)) {
    for (size_t k = 0; k < f.waterResultants.size(); ++k) {
      const auto &a = m.waterResultants[k], &b = f.waterResultants[k];
      const std::string w = at + "water resultant " + std::to_string(b.layer) + " ";
      c.same(w + "layer", a.layer, b.layer);
      for (auto [n, x, y] :
           {std::tuple{"PW1", a.PW1, b.PW1}, {"PW2", a.PW2, b.PW2}, {"Z1", a.Z1, b.Z1}, {"Z2", a.Z2, b.Z2}})
        c.num(w + n, x, y, 0, 2);
    }
  }
  if (c.sizes(at + "pressure rows", m.pressure, f.pressure)) {
    using R = PressureRow;
    // A table of pointers to members lets one loop give each column its own scale, taken from the
    // file's rows.
    std::vector<std::pair<const char*, double R::*>> cols = {
        {"depth", &R::depth},         {"load", &R::load},       {"net", &R::net},
        {"soil", &R::soil},           {"surface", &R::surface}, {"apparent", &R::apparent},
        {"surcharge", &R::surcharge}, {"water", &R::water},     {"cohesion", &R::cohesion}};
    for (auto [name, field] : cols) {
      // The scale is taken over the file's rows, so one large value in a column widens the floor
      // for every row of that column.
      const double scale = Compare::largest<R>(f.pressure, [&](const R& r) { return r.*field; });
      for (size_t k = 0; k < f.pressure.size(); ++k)
        c.num(at + "pressure row " + std::to_string(k + 1) + " " + name, m.pressure[k].*field, f.pressure[k].*field,
              scale);
    }
  }
  if (c.sizes(at + "p-y curves", m.pyCurves, f.pyCurves)) {
    for (size_t k = 0; k < f.pyCurves.size(); ++k) {
      const auto &a = m.pyCurves[k], &b = f.pyCurves[k];
      const std::string w = at + "p-y curve " + std::to_string(b.index) + " ";
      c.same(w + "index", a.index, b.index);
      // A generated curve's station comes from its depth, which the plot
      // file rounds to 0.01: a depth near a half station may round across.
      if (b.source == "generated")
        EXPECT_LE(std::abs(a.station - b.station), 1) << c.deck() << ": " << w << "station";
      else
        c.same(w + "station", a.station, b.station);
      c.same(w + "source", a.source, b.source);
      c.same(w + "model", a.model, b.model);
      c.same(w + "layer", a.layer, b.layer);
      c.num(w + "depth", a.depth, b.depth, 0, 2);
      // The || stops at the first mismatch, so a y size mismatch leaves the p sizes unchecked;
      // either way the curve's points are skipped.
      if (!c.sizes(w + "points", a.y, b.y) || !c.sizes(w + "points", a.p, b.p)) continue;
      // The y and p scales are taken separately for each curve.
      const double ys = Compare::largest<double>(b.y, [](double v) { return v; });
      const double ps = Compare::largest<double>(b.p, [](double v) { return v; });
      for (size_t j = 0; j < b.y.size(); ++j) {
        c.num(w + "y" + std::to_string(j + 1), a.y[j], b.y[j], ys);
        c.num(w + "p" + std::to_string(j + 1), a.p[j], b.p[j], ps);
      }
    }
  }
  if (c.sizes(at + "moment-curvature tables", m.momentCurvature, f.momentCurvature)) {
    for (size_t k = 0; k < f.momentCurvature.size(); ++k) {
      const auto &a = m.momentCurvature[k], &b = f.momentCurvature[k];
      // Moment-curvature tables are labelled by source and set rather than by position.
      const std::string w = at + "moment-curvature " + b.source + " " + std::to_string(b.set) + " ";
      c.same(w + "source", a.source, b.source);
      c.same(w + "set", a.set, b.set);
      // Thrust is a 4-decimal field; curvature and moment below use the relative exponent
      // tolerance with no scale.
      c.num(w + "thrust", a.axialThrust, b.axialThrust, 0, 4);
      if (!c.sizes(w + "points", a.curvature, b.curvature) || !c.sizes(w + "points", a.moment, b.moment)) continue;
      for (size_t j = 0; j < b.curvature.size(); ++j) {
        c.num(w + "curvature", a.curvature[j], b.curvature[j]);
        c.num(w + "moment", a.moment[j], b.moment[j]);
      }
    }
  }
  if (c.sizes(at + "stations", m.stations, f.stations)) {
    using S = StationResult;
    std::vector<std::pair<const char*, double S::*>> cols = {{"depth", &S::depth},
                                                             {"deflection", &S::deflection},
                                                             {"slope", &S::slope},
                                                             {"moment", &S::moment},
                                                             {"shear", &S::shear},
                                                             {"soil reaction", &S::soilReaction},
                                                             {"net force", &S::netForce},
                                                             {"EI", &S::EI},
                                                             {"applied pressure", &S::appliedPressure},
                                                             {"net pressure", &S::netPressure}};
    for (auto [name, field] : cols) {
      const double scale = Compare::largest<S>(f.stations, [&](const S& s) { return s.*field; });
      for (size_t k = 0; k < f.stations.size(); ++k)
        c.num(at + "station " + std::to_string(k) + " " + name, m.stations[k].*field, f.stations[k].*field, scale);
    }
    // Station numbers are compared exactly, in a separate pass after the numeric columns.
    for (size_t k = 0; k < f.stations.size(); ++k)
      c.same(at + "station number", m.stations[k].station, f.stations[k].station);
  }
  if (c.sizes(at + "restraints", m.restraints, f.restraints)) {
    for (size_t k = 0; k < f.restraints.size(); ++k) {
      const auto &a = m.restraints[k], &b = f.restraints[k];
      c.same(at + "restraint station", a.station, b.station);
      // Restraints and node reactions have no column scale, so a value near zero must agree to a
      // relative 5e-4 alone.
      c.num(at + "restraint depth", a.depth, b.depth);
      c.num(at + "restraint force", a.force, b.force);
      c.num(at + "restraint moment", a.moment, b.moment);
    }
  }
  if (c.sizes(at + "node reactions", m.nodeReactions, f.nodeReactions)) {
    for (size_t k = 0; k < f.nodeReactions.size(); ++k) {
      const auto &a = m.nodeReactions[k], &b = f.nodeReactions[k];
      c.same(at + "node number", a.number, b.number);
      c.same(at + "node station", a.station, b.station);
      c.num(at + "node depth", a.depth, b.depth);
      c.num(at + "node force", a.force, b.force);
    }
  }
  // The tuples hold pointers so the vectors are not copied; a size mismatch skips only that list.
  for (auto [name, ma, fa] : {std::tuple{"tie-backs", &m.tieBacks, &f.tieBacks}, {"struts", &m.struts, &f.struts}}) {
    if (!c.sizes(at + name, *ma, *fa)) continue;
    for (size_t k = 0; k < fa->size(); ++k) {
      const auto &a = (*ma)[k], &b = (*fa)[k];
      const std::string w = at + name + " " + std::to_string(b.number) + " ";
      c.same(w + "number", a.number, b.number);
      c.same(w + "station", a.station, b.station);
      c.same(w + "wale", a.wale.present, b.wale.present);
      c.same(w + "wale support", a.wale.walesSupport, b.wale.walesSupport);
      for (auto [n, x, y] : {std::tuple{"depth", a.depth, b.depth},
                             {"spacing", a.spacing, b.spacing},
                             {"area", a.area, b.area},
                             {"angle", a.angle, b.angle},
                             {"HF", a.HF, b.HF},
                             {"FS", a.FS, b.FS},
                             {"FA", a.FA, b.FA},
                             {"prestress", a.prestress, b.prestress},
                             {"HR", a.wale.HR, b.wale.HR},
                             {"q", a.wale.q, b.wale.q},
                             {"wale moment", a.wale.maxMoment, b.wale.maxMoment}})
        c.num(w + n, x, y);
    }
  }
  // Each extreme's value and depth are compared whether or not it is present; only the flag is
  // compared exactly.
  for (auto [name, a, b] : {std::tuple{"max deflection", m.maxDeflection, f.maxDeflection},
                            {"max moment", m.maxMoment, f.maxMoment},
                            {"max shear", m.maxShear, f.maxShear},
                            {"max soil reaction", m.maxSoilReaction, f.maxSoilReaction}}) {
    c.same(at + name + " present", a.present, b.present);
    c.num(at + name, a.value, b.value);
    c.num(at + name + " depth", a.depth, b.depth);
  }
}

// Each instance of the tests below gets one example name as its parameter.
class ExampleDeck : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleDeck, ResultsFromMemoryAgreeWithTheReadersOfTheRunsFiles) {
  const std::string name = GetParam();
  ScratchDir dir("files-" + name);
  // The run writes all its files into the scratch folder under the deck's name, so the readers
  // below can find them there.
  const Analysis a = analyse(examplePath(name), {RunFiles::All, dir.path, name, "golden"});
  ASSERT_EQ(a.status, AnalysisStatus::RunMade) << a.messages;
  const RunResults f = torvek_app::buildRunResults(dir.path, name);
  // The message, with front(), is evaluated only when the assertion fails, that is when the error
  // list is not empty.
  ASSERT_TRUE(f.readErrors.empty()) << f.readErrors.front();
  const RunResults& m = a.results;
  Compare c(name);
  c.same("ended normally", m.endedNormally, f.endedNormally);
  c.same("stops", m.stops, f.stops);
  c.same("warnings", m.warnings, f.warnings);
  c.same("p-y curve file count", m.pyCurveFileCount, f.pyCurveFileCount);
  // The pressure profile rows are compared with the exponent tolerance and no scale.
  if (c.sizes("pressure profile", m.pressureProfileFile, f.pressureProfileFile)) {
    for (size_t k = 0; k < f.pressureProfileFile.size(); ++k) {
      c.num("profile depth", m.pressureProfileFile[k].depth, f.pressureProfileFile[k].depth);
      if (!c.sizes("profile columns", m.pressureProfileFile[k].columns, f.pressureProfileFile[k].columns)) continue;
      for (size_t j = 0; j < f.pressureProfileFile[k].columns.size(); ++j)
        c.num("profile column", m.pressureProfileFile[k].columns[j], f.pressureProfileFile[k].columns[j]);
    }
  }
  // Fatal, because the loop below indexes the memory problems by the file's count.
  ASSERT_EQ(m.problems.size(), f.problems.size()) << name;
  for (size_t k = 0; k < f.problems.size(); ++k) compareProblem(c, m.problems[k], f.problems[k]);
}

// Without files: nothing on disk, and every number the same bit for bit as
// with all files (the intermediate files are written and read back in memory).
TEST_P(ExampleDeck, WithoutFilesNothingIsWrittenAndTheResultsAreTheSame) {
  const std::string name = GetParam();
  ScratchDir withFiles("all-" + name), without("none-" + name);
  const Analysis all = analyse(examplePath(name), {RunFiles::All, withFiles.path, name, "golden"});
  // The listings of the current directory before and after the file-less run must match, so any
  // file it creates there shows up as a difference.
  const fs::path here = fs::current_path();
  std::set<fs::path> before;
  for (const auto& e : fs::directory_iterator(here)) before.insert(e.path());
  // The run without files still gets a folder; the check below requires it to stay empty.
  const Analysis none = analyse(examplePath(name), {RunFiles::None, without.path, name, "golden"});
  std::set<fs::path> after;
  for (const auto& e : fs::directory_iterator(here)) after.insert(e.path());
  EXPECT_EQ(before, after) << "a run without files created files in the current directory";
  EXPECT_TRUE(fs::is_empty(without.path)) << "a run without files wrote into its folder";
  EXPECT_EQ(all.status, none.status);
  // The dumps compare every listed field bit for bit, not to the printed precision.
  EXPECT_EQ(dump(all.results), dump(none.results));
}

// The parameter becomes the test name, so example names must be valid gtest names: letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleDeck, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

// A deck that asks for an echo only (here its second problem, by a negative
// iteration limit): no stop, the run ends normally, and the problem is
// marked echoOnly with its echo and no results, in memory and as the readers
// of the run's files take it.
TEST(AnalysisApi, AnEchoOnlyProblemIsMarkedSoInMemoryAndFromTheFiles) {
  const std::string demo = torvek::testing_support::example("demo");
  const std::string deck = demo.substr(0, demo.rfind("0\n")) + "1\n" +
                           torvek::testing_support::withLine(demo, 3, "60 6.0 12.0 0.0001 180.0 12.0 360.0 -1 0 0 0");
  ScratchDir dir("echo-only");
  const Analysis a = analyseText(deck, {RunFiles::All, dir.path, "echo", "golden"});
  ASSERT_EQ(a.status, AnalysisStatus::RunMade) << a.messages;
  const RunResults& m = a.results;
  EXPECT_TRUE(m.endedNormally);
  EXPECT_TRUE(m.stops.empty());
  ASSERT_EQ(m.problems.size(), 2u);
  EXPECT_EQ(m.problems[0].outcome, "completed");
  const ProblemResults& echo = m.problems[1];
  EXPECT_EQ(echo.outcome, "echoOnly");
  EXPECT_TRUE(echo.outcomeMessages.empty());
  EXPECT_FALSE(echo.hasResults);
  EXPECT_TRUE(echo.stations.empty());
  // 60 is the first value of the replaced record, so the echo keeps its geometry.
  EXPECT_EQ(echo.numIncrements, 60);
  const RunResults f = torvek_app::buildRunResults(dir.path, "echo");
  ASSERT_TRUE(f.readErrors.empty()) << f.readErrors.front();
  Compare c("echo only");
  c.same("ended normally", m.endedNormally, f.endedNormally);
  c.same("stops", m.stops, f.stops);
  // Fatal, because the loop below indexes two problems on both sides.
  ASSERT_EQ(f.problems.size(), 2u);
  for (size_t k = 0; k < 2; ++k) compareProblem(c, m.problems[k], f.problems[k]);
}

TEST(AnalysisApi, DeckAsTextGivesTheResultsOfTheDeckAsFile) {
  const std::string name = exampleNames().front();
  // With no files the folder is left empty, and the name serves only as the run's name.
  const Analysis fromFile = analyse(examplePath(name), {RunFiles::None, {}, name, ""});
  const Analysis fromText = analyseText(torvek::testing_support::example(name), {RunFiles::None, {}, name, ""});
  RunResults a = fromFile.results, b = fromText.results;
  // Only the file run's input is cleared, so the equal dumps also require the text run to leave
  // input empty.
  a.input.clear();
  EXPECT_EQ(dump(a), dump(b));
  // Rules out the case of both runs yielding nothing and their empty dumps matching.
  EXPECT_FALSE(b.problems.empty());
}

TEST(AnalysisApi, OptionsThatCannotBeUsedRunNothing) {
  ScratchDir dir("bad");
  // A name of blanks only is refused, like the 300-character name below.
  const Analysis blank = analyse(examplePath(exampleNames().front()), {RunFiles::All, dir.path, "  ", ""});
  EXPECT_EQ(blank.status, AnalysisStatus::BadOptions);
  const Analysis longName =
      analyse(examplePath(exampleNames().front()), {RunFiles::All, dir.path, std::string(300, 'x'), ""});
  EXPECT_EQ(longName.status, AnalysisStatus::BadOptions);
  // Neither refused run may write into the folder.
  EXPECT_TRUE(fs::is_empty(dir.path));
  // A missing deck is a file error, not bad options, and its message must name the file.
  const Analysis missing = analyse(dir.path / "no-such-deck.dat", {RunFiles::None, {}, "x", ""});
  EXPECT_EQ(missing.status, AnalysisStatus::FileError);
  EXPECT_NE(missing.messages.find("no-such-deck.dat"), std::string::npos) << missing.messages;
}

// Two different decks analysed at once on two threads give what each gives
// alone.
TEST(AnalysisApi, TwoAnalysesAtOnceOnTwoThreadsGiveTheSerialResults) {
  const std::vector<std::string> names = exampleNames();
  // The first and last names must be different decks for the test to mean anything.
  ASSERT_GE(names.size(), 2u);
  const std::string first = names.front(), second = names.back();
  // Each run is without files, so the two threads share no folder and no file names.
  auto runOne = [](const std::string& n) { return dump(analyse(examplePath(n), {RunFiles::None, {}, n, ""}).results); };
  // The serial results are taken first, as the baseline for every round.
  const std::string serialFirst = runOne(first), serialSecond = runOne(second);
  // Three rounds give the two runs more than one chance to overlap.
  for (int round = 0; round < 3; ++round) {
    std::string concurrentFirst, concurrentSecond;
    // Each thread writes only its own string, captured by reference and read only after both
    // joins, so the two threads write no shared data.
    std::thread a([&] { concurrentFirst = runOne(first); });
    std::thread b([&] { concurrentSecond = runOne(second); });
    a.join();
    b.join();
    EXPECT_EQ(concurrentFirst, serialFirst);
    EXPECT_EQ(concurrentSecond, serialSecond);
  }
}

}  // namespace
