/*
 * Assembles a run's results by reading the report first and the plot-data file second, then
 * merging the two problem by problem. The report supplies headings, outcomes, input echoes and
 * slopes; the plot file supplies the earth-pressure rows, p-y curves, the station table and the
 * supports. A file that cannot be opened or fully read adds a message to readErrors instead of
 * stopping the build. Each merged problem then goes through deriveFromStations, and the whole run
 * through deriveEnvelope. The two intermediate files are read last and describe only the last
 * problem that wrote them.
 */
#include "results_builder.h"

#include <cmath>
#include <fstream>
#include <map>

#include "plot_reader.h"
#include "intermediate_readers.h"
#include "report_reader.h"

namespace torvek_app {

namespace {

// Station depths in the plot file are in the increment-length unit (inches
// in US customary units); the report and the results use feet there.
double depthDivisor(int unitsCode) { return unitsCode == 1 ? 12.0 : 1.0; }

AnchorResult anchorOf(const SupportPlotRow& r) {
  AnchorResult a;
  a.number = r.number, a.station = r.station, a.depth = r.depth, a.spacing = r.spacing, a.area = r.area;
  a.angle = r.angle, a.HF = r.HF, a.FS = r.FS, a.FA = r.FA, a.prestress = r.prestress;
  return a;
}

// Each wale row is attached to every anchor with the same number. An anchor with no matching wale
// keeps wale.present false, and a wale whose number matches no anchor is dropped.
std::vector<AnchorResult> anchorsOf(const SupportGroupPlot& g) {
  std::vector<AnchorResult> out;
  for (const auto& r : g.rows) out.push_back(anchorOf(r));
  for (const auto& w : g.wales) {
    for (auto& a : out) {
      if (a.number != w.number) continue;
      a.wale.present = true;
      a.wale.walesSupport = w.walesSupport, a.wale.HR = w.HR, a.wale.q = w.q, a.wale.maxMoment = w.maxMoment;
    }
  }
  return out;
}

void mergePlot(ProblemResults& p, const ProblemPlot& pp) {
  const ResultsPlotBlock& rb = pp.results;
  // A units code from the report wins. When the report gave none (zero), the results block's code
  // is used, and when that is zero too, the p-y block's code.
  if (p.unitsCode == 0) p.unitsCode = rb.unitsCode != 0 ? rb.unitsCode : pp.pyCurves.unitsCode;
  const double div = depthDivisor(p.unitsCode);

  // Earth pressure, from the plot block (the report prints the same rows at
  // fewer digits).
  if (pp.earthPressure.generated) {
    for (const auto& r : pp.earthPressure.rows) {
      // Rows shorter than nine values are skipped rather than read past their end. A depth of 120
      // with units code 1 becomes 120 / 12 = 10 ft.
      if (r.size() < 9) continue;
      PressureRow row;
      row.depth = r[0] / div;
      row.load = r[1], row.net = r[2], row.soil = r[3], row.surface = r[4], row.apparent = r[5];
      row.surcharge = r[6], row.water = r[7], row.cohesion = r[8];
      p.pressure.push_back(row);
    }
  }

  // p-y curves: user curves first (their header holds the station), then the
  // generated ones, five to a p-y layer (their header holds the depth X).
  if (pp.pyCurves.present) {
    // With no increment length in the report, h is 0. The index counts from 1 and is passed with
    // the total so each curve can be placed in the sequence.
    const double h = p.incrementLength.value_or(0.0);
    const int count = static_cast<int>(pp.pyCurves.curves.size());
    int index = 0;
    for (const auto& c : pp.pyCurves.curves) {
      PyCurveResult r;
      identifyPyCurve(p, ++index, count, c.position, h, div, r);
      r.y = c.y, r.p = c.p;
      p.pyCurves.push_back(std::move(r));
    }
  }

  // Slopes exist only in the report, keyed by its station numbers. The plot rows replace the
  // stations and are numbered 0, 1, 2, … in row order, so a slope attaches only where the two
  // numberings agree; a report slope at station 3 lands on the fourth plot row.
  if (rb.hasResults && !rb.stations.empty()) {
    std::map<int, double> slopes;
    for (const auto& s : p.stations)
      if (s.hasSlope) slopes[s.station] = s.slope;
    p.stations.clear();
    int s = 0;
    for (const auto& row : rb.stations) {
      StationResult r;
      r.station = s;
      r.depth = row.depth / div;
      r.deflection = row.deflection, r.moment = row.moment, r.shear = row.shear;
      r.netForce = row.netForce, r.EI = row.EI, r.soilReaction = row.soilReaction;
      const auto it = slopes.find(s);
      if (it != slopes.end()) r.slope = it->second, r.hasSlope = true;
      p.stations.push_back(r);
      ++s;
    }
    p.tieBacks = anchorsOf(rb.tieBacks);
    p.struts = anchorsOf(rb.struts);
    p.plotIndicator = rb.plotIndicator;
  } else {
    p.stations.clear();  // a failed problem: the report has no table either
  }
}

}  // namespace

RunResults buildRunResults(const std::filesystem::path& dir, const std::string& base) {
  RunResults run;
  run.base = base;
  ReportContents rep;
  {
    std::ifstream in(dir / (base + ".out"));
    if (in)
      rep = readReportFile(in);
    else
      run.readErrors.push_back("the report " + base + ".out could not be opened");
  }
  PlotFileContents plot;
  {
    std::ifstream in(dir / (base + ".plt"));
    if (in)
      plot = readPlotFile(in);
    else
      run.readErrors.push_back("the plot-data file " + base + ".plt could not be opened");
    if (!plot.error.empty())
      run.readErrors.push_back("the plot-data file could not be read completely: " + plot.error +
                               (plot.errorLine > 0 ? " (line " + std::to_string(plot.errorLine) + ")" : ""));
  }
  run.endedNormally = rep.ended;
  run.stops = rep.stops;
  run.warnings = rep.warnings;

  // Taking the larger count keeps a problem found in only one file. A problem missing from the
  // report starts from a default ProblemResults, and one missing from the plot file ends with no
  // stations.
  const size_t n = std::max(rep.problems.size(), plot.problems.size());
  for (size_t k = 0; k < n; ++k) {
    ProblemResults p = k < rep.problems.size() ? rep.problems[k] : ProblemResults{};
    p.index = static_cast<int>(k + 1);
    if (p.outcome.empty()) p.outcome = "stopped";
    if (k < plot.problems.size())
      mergePlot(p, plot.problems[k]);
    else
      p.stations.clear();
    // Stations alone are not enough: a problem counts as having results only when the report also
    // says it completed.
    p.hasResults = !p.stations.empty() && p.outcome == "completed";
    torvek::api::deriveFromStations(p);
    // A carried run marks its results blocks with its negative stage option.
    if (p.plotIndicator < 0) run.stagesCarried = true;
    run.problems.push_back(std::move(p));
  }
  torvek::api::deriveEnvelope(run);

  // The intermediate files hold the last problem that wrote them.
  {
    std::ifstream in(dir / (base + ".prs"));
    // peek() makes an empty file count as absent, so it adds neither data nor an error.
    if (in && in.peek() != std::char_traits<char>::eof()) {
      auto f = readPressureProfileFile(in);
      // With no problems, code 1 is assumed, so depths are divided by 12.
      const int units = run.problems.empty() ? 1 : run.problems.back().unitsCode;
      for (auto& r : f.rows) r.depth /= depthDivisor(units);
      run.pressureProfileFile = std::move(f.rows);
      if (!f.error.empty()) run.readErrors.push_back("the pressure-profile file " + base + ".prs: " + f.error);
    }
  }
  {
    std::ifstream in(dir / (base + ".pyc"));
    if (in && in.peek() != std::char_traits<char>::eof()) {
      auto f = readPyCurveFile(in);
      run.pyCurveFileCount = f.count;
      if (!f.error.empty()) run.readErrors.push_back("the p-y curve file " + base + ".pyc: " + f.error);
    }
  }
  return run;
}

}  // namespace torvek_app
