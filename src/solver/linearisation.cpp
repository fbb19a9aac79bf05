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
#include "solver/linearisation.h"

#include <algorithm>

#include "text/run_stop.h"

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

}  // namespace

void linearisePyCurves(ProblemData& pd) {
  PyCurveStore& store = pd.pyCurves;
  const int K = std::min<int>(store.count, kMaxPyCurves);
  const int N = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  const StationArray<double>& w = pd.solution.deflection;

  int k = 0;
  // True when the start curve ends the range before it: its station already
  // holds the soil reaction of that range.
  bool continuesChain = false;
  while (k < K) {
    const int k0 = k;
    int k1 = store.curves[k0].continued == 0 ? k0 : k0 + 1;
    if (k1 >= K) break;
    const int from = store.curves[k0].fromStation;
    int span = 0;
    for (;;) {
      span = store.curves[k1].toStation - from;
      if (span < 0) {
        pd.files.report.write("(//'     ERROR STOP -- STATIONS NOT IN ORDER')");
        endRun();
      }
      if (span == 0 && k1 != k0) {
        ++k1;  // two curves at one station: range to the following one
        if (k1 >= K) return;
        continue;
      }
      break;
    }
    const bool singleStation = span == 0;
    if (singleStation) span = 1;
    const int last = std::min(store.curves[k1].toStation, N);

    if (from < N) {
      const PyCurve& c0 = store.curves[k0];
      const PyCurve& c1 = store.curves[k1];
      for (int s = from; s <= last; ++s) {
        const double t = static_cast<double>(s - from) / span;
        const PyChord a = linearisePyCurve(c0, w[s]);
        const PyChord b = linearisePyCurve(c1, w[s]);
        const double spring = between(a.spring, b.spring, t);
        const double load = between(a.load, b.load, t);
        double weight = 1.0;
        if (!singleStation && (s == from || s == last)) weight = 0.5;
        pd.S[s] += weight * spring;
        pd.Q[s] += weight * load;
        if (!(continuesChain && s == from)) {
          pd.solution.soilReaction[s] += between(a.resistance, b.resistance, t) / h;
        }
      }
    }

    if (store.curves[k1].continued == 0) {
      k = k1 + 1;
      continuesChain = false;
    } else {
      store.curves[k1].fromStation = last;
      k = k1;
      continuesChain = true;
    }
  }
}

}  // namespace torvek
