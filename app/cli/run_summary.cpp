#include "run_summary.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "torvek/input_description.h"

namespace torvek_app {

namespace {

// Exponent form with five significant digits (four for the wale reaction),
// as many as the plot-data file shows. std::to_chars, as printf's %.*E and
// %.*f in the C locale: the host's locale never changes the summary.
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

// Unit names of the summary, by the problem's units code: the report's
// labels of the input description.
struct Units {
  std::string depth;       // depth of stations and supports
  std::string deflection;  // increment-length unit
  std::string moment;      // force x increment-length unit
  std::string force;
  std::string waleMoment;  // force x depth unit
};

Units unitsOf(int code) {
  if (code != 1 && code != 2) return {"(length)", "(length)", "(force x length)", "(force)", "(force x length)"};
  using torvek::QuantityKind;
  auto label = [code](QuantityKind q) { return std::string(torvek::quantityDescription(q).report.in(code)); };
  return {label(QuantityKind::Depth), label(QuantityKind::WallLength), label(QuantityKind::Moment),
          label(QuantityKind::Force), label(QuantityKind::WaleMoment)};
}

void printSupports(std::ostream& os, const std::vector<AnchorResult>& anchors, const char* kind, const Units& u) {
  for (const AnchorResult& s : anchors) {
    os << "    " << kind << " " << s.number << " at " << fixed(s.depth, 2) << " " << u.depth << " (station "
       << s.station << "): horizontal force/station " << sci(s.HF) << " " << u.force << ", force/station " << sci(s.FS)
       << " " << u.force << ", force per " << (kind[0] == 'T' ? "tie-back " : "strut ") << sci(s.FA) << " " << u.force
       << "\n";
  }
  for (const AnchorResult& s : anchors) {
    if (!s.wale.present) continue;
    os << "    Wale of " << kind << " " << s.number << " ("
       << (s.wale.walesSupport == 1 ? "simply supported" : "continuous") << "): reaction " << sci(s.wale.HR, 3) << " "
       << u.force << ", maximum moment " << sci(s.wale.maxMoment) << " " << u.waleMoment << "\n";
  }
}

// A negative iteration limit or count of specified points: the deck's own
// switch for a run that echoes its input and stops.
constexpr const char* kEchoOnly = "echoOnly";
constexpr const char* kEchoOnlyWords = "the deck stops after its echo by its own request";
constexpr const char* kEchoOnlyWhy = "a negative maximum number of iterations or count of specified points";

void printResults(std::ostream& os, const ProblemResults& p) {
  if (p.outcome == kEchoOnly) return;
  if (p.stations.empty() || !p.maxDeflection.present || !p.maxMoment.present) {
    os << "    No results in the plot file for this problem.\n";
    return;
  }
  const Units u = unitsOf(p.unitsCode);
  const Extreme& d = p.maxDeflection;
  const Extreme& m = p.maxMoment;
  os << "    Maximum deflection " << sci(d.value) << " " << u.deflection << " at depth " << fixed(d.depth, 2) << " "
     << u.depth << " (station " << d.station << ")\n";
  os << "    Maximum moment     " << sci(m.value) << " " << u.moment << " at depth " << fixed(m.depth, 2) << " "
     << u.depth << " (station " << m.station << ")\n";
  if (p.tieBacks.empty() && p.struts.empty()) os << "    No tie-backs or struts.\n";
  printSupports(os, p.tieBacks, "Tie-back", u);
  printSupports(os, p.struts, "Strut", u);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string o;
  for (const auto& s : lines) o += (o.empty() ? "" : "; ") + s;
  return o;
}

// The design checks: one line per check, failures first, then the others
// from the most used; what could not be checked after them.
void printChecks(std::ostream& os, const torvek::api::DesignChecks& d) {
  std::vector<const torvek::api::CheckResult*> order;
  for (const auto& c : d.checks) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    if (a->pass != b->pass) return !a->pass;
    return a->utilisation > b->utilisation;
  });
  size_t failing = 0;
  for (const auto* c : order) failing += c->pass ? 0 : 1;
  os << "Design checks: " << d.checks.size() << " made, " << failing << (failing == 1 ? " fails" : " fail") << "\n";
  const Units u = unitsOf(d.unitsCode);
  for (const auto* c : order) {
    os << "    " << (c->pass ? "ok  " : "FAIL") << " " << fixed(c->utilisation, 2) << "  " << c->title << " ("
       << c->item << "): " << sci(c->demand) << " of " << sci(c->capacity) << (c->unit.empty() ? "" : " ")
       << c->unit;
    if (c->hasLocation) os << " at depth " << fixed(c->depth, 2) << " " << u.depth;
    os << ", problem " << c->problem << "\n";
  }
  for (const auto& m : d.missing) os << "    not checked: " << m << "\n";
}

}  // namespace

