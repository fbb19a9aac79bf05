#pragma once
// Station ranges of the stiffness and load data: the continuation chains of
// range records and the spreading of their values over the stations.
#include <string>
#include <string_view>

#include "input/problem_data.h"

namespace torvek {

// The six values of a range record, in the column order of the echo.
struct RangeValues {
  double EI = 0.0, Q = 0.0, S = 0.0, T = 0.0, R = 0.0, P = 0.0;
};

// Which station arrays a record group writes.
enum RangeArrays : unsigned {
  kRangeEI = 1u << 0,
  kRangeQ = 1u << 1,
  kRangeS = 1u << 2,
  kRangeT = 1u << 3,
  kRangeR = 1u << 4,
  kRangeP = 1u << 5,
};

// Adds values varying linearly from `u` at station a to `v` at station b to
// the chosen arrays, with half values at the two end stations of a range
// (a single station, a = b, gets the full values). Two ranges meeting at a
// station thus give it full values. b < a writes "ERROR STOP -- STATIONS NOT
// IN ORDER" and ends the run.
void spreadRange(ProblemData& pd, int a, int b, const RangeValues& u, const RangeValues& v, unsigned arrays);

// The continuation chain of one record group. Continuation code K = 1 closes
// a range, K = 2 starts (or continues) a linear variation that the next
// record completes. Line type = K + 2 (previous K - 1):
//   1  complete range, spread constant from its from- to its to-station;
//   2  start of a chain: hold the from-station and the values;
//   3  end of a chain: spread from the held station and values to this
//      record's to-station and values;
//   4  as 3, then hold this record's to-station and values for the next.
class RangeChain {
 public:
  // The line type a record with continuation code K (1 or 2) gets here.
  int lineType(int K) const { return K + 2 * (previousK_ - 1); }
  // Applies a record of the line type `lineType(K)` returned. `record` names
  // the record for the messages. A used station outside 0..n ends the run
  // with a message; a range out of order with the system's error stop.
  void apply(ProblemData& pd, int K, int fromStation, int toStation, const RangeValues& values, unsigned arrays,
             const std::string& record);
  // A K = 2 record still waits for the record that completes it.
  bool isOpen() const { return previousK_ == 2; }

 private:
  int previousK_ = 1;
  int heldStation_ = 0;
  RangeValues held_{};
};

// Echo line of a range record, written before it is spread: the from-line of
// a chain (type 2), the to-line (types 3, 4) or the plain range (type 1). The
// EI column shows `EIshown`, the other columns the record's values.
void writeRangeEcho(ProblemData& pd, int lineType, int fromStation, int toStation, int K, double EIshown,
                    const RangeValues& values);

// "RECORD NAME n, LINE m" for messages about the record just read.
std::string recordAt(ProblemData& pd, std::string_view name, int index);

}  // namespace torvek
