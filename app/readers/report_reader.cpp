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

}  // namespace

ReportContents readReportFile(std::istream& in) {
  ReportContents r;
  std::string line;
  bool afterDate = false, wantHeading = false;
  Table table = Table::None;
  bool tableStarted = false;
  int pendingPyLayer = 0;    // "LAYER n" seen in the p-y layer list
  bool pyLayerList = false;  // inside SOIL LAYERS AND STRENGTH DATA
  std::vector<double> strengthDepths;
  int strengthPoints = 0;
  Surcharge* surcharge = nullptr;
  std::vector<double> v;
  bool wantCurveStation = false;  // the line after a user curve's echo heading
  std::string eiSource;           // inside a NONLINEAR EI block: "user" or "section"

  auto problem = [&]() -> ProblemResults& {
    if (r.problems.empty()) r.problems.emplace_back();
    return r.problems.back();
  };
  // The p-y layers span pairs of points of the strength profile.
  auto closeStrength = [&]() {
    auto& p = problem();
    for (size_t k = 0; k + 1 < strengthDepths.size(); k += 2) {
      const size_t v2 = k / 2;
      if (v2 < p.pyLayers.size()) {
        p.pyLayers[v2].top = strengthDepths[k];
        p.pyLayers[v2].bottom = strengthDepths[k + 1];
      }
    }
    strengthDepths.clear();
  };

  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trimmed(line);
    const auto tk = tokens(t);

    if (t == "Time and Date of Analysis") {
      r.problems.emplace_back();
      r.problems.back().index = static_cast<int>(r.problems.size());
      afterDate = true;
      table = Table::None;
      continue;
    }
    if (afterDate && startsWith(t, "Date:")) {
      afterDate = false;
      wantHeading = true;
      continue;
    }
    if (wantHeading && !t.empty()) {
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
      wantHeading = false;
      continue;
    }
    if (t == "END OF ANALYSIS") r.ended = true;

    // Outcomes, framed in asterisks.
    if (startsWith(t, "*****") &&
        (contains(t, "ANALYSIS COMPLETED") || contains(t, "MAX ALLOWABLE DEFLECTION EXCEEDED") ||
         contains(t, "MAXIMUM NUMBER OF ITERATIONS") || contains(t, "SOLUTION NOT CLOSED"))) {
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
      continue;
    }
    if (startsWith(t, "ERROR") || startsWith(t, "TOO MUCH DATA") || startsWith(t, "RUN STOPPED") ||
        startsWith(t, "INTERNAL ERROR")) {
      r.stops.push_back(squeezed(t));
    }
    if (contains(t, "WARNING")) r.warnings.push_back(squeezed(t));

    // Echo of a user p-y curve: its first value is the station, in every layout.
    if (startsWith(t, "FROM TO CONTD") && contains(t, "P-MULTIPLIER")) {
      wantCurveStation = true;
      continue;
    }
    if (wantCurveStation && !t.empty()) {
      wantCurveStation = false;
      if (!tk.empty() && isInteger(tk[0])) problem().userCurveStations.push_back(std::atoi(tk[0].c_str()));
    }

    // Section headings switch the table being read.
    if (contains(t, "SOIL INFORMATION") && startsWith(t, "*")) {
      table = Table::SoilInfo;
      tableStarted = false;
      continue;
    }
    if (contains(t, "ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT")) {
      table = Table::Coefficients;
      tableStarted = false;
      continue;
    }
    if (contains(t, "ACTIVE EARTH PRESSURE OF EACH LAYER")) {
      table = Table::EarthResultants;
      tableStarted = false;
      continue;
    }
    if (contains(t, "ACTIVE WATER PRESSURE OF EACH LAYER")) {
      table = Table::WaterResultants;
      tableStarted = false;
      continue;
    }
    if (contains(t, "EARTH PRESSURE GENERATED") && contains(t, "BASED ON SOIL MOVEMENT")) problem().soilMovement = true;
    if (contains(t, "SOIL LAYERS AND STRENGTH DATA")) {
      pyLayerList = true;
      table = Table::None;
      continue;
    }
    if (startsWith(t, "DISTRIBUTION OF STRENGTH PARAMETERS")) {
      table = Table::Strength;
      tableStarted = false;
      strengthPoints = 0;
      strengthDepths.clear();
      continue;
    }
    if (startsWith(t, "STA I") && contains(t, "DEFL.")) {
      table = Table::Stations;
      tableStarted = false;
      problem().stations.clear();
      continue;
    }
    if (t == "LATERAL AND ROTATIONAL RESTRAINT RESULTS") {
      table = Table::Restraints;
      tableStarted = false;
      continue;
    }
    if (t == "NODE REACTIONS") {
      table = Table::NodeReactions;
      tableStarted = false;
      continue;
    }
    if (startsWith(t, "NUMBER OF ITERATIONS :") && tk.size() >= 5 && isInteger(tk.back())) {
      problem().iterations = std::atoi(tk.back().c_str());
      continue;
    }

    // The p-y layer list: "LAYER n" then "THE SOIL IS A ..." or "THE LAYER IS ...",
    // perhaps followed by the model variant ("CYCLIC MODEL").
    if (pyLayerList) {
      if (tk.size() == 2 && tk[0] == "LAYER" && isInteger(tk[1])) {
        pendingPyLayer = std::atoi(tk[1].c_str());
        continue;
      }
      if (pendingPyLayer > 0 && (startsWith(t, "THE SOIL IS") || startsWith(t, "THE LAYER IS"))) {
        std::string m = trimmed(t.substr(startsWith(t, "THE SOIL IS A ")  ? 14
                                         : startsWith(t, "THE LAYER IS ") ? 13
                                                                          : 11));
        PyLayerInfo layer;
        layer.number = pendingPyLayer;
        layer.model = squeezed(m);
        problem().pyLayers.push_back(layer);
        continue;
      }
      if (pendingPyLayer > 0 && !problem().pyLayers.empty() &&
          (t == "CYCLIC MODEL" || t == "STATIC MODEL" || contains(t, "STRAIN HARDENING"))) {
        auto& m = problem().pyLayers.back().model;
        m += t == "CYCLIC MODEL" ? ", cyclic" : t == "STATIC MODEL" ? ", static" : ", strain hardening";
        continue;
      }
      if (startsWith(t, "DISTRIBUTION OF") || startsWith(t, "P-Y CURVES DATA")) {
        pyLayerList = false;
        pendingPyLayer = 0;
      }
    }

    // The moment-curvature tables of the nonlinear sections: SET, AXIAL
    // THRUST, the column headings, one row per point (N, curvature, moment
    // and, for a positive curvature, EI).
    if (t == "* USER DEFINED NONLINEAR EI *" || t == "* INTERNALLY GENERATED NONLINEAR EI *") {
      eiSource = t[2] == 'U' ? "user" : "section";
      continue;
    }
    if (!eiSource.empty()) {
      auto& p = problem();
      if (t.empty() || startsWith(t, "N ") || startsWith(t, "RAD/")) continue;
      if (startsWith(t, "SET") && tk.size() == 3 && tk[1] == "=" && isInteger(tk[2])) {
        p.momentCurvature.push_back({eiSource, std::atoi(tk[2].c_str()), 0.0, {}, {}});
        continue;
      }
      if (startsWith(t, "AXIAL THRUST =") && tk.size() >= 4 && !p.momentCurvature.empty() &&
          numericRow({tk[3]}, 0, 1, v)) {
        p.momentCurvature.back().axialThrust = v[0];
        continue;
      }
      if ((tk.size() == 3 || tk.size() == 4) && !p.momentCurvature.empty() &&
          numericRow({tk[0], tk[1], tk[2]}, 1, 2, v)) {
        p.momentCurvature.back().curvature.push_back(v[1]);
        p.momentCurvature.back().moment.push_back(v[2]);
        continue;
      }
      eiSource.clear();  // the block has ended
    }

    // Key = value lines of the echo.
    std::string key;
    double value = 0.0;
    if (table == Table::None && keyValue(t, key, value)) {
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
        surcharge = &p.surcharges.back();
      } else if (surcharge) {
        if (key == "POINT LOAD")
          surcharge->kind = "point", surcharge->load = value;
        else if (key == "LINE LOAD")
          surcharge->kind = "line", surcharge->load = value;
        else if (key == "STRIP LOAD")
          surcharge->kind = "strip", surcharge->load = value;
        else if (key == "WIDTH OF THE STRIP LOAD")
          surcharge->stripWidth = value;
        else if (key == "HORIZONTAL DISTANCE BETWEEN")
          surcharge->horizontalDistance = value;
        else if (key == "VERTICAL DISTANCE BETWEEN")
          surcharge->verticalDistance = value;
        else if (key == "FACTOR FOR SURCHARGE LOAD")
          surcharge->factor = value, surcharge = nullptr;
      }
      continue;
    }

    if (table == Table::None) continue;
    // A table ends at the first line that is not one of its rows once rows began.
    bool row = false;
    auto& p = problem();
    switch (table) {
      case Table::SoilInfo:
        if (tk.size() == 7 && isInteger(tk[0]) && (tk[5] == "T" || tk[5] == "F")) {
          std::vector<std::string> nums = {tk[0], tk[1], tk[2], tk[3], tk[4], tk[6]};
          if (numericRow(nums, 1, 5, v)) {
            SoilLayerInfo s;
            s.number = static_cast<int>(v[0]);
            s.thickness = v[1], s.cohesion = v[2], s.phi = v[3], s.unitWeight = v[4], s.top = v[5];
            s.drained = tk[5] == "T";
            p.soilLayers.push_back(s);
            row = true;
          }
        }
        break;
      case Table::Coefficients:
        if (numericRow(tk, 1, 3, v)) {
          p.coefficients.push_back({static_cast<int>(v[0]), v[1], v[2], v[3]});
          row = true;
        }
        break;
      case Table::EarthResultants:
        if (numericRow(tk, 1, 7, v)) {
          p.earthResultants.push_back({static_cast<int>(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
          row = true;
        }
        break;
      case Table::WaterResultants:
        if (numericRow(tk, 1, 4, v)) {
          p.waterResultants.push_back({static_cast<int>(v[0]), v[1], v[2], v[3], v[4]});
          row = true;
        }
        break;
      case Table::Strength:
        if (tk.size() == 2 && tk[1] == "POINTS" && isInteger(tk[0])) {
          strengthPoints = std::atoi(tk[0].c_str());
          continue;
        }
        if (tk.size() >= 2 && numericRow({tk[0]}, 0, 1, v) && tk[0].find('E') == std::string::npos) {
          strengthDepths.push_back(v[0]);
          row = true;
          if (static_cast<int>(strengthDepths.size()) == strengthPoints) {
            closeStrength();
            table = Table::None;
            continue;
          }
        }
        break;
      case Table::Stations:
        if (numericRow(tk, 1, 8, v)) {
          StationResult s;
          s.station = static_cast<int>(v[0]);
          s.depth = v[1], s.deflection = v[2], s.slope = v[3], s.moment = v[4], s.shear = v[5];
          s.soilReaction = v[6], s.netForce = v[7], s.EI = v[8];
          s.hasSlope = true;
          p.stations.push_back(s);
          row = true;
        }
        break;
      case Table::Restraints:
        if (numericRow(tk, 1, 3, v)) {
          p.restraints.push_back({static_cast<int>(v[0]), v[1], v[2], v[3]});
          row = true;
        }
        break;
      case Table::NodeReactions:
        if (numericRow(tk, 2, 2, v)) {
          p.nodeReactions.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), v[2], v[3]});
          row = true;
        }
        break;
      case Table::None: break;
    }
    if (row) {
      tableStarted = true;
    } else if (tableStarted && !t.empty()) {
      if (table == Table::Strength) closeStrength();
      table = Table::None;
    }
  }
  // A soil layer takes the model of the p-y layer it shares most depth with
  // (the p-y layers start at the excavation and stop at the toe).
  for (auto& p : r.problems) {
    for (auto& s : p.soilLayers) {
      double best = 0.0;
      for (const auto& l : p.pyLayers) {
        const double shared = std::min(s.top + s.thickness, l.bottom) - std::max(s.top, l.top);
        if (shared > best) best = shared, s.model = l.model;
      }
    }
    if (p.outcome.empty()) p.outcome = "stopped";
  }
  return r;
}

}  // namespace torvek_app
