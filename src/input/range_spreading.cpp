/*
 * Turns station-range records into values in the ProblemData station arrays. spreadRange
 * interpolates linearly over a range and halves its two end stations. RangeChain carries a start
 * record's station and values forward to the record that completes it, and decides for each record
 * whether to spread, hold or both. writeRangeEcho writes the report line of a record, and recordAt
 * gives the name used in messages about the record just read.
 */
#include "input/range_spreading.h"

#include "text/run_stop.h"

namespace torvek {

namespace {

// Each set bit of `arrays` selects one station array to add to. A negative weight takes values
// back off again.
void addAt(ProblemData& pd, int s, const RangeValues& x, double weight, unsigned arrays) {
  if (arrays & kRangeEI) pd.EI[s] += weight * x.EI;
  if (arrays & kRangeQ) pd.Q[s] += weight * x.Q;
  if (arrays & kRangeS) pd.S[s] += weight * x.S;
  if (arrays & kRangeT) pd.T[s] += weight * x.T;
  if (arrays & kRangeR) pd.R[s] += weight * x.R;
  if (arrays & kRangeP) pd.P[s] += weight * x.P;
}

// Gives the value `offset` stations along from u towards v over `span` stations. Example: u = 2, v
// = 6, span 4 and offset 1 give 3.
double along(double u, double v, int offset, int span) { return u + (v - u) * offset / span; }

}  // namespace

void spreadRange(ProblemData& pd, int a, int b, const RangeValues& u, const RangeValues& v, unsigned arrays) {
  if (b < a) {
    stationsNotInOrder(
        pd, "STATION RANGE", 0,
        "THE RANGE ENDS AT STATION " + std::to_string(b) + ", ABOVE ITS START AT STATION " + std::to_string(a));
  }
  const int d = b - a;
  // With a single station (a = b), d is 0 and would divide by zero in along(). Span 1 with offset
  // 0 gives u there.
  const int span = d > 0 ? d : 1;
  for (int s = a; s <= b; ++s) {
    const int t = s - a;
    RangeValues x{along(u.EI, v.EI, t, span), along(u.Q, v.Q, t, span), along(u.S, v.S, t, span),
                  along(u.T, v.T, t, span),   along(u.R, v.R, t, span), along(u.P, v.P, t, span)};
    addAt(pd, s, x, 1.0, arrays);
  }
  // Example: a = 2, b = 4 and a constant 10 give 10, 10, 10, and then 5, 10, 5 after the halving.
  // A range that starts at station 4 then brings that station back up to 10.
  if (d > 0) {
    // The end stations of a range are shared with the next range.
    addAt(pd, a, u, -0.5, arrays);
    addAt(pd, b, v, -0.5, arrays);
  }
}

void RangeChain::apply(ProblemData& pd, int K, int fromStation, int toStation, const RangeValues& values,
                       unsigned arrays, const std::string& record) {
  // Example: a K = 2 record after a closed range is type 2, and the K = 1 record after it is type
  // 3.
  const int type = lineType(K);
  const int n = pd.geometry.numIncrements;
  // The stations a record of this type actually uses: a chain start only its
  // from-station, a chain end only its to-station.
  const int first = type <= 2 ? fromStation : heldStation_;
  const int last = type == 2 ? fromStation : toStation;
  // Type 2 uses a single station, so it skips the order check.
  if (type != 2 && last < first) {
    stationsNotInOrder(
        pd, record, 0,
        "THE RANGE ENDS AT STATION " + std::to_string(last) + ", ABOVE ITS START AT STATION " + std::to_string(first));
  }
  auto onTheWall = [&](int s) {
    if (s < 0 || s > n) {
      inputError(record + ": STATION " + std::to_string(s) + " IS OUTSIDE THE WALL (STATIONS 0 TO " +
                 std::to_string(n) + ")");
    }
  };
  // Types 2 to 4 check only the station they bring. Each held station was already checked when it
  // was held.
  if (type == 1) {
    onTheWall(fromStation);
    onTheWall(toStation);
  } else {
    onTheWall(last);
  }
  switch (type) {
    case 1: spreadRange(pd, fromStation, toStation, values, values, arrays); break;
    case 2:
      heldStation_ = fromStation;
      held_ = values;
      break;
    default:  // 3 and 4
      spreadRange(pd, heldStation_, toStation, held_, values, arrays);
      heldStation_ = toStation;
      held_ = values;
      break;
  }
  // The next record's line type depends on this K.
  previousK_ = K;
}

void writeRangeEcho(ProblemData& pd, int lineType, int fromStation, int toStation, int K, double EIshown,
                    const RangeValues& v) {
  OutputChannel& out = pd.files.report;
  switch (lineType) {
    // The code column prints K - 1, and the EI column prints EIshown rather than v.EI.
    case 2: out.write("(5X,I4,4X,I3,1X,1P,6E10.3)", {fromStation, K - 1, EIshown, v.Q, v.S, v.T, v.R, v.P}); break;
    case 3:
    case 4: out.write("(9X,I4,I3,1X,1P,6E10.3)", {toStation, K - 1, EIshown, v.Q, v.S, v.T, v.R, v.P}); break;
    default:
      out.write("(5X,2I4,I3,1X,1P,6E10.3)", {fromStation, toStation, K - 1, EIshown, v.Q, v.S, v.T, v.R, v.P});
      break;
  }
}

// Takes the line number the input channel reports at the moment of the call, so call it right
// after reading the record.
std::string recordAt(ProblemData& pd, std::string_view name, int index) {
  return std::string(name) + " " + std::to_string(index) + ", LINE " + std::to_string(pd.files.input.lineNumber());
}

}  // namespace torvek
