/*
 * Turns RunResults into the results JSON document and into four CSV tables. ResultsWriter appends
 * the document straight to a string, matching the text jsonText gives for the same document held
 * as a parsed tree; both paths share appendNumber for floating values and a plain-ASCII fast path
 * for strings. unitNames supplies the unit labels for both the JSON units objects and the CSV
 * headers. The CSV writers end lines with CRLF, write numbers in their shortest round-trip form,
 * and leave a field empty for a non-finite number, a missing slope or a stage of zero or less.
 */
#include "results_json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "torvek/input_description.h"

namespace torvek_app {

// The units of the results in the input description's spellings: as the
// description writes them, but pressures by their short names (psi, kPa).
// A slope is in radians in every system.
UnitNames unitNames(int unitsCode) {
  // Any code other than 1 or 2 gets blank unit names, except for "rad" and "unknown".
  if (unitsCode != 1 && unitsCode != 2) return {"", "", "rad", "", "", "", "", "", "", "", "unknown", ""};
  using torvek::QuantityKind;
  auto written = [&](QuantityKind q) { return std::string(torvek::quantityDescription(q).written.in(unitsCode)); };
  UnitNames u;
  u.depth = written(QuantityKind::Depth);
  u.length = written(QuantityKind::WallLength);
  // The slope always takes the US spelling, whatever the units code.
  u.slope = torvek::quantityDescription(QuantityKind::Slope).written.us;
  u.moment = written(QuantityKind::Moment);
  u.force = written(QuantityKind::Force);
  u.forcePerLength = written(QuantityKind::ForcePerLength);
  u.EI = written(QuantityKind::Rigidity);
  // Pressure takes the model spelling rather than the written one, which gives the short names.
  u.pressure = torvek::quantityDescription(QuantityKind::Stress).model.in(unitsCode);
  u.unitWeight = written(QuantityKind::UnitWeight);
  u.waleMoment = written(QuantityKind::WaleMoment);
  u.system = unitsCode == 1 ? "US customary" : unitsCode == 2 ? "SI" : "unknown";
  u.curvature = written(QuantityKind::Curvature);
  return u;
}

using nlohmann::json;

namespace {

// A double as nlohmann writes one (integral values with ".0", the exponent
// form outside 1E-4 to 1E15, two exponent digits at least), but with the
// shortest digits that read back to the same double, which std::to_chars
// gives.
void appendNumber(std::string& out, double v) {
  // JSON has no NaN or infinity, so these are written as null.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  // Scientific format with no precision gives the shortest digits that round-trip. For example,
  // 1234.5 becomes "1.2345e+03" and 1500 becomes "1.5e+03".
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  const char* p = buf;  // [-]d[.ddd]e[+-]xx
  char text[64];        // at most a sign, 17 digits, 15 zeros, a point and an exponent
  char* w = text;
  auto put = [&w](const char* from, size_t n) {
    std::memcpy(w, from, n);
    w += n;
  };
  if (*p == '-') {
    *w++ = '-';
    ++p;
  }
  char digits[24];
  int k = 0;
  // Collects the significant digits without the point, so k is their count: "1.2345e+03" gives
  // "12345" and k = 5.
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[k++] = *p;
  // Zero of either sign; the sign was already written, so -0.0 comes out as "-0.0".
  if (k == 1 && digits[0] == '0') {
    put("0.0", 3);
  } else {
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    // For 1234.5, the exponent is 3, so n = 4 and k = 5. That falls to the next-but-one branch and
    // gives "1234" "." "5".
    const int n = exponent + 1;  // the place of the decimal point after the first digit
    // An integral value below 1E15 is padded with zeros and ends in ".0". For 1500, the digits are
    // "15" and n = 4, giving "15" + "00" + ".0" = "1500.0".
    if (k <= n && n <= 15) {
      put(digits, static_cast<size_t>(k));
      std::memset(w, '0', static_cast<size_t>(n - k));
      w += n - k;
      put(".0", 2);
    } else if (0 < n && n <= 15) {
      put(digits, static_cast<size_t>(n));
      *w++ = '.';
      put(digits + n, static_cast<size_t>(k - n));
    } else if (-4 < n && n <= 0) {
      put("0.", 2);
      std::memset(w, '0', static_cast<size_t>(-n));
      w += -n;
      put(digits, static_cast<size_t>(k));
    } else {
      *w++ = digits[0];
      if (k > 1) {
        *w++ = '.';
        put(digits + 1, static_cast<size_t>(k - 1));
      }
      const int x = n - 1;
      put(x < 0 ? "e-" : "e+", 2);
      const int a = x < 0 ? -x : x;
      if (a < 10) *w++ = '0';
      w = std::to_chars(w, text + sizeof text, a).ptr;
    }
  }
  out.append(text, static_cast<size_t>(w - text));
}

// A key of the document: the names of its fields need no escape.
void appendKey(std::string& out, const std::string& key) {
  for (char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
      return;
    }
  }
  out += '"';
  out += key;
  out += '"';
}

// Objects are walked in the tree's own key order. Only floating values bypass dump(); integers,
// strings, booleans and null are written by the library.
void appendJson(std::string& out, const json& j) {
  switch (j.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        appendKey(out, it.key());
        out += ':';
        appendJson(out, it.value());
      }
      out += '}';
      break;
    }
    case json::value_t::array: {
      out += '[';
      for (size_t k = 0; k < j.size(); ++k) {
        if (k > 0) out += ',';
        appendJson(out, j[k]);
      }
      out += ']';
      break;
    }
    case json::value_t::number_float: appendNumber(out, j.get<double>()); break;
    default: out += j.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

// Unlike appendNumber, this adds no ".0" or exponent padding: 1500 gives "1500". A non-finite
// value gives an empty CSV field.
std::string csvNumber(double v) {
  if (!std::isfinite(v)) return "";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// Reserving 64 KiB up front avoids repeated growth while writing most documents.
std::string jsonText(const json& j) {
  std::string out;
  out.reserve(1 << 16);
  appendJson(out, j);
  return out;
}

namespace {

// Writes the results document straight from the results structure, in the
// very text jsonText gives for the same document as a tree: compact, the
// fields of every object in the byte order of their names (the order a
// parsed document keeps), numbers as appendNumber writes them. The keys
// below are therefore listed in that order, not in the order a reader would
// group them.
class ResultsWriter {
 public:
  // Every key list below must stay in byte order, so uppercase names sort before lowercase ones
  // ("EI" before "curvature", "PA1" before "layer"). A key inserted anywhere else makes this text
  // differ from jsonText's.
  explicit ResultsWriter(std::string& out) : o_(out) {}

  void run(const RunResults& run) {
    begin('{');
    key("base"), str(run.base);
    // When there are no checks, the key is left out entirely rather than written as null.
    if (run.checks) key("checks"), checks(*run.checks);
    key("endedNormally"), boolean(run.endedNormally);
    key("envelope"), envelope(run.envelope);
    key("input"), str(run.input);
    // Each profile row becomes an array: the depth, then that row's columns.
    key("lastPressureProfile"), begin('[');
    for (const auto& r : run.pressureProfileFile) {
      item(), begin('['), item(), num(r.depth);
      for (double c : r.columns) item(), num(c);
      end(']');
    }
    end(']');
    key("lastPyCurveFileCount"), integer(run.pyCurveFileCount);
    key("problems"), begin('[');
    for (const auto& p : run.problems) item(), problem(p);
    end(']');
    key("readErrors"), strings(run.readErrors);
    key("schema"), str("torvek-results");
    key("schemaVersion"), str(kResultsSchemaVersion);
    key("stagesCarried"), boolean(run.stagesCarried);
    key("stops"), strings(run.stops);
    key("warnings"), strings(run.warnings);
    end('}');
  }

 private:
  std::string& o_;
  // item() writes a comma before any value but the first. end() clears the flag, so a closed
  // object or array counts as one value of the container around it.
  bool fresh_ = true;  // nothing yet in the object or array just opened

  void begin(char c) { o_ += c, fresh_ = true; }
  void end(char c) { o_ += c, fresh_ = false; }
  void item() {
    if (!fresh_) o_ += ',';
    fresh_ = false;
  }
  // The key is written unescaped, so callers pass only fixed field names.
  void key(std::string_view k) {
    item();
    o_ += '"';
    o_ += k;
    o_ += "\":";
  }
  void null() { o_ += "null"; }

  // The design checks (present only when the run was given strength data).
  void checks(const torvek::api::DesignChecks& d) {
    begin('{');
    key("bending"), array(d.bending, [&](const torvek::api::StationUtilisation& b) {
      begin('{');
      key("depth"), num(b.depth);
      key("plastic"), num(b.bendingPlastic);
      key("problem"), integer(b.problem);
      key("station"), integer(b.station);
      key("yield"), num(b.bendingYield);
      end('}');
    });
    key("checks"), array(d.checks, [&](const torvek::api::CheckResult& c) {
      begin('{');
      key("capacity"), num(c.capacity);
      key("demand"), num(c.demand);
      key("depth");
      // Without a location, both depth and station are written as null.
      c.hasLocation ? num(c.depth) : null();
      key("formula"), str(c.formula);
      key("id"), str(c.id);
      key("item"), str(c.item);
      key("pass"), boolean(c.pass);
      key("problem"), integer(c.problem);
      key("station");
      c.hasLocation ? integer(c.station) : null();
      key("title"), str(c.title);
      key("unit"), str(c.unit);
      key("utilisation"), num(c.utilisation);
      end('}');
    });
    key("missing"), strings(d.missing);
    key("notes"), strings(d.notes);
    end('}');
  }
  void boolean(bool b) { o_ += b ? "true" : "false"; }
  void num(double v) { appendNumber(o_, v); }
  void integer(long long v) {
    char buf[24];
    o_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  void str(std::string_view s) {
    // Plain printable ASCII goes as it is; anything else (quotes,
    // backslashes, control characters, bytes that may not be UTF-8) takes
    // the library's escaping, replacement characters included.
    for (char c : s) {
      // Non-ASCII bytes fail this test either way: they are negative where char is signed and
      // above 0x7e where it is unsigned. Any such byte sends the whole string to the escaping
      // path.
      if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
        o_ += json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
        return;
      }
    }
    o_ += '"';
    o_ += s;
    o_ += '"';
  }
  // An empty string is written as null.
  void strOrNull(const std::string& s) { s.empty() ? null() : str(s); }
  void strings(const std::vector<std::string>& list) {
    begin('[');
    for (const auto& s : list) item(), str(s);
    end(']');
  }
  template <class T>
  void opt(const std::optional<T>& v) {
    if (!v)
      null();
    else if constexpr (std::is_floating_point_v<T>)
      num(*v);
    else
      integer(*v);
  }
  template <class List, class Each>
  void array(const List& list, Each each) {
    begin('[');
    for (const auto& x : list) item(), each(x);
    end(']');
  }
  void columns(std::initializer_list<const char*> names) {
    begin('[');
    for (const char* n : names) item(), str(n);
    end(']');
  }

  void units(int code) {
    const UnitNames u = unitNames(code);
    begin('{');
    key("EI"), str(u.EI);
    key("curvature"), str(u.curvature);
    key("deflection"), str(u.length);
    key("depth"), str(u.depth);
    key("force"), str(u.force);
    key("length"), str(u.length);
    key("moment"), str(u.moment);
    key("pressure"), str(u.pressure);
    key("pressureLoad"), str(u.forcePerLength);
    key("shear"), str(u.force);
    key("slope"), str(u.slope);
    key("soilReaction"), str(u.forcePerLength);
    key("system"), str(u.system);
    key("unitWeight"), str(u.unitWeight);
    key("waleMoment"), str(u.waleMoment);
    end('}');
  }

  void extreme(const Extreme& e) {
    // Returning null() writes the JSON null and leaves, since both return void.
    if (!e.present) return null();
    begin('{');
    key("depth"), num(e.depth);
    key("station"), integer(e.station);
    key("value"), num(e.value);
    end('}');
  }

  void anchor(const AnchorResult& a) {
    begin('{');
    key("angle"), num(a.angle);
    key("area"), num(a.area);
    key("depth"), num(a.depth);
    key("forcePerAnchor"), num(a.FA);
    key("forcePerStation"), num(a.FS);
    key("horizontalForcePerStation"), num(a.HF);
    // The installation object appears only when an install deflection is present. Its key sits
    // between "horizontalForcePerStation" and "number" to keep byte order.
    if (a.installDeflection) {
      key("installation"), begin('{');
      key("deflection"), num(*a.installDeflection);
      key("stage"), integer(a.installedInStage);
      end('}');
    }
    key("number"), integer(a.number);
    key("prestress"), num(a.prestress);
    key("spacing"), num(a.spacing);
    key("station"), integer(a.station);
    key("wale");
    if (a.wale.present) {
      begin('{');
      key("distributedLoad"), num(a.wale.q);
      key("horizontalReaction"), num(a.wale.HR);
      key("maxMoment"), num(a.wale.maxMoment);
      // A code of 1 means simply supported; every other value is written as continuous.
      key("support"), str(a.wale.walesSupport == 1 ? "simply supported" : "continuous");
      end('}');
    } else {
      null();
    }
    end('}');
  }

  // The envelope over the stages: per station the largest and smallest
  // value of each quantity with the stage (problem index) that gives it.
  void envelope(const Envelope& e) {
    if (!e.present) return null();
    begin('{');
    key("stages"), array(e.stages, [&](int s) { integer(s); });
    key("stations"), begin('{');
    // The names must match the row layout written below: station and depth, then for deflection,
    // moment, shear and soil reaction in turn the max, its stage, the min and its stage.
    key("columns"), columns({"station", "depth", "deflectionMax", "deflectionMaxStage", "deflectionMin",
                             "deflectionMinStage", "momentMax", "momentMaxStage", "momentMin", "momentMinStage",
                             "shearMax", "shearMaxStage", "shearMin", "shearMinStage", "soilReactionMax",
                             "soilReactionMaxStage", "soilReactionMin", "soilReactionMinStage"});
    key("rows"), array(e.stations, [&](const EnvelopeStation& s) {
      begin('[');
      item(), integer(s.station);
      item(), num(s.depth);
      for (const EnvelopeValue* v : {&s.deflection, &s.moment, &s.shear, &s.soilReaction}) {
        item(), num(v->max);
        item(), integer(v->maxStage);
        item(), num(v->min);
        item(), integer(v->minStage);
      }
      end(']');
    });
    end('}');
    key("supports"), array(e.supports, [&](const EnvelopeSupport& s) {
      begin('{');
      key("depth"), num(s.depth);
      key("forcePerAnchor"), num(s.FA);
      key("forcePerStation"), num(s.FS);
      key("horizontalForcePerStation"), num(s.HF);
      key("kind"), str(s.kind);
      key("stage"), integer(s.stage);
      key("stagesPresent"), array(s.stagesPresent, [&](int k) { integer(k); });
      key("station"), integer(s.station);
      end('}');
    });
    end('}');
  }

  void earthPressure(const ProblemResults& p) {
    begin('{');
    key("coefficients"), array(p.coefficients, [&](const CoefficientRow& c) {
      begin('{');
      key("Ka"), num(c.Ka);
      key("Kopt"), num(c.Kopt);
      key("Kp"), num(c.Kp);
      key("layer"), integer(c.layer);
      end('}');
    });
    // The names must follow the order of the row values in the loop further down.
    key("columns"), columns({"depth", "load", "net", "soilWeight", "surfacePressure", "apparent", "surcharge", "water",
                             "cohesion"});
    key("earthResultants"), array(p.earthResultants, [&](const EarthResultant& e) {
      begin('{');
      key("PA1"), num(e.PA1);
      key("PA2"), num(e.PA2);
      key("PA3"), num(e.PA3);
      key("PA4"), num(e.PA4);
      key("Z1"), num(e.Z1);
      key("Z2"), num(e.Z2);
      key("Z3"), num(e.Z3);
      key("layer"), integer(e.layer);
      end('}');
    });
    key("rows"), array(p.pressure, [&](const PressureRow& r) {
      begin('[');
      for (double v : {r.depth, r.load, r.net, r.soil, r.surface, r.apparent, r.surcharge, r.water, r.cohesion})
        item(), num(v);
      end(']');
    });
    key("waterResultants"), array(p.waterResultants, [&](const WaterResultant& w) {
      begin('{');
      key("PW1"), num(w.PW1);
      key("PW2"), num(w.PW2);
      key("Z1"), num(w.Z1);
      key("Z2"), num(w.Z2);
      key("layer"), integer(w.layer);
      end('}');
    });
    end('}');
  }

  // Pairs of two lists, as far as the shorter goes.
  void points(const std::vector<double>& a, const std::vector<double>& b) {
    begin('[');
    // A curve with 5 y values and 4 p values gives 4 points.
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
      item(), begin('['), item(), num(a[k]), item(), num(b[k]), end(']');
    }
    end(']');
  }

  void problem(const ProblemResults& p) {
    begin('{');
    key("earthPressure"), earthPressure(p);
    key("extremes"), begin('{');
    key("deflection"), extreme(p.maxDeflection);
    key("moment"), extreme(p.maxMoment);
    key("shear"), extreme(p.maxShear);
    key("soilReaction"), extreme(p.maxSoilReaction);
    end('}');
    key("geometry"), begin('{');
    key("backfillSlope"), opt(p.backfillSlope);
    key("excavationDepth"), opt(p.excavationDepth);
    key("excavationSlope"), opt(p.excavationSlope);
    key("incrementLength"), opt(p.incrementLength);
    key("numIncrements"), opt(p.numIncrements);
    key("wallHeight"), opt(p.wallHeight);
    key("waterTableBackfill"), opt(p.waterBackfill);
    key("waterTableExcavation"), opt(p.waterExcavation);
    key("widthActive"), opt(p.widthActive);
    key("widthResistance"), opt(p.widthResistance);
    end('}');
    key("hasResults"), boolean(p.hasResults);
    key("heading"), str(p.heading);
    key("index"), integer(p.index);
    if (p.robustIteration) {
      const auto& r = *p.robustIteration;
      key("iteration"), begin('{');
      key("cyclesLeft"), integer(r.cyclesLeft);
      key("longestCycle"), integer(r.longestCycle);
      key("method"), str("robust");
      key("shortenedSolves"), integer(r.shortenedSolves);
      key("solves"), integer(r.solves);
      end('}');
    }
    key("iterations"), opt(p.iterations);
    // An empty kind is written as "single".
    key("kind"), str(p.kind.empty() ? "single" : p.kind);
    key("momentCurvature"), array(p.momentCurvature, [&](const MomentCurvatureResult& m) {
      begin('{');
      key("axialThrust"), num(m.axialThrust);
      key("points"), points(m.curvature, m.moment);
      key("set"), integer(m.set);
      key("source"), str(m.source);
      end('}');
    });
    key("outcome"), str(p.outcome);
    key("outcomeMessages"), strings(p.outcomeMessages);
    key("plotIndicator"), integer(p.plotIndicator);
    key("pyCurves"), array(p.pyCurves, [&](const PyCurveResult& c) {
      begin('{');
      key("depth"), num(c.depth);
      key("index"), integer(c.index);
      key("layer");
      // A layer of 0 or below is written as null, and so is a stage of 0 or below further down.
      if (c.layer > 0)
        integer(c.layer);
      else
        null();
      key("model"), strOrNull(c.model);
      key("points"), points(c.y, c.p);
      key("source"), str(c.source);
      key("station"), integer(c.station);
      end('}');
    });
    key("pyLayers"), array(p.pyLayers, [&](const PyLayerInfo& l) {
      begin('{');
      key("bottom"), num(l.bottom);
      key("model"), str(l.model);
      key("number"), integer(l.number);
      key("top"), num(l.top);
      end('}');
    });
    key("soilLayers"), array(p.soilLayers, [&](const SoilLayerInfo& s) {
      begin('{');
      key("cohesion"), num(s.cohesion);
      key("drained"), boolean(s.drained);
      key("model"), strOrNull(s.model);
      key("number"), integer(s.number);
      key("phi"), num(s.phi);
      key("thickness"), num(s.thickness);
      key("top"), num(s.top);
      key("unitWeight"), num(s.unitWeight);
      end('}');
    });
    key("stage");
    if (p.stage > 0)
      integer(p.stage);
    else
      null();
    key("stations"), begin('{');
    // The row values further down follow this order, with a null slope where none was read.
    key("columns"), columns({"station", "depth", "deflection", "slope", "moment", "shear", "soilReaction", "netForce",
                             "EI", "appliedPressure", "netPressure"});
    key("rows"), array(p.stations, [&](const StationResult& s) {
      begin('[');
      item(), integer(s.station);
      item(), num(s.depth);
      item(), num(s.deflection);
      item();
      if (s.hasSlope)
        num(s.slope);
      else
        null();
      for (double v : {s.moment, s.shear, s.soilReaction, s.netForce, s.EI, s.appliedPressure, s.netPressure})
        item(), num(v);
      end(']');
    });
    end('}');
    key("supports"), begin('{');
    key("nodeReactions"), array(p.nodeReactions, [&](const NodeReaction& r) {
      begin('{');
      key("depth"), num(r.depth);
      key("force"), num(r.force);
      key("number"), integer(r.number);
      key("station"), integer(r.station);
      end('}');
    });
    key("restraints"), array(p.restraints, [&](const RestraintResult& r) {
      begin('{');
      key("depth"), num(r.depth);
      key("force"), num(r.force);
      key("moment"), num(r.moment);
      key("station"), integer(r.station);
      end('}');
    });
    key("struts"), array(p.struts, [&](const AnchorResult& a) { anchor(a); });
    key("tieBacks"), array(p.tieBacks, [&](const AnchorResult& a) { anchor(a); });
    end('}');
    key("surcharges"), begin('{');
    key("loads"), array(p.surcharges, [&](const Surcharge& s) {
      begin('{');
      key("factor"), num(s.factor);
      key("horizontalDistance"), num(s.horizontalDistance);
      key("kind"), str(s.kind);
      key("load"), num(s.load);
      key("stripWidth"), num(s.stripWidth);
      key("verticalDistance"), num(s.verticalDistance);
      end('}');
    });
    key("uniformPressure"), opt(p.uniformSurcharge);
    end('}');
    key("title"), str(p.title);
    key("units"), units(p.unitsCode);
    key("unitsCode"), integer(p.unitsCode);
    end('}');
  }
};

}  // namespace

// Yields the same text as jsonText would for this document built as a tree and parsed.
std::string resultsJsonText(const RunResults& run) {
  std::string out;
  out.reserve(1 << 16);
  ResultsWriter(out).run(run);
  return out;
}

void writeStationsCsv(std::ostream& os, const RunResults& run) {
  // Every problem is labeled with the first problem's units, or with code 1 when there are none.
  const int code = run.problems.empty() ? 1 : run.problems.front().unitsCode;
  const UnitNames u = unitNames(code);
  os << "problem,stage,station,depth (" << u.depth << "),deflection (" << u.length << "),slope (rad),moment ("
     << u.moment << "),shear (" << u.force << "),soil reaction (" << u.forcePerLength << "),net force per station ("
     << u.force << "),EI (" << u.EI << "),applied pressure (" << u.forcePerLength << "),net pressure ("
     << u.forcePerLength << ")\r\n";
  for (const auto& p : run.problems) {
    for (const auto& s : p.stations) {
      os << p.index << "," << (p.stage > 0 ? std::to_string(p.stage) : "") << "," << s.station << ","
         << csvNumber(s.depth) << "," << csvNumber(s.deflection) << "," << (s.hasSlope ? csvNumber(s.slope) : "") << ","
         << csvNumber(s.moment) << "," << csvNumber(s.shear) << "," << csvNumber(s.soilReaction) << ","
         << csvNumber(s.netForce) << "," << csvNumber(s.EI) << "," << csvNumber(s.appliedPressure) << ","
         << csvNumber(s.netPressure) << "\r\n";
    }
  }
}

void writeSupportsCsv(std::ostream& os, const RunResults& run) {
  const int code = run.problems.empty() ? 1 : run.problems.front().unitsCode;
  const UnitNames u = unitNames(code);
  os << "problem,stage,kind,number,station,depth (" << u.depth << "),horizontal force per station (" << u.force
     << "),force per station (" << u.force << "),force per support (" << u.force << "),moment (" << u.moment
     << "),angle (deg),spacing (" << u.depth << "),prestress (" << u.force << "),wale reaction (" << u.force
     << "),wale maximum moment (" << u.waleMoment << ")\r\n";
  for (const auto& p : run.problems) {
    const std::string lead = std::to_string(p.index) + "," + (p.stage > 0 ? std::to_string(p.stage) : "") + ",";
    // A restraint's force goes in the horizontal-force column and its moment in the moment column;
    // the remaining columns stay empty.
    for (const auto& r : p.restraints)
      os << lead << "restraint,," << r.station << "," << csvNumber(r.depth) << "," << csvNumber(r.force) << ",,,"
         << csvNumber(r.moment) << ",,,,,\r\n";
    // The anchor columns run in this order: number, station, depth, HF, FS, FA, an empty moment,
    // angle, spacing, prestress, then the wale reaction and wale moment, which are empty without a
    // wale.
    auto anchors = [&](const std::vector<AnchorResult>& list, const char* kind) {
      for (const auto& a : list)
        os << lead << kind << "," << a.number << "," << a.station << "," << csvNumber(a.depth) << "," << csvNumber(a.HF)
           << "," << csvNumber(a.FS) << "," << csvNumber(a.FA) << ",," << csvNumber(a.angle) << ","
           << csvNumber(a.spacing) << "," << csvNumber(a.prestress) << ","
           << (a.wale.present ? csvNumber(a.wale.HR) : "") << "," << (a.wale.present ? csvNumber(a.wale.maxMoment) : "")
           << "\r\n";
    };
    anchors(p.tieBacks, "tie-back");
    anchors(p.struts, "strut");
    // A node reaction fills kind, number, station, depth and the horizontal-force column, and
    // leaves the other eight columns empty.
    for (const auto& r : p.nodeReactions)
      os << lead << "node reaction," << r.number << "," << r.station << "," << csvNumber(r.depth) << ","
         << csvNumber(r.force) << ",,,,,,,,\r\n";
  }
}

void writeEnvelopeCsv(std::ostream& os, const RunResults& run) {
  const int code = run.problems.empty() ? 1 : run.problems.front().unitsCode;
  const UnitNames u = unitNames(code);
  os << "station,depth (" << u.depth << ")";
  const std::pair<const char*, std::string> quantities[] = {
      {"deflection", u.length}, {"moment", u.moment}, {"shear", u.force}, {"soil reaction", u.forcePerLength}};
  for (const auto& [name, unit] : quantities)
    os << ",largest " << name << " (" << unit << "),its stage,smallest " << name << " (" << unit << "),its stage";
  os << "\r\n";
  // Stages are written as they are, while non-finite values leave empty fields.
  for (const EnvelopeStation& s : run.envelope.stations) {
    os << s.station << "," << csvNumber(s.depth);
    for (const EnvelopeValue* v : {&s.deflection, &s.moment, &s.shear, &s.soilReaction})
      os << "," << csvNumber(v->max) << "," << v->maxStage << "," << csvNumber(v->min) << "," << v->minStage;
    os << "\r\n";
  }
}

void writeEnvelopeSupportsCsv(std::ostream& os, const RunResults& run) {
  const UnitNames u = unitNames(run.problems.empty() ? 1 : run.problems.front().unitsCode);
  os << "kind,station,depth (" << u.depth << "),horizontal force per station (" << u.force << "),force per station ("
     << u.force << "),force per support (" << u.force << "),its stage,stages present\r\n";
  for (const EnvelopeSupport& s : run.envelope.supports) {
    // Any kind other than "strut" is written as "tie-back".
    os << (s.kind == "strut" ? "strut" : "tie-back") << "," << s.station << "," << csvNumber(s.depth) << ","
       << csvNumber(s.HF) << "," << csvNumber(s.FS) << "," << csvNumber(s.FA) << "," << s.stage << ",";
    // The stages share one field, separated by spaces, e.g. "1 2 4".
    for (size_t k = 0; k < s.stagesPresent.size(); ++k) os << (k ? " " : "") << s.stagesPresent[k];
    os << "\r\n";
  }
}

}  // namespace torvek_app
