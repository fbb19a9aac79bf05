#pragma once
// The results of a run kept in memory as the run goes, for an analysis
// through the API (torvek/analysis.h). The run driver calls the collect
// functions at plainly named points of a problem; each does nothing when no
// collector is attached (a run through ITORVEK).
//
// What the collector takes, and from where:
//  - the values of the plot-data file's records, at full precision, from a
//    tap on the plot channel (stations, supports, wales, the earth-pressure
//    rows, the p-y curves in use);
//  - what only the report shows, from the problem data at the points below
//    (heading, echo of the wall, surcharges and soil, coefficients and layer
//    resultants, p-y layers, moment-curvature tables, slopes, restraint
//    results, node reactions, the number of iterations);
//  - the report's message lines (outcome, stops, warnings, the end of the
//    analysis), as text, from a watch on the report channel that formats
//    only the writes that carry them;
//  - the pressure profile and the p-y curve count from the two intermediate
//    files as the run left them (on disk, or in memory).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/problem_data.h"
#include "torvek/results.h"

namespace torvek {

// The values of the plot-data file's records, one after another, and where
// each record ends.
struct PlotRecords {
  std::vector<double> values;
  std::vector<uint32_t> ends;
};

class ResultsCollector : public RecordTap, public LineWatch {
 public:
  // Attaches to the run files of `pd` (the plot tap and the report watch).
  ResultsCollector(ProblemData& pd, api::RunResults& out);
  ~ResultsCollector() override;
  ResultsCollector(const ResultsCollector&) = delete;
  ResultsCollector& operator=(const ResultsCollector&) = delete;

  void afterControlEcho(const ProblemData& pd);
  void afterEarthPressure(const ProblemData& pd);
  void afterPyCurves(const ProblemData& pd);
  void afterSolution(const ProblemData& pd);
  // A stop ends the problem: what its report shows so far is kept.
  void atStop(const ProblemData& pd);
  // The deck asked for an echo only (a negative iteration limit or count of
  // specified points): the problem ends after its echo, with no analysis.
  void atEchoOnlyEnd(const ProblemData& pd);
  // Puts the run's results together once the run has ended and closed its files.
  void atRunEnd(ProblemData& pd);

  void onRecord(std::span<const FieldValue> values) override;
  bool wants(std::string_view layout, std::span<const FieldValue> values) override;
  void onLine(std::string_view line) override;

 private:
  // The blocks of the problem's echo that the report has begun, seen by
  // their headings as they are written, so that a problem that stops keeps
  // what its report shows and no more.
  enum Echo : unsigned {
    Geometry = 1u << 0,
    WallInformation = 1u << 1,
    SoilLayers = 1u << 2,
    Coefficients = 1u << 3,
    EarthResultants = 1u << 4,
    WaterResultants = 1u << 5,
    MomentCurvature = 1u << 6,
    PyLayers = 1u << 7,
    SoilMovement = 1u << 8,
  };
  void collectEcho(const ProblemData& pd);
  void collectPyEcho(const ProblemData& pd);
  api::ProblemResults& problem();
  unsigned echoBegun_ = 0, echoTaken_ = 0;
  int userCurvesEchoed_ = 0;
  ProblemData& pd_;
  api::RunResults& out_;
  std::vector<api::ProblemResults> reported_;  // what the report shows, problem by problem
  PlotRecords plotRecords_;
};

// The collection points of a problem, called by the run driver.
void collectAfterControlEcho(ProblemData& pd);
void collectAfterEarthPressure(ProblemData& pd);
void collectAfterPyCurves(ProblemData& pd);
void collectAfterSolution(ProblemData& pd);
void collectAtStop(ProblemData& pd);
void collectAtEchoOnlyEnd(ProblemData& pd);

}  // namespace torvek