RunOutcome printSummary(std::ostream& os, const RunResults& run) {
  const std::vector<ProblemResults>& problems = run.problems;
  // The problems the report began: up to the last one with a heading.
  size_t begun = 0;
  for (size_t k = 0; k < problems.size(); ++k)
    if (!problems[k].heading.empty()) begun = k + 1;

  for (size_t k = 0; k < problems.size(); ++k) {
    const ProblemResults& p = problems[k];
    os << "Problem " << (k + 1) << ": " << (p.heading.empty() ? std::string("(no heading in the report)") : p.heading)
       << "\n";
    if (!p.outcomeMessages.empty())
      os << "    Outcome: " << joined(p.outcomeMessages) << "\n";
    else if (p.outcome == kEchoOnly)
      os << "    Outcome: no analysis: " << kEchoOnlyWords << "\n";
    else
      os << "    Outcome: stopped before a solution" << (run.stops.empty() ? "" : " (see the run message)") << "\n";
    if (p.robustIteration) {
      const auto& r = *p.robustIteration;
      os << "    Iteration: robust, " << r.solves << (r.solves == 1 ? " solve" : " solves");
      if (r.shortenedSolves > 0) os << " (" << r.shortenedSolves << " from shortened steps)";
      if (r.cyclesLeft > 0)
        os << ", " << r.cyclesLeft << (r.cyclesLeft == 1 ? " cycle" : " cycles") << " left (longest " << r.longestCycle
           << ")";
      os << "\n";
    }
    printResults(os, p);
  }
  // Whatever the results could not be taken from, in words.
  for (const std::string& e : run.readErrors) {
    std::string line = e;
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
    os << line << "\n";
  }
  for (const auto& s : run.stops) os << "Run message: " << s << "\n";
  if (run.checks) printChecks(os, *run.checks);

  // The closing line: "ended normally" only when every problem completed.
  auto named = [&](size_t k) {
    std::string s = "problem " + std::to_string(k + 1);
    if (!problems[k].heading.empty()) s += " (" + problems[k].heading + ")";
    return s;
  };
  if (!run.stops.empty()) {
    // A stop ends the run: it came in the last problem the report began.
    const size_t k = begun == 0 ? 0 : begun - 1;
    const bool analysed = begun > 0 && !problems[k].outcomeMessages.empty();
    os << "The run stopped " << (begun == 0 ? "before its first problem" : (analysed ? "after " : "in ") + named(k))
       << ": " << run.stops.front() << "\n";
    return RunOutcome::Stopped;
  }
  if (!run.endedNormally) {
    os << "The run did not reach END OF ANALYSIS: the report ends "
       << (begun == 0 ? "before its first problem" : "in " + named(begun - 1)) << ".\n";
    return RunOutcome::Stopped;
  }
  // The deck's own request for an echo only ends the run in its last problem.
  const bool echoOnly = begun > 0 && problems[begun - 1].outcome == kEchoOnly;
  const size_t analysed = echoOnly ? begun - 1 : begun;
  for (size_t k = 0; k < analysed; ++k) {
    if (problems[k].outcomeMessages.empty()) {
      os << "The run stopped in " << named(k) << " before its analysis.\n";
      return RunOutcome::Stopped;
    }
  }
  if (begun == 0) {
    os << "The run holds no problem.\n";
    return RunOutcome::Stopped;
  }
  for (size_t k = 0; k < analysed; ++k) {
    const std::string outcome = joined(problems[k].outcomeMessages);
    if (outcome.find("ANALYSIS COMPLETED") == std::string::npos) {
      os << "The run ended (END OF ANALYSIS), but " << named(k) << " did not complete: " << outcome << ".\n";
      return RunOutcome::NotClosed;
    }
  }
  if (echoOnly) {
    os << "The run ended normally (END OF ANALYSIS) after the echo of " << named(begun - 1) << ": " << kEchoOnlyWords
       << " (" << kEchoOnlyWhy << "), so no analysis was made"
       << (analysed > 0 ? " of it; every problem before it completed" : "") << ".\n";
    return RunOutcome::EchoOnly;
  }
  os << "The run ended normally (END OF ANALYSIS): every problem completed.\n";
  return RunOutcome::Completed;
}

}  // namespace torvek_app
