/*
 * Helpers for the one per-run data set: mapping a depth to a station, clearing the per-station
 * arrays, obtaining and giving back the 21 working arrays, finding soil-layer input lines, the two
 * run-ending reports, and sending the intermediate files to disk or memory. Working storage is
 * obtained and then given back once per problem. An in-memory intermediate file must be written,
 * closed, passed to keepIntermediate and only then opened for reading, or the reader gets the text
 * kept before.
 */
#include "input/problem_data.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

#include "text/run_stop.h"

namespace torvek {

// With no stream set, messages go to the standard error stream.
std::ostream& RunFiles::err() { return errorStream ? *errorStream : std::cerr; }

int32_t stationOfDepth(double depth, double h) {
  // Example: depth 25 and h 10 give 2.5, which rounds to station 3; depth -25 gives -3. With h
  // zero, 0/0 is NaN and a nonzero depth is infinite, so both end as 1000000000.
  double x = depth / h;
  // A depth beyond every wall (or no number at all) gives a station far
  // outside every wall, never station 0, so the callers' range checks reject
  // it rather than place a load or support at the top of the wall.
  if (std::isnan(x)) return 1000000000;
  // Nearest integer, halves away from zero; clamped so a wild depth cannot
  // overflow the conversion (callers check the station range).
  double r = std::round(x);
  if (r > 1.0e9) return 1000000000;
  if (r < -1.0e9) return -1000000000;
  return static_cast<int32_t>(r);
}

void clearStationArrays(ProblemData& pd) {
  const int n = pd.geometry.numIncrements;
  // Stations -3 .. n+3 are all zeroed; the deflections at n+2 and n+3 and A, B, C at -3 and -2 are
  // the edge values the recursion reads.
  for (int s = -3; s <= n + 3; ++s) {
    pd.EI[s] = pd.Q[s] = pd.S[s] = pd.T[s] = pd.R[s] = pd.P[s] = 0.0;
  }
  pd.solution.deflection[n + 2] = 0.0;
  pd.solution.deflection[n + 3] = 0.0;
  for (int s : {-3, -2}) pd.solution.A[s] = pd.solution.B[s] = pd.solution.C[s] = 0.0;
}

int32_t acquireWorkingStorage(ProblemData& pd, int32_t count) {
  // A negative count obtains empty arrays.
  if (count < 0) count = 0;
  WorkingStorage& w = pd.work;
  for (int i = 0; i < kWorkingArrays; ++i) {
    // An array already held cannot be obtained again.
    if (w.held[i]) return 1;
    // If obtaining fails, the arrays before it stay held with the new length, while count and
    // acquiredThisProblem keep their old values.
    try {
      w.arrays[i].assign(static_cast<size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
      return 2;
    } catch (const std::length_error&) {
      return 2;
    }
    w.held[i] = true;
  }
  w.count = count;
  w.acquiredThisProblem = true;
  return 0;
}

int32_t releaseWorkingStorage(ProblemData& pd) {
  WorkingStorage& w = pd.work;
  for (int i = 0; i < kWorkingArrays; ++i) {
    if (!w.held[i]) return 1;
    // Swapping with an empty vector gives back its capacity, not just its size.
    std::vector<double>().swap(w.arrays[i]);
    w.held[i] = false;
  }
  w.count = 0;
  return 0;
}

int soilLayerLine(const ProblemData& pd, int layer) {
  if (layer < 1 || layer > kMaxSoilLayers) return 0;
  return pd.soil.layers[static_cast<size_t>(layer - 1)].line;
}

int lastSoilLayerLine(const ProblemData& pd) {
  // With no layers this asks for layer 0, which returns 0.
  return soilLayerLine(pd, std::min(pd.soil.numLayers, static_cast<int32_t>(kMaxSoilLayers)));
}

void tooMuchData(ProblemData& pd, std::string_view record, int line, std::string_view what) {
  const std::string detail = errorMessage(record, line, what);
  pd.files.report.write("(//'     TOO MUCH DATA FOR AVAILABLE STORAGE'/5X,A//)", {detail});
  throw RunStop{RunStop::Kind::EndRun, detail, {}, true};
}

void stationsNotInOrder(ProblemData& pd, std::string_view record, int line, std::string_view what) {
  const std::string detail = errorMessage(record, line, what);
  pd.files.report.write("(//'     ERROR STOP -- STATIONS NOT IN ORDER'/5X,A)", {detail});
  throw RunStop{RunStop::Kind::EndRun, detail, {}, true};
}

namespace {
// Every value other than PyCurves names the pressure file.
const std::string& intermediateName(const ProblemData& pd, IntermediateFile which) {
  return which == IntermediateFile::PyCurves ? pd.files.pyCurveFileName() : pd.files.pressureFileName();
}
}  // namespace

bool openIntermediateForWriting(ProblemData& pd, OutputChannel& channel, IntermediateFile which) {
  if (!pd.files.writesNoFiles) return channel.open(intermediateName(pd, which));
  channel.openInMemory();
  return true;
}

void keepIntermediate(ProblemData& pd, const OutputChannel& channel, IntermediateFile which) {
  // Copies the text only in memory mode; a file on disk already holds it.
  if (pd.files.writesNoFiles) pd.files.intermediateText[static_cast<size_t>(which)] = channel.memory();
}

bool openIntermediateForReading(ProblemData& pd, LineSource& source, IntermediateFile which) {
  if (!pd.files.writesNoFiles) return source.open(intermediateName(pd, which));
  source.openText(pd.files.intermediateText[static_cast<size_t>(which)], intermediateName(pd, which));
  return true;
}

void requireWritten(OutputChannel& channel, std::string_view role) {
  if (!channel.flush()) fileFailure(role, channel.path(), kFileNotWritten);
}

void closeChecked(OutputChannel& channel, std::string_view role) {
  channel.close();
  // The check comes after close, so writes up to the close are covered.
  if (channel.failed()) fileFailure(role, channel.path(), kFileNotWritten);
}

}  // namespace torvek
