// The results block of the plot-data file, written once per problem by the
// run driver after the problem's continuation code has been read.
//
// Records of the block (free-format records through writeFreeRecord, fixed
// rows through their layouts):
//   header        plotIndicator, resultStationCount, unitsCode
//   station rows  s = 0 .. resultStationCount - 1: depth s*h (increment-length
//                 unit, inches in US units), deflection, moment, shear, net
//                 force per station, EI, soil reaction
//   numTieBacks   then, when > 0: one row per tie-back, walesOption, and when
//                 that is > 0 one wale row per tie-back
//   numStruts     then, when > 0: the same for the struts (numbered from 1)
// A failed or stopped problem writes the header alone, led by 0.
#include "results/plot_file.h"

#include <algorithm>

#include "text/free_record.h"

namespace torvek {

namespace {

// One row per support entry: number, station, depth, spacing, area, angle,
// HF, FS, FA, prestress force (depth and spacing as read: feet in US units).
constexpr const char* kSupportRow = "(1X,I5,2X,I5,2X,1P,E12.3,8(2X,1P,E15.4))";

void writeSupportRows(ProblemData& pd, int firstEntry, int count) {
  OutputChannel& plot = pd.files.plot;
  for (int i = 0; i < count; ++i) {
    const Support& sp = pd.loads.supports[static_cast<size_t>(firstEntry + i)];
    const SupportResult& r = pd.results.supports[static_cast<size_t>(firstEntry + i)];
    plot.write(kSupportRow,
               {i + 1, sp.station, sp.depth, sp.spacing, sp.area, sp.angle, r.HF, r.FS, r.FA, sp.prestressForce});
  }
  writeFreeRecord(plot, {pd.control.walesOption});
  if (pd.control.walesOption <= 0) return;
  for (int i = 0; i < count; ++i) {
    const SupportResult& r = pd.results.supports[static_cast<size_t>(firstEntry + i)];
    // Same layout: number, wale support (1 simply supported), HR, q, maximum moment.
    plot.write(kSupportRow, {i + 1, r.walesSupport, r.HR, r.q, r.maxMoment});
  }
}

}  // namespace

void writeResultsPlotBlock(ProblemData& pd, int32_t plotIndicator) {
  OutputChannel& plot = pd.files.plot;
  ResultsData& res = pd.results;
  const int32_t problem = pd.run.problemCounter;
  const bool ownResults = pd.run.failureFlag == 0 && res.resultsProblem == problem && problem > 0;
  const bool alreadyWritten = res.plottedProblem == problem;
  res.plottedProblem = problem;

  if (!ownResults || alreadyWritten) {
    // The count is that of the latest results pass of the run (0 if none):
    // the leading 0 tells the front end that no rows of this problem follow.
    writeFreeRecord(plot, {0, res.resultStationCount, pd.control.unitsCode});
    return;
  }

  const int32_t count = res.resultStationCount;
  writeFreeRecord(plot, {plotIndicator, count, pd.control.unitsCode});
  // Station N+1 is kept for the results pass but not plotted.
  const int rows = std::clamp<int>(count, 0, kStationSlots);
  for (int s = 0; s < rows; ++s) {
    const StationResult& r = res.stations[static_cast<size_t>(s)];
    plot.write("(7(1X,1P,E13.4))", {r.depth, r.deflection, r.moment, r.shear, r.netForce, r.EI, r.soilReaction});
  }

  // The counts are written whatever their value; rows only for positive
  // counts, never beyond the support list.
  const int32_t numTieBacks = pd.control.numTieBacks;
  const int32_t numStruts = pd.control.numStruts;
  const int nt = std::clamp<int>(numTieBacks, 0, kMaxSupports);
  const int ns = std::clamp<int>(numStruts, 0, kMaxSupports - nt);
  writeFreeRecord(plot, {numTieBacks});
  if (numTieBacks > 0) writeSupportRows(pd, 0, nt);
  writeFreeRecord(plot, {numStruts});
  if (numStruts > 0) writeSupportRows(pd, nt, ns);
}

}  // namespace torvek
