// Linearisation of the p-y curves at the current deflections.
//
// A range runs from a start curve k0 to the next curve k1 of a chain of
// continued curves (or is the single station of a curve that is not
// continued). Every station of the range gets the chords of both curves,
// interpolated by its position between them. Springs and loads are halved at
// both end stations of a range, so where two ranges meet the station gets
// the full weight once and the top and toe stations of a chain half weight,
// the share of the station's own half increment. A range that runs past the
// toe is clipped there and halved like any other, so curves below the toe do
// not change the springs above it.
//
// The soil reaction is the resistance per unit length the curves give at the
// station: it is counted once at every station a chain reaches, also where
// two ranges meet and at the ends of the chain.
//
// Two curves of a chain can round to one station (the bottom of one layer and
// the top of the next lie a fifth of an inch apart). Neither is skipped: the
// range above ends with the upper curve, the range below starts with the
// lower one, and the station itself carries the mean of the curves on it,
// halved at each range end like any other; its soil reaction is their mean.
// Otherwise the springs would depend on whether two depths round to one
// station, and the wall's deflection on the mesh.
#include "solver/linearisation.h"

#include <algorithm>

#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

PyChord linearisePyCurve(const PyCurve& curve, double w) {
  const int n = curve.pointCount;
  if (n < 2) return {};
  // First segment whose upper end is at or beyond w; past the last point, the last.
  int i = n - 2;
  for (int j = 0; j + 1 < n; ++j) {
    if (w <= curve.y[j + 1]) {
      i = j;
      break;
    }
  }
  const double dy = curve.y[i + 1] - curve.y[i];
  if (dy == 0.0) return {};
  const double k = (curve.p[i + 1] - curve.p[i]) / dy;
  return {-k, curve.p[i] - k * curve.y[i], curve.p[i] + k * (w - curve.y[i])};
}

namespace {

// Interpolated between curve k0 (t = 0) and curve k1 (t = 1).
double between(double v0, double v1, double t) { return (1.0 - t) * v0 + t * v1; }

// The last record of the run of chained curves that starts at record j and
// lies on j's station (j itself when the next curve lies deeper).
int lastOnStation(const PyCurveStore& store, int j, int K) {
  int g = j;
  while (g + 1 < K && store.curves[g].continued != 0 && store.curves[g + 1].toStation == store.curves[j].toStation) {
    ++g;
  }
  return g;
}

// The station's own chord where records first .. last share it: their mean,
// so that every curve the soil data placed there counts.
PyChord stationChord(const PyCurveStore& store, int first, int last, double w) {
  if (first == last) return linearisePyCurve(store.curves[first], w);
  PyChord sum;
  for (int j = first; j <= last; ++j) {
    const PyChord c = linearisePyCurve(store.curves[j], w);
    sum.spring += c.spring;
    sum.load += c.load;
    sum.resistance += c.resistance;
  }
  const double m = last - first + 1;
  return {sum.spring / m, sum.load / m, sum.resistance / m};
}

}  // namespace

void linearisePyCurves(ProblemData& pd) {
  PyCurveStore& store = pd.pyCurves;
  const int K = std::min<int>(store.count, kMaxPyCurves);
  const int N = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  const StationArray<double>& w = pd.solution.deflection;

  auto add = [&](int s, const PyChord& c, double weight, bool reaction) {
    pd.S[s] += weight * c.spring;
    pd.Q[s] += weight * c.load;
    if (reaction) pd.solution.soilReaction[s] += c.resistance / h;
  };

  int k = 0;
  // True when the start curve ends the range before it: its station already
  // holds the soil reaction of that range.
  bool continuesChain = false;
  while (k < K) {
    const int k0 = k;
    const int from = store.curves[k0].fromStation;
    if (store.curves[k0].continued == 0) {
      // A curve of its own station only: full weight there.
      if (from < N) add(from, linearisePyCurve(store.curves[k0], w[from]), 1.0, true);
      k = k0 + 1;
      continuesChain = false;
      continue;
    }

    // Curves of the chain that fall on the start station with k0; the range
    // runs from the lowest of them to the next curve below.
    const int g0 = lastOnStation(store, k0, K);
    const int k1 = g0 + 1;
    if (k1 >= K || store.curves[g0].continued == 0) {
      // The chain ends on this station. When the whole chain lies on it, the
      // station carries the mean of its curves, as a curve of its own
      // station would; otherwise the range above has already given it its
      // half, and a lone continued curve at the end of the store acts nowhere.
      if (g0 > k0 && !continuesChain && from < N) add(from, stationChord(store, k0, g0, w[from]), 1.0, true);
      k = g0 + 1;
      continuesChain = false;
      continue;
    }

    int span = store.curves[k1].toStation - from;
    if (span < 0) {
      // Named by the user curve of the two, the one whose record the
      // engineer can move; the curves the run makes lie in order.
      const int named = store.curves[k1].line > 0 || store.curves[k0].line == 0 ? k1 : k0;
      const int line = store.curves[named].line;
      stationsNotInOrder(pd,
                         line > 0 ? std::string(kPyCurveGroup) + " " + std::to_string(named + 1 - store.soilMovementCount)
                                  : "P-Y CURVE " + std::to_string(named + 1),
                         line,
                         "THE CURVE AT STATION " + std::to_string(store.curves[k1].toStation) +
                             " COMES AFTER A CURVE CONTINUED DOWN FROM STATION " + std::to_string(from) +
                             "; THE CURVES MUST FOLLOW IN ORDER OF INCREASING STATION");
    }
    // Zero only when the start was clipped to the toe and the next curve lies
    // on the toe: the range is skipped below.
    if (span == 0) span = 1;
    const int g1 = lastOnStation(store, k1, K);
    const int last = std::min(store.curves[k1].toStation, N);
    const bool endsOnItsCurves = last == store.curves[k1].toStation;

    if (from < N) {
      const PyCurve& c0 = store.curves[g0];
      const PyCurve& c1 = store.curves[k1];
      for (int s = from; s <= last; ++s) {
        PyChord c;
        if (s == from) {
          c = stationChord(store, k0, g0, w[s]);
        } else if (s == last && endsOnItsCurves) {
          c = stationChord(store, k1, g1, w[s]);
        } else {
          const double t = static_cast<double>(s - from) / span;
          const PyChord a = linearisePyCurve(c0, w[s]);
          const PyChord b = linearisePyCurve(c1, w[s]);
          c = {between(a.spring, b.spring, t), between(a.load, b.load, t), between(a.resistance, b.resistance, t)};
        }
        const double weight = (s == from || s == last) ? 0.5 : 1.0;
        add(s, c, weight, !(continuesChain && s == from));
      }
    }

    if (store.curves[k1].continued != 0) store.curves[k1].fromStation = last;
    if (store.curves[g1].continued == 0) {
      k = g1 + 1;
      continuesChain = false;
    } else {
      k = k1;
      continuesChain = true;
    }
  }
}

}  // namespace torvek
