// The bare pentadiagonal sweep the solver is measured against: the same
// five-band system (the wall's bands, built once) reduced by the textbook
// recursion w(j) = A(j) + B(j) w(j+1) + C(j) w(j+2) and solved back, with no
// condition codes, hand-over or station arrays. BM_SolveWall408 should stay
// within 1.3 times this.
#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Bands {
  std::vector<double> a, b, c, d, e, f;
};

Bands wallBands(int n) {
  // The same wall as BM_SolveWall408: EI 3e10, springs below a quarter of
  // the wall, load above it, axial load, h = 6.
  const int m = n + 3;  // stations -1 .. n+1
  const double h = 6.0, h3 = h * h * h, EI = 3.0e10, P = -1000.0;
  Bands k;
  for (auto* v : {&k.a, &k.b, &k.c, &k.d, &k.e, &k.f}) v->resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    const int s = i - 1;
    const double S = s > n / 4 ? 500.0 : 0.0, Q = s >= 0 && s < n / 4 ? 50.0 : 0.0;
    k.a[i] = EI - 0.25 * h * h * P;
    k.b[i] = -4.0 * EI;
    k.c[i] = 6.0 * EI + h3 * S + 0.5 * h * h * P;
    k.d[i] = -4.0 * EI;
    k.e[i] = EI - 0.25 * h * h * P;
    k.f[i] = h3 * Q;
  }
  return k;
}

void BM_BarePentadiagonalSweep408(benchmark::State& state) {
  const int n = 408;
  const Bands k = wallBands(n);
  const size_t m = k.a.size();
  std::vector<double> A(m + 2), B(m + 2), C(m + 2), w(m + 2);
  for (auto _ : state) {
    double A2 = 0, B2 = 0, C2 = 0, A1 = 0, B1 = 0, C1 = 0;
    for (size_t i = 0; i < m; ++i) {
      const double E = k.b[i] + k.a[i] * B2;
      const double D = k.c[i] + k.a[i] * C2 + E * B1;
      const double phi = -1.0 / D;
      const double Cj = k.e[i] * phi;
      const double Bj = (k.d[i] + E * C1) * phi;
      const double Aj = (E * A1 + k.a[i] * A2 - k.f[i]) * phi;
      A[i] = Aj;
      B[i] = Bj;
      C[i] = Cj;
      A2 = A1, B2 = B1, C2 = C1;
      A1 = Aj, B1 = Bj, C1 = Cj;
    }
    double w1 = 0, w2 = 0;
    for (size_t i = m; i-- > 0;) {
      const double wi = A[i] + B[i] * w1 + C[i] * w2;
      w[i] = wi;
      w2 = w1;
      w1 = wi;
    }
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarePentadiagonalSweep408);

}  // namespace
