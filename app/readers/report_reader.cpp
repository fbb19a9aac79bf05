#include "report_reader.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "plot_reader.h"
#include "text_util.h"

namespace torvek_app {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The blank-separated tokens of a line.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string t;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!t.empty()) out.push_back(t), t.clear();
    } else {
      t += c;
    }
  }
  if (!t.empty()) out.push_back(t);
  return out;
}

bool isInteger(const std::string& t) {
  if (t.empty()) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// A table row: `ints` integers followed by `reals` numbers, nothing else.
bool numericRow(const std::vector<std::string>& tk, size_t ints, size_t reals, std::vector<double>& v) {
  if (tk.size() != ints + reals) return false;
  v.clear();
  for (size_t i = 0; i < tk.size(); ++i) {
    double x = 0.0;
    if (i < ints) {
      if (!isInteger(tk[i])) return false;
      x = std::atof(tk[i].c_str());
    } else if (!parseNumber(tk[i], x)) {
      return false;
    }
    v.push_back(x);
  }
  return true;
}

// "LABEL   =  value UNIT": the label and the value.
bool keyValue(const std::string& t, std::string& key, double& value) {
  const size_t eq = t.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  key = squeezed(t.substr(0, eq));
  const auto tk = tokens(t.substr(eq + 1));
  if (tk.empty()) return false;
  return parseNumber(tk[0], value);
}

enum class Table {
  None,
  SoilInfo,
  Coefficients,
  EarthResultants,
  WaterResultants,
  Strength,
  Stations,
  Restraints,
  NodeReactions
};

// Reads the report line by line: each part of the report (a problem's
// heading, its outcome, the echo of the input, the p-y layer list, the
// moment-curvature tables, the result tables) has its own reader below, and
// a heading switches the table whose rows follow.
class ReportScanner {
 public:
  void line(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trimmed(line);
    const auto tk = tokens(t);
    if (problemStart(t)) return;
    if (t == "END OF ANALYSIS") r_.ended = true;
    if (outcome(t)) return;
    stopsAndWarnings(t);
    if (userCurveEcho(t, tk)) return;
    if (sectionHeading(t, tk)) return;
    if (pyLayerList(t, tk)) return;
    if (momentCurvature(t, tk)) return;
    if (table_ == Table::None) {
      echoValue(t);
      return;
    }
    tableLine(t, tk);
  }

  ReportContents finish() {
    // A soil layer takes the model of the p-y layer it shares most depth with
    // (the p-y layers start at the excavation and stop at the toe).
    for (auto& p : r_.problems) {
      for (auto& s : p.soilLayers) {
        double best = 0.0;
        for (const auto& l : p.pyLayers) {
          const double shared = std::min(s.top + s.thickness, l.bottom) - std::max(s.top, l.top);
          if (shared > best) best = shared, s.model = l.model;
        }
      }
    }
    // A report that reaches its END OF ANALYSIS without a stop message, its
    // last problem without an outcome, is a deck that asked for an echo only
    // (a negative iteration limit or count of specified points): nothing
    // else ends a run there without saying why.
    if (r_.ended && r_.stops.empty() && !r_.problems.empty() && r_.problems.back().outcome.empty())
      r_.problems.back().outcome = "echoOnly";
    for (auto& p : r_.problems)
      if (p.outcome.empty()) p.outcome = "stopped";
    return std::move(r_);
  }

 private:
  ProblemResults& problem() {
    if (r_.problems.empty()) r_.problems.emplace_back();
    return r_.problems.back();
  }

  // A problem begins with the time and date of the analysis; its heading
  // (the title, or the stage and title) is the first line after the date.
  bool problemStart(const std::string& t) {
    if (t == "Time and Date of Analysis") {
      r_.problems.emplace_back();
      r_.problems.back().index = static_cast<int>(r_.problems.size());
      afterDate_ = true;
      table_ = Table::None;
      return true;
    }
    if (afterDate_ && startsWith(t, "Date:")) {
      afterDate_ = false;
      wantHeading_ = true;
      return true;
    }
    if (wantHeading_ && !t.empty()) {
      auto& p = problem();
      p.heading = squeezed(t);
      p.title = p.heading;
      p.kind = "single";
      if (startsWith(p.heading, "Stage No :")) {
        p.kind = "stage";
        const std::string rest = trimmed(p.heading.substr(10));
        const auto rt = tokens(rest);
        if (!rt.empty() && isInteger(rt[0])) {
          p.stage = std::atoi(rt[0].c_str());
          p.title = trimmed(rest.substr(rt[0].size()));
        }
      } else if (startsWith(p.heading, "Long Term :")) {
        p.kind = "longTerm";
        p.title = trimmed(p.heading.substr(11));
      }
      wantHeading_ = false;
      return true;
    }
    return false;
  }

  // Outcomes, framed in asterisks.
  bool outcome(const std::string& t) {
    if (!startsWith(t, "*****") ||
        !(contains(t, "ANALYSIS COMPLETED") || contains(t, "MAX ALLOWABLE DEFLECTION EXCEEDED") ||
          contains(t, "MAXIMUM NUMBER OF ITERATIONS") || contains(t, "SOLUTION NOT CLOSED"))) {
      return false;
    }
    std::string s = squeezed(t);
    while (startsWith(s, "*")) s = trimmed(s.substr(1));
    while (!s.empty() && s.back() == '*') s = trimmed(s.substr(0, s.size() - 1));
    auto& p = problem();
    p.outcomeMessages.push_back(s);
    if (contains(s, "ANALYSIS COMPLETED"))
      p.outcome = "completed";
    else if (contains(s, "DEFLECTION EXCEEDED"))
      p.outcome = "deflectionExceeded";
    else if (p.outcome.empty())
      p.outcome = "notClosed";
    return true;
  }

  // The run's stop messages and warnings, wherever they stand.
  void stopsAndWarnings(const std::string& t) {
    if (startsWith(t, "ERROR") || startsWith(t, "TOO MUCH DATA") || startsWith(t, "RUN STOPPED") ||
        startsWith(t, "INTERNAL ERROR")) {
      r_.stops.push_back(squeezed(t));
    }
    if (contains(t, "WARNING")) r_.warnings.push_back(squeezed(t));
  }

  // Echo of a user p-y curve: its first value is the station, in every layout.
  bool userCurveEcho(const std::string& t, const std::vector<std::string>& tk) {
    if (startsWith(t, "FROM TO CONTD") && contains(t, "P-MULTIPLIER")) {
      wantCurveStation_ = true;
      return true;
    }
    if (wantCurveStation_ && !t.empty()) {
      wantCurveStation_ = false;
      if (!tk.empty() && isInteger(tk[0])) problem().userCurveStations.push_back(std::atoi(tk[0].c_str()));
    }
    return false;
  }

  // Section headings switch the table being read.
  bool sectionHeading(const std::string& t, const std::vector<std::string>& tk) {
    auto start = [this](Table table) {
      table_ = table;
      tableStarted_ = false;
      return true;
    };
    if (contains(t, "SOIL INFORMATION") && startsWith(t, "*")) return start(Table::SoilInfo);
    if (contains(t, "ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT")) return start(Table::Coefficients);
    if (contains(t, "ACTIVE EARTH PRESSURE OF EACH LAYER")) return start(Table::EarthResultants);
    if (contains(t, "ACTIVE WATER PRESSURE OF EACH LAYER")) return start(Table::WaterResultants);
    if (contains(t, "EARTH PRESSURE GENERATED") && contains(t, "BASED ON SOIL MOVEMENT")) problem().soilMovement = true;
    if (contains(t, "SOIL LAYERS AND STRENGTH DATA")) {
      pyLayerList_ = true;
      table_ = Table::None;
      return true;
    }
    if (startsWith(t, "DISTRIBUTION OF STRENGTH PARAMETERS")) {
      strengthPoints_ = 0;
      strengthDepths_.clear();
      return start(Table::Strength);
    }
    if (startsWith(t, "STA I") && contains(t, "DEFL.")) {
      problem().stations.clear();
      return start(Table::Stations);
    }
    if (t == "LATERAL AND ROTATIONAL RESTRAINT RESULTS") return start(Table::Restraints);
    if (t == "NODE REACTIONS") return start(Table::NodeReactions);
    if (startsWith(t, "NUMBER OF ITERATIONS :") && tk.size() >= 5 && isInteger(tk.back())) {
      problem().iterations = std::atoi(tk.back().c_str());
      return true;
    }
    return false;
  }

  // The p-y layer list: "LAYER n" then "THE SOIL IS A ..." or "THE LAYER IS ...",
  // perhaps followed by the model variant ("CYCLIC MODEL").
  bool pyLayerList(const std::string& t, const std::vector<std::string>& tk) {
    if (!pyLayerList_) return false;
    if (tk.size() == 2 && tk[0] == "LAYER" && isInteger(tk[1])) {
      pendingPyLayer_ = std::atoi(tk[1].c_str());
      return true;
    }
    if (pendingPyLayer_ > 0 && (startsWith(t, "THE SOIL IS") || startsWith(t, "THE LAYER IS"))) {
      std::string m = trimmed(t.substr(startsWith(t, "THE SOIL IS A ")  ? 14
                                       : startsWith(t, "THE LAYER IS ") ? 13
                                                                        : 11));
      PyLayerInfo layer;
      layer.number = pendingPyLayer_;
      layer.model = squeezed(m);
      problem().pyLayers.push_back(layer);
      return true;
    }
    if (pendingPyLayer_ > 0 && !problem().pyLayers.empty() &&
        (t == "CYCLIC MODEL" || t == "STATIC MODEL" || contains(t, "STRAIN HARDENING"))) {
      auto& m = problem().pyLayers.back().model;
      m += t == "CYCLIC MODEL" ? ", cyclic" : t == "STATIC MODEL" ? ", static" : ", strain hardening";
      return true;
    }
    if (startsWith(t, "DISTRIBUTION OF") || startsWith(t, "P-Y CURVES DATA")) {
      pyLayerList_ = false;
      pendingPyLayer_ = 0;
    }
    return false;
  }

  // The moment-curvature tables of the nonlinear sections: SET, AXIAL
  // THRUST, the column headings, one row per point (N, curvature, moment
  // and, for a positive curvature, EI).
  bool momentCurvature(const std::string& t, const std::vector<std::string>& tk) {
    if (t == "* USER DEFINED NONLINEAR EI *" || t == "* INTERNALLY GENERATED NONLINEAR EI *") {
      eiSource_ = t[2] == 'U' ? "user" : "section";
      return true;
    }
    if (eiSource_.empty()) return false;
    auto& p = problem();
    std::vector<double> v;
    if (t.empty() || startsWith(t, "N ") || startsWith(t, "RAD/")) return true;
    if (startsWith(t, "SET") && tk.size() == 3 && tk[1] == "=" && isInteger(tk[2])) {
      p.momentCurvature.push_back({eiSource_, std::atoi(tk[2].c_str()), 0.0, {}, {}});
      return true;
    }
    if (startsWith(t, "AXIAL THRUST =") && tk.size() >= 4 && !p.momentCurvature.empty() &&
        numericRow({tk[3]}, 0, 1, v)) {
      p.momentCurvature.back().axialThrust = v[0];
      return true;
    }
    if ((tk.size() == 3 || tk.size() == 4) && !p.momentCurvature.empty() &&
        numericRow({tk[0], tk[1], tk[2]}, 1, 2, v)) {
      p.momentCurvature.back().curvature.push_back(v[1]);
      p.momentCurvature.back().moment.push_back(v[2]);
      return true;
    }
    eiSource_.clear();  // the block has ended
    return false;
  }

  // Key = value lines of the echo: the wall, the water, the surface and the
  // surcharges.
  void echoValue(const std::string& t) {
    std::string key;
    double value = 0.0;
    if (!keyValue(t, key, value)) return;
    auto& p = problem();
    if (key == "HEIGHT OF WALL")
      p.wallHeight = value;
    else if (key == "NUMBER OF INCREMENTS")
      p.numIncrements = static_cast<int>(value);
    else if (key == "GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY")
      p.generatesPyCurves = value > 0;
    else if (key == "NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES")
      p.numUserPyCurves = static_cast<int>(value);
    else if (key == "INCREMENT LENGTH")
      p.incrementLength = value;
    else if (key == "FREE HEIGHT OF WALL")
      p.excavationDepth = value;
    else if (key == "WIDTH FOR EARTH PRESSURE, WA")
      p.widthActive = value;
    else if (key == "WIDTH FOR SOIL RESISTANCE, WP")
      p.widthResistance = value;
    else if (key == "DEPTH TO THE WATER TABLE AT BACKFILL")
      p.waterBackfill = value;
    else if (key == "DEPTH TO THE WATER TABLE AT EXCAVATION")
      p.waterExcavation = value;
    else if (key == "SLOPE OF THE BACKFILL (deg.)")
      p.backfillSlope = value;
    else if (key == "SLOPE OF THE EXCAVATION GROUND (deg.)")
      p.excavationSlope = value;
    else if (key == "UNIFORM SURFACE PRESSURE")
      p.uniformSurcharge = value;
    else if (key == "SURCHARGE LOADING NO.") {
      p.surcharges.emplace_back();
      surcharge_ = &p.surcharges.back();
    } else if (surcharge_) {
      surchargeValue(key, value);
    }
  }

  // A value of the surcharge being echoed; its factor is the last.
  void surchargeValue(const std::string& key, double value) {
    Surcharge& s = *surcharge_;
    if (key == "POINT LOAD")
      s.kind = "point", s.load = value;
    else if (key == "LINE LOAD")
      s.kind = "line", s.load = value;
    else if (key == "STRIP LOAD")
      s.kind = "strip", s.load = value;
    else if (key == "WIDTH OF THE STRIP LOAD")
      s.stripWidth = value;
    else if (key == "HORIZONTAL DISTANCE BETWEEN")
      s.horizontalDistance = value;
    else if (key == "VERTICAL DISTANCE BETWEEN")
      s.verticalDistance = value;
    else if (key == "FACTOR FOR SURCHARGE LOAD")
      s.factor = value, surcharge_ = nullptr;
  }

  // A line inside a table: a row of it, or the first line that is not one
  // once rows began, which ends it.
  void tableLine(const std::string& t, const std::vector<std::string>& tk) {
    auto& p = problem();
    bool row = false;
    switch (table_) {
      case Table::SoilInfo: row = soilInfoRow(tk, p); break;
      case Table::Coefficients: row = coefficientRow(tk, p); break;
      case Table::EarthResultants: row = earthResultantRow(tk, p); break;
      case Table::WaterResultants: row = waterResultantRow(tk, p); break;
      case Table::Strength:
        if (tk.size() == 2 && tk[1] == "POINTS" && isInteger(tk[0])) {
          strengthPoints_ = std::atoi(tk[0].c_str());
          return;
        }
        row = strengthDepth(tk);
        if (row && table_ == Table::None) return;  // the profile's last point
        break;
      case Table::Stations: row = stationRow(tk, p); break;
      case Table::Restraints: row = restraintRow(tk, p); break;
      case Table::NodeReactions: row = nodeReactionRow(tk, p); break;
      case Table::None: break;
    }
    if (row) {
      tableStarted_ = true;
    } else if (tableStarted_ && !t.empty()) {
      if (table_ == Table::Strength) closeStrength();
      table_ = Table::None;
    }
  }

  // SOIL INFORMATION: number, thickness, cohesion, phi, unit weight, drained
  // (T or F), top.
  static bool soilInfoRow(const std::vector<std::string>& tk, ProblemResults& p) {
    if (tk.size() != 7 || !isInteger(tk[0]) || (tk[5] != "T" && tk[5] != "F")) return false;
    std::vector<double> v;
    std::vector<std::string> nums = {tk[0], tk[1], tk[2], tk[3], tk[4], tk[6]};
    if (!numericRow(nums, 1, 5, v)) return false;
    SoilLayerInfo s;
    s.number = static_cast<int>(v[0]);
    s.thickness = v[1], s.cohesion = v[2], s.phi = v[3], s.unitWeight = v[4], s.top = v[5];
    s.drained = tk[5] == "T";
    p.soilLayers.push_back(s);
    return true;
  }

  static bool coefficientRow(const std::vector<std::string>& tk, ProblemResults& p) {
    std::vector<double> v;
    if (!numericRow(tk, 1, 3, v)) return false;
    p.coefficients.push_back({static_cast<int>(v[0]), v[1], v[2], v[3]});
    return true;
  }

  static bool earthResultantRow(const std::vector<std::string>& tk, ProblemResults& p) {
    std::vector<double> v;
    if (!numericRow(tk, 1, 7, v)) return false;
    p.earthResultants.push_back({static_cast<int>(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    return true;
  }

  static bool waterResultantRow(const std::vector<std::string>& tk, ProblemResults& p) {
    std::vector<double> v;
    if (!numericRow(tk, 1, 4, v)) return false;
    p.waterResultants.push_back({static_cast<int>(v[0]), v[1], v[2], v[3], v[4]});
    return true;
  }

  // A depth of the strength profile (its first value, never in exponent
  // form); the last of its points closes the profile.
  bool strengthDepth(const std::vector<std::string>& tk) {
    std::vector<double> v;
    if (tk.size() < 2 || !numericRow({tk[0]}, 0, 1, v) || tk[0].find('E') != std::string::npos) return false;
    strengthDepths_.push_back(v[0]);
    if (static_cast<int>(strengthDepths_.size()) == strengthPoints_) {
      closeStrength();
      table_ = Table::None;
    }
    return true;
  }

  // The p-y layers span pairs of points of the strength profile.
  void closeStrength() {
    auto& p = problem();
    for (size_t k = 0; k + 1 < strengthDepths_.size(); k += 2) {
      const size_t v2 = k / 2;
      if (v2 < p.pyLayers.size()) {
        p.pyLayers[v2].top = strengthDepths_[k];
        p.pyLayers[v2].bottom = strengthDepths_[k + 1];
      }
    }
    strengthDepths_.clear();
  }

  static bool stationRow(const std::vector<std::string>& tk, ProblemResults& p) {
    std::vector<double> v;
    if (!numericRow(tk, 1, 8, v)) return false;
    StationResult s;
    s.station = static_cast<int>(v[0]);
    s.depth = v[1], s.deflection = v[2], s.slope = v[3], s.moment = v[4], s.shear = v[5];
    s.soilReaction = v[6], s.netForce = v[7], s.EI = v[8];
    s.hasSlope = true;
    p.stations.push_back(s);
    return true;
  }

  static bool restraintRow(const std::vector<std::string>& tk, ProblemResults& p) {
    std::vector<double> v;
    if (!numericRow(tk, 1, 3, v)) return false;
    p.restraints.push_back({static_cast<int>(v[0]), v[1], v[2], v[3]});
    return true;
  }

  static bool nodeReactionRow(const std::vector<std::string>& tk, ProblemResults& p) {
    std::vector<double> v;
    if (!numericRow(tk, 2, 2, v)) return false;
    p.nodeReactions.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), v[2], v[3]});
    return true;
  }

  ReportContents r_;
  bool afterDate_ = false, wantHeading_ = false;
  Table table_ = Table::None;
  bool tableStarted_ = false;
  int pendingPyLayer_ = 0;    // "LAYER n" seen in the p-y layer list
  bool pyLayerList_ = false;  // inside SOIL LAYERS AND STRENGTH DATA
  std::vector<double> strengthDepths_;
  int strengthPoints_ = 0;
  Surcharge* surcharge_ = nullptr;
  bool wantCurveStation_ = false;  // the line after a user curve's echo heading
  std::string eiSource_;           // inside a NONLINEAR EI block: "user" or "section"
};

}  // namespace

ReportContents readReportFile(std::istream& in) {
  ReportScanner scanner;
  std::string line;
  while (std::getline(in, line)) scanner.line(line);
  return scanner.finish();
}

}  // namespace torvek_app
