#include "solver/beam_column.h"

namespace torvek {

namespace {

// Pointer to the slot of station 0, so the recursion can address stations
// -4 .. 411 by plain offsets (one array object; no bounds clamp per access).
double* atStationZero(StationArray<double>& a) { return &a[0]; }

// What the deflections leave over in the ordinary difference equation of
// station j (its left side less its right side): zero wherever the
// equation holds as written.
double equationResidual(const ProblemData& pd, int j) {
  const double h = pd.geometry.incrementLength;
  const double h2 = h * h;
  const double quarterH = 0.25 * h;
  const StationArray<double>& EI = pd.EI;
  const StationArray<double>& P = pd.P;
  const StationArray<double>& R = pd.R;
  const StationArray<double>& w = pd.solution.deflection;
  const double a = EI[j - 1] - quarterH * (h * P[j - 1] + R[j - 1]);
  const double b = -2.0 * (EI[j - 1] + EI[j]);
  const double c = EI[j - 1] + 4.0 * EI[j] + EI[j + 1] + h2 * h * pd.S[j] +
                   quarterH * (h * (P[j - 1] + P[j + 1]) + R[j - 1] + R[j + 1]);
  const double d = -2.0 * (EI[j] + EI[j + 1]);
  const double e = EI[j + 1] - quarterH * (h * P[j + 1] + R[j + 1]);
  const double f = h2 * h * pd.Q[j] - 0.5 * h2 * (pd.T[j - 1] - pd.T[j + 1]);
  return a * w[j - 2] + b * w[j - 1] + c * w[j] + d * w[j + 1] + e * w[j + 2] - f;
}

}  // namespace

double sumOfSquaredResiduals(const ProblemData& pd) {
  const int n = pd.geometry.numIncrements;
  if (n < 0 || n > kMaxIncrements) return 0.0;
  double sum = 0.0;
  for (int j = -1; j <= n + 1; ++j) {
    if (pd.condition[j] != 1 || pd.condition[j - 1] > 2 || pd.condition[j + 1] > 2) continue;
    const double r = equationResidual(pd, j);
    sum += r * r;
  }
  return sum;
}

// The wall as a beam-column on springs, one five-term equation per station
// j = -1 .. N+1:
//   a w(j-2) + b w(j-1) + c w(j) + d w(j+1) + e w(j+2) = f
// (EI w'''' - (P w')' + rotational restraint + S w = Q, times h^3, with the
// values concentrated at the stations; the axial and rotational terms act
// through the neighbours j-1 and j+1). The banded system is reduced station
// by station to w(j) = A(j) + B(j) w(j+1) + C(j) w(j+2), then solved from the
// toe up. Specified deflections and slopes replace or fold rows of the
// recursion according to each station's condition code.
void solveWall(ProblemData& pd, DeflectionHandOver* handOver) {
  const int n = pd.geometry.numIncrements;
  const double h = pd.geometry.incrementLength;
  // A wall outside the station arrays cannot be solved; the geometry reader
  // rejects it, so this only guards against a call before that check.
  if (n < 0 || n > kMaxIncrements) return;

  const double h2 = h * h;
  const double h3 = h2 * h;
  const double twoH = 2.0 * h;
  const double quarterH = 0.25 * h;
  const double halfH2 = 0.5 * h2;

  const double* EI = atStationZero(pd.EI);
  const double* Q = atStationZero(pd.Q);
  const double* S = atStationZero(pd.S);
  const double* T = atStationZero(pd.T);
  const double* R = atStationZero(pd.R);
  const double* P = atStationZero(pd.P);
  const StationCondition* code = &pd.condition[0];
  SolutionData& sol = pd.solution;
  double* A = atStationZero(sol.A);
  double* B = atStationZero(sol.B);
  double* C = atStationZero(sol.C);
  double* w = atStationZero(sol.deflection);

  // Running index into the specified points: it advances once per point, at
  // code 2 (deflection only) or code 5 (the row after a slope point).
  int point = 0;
  auto current = [&]() -> const SpecifiedPoint& {
    // More codes than points can only come from a corrupted condition array;
    // never read past the table.
    return pd.specifiedPoints[point < kMaxSpecifiedPoints ? point : kMaxSpecifiedPoints - 1];
  };
  // The normal coefficients of the row before a slope point (code 3), kept
  // until the row after it (code 5) folds that equation back in.
  double keptA = 0.0, keptB = 0.0, keptC = 0.0, keptPhi = 0.0;
  // The stations whose slope is held, in the order their rows are folded.
  sol.numSlopeRestraints = 0;

  // The coefficients of the two stations before j ride along in registers:
  // the recursion is a chain through them, and reading them back from the
  // arrays just written would lengthen every step of it.
  double A2 = A[-3], B2 = B[-3], C2 = C[-3];  // station j-2
  double A1 = A[-2], B1 = B[-2], C1 = C[-2];  // station j-1
  for (int j = -1; j <= n + 1; ++j) {
    const double a = EI[j - 1] - quarterH * (h * P[j - 1] + R[j - 1]);
    const double b = -2.0 * (EI[j - 1] + EI[j]);
    const double c =
        EI[j - 1] + 4.0 * EI[j] + EI[j + 1] + h3 * S[j] + quarterH * (h * (P[j - 1] + P[j + 1]) + R[j - 1] + R[j + 1]);
    const double d = -2.0 * (EI[j] + EI[j + 1]);
    const double e = EI[j + 1] - quarterH * (h * P[j + 1] + R[j + 1]);
    const double f = h3 * Q[j] - halfH2 * (T[j - 1] - T[j + 1]);

    const double E = b + a * B2;
    const double D = c + a * C2 + E * B1;
    // A zero pivot leaves the station with A = B = C = 0: its deflection
    // comes out zero rather than infinite.
    const double phi = D == 0.0 ? 0.0 : -1.0 / D;
    double Cj = e * phi;
    double Bj = (d + E * C1) * phi;
    double Aj = (E * A1 + a * A2 - f) * phi;

    switch (code[j]) {
      case 2:  // deflection fixed; this point is done
        Aj = current().deflection;
        Bj = Cj = 0.0;
        ++point;
        break;
      case 4:  // deflection fixed; the slope of this point is imposed next
        Aj = current().deflection;
        Bj = Cj = 0.0;
        break;
      case 3:  // row before a slope point: w(j) = w(j+2) - 2h theta
        keptA = Aj;
        keptB = Bj;
        keptC = Cj;
        keptPhi = phi;
        Aj = -twoH * current().slope;
        Bj = 0.0;
        Cj = 1.0;
        break;
      case 5: {  // row after a slope point: fold the kept equation back in
        // The slope acts as an unknown couple at the point, which enters the
        // equations before and after it with opposite signs; eliminating it
        // combines the two rows. A zero pivot in either row leaves this row
        // as it stands (the same zero-pivot rule as above) instead of
        // producing infinities.
        const double r = keptPhi == 0.0 ? 0.0 : phi / keptPhi;
        const double denom = 1.0 - (keptC - 1.0 + B1 * keptB) * r;
        const double K = denom == 0.0 ? 0.0 : 1.0 / denom;
        Cj = Cj * K;
        Bj = (Bj + C1 * keptB * r) * K;
        Aj = (Aj + (twoH * current().slope + keptA + A1 * keptB) * r) * K;
        // Points lie on the wall (the reader keeps them to stations 0..N);
        // the residual below reaches two stations beyond the one above.
        if (j - 1 >= 0 && j - 1 <= n && sol.numSlopeRestraints < kMaxSlopeRestraints) {
          sol.slopeRestraintStation[sol.numSlopeRestraints++] = j - 1;
        }
        ++point;
        break;
      }
      default: break;
    }
    A[j] = Aj;
    B[j] = Bj;
    C[j] = Cj;
    A2 = A1;
    B2 = B1;
    C2 = C1;
    A1 = Aj;
    B1 = Bj;
    C1 = Cj;
  }

  // Back substitution from the toe up, with w(N+2) = w(N+3) = 0 (the
  // equations at N and N+1 have no rigidity beyond the toe to reach them).
  double w2 = 0.0;       // w(j+2)
  double w1 = A[n + 1];  // w(j+1)
  w[n + 1] = w1;
  for (int j = n; j >= 0; --j) {
    const double next = A[j] + B[j] * w1 + C[j] * w2;
    if (handOver) handOver->handOver(j, w[j], next);
    w[j] = next;
    w2 = w1;
    w1 = next;
  }
  w[-1] = A[-1] + B[-1] * w1 + C[-1] * w2;

  // A held slope holds the wall with a couple T at its station, which the
  // equations of the stations above and below take as +h^2 T/2 and -h^2 T/2
  // on their right sides; folding the two rows eliminated it. Whatever the
  // solved deflections leave over in the ordinary equation of the station
  // above is therefore h^2 T/2.
  for (int i = 0; i < sol.numSlopeRestraints; ++i) {
    const int station = sol.slopeRestraintStation[i];
    sol.slopeRestraintCouple[i] = h2 > 0.0 ? 2.0 * equationResidual(pd, station - 1) / h2 : 0.0;
  }
}

void extrapolateEnds(ProblemData& pd) {
  const int n = pd.geometry.numIncrements;
  if (n < 0 || n > kMaxIncrements) return;
  StationArray<double>& w = pd.solution.deflection;
  w[-2] = 2.0 * w[-1] - w[0];
  w[n + 2] = 2.0 * w[n + 1] - w[n];
}

}  // namespace torvek
