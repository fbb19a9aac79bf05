#include "run_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "plot_reader.h"
#include "text_util.h"
#include "torvek/input_description.h"

namespace torvek_app {

namespace {

// The report of one problem: its heading and how its solution ended. Every
// problem's report starts with the full header, whose date block is the
// mark used to split the report.
struct ReportProblem {
  std::string heading;
  std::vector<std::string> outcome;  // solution outcome lines of the problem
};

struct ReportSummary {
  std::vector<ReportProblem> problems;
  std::vector<std::string> stops;  // error and stop lines of the run
  size_t stopProblems = 0;         // problems begun when the first stop line came
  bool ended = false;
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

ReportSummary readReport(std::istream& in) {
  ReportSummary r;
  std::string line;
  bool wantHeading = false, afterDate = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trimmed(line);
    if (t == "Time and Date of Analysis") {
      r.problems.emplace_back();
      afterDate = true;
      continue;
    }
    if (afterDate && startsWith(t, "Date:")) {
      afterDate = false;
      wantHeading = true;
      continue;
    }
    if (wantHeading && !t.empty()) {
      r.problems.back().heading = squeezed(t);
      wantHeading = false;
      continue;
    }
    if (t == "END OF ANALYSIS") r.ended = true;
    // The outcome texts of the iteration (report and monitor file alike),
    // framed in asterisks.
    if (startsWith(t, "*****") && (t.find("ANALYSIS COMPLETED") != std::string::npos ||
                                   t.find("MAX ALLOWABLE DEFLECTION EXCEEDED") != std::string::npos ||
                                   t.find("MAXIMUM NUMBER OF ITERATIONS") != std::string::npos ||
                                   t.find("SOLUTION NOT CLOSED") != std::string::npos)) {
      std::string s = squeezed(t);
      while (startsWith(s, "*")) s = trimmed(s.substr(1));
      while (!s.empty() && s.back() == '*') s = trimmed(s.substr(0, s.size() - 1));
      if (!r.problems.empty()) r.problems.back().outcome.push_back(s);
      continue;
    }
    if (startsWith(t, "ERROR") || startsWith(t, "TOO MUCH DATA") || startsWith(t, "RUN STOPPED") ||
        startsWith(t, "INTERNAL ERROR")) {
      if (r.stops.empty()) r.stopProblems = r.problems.size();
      r.stops.push_back(squeezed(t));
    }
  }
  return r;
}

// Exponent form with the digits the plot file carries (the wale reaction
// comes from a field of three decimals, the other values from four).
// (std::to_chars, as printf's %.*E and %.*f in the C locale: the host's
// locale never changes the summary.)
std::string sci(double v, int decimals = 4) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
  for (char* p = buf; p != r.ptr; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return std::string(buf, r.ptr);
}

std::string fixed(double v, int decimals) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// Unit names of the results, by the units code of the plot file: the
// report's labels of the input description.
struct Units {
  std::string depth;       // depth of stations and supports
  std::string deflection;  // increment-length unit
  std::string moment;      // force x increment-length unit
  std::string force;
  std::string waleMoment;  // force x depth unit
  double depthDivisor;     // station depth (increment-length unit) to depth unit
};

Units unitsOf(int code) {
  if (code != 1 && code != 2) {
    return {"(length)", "(length)", "(force x length)", "(force)", "(force x length)", 1.0};
  }
  using torvek::QuantityKind;
  auto label = [code](QuantityKind q) { return std::string(torvek::quantityDescription(q).report.in(code)); };
  return {label(QuantityKind::Depth), label(QuantityKind::WallLength), label(QuantityKind::Moment),
          label(QuantityKind::Force), label(QuantityKind::WaleMoment), code == 1 ? 12.0 : 1.0};
}

// The station with the largest magnitude of the value `field` picks out.
template <class F>
size_t largest(const std::vector<StationPlotRow>& rows, F field) {
  size_t k = 0;
  for (size_t i = 1; i < rows.size(); ++i)
    if (std::fabs(field(rows[i])) > std::fabs(field(rows[k]))) k = i;
  return k;
}

void printSupports(std::ostream& os, const SupportGroupPlot& g, const char* kind, const Units& u) {
  for (const SupportPlotRow& s : g.rows) {
    os << "    " << kind << " " << s.number << " at " << fixed(s.depth, 2) << " " << u.depth << " (station "
       << s.station << "): horizontal force/station " << sci(s.HF) << " " << u.force << ", force/station " << sci(s.FS)
       << " " << u.force << ", force per " << (kind[0] == 'T' ? "tie-back " : "strut ") << sci(s.FA) << " " << u.force
       << "\n";
  }
  for (const WalePlotRow& w : g.wales) {
    os << "    Wale of " << kind << " " << w.number << " (" << (w.walesSupport == 1 ? "simply supported" : "continuous")
       << "): reaction " << sci(w.HR, 3) << " " << u.force << ", maximum moment " << sci(w.maxMoment) << " "
       << u.waleMoment << "\n";
  }
}

void printResults(std::ostream& os, const ResultsPlotBlock& r) {
  if (!r.hasResults || r.stations.empty()) {
    os << "    No results in the plot file for this problem.\n";
    return;
  }
  const Units u = unitsOf(r.unitsCode);
  const auto& st = r.stations;
  const size_t d = largest(st, [](const StationPlotRow& s) { return s.deflection; });
  const size_t m = largest(st, [](const StationPlotRow& s) { return s.moment; });
  os << "    Maximum deflection " << sci(st[d].deflection) << " " << u.deflection << " at depth "
     << fixed(st[d].depth / u.depthDivisor, 2) << " " << u.depth << " (station " << d << ")\n";
  os << "    Maximum moment     " << sci(st[m].moment) << " " << u.moment << " at depth "
     << fixed(st[m].depth / u.depthDivisor, 2) << " " << u.depth << " (station " << m << ")\n";
  if (r.tieBacks.rows.empty() && r.struts.rows.empty()) os << "    No tie-backs or struts.\n";
  printSupports(os, r.tieBacks, "Tie-back", u);
  printSupports(os, r.struts, "Strut", u);
}

}  // namespace

RunOutcome printSummary(std::ostream& os, const std::filesystem::path& report, const std::filesystem::path& monitor,
                        const std::filesystem::path& plot) {
  (void)monitor;  // the report carries the same outcome lines and the stop messages besides
  std::ifstream rep(report);
  if (!rep) {
    os << "The report could not be read.\n";
    return RunOutcome::Stopped;
  }
  const ReportSummary rs = readReport(rep);

  std::ifstream pl(plot);
  PlotFileContents pf;
  if (pl)
    pf = readPlotFile(pl);
  else
    pf.error = "the plot-data file could not be opened";

  // One results block per problem; a run that stopped before a problem's
  // heading still closes with that problem's (failure) block.
  const size_t n = std::max(rs.problems.size(), pf.problems.size());
  for (size_t k = 0; k < n; ++k) {
    os << "Problem " << (k + 1) << ": "
       << (k < rs.problems.size() && !rs.problems[k].heading.empty() ? rs.problems[k].heading
                                                                     : std::string("(no heading in the report)"))
       << "\n";
    const bool solved = k < rs.problems.size() && !rs.problems[k].outcome.empty();
    if (solved) {
      std::string o;
      for (const auto& s : rs.problems[k].outcome) o += (o.empty() ? "" : "; ") + s;
      os << "    Outcome: " << o << "\n";
    } else {
      os << "    Outcome: stopped before a solution" << (rs.stops.empty() ? "" : " (see the run message)") << "\n";
    }
    if (k < pf.problems.size())
      printResults(os, pf.problems[k].results);
    else
      os << "    No results block in the plot file.\n";
  }
  if (!pf.error.empty()) {
    os << "The plot-data file could not be read completely: " << pf.error;
    if (pf.errorLine > 0) os << " (line " << pf.errorLine << ")";
    os << "\n";
  }
  for (const auto& s : rs.stops) os << "Run message: " << s << "\n";

  // The closing line: "ended normally" only when every problem completed.
  auto named = [&](size_t k) {
    std::string s = "problem " + std::to_string(k + 1);
    if (k < rs.problems.size() && !rs.problems[k].heading.empty()) s += " (" + rs.problems[k].heading + ")";
    return s;
  };
  auto outcomeOf = [&](size_t k) {
    std::string o;
    for (const auto& s : rs.problems[k].outcome) o += (o.empty() ? "" : "; ") + s;
    return o;
  };
  if (!rs.stops.empty()) {
    const size_t k = rs.stopProblems == 0 ? 0 : rs.stopProblems - 1;
    const bool analysed = rs.stopProblems > 0 && !rs.problems[k].outcome.empty();
    os << "The run stopped "
       << (rs.stopProblems == 0 ? "before its first problem" : (analysed ? "after " : "in ") + named(k)) << ": "
       << rs.stops.front() << "\n";
    return RunOutcome::Stopped;
  }
  if (!rs.ended) {
    os << "The run did not reach END OF ANALYSIS: the report ends "
       << (rs.problems.empty() ? "before its first problem" : "in " + named(rs.problems.size() - 1)) << ".\n";
    return RunOutcome::Stopped;
  }
  for (size_t k = 0; k < rs.problems.size(); ++k) {
    if (rs.problems[k].outcome.empty()) {
      os << "The run stopped in " << named(k) << " before its analysis.\n";
      return RunOutcome::Stopped;
    }
  }
  if (rs.problems.empty()) {
    os << "The run holds no problem.\n";
    return RunOutcome::Stopped;
  }
  for (size_t k = 0; k < rs.problems.size(); ++k) {
    if (outcomeOf(k).find("ANALYSIS COMPLETED") == std::string::npos) {
      os << "The run ended (END OF ANALYSIS), but " << named(k) << " did not complete: " << outcomeOf(k) << ".\n";
      return RunOutcome::NotClosed;
    }
  }
  os << "The run ended normally (END OF ANALYSIS): every problem completed.\n";
  return RunOutcome::Completed;
}

}  // namespace torvek_app
