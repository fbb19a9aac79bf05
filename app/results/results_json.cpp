#include "results_json.h"

#include <charconv>
#include <cmath>
#include <string>

#include "torvek/input_description.h"

namespace torvek_app {

// The units of the results in the input description's spellings: as the
// description writes them, but pressures by their short names (psi, kPa).
// A slope is in radians in every system.
UnitNames unitNames(int unitsCode) {
  if (unitsCode != 1 && unitsCode != 2) return {"", "", "rad", "", "", "", "", "", "", "", "unknown", ""};
  using torvek::QuantityKind;
  auto written = [&](QuantityKind q) { return std::string(torvek::quantityDescription(q).written.in(unitsCode)); };
  UnitNames u;
  u.depth = written(QuantityKind::Depth);
  u.length = written(QuantityKind::WallLength);
  u.slope = torvek::quantityDescription(QuantityKind::Slope).written.us;
  u.moment = written(QuantityKind::Moment);
  u.force = written(QuantityKind::Force);
  u.forcePerLength = written(QuantityKind::ForcePerLength);
  u.EI = written(QuantityKind::Rigidity);
  u.pressure = torvek::quantityDescription(QuantityKind::Stress).model.in(unitsCode);
  u.unitWeight = written(QuantityKind::UnitWeight);
  u.waleMoment = written(QuantityKind::WaleMoment);
  u.system = unitsCode == 1 ? "US customary" : unitsCode == 2 ? "SI" : "unknown";
  u.curvature = written(QuantityKind::Curvature);
  return u;
}

using nlohmann::json;

namespace {

json num(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
template <class T>
json opt(const std::optional<T>& v) {
  if (!v) return nullptr;
  if constexpr (std::is_floating_point_v<T>)
    return num(*v);
  else
    return *v;
}

json extremeJson(const Extreme& e) {
  if (!e.present) return nullptr;
  return {{"value", num(e.value)}, {"depth", num(e.depth)}, {"station", e.station}};
}

json anchorJson(const AnchorResult& a) {
  json j = {{"number", a.number},
            {"station", a.station},
            {"depth", num(a.depth)},
            {"spacing", num(a.spacing)},
            {"area", num(a.area)},
            {"angle", num(a.angle)},
            {"horizontalForcePerStation", num(a.HF)},
            {"forcePerStation", num(a.FS)},
            {"forcePerAnchor", num(a.FA)},
            {"prestress", num(a.prestress)},
            {"wale", nullptr}};
  if (a.wale.present)
    j["wale"] = {{"support", a.wale.walesSupport == 1 ? "simply supported" : "continuous"},
                 {"horizontalReaction", num(a.wale.HR)},
                 {"distributedLoad", num(a.wale.q)},
                 {"maxMoment", num(a.wale.maxMoment)}};
  return j;
}

json unitsJson(int code) {
  const UnitNames u = unitNames(code);
  return {{"system", u.system},
          {"depth", u.depth},
          {"deflection", u.length},
          {"slope", u.slope},
          {"moment", u.moment},
          {"shear", u.force},
          {"force", u.force},
          {"soilReaction", u.forcePerLength},
          {"pressureLoad", u.forcePerLength},
          {"EI", u.EI},
          {"length", u.length},
          {"pressure", u.pressure},
          {"unitWeight", u.unitWeight},
          {"waleMoment", u.waleMoment},
          {"curvature", u.curvature}};
}

json problemJson(const ProblemResults& p) {
  json j;
  j["index"] = p.index;
  j["heading"] = p.heading;
  j["title"] = p.title;
  j["kind"] = p.kind.empty() ? "single" : p.kind;
  j["stage"] = p.stage > 0 ? json(p.stage) : json(nullptr);
  j["unitsCode"] = p.unitsCode;
  j["units"] = unitsJson(p.unitsCode);
  j["outcome"] = p.outcome;
  j["outcomeMessages"] = p.outcomeMessages;
  j["iterations"] = opt(p.iterations);
  j["hasResults"] = p.hasResults;
  j["plotIndicator"] = p.plotIndicator;
  j["geometry"] = {{"wallHeight", opt(p.wallHeight)},
                   {"numIncrements", opt(p.numIncrements)},
                   {"incrementLength", opt(p.incrementLength)},
                   {"excavationDepth", opt(p.excavationDepth)},
                   {"waterTableBackfill", opt(p.waterBackfill)},
                   {"waterTableExcavation", opt(p.waterExcavation)},
                   {"widthActive", opt(p.widthActive)},
                   {"widthResistance", opt(p.widthResistance)},
                   {"backfillSlope", opt(p.backfillSlope)},
                   {"excavationSlope", opt(p.excavationSlope)}};
  json layers = json::array();
  for (const auto& s : p.soilLayers)
    layers.push_back({{"number", s.number},
                      {"top", num(s.top)},
                      {"thickness", num(s.thickness)},
                      {"cohesion", num(s.cohesion)},
                      {"phi", num(s.phi)},
                      {"unitWeight", num(s.unitWeight)},
                      {"drained", s.drained},
                      {"model", s.model.empty() ? json(nullptr) : json(s.model)}});
  j["soilLayers"] = layers;
  json py = json::array();
  for (const auto& l : p.pyLayers)
    py.push_back({{"number", l.number}, {"top", num(l.top)}, {"bottom", num(l.bottom)}, {"model", l.model}});
  j["pyLayers"] = py;
  json sur = json::array();
  for (const auto& s : p.surcharges)
    sur.push_back({{"kind", s.kind},
                   {"load", num(s.load)},
                   {"horizontalDistance", num(s.horizontalDistance)},
                   {"verticalDistance", num(s.verticalDistance)},
                   {"stripWidth", num(s.stripWidth)},
                   {"factor", num(s.factor)}});
  j["surcharges"] = {{"uniformPressure", opt(p.uniformSurcharge)}, {"loads", sur}};
  json co = json::array();
  for (const auto& c : p.coefficients)
    co.push_back({{"layer", c.layer}, {"Ka", num(c.Ka)}, {"Kp", num(c.Kp)}, {"Kopt", num(c.Kopt)}});
  json er = json::array();
  for (const auto& e : p.earthResultants)
    er.push_back({{"layer", e.layer},
                  {"PA1", num(e.PA1)},
                  {"Z1", num(e.Z1)},
                  {"PA2", num(e.PA2)},
                  {"Z2", num(e.Z2)},
                  {"PA3", num(e.PA3)},
                  {"Z3", num(e.Z3)},
                  {"PA4", num(e.PA4)}});
  json wr = json::array();
  for (const auto& w : p.waterResultants)
    wr.push_back({{"layer", w.layer}, {"PW1", num(w.PW1)}, {"Z1", num(w.Z1)}, {"PW2", num(w.PW2)}, {"Z2", num(w.Z2)}});
  json rows = json::array();
  for (const auto& r : p.pressure)
    rows.push_back({num(r.depth), num(r.load), num(r.net), num(r.soil), num(r.surface), num(r.apparent),
                    num(r.surcharge), num(r.water), num(r.cohesion)});
  j["earthPressure"] = {
      {"coefficients", co},
      {"earthResultants", er},
      {"waterResultants", wr},
      {"columns",
       {"depth", "load", "net", "soilWeight", "surfacePressure", "apparent", "surcharge", "water", "cohesion"}},
      {"rows", rows}};
  json curves = json::array();
  for (const auto& c : p.pyCurves) {
    json pts = json::array();
    for (size_t k = 0; k < c.y.size() && k < c.p.size(); ++k) pts.push_back({num(c.y[k]), num(c.p[k])});
    curves.push_back({{"index", c.index},
                      {"station", c.station},
                      {"depth", num(c.depth)},
                      {"source", c.source},
                      {"model", c.model.empty() ? json(nullptr) : json(c.model)},
                      {"layer", c.layer > 0 ? json(c.layer) : json(nullptr)},
                      {"points", pts}});
  }
  j["pyCurves"] = curves;
  json mc = json::array();
  for (const auto& m : p.momentCurvature) {
    json pts = json::array();
    for (size_t k = 0; k < m.curvature.size() && k < m.moment.size(); ++k)
      pts.push_back({num(m.curvature[k]), num(m.moment[k])});
    mc.push_back({{"source", m.source}, {"set", m.set}, {"axialThrust", num(m.axialThrust)}, {"points", pts}});
  }
  j["momentCurvature"] = mc;
  json st = json::array();
  for (const auto& s : p.stations)
    st.push_back({s.station, num(s.depth), num(s.deflection), s.hasSlope ? num(s.slope) : json(nullptr), num(s.moment),
                  num(s.shear), num(s.soilReaction), num(s.netForce), num(s.EI), num(s.appliedPressure),
                  num(s.netPressure)});
  j["stations"] = {{"columns",
                    {"station", "depth", "deflection", "slope", "moment", "shear", "soilReaction", "netForce", "EI",
                     "appliedPressure", "netPressure"}},
                   {"rows", st}};
  json rs = json::array();
  for (const auto& r : p.restraints)
    rs.push_back({{"station", r.station}, {"depth", num(r.depth)}, {"force", num(r.force)}, {"moment", num(r.moment)}});
  json tb = json::array(), su = json::array(), nr = json::array();
  for (const auto& a : p.tieBacks) tb.push_back(anchorJson(a));
  for (const auto& a : p.struts) su.push_back(anchorJson(a));
  for (const auto& r : p.nodeReactions)
    nr.push_back({{"number", r.number}, {"station", r.station}, {"depth", num(r.depth)}, {"force", num(r.force)}});
  j["supports"] = {{"restraints", rs}, {"tieBacks", tb}, {"struts", su}, {"nodeReactions", nr}};
  j["extremes"] = {{"deflection", extremeJson(p.maxDeflection)},
                   {"moment", extremeJson(p.maxMoment)},
                   {"shear", extremeJson(p.maxShear)},
                   {"soilReaction", extremeJson(p.maxSoilReaction)}};
  return j;
}

// A double as nlohmann writes one (integral values with ".0", the exponent
// form outside 1E-4 to 1E15, two exponent digits at least), but with the
// shortest digits that read back to the same double, which std::to_chars
// gives.
void appendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  const char* p = buf;  // [-]d[.ddd]e[+-]xx
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int k = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[k++] = *p;
  if (k == 1 && digits[0] == '0') {
    out += "0.0";
    return;
  }
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  const int n = exponent + 1;  // the place of the decimal point after the first digit
  const std::string_view d(digits, static_cast<size_t>(k));
  if (k <= n && n <= 15) {
    out += d;
    out.append(static_cast<size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 15) {
    out += d.substr(0, static_cast<size_t>(n));
    out += '.';
    out += d.substr(static_cast<size_t>(n));
  } else if (-4 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += d;
  } else {
    out += d[0];
    if (k > 1) {
      out += '.';
      out += d.substr(1);
    }
    const int x = n - 1;
    out += x < 0 ? "e-" : "e+";
    const int a = x < 0 ? -x : x;
    if (a < 10) out += '0';
    char e[8];
    out.append(e, std::to_chars(e, e + sizeof e, a).ptr);
  }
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

std::string csvNumber(double v) {
  if (!std::isfinite(v)) return "";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string jsonText(const json& j) {
  std::string out;
  out.reserve(1 << 16);
  appendJson(out, j);
  return out;
}

json resultsToJson(const RunResults& run) {
  json j;
  j["schema"] = "torvek-results";
  j["schemaVersion"] = kResultsSchemaVersion;
  j["input"] = run.input;
  j["base"] = run.base;
  j["endedNormally"] = run.endedNormally;
  j["stops"] = run.stops;
  j["warnings"] = run.warnings;
  j["readErrors"] = run.readErrors;
  json probs = json::array();
  for (const auto& p : run.problems) probs.push_back(problemJson(p));
  j["problems"] = probs;
  json prs = json::array();
  for (const auto& r : run.pressureProfileFile) {
    json row = json::array({num(r.depth)});
    for (double c : r.columns) row.push_back(num(c));
    prs.push_back(row);
  }
  j["lastPressureProfile"] = prs;
  j["lastPyCurveFileCount"] = run.pyCurveFileCount;
  return j;
}

void writeStationsCsv(std::ostream& os, const RunResults& run) {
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
    for (const auto& r : p.restraints)
      os << lead << "restraint,," << r.station << "," << csvNumber(r.depth) << "," << csvNumber(r.force) << ",,,"
         << csvNumber(r.moment) << ",,,,,\r\n";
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
    for (const auto& r : p.nodeReactions)
      os << lead << "node reaction," << r.number << "," << r.station << "," << csvNumber(r.depth) << ","
         << csvNumber(r.force) << ",,,,,,,,\r\n";
  }
}

}  // namespace torvek_app
